# The Debian package: `cpack -G DEB` in a build folder. It holds what the
# install rules put down under /usr: bin/eurox, lib/morvanel/morvanel.so (where
# the tool looks for it, ../lib/morvanel/ from its own folder), the man page
# and the documentation.
set(CPACK_PACKAGE_NAME morvanel)
set(CPACK_PACKAGE_VENDOR "morvanel")
set(CPACK_PACKAGE_CONTACT "morvanel maintainers <morvanel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Reads numbers written the European way (E1.234,56) through the morvanel module")
set(CPACK_PACKAGE_DESCRIPTION
    "The eurox command loads the morvanel.so plug-in into a simulated host and reads fields \
written the European way, one per line or as CSV columns, into plain numbers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The shared libraries the tool links decide its dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES OFF)
include(CPack)
