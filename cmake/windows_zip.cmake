# Makes the Windows release: a .zip holding one folder with eurox.exe and
# morvanel.dll side by side (the tool finds the module beside itself), both
# stripped of their debug information, with the README, the format notes, the
# copyright statement and, where libraries are linked into eurox.exe, theirs
# (NOTICES, as THIRD-PARTY.txt). Run at build time (cmake/windows_package.cmake):
#   cmake -DEUROX=exe -DMODULE=dll -DSOURCE_DIR=dir -DSTRIP=strip -DFOLDER=name
#         -DOUTPUT=zip [-DNOTICES=file] -P windows_zip.cmake
get_filename_component(work ${OUTPUT} DIRECTORY)
set(stage ${work}/windows-zip-stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${FOLDER})
set(members "")
foreach(binary IN ITEMS ${EUROX} ${MODULE})
  get_filename_component(name ${binary} NAME)
  execute_process(COMMAND ${STRIP} --strip-all -o ${stage}/${FOLDER}/${name} ${binary}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${STRIP} could not strip ${binary}")
  endif()
  list(APPEND members ${FOLDER}/${name})
endforeach()
# Text as it is in the sources; the copyright statement under the name
# Windows users look for.
foreach(pair IN ITEMS "README.md|README.md" "docs/format.md|format.md"
                      "packaging/copyright|COPYRIGHT.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(COPY_FILE ${SOURCE_DIR}/${from} ${stage}/${FOLDER}/${to})
  list(APPEND members ${FOLDER}/${to})
endforeach()
if(NOTICES)
  file(COPY_FILE ${NOTICES} ${stage}/${FOLDER}/THIRD-PARTY.txt)
  list(APPEND members ${FOLDER}/THIRD-PARTY.txt)
endif()
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip ${members}
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not make ${OUTPUT}")
endif()
file(REMOVE_RECURSE ${stage})
