# What `cmake --install` puts in place. Another program with its man page is one more
# zelvo_install_program line at the end.
include(GNUInstallDirs)

set(ZELVO_SAMPLES samples/english-nouns.txt samples/english-phrases.txt samples/english-verbs.txt)

if(WIN32)
  # The Windows zip: the program beside the sample decks (it runs in the folder that holds
  # them) and a read-me; the read-me is no *.txt, so the chooser never lists it.
  foreach(program zelvo zelvo-deck)
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION .)
    endif()
  endforeach()
  install(FILES ${ZELVO_SAMPLES} data/windows/README.html DESTINATION .)
  return()
endif()

# zelvo_install_program(TARGET MANPAGE): the program into bin, its man page (gzipped, in the
# section its name ends with) into the manual. Does nothing for a target this build lacks.
function(zelvo_install_program target manpage)
  if(NOT TARGET ${target})
    return()
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  get_filename_component(name "${manpage}" NAME)
  get_filename_component(section "${manpage}" LAST_EXT)
  string(SUBSTRING "${section}" 1 -1 section)
  set(copy "${PROJECT_BINARY_DIR}/man/${name}")
  add_custom_command(OUTPUT "${copy}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/${manpage}" "${copy}"
    COMMAND gzip -9nf "${copy}"
    DEPENDS "${PROJECT_SOURCE_DIR}/${manpage}" VERBATIM)
  add_custom_target(man-${name} ALL DEPENDS "${copy}.gz")
  install(FILES "${copy}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# The desktop entry names the launcher: by name alone under /usr and /usr/local (found on PATH),
# by its full path under any other prefix, decided when the install runs.
install(CODE "
  set(ZELVO_DESKTOP_IN \"${PROJECT_SOURCE_DIR}/data/zelvo.desktop.in\")
  set(ZELVO_DESKTOP_OUT_DIR \"${PROJECT_BINARY_DIR}/generated\")
  set(ZELVO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(ZELVO_APPLICATIONS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")")
install(SCRIPT cmake/install-desktop.cmake)

foreach(size 16 32 48)
  install(FILES data/icons/zelvo-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zelvo.png)
endforeach()
install(FILES data/icons/zelvo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/org.zelvo.Zelvo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZELVO_SAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvo/samples)

set(changelog "${PROJECT_BINARY_DIR}/doc/changelog")
add_custom_command(OUTPUT "${changelog}.gz"
  COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/data/debian/changelog" "${changelog}"
  COMMAND gzip -9nf "${changelog}"
  DEPENDS "${PROJECT_SOURCE_DIR}/data/debian/changelog" VERBATIM)
add_custom_target(doc-changelog ALL DEPENDS "${changelog}.gz")
install(FILES data/debian/copyright "${changelog}.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})

zelvo_install_program(zelvo man/zelvo.1)
zelvo_install_program(zelvo-launcher man/zelvo-launcher.1)
zelvo_install_program(zelvo-replay man/zelvo-replay.1)
zelvo_install_program(zelvo-deck man/zelvo-deck.1)
