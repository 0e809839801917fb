#!/usr/bin/env bash
# End to end: zelvo.exe under Wine on a private Xvfb display, driven with xdotool.
#   1. a first start creates ini.ini with the thirteen default keys; Alt+F4 closes it, exit 0;
#   2. Alt+"/" and Alt+"?" open the About box, Enter and Escape close it;
#   3. a lesson driven by keys (its first question seen on screen) writes its marks into a deck
#      with a Japanese name, in CR LF;
#   4. Alt+F4 in the middle of a lesson saves the deck (through its link) and ends with exit
#      code 0;
#   5. the repeated-paint check: a thousand paints make no font and leave the GDI objects as they
#      were (checked during the lesson of 3, which therefore runs zelvo-probe.exe, the build
#      with the check);
#   6. Alt+F4 while one of the program's boxes is open is dropped;
#   7. a deck named just ".txt" is listed like any other (the search's "*.txt" matches it);
#   8. two programs on one deck, the second through a link from another folder: refused with a
#      box while the first holds the deck, drilling and saving it once the first is killed;
#   9. WM_ENDSESSION during a lesson (sent by send_endsession.exe, built beside zelvo.exe) saves
#      the answer, and the destruction that follows does not save again; the load before it
#      removes the stale temporary file of a killed save on this computer, and no other;
#  10. a UTF-8 deck (LF, no byte-order mark) is drilled and saved as UTF-8, its wave dash and
#      full-width tilde as they were;
#  11. the program's CP932 table against the system's code page 932 (cp932_table_check.exe,
#      built beside zelvo.exe): the differences are exactly those of cp932-differences.txt;
#  12. no write that changes nothing: a choice of the deck chosen last time leaves ini.ini as it
#      was while a lesson with one answer replaces the deck; then lessons of the automatic mode
#      on that saved deck, and the close, leave both files as they were (inode and
#      modification time). Wine's own profile service also leaves a key that holds the text
#      alone, so here the check holds the program to no other write of ini.ini; on Windows it
#      also holds its own comparison;
#  13. the Linux program's lock and the Windows program's lock see each other: each is refused
#      the deck while the other holds it (run when ZELVO_REPLAY names zelvo-replay);
#  14. a deck rewritten in place during a lesson, same size, its time put back: the save is
#      refused with a box and the edit stays.
# Usage: run_wine_e2e.sh ZELVO_EXE WORK_FOLDER [PROBE_EXE]    (exit 77: skipped)
# PROBE_EXE is zelvo-probe.exe beside ZELVO_EXE unless given.
set -uo pipefail

exe=${1:-}
work=${2:-}
probe=${3:-$(dirname "$exe")/zelvo-probe.exe}
if [ -z "$exe" ] || [ ! -f "$exe" ]; then
  echo "SKIP: no zelvo.exe at '${exe}' (build build/win first)"
  exit 77
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
[ -f "$probe" ] && probe=$(cd "$(dirname "$probe")" && pwd)/$(basename "$probe")
. "$(dirname "$0")/wine-session.sh"
for tool in "$wine" Xvfb xdotool iconv; do
  if [ -z "$tool" ] || ! command -v "$tool" >/dev/null; then
    echo "SKIP: missing ${tool:-wine}"
    exit 77
  fi
done

mkdir -p "$work"
work=$(cd "$work" && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
runs=$(mktemp -d /tmp/zelvo-wine-XXXXXX)
failures=0
xvfb_pid=""

cleanup() {
  [ -n "$wineserver" ] && "$wineserver" -k >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$runs"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Polls `$@` every 0.2 s for at most $1 seconds; true when it succeeded.
wait_for() {
  local limit=$1; shift
  local tries=$((limit * 5))
  while [ $tries -gt 0 ]; do
    "$@" && return 0
    sleep 0.2
    tries=$((tries - 1))
  done
  return 1
}

window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
shown() { [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" ]; }

# Gives the X focus to the window named $1 (there is no window manager) and types keys.
keys_to() {
  local name=$1; shift
  local id
  id=$(window_named "$name")
  [ -n "$id" ] || return 1
  xdotool windowfocus "$id" 2>/dev/null
  sleep 0.3
  xdotool key --delay 120 "$@"
}

# Xvfb picks a free display number itself: with a number chosen here, two runs at once could
# both pick one, and the loser would then drive the winner's server.
start_display() {
  local number="$runs/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$number" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for 60 test -s "$number" || { kill "$xvfb_pid" 2>/dev/null; xvfb_pid=""; return 1; }
  export DISPLAY=":$(cat "$number")"
  wait_for 60 xdotool getdisplaygeometry >/dev/null 2>&1
}

# A deck of three cards in CP932 (the third with two marks already), saved with LF endings.
write_deck() {
  printf '%s\n' '貸す' 'ペンを貸してくれますか?' 'To lend.' '' \
    '@borrow' 'May I borrow it?' '借りる.' '' \
    '本' '本を読む!' 'book.' '○×' | iconv -f UTF-8 -t CP932 >"$1"
}

count_bytes() { LC_ALL=C grep -o "$1" "$2" | wc -l; }

# Starts zelvo.exe (start_probe: zelvo-probe.exe) in folder $1, with extra environment in
# $2...; sets `pid`.
start_program() { launch "$exe" "$@"; }
start_probe() { launch "$probe" "$@"; }
launch() {
  local program=$1 folder=$2; shift 2
  (cd "$folder" && exec env "$@" "$wine" "$program") >/dev/null 2>&1 &
  pid=$!
}

running() { kill -0 "$pid" 2>/dev/null; }
stopped() { ! running; }

# Waits at most $1 seconds for the program to end; sets `code` to its exit code, or "timeout".
program_exit() {
  if wait_for "$1" stopped; then
    wait "$pid"
    code=$?
  else
    kill "$pid" 2>/dev/null
    code=timeout
  fi
}

check_defaults() {
  local ini=$1 expected
  expected=$'[PrivateProfile]\nFileNumber=0\nWait=30000\nWaitAuto=2000\nFontSize=20\n[Font]\nred=255\ngreen=255\nblue=255\n[Background]\nred=128\ngreen=128\nblue=128\n[Highlight]\nred=255\ngreen=0\nblue=0'
  local keys
  keys=$(tr -d '\r' <"$ini" | grep -c '=')
  [ "$keys" -eq 13 ] || { fail "ini.ini has $keys keys, not 13"; return; }
  # Order within the file is the profile service's; compare each section's keys as a set.
  local got want
  got=$(tr -d '\r' <"$ini" | awk '/^\[/{s=$0;next} NF{print s" "$0}' | sort)
  want=$(printf '%s\n' "$expected" | awk '/^\[/{s=$0;next} NF{print s" "$0}' | sort)
  [ "$got" = "$want" ] && pass "ini.ini holds the thirteen defaults" || fail "ini.ini: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
}

first_start() {
  local folder="$runs/first"
  mkdir -p "$folder"
  write_deck "$folder/deck.txt"
  cp "$folder/deck.txt" "$runs/deck.orig"
  start_program "$folder"
  # The first program of a run starts the Wine server and its services, and after a new prefix
  # fills the font cache.
  local started=$SECONDS
  wait_for 300 has_window Zelvo || { fail "no main window within 300 s"; kill "$pid" 2>/dev/null; return; }
  echo "the first window showed after $((SECONDS - started)) s"
  pass "main window titled Zelvo"
  [ -f "$folder/ini.ini" ] && check_defaults "$folder/ini.ini" || fail "no ini.ini"
  keys_to Zelvo alt+F4
  program_exit 30
  [ "$code" = 0 ] && pass "Alt+F4 in the chooser: exit code 0" || fail "exit code $code after Alt+F4"
  cmp -s "$folder/deck.txt" "$runs/deck.orig" && pass "deck untouched by the chooser" || fail "deck changed"
}

about_box() {
  local about=$'\xe3\x83\x90\xe3\x83\xbc\xe3\x82\xb8\xe3\x83\xa7\xe3\x83\xb3\xe6\x83\x85\xe5\xa0\xb1 Zelvo'
  local open=$1 close=$2
  keys_to Zelvo "$open"
  if wait_for 10 has_window "$about"; then pass "$open opens the About box"; else fail "$open: no About box"; return; fi
  keys_to "$about" "$close"
  wait_for 10 no_window "$about" && pass "$close closes the About box" || fail "$close left the About box open"
}

lesson() {
  local folder="$runs/lesson" deck=$'\xe5\x8d\x98\xe8\xaa\x9e.txt'  # 単語.txt
  mkdir -p "$folder"
  write_deck "$folder/$deck"
  # A long idle time, so that the automatic mode stays out of the way of the keys.
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=600000\r\nWaitAuto=2000\r\n' >"$folder/ini.ini"
  [ -f "$probe" ] || { fail "no zelvo-probe.exe at '$probe'"; return; }
  start_probe "$folder" ZELVO_PAINT_CHECK="$runs/paint-report.log"
  wait_for 90 has_window Zelvo || { fail "no main window within 90 s"; kill "$pid" 2>/dev/null; return; }
  about_box alt+slash Return
  about_box alt+question Escape
  keys_to Zelvo Return
  wait_for 10 has_window "$deck" && pass "choosing sets the title to the deck's name" || fail "title is not $deck"
  keys_to "$deck" Return   # loads the deck: the first question
  sleep 1
  card_drawn "$deck"
  keys_to "$deck" x Return # did not know it, then on to the next card
  local presses=0
  while running && [ $presses -lt 40 ]; do
    keys_to "$deck" Return 2>/dev/null
    presses=$((presses + 1))
    sleep 0.3
  done
  program_exit 30
  [ "$code" = 0 ] && pass "lesson ended by keys: exit code 0" || fail "lesson: exit code $code"
  local file="$folder/$deck"
  local rights wrongs
  rights=$(count_bytes $'\x81\x9b' "$file")
  wrongs=$(count_bytes $'\x81\x7e' "$file")
  if [ "$rights" -gt 1 ] && [ "$wrongs" -gt 1 ]; then pass "marks written (○ $rights, × $wrongs)"
  else fail "marks not written (○ $rights, × $wrongs)"; fi
  [ "$(LC_ALL=C grep -c -v $'\r$' "$file")" -eq 0 ] && pass "saved deck ends every line in CR LF" || fail "LF without CR in the saved deck"
  ls "$folder" | grep -q '\.tmp$' && fail "a temporary file was left behind" || pass "no temporary file left"
  paint_report "$runs/paint-report.log"
}

# The question on screen: the first text row (rows are 20 pixels from y 5) holds text in the
# font colour, white, and the rest of the window shows the background grey. The window is the
# client area alone here (no window manager draws a frame).
card_drawn() {
  local id shot="$work/wine-question.png"
  id=$(window_named "$1")
  if [ -z "$id" ] || ! import -window "$id" "$shot" 2>/dev/null; then fail "no screenshot of the card"; return; fi
  local size white corner
  size=$(identify -format '%w %h' "$shot")
  white=$(convert "$shot" -crop "${size% *}x20+0+25" +repage -fill black +opaque '#FFFFFF' \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  local y=$((${size#* } - 10)) c
  c='int(255*p{10,'$y'}'
  corner=$(convert "$shot" -format "%[fx:$c.r+0.5)],%[fx:$c.g+0.5)],%[fx:$c.b+0.5)]" info:)
  [ "${white:-0}" -gt 20 ] && pass "the question is drawn ($white text pixels on row 1)" \
    || fail "no text in the font colour on row 1 ($white pixels)"
  [ "$corner" = 128,128,128 ] && pass "background grey below the card" \
    || fail "the background below the card is $corner, not grey"
}

# Closing the window in the middle of a lesson saves the deck with the answers given so far.
# The deck is a link to a file in another folder: the save goes to that file, the link stays.
close_in_question() {
  local folder="$runs/close"
  mkdir -p "$folder/kept"
  write_deck "$folder/kept/deck.dat"
  ln -s kept/deck.dat "$folder/deck.txt"
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=600000\r\nWaitAuto=2000\r\n' >"$folder/ini.ini"
  start_program "$folder"
  wait_for 90 has_window Zelvo || { fail "no main window within 90 s"; kill "$pid" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window deck.txt || { fail "deck not chosen"; kill "$pid" 2>/dev/null; return; }
  keys_to deck.txt Return x   # load, then a wrong answer: the card's answer is shown
  sleep 0.5
  keys_to deck.txt alt+F4
  program_exit 30
  [ "$code" = 0 ] && pass "Alt+F4 during a lesson: exit code 0" || fail "exit code $code after Alt+F4 in a lesson"
  [ "$(count_bytes $'\x81\x7e' "$folder/deck.txt")" -eq 2 ] && pass "closing mid-lesson saved the answer" \
    || fail "closing mid-lesson: the wrong answer is not in the deck"
  [ -L "$folder/deck.txt" ] && pass "the deck's link is still a link" || fail "the save replaced the deck's link with a file"
  [ "$(count_bytes $'\x81\x7e' "$folder/kept/deck.dat")" -eq 2 ] && pass "the save went to the linked file" \
    || fail "the linked file did not receive the save"
  ls "$folder" "$folder/kept" | grep -q '\.tmp$' && fail "a temporary file was left behind" || true
}

# A close while one of the program's boxes is open is dropped: Alt+F4 on the main window during
# the load's "data error" box (a box without an owner, so the window still takes keys) leaves
# the program running; once both boxes are closed the lesson goes on, and its end writes the
# answer.
close_during_box() {
  local folder="$runs/box" box=Error
  mkdir -p "$folder"
  printf 'lend\r\nCould you lend me your pen?\r\nkasu.\r\n\x81\x9b\r\n\r\n' >"$folder/deck.txt"
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=600000\r\nWaitAuto=2000\r\n' >"$folder/ini.ini"
  start_program "$folder"
  wait_for 90 has_window Zelvo || { fail "no main window within 90 s"; kill "$pid" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window deck.txt || { fail "deck not chosen"; kill "$pid" 2>/dev/null; return; }
  keys_to deck.txt Return
  wait_for 10 has_window "$box" || { fail "no box for the deck's open block"; kill "$pid" 2>/dev/null; return; }
  keys_to deck.txt alt+F4
  sleep 1
  running && has_window deck.txt && pass "Alt+F4 during a box is dropped" || fail "Alt+F4 during a box closed the program"
  local n
  for n in 1 2; do
    wait_for 10 has_window "$box" && keys_to "$box" Return
    sleep 0.5
  done
  wait_for 10 no_window "$box" || fail "a box is still open"
  keys_to deck.txt Return   # a right answer ends the one-card lesson, and the program closes
  program_exit 30
  [ "$code" = 0 ] && pass "the lesson after the boxes ended: exit code 0" || fail "after the boxes: exit code $code"
  [ "$(count_bytes $'\x81\x9b' "$folder/deck.txt")" -eq 2 ] && pass "the answer after the boxes was saved" \
    || fail "the answer after the boxes is not in the deck"
}

# The only deck is called ".txt": the chooser lists it, so the main window shows instead of the
# box that says no deck was found.
dot_named_deck() {
  local folder="$runs/dot"
  mkdir -p "$folder"
  write_deck "$folder/.txt"
  start_program "$folder"
  wait_for 90 shown_or_refused || { fail "neither the main window nor a box within 90 s"; kill "$pid" 2>/dev/null; return; }
  if has_window title; then
    fail "a deck named .txt is not listed"
    keys_to title Return
  else
    keys_to Zelvo Return
    wait_for 10 has_window '\.txt' && pass "a deck named .txt is listed and chosen" || fail "the deck named .txt was not chosen"
    keys_to '\.txt' alt+F4
  fi
  program_exit 30
}
shown_or_refused() { shown Zelvo || has_window title; }

paint_report() {
  local report=$1
  [ -f "$report" ] || { fail "no paint report"; return; }
  tr -d '\r' <"$report" | sed 's/^/  /'
  value() { tr -d '\r' <"$report" | awk -v k="$1" '$1==k{print $2}'; }
  local before after created paints runs
  before=$(value gdi-before); after=$(value gdi-after); paints=$(value paints)
  created=$(value fonts-created); runs=$(value runs)
  # The card's fonts were made at its first paint and are kept: the repeated paints make none.
  [ "$paints" -ge 1000 ] && [ "$runs" -ge 1000 ] && [ "$created" = 0 ] \
    && pass "$paints paints, $runs text runs: no font made, the card's fonts are kept" \
    || fail "paint check: paints $paints, runs $runs, fonts made $created"
  if [ "$before" -gt 0 ]; then
    [ "$after" -le "$before" ] && pass "GDI objects flat: $before before, $after after" \
      || fail "GDI objects grew from $before to $after"
  else
    echo "note: GetGuiResources reports 0 here (not implemented by this Wine); the fonts made are checked instead"
  fi
}

# The first program loads the deck and so holds its lock; the second reaches the same file as
# other.txt, through a link in another folder, so the two windows bear different titles.
deck_in_use() {
  local one="$runs/lock-one" two="$runs/lock-two" error=$'\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc'
  mkdir -p "$one" "$two"
  write_deck "$one/deck.txt"
  ln -s ../lock-one/deck.txt "$two/other.txt"
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=600000\r\nWaitAuto=2000\r\n' | tee "$one/ini.ini" >"$two/ini.ini"
  start_program "$one"
  local first=$pid
  wait_for 90 has_window Zelvo || { fail "no first window within 90 s"; kill "$first" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window deck.txt || { fail "the first program did not choose the deck"; kill "$first" 2>/dev/null; return; }
  keys_to deck.txt Return
  sleep 1
  cp "$one/deck.txt" "$runs/lock-before"
  start_program "$two"
  wait_for 90 has_window Zelvo || { fail "no second window within 90 s"; kill "$first" "$pid" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window other.txt || { fail "the second program did not choose the deck"; kill "$first" "$pid" 2>/dev/null; return; }
  keys_to other.txt Return
  if wait_for 10 has_window "$error"; then pass "a deck in use by another program is refused with a box"
  else fail "no box for a deck in use"; fi
  keys_to "$error" Return
  wait_for 10 no_window "$error" || fail "the box stayed open"
  cmp -s "$one/deck.txt" "$runs/lock-before" && pass "the refused load left the deck untouched" \
    || fail "the refused load changed the deck"
  [ -f "$one/.deck.txt.lock" ] && pass "the lock file lies beside the linked deck" || fail "no .deck.txt.lock beside the deck"

  kill -KILL "$first" 2>/dev/null; wait "$first" 2>/dev/null
  sleep 1
  keys_to other.txt Return Return   # choose and load: the lock is free again
  sleep 1
  has_window "$error" && { fail "still refused after the first program was killed"; keys_to "$error" Return; }
  keys_to other.txt x
  sleep 0.5
  keys_to other.txt alt+F4
  program_exit 30
  [ "$code" = 0 ] || fail "the second program: exit code $code"
  [ "$(count_bytes $'\x81\x7e' "$one/deck.txt")" -eq 2 ] && pass "the second program drilled and saved the deck" \
    || fail "the second program's answer is not in the deck"
}

# Another program rewrites the deck in place during a lesson, with the same size and its
# modification time put back: the change time gives it away, the save is refused with a box
# and the edit stays. The edit leaves a valid deck, so an edit that came before the load would
# be drilled and saved, not refused.
edit_in_place() {
  local folder="$runs/in-place"
  mkdir -p "$folder"
  write_deck "$folder/deck.txt"
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=600000\r\nWaitAuto=2000\r\n' >"$folder/ini.ini"
  LC_ALL=C sed 's/^To lend\.$/To loan./' "$folder/deck.txt" >"$runs/edited"
  [ "$(stat -c %s "$runs/edited")" = "$(stat -c %s "$folder/deck.txt")" ] && ! cmp -s "$runs/edited" "$folder/deck.txt" \
    || { fail "the in-place edit is not of the same size"; return; }
  start_program "$folder"
  wait_for 90 has_window Zelvo || { fail "no main window within 90 s"; kill "$pid" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window deck.txt || { fail "deck not chosen"; kill "$pid" 2>/dev/null; return; }
  keys_to deck.txt Return   # load: the lock is taken just before the deck is read
  wait_for 10 range_locked "$folder/.deck.txt.lock" || { fail "the deck was not loaded"; kill "$pid" 2>/dev/null; return; }
  keys_to deck.txt x        # a wrong answer, after the load
  sleep 0.5
  local time; time=$(stat -c %y "$folder/deck.txt")
  dd if="$runs/edited" of="$folder/deck.txt" conv=notrunc status=none
  touch -d "$time" "$folder/deck.txt"
  [ "$(stat -c %y "$folder/deck.txt")" = "$time" ] || fail "the modification time was not put back"
  keys_to deck.txt alt+F4
  if wait_for 10 has_window Error; then
    pass "the save after an in-place edit is refused with a box"
    keys_to Error Return
  else
    fail "no box for the deck edited in place"
  fi
  program_exit 30
  [ "$code" = 0 ] || fail "exit code $code after the refused save"
  cmp -s "$folder/deck.txt" "$runs/edited" && pass "the edit made in place stays" \
    || fail "the deck edited in place was overwritten"
  ls -A "$folder" | grep -q '\.tmp$' && fail "the refused save left a temporary file" || true
}

# The session ends during a lesson (a logout): WM_ENDSESSION saves the answer given so far, and
# the destruction of the window that follows does not save a second time.
end_session() {
  local folder="$runs/session" sender
  sender=$(dirname "$exe")/send_endsession.exe
  [ -f "$sender" ] || { fail "no send_endsession.exe beside zelvo.exe"; return; }
  mkdir -p "$folder"
  write_deck "$folder/deck.txt"
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=600000\r\nWaitAuto=2000\r\n' >"$folder/ini.ini"
  # What a save killed before its rename left: this computer's (its process is gone) is removed
  # at the load, another computer's stays.
  local host stale other
  host=$("$wine" cmd /c echo %COMPUTERNAME% 2>/dev/null | tr -d '\r\n')
  stale="$folder/.deck.txt@$host.4000000000.0.zelvo.tmp" other="$folder/.deck.txt@OTHER-$host.4000000000.0.zelvo.tmp"
  echo half >"$stale"; echo half >"$other"
  start_program "$folder"
  wait_for 90 has_window Zelvo || { fail "no main window within 90 s"; kill "$pid" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window deck.txt || { fail "deck not chosen"; kill "$pid" 2>/dev/null; return; }
  keys_to deck.txt Return x   # load, then a wrong answer
  sleep 0.5
  [ ! -e "$stale" ] && [ -e "$other" ] && pass "the load removed this computer's stale temporary file only" \
    || fail "stale temporary files: $(ls -A "$folder" | tr '\n' ' ')"
  (cd "$folder" && "$wine" "$sender" deck.txt) >/dev/null 2>&1 || fail "WM_ENDSESSION could not be sent"
  [ "$(count_bytes $'\x81\x7e' "$folder/deck.txt")" -eq 2 ] && pass "WM_ENDSESSION saved the answer" \
    || fail "WM_ENDSESSION did not save the answer"
  local saved; saved=$(stat -c '%i %y' "$folder/deck.txt")
  keys_to deck.txt alt+F4
  program_exit 30
  [ "$code" = 0 ] && pass "the close after the session's end: exit code 0" || fail "exit code $code after the session's end"
  [ "$(stat -c '%i %y' "$folder/deck.txt")" = "$saved" ] && pass "the destruction did not save again" \
    || fail "the deck was saved again after the session's end"
}

# A UTF-8 deck: drilled as the same deck in CP932 would be, written back in UTF-8, the lines the
# lesson did not change kept as their own bytes.
utf8_deck() {
  local folder="$runs/utf8" file
  mkdir -p "$folder"
  file="$folder/deck.txt"
  printf '%s\n' '貸す' 'ペンを貸してくれますか?' '〜 と ～ は違う.' '' \
    '本' '本を読む!' 'book.' '○×' >"$file"
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=600000\r\nWaitAuto=2000\r\n' >"$folder/ini.ini"
  start_program "$folder"
  wait_for 90 has_window Zelvo || { fail "no main window within 90 s"; kill "$pid" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window deck.txt || { fail "UTF-8 deck not chosen"; kill "$pid" 2>/dev/null; return; }
  keys_to deck.txt Return   # loads the deck: the first question
  sleep 1
  has_window "$(printf '\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc')" && fail "the UTF-8 deck was refused"
  card_drawn deck.txt
  keys_to deck.txt x        # a wrong answer
  sleep 0.5
  keys_to deck.txt alt+F4
  program_exit 30
  [ "$code" = 0 ] || fail "UTF-8 deck: exit code $code"
  iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 && pass "the saved UTF-8 deck is valid UTF-8" \
    || fail "the saved UTF-8 deck is no valid UTF-8"
  [ "$(count_bytes $'\xc3\x97' "$file")" -eq 2 ] && pass "the wrong answer is in the UTF-8 deck, in UTF-8" \
    || fail "the UTF-8 deck does not hold the wrong answer"
  [ "$(count_bytes $'\xe3\x80\x9c' "$file")" -eq 1 ] && [ "$(count_bytes $'\xef\xbd\x9e' "$file")" -eq 1 ] \
    && pass "the wave dash and the full-width tilde kept their own forms" \
    || fail "the wave dash or the full-width tilde changed form"
  [ "$(LC_ALL=C grep -c -v $'\r$' "$file")" -eq 0 ] && pass "the saved UTF-8 deck ends every line in CR LF" \
    || fail "LF without CR in the saved UTF-8 deck"
}

cp932_table() {
  local check got
  check=$(dirname "$exe")/cp932_table_check.exe
  [ -f "$check" ] || { fail "no cp932_table_check.exe beside zelvo.exe"; return; }
  got=$("$wine" "$check" 2>"$runs/table-summary" | tr -d '\r')
  tr -d '\r' <"$runs/table-summary" | sed 's/^/  /'
  if [ "$got" = "$(cat "$(dirname "$0")/cp932-differences.txt")" ]; then
    pass "the CP932 table differs from code page 932 only where cp932-differences.txt says"
  else
    fail "the CP932 table against code page 932:"
    diff <(printf '%s\n' "$got") "$(dirname "$0")/cp932-differences.txt" | sed 's/^/  /'
  fi
}

# A complete ini.ini with the given Wait and WaitAuto.
write_settings() {
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=%s\r\nWaitAuto=%s\r\nFontSize=20\r\n' "$1" "$2"
  printf '[%s]\r\nred=%s\r\ngreen=%s\r\nblue=%s\r\n' Font 255 255 255 Background 128 128 128 \
    Highlight 255 0 0
}

# The identity of a file: its inode and its modification time to the nanosecond.
identity() { stat -c '%i %.9Y' "$1"; }

no_needless_write() {
  local folder="$runs/unchanged" ini deck
  mkdir -p "$folder"
  write_deck "$folder/deck.txt"
  write_settings 600000 2000 >"$folder/ini.ini"
  ini=$(identity "$folder/ini.ini") deck=$(identity "$folder/deck.txt")
  start_program "$folder"
  wait_for 90 has_window Zelvo || { fail "no main window within 90 s"; kill "$pid" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window deck.txt || { fail "deck not chosen"; kill "$pid" 2>/dev/null; return; }
  keys_to deck.txt Return x   # load, then a wrong answer
  sleep 0.5
  keys_to deck.txt alt+F4
  program_exit 30
  [ "$code" = 0 ] || fail "the lesson with one answer: exit code $code"
  [ "$(identity "$folder/ini.ini")" = "$ini" ] && pass "choosing the deck chosen last time left ini.ini as it was" \
    || fail "choosing the deck chosen last time rewrote ini.ini"
  [ "$(identity "$folder/deck.txt")" != "$deck" ] && [ "$(count_bytes $'\x81\x7e' "$folder/deck.txt")" -eq 2 ] \
    && pass "a lesson with one answer replaced the deck" || fail "a lesson with one answer did not replace the deck"

  # Input never comes: the automatic mode starts in the chooser after half a second and steps on
  # every tenth of a second, lesson after lesson, each lesson's end a save of what the deck holds.
  write_settings 1000 100 >"$folder/ini.ini"
  ini=$(identity "$folder/ini.ini") deck=$(identity "$folder/deck.txt")
  start_program "$folder"
  wait_for 90 has_window deck.txt || { fail "the automatic mode chose no deck within 90 s"; kill "$pid" 2>/dev/null; return; }
  sleep 8
  keys_to deck.txt alt+F4   # a close in the automatic mode, which saves a lesson under way
  program_exit 30
  [ "$code" = 0 ] || fail "the automatic mode: exit code $code"
  [ "$(identity "$folder/deck.txt")" = "$deck" ] && [ "$(identity "$folder/ini.ini")" = "$ini" ] \
    && pass "the automatic mode and its close left the saved deck and ini.ini as they were" \
    || fail "the automatic mode rewrote: deck $deck -> $(identity "$folder/deck.txt"), ini.ini $ini -> $(identity "$folder/ini.ini")"
}

# A byte-range lock is held on file $1 (the one Wine takes for the Windows program's LockFileEx;
# the Linux program's shows there too).
range_locked() {
  local inode; inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  awk -v inode="$inode" '$2 ~ /^(POSIX|OFDLCK)$/ { n = split($6, id, ":"); if (id[n] == inode) found = 1 }
    END { exit !found }' /proc/locks
}

# zelvo-replay, the Linux program's core on its scripted back-end, holds the deck first, then
# tries it while zelvo.exe holds it.
deck_in_use_across() {
  local replay=${ZELVO_REPLAY:-} folder="$runs/lock-across" error=$'\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc'
  local in_use=$'\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xc5\x8e\x67\x97\x70\x92\x86\x82\xc5\x82\xb7: deck.txt"'
  if [ -z "$replay" ] || [ ! -x "$replay" ]; then echo "note: ZELVO_REPLAY not set, the Linux and Windows locks are not checked together"; return; fi
  mkdir -p "$folder"
  write_deck "$folder/deck.txt"
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=600000\r\nWaitAuto=2000\r\n' >"$folder/ini.ini"
  coproc linux_program { cd "$folder" && exec "$replay"; }
  local linux=$linux_program_PID
  printf 'key 13\nkey 13\nstate\n' >&"${linux_program[1]}"
  local line held=
  while read -r -t 30 line <&"${linux_program[0]}"; do
    case $line in "state Question"*) held=1; break ;; esac
  done
  [ -n "$held" ] || { fail "the Linux program did not load the deck"; kill "$linux" 2>/dev/null; return; }
  start_program "$folder"
  wait_for 90 has_window Zelvo || { fail "no window within 90 s"; kill "$pid" "$linux" 2>/dev/null; return; }
  keys_to Zelvo Return
  wait_for 10 has_window deck.txt || { fail "the deck was not chosen"; kill "$pid" "$linux" 2>/dev/null; return; }
  keys_to deck.txt Return
  if wait_for 10 has_window "$error"; then pass "a deck the Linux program holds is refused under Wine"
  else fail "the Windows program took a deck the Linux program holds"; fi
  keys_to "$error" Return
  wait_for 10 no_window "$error" || fail "the box stayed open"
  printf 'close\n' >&"${linux_program[1]}"
  wait_for 30 eval '! kill -0 "$linux" 2>/dev/null' || { fail "the Linux program did not close"; kill "$linux" 2>/dev/null; }
  wait "$linux" 2>/dev/null

  keys_to deck.txt Return Return   # the Linux program is gone: choose and load
  if wait_for 10 range_locked "$folder/.deck.txt.lock"; then
    cp "$folder/deck.txt" "$runs/across-before"
    local out; out=$(cd "$folder" && printf 'key 13\nkey 13\nclose\n' | timeout 60 "$replay")
    if grep -aqF "$in_use" <<<"$out"; then pass "a deck the Windows program holds is refused on Linux"
    else fail "the Linux program took a deck the Windows program holds"; fi
    cmp -s "$folder/deck.txt" "$runs/across-before" && pass "the Linux program's refused load left the deck untouched" \
      || fail "the Linux program's refused load changed the deck"
  else
    fail "the Windows program did not take the deck once the Linux program was gone"
  fi
  keys_to deck.txt alt+F4
  program_exit 30
}

start_display || { echo "SKIP: no X display could be started"; exit 77; }
# The prefix lives in the build folder and is made once.
wine_prefix "$work/wineprefix" || { fail "the Wine prefix could not be made"; exit 1; }
japanese_fonts
first_start
lesson
close_in_question
close_during_box
dot_named_deck
deck_in_use
deck_in_use_across
end_session
utf8_deck
cp932_table
no_needless_write
edit_in_place
[ $failures -eq 0 ] && echo "all Wine end-to-end checks passed" || echo "$failures check(s) failed"
[ $failures -eq 0 ]
