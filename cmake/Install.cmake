# Installs the library with its public headers, a CMake package (find_package(pinwork),
# target pinwork::pinwork) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS pinwork EXPORT pinworkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/pinwork DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(PINWORK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pinwork)
install(EXPORT pinworkTargets NAMESPACE pinwork:: DESTINATION ${PINWORK_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/pinworkConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/pinworkConfig.cmake
                              INSTALL_DESTINATION ${PINWORK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pinworkConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pinworkConfig.cmake ${PROJECT_BINARY_DIR}/pinworkConfigVersion.cmake
        DESTINATION ${PINWORK_CMAKE_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/pinwork.pc.in ${PROJECT_BINARY_DIR}/pinwork.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pinwork.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
