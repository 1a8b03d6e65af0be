# Run by cpack after it has made the Debian packages (CPACK_POST_BUILD_SCRIPTS):
# puts right what CPack's DEB generator leaves wrong, and packs each again with
# dpkg-deb.
# - The package: CPack adds maintainer scripts that run ldconfig for any shared
#   object under /usr/lib, but the module in /usr/lib/morvanel/ is a plug-in
#   that the dynamic linker never looks up; they are dropped. Its stripped
#   binaries lose the compiler's version notes too (.comment), as Debian's do.
# - The -dbgsym package: its md5sums name the files by CPack's staging paths;
#   they are listed by their paths in the package, the debug files are not
#   executable, and its documentation folder is a link to the package's (which
#   it depends on in the same version), as Debian's debug packages have it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${errors}")
  endif()
endfunction()

set(packages)
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(dir ${file} DIRECTORY)
  file(GLOB debug_packages ${dir}/*-dbgsym_*.ddeb)
  list(APPEND packages ${file} ${debug_packages})
endforeach()
list(REMOVE_DUPLICATES packages)

foreach(package IN LISTS packages)
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  run(dpkg-deb -R ${package} ${tree})
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
  if(package MATCHES "\\.ddeb$")
    foreach(file IN LISTS files)
      file(CHMOD ${tree}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
  else()
    foreach(script IN ITEMS postinst postrm)
      if(EXISTS ${tree}/DEBIAN/${script})
        file(READ ${tree}/DEBIAN/${script} text)
        string(REGEX REPLACE "#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi|[ \t\n]"
          "" rest "${text}")
        if(NOT rest STREQUAL "")
          message(FATAL_ERROR "${package}: ${script} does more than run ldconfig:\n${text}")
        endif()
        file(REMOVE ${tree}/DEBIAN/${script})
      endif()
    endforeach()
    foreach(file IN LISTS files)
      file(READ ${tree}/${file} magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46")
        run(${CPACK_OBJCOPY_EXECUTABLE} --remove-section=.comment ${tree}/${file})
      endif()
    endforeach()
  endif()
  set(sums "")
  foreach(file IN LISTS files)
    file(MD5 ${tree}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  if(package MATCHES "\\.ddeb$")
    get_filename_component(name ${package} NAME)
    string(REGEX REPLACE "-dbgsym_.*" "" name ${name})
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${name} ${tree}/usr/share/doc/${name}-dbgsym SYMBOLIC RESULT linked)
    if(NOT linked EQUAL 0)
      message(FATAL_ERROR "cannot link ${name}-dbgsym's documentation: ${linked}")
    endif()
  endif()
  run(dpkg-deb --root-owner-group -b ${tree} ${package})
  file(REMOVE_RECURSE ${tree})
endforeach()
