# Steps of the package tests, run with cmake -P (see CMakeLists.txt here).
#   MODE=install       install the built tree into WORK_DIR/prefix
#   MODE=symbols       compare each installed library's exported symbols with
#                      SYMBOLS_DIR/<library>.txt (KAQV_UPDATE_SYMBOLS=1 in the
#                      environment rewrites the lists instead)
#   MODE=find_package  build consumer/ with CMake against the prefix, with
#                      CXX_COMPILER at CXX_STANDARD, and run it
#   MODE=pkg_config    build consumer/main.cpp with pkg-config's flags and run it
#   MODE=tool          build the tool's sources with CMake against the prefix and
#                      run its ls on the example project
set(_prefix ${WORK_DIR}/prefix)
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
set(_project ${KAQV_SOURCE_DIR}/examples/project.xml)

function(run_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${_rc}): ${ARGN}")
  endif()
endfunction()

function(run_consumer exe out)
  file(REMOVE ${out})
  if(EMULATOR)
    # Windows finds the installed DLLs on its search path.
    string(REPLACE "/" "\\" _bin "Z:${_prefix}/${BINDIR}")
    set(ENV{WINEPATH} "${_bin}")
  endif()
  run_step("running the consumer" ${EMULATOR} ${exe}${EXE_SUFFIX} ${_project} ${out})
endfunction()

# The exported symbols of one installed library into file out: demangled, one
# a line, sorted, without what a sanitizer adds of its own.
function(exported_symbols library out)
  if(WINDOWS)
    # The PE export table: the "[ordinal] name" lines below its heading.
    set(_list "'${OBJDUMP}' -p '${library}' | sed -n '/\\[Ordinal\\/Name Pointer\\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\\[ *[0-9]*\\] //p'")
  else()
    # "address type name": the name only (compilers differ in the type letter
    # of the same symbol, weak or not).
    set(_list "'${NM}' -D --defined-only '${library}' | awk '{ print $3 }'")
  endif()
  # No semicolon in the command line: CMake would cut it into a list there.
  run_step("listing the symbols of ${library}" bash -c
    "set -o pipefail\n${_list} | '${CXXFILT}' | (grep -v -E '(^| )(__odr_asan|__asan|__ubsan|__sanitizer)' || true) | LC_ALL=C sort -u >'${out}'")
endfunction()

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE ${WORK_DIR})
  run_step("install" ${CMAKE_COMMAND} --install ${KAQV_BINARY_DIR} --prefix ${_prefix} --config ${CONFIG})
  # The config asks for no other package because no installed header needs one.
  file(GLOB_RECURSE _headers ${_prefix}/include/*.h)
  foreach(_header ${_headers})
    file(STRINGS ${_header} _hits REGEX "#include [<\"](pugixml.hpp|iconv.h)[>\"]")
    if(_hits)
      message(FATAL_ERROR "${_header} includes ${_hits}: the package config must then "
                          "find_dependency() it")
    endif()
  endforeach()
  return()
endif()

if(MODE STREQUAL "symbols")
  if(WINDOWS)
    file(GLOB _libraries ${_prefix}/${BINDIR}/*.dll)
  else()
    file(GLOB _libraries ${_prefix}/${LIBDIR}/*.so)
  endif()
  if(NOT _libraries)
    message(FATAL_ERROR "no libraries installed in ${_prefix}")
  endif()
  set(_differ)
  foreach(_library ${_libraries})
    get_filename_component(_name ${_library} NAME_WE)
    string(REGEX REPLACE "^lib" "" _name ${_name})
    set(_list ${WORK_DIR}/symbols/${_name}.txt)
    file(MAKE_DIRECTORY ${WORK_DIR}/symbols)
    exported_symbols(${_library} ${_list})
    set(_kept ${SYMBOLS_DIR}/${_name}.txt)
    if("$ENV{KAQV_UPDATE_SYMBOLS}")
      file(COPY_FILE ${_list} ${_kept})
      message("symbols: wrote ${_kept}")
      continue()
    endif()
    execute_process(COMMAND diff -u ${_kept} ${_list} RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      list(APPEND _differ ${_name})
    endif()
  endforeach()
  # A list kept for a library that is no longer installed differs too.
  file(GLOB _kept_lists ${SYMBOLS_DIR}/*.txt)
  foreach(_kept ${_kept_lists})
    get_filename_component(_name ${_kept} NAME_WE)
    if(NOT EXISTS ${WORK_DIR}/symbols/${_name}.txt)
      list(APPEND _differ "${_name} (not installed)")
    endif()
  endforeach()
  if(_differ)
    message(FATAL_ERROR "exported symbols differ from ${SYMBOLS_DIR}: ${_differ}. If the change "
      "of the interface is meant, rewrite the lists with KAQV_UPDATE_SYMBOLS=1 ctest -R package_symbols "
      "and commit them.")
  endif()
  return()
endif()

if(NOT EXISTS ${_project})
  message("KAQV-SKIP: ${_project} is not there yet")
  return()
endif()

# Sanitizer flags go only to a host built with the build's own compiler; the
# other one runs with the build compiler's sanitizer run-times preloaded, which
# the installed libraries need.
set(_host_flags "${CXX_FLAGS}")
set(_host_link_flags "${EXE_LINKER_FLAGS}")
if(NOT CXX_COMPILER STREQUAL BUILD_CXX_COMPILER AND CXX_FLAGS MATCHES "-fsanitize=")
  string(REGEX REPLACE "-fsanitize=[^ ]*|-fno-sanitize[^ ]*" "" _host_flags "${CXX_FLAGS}")
  string(REGEX REPLACE "-fsanitize=[^ ]*|-fno-sanitize[^ ]*" "" _host_link_flags "${EXE_LINKER_FLAGS}")
  if(NOT BUILD_CXX_COMPILER_ID STREQUAL "GNU")
    message("KAQV-SKIP: the libraries are sanitized by ${BUILD_CXX_COMPILER}; no run-time to preload for ${CXX_COMPILER}")
    return()
  endif()
  set(_preload)
  foreach(_runtime libasan.so libubsan.so)
    execute_process(COMMAND ${BUILD_CXX_COMPILER} -print-file-name=${_runtime}
      OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_path}")
      message(FATAL_ERROR "${BUILD_CXX_COMPILER} has no ${_runtime}")
    endif()
    list(APPEND _preload ${_path})
  endforeach()
  list(JOIN _preload ":" _preload)
  set(ENV{LD_PRELOAD} "${_preload}")
endif()

if(MODE STREQUAL "find_package")
  if(NOT CXX_COMPILER)
    message(FATAL_ERROR "no ${HOST} compiler found (tools/bootstrap.sh --test installs g++ and clang)")
  endif()
  set(_build ${WORK_DIR}/consumer-${HOST}-cxx${CXX_STANDARD})
  file(REMOVE_RECURSE ${_build})
  set(_generator_args -G ${GENERATOR})
  set(_cross_args)
  if(TOOLCHAIN_FILE)
    list(APPEND _cross_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${_build})
  endif()
  if(MAKE_PROGRAM)
    list(APPEND _generator_args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  endif()
  # The preloaded run-times are for the consumer only, not for the build.
  set(_preload "$ENV{LD_PRELOAD}")
  unset(ENV{LD_PRELOAD})
  run_step("configuring the consumer"
    ${CMAKE_COMMAND} -S ${KAQV_SOURCE_DIR}/tests/package/consumer -B ${_build} ${_generator_args}
    -DCMAKE_BUILD_TYPE=${CONFIG}
    ${_cross_args}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${_host_flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${_host_link_flags}"
    -DKAQV_CXX_STANDARD=${CXX_STANDARD}
    -DCMAKE_PREFIX_PATH=${_prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DKAQV_EXPECTED_PREFIX=${_prefix})
  run_step("building the consumer" ${CMAKE_COMMAND} --build ${_build} --config ${CONFIG})
  set(ENV{LD_PRELOAD} "${_preload}")
  run_consumer(${_build}/kaqv_consumer ${_build}/saved.xml)
elseif(MODE STREQUAL "tool")
  set(_build ${WORK_DIR}/tool)
  file(REMOVE_RECURSE ${_build})
  set(_generator_args -G ${GENERATOR})
  if(MAKE_PROGRAM)
    list(APPEND _generator_args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  endif()
  set(_preload "$ENV{LD_PRELOAD}")
  unset(ENV{LD_PRELOAD})
  run_step("configuring the tool as a host"
    ${CMAKE_COMMAND} -S ${KAQV_SOURCE_DIR}/tests/package/tool -B ${_build} ${_generator_args}
    -DCMAKE_BUILD_TYPE=${CONFIG}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${_host_flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${_host_link_flags}"
    -DCMAKE_PREFIX_PATH=${_prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DKAQV_TOOL_DIR=${KAQV_SOURCE_DIR}/tools/kaqv-attdata)
  run_step("building the tool as a host" ${CMAKE_COMMAND} --build ${_build} --config ${CONFIG})
  set(ENV{LD_PRELOAD} "${_preload}")
  execute_process(COMMAND ${_build}/kaqv-attdata ls ${_project} OUTPUT_VARIABLE _listed RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR _listed STREQUAL "")
    message(FATAL_ERROR "the tool built as a host failed on ${_project} (${_rc}): ${_listed}")
  endif()
elseif(MODE STREQUAL "pkg_config")
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config not found (tools/bootstrap.sh installs pkgconf)")
  endif()
  set(ENV{PKG_CONFIG_PATH} ${_prefix}/${LIBDIR}/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs KaQVAttData
    OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know KaQVAttData in ${_prefix}")
  endif()
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir KaQVAttData
    OUTPUT_VARIABLE _libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(_flags UNIX_COMMAND "${_flags}")
  separate_arguments(_cxx_flags UNIX_COMMAND "${_host_flags} ${_host_link_flags}")
  set(_exe ${WORK_DIR}/kaqv_consumer_pc)
  # Windows has no run path: the DLLs are found on the search path instead.
  set(_rpath -Wl,-rpath,${_libdir})
  set(_sources ${KAQV_SOURCE_DIR}/tests/package/consumer/main.cpp)
  if(WINDOWS)
    set(_rpath)
    list(APPEND _sources ${KAQV_SOURCE_DIR}/tests/package/consumer/HostWindows.cpp)
  endif()
  run_step("compiling the consumer with pkg-config's flags"
    ${CXX_COMPILER} -std=c++20 -Wall -Wextra -Wpedantic -Werror ${_cxx_flags} ${_sources}
    -o ${_exe}${EXE_SUFFIX} ${_flags} ${_rpath})
  run_consumer(${_exe} ${WORK_DIR}/saved-pc.xml)
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
