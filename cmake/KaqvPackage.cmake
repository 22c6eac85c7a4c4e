# Installed CMake package: find_package(KaQVAttData CONFIG) gives
# KaQVAttData::KaQVAttData (and the sibling libraries it links).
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
