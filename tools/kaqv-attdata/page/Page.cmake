# The page of view and diff --html built into a tool target: its HTML, style
# and script (this folder) become PageAssets.cpp/.h in the target's build
# folder. Used by the tool's own build and by the package test that builds
# the tool as a host.
function(kaqv_tool_page target)
  set(_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/page)
  set(_files ${_dir}/page.html ${_dir}/page.css ${_dir}/page.js)
  # "|" between the names: a ";" would reach the shell.
  string(REPLACE ";" "|" _list "${_files}")
  add_custom_command(
    OUTPUT ${_out}/PageAssets.cpp ${_out}/PageAssets.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${_out}/PageAssets.cpp -DHEADER=PageAssets.h
      "-DFILES=${_list}" "-DNAMES=kPageHtml|kPageCss|kPageJs" -P ${_dir}/EmbedFiles.cmake
    DEPENDS ${_files} ${_dir}/EmbedFiles.cmake
    COMMENT "Building the page's HTML, style and script into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_out}/PageAssets.cpp)
  target_include_directories(${target} PRIVATE ${_out})
endfunction()
