// The services a host offers modules, with the checks and recording around them.
#include <cstring>
#include <string>

#include "allocator_impl.hpp"
#include "host_impl.hpp"
#include "hostsim/reader_call.hpp"
#include "hostsim/standard_numeric.hpp"
#include "registry_impl.hpp"

namespace hostsim {
namespace {

std::int64_t address_value(const void* p) noexcept {
  return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p));
}

std::string bytes_of(const void* p, std::int64_t length) {
  if (p == nullptr || length <= 0) {
    return {};
  }
  return std::string(static_cast<const char*>(p), static_cast<std::size_t>(length));
}

}  // namespace

void host::impl::record(service_call call) {
  std::lock_guard lock(log_mutex);
  log.push_back(std::move(call));
}

void host::impl::record(service s, std::string text, std::vector<std::int64_t> values,
                        std::uint64_t result) {
  const service_row& row = row_of(s);
  record({row.table, row.slot, std::string(row.name), std::move(text), std::move(values), result});
}

void host::impl::note_misuse(int table, int slot_number) noexcept {
  misuse_count.fetch_add(1, std::memory_order_relaxed);
  {
    std::lock_guard lock(misuse_mutex);
    misuses.push_back({table, slot_number});
  }
  if (recording()) {
    record({table, slot_number, "not offered", {}, {}, status_code::service_not_offered});
  }
}

status host::impl::registry_new_id(void* handle, std::uint32_t* id, std::int64_t a,
                                   std::int64_t b) noexcept {
  status result = status_code::ok;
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

status host::impl::registry_set(void* handle, std::uint32_t id, void* item) noexcept {
  status result = status_code::ok;
  if (handle != registry.handle()) {
    result = status_code::foreign_registry;
  } else {
    registry.set(id, item);
  }
  if (recording()) {
    record(service::registry_set, {}, {id, address_value(item)}, result);
  }
  return result;
}

status host::impl::registry_bind_name(void* handle, std::int32_t one, const char* key,
                                      std::int32_t key_length, std::uint32_t id) noexcept {
  status result = status_code::ok;
  if (handle != registry.handle()) {
    result = status_code::foreign_registry;
  } else if (key_length < 0 || (key == nullptr && key_length > 0)) {
    result = status_code::bad_argument;
  } else {
    registry.bind(std::string_view(key, static_cast<std::size_t>(key_length)), id);
  }
  if (recording()) {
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
    const std::int64_t found_id = result == status_code::ok ? std::int64_t{*id} : -1;
    record(service::registry_lookup, bytes_of(key, key_length), {zero, key_length, found_id},
           result);
  }
  return result;
}

status host::impl::standard_numeric_read_scripted(void* call) noexcept {
  numeric_read_record entry{};
  std::memcpy(entry.call.data(), call, entry.call.size());
  const reader_call_record r = decode_reader_call(entry.call);
  entry.text = bytes_of(r.input, r.width);

  status result = status_code::ok;
  std::function<status(std::string_view)> filter;
  std::optional<std::uint64_t> value;
  {
    std::lock_guard lock(log_mutex);
    value = numeric_value;
    if (refusals_left > 0) {
      --refusals_left;
      result = refusal_code;
      if (!numeric_script_active()) {
        numeric_scripted.store(false, std::memory_order_relaxed);
      }
    } else {
      filter = numeric_filter;
    }
  }
  // Outside the lock: the filter may ask the host for things.
  if (filter) {
    result = filter(entry.text);
  }
  if (result == status_code::ok) {
    result = read_standard_number(static_cast<const char*>(r.input), r.width, r.decimals, r.result);
  }
  if (result == status_code::ok && value) {
    std::memcpy(r.result, &*value, sizeof *value);
  }
  if (recording()) {
    entry.result = result;
    const std::int64_t flags = r.flags;
    const service_row& row = row_of(service::standard_numeric_read);
    service_call logged{row.table,
                        row.slot,
                        std::string(row.name),
                        entry.text,
                        {r.width, r.decimals, r.length, flags},
                        result};
    std::lock_guard lock(log_mutex);
    numeric_reads.push_back(std::move(entry));
    log.push_back(std::move(logged));
  }
  return result;
}

status host::impl::upcase_in_place(char* buffer, std::int32_t length) noexcept {
  status result = status_code::ok;
  std::string before = recording() ? bytes_of(buffer, length) : std::string();
  if (length < 0 || (buffer == nullptr && length > 0)) {
    result = status_code::bad_argument;
  } else if (current->max_char_bytes == 1) {
    for (std::int32_t i = 0; i < length; ++i) {
      buffer[i] = static_cast<char>(tables.upcase[static_cast<unsigned char>(buffer[i])]);
    }
  } else {
    upcase_characters(buffer, static_cast<std::size_t>(length), *current);
  }
  if (recording()) {
    record(service::upcase_in_place, std::move(before), {length}, result);
  }
  return result;
}

status host::impl::transcode_scripted(const transcode_script& plan, void* destination,
                                      std::int32_t* destination_length) noexcept {
  if (plan.result != status_code::ok) {
    return plan.result;
  }
  if (plan.output.size() > static_cast<std::size_t>(*destination_length)) {
    return status_code::destination_full;
  }
  if (!plan.output.empty()) {
    std::memcpy(destination, plan.output.data(), plan.output.size());
  }
  *destination_length = static_cast<std::int32_t>(plan.output.size());
  return status_code::ok;
}

status host::impl::transcode(const void* source, std::int32_t source_length,
                             std::int32_t source_encoding, void* destination,
                             std::int32_t* destination_length, std::int32_t destination_encoding,
                             std::int32_t zero) noexcept {
  const std::int64_t capacity = destination_length ? *destination_length : -1;
  status result = status_code::ok;
  if (destination_length == nullptr || source_length < 0 || *destination_length < 0 ||
      (source == nullptr && source_length > 0) ||
      (destination == nullptr && *destination_length > 0)) {
    result = status_code::bad_argument;
  } else {
    std::optional<transcode_script> plan;
    {
      std::lock_guard lock(transcode_mutex);
      plan = transcode_plan;
    }
    const hostsim::encoding* from = find_encoding(source_encoding);
    const hostsim::encoding* to = find_encoding(destination_encoding);
    if (plan) {
      result = transcode_scripted(*plan, destination, destination_length);
    } else if (from == nullptr || to == nullptr) {
      result = status_code::unknown_encoding;
    } else {
      std::size_t written = 0;
      result = convert_text(source, static_cast<std::size_t>(source_length), *from, destination,
                            static_cast<std::size_t>(*destination_length), *to, &written);
      if (result == status_code::ok) {
        *destination_length = static_cast<std::int32_t>(written);
      }
    }
  }
  if (recording()) {
    const std::int64_t written = result == status_code::ok ? std::int64_t{*destination_length} : -1;
    record(service::transcode, bytes_of(source, source_length),
           {source_length, source_encoding, capacity, destination_encoding, zero, written}, result);
  }
  return result;
}

void host::impl::report_failure(std::int32_t code, std::int32_t detail) noexcept {
  std::function<void(const failure_report&)> callback;
  {
    std::lock_guard lock(failure_mutex);
    failures.push_back({code, detail});
    callback = failure_callback;
  }
  if (recording()) {
    record(service::report_failure, {}, {code, detail}, 0);
  }
  if (callback) {
    callback({code, detail});
  }
}

const char* host::impl::get_option(const char* name, status* option_status) noexcept {
  const char* value = nullptr;
  status result = status_code::option_not_set;
  if (name == nullptr) {
    result = status_code::bad_argument;
  } else {
    std::lock_guard lock(option_mutex);
    auto found = options.find(std::string_view(name));
    if (found != options.end()) {
      value = found->second.c_str();
      result = status_code::ok;
    }
  }
  if (option_status != nullptr) {
    *option_status = result;
  }
  if (recording()) {
    record(service::get_option, name ? std::string(name) : std::string(), {result},
           reinterpret_cast<std::uintptr_t>(value));
  }
  return value;
}

}  // namespace hostsim
