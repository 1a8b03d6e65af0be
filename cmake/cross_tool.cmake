# What the tool needs in a cross build beyond the target's sysroot. CLI11 is
# header-only, so the build machine's copy serves every target; its CLI/
# folder alone is copied into the build folder and named as CLI11_INCLUDE_DIR,
# which keeps the build machine's other headers off the target's include path.
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()
set(cli11_copy ${CMAKE_BINARY_DIR}/build-machine-headers)
if(CLI11_INCLUDE_DIR AND NOT CLI11_INCLUDE_DIR STREQUAL cli11_copy)
  return()  # named by whoever configured the build
endif()
find_path(MORVANEL_BUILD_MACHINE_CLI11 CLI/CLI.hpp PATHS /usr/include
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT MORVANEL_BUILD_MACHINE_CLI11)
  message(FATAL_ERROR "no CLI/CLI.hpp in /usr/include for the cross-built tool (Debian: libcli11-dev)")
endif()
file(COPY ${MORVANEL_BUILD_MACHINE_CLI11}/CLI DESTINATION ${cli11_copy})
set(CLI11_INCLUDE_DIR ${cli11_copy} CACHE PATH "The folder holding CLI/CLI.hpp")
