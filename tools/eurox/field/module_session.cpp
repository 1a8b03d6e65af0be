#include "field/module_session.hpp"

#include "output/messages.hpp"

namespace eurox {

module_session::module_session(const std::string& module_path, const host_settings& settings)
    : host_(std::make_unique<hostsim::host>(settings.encoding)) {
  for (const auto& [name, value] : settings.options) {
    host_->set_option(name, value);
  }
  host_->on_failure([](const hostsim::failure_report& report) {
    write_stderr(failure_report_message(report.code, report.detail));
  });
  module_.emplace(hostsim::loaded_module::open(module_path, *host_));
}

namespace {

hostsim::reader_entry eurox_reader(const hostsim::loaded_module& module) {
  const std::optional<hostsim::reader_entry> entry = module.find_reader(kReaderName);
  if (!entry || entry->routine == nullptr) {
    throw hostsim::load_error(module.path() + ": the module offers no reader " + kReaderName);
  }
  return *entry;
}

}  // namespace

hostsim::reader_routine module_session::eurox_routine() const {
  return eurox_reader(*module_).routine;
}

std::size_t module_session::eurox_most_width() const {
  return eurox_reader(*module_).definition.max_width;
}

}  // namespace eurox
