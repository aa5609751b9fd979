# `make deb`: one Debian package per install component, laid out as Debian's own:
# libpinwork0 (the shared library), libpinwork-dev, pinwork-tools (the command-line tool,
# without GTK), pinwork-demo (the GTK window) and python3-pinwork.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pinwork)
set(CPACK_PACKAGE_VENDOR "pinwork developers")
set(CPACK_PACKAGE_CONTACT "pinwork developers <pinwork@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Hardware access for Raspberry Pi boards, with a simulated board and a command-line tool")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(PINWORK_LIB_PACKAGE libpinwork${PROJECT_VERSION_MAJOR})
set(PINWORK_SAME_LIB "${PINWORK_LIB_PACKAGE} (= ${PROJECT_VERSION})")
set(PINWORK_SUMMARY "Raspberry Pi GPIO, PWM, interrupts, I2C, SPI and devices")
set(PINWORK_ABOUT "pinwork drives the pins, buses and add-on devices of Raspberry Pi boards
from C++20, with a simulated board (PINWORK_SIM) for machines without them.")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${PINWORK_LIB_PACKAGE})
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIB_DESCRIPTION "${PINWORK_SUMMARY} - shared library
${PINWORK_ABOUT}
This package holds the shared library.")
# The shlibs file lets other packages' dpkg-shlibdeps name this one; only the library
# has a soname to put there.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIB_PACKAGE_SUGGESTS pinwork-tools)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpinwork-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${PINWORK_SAME_LIB}")
set(CPACK_DEBIAN_DEV_DESCRIPTION "${PINWORK_SUMMARY} - development files
${PINWORK_ABOUT}
This package holds the headers, the static library, the CMake package
(find_package(pinwork)) and the pkg-config file.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME pinwork-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "${PINWORK_SUMMARY} - command-line tool
${PINWORK_ABOUT}
This package holds the pinwork command, its manual page and shell completion,
and the udev rule that gives the gpio group the GPIO devices.")

set(CPACK_COMPONENTS_ALL lib dev tools)

if(TARGET pinwork-demo)
  list(APPEND CPACK_COMPONENTS_ALL demo)
  set(CPACK_DEBIAN_DEMO_PACKAGE_NAME pinwork-demo)
  set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION electronics)
  set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "${PINWORK_SAME_LIB}")
  set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS pinwork-tools)
  set(CPACK_DEBIAN_DEMO_DESCRIPTION "${PINWORK_SUMMARY} - demo window
${PINWORK_ABOUT}
This package holds pinwork-demo, a GTK window with two buttons that drive
GPIO 20 and 21 and report their rising edges.")
endif()

if(PINWORK_PYTHON_MODULE)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-pinwork)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The extension is built for one interpreter version.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "${PINWORK_SAME_LIB}, python3 (>= ${PINWORK_PYTHON_VERSION}), python3 (<< ${PINWORK_PYTHON_NEXT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-gpiozero, pinwork-tools")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "${PINWORK_SUMMARY} - Python 3 module
${PINWORK_ABOUT}
This package holds the Python module and a gpiozero pin factory
(GPIOZERO_PIN_FACTORY=pinwork).")
endif()

# The demo and the extension link the shared library of the package built beside them:
# dpkg-shlibdeps, run in each package's staging folder, finds it in the library package's
# folder next door, and the exact version is named above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ../lib${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

# Every package carries the licence as /usr/share/doc/<package>/copyright, in Debian's
# machine-readable format. Only the packages get them: a plain install is not one.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*Copyright \\(c\\) ([^\n]*)\n\n" "" licence_text "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(licence_holder ${CMAKE_MATCH_1})
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
set(PINWORK_COPYRIGHT ${PROJECT_BINARY_DIR}/copyright)
file(WRITE ${PINWORK_COPYRIGHT} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pinwork

Files: *
Copyright: ${licence_holder}
License: MIT

License: MIT
 ${licence_text}
")
foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} upper)
  install(FILES ${PINWORK_COPYRIGHT}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
include(CPack)
