# libzstd for the Windows build, which Debian packages for no MinGW sysroot:
# Debian's own source package of the libzstd that the Linux builds link (the
# upstream tarball with Debian's patches, its security fixes among them),
# fetched from Debian's archive when the build is configured, each file held to
# the SHA-256 below before anything reads it, unpacked by dpkg-source (which
# holds the tarballs to the .dsc's checksums too and applies the patches), and
# built by upstream's own lib/Makefile target libzstd.a, the one Debian's
# static library comes from, with the MinGW C compiler: a static library
# linked into eurox.exe and the suites, so no DLL goes with them.
#
# Defines the imported target zstd_debian_source, and adds Debian's copyright
# file of it to the global property MORVANEL_LINKED_NOTICES. To move to another version,
# put its file names and their SHA-256 here (sha256sum of files fetched by
# hand, their .dsc checked against the Debian archive's signed Sources).

set(zstd_debian_version 1.5.4+dfsg2-5+deb12u1)
set(zstd_debian_files
  "libzstd_1.5.4+dfsg2-5+deb12u1.dsc|712e003018d933a86d128747157e41fbf8901487791931239998c83cb0926a2b"
  "libzstd_1.5.4+dfsg2.orig.tar.xz|8cf4bbb65e77ec348d052c8d6230eba66d435bddf64c8b5be2fcb16880c19953"
  "libzstd_1.5.4+dfsg2.orig.tar.xz.asc|be007507630aabfc7d88d5d3c467115935ca22025253491d525e0119bbb23d40"
  "libzstd_1.5.4+dfsg2-5+deb12u1.debian.tar.xz|3fc65ef89cc6f2e0e31846122fa93b0ec2ad6e0c3a18480d82fc4ecfbf7fb5d4")
# Where the archive keeps it: a security update stays in the security pool
# until a point release takes it into the main one.
set(MORVANEL_DEBIAN_SOURCE_POOLS
  "http://deb.debian.org/debian-security/pool/updates/main/libz/libzstd"
  "http://deb.debian.org/debian/pool/main/libz/libzstd"
  CACHE STRING "Folders of Debian's archive that hold the libzstd source package, tried in turn")
set(MORVANEL_DOWNLOAD_DIR ${CMAKE_BINARY_DIR}/downloads
  CACHE PATH "Where the sources fetched for the build are kept")

# Each file once: one already there with the pinned checksum is kept, any
# other is fetched again and must match before it is used.
file(MAKE_DIRECTORY ${MORVANEL_DOWNLOAD_DIR})
set(zstd_dsc "")
foreach(entry IN LISTS zstd_debian_files)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 expected)
  set(file ${MORVANEL_DOWNLOAD_DIR}/${name})
  if(name MATCHES "[.]dsc$")
    set(zstd_dsc ${file})
  endif()
  if(EXISTS ${file})
    file(SHA256 ${file} actual)
    if(actual STREQUAL expected)
      continue()
    endif()
    file(REMOVE ${file})
  endif()
  set(fetched FALSE)
  set(tried "")
  foreach(pool IN LISTS MORVANEL_DEBIAN_SOURCE_POOLS)
    file(DOWNLOAD ${pool}/${name} ${file}.part STATUS status TLS_VERIFY ON)
    list(GET status 0 code)
    if(code EQUAL 0)
      file(SHA256 ${file}.part actual)
      if(actual STREQUAL expected)
        file(RENAME ${file}.part ${file})
        set(fetched TRUE)
        break()
      endif()
      list(APPEND tried "${pool}/${name}: SHA-256 ${actual}, not ${expected}")
    else()
      list(GET status 1 reason)
      list(APPEND tried "${pool}/${name}: ${reason}")
    endif()
    file(REMOVE ${file}.part)
  endforeach()
  if(NOT fetched)
    list(JOIN tried "\n  " tried)
    message(FATAL_ERROR "the Windows build links libzstd ${zstd_debian_version} from Debian's source, "
      "and ${name} could not be had:\n  ${tried}\n"
      "Put the file in ${MORVANEL_DOWNLOAD_DIR}, or configure with -DMORVANEL_DECOMPRESSION=OFF "
      "for a tool that refuses compressed input.")
  endif()
endforeach()

# Unpacked once per version; a folder left by an unpacking cut short is made again.
set(zstd_source ${CMAKE_BINARY_DIR}/zstd-debian-source/libzstd-${zstd_debian_version})
set(zstd_unpacked ${zstd_source}.unpacked)
if(NOT EXISTS ${zstd_unpacked})
  file(REMOVE_RECURSE ${zstd_source})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/zstd-debian-source)
  find_program(DPKG_SOURCE dpkg-source REQUIRED)
  execute_process(COMMAND ${DPKG_SOURCE} --no-copy -x ${zstd_dsc} ${zstd_source}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/zstd-debian-source
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-source could not unpack ${zstd_dsc}:\n${output}")
  endif()
  file(WRITE ${zstd_unpacked} "${zstd_debian_version}\n")
endif()

# Upstream's static library: its own choice of sources and definitions, the
# C compiler and archiver of this build, the flags given as dpkg-buildflags
# gives Debian's (in the environment, under the Makefile's own), paths in debug
# information relative. Its compiler warnings (the dictionary builder's) go to
# a log, shown when the build fails.
find_program(MORVANEL_MAKE NAMES make gmake REQUIRED)
set(zstd_library ${zstd_source}/lib/libzstd.a)
set(zstd_log ${CMAKE_BINARY_DIR}/zstd-debian-source/build.log)
add_custom_command(OUTPUT ${zstd_library}
  COMMAND ${CMAKE_COMMAND} -E env "CFLAGS=-O3 -ffile-prefix-map=${zstd_source}=libzstd"
    sh -c "\"$0\" \"$@\" >'${zstd_log}' 2>&1 || { cat '${zstd_log}'; exit 1; }"
    ${MORVANEL_MAKE} -C ${zstd_source}/lib --no-print-directory V=1 libzstd.a
    CC=${CMAKE_C_COMPILER} AR=${CMAKE_AR}
  DEPENDS ${zstd_unpacked}
  COMMENT "Building libzstd ${zstd_debian_version} for ${CMAKE_SYSTEM_NAME} (log: ${zstd_log})"
  VERBATIM)
add_custom_target(zstd_debian_source_build DEPENDS ${zstd_library})
add_library(zstd_debian_source STATIC IMPORTED GLOBAL)
set_target_properties(zstd_debian_source PROPERTIES IMPORTED_LOCATION ${zstd_library})
target_include_directories(zstd_debian_source SYSTEM INTERFACE ${zstd_source}/lib)
add_dependencies(zstd_debian_source zstd_debian_source_build)
# Its copyright and licences as Debian states them, for the release that holds it.
set_property(GLOBAL APPEND PROPERTY MORVANEL_LINKED_NOTICES "libzstd|${zstd_source}/debian/copyright")
