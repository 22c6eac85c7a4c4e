# Packages of the installed tree, made by cpack in the build folder:
#   Linux    kaqv-attdata_<version>_<arch>.deb (Debian) and a .tar.gz
#   Windows  kaqv-attdata-<version>-win32.zip: the DLLs and the tool in bin/,
#            the import libraries in lib/, the headers in include/kaqv-attdata/
# Each holds what cmake --install puts in the prefix (the libraries, headers,
# CMake package, .pc file, the tool, its definitions, man page, completion and
# the docs), below /usr for the .deb.
set(CPACK_PACKAGE_NAME kaqv-attdata)
set(CPACK_PACKAGE_VENDOR "KaQVAttData developers")
set(CPACK_PACKAGE_CONTACT "KaQVAttData developers <kaqv-attdata@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Attribute data of a construction project (GBK XML): libraries and the kaqv-attdata tool")
set(CPACK_PACKAGE_DESCRIPTION
  "KaQVAttData keeps the attribute data of one construction project: a tree of component types in folders below a project header, in memory and in one GBK XML file. The package holds the four shared libraries with their headers, CMake package and pkg-config file, and the command-line tool kaqv-attdata with its man page and bash completion.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # The zip must run where it is unpacked: the compiler's run-time DLLs the
  # libraries and the tool link go into bin/ beside them.
  if(MINGW)
    foreach(_dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
        OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(IS_ABSOLUTE "${_path}" AND EXISTS "${_path}")
        install(FILES ${_path} DESTINATION ${CMAKE_INSTALL_BINDIR})
      endif()
    endforeach()
  endif()
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
  # The libraries' and the tool's run-time dependencies, as dpkg-shlibdeps
  # reads them from the binaries (libc6, libstdc++6, libgcc-s1).
  find_program(KAQV_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(KAQV_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()
include(CPack)
