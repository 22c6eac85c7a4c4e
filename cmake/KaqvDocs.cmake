# What a user reads once installed, in share/doc/kaqv-attdata: the README, the
# change log, docs/ and the examples, laid out as in the source tree so that
# their links hold. The tool's man page and its bash completion are made at
# build time from the tool's own --help (cmake/KaqvToolHelp.cmake), so neither
# can differ from it; a cross build cannot run the tool and makes neither.
set(KAQV_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kaqv-attdata)
file(GLOB _kaqv_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.svg)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${KAQV_DOCDIR})
install(FILES ${_kaqv_docs} DESTINATION ${KAQV_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${KAQV_DOCDIR}/examples)

set(KAQV_TOOL_DOCS OFF)
if(TARGET kaqv-attdata AND NOT CMAKE_CROSSCOMPILING)
  set(KAQV_TOOL_DOCS ON)
  set(_kaqv_man ${PROJECT_BINARY_DIR}/share/kaqv-attdata.1)
  set(_kaqv_completion ${PROJECT_BINARY_DIR}/share/kaqv-attdata.bash)
  add_custom_command(OUTPUT ${_kaqv_man} ${_kaqv_completion}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:kaqv-attdata> -DMAN=${_kaqv_man}
            -DCOMPLETION=${_kaqv_completion} -DDOCDIR=${CMAKE_INSTALL_FULL_DATADIR}/doc/kaqv-attdata
            -DDATADIR=${CMAKE_INSTALL_FULL_DATADIR} -P ${PROJECT_SOURCE_DIR}/cmake/KaqvToolHelp.cmake
    DEPENDS kaqv-attdata ${PROJECT_SOURCE_DIR}/cmake/KaqvToolHelp.cmake
    COMMENT "Man page and bash completion of kaqv-attdata, from its --help"
    VERBATIM)
  add_custom_target(kaqv-attdata-docs ALL DEPENDS ${_kaqv_man} ${_kaqv_completion})
  install(FILES ${_kaqv_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_kaqv_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME kaqv-attdata)
endif()
