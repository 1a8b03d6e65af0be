# The Windows release: morvanel-VERSION-windows-x86-64.zip in the build
# folder, remade whenever the tool, the module or a file it holds changes
# (cmake/windows_zip.cmake makes it). scripts/build-packages.sh puts it beside
# the Debian packages; the package.zip test unpacks it and runs it under Wine.
set(MORVANEL_WINDOWS_ZIP_FOLDER morvanel-${PROJECT_VERSION}-windows-x86-64)
set(MORVANEL_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${MORVANEL_WINDOWS_ZIP_FOLDER}.zip)
add_custom_command(OUTPUT ${MORVANEL_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -DEUROX=$<TARGET_FILE:eurox> -DMODULE=$<TARGET_FILE:morvanel>
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTRIP=${CMAKE_STRIP}
    -DFOLDER=${MORVANEL_WINDOWS_ZIP_FOLDER} -DOUTPUT=${MORVANEL_WINDOWS_ZIP}
    -P ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake
  DEPENDS eurox morvanel ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake
    ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/format.md
    ${CMAKE_SOURCE_DIR}/packaging/copyright
  COMMENT "Making ${MORVANEL_WINDOWS_ZIP_FOLDER}.zip"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${MORVANEL_WINDOWS_ZIP})
