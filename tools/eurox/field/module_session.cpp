/*
 * Builds a host, sets its options and failure handler, and only then loads the module into it. The
 * session owns host, module and library descriptor, and must let go of the module before the other
 * two. The queries read through to the live module and host, while facts() copies their answers
 * into a plain value.
 */
#include "field/module_session.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace eurox {

module_session::module_session(const std::string& module_path, const host_settings& settings,
                               failure_handler on_failure, int library_fd)
    : library_fd_(library_fd) {
  try {
    host_ = std::make_unique<hostsim::host>(settings.encoding);
    for (const auto& [name, value] : settings.options) {
      host_->set_option(name, value);
    }
    if (on_failure) {
      host_->on_failure(std::move(on_failure));
    }
    module_.emplace(hostsim::loaded_module::open(module_path, *host_));
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the descriptor taken over is
    // closed here.
    close_library_fd();
    throw;
  }
}

module_session::~module_session() {
  // Unloaded by hand, because members are destroyed only after this body, when the descriptor
  // would already be closed.
  module_.reset();
  close_library_fd();
}

void module_session::close_library_fd() noexcept {
  if (library_fd_ >= 0) {
    ::close(library_fd_);
    // Makes a second call do nothing, so a descriptor number reused elsewhere is not closed.
    library_fd_ = -1;
  }
}

namespace {

// The key under which modules share the euro state, and where in that
// record the euro sign's byte stands.
constexpr std::string_view kEuroStateKey = "__FMT_TAVELNOR";
constexpr std::size_t kEuroCharOffset = 24;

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

std::optional<char> module_session::euro_char() const {
  const void* state = host_->registry().item_for(kEuroStateKey);
  if (state == nullptr) {
    return std::nullopt;
  }
  char byte = 0;
  std::memcpy(&byte, static_cast<const char*>(state) + kEuroCharOffset, 1);
  return byte;
}

module_facts module_session::facts() const {
  module_facts facts;
  facts.most_width = eurox_most_width();
  const std::optional<char> euro = euro_char();
  // Goes through unsigned char so that byte 0x80 stays 128 where plain char is signed; no euro
  // state replaces the default of module_facts with nothing.
  facts.euro_char =
      euro ? std::optional<unsigned char>(static_cast<unsigned char>(*euro)) : std::nullopt;
  const auto classes = host_->class_table();
  const auto upcase = host_->upcase_map();
  std::copy(classes.begin(), classes.end(), facts.class_table.begin());
  std::copy(upcase.begin(), upcase.end(), facts.upcase_map.begin());
  return facts;
}

}  // namespace eurox
