# `make deb`: one Debian package with the library, its headers and development files,
# and the programs; with the Python module, a second one, python3-pinwork.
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

if(PINWORK_PYTHON_MODULE)
  # Everything installed without a component is the library package, under its own name.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified python)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME pinwork)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-pinwork)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION
      "pinwork for Python, with a gpiozero pin factory (GPIOZERO_PIN_FACTORY=pinwork)")
  # The extension is built for one interpreter version. dpkg-shlibdeps cannot see the
  # library in the other package; that package brings the C and C++ runtimes along.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "pinwork (= ${PROJECT_VERSION}), python3 (>= ${PINWORK_PYTHON_VERSION}), python3 (<< ${PINWORK_PYTHON_NEXT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS python3-gpiozero)
endif()
include(CPack)
