# The Windows release: morvanel-VERSION-windows-x86-64.zip in the build
# folder, remade whenever the tool, the module or a file it holds changes
# (cmake/windows_zip.cmake makes it). scripts/build-packages.sh puts it beside
# the Debian packages; the package.zip test unpacks it and runs it under Wine.
set(MORVANEL_WINDOWS_ZIP_FOLDER morvanel-${PROJECT_VERSION}-windows-x86-64)
set(MORVANEL_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${MORVANEL_WINDOWS_ZIP_FOLDER}.zip)

# The libraries linked into eurox.exe (zlib, libzstd): one text of their
# copyright files, THIRD-PARTY.txt in the release, rewritten only when it changes.
get_property(linked_notices GLOBAL PROPERTY MORVANEL_LINKED_NOTICES)
set(notices "")
if(linked_notices)
  string(CONCAT text "eurox.exe holds the libraries below, linked into it. Their copyright and "
    "licences\nfollow as Debian, whose packages they were built from, states them.\n")
  foreach(entry IN LISTS linked_notices)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 file)
    file(READ ${file} body)
    string(APPEND text "\n==== ${name} ====\n\n${body}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endforeach()
  set(notices ${CMAKE_BINARY_DIR}/package-files/THIRD-PARTY.txt)
  file(WRITE ${notices}.new "${text}")
  configure_file(${notices}.new ${notices} COPYONLY)
  file(REMOVE ${notices}.new)
endif()

add_custom_command(OUTPUT ${MORVANEL_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -DEUROX=$<TARGET_FILE:eurox> -DMODULE=$<TARGET_FILE:morvanel>
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTRIP=${CMAKE_STRIP}
    -DFOLDER=${MORVANEL_WINDOWS_ZIP_FOLDER} -DOUTPUT=${MORVANEL_WINDOWS_ZIP} -DNOTICES=${notices}
    -P ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake
  DEPENDS eurox morvanel ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake
    ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/format.md
    ${CMAKE_SOURCE_DIR}/packaging/copyright ${notices}
  COMMENT "Making ${MORVANEL_WINDOWS_ZIP_FOLDER}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${MORVANEL_WINDOWS_ZIP})
