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

# cpack's package of the build tree with generator into WORK_DIR/<ext>/; out:
# the one package file it made.
function(make_package generator ext out)
  set(_packages ${WORK_DIR}/${ext})
  file(REMOVE_RECURSE ${_packages})
  run_step("cpack -G ${generator}" ${CPACK_COMMAND} -G ${generator} -C ${CONFIG} -B ${_packages}
    --config ${KAQV_BINARY_DIR}/CPackConfig.cmake)
  file(GLOB _files ${_packages}/*.${ext})
  list(LENGTH _files _count)
  if(NOT _count EQUAL 1)
    message(FATAL_ERROR "cpack made ${_count} .${ext} files: ${_files}")
  endif()
  set(${out} ${_files} PARENT_SCOPE)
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
  # One project folder in include/, holding each library's folder: no generic
  # name (platform/) at the top of a shared prefix.
  file(GLOB _top RELATIVE ${_prefix}/include ${_prefix}/include/*)
  if(NOT _top STREQUAL "kaqv-attdata")
    message(FATAL_ERROR "include/ of the install holds '${_top}', not only kaqv-attdata/")
  endif()
  foreach(_folder platform Trelis KaQVSysData KaQVAttData)
    if(NOT IS_DIRECTORY ${_prefix}/include/kaqv-attdata/${_folder})
      message(FATAL_ERROR "no include/kaqv-attdata/${_folder}/ installed")
    endif()
  endforeach()
  # What a user reads once installed.
  set(_readable ${DOCDIR}/README.md ${DOCDIR}/CHANGELOG.md ${DOCDIR}/docs/tool.md ${DOCDIR}/docs/building.md
    ${DOCDIR}/examples/project.xml ${DOCDIR}/examples/sysdata.xml)
  if(TOOL_DOCS)
    list(APPEND _readable ${MANDIR}/man1/kaqv-attdata.1 ${DATADIR}/bash-completion/completions/kaqv-attdata)
  endif()
  foreach(_file ${_readable})
    if(NOT EXISTS ${_prefix}/${_file})
      message(FATAL_ERROR "${_file} is not installed")
    endif()
  endforeach()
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
  # Our libraries only: the Windows install also carries the compiler's
  # run-time DLLs beside them.
  set(_libraries)
  foreach(_layer KaQVPlatform Trelis KaQVSysData KaQVAttData)
    if(WINDOWS)
      file(GLOB _library ${_prefix}/${BINDIR}/${_layer}.dll)
    else()
      file(GLOB _library ${_prefix}/${LIBDIR}/lib${_layer}.so)
    endif()
    list(APPEND _libraries ${_library})
  endforeach()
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

if(MODE STREQUAL "man")
  # The installed man page renders without a warning, and says what the tool's
  # --help says: every command, and every option of each.
  set(_page ${_prefix}/${MANDIR}/man1/kaqv-attdata.1)
  set(ENV{MANWIDTH} 200)
  execute_process(COMMAND ${MAN_PROGRAM} --warnings -E UTF-8 -l ${_page}
    OUTPUT_VARIABLE _shown ERROR_VARIABLE _warnings RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR _warnings)
    message(FATAL_ERROR "man -l ${_page} (${_rc}): ${_warnings}")
  endif()
  set(_tool ${_prefix}/${BINDIR}/kaqv-attdata)
  execute_process(COMMAND ${_tool} --help OUTPUT_VARIABLE _help RESULT_VARIABLE _rc)
  string(REGEX MATCH "Subcommands:\n.*\n\n" _list "${_help}")
  string(REGEX MATCHALL "\n  [a-z]+" _commands "${_list}")
  if(NOT _rc EQUAL 0 OR NOT _commands)
    message(FATAL_ERROR "${_tool} --help lists no commands (${_rc})")
  endif()
  function(expect_shown text)
    string(FIND "${_shown}" "${text}" _at)
    if(_at LESS 0)
      message(FATAL_ERROR "the man page does not show '${text}'")
    endif()
  endfunction()
  foreach(_command ${_commands})
    string(STRIP "${_command}" _command)
    expect_shown("kaqv-attdata ${_command} [OPTIONS]")
    execute_process(COMMAND ${_tool} ${_command} --help OUTPUT_VARIABLE _command_help)
    string(REGEX MATCHALL "\n  -[-a-z,]+" _options "${_command_help}")
    list(TRANSFORM _options STRIP)
    foreach(_option ${_options})
      expect_shown("${_option}")
    endforeach()
  endforeach()
  return()
endif()

if(MODE STREQUAL "deb")
  # The Debian package, unpacked into an empty folder (no system install):
  # the tool runs from there with the libraries and definitions it brought.
  set(_root ${WORK_DIR}/deb-root)
  file(REMOVE_RECURSE ${_root})
  make_package(DEB deb _debs)
  run_step("dpkg-deb -x" ${DPKG_DEB} -x ${_debs} ${_root})
  file(GLOB _top RELATIVE ${_root} ${_root}/*)
  if(NOT _top STREQUAL "usr")
    message(FATAL_ERROR "the package installs outside /usr: ${_top}")
  endif()
  foreach(_file bin/kaqv-attdata share/kaqv-attdata/sysdata.xml share/man/man1/kaqv-attdata.1
      share/bash-completion/completions/kaqv-attdata share/doc/kaqv-attdata/docs/tool.md
      include/kaqv-attdata/KaQVAttData/KaQVAttData.h lib/pkgconfig/KaQVAttData.pc)
    if(NOT EXISTS ${_root}/usr/${_file})
      message(FATAL_ERROR "the package holds no /usr/${_file}")
    endif()
  endforeach()
  # No library of the build tree may serve the unpacked tool.
  unset(ENV{LD_LIBRARY_PATH})
  set(_tool ${_root}/usr/bin/kaqv-attdata)
  execute_process(COMMAND ${_tool} --help OUTPUT_VARIABLE _help RESULT_VARIABLE _rc)
  string(FIND "${_help}" "(default: ${_root}/usr/share/kaqv-attdata/sysdata.xml)" _at)
  if(NOT _rc EQUAL 0 OR _at LESS 0)
    message(FATAL_ERROR "the unpacked tool does not take its own definitions (${_rc}):\n${_help}")
  endif()
  execute_process(COMMAND ${_tool} validate ${_project} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR NOT _out MATCHES "problems: none")
    message(FATAL_ERROR "the unpacked tool's validate (${_rc}):\n${_out}")
  endif()
  execute_process(COMMAND ${_tool} add ${_project} 墙/混凝土墙 外墙 -o ${WORK_DIR}/deb-copy.xml
    OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR NOT _out MATCHES "saved ")
    message(FATAL_ERROR "the unpacked tool's add (${_rc}):\n${_out}")
  endif()
  if(LDD)
    execute_process(COMMAND ${LDD} ${_tool} OUTPUT_VARIABLE _libs)
    string(REGEX MATCHALL "libKaQV[A-Za-z]*\\.so[^\n]*" _ours "${_libs}")
    foreach(_line ${_ours})
      string(FIND "${_line}" "${_root}/usr/" _at)
      if(_at LESS 0)
        message(FATAL_ERROR "the unpacked tool loads ${_line}, not the package's")
      endif()
    endforeach()
  endif()
  return()
endif()

if(MODE STREQUAL "zip")
  # The Windows zip holds the DLLs, their import libraries and the headers.
  make_package(ZIP zip _zips)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${_zips} OUTPUT_VARIABLE _listing RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cannot list ${_zips}")
  endif()
  foreach(_library KaQVPlatform Trelis KaQVSysData KaQVAttData)
    foreach(_file bin/${_library}.dll lib/lib${_library}.dll.a)
      if(NOT _listing MATCHES "/${_file}\n")
        message(FATAL_ERROR "${_zips} holds no ${_file}:\n${_listing}")
      endif()
    endforeach()
  endforeach()
  foreach(_file bin/kaqv-attdata.exe include/kaqv-attdata/KaQVAttData/KaQVAttData.h
      include/kaqv-attdata/platform/CString.h lib/cmake/KaQVAttData/KaQVAttDataConfig.cmake)
    if(NOT _listing MATCHES "/${_file}\n")
      message(FATAL_ERROR "${_zips} holds no ${_file}:\n${_listing}")
    endif()
  endforeach()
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
