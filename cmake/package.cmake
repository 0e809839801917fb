# CPack: `cpack -G DEB` in a Release build folder makes the Debian package, `cpack -G ZIP` in the
# Windows cross-build folder the Windows zip. Both take what cmake/install.cmake installs.
set(CPACK_PACKAGE_NAME zelvo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Zelvo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cloze cards for learning words in context")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "zelvo-${PROJECT_VERSION}-windows")
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
# The install runs with the final prefix and a staging DESTDIR, so the desktop entry sees /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelvo developers <zelvo@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zelvo drills words in context with cloze cards. Decks are plain Shift-JIS text
files of cards: a keyword, a question that uses it, an answer and a history of
marks. Zelvo shows the question with the keyword set heavy or hidden under a
bar, records whether the learner knew it, repeats the missed cards at the end
of the lesson and writes the deck back. Left idle, it drills by itself.

Started from the desktop menu it works in the decks folder Zelvo in the
documents folder, filled with sample decks on first use.")
# Libraries from what the binaries link; the card face is loaded by name at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
include(CPack)
