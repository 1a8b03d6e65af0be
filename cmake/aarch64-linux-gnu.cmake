# Cross toolchain for the 64-bit ARM Linux build (Debian's g++-aarch64-linux-gnu).
# Programs of this build run under qemu-user with the cross sysroot. What the
# cross sysroot lacks comes from the target's own Debian packages, unpacked into
# the build folder by scripts/aarch64-build.sh:
# - MORVANEL_TARGET_PACKAGES: one folder per package; the libraries and headers
#   the build looks for are found there as in the sysroot (zlib, libzstd);
# - MORVANEL_TARGET_GCONV_PATH: the arm64 iconv modules, which the programs use;
# - MORVANEL_TARGET_LIBRARY_PATH: the folders of the shared libraries the
#   programs load beyond the sysroot's, on the emulator's library path.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${MORVANEL_TARGET_PACKAGES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
if(MORVANEL_TARGET_GCONV_PATH)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E GCONV_PATH=${MORVANEL_TARGET_GCONV_PATH})
endif()
if(MORVANEL_TARGET_LIBRARY_PATH)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LD_LIBRARY_PATH=${MORVANEL_TARGET_LIBRARY_PATH})
endif()
