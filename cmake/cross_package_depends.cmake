# Read by cpack for every generator of a cross build. The cross sysroot's
# libraries belong to the cross toolchain's packages, whose names no target
# machine has; so dpkg-shlibdeps resolves the binaries' libraries in the
# target's own library packages (MORVANEL_TARGET_PACKAGES, each unpacked with
# its symbols and shlibs files as a package build tree), the same way a native
# build resolves them in the installed ones, and its answer is the Depends.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(NOT CPACK_MORVANEL_TARGET_PACKAGES)
  message(FATAL_ERROR "a cross build's Debian package needs MORVANEL_TARGET_PACKAGES: "
    "the target's library packages unpacked with dpkg-deb -R (scripts/aarch64-build.sh sets it)")
endif()

set(trees)
foreach(tree IN LISTS CPACK_MORVANEL_TARGET_PACKAGES)
  list(APPEND trees -S${tree})
endforeach()
# Each package's binaries: morvanel's, and python3-morvanel's extension after
# the Depends it has of its own.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} name)
  set(binaries ${CPACK_MORVANEL_${name}_BINARIES})
  if(NOT binaries)
    message(FATAL_ERROR "no binaries named for the ${component} package's Depends")
  endif()
  # dpkg-shlibdeps wants a debian/control beside it; it reads nothing from it.
  string(RANDOM LENGTH 8 suffix)
  set(work ${CPACK_PACKAGE_DIRECTORY}/shlibdeps-${suffix})
  file(MAKE_DIRECTORY ${work}/debian)
  file(WRITE ${work}/debian/control "")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}
      dpkg-shlibdeps -O ${trees} ${binaries}
    WORKING_DIRECTORY ${work}
    OUTPUT_VARIABLE depends
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE ${work})
  if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=.")
    message(FATAL_ERROR "dpkg-shlibdeps found no Depends for ${binaries}:\n${errors}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
  set(own ${CPACK_DEBIAN_${name}_PACKAGE_DEPENDS})
  if(own)
    set(depends "${own}, ${depends}")
  endif()
  set(CPACK_DEBIAN_${name}_PACKAGE_DEPENDS "${depends}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
