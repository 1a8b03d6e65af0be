#include "hostsim/host_controls.hpp"

#include <atomic>

#include "host_impl.hpp"
#include "inner_access.hpp"

namespace hostsim {
namespace {

// Any non-null address serves to say "no owner record".
constexpr std::uint8_t kNoOwnerRecordMark = 1;

}  // namespace

std::array<std::uint8_t, kServiceTableCount> host_controls::use_marks() const noexcept {
  std::array<std::uint8_t, kServiceTableCount> marks;
  for (int t = 0; t < kServiceTableCount; ++t) {
    // The marks are plain bytes that modules reach through the context, so atomic_ref gives atomic
    // access without changing their layout. Each byte is read separately; the array is not a
    // snapshot of one moment.
    marks[t] = std::atomic_ref<std::uint8_t>(state_->use_marks[t]).load(std::memory_order_relaxed);
  }
  return marks;
}

bool host_controls::table_used(int table) const noexcept {
  if (table < 0 || table >= kServiceTableCount) {
    return false;
  }
  return std::atomic_ref<std::uint8_t>(state_->use_marks[table]).load(std::memory_order_relaxed) !=
         0;
}

void host_controls::clear_use_marks() noexcept {
  for (std::uint8_t& mark : state_->use_marks) {
    // Clears mark by mark, so a table used meanwhile may be marked again before the loop ends.
    std::atomic_ref<std::uint8_t>(mark).store(0, std::memory_order_relaxed);
  }
}

// Reads the counter without the mutex, so it need not match a list copied at another moment.
std::uint64_t host_controls::misuse_count() const noexcept {
  return state_->misuse_count.load(std::memory_order_relaxed);
}

std::vector<misuse_record> host_controls::misuses() const {
  std::lock_guard lock(state_->misuse_mutex);
  return state_->misuses;
}

void host_controls::clear_misuses() {
  std::lock_guard lock(state_->misuse_mutex);
  state_->misuses.clear();
  // Reset while the mutex is still held, so that two clears cannot interleave.
  state_->misuse_count.store(0, std::memory_order_relaxed);
}

std::vector<failure_report> host_controls::failures() const {
  std::lock_guard lock(state_->failure_mutex);
  return state_->failures;
}

void host_controls::clear_failures() {
  std::lock_guard lock(state_->failure_mutex);
  // Only the kept reports go; the failure callback stays installed.
  state_->failures.clear();
}

void host_controls::set_recording(bool on) noexcept {
  // Turning recording off keeps what the logs already hold.
  state_->recording_on.store(on, std::memory_order_relaxed);
}

std::vector<service_call> host_controls::call_log() const {
  std::lock_guard lock(state_->log_mutex);
  return state_->log;
}

std::vector<numeric_read_record> host_controls::numeric_reads() const {
  std::lock_guard lock(state_->log_mutex);
  return state_->numeric_reads;
}

void host_controls::clear_call_log() {
  std::lock_guard lock(state_->log_mutex);
  // Both logs share log_mutex and are emptied together. The count of lost records is left alone.
  state_->log.clear();
  state_->numeric_reads.clear();
}

void host_controls::refuse_numeric_reads(std::uint32_t count, status code) {
  std::lock_guard lock(state_->log_mutex);
  state_->refusals_left = count;
  state_->refusal_code = code;
  // Worked out from all parts of the script, not from this one alone: a count of 0 still leaves
  // the flag on while a filter or a value is set. With none left, reads return to the path without
  // a lock.
  state_->numeric_scripted.store(state_->numeric_script_active(), std::memory_order_relaxed);
}

void host_controls::set_numeric_read_filter(std::function<status(std::string_view text)> filter) {
  std::lock_guard lock(state_->log_mutex);
  // An empty function counts as no filter, so passing one removes the filter.
  state_->numeric_filter = std::move(filter);
  state_->numeric_scripted.store(state_->numeric_script_active(), std::memory_order_relaxed);
}

void host_controls::clear_numeric_read_script() {
  std::lock_guard lock(state_->log_mutex);
  state_->refusals_left = 0;
  state_->numeric_filter = nullptr;
  state_->numeric_value.reset();
  // No part is left at this point, so the flag can be cleared without asking
  // numeric_script_active. Recording has its own switch and is not affected.
  state_->numeric_scripted.store(false, std::memory_order_relaxed);
}

void host_controls::script_numeric_value(std::optional<std::uint64_t> bits) {
  std::lock_guard lock(state_->log_mutex);
  // Presence is what counts, so a value of 0 is still a script; only nullopt removes it.
  state_->numeric_value = bits;
  state_->numeric_scripted.store(state_->numeric_script_active(), std::memory_order_relaxed);
}

void host_controls::script_transcode(std::optional<transcode_script> script) {
  std::lock_guard lock(state_->transcode_mutex);
  state_->transcode_plan = std::move(script);
}

allocator_controls host_controls::host_allocator() noexcept {
  return allocator_controls(state_->host_allocator);
}

allocator_controls host_controls::registry_allocator() noexcept {
  return allocator_controls(state_->registry.own_allocator());
}

void host_controls::fail_own_memory_nth(std::uint64_t n) noexcept {
  state_->memory.fail_nth(n);
}

void host_controls::fail_own_memory_from(std::uint64_t n) noexcept {
  state_->memory.fail_from(n);
}

void host_controls::clear_own_memory_plan() noexcept {
  state_->memory.clear_plan();
}

std::uint64_t host_controls::own_memory_requests() const noexcept {
  return state_->memory.requests();
}

std::uint64_t host_controls::records_lost() const noexcept {
  return state_->records_lost.load(std::memory_order_relaxed);
}

// The value is stored without a check. An id's upper 16 bits pick the directory page and its lower
// 16 the entry, so 0x1FFFF is the last entry of page 1 and 0x20000 the first of page 2.
void host_controls::set_next_registry_id(std::uint32_t id) noexcept {
  detail::inner_access::of(state_->registry).next = id;
}

void host_controls::set_no_owner_record(bool absent) noexcept {
  // Only this pointer changes; context.owner_record keeps its address, so a reader has to look
  // here to learn that the record counts as absent.
  state_->context.no_owner_record = absent ? &kNoOwnerRecordMark : nullptr;
}

void host_controls::set_encoding_description_present(bool present) noexcept {
  // The flag is stored as well as applied, so that a later set_encoding, which refreshes the
  // pointer again, keeps the choice.
  state_->description_present = present;
  state_->refresh_encoding_pointer();
}

}  // namespace hostsim
