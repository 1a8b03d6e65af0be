# Cross toolchain for the 64-bit ARM Linux build (Debian's g++-aarch64-linux-gnu).
# Programs of this build run under qemu-user with the cross sysroot. The cross
# sysroot has no iconv modules: MORVANEL_TARGET_GCONV_PATH names a folder of
# arm64 ones (scripts/aarch64-build.sh fetches them) that the programs then use.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
if(MORVANEL_TARGET_GCONV_PATH)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E GCONV_PATH=${MORVANEL_TARGET_GCONV_PATH})
endif()
