# What `cmake --install` puts in place: the public headers, the shared and the static
# library, the CMake package (find_package(pinwork) gives pinwork::pinwork), the
# pkg-config file and the programs.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PINWORK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pinwork)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/pinwork
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS pinwork pinwork_static EXPORT pinworkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT pinworkTargets NAMESPACE pinwork:: DESTINATION ${PINWORK_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pinworkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/pinworkConfig.cmake INSTALL_DESTINATION ${PINWORK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pinworkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pinworkConfig.cmake
              ${PROJECT_BINARY_DIR}/pinworkConfigVersion.cmake
        DESTINATION ${PINWORK_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so an installed tree can be moved
# (the consumer test installs into a temporary folder).
file(RELATIVE_PATH PINWORK_PC_TO_PREFIX
     /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/pinwork.pc.in
               ${PROJECT_BINARY_DIR}/pinwork.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pinwork.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

foreach(program pinwork-cli pinwork-demo)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
