#include "hostsim/host.hpp"

#include <atomic>
#include <string>

#include "allocator_impl.hpp"
#include "host_impl.hpp"
#include "host_slots.hpp"
#include "registry_impl.hpp"

namespace hostsim {
namespace {

// Any non-null address serves to say "no owner record".
constexpr std::uint8_t kNoOwnerRecordMark = 1;

template <typename Fn>
void* entry_address(Fn routine) noexcept {
  return reinterpret_cast<void*>(routine);
}

}  // namespace

host::impl::impl() {
  owner.registry_handle = registry.handle();
  context.service_directory = directory;
  context.use_marks = use_marks;
  context.owner_record = &owner;
  context.upcase_map = tables.upcase.data();
  context.class_table = tables.classes.data();
  context.host_allocator = host_allocator.object();
  context.locale_record = &locale;
  host_allocator.internals().recorder = this;
  registry.own_allocator().internals().recorder = this;
}

void host::impl::install_encoding(const hostsim::encoding& e) {
  tables = compute_encoding_tables(e);
  current = &e;
  description.id = e.id;
  description.name = e.name.data();
  description.max_bytes = static_cast<std::uint64_t>(e.max_char_bytes);
  description.multibyte = e.max_char_bytes > 1 ? 1 : 0;
  locale.encoding_id = e.id;
  refresh_encoding_pointer();
}

void host::impl::refresh_encoding_pointer() noexcept {
  context.encoding_description = description_present ? &description : nullptr;
}

host::host(std::int32_t encoding) : impl_(std::make_unique<impl>()) {
  set_encoding(encoding);
  impl_->slot = claim_host_slot(impl_.get());
  if (impl_->slot < 0) {
    throw host_error("all " + std::to_string(kMaxHosts) + " host slots are taken");
  }
  const int slot = impl_->slot;
  for (int s = 0; s < kServiceTableSlots; ++s) {
    impl_->table_0[s] = entry_address(not_offered_routine(slot, 0, s));
    impl_->table_39[s] = entry_address(not_offered_routine(slot, 39, s));
    impl_->table_not_offered[s] = entry_address(not_offered_routine(slot, -1, s));
  }
  for (int t = 0; t < kServiceTableCount; ++t) {
    impl_->directory[t] = impl_->table_not_offered;
  }
  impl_->directory[0] = impl_->table_0;
  impl_->directory[39] = impl_->table_39;

  const service_routines& r = routines_for_slot(slot);
  impl_->routines = r;
  auto place = [this](service_slot at, void* routine) {
    void** table = at.table == 0 ? impl_->table_0 : impl_->table_39;
    table[at.slot] = routine;
  };
  place(service_at::registry_new_id, entry_address(r.registry_new_id));
  place(service_at::registry_set, entry_address(r.registry_set));
  place(service_at::standard_numeric_read, entry_address(r.standard_numeric_read));
  place(service_at::upcase_in_place, entry_address(r.upcase_in_place));
  place(service_at::transcode, entry_address(r.transcode));
  place(service_at::report_failure, entry_address(r.report_failure));
  place(service_at::get_option, entry_address(r.get_option));
  place(service_at::registry_bind_name, entry_address(r.registry_bind_name));
  place(service_at::registry_lookup, entry_address(r.registry_lookup));
}

host::~host() {
  if (impl_->slot >= 0) {
    release_host_slot(impl_->slot);
  }
}

void* host::context() noexcept {
  return &impl_->context;
}

const service_routines& host::services() const noexcept {
  return impl_->routines;
}

void* host::service_entry(int table, int slot) const noexcept {
  if (table < 0 || table >= kServiceTableCount || slot < 0 || slot >= kServiceTableSlots) {
    return nullptr;
  }
  return static_cast<void**>(impl_->directory[table])[slot];
}

void host::set_encoding(std::int32_t id) {
  const hostsim::encoding* e = find_encoding(id);
  if (e == nullptr) {
    throw host_error("unknown encoding id " + std::to_string(id));
  }
  if (e->min_char_bytes != 1) {
    throw host_error(std::string(e->name) + " cannot be the current encoding");
  }
  impl_->install_encoding(*e);
}

std::int32_t host::encoding() const noexcept {
  return impl_->current->id;
}

std::span<const std::uint8_t, 256> host::upcase_map() const noexcept {
  return impl_->tables.upcase;
}

std::span<const std::uint8_t, 256> host::class_table() const noexcept {
  return impl_->tables.classes;
}

void host::set_encoding_description_present(bool present) noexcept {
  impl_->description_present = present;
  impl_->refresh_encoding_pointer();
}

void host::set_option(std::string_view name, std::string_view value) {
  std::lock_guard lock(impl_->option_mutex);
  impl_->options.insert_or_assign(std::string(name), std::string(value));
}

void host::clear_option(std::string_view name) {
  std::lock_guard lock(impl_->option_mutex);
  auto found = impl_->options.find(name);
  if (found != impl_->options.end()) {
    impl_->options.erase(found);
  }
}

void host::clear_options() {
  std::lock_guard lock(impl_->option_mutex);
  impl_->options.clear();
}

std::vector<failure_report> host::failures() const {
  std::lock_guard lock(impl_->failure_mutex);
  return impl_->failures;
}

void host::clear_failures() {
  std::lock_guard lock(impl_->failure_mutex);
  impl_->failures.clear();
}

void host::on_failure(std::function<void(const failure_report&)> callback) {
  std::lock_guard lock(impl_->failure_mutex);
  impl_->failure_callback = std::move(callback);
}

hostsim::registry& host::registry() noexcept {
  return impl_->registry;
}

allocator& host::host_allocator() noexcept {
  return impl_->host_allocator;
}

void host::set_no_owner_record(bool absent) noexcept {
  impl_->context.no_owner_record = absent ? &kNoOwnerRecordMark : nullptr;
}

std::array<std::uint8_t, kServiceTableCount> host::use_marks() const noexcept {
  std::array<std::uint8_t, kServiceTableCount> marks;
  for (int t = 0; t < kServiceTableCount; ++t) {
    marks[t] = std::atomic_ref<std::uint8_t>(impl_->use_marks[t]).load(std::memory_order_relaxed);
  }
  return marks;
}

bool host::table_used(int table) const noexcept {
  if (table < 0 || table >= kServiceTableCount) {
    return false;
  }
  return std::atomic_ref<std::uint8_t>(impl_->use_marks[table]).load(std::memory_order_relaxed) !=
         0;
}

void host::clear_use_marks() noexcept {
  for (std::uint8_t& mark : impl_->use_marks) {
    std::atomic_ref<std::uint8_t>(mark).store(0, std::memory_order_relaxed);
  }
}

std::uint64_t host::misuse_count() const noexcept {
  return impl_->misuse_count.load(std::memory_order_relaxed);
}

std::vector<misuse_record> host::misuses() const {
  std::lock_guard lock(impl_->misuse_mutex);
  return impl_->misuses;
}

void host::clear_misuses() {
  std::lock_guard lock(impl_->misuse_mutex);
  impl_->misuses.clear();
  impl_->misuse_count.store(0, std::memory_order_relaxed);
}

void host::set_recording(bool on) noexcept {
  impl_->recording_on.store(on, std::memory_order_relaxed);
}

bool host::recording() const noexcept {
  return impl_->recording();
}

std::vector<service_call> host::call_log() const {
  std::lock_guard lock(impl_->log_mutex);
  return impl_->log;
}

std::vector<numeric_read_record> host::numeric_reads() const {
  std::lock_guard lock(impl_->log_mutex);
  return impl_->numeric_reads;
}

void host::clear_call_log() {
  std::lock_guard lock(impl_->log_mutex);
  impl_->log.clear();
  impl_->numeric_reads.clear();
}

void host::refuse_numeric_reads(std::uint32_t count, status code) {
  std::lock_guard lock(impl_->log_mutex);
  impl_->refusals_left = count;
  impl_->refusal_code = code;
  impl_->numeric_scripted.store(impl_->numeric_script_active(), std::memory_order_relaxed);
}

void host::set_numeric_read_filter(std::function<status(std::string_view text)> filter) {
  std::lock_guard lock(impl_->log_mutex);
  impl_->numeric_filter = std::move(filter);
  impl_->numeric_scripted.store(impl_->numeric_script_active(), std::memory_order_relaxed);
}

void host::clear_numeric_read_script() {
  std::lock_guard lock(impl_->log_mutex);
  impl_->refusals_left = 0;
  impl_->numeric_filter = nullptr;
  impl_->numeric_value.reset();
  impl_->numeric_scripted.store(false, std::memory_order_relaxed);
}

void host::script_numeric_value(std::optional<std::uint64_t> bits) {
  std::lock_guard lock(impl_->log_mutex);
  impl_->numeric_value = bits;
  impl_->numeric_scripted.store(impl_->numeric_script_active(), std::memory_order_relaxed);
}

void host::script_transcode(std::optional<transcode_script> script) {
  std::lock_guard lock(impl_->transcode_mutex);
  impl_->transcode_plan = std::move(script);
}

}  // namespace hostsim
