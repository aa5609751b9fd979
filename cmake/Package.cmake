# `make deb`: one Debian package with the library, its headers and development files,
# and the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pinwork)
set(CPACK_PACKAGE_VENDOR "pinwork developers")
set(CPACK_PACKAGE_CONTACT "pinwork developers <pinwork@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Hardware access for Raspberry Pi boards, with a simulated board and a command-line tool")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
include(CPack)
