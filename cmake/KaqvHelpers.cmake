# kaqv_add_library(NAME)
# One shared library per folder: sources are every .cpp below the folder,
# headers live beside the sources and are included as <folder/Header.h>
# from the src/ root.
function(kaqv_add_library name)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} SHARED ${_srcs})
  add_library(KaQVAttData::${name} ALIAS ${name})
  target_include_directories(${name}
    PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  string(TOUPPER ${name} _upper)
  target_compile_definitions(${name} PRIVATE ${_upper}_BUILDING)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${name})
  install(TARGETS ${name} EXPORT KaQVAttDataTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Every header of the folder is installed; the library's headers are its
  # interface to the host (internal ones are harmless but not documented).
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${_folder}
    FILES_MATCHING PATTERN "*.h")
endfunction()
