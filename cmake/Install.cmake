# What `cmake --install` puts in place, by component (one Debian package each, see
# Package.cmake): the shared library (lib); the public headers, the static library, the
# CMake package (find_package(pinwork) gives pinwork::pinwork) and the pkg-config file
# (dev); the tool with its manual page, shell completion and device rule (tools); the
# demo window (demo). The Python package installs itself (python/).
include(CMakePackageConfigHelpers)

set(PINWORK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pinwork)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/pinwork
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(TARGETS pinwork pinwork_static EXPORT pinworkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT pinworkTargets NAMESPACE pinwork:: DESTINATION ${PINWORK_CMAKE_DIR}
        COMPONENT dev)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pinworkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/pinworkConfig.cmake INSTALL_DESTINATION ${PINWORK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pinworkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pinworkConfig.cmake
              ${PROJECT_BINARY_DIR}/pinworkConfigVersion.cmake
        DESTINATION ${PINWORK_CMAKE_DIR} COMPONENT dev)

# The .pc file finds its prefix from its own place, so an installed tree can be moved
# (the consumer test installs into a temporary folder).
file(RELATIVE_PATH PINWORK_PC_TO_PREFIX
     /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/pinwork.pc.in
               ${PROJECT_BINARY_DIR}/pinwork.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pinwork.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

install(TARGETS pinwork-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
# Debian keeps manual pages compressed, the same way (no name or time stamp inside).
set(PINWORK_MAN_PAGE ${PROJECT_BINARY_DIR}/pinwork.1.gz)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${PINWORK_MAN_PAGE}
  COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/docs/pinwork.1 > ${PINWORK_MAN_PAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/pinwork.1
  VERBATIM)
add_custom_target(pinwork_man_page ALL DEPENDS ${PINWORK_MAN_PAGE})
install(FILES ${PINWORK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
install(FILES ${PROJECT_SOURCE_DIR}/tools/pinwork/pinwork.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
        RENAME pinwork COMPONENT tools)
# udev reads rules from /usr/lib/udev/rules.d, never from a multiarch folder.
set(PINWORK_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Where the device rule goes below the prefix")
install(FILES ${PROJECT_SOURCE_DIR}/tools/pinwork/60-pinwork-gpio.rules
        DESTINATION ${PINWORK_UDEV_RULES_DIR} COMPONENT tools)

# Outside /usr the demo finds the shared library beside its own folder.
if(TARGET pinwork-demo)
  file(RELATIVE_PATH PINWORK_BIN_TO_LIB /prefix/${CMAKE_INSTALL_BINDIR}
       /prefix/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(pinwork-demo PROPERTIES INSTALL_RPATH "$ORIGIN/${PINWORK_BIN_TO_LIB}")
  install(TARGETS pinwork-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
endif()
