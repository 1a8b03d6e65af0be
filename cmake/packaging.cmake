# The Debian packages: `cpack -G DEB` in a build folder; scripts/build-packages.sh
# makes the amd64 and arm64 ones together. morvanel holds what the install
# rules put down under /usr: bin/eurox, lib/morvanel/morvanel.so (where the
# tool looks for it, ../lib/morvanel/ from its own folder), the manual page
# compressed, and in share/doc/morvanel/ the documentation, the copyright file
# and the changelog. python3-morvanel, made where the Python package is built,
# holds it in lib/python3/dist-packages/morvanel/ and depends on morvanel for
# the module. CPack strips the binaries as it packs them and moves their debug
# information into a -dbgsym package of each (a .ddeb beside the .deb);
# cmake/deb_finish.cmake then puts right what it leaves wrong.

# The package's version is the project's; the changelog's latest entry names it.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT changelog_top MATCHES "^morvanel \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${changelog_top}\", "
    "not with an entry for ${PROJECT_VERSION}")
endif()

# Debian keeps manual pages and changelogs compressed, without a name or a time
# in the gzip header, so that the same sources give the same bytes. They are
# compressed when the build is configured, and again when they change, so that
# every install finds them however few targets were built.
set(package_files ${CMAKE_BINARY_DIR}/package-files)
file(MAKE_DIRECTORY ${package_files})
foreach(source IN ITEMS packaging/changelog docs/eurox.1)
  get_filename_component(name ${source} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  execute_process(COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${source}
    OUTPUT_FILE ${package_files}/${name}.gz
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endforeach()

install(FILES packaging/copyright ${package_files}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(MORVANEL_BUILD_TOOL)
  install(FILES ${package_files}/eurox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
set(CPACK_COMPONENTS_ALL morvanel)
if(TARGET morvanel_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
  install(FILES packaging/copyright ${package_files}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-morvanel COMPONENT python)
endif()

set(CPACK_PACKAGE_NAME morvanel)
set(CPACK_PACKAGE_VENDOR "morvanel")
set(CPACK_PACKAGE_CONTACT "morvanel maintainers <maintainers@morvanel.invalid>")
# Each package's description is whole, its own synopsis first; a
# CPACK_PACKAGE_DESCRIPTION_SUMMARY would be put before both, so there is none.
string(JOIN "\n" CPACK_DEBIAN_MORVANEL_DESCRIPTION
  "reader for numbers written the European way"
  "The eurox command reads fields written the European way - an optional euro"
  "sign in front, a point between groups of thousands, a comma before the"
  "decimals, a negative marked by a leading minus or by parentheses - into"
  "plain numbers: one field per line, or the chosen columns of a CSV file,"
  "which is written back with every other byte as it came. Refused fields"
  "are reported with the reason."
  ""
  "It reads them through morvanel.so, a plug-in module for a closed host"
  "system, which it loads into a simulated host; the module is installed in"
  "/usr/lib/morvanel/.")
string(JOIN "\n" CPACK_DEBIAN_PYTHON_DESCRIPTION
  "numbers written the European way read into NumPy and pandas"
  "The Python 3 package morvanel reads fields written the European way -"
  "1.234,56, an optional euro sign in front, a negative in parentheses -"
  "into float64: to_numeric reads lists, NumPy arrays and pandas Series,"
  "read_csv reads the chosen columns of a CSV file into a pandas DataFrame."
  "Refused fields are NaN, or reported with the reason."
  ""
  "It reads them as the eurox command does, through the morvanel package's"
  "module in a simulated host, with the same values and refusals, and reads"
  "large inputs on every core.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_MORVANEL_PACKAGE_NAME morvanel)
# The Python package is for Debian's python3.11, with its NumPy and pandas; the
# module is the morvanel package's of the same version. Its Depends gain the
# libraries the extension links, as morvanel's do.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-morvanel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SOURCE morvanel)
string(JOIN ", " CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "morvanel (= ${PROJECT_VERSION})"
  "python3 (>= 3.11)" "python3 (<< 3.12)" python3-numpy python3-pandas)
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-dask, python3-distributed")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# Stripping at install time would leave the debug package nothing to take.
set(CPACK_STRIP_FILES OFF)
# The target's binary tools, which a cross build needs to split its binaries.
set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
endif()

# The shared libraries the binaries link decide the package's Depends. A native
# build asks dpkg-shlibdeps about the installed libraries; a cross build asks it
# about the target's own library packages (cmake/cross_package_depends.cmake).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(MORVANEL_TARGET_PACKAGES "" CACHE STRING
    "Folders each holding one of the target's library packages unpacked with its control files (dpkg-deb -R)")
  set(CPACK_MORVANEL_TARGET_PACKAGES "${MORVANEL_TARGET_PACKAGES}")
  set(CPACK_MORVANEL_MORVANEL_BINARIES ${CMAKE_BINARY_DIR}/lib/morvanel/morvanel.so)
  if(MORVANEL_BUILD_TOOL)
    list(APPEND CPACK_MORVANEL_MORVANEL_BINARIES ${CMAKE_BINARY_DIR}/bin/eurox)
  endif()
  set(CPACK_MORVANEL_PYTHON_BINARIES ${MORVANEL_PYTHON_EXTENSION})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cross_package_depends.cmake)
endif()
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_finish.cmake)
include(CPack)
