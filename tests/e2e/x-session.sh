# Sourced by the end-to-end checks of the Linux programs: a private Xvfb and the windows on it.
# The sourcing script defines `work` and `fail`; its clean-up kills `xvfb_pid`.

# Starts an Xvfb on a display it picks itself, so two checks at once never share a server.
start_display() {
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

# The id of a visible window named exactly $1 (names compared as bytes, whatever the locale).
find_window() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
  done
  return 1
}
# Waits at most $2 seconds (20 when not given) until a visible window named $1 exists; prints
# its id.
wait_window() {
  local deadline=$((SECONDS + ${2:-20}))
  while [ $SECONDS -lt $deadline ]; do find_window "$1" && return 0; sleep 0.05; done
  fail "no window named '$1'"
}
