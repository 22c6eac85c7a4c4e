# Installed packages: find_package(KaQVAttData CONFIG) gives
# KaQVAttData::KaQVAttData (and the sibling libraries it links);
# pkg-config gives the same as KaQVAttData.
include(CMakePackageConfigHelpers)

set(KAQV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KaQVAttData)
install(EXPORT KaQVAttDataTargets
  NAMESPACE KaQVAttData::
  DESTINATION ${KAQV_CMAKE_DIR})
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/KaQVAttDataConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KaQVAttDataConfig.cmake
  INSTALL_DESTINATION ${KAQV_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/KaQVAttDataConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/KaQVAttDataConfig.cmake
  ${PROJECT_BINARY_DIR}/KaQVAttDataConfigVersion.cmake
  DESTINATION ${KAQV_CMAKE_DIR})

# The .pc file finds its prefix from its own place, so that the installed tree
# can be moved (and installed with cmake --install --prefix).
set(KAQV_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KAQV_PC_TO_PREFIX /prefix/${KAQV_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" KAQV_PC_TO_PREFIX "${KAQV_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/KaQVAttData.pc.in
  ${PROJECT_BINARY_DIR}/KaQVAttData.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/KaQVAttData.pc DESTINATION ${KAQV_PC_DIR})
