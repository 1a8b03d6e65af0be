// The library's two exported entries and, on Windows, its load entry.
#include <cstdint>
#include <cstring>

#include "host/host_context.hpp"
#include "image/image_records.hpp"

#if defined(_WIN32)
#define MORVANEL_EXPORT extern "C" __declspec(dllexport)
#else
#define MORVANEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Keeps the host's context for every later service call; the second value is
// unused. The context is taken as an untyped address: the module knows it only by offsets.
MORVANEL_EXPORT const void* mcn_main(void* context, std::uint64_t /*unused*/) {
  morvanel::current_host = static_cast<morvanel::host_context*>(context);
  return &morvanel::the_image_info;
}

// Copies the 208-byte version record to a buffer of any alignment.
MORVANEL_EXPORT std::int32_t tkvercn1(void* buffer) {
  std::memcpy(buffer, &morvanel::the_version_record, sizeof morvanel::the_version_record);
  return 0;
}

#if defined(_WIN32)
#include <windows.h>
// Nothing needs initialising at load or unload.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return 1;
}
#endif
