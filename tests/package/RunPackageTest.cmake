# Steps of the package tests, run with cmake -P (see CMakeLists.txt here).
#   MODE=install       install the built tree into WORK_DIR/prefix
#   MODE=find_package  build consumer/ with CMake against the prefix and run it
#   MODE=pkg_config    build consumer/main.cpp with pkg-config's flags and run it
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
    string(REPLACE "/" "\\" _bin "Z:${_prefix}/bin")
    set(ENV{WINEPATH} "${_bin}")
  endif()
  run_step("running the consumer" ${EMULATOR} ${exe}${EXE_SUFFIX} ${_project} ${out})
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

if(NOT EXISTS ${_project})
  message("KAQV-SKIP: ${_project} is not there yet")
  return()
endif()

if(MODE STREQUAL "find_package")
  set(_build ${WORK_DIR}/consumer-cmake)
  file(REMOVE_RECURSE ${_build})
  set(_generator_args -G ${GENERATOR})
  set(_cross_args)
  if(TOOLCHAIN_FILE)
    list(APPEND _cross_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${_build})
  endif()
  if(MAKE_PROGRAM)
    list(APPEND _generator_args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  endif()
  run_step("configuring the consumer"
    ${CMAKE_COMMAND} -S ${KAQV_SOURCE_DIR}/tests/package/consumer -B ${_build} ${_generator_args}
    -DCMAKE_BUILD_TYPE=${CONFIG}
    ${_cross_args}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${_prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DKAQV_EXPECTED_PREFIX=${_prefix})
  run_step("building the consumer" ${CMAKE_COMMAND} --build ${_build} --config ${CONFIG})
  run_consumer(${_build}/kaqv_consumer ${WORK_DIR}/saved-cmake.xml)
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
  separate_arguments(_cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${EXE_LINKER_FLAGS}")
  set(_exe ${WORK_DIR}/kaqv_consumer_pc)
  # Windows has no run path: the DLLs are found on the search path instead.
  set(_rpath -Wl,-rpath,${_libdir})
  if(EMULATOR)
    set(_rpath)
  endif()
  run_step("compiling the consumer with pkg-config's flags"
    ${CXX_COMPILER} -std=c++20 ${_cxx_flags} ${KAQV_SOURCE_DIR}/tests/package/consumer/main.cpp
    -o ${_exe}${EXE_SUFFIX} ${_flags} ${_rpath})
  run_consumer(${_exe} ${WORK_DIR}/saved-pc.xml)
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
