# Cross build for 32-bit Windows with the mingw-w64 i686 compilers (Debian
# g++-mingw-w64-i686). The posix thread model is taken so that std::thread and
# std::mutex are there. Test programs run under wine.
#
# KAQV_WIN32_DEPS names the prefix holding pugixml and GoogleTest built for this
# target (tools/bootstrap.sh --windows fills it).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KAQV_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KAQV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAQV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KAQV_MINGW_TRIPLE}-windres)

if(NOT KAQV_WIN32_DEPS)
  set(KAQV_WIN32_DEPS "$ENV{KAQV_WIN32_DEPS}")
endif()
if(NOT KAQV_WIN32_DEPS)
  get_filename_component(KAQV_WIN32_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-win32/deps" ABSOLUTE)
endif()
# try_compile projects read this file again and need the same value.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KAQV_WIN32_DEPS)

# Packages come from the dependencies' prefix and any prefix the caller names
# (an installed tree of ours, say), never from the host's /usr.
list(APPEND CMAKE_PREFIX_PATH ${KAQV_WIN32_DEPS})
set(CMAKE_FIND_ROOT_PATH /usr/${KAQV_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's run-time DLLs (libstdc++, libgcc, winpthread) are shared by all
# our DLLs, so one copy of the C++ run time serves the process.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE _kaqv_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
get_filename_component(KAQV_MINGW_RUNTIME_DIR "${_kaqv_libstdcxx}" DIRECTORY)
set(KAQV_MINGW_SYSROOT_BIN /usr/${KAQV_MINGW_TRIPLE}/lib)

set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/WindowsNames.cmake)

# Every program and DLL of the build lands in one folder, where Windows looks
# for the DLLs a program needs.
if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

# Programs run under wine through cmake/wine-run.sh: quietly, without a display,
# in a wine prefix of the build's own, with the run-time DLLs and the
# dependencies' DLLs on its path.
if(NOT KAQV_WINEPREFIX)
  set(KAQV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
  --prefix=${KAQV_WINEPREFIX}
  --path=${KAQV_MINGW_RUNTIME_DIR}:${KAQV_MINGW_SYSROOT_BIN}:${KAQV_WIN32_DEPS}/bin
  --)

# Test discovery runs the test programs; do it when ctest runs, under wine,
# rather than at link time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
