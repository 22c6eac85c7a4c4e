# Layers of the libraries, lowest first; each looks only down.
set(KAQV_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/kaqv-attdata)
set(KAQV_LAYERS KaQVPlatform Trelis KaQVSysData KaQVAttData)

# kaqv_add_library(NAME
#                  [DEPENDS LOWER_LIBRARY...]
#                  [PRIVATE_DEPENDS TARGET...]
#                  PUBLIC_HEADERS HEADER...)
#
# One library per folder: its sources are every .cpp below the folder, compiled
# once into the object library NAME_objects. The shipped shared library NAME is
# made of those objects and exports only what the export macro marks; the
# headers listed as PUBLIC_HEADERS (paths below the folder) are the only ones
# installed, below the one project folder KAQV_INCLUDE_DIR (include/kaqv-attdata,
# so that a folder named platform/ cannot meet another package's in a shared
# prefix). Headers are included as <folder/Header.h>, from the src/ root in the
# build and from KAQV_INCLUDE_DIR once installed (the exported targets and the
# .pc file add it).
#
# Tests and benchmarks link the object libraries of every layer they need into
# one program (kaqv_link_internals), so they reach internal classes without
# the shipped libraries exporting them.
function(kaqv_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "DEPENDS;PRIVATE_DEPENDS;PUBLIC_HEADERS")
  if(NOT _arg_PUBLIC_HEADERS)
    message(FATAL_ERROR "kaqv_add_library(${name}): no PUBLIC_HEADERS")
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  string(TOUPPER ${name} _upper)

  add_library(${name}_objects OBJECT ${_srcs})
  target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # Whatever links the objects is inside the library (on Windows: no dllimport).
  target_compile_definitions(${name}_objects PUBLIC ${_upper}_BUILDING)
  target_compile_options(${name}_objects PRIVATE ${KAQV_WARNINGS})
  foreach(_dep ${_arg_DEPENDS})
    target_link_libraries(${name}_objects PUBLIC ${_dep}_objects)
  endforeach()
  target_link_libraries(${name}_objects PRIVATE ${_arg_PRIVATE_DEPENDS})

  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
  add_library(KaQVAttData::${name} ALIAS ${name})
  set(_headers)
  foreach(_header ${_arg_PUBLIC_HEADERS})
    list(APPEND _headers ${CMAKE_CURRENT_SOURCE_DIR}/${_header})
  endforeach()
  target_sources(${name} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/src FILES ${_headers})
  target_link_libraries(${name} PUBLIC ${_arg_DEPENDS} PRIVATE ${_arg_PRIVATE_DEPENDS})
  if(KAQV_EXPORT_MAP)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${KAQV_EXPORT_MAP}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${KAQV_EXPORT_MAP})
  endif()
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${name})
  install(TARGETS ${name} EXPORT KaQVAttDataTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    FILE_SET HEADERS DESTINATION ${KAQV_INCLUDE_DIR})
endfunction()

# kaqv_link_internals(TARGET LIBRARY): links the objects of LIBRARY and of every
# layer below it into TARGET, a program (one copy of each layer's state; never
# mix with the shared libraries in the same program).
function(kaqv_link_internals target top)
  foreach(_layer ${KAQV_LAYERS})
    target_link_libraries(${target} PRIVATE ${_layer}_objects)
    if(_layer STREQUAL top)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "kaqv_link_internals: no layer ${top}")
endfunction()

# kaqv_large_address_aware(TARGET): a 32-bit Windows program of ours gets the
# whole 4 GB that 64-bit Windows (and wine) gives a large-address-aware
# process, as a host should link its own: a plain one has 2 GB, and a large
# project's tree does not fit there (docs/windows.md).
function(kaqv_large_address_aware target)
  if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${target} PRIVATE "LINKER:--large-address-aware")
  endif()
endfunction()
