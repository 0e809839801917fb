# Run by `cmake --install` (after the code that sets the ZELVO_* paths): writes the desktop
# entry for the prefix of this install and installs it.
string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
  set(ZELVO_LAUNCHER zelvo-launcher)
else()
  set(path "${prefix}/${ZELVO_BINDIR}/zelvo-launcher")
  if(path MATCHES "^[A-Za-z0-9/._+-]+$")
    set(ZELVO_LAUNCHER "${path}")
  else()
    # A quoted argument of the Exec key: ", `, $ and \ escaped with a backslash, which the
    # entry's string syntax doubles; % doubled.
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\\\\\1" path "${path}")
    string(REPLACE "%" "%%" path "${path}")
    set(ZELVO_LAUNCHER "\"${path}\"")
  endif()
endif()
# One generated entry for each destination, so installs from one build folder can run at once.
string(MD5 destination "$ENV{DESTDIR}|${prefix}")
set(entry "${ZELVO_DESKTOP_OUT_DIR}/desktop-${destination}/zelvo.desktop")
configure_file("${ZELVO_DESKTOP_IN}" "${entry}" @ONLY)
file(INSTALL "${entry}" DESTINATION "${prefix}/${ZELVO_APPLICATIONS_DIR}")
