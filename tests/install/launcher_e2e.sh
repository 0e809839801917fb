#!/usr/bin/env bash
# The desktop launcher end to end, from a tree installed into a temporary prefix, each case with
# a fresh home and its own Xvfb. The installed desktop entry's command runs in the home folder,
# as a menu starts it. Usage: launcher_e2e.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/zelvo-launcher-XXXXXX)
xvfb_pid= program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/zelvo.desktop")
samples="$prefix/share/zelvo/samples"

. "$(dirname "$0")/../e2e/x-session.sh"
case_name=setup
start_display

# Runs the entry's command as a menu would: in the home folder, with that home (as the user
# that `run_as` names, when set).
run_as=()
start_entry() {
  (cd "$home" && HOME="$home" XDG_CONFIG_HOME= exec "${run_as[@]}" sh -c "$exec_line" >"$work/log" 2>&1) &
  program_pid=$!
}
# Pixel at x, y of window $1 as "R,G,B".
pixel() {
  import -window "$1" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}
# Waits for the program to end; sets `code` to its exit code.
wait_exit() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      code=0
      wait "$program_pid" || code=$?
      program_pid=
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end"
}
# Ends the program and waits until the X server has dropped its windows.
stop_program() {
  kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ] && [ -n "$(xdotool search --onlyvisible --name . 2>/dev/null)" ]; do
    sleep 0.1
  done
}
new_home() {
  home="$work/home-$case_name"
  mkdir -p "$home"
  # A file in the home folder that a program started there would take for a deck.
  printf 'meeting\nCall the office at noon.\nok.\n\n' >"$home/notes.txt"
  cp "$home/notes.txt" "$work/notes.orig"
}

# Started from the menu with a documents folder named in user-dirs.dirs: the decks folder is
# made there and filled with the samples, and the automatic mode drills a sample deck there
# for a whole lesson, back to the chooser, while notes.txt in the home folder stays as it was.
case_name=first_start
new_home
mkdir -p "$home/.config" "$home/Dokumente/Zelvo"
printf '# comment\nXDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOCUMENTS_DIR="$HOME/Dokumente"\n' \
  >"$home/.config/user-dirs.dirs"
decks="$home/Dokumente/Zelvo"
printf '[PrivateProfile]\nFileNumber=0\nWait=400\nWaitAuto=20\n' >"$decks/ini.ini"
start_entry
window=$(wait_window Zelvo 30)
for deck in "$samples"/*.txt; do
  cmp -s "$deck" "$decks/$(basename "$deck")" || fail "$(basename "$deck") is not in the decks folder"
done
wait_window english-nouns.txt 30 >/dev/null  # the automatic mode chose the first deck
back=
for _ in $(seq 150); do
  # The chooser's list (white, at 20, 20) is back: the lesson has ended in the chooser.
  [ "$(pixel "$window" 100 300 || true)" = 255,255,255 ] && { back=1; break; }
  sleep 0.2
done
[ -n "$back" ] || fail "no lesson ended in the chooser"
cmp -s "$home/notes.txt" "$work/notes.orig" || fail "notes.txt in the home folder changed"
[ "$(ls "$home" | tr '\n' ' ')" = "Dokumente notes.txt " ] || fail "the home folder holds $(ls "$home")"
stop_program
echo "ok ($case_name)"

# A decks folder that holds a deck gets no samples; without user-dirs.dirs it is in ~/Documents.
case_name=own_deck
new_home
mkdir -p "$home/Documents/Zelvo"
printf '@borrow\r\nMay I borrow it?\r\nkariru.\r\n\r\n' >"$home/Documents/Zelvo/mine.txt"
start_entry
wait_window Zelvo 30 >/dev/null
[ "$(ls "$home/Documents/Zelvo" | tr '\n' ' ')" = "ini.ini mine.txt " ] ||
  fail "the decks folder holds $(ls "$home/Documents/Zelvo")"
stop_program
echo "ok ($case_name)"

# What stops the launcher is said in a box (and on standard error); the program is not started
# and nothing is written. name | setup | what the box says
chmod 755 "$work"  # for the case run as another user
# Root writes anywhere, so as root a case that needs a folder the user may not write runs as
# nobody (owning the home as a user does); anyone else runs it as themselves.
as_other_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  chown -R 65534:65534 "$home"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
}
while IFS='|' read -r case_name setup message; do
  new_home
  run_as=()
  eval "$setup"
  start_entry
  wait_window Zelvo 30 >/dev/null
  for _ in $(seq 20); do  # Return closes the box, once it has the focus
    kill -0 "$program_pid" 2>/dev/null || break
    box=$(find_window Zelvo) && xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key Return || true
    sleep 0.3
  done
  wait_exit
  [ "$code" = 1 ] || fail "the launcher ended with $code"
  grep -q "$message" "$work/log" || fail "it said: $(cat "$work/log")"
  cmp -s "$home/notes.txt" "$work/notes.orig" || fail "notes.txt changed"
  [ ! -e "$home/Documents/Zelvo/ini.ini" ] || fail "the program ran"
  echo "ok ($case_name)"
done <<'CASES'
documents_is_a_file|printf x >"$home/Documents"|The decks folder cannot be made
folder_read_only|mkdir -p "$home/Documents/Zelvo"; chmod 555 "$home/Documents/Zelvo"; as_other_user|The decks folder cannot be written
samples_missing|mv "$samples" "$samples.away"; trap 'mv "$samples.away" "$samples"; cleanup' EXIT|The sample decks are missing
CASES
