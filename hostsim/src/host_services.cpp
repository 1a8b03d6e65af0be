// The services a host offers modules, with the checks and recording around them.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "host_impl.hpp"
#include "hostsim/reader_call.hpp"
#include "hostsim/standard_numeric.hpp"

namespace hostsim {
namespace {

std::int64_t address_value(const void* p) noexcept {
  return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Null or a length of zero or less gives an empty view, so recording a refused call does not read
// through its bad arguments. The view borrows the caller's bytes; whoever keeps the text must copy
// it.
std::string_view bytes_of(const void* p, std::int64_t length) noexcept {
  if (p == nullptr || length <= 0) {
    return {};
  }
  return std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(length));
}

}  // namespace

// Takes log_mutex itself, so callers come here without it. Since the function is noexcept, a log
// that cannot grow has to be caught here and counted as a lost record.
void host::impl::record(service_call call) noexcept {
  std::lock_guard lock(log_mutex);
  try {
    log.push_back(std::move(call));
  } catch (const std::bad_alloc&) {
    note_record_lost();
  }
}

void host::impl::record(service s, std::string_view text,
                        std::initializer_list<std::int64_t> values, std::uint64_t result) noexcept {
  const service_row& row = row_of(s);
  try {
    // Building the strings can run out of memory before the other overload is entered, so that
    // shortage is caught here; a log that cannot grow is handled there.
    record({row.table, row.slot, std::string(row.name), std::string(text), values, result});
  } catch (const std::bad_alloc&) {
    note_record_lost();
  }
}

void host::impl::note_misuse(int table, int slot_number) noexcept {
  // Counting needs no memory, so the count goes up even when the entry below cannot be kept.
  misuse_count.fetch_add(1, std::memory_order_relaxed);
  {
    std::lock_guard lock(misuse_mutex);
    try {
      misuses.push_back({table, slot_number});
    } catch (const std::bad_alloc&) {
      note_record_lost();
    }
  }
  // misuse_mutex is already released here, so it is not held while record takes log_mutex.
  if (recording()) {
    try {
      record({table, slot_number, "not offered", {}, {}, status_code::service_not_offered});
    } catch (const std::bad_alloc&) {
      note_record_lost();
    }
  }
}

status host::impl::registry_new_id(void* handle, std::uint32_t* id, std::int64_t a,
                                   std::int64_t b) {
  status result = status_code::ok;
  // Stays -1 in the record of a refused call. Ids are unsigned 32-bit values, so no issued id can
  // look like it.
  std::int64_t issued = -1;
  if (handle != registry.handle()) {
    result = status_code::foreign_registry;
  } else if (id == nullptr) {
    result = status_code::bad_argument;
  } else {
    *id = registry.new_id();
    issued = *id;
  }
  if (recording()) {
    record(service::registry_new_id, {}, {a, b, issued}, result);
  }
  return result;
}

// A page the id needs is allocated before anything is written; when it
// cannot be, the item stays unset.
status host::impl::registry_set(void* handle, std::uint32_t id, void* item) {
  status result = status_code::ok;
  if (handle != registry.handle()) {
    result = status_code::foreign_registry;
  } else {
    try {
      registry.set(id, item);
    } catch (const std::bad_alloc&) {
      result = short_of_memory();
    }
  }
  if (recording()) {
    record(service::registry_set, {}, {id, address_value(item)}, result);
  }
  return result;
}

// A new binding is made whole before it is added; when it cannot be, the key
// stays unbound.
status host::impl::registry_bind_name(void* handle, std::int32_t one, const char* key,
                                      std::int32_t key_length, std::uint32_t id) {
  status result = status_code::ok;
  if (handle != registry.handle()) {
    // The handle is checked first, so a call with both a foreign handle and a bad key reports
    // foreign_registry. A null key with length 0 passes as the empty key.
    result = status_code::foreign_registry;
  } else if (key_length < 0 || (key == nullptr && key_length > 0)) {
    result = status_code::bad_argument;
  } else {
    try {
      // The cast relies on the check above: a key_length of -1 would otherwise become an enormous
      // size.
      registry.bind(std::string_view(key, static_cast<std::size_t>(key_length)), id);
    } catch (const std::bad_alloc&) {
      result = short_of_memory();
    }
  }
  if (recording()) {
    // The length is recorded as it was passed, even when refused: -5 gives an empty text and the
    // value -5.
    record(service::registry_bind_name, bytes_of(key, key_length), {one, key_length, id}, result);
  }
  return result;
}

// Safe for concurrent callers: reads the bindings, writes only the caller's outputs.
status host::impl::registry_lookup_recorded(void* handle, std::int32_t zero, const char* key,
                                            std::int32_t key_length, std::uint32_t* id,
                                            void** directory_out) noexcept {
  const status result = look_up_key(handle, key, key_length, id, directory_out);
  if (recording()) {
    // The id is read back only after a successful lookup; otherwise -1 is recorded.
    const std::int64_t found_id = result == status_code::ok ? std::int64_t{*id} : -1;
    record(service::registry_lookup, bytes_of(key, key_length), {zero, key_length, found_id},
           result);
  }
  return result;
}

// The text and the filter are copied before anything is read or written: a
// copy that cannot be made refuses the read with out_of_memory.
status host::impl::standard_numeric_read_scripted(void* call) {
  numeric_read_record entry{};
  // The caller's block must be readable for the whole size of entry.call. The raw bytes stay in
  // the entry beside what is decoded from them.
  std::memcpy(entry.call.data(), call, entry.call.size());
  const reader_call_record r = decode_reader_call(entry.call);

  status result = status_code::ok;
  std::function<status(std::string_view)> filter;
  std::optional<std::uint64_t> value;
  try {
    entry.text = bytes_of(r.input, r.width);
    // Value, refusals and filter are taken under one lock, so a read works from one state of the
    // script even if it is changed meanwhile.
    std::lock_guard lock(log_mutex);
    value = numeric_value;
    if (refusals_left > 0) {
      // Each refused read uses up one refusal and skips the filter: with refusals_left at 2, two
      // reads return refusal_code and the third goes on to the filter.
      --refusals_left;
      result = refusal_code;
      // Asked after the count has dropped, so that using up a refusal can itself lower the flag.
      if (!numeric_script_active()) {
        numeric_scripted.store(false, std::memory_order_relaxed);
      }
    } else {
      filter = numeric_filter;
    }
  } catch (const std::bad_alloc&) {
    // The text is copied before the refusals are touched, so a read that fails on that copy uses
    // none up.
    return short_of_memory();
  }
  // Outside the lock: the filter may ask the host for things.
  if (filter) {
    result = filter(entry.text);
  }
  if (result == status_code::ok) {
    // Runs even when a value is scripted, so text the standard reader rejects still fails with the
    // reader's own status.
    result = read_standard_number(static_cast<const char*>(r.input), r.width, r.decimals, r.result);
  }
  if (result == status_code::ok && value) {
    // The scripted 64 bits replace the number just read, copied as they are with no conversion. A
    // refused or failed read does not get them.
    std::memcpy(r.result, &*value, sizeof *value);
  }
  if (recording()) {
    entry.result = result;
    const std::int64_t flags = r.flags;
    // Must come before the entry is moved below, because the text passed here is a view of
    // entry.text. record also takes and releases log_mutex itself, which is why the lock is taken
    // only afterwards.
    record(service::standard_numeric_read, entry.text, {r.width, r.decimals, r.length, flags},
           result);
    std::lock_guard lock(log_mutex);
    try {
      numeric_reads.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      note_record_lost();
    }
  }
  return result;
}

// In a multi-byte encoding the conversions are set up (the host's own memory)
// before the first byte changes; when they cannot be, the buffer stays as it was.
status host::impl::upcase_in_place(char* buffer, std::int32_t length) {
  status result = status_code::ok;
  // The buffer before, for the recording; left out when there is no memory for it.
  std::string before;
  // Asked once and remembered, so that a recording switched on halfway does not log a call whose
  // earlier text was not kept.
  bool keep_record = recording();
  if (keep_record) {
    try {
      before = bytes_of(buffer, length);
    } catch (const std::bad_alloc&) {
      keep_record = false;
      note_record_lost();
    }
  }
  if (length < 0 || (buffer == nullptr && length > 0)) {
    result = status_code::bad_argument;
  } else if (current->max_char_bytes == 1) {
    for (std::int32_t i = 0; i < length; ++i) {
      // The byte goes through unsigned char because char may be signed: 0xE9 would otherwise index
      // the table at -23 instead of 233.
      buffer[i] = static_cast<char>(tables.upcase[static_cast<unsigned char>(buffer[i])]);
    }
  } else if (!memory.grant()) {
    result = short_of_memory();
  } else {
    result = upcase_characters(buffer, static_cast<std::size_t>(length), *current);
    if (result == status_code::out_of_memory) {
      // This shortage arrives as a status from upcase_characters, so it is noted here separately.
      memory.note_shortfall();
    }
  }
  if (keep_record) {
    record(service::upcase_in_place, before, {length}, result);
  }
  return result;
}

// destination_length holds the capacity on entry and the bytes written on success. The caller has
// checked that it is neither null nor negative. With 5 bytes of output and a capacity of 4 the
// result is destination_full, the length stays 4 and nothing is written.
status host::impl::transcode_scripted(const transcode_script& plan, void* destination,
                                      std::int32_t* destination_length) noexcept {
  if (plan.result != status_code::ok) {
    return plan.result;
  }
  if (plan.output.size() > static_cast<std::size_t>(*destination_length)) {
    return status_code::destination_full;
  }
  // An empty output may come with a null destination of capacity 0, and memcpy must not be given a
  // null pointer even for zero bytes.
  if (!plan.output.empty()) {
    std::memcpy(destination, plan.output.data(), plan.output.size());
  }
  *destination_length = static_cast<std::int32_t>(plan.output.size());
  return status_code::ok;
}

status host::impl::transcode_converted(const void* source, std::int32_t source_length,
                                       std::int32_t source_encoding, void* destination,
                                       std::int32_t* destination_length,
                                       std::int32_t destination_encoding) noexcept {
  const hostsim::encoding* from = find_encoding(source_encoding);
  const hostsim::encoding* to = find_encoding(destination_encoding);
  // Checked before memory is asked for, so an unknown encoding is reported as such even when
  // memory is short.
  if (from == nullptr || to == nullptr) {
    return status_code::unknown_encoding;
  }
  // The conversion is set up (the host's own memory) before a byte is written.
  if (!memory.grant()) {
    return short_of_memory();
  }
  std::size_t written = 0;
  // The count goes to a local first; the caller's length changes only on success and otherwise
  // still holds the capacity.
  const status result =
      convert_text(source, static_cast<std::size_t>(source_length), *from, destination,
                   static_cast<std::size_t>(*destination_length), *to, &written);
  if (result == status_code::ok) {
    *destination_length = static_cast<std::int32_t>(written);
  } else if (result == status_code::out_of_memory) {
    memory.note_shortfall();
  }
  return result;
}

status host::impl::transcode(const void* source, std::int32_t source_length,
                             std::int32_t source_encoding, void* destination,
                             std::int32_t* destination_length, std::int32_t destination_encoding,
                             std::int32_t zero) {
  // Saved now because a successful call overwrites the capacity with the written length; -1
  // records a null pointer.
  const std::int64_t capacity = destination_length ? *destination_length : -1;
  status result = status_code::ok;
  // The null test has to stand first, since the later tests read through destination_length.
  if (destination_length == nullptr || source_length < 0 || *destination_length < 0 ||
      (source == nullptr && source_length > 0) ||
      (destination == nullptr && *destination_length > 0)) {
    result = status_code::bad_argument;
  } else {
    std::optional<transcode_script> plan;
    try {
      std::lock_guard lock(transcode_mutex);
      // Works on a copy, so the mutex is not held during the conversion and the script can be
      // replaced meanwhile.
      plan = transcode_plan;
    } catch (const std::bad_alloc&) {
      result = short_of_memory();
    }
    if (result == status_code::ok) {
      result = plan ? transcode_scripted(*plan, destination, destination_length)
                    : transcode_converted(source, source_length, source_encoding, destination,
                                          destination_length, destination_encoding);
    }
  }
  if (recording()) {
    // An ok result implies that destination_length passed the null check, so reading it is valid
    // here.
    const std::int64_t written = result == status_code::ok ? std::int64_t{*destination_length} : -1;
    record(service::transcode, bytes_of(source, source_length),
           {source_length, source_encoding, capacity, destination_encoding, zero, written}, result);
  }
  return result;
}

// The report is kept and shown even when the other cannot be: a report that
// finds no memory to be kept is counted lost.
void host::impl::report_failure(std::int32_t code, std::int32_t detail) {
  std::shared_ptr<const failure_callback_fn> callback;
  {
    std::lock_guard lock(failure_mutex);
    try {
      failures.push_back({code, detail});
    } catch (const std::bad_alloc&) {
      note_record_lost();
    }
    // Sharing ownership keeps the function alive if another thread replaces the callback. It is
    // called after failure_mutex is released, so it can itself report a failure.
    callback = failure_callback;
  }
  if (recording()) {
    // Recorded before the callback runs, so services the callback uses appear later in the log.
    // The 0 stands in the result place because this service returns no status.
    record(service::report_failure, {}, {code, detail}, 0);
  }
  if (callback) {
    (*callback)({code, detail});
  }
}

const char* host::impl::get_option(const char* name, status* option_status) {
  const char* value = nullptr;
  status result = status_code::option_not_set;
  if (name == nullptr) {
    result = status_code::bad_argument;
  } else {
    std::lock_guard lock(option_mutex);
    auto found = options.find(std::string_view(name));
    if (found != options.end()) {
      // Points into the stored value, not at a copy, so the caller may use it only while that
      // option stays unchanged.
      value = found->second.c_str();
      result = status_code::ok;
    }
  }
  if (option_status != nullptr) {
    *option_status = result;
  }
  if (recording()) {
    // The returned address is recorded as the result, 0 when there is none, and the status goes
    // among the values.
    record(service::get_option, name ? std::string_view(name) : std::string_view(), {result},
           reinterpret_cast<std::uintptr_t>(value));
  }
  return value;
}

}  // namespace hostsim
