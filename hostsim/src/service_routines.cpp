// One set of entry routines per host slot: a routine receives only the
// caller's arguments, so its slot number is what leads it to its host.
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "host_slots.hpp"
#include "hostsim/reader_call.hpp"
#include "standard_numeric_core.hpp"

namespace hostsim {
namespace {

template <int Slot>
struct slot_entries {
  static status registry_new_id(void* registry, std::uint32_t* id, std::int64_t a, std::int64_t b) {
    host::impl* h = host_in_slot(Slot);
    return h ? h->registry_new_id(registry, id, a, b) : status_code::host_gone;
  }
  static status registry_set(void* registry, std::uint32_t id, void* item) {
    host::impl* h = host_in_slot(Slot);
    return h ? h->registry_set(registry, id, item) : status_code::host_gone;
  }
  // The hot path runs here in full: no further call but from_chars.
  static status standard_numeric_read(void* call) {
    host::impl* h = host_in_slot(Slot);
    if (h == nullptr) {
      return status_code::host_gone;
    }
    if (call == nullptr) {
      return status_code::bad_argument;
    }
    if (h->numeric_instrumented()) {
      return h->standard_numeric_read_scripted(call);
    }
    const auto* record = static_cast<const unsigned char*>(call);
    std::int32_t width;
    std::int32_t decimals;
    const char* input;
    void* result;
    std::memcpy(&width, record + offsetof(reader_call_record, width), sizeof width);
    std::memcpy(&decimals, record + offsetof(reader_call_record, decimals), sizeof decimals);
    std::memcpy(&input, record + offsetof(reader_call_record, input), sizeof input);
    std::memcpy(&result, record + offsetof(reader_call_record, result), sizeof result);
    return detail::read_number(input, width, decimals, result);
  }
  static status upcase_in_place(char* buffer, std::int32_t length) {
    host::impl* h = host_in_slot(Slot);
    return h ? h->upcase_in_place(buffer, length) : status_code::host_gone;
  }
  static status transcode(const void* source, std::int32_t source_length,
                          std::int32_t source_encoding, void* destination,
                          std::int32_t* destination_length, std::int32_t destination_encoding,
                          std::int32_t zero) {
    host::impl* h = host_in_slot(Slot);
    return h ? h->transcode(source, source_length, source_encoding, destination, destination_length,
                            destination_encoding, zero)
             : status_code::host_gone;
  }
  static void report_failure(std::int32_t code, std::int32_t detail) {
    if (host::impl* h = host_in_slot(Slot)) {
      h->report_failure(code, detail);
    }
  }
  static const char* get_option(const char* name, status* option_status) {
    if (host::impl* h = host_in_slot(Slot)) {
      return h->get_option(name, option_status);
    }
    if (option_status != nullptr) {
      *option_status = status_code::host_gone;
    }
    return nullptr;
  }
  static status registry_bind_name(void* registry, std::int32_t one, const char* key,
                                   std::int32_t key_length, std::uint32_t id) {
    host::impl* h = host_in_slot(Slot);
    return h ? h->registry_bind_name(registry, one, key, key_length, id) : status_code::host_gone;
  }
  // Unrecorded lookups run here in full: no further call but the key search.
  static status registry_lookup(void* registry, std::int32_t zero, const char* key,
                                std::int32_t key_length, std::uint32_t* id, void** directory) {
    host::impl* h = host_in_slot(Slot);
    if (h == nullptr) {
      return status_code::host_gone;
    }
    if (h->recording()) {
      return h->registry_lookup(registry, zero, key, key_length, id, directory);
    }
    return h->look_up_key(registry, key, key_length, id, directory);
  }

  static constexpr service_routines table{
      &registry_new_id, &registry_set, &standard_numeric_read, &upcase_in_place, &transcode,
      &report_failure,  &get_option,   &registry_bind_name,    &registry_lookup,
  };
};

template <std::size_t... Slots>
constexpr std::array<service_routines, sizeof...(Slots)> all_slots(std::index_sequence<Slots...>) {
  return {slot_entries<static_cast<int>(Slots)>::table...};
}

constexpr auto kRoutines = all_slots(std::make_index_sequence<kMaxHosts>{});

}  // namespace

const service_routines& routines_for_slot(int slot) noexcept {
  return kRoutines[static_cast<std::size_t>(slot)];
}

}  // namespace hostsim
