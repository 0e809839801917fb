#!/usr/bin/env bash
# One end-to-end case of the Linux program: e2e.sh CASE ZELVO REPLAY SEND_CLOSE.
# Each case runs in a fresh folder with its own Xvfb; every wait is bounded.
set -euo pipefail
case_name=$1 zelvo=$2 replay=$3 send_close=$4

work=$(mktemp -d /tmp/zelvo-e2e-XXXXXX)
xvfb_pid= program_pid= first_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }

. "$(dirname "$0")/x-session.sh"

# Two cards in CP932 with CR LF: a visible keyword and a masked one.
write_deck() {
  printf 'lend\r\nCould you lend me your pen?\r\nkasu.\r\n\x81\x9b\r\n@borrow\r\nMay I borrow it?\r\nkariru.\r\n\x81\x7e\r\n' >"$1"
}
# Idle ticks far away, so that only the test drives the drill (the three keys are one group:
# one missing key puts all three back to their defaults).
write_ini() { printf '[PrivateProfile]\nFileNumber=0\nWait=600000\nWaitAuto=2000\n' >"$work/deck/ini.ini"; }

start_program() {
  (cd "$work/deck" && exec "$zelvo" >"$work/program.log" 2>&1) &
  program_pid=$!
}

wait_no_window() {
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do find_window "$1" >/dev/null || return 0; sleep 0.05; done
  fail "window '$1' still there"
}
# Waits for the program to end; fails unless its exit code is 0.
wait_exit() {
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      local rc=0; wait "$program_pid" || rc=$?
      program_pid=
      [ "$rc" -eq 0 ] || fail "exit code $rc"
      return 0
    fi
    sleep 0.05
  done
  fail "the program did not end"
}
press() { xdotool key --clearmodifiers "$@"; sleep 0.15; }
focus() { xdotool windowfocus --sync "$1"; }

# Pixel at window-relative x, y of a fresh screenshot, as "R,G,B".
shoot() { import -window root "$work/shot.png"; }
pixel() {
  local ox oy
  read -r ox oy < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
  convert "$work/shot.png" -format "%[fx:int(255*p{$((ox + $1)),$((oy + $2))}.r+0.5)],%[fx:int(255*p{$((ox + $1)),$((oy + $2))}.g+0.5)],%[fx:int(255*p{$((ox + $1)),$((oy + $2))}.b+0.5)]" info:
}
expect_pixel() { local got; got=$(pixel "$1" "$2"); [ "$got" = "$3" ] || fail "pixel $1,$2 is $got, not $3 ($4)"; }

# The masked run of the replay's layout after the given events: prints "x end row fontsize".
replay_bar() {
  local copy="$work/replay" line next
  rm -rf "$copy"; cp -r "$work/deck" "$copy"
  (cd "$copy" && printf "%s\n" "$@" paint | "$replay") >"$work/replay.out"
  line=$(grep -m1 ' masked=1 ' "$work/replay.out") || fail "the replay shows no masked run"
  next=$(grep -A1 -m1 ' masked=1 ' "$work/replay.out" | tail -1)
  echo "$(sed -E 's/.* x=([0-9]+) .*/\1/' <<<"$line") $(sed -E 's/.* x=([0-9]+) .*/\1/' <<<"$next") $(sed -E 's/^run row=([0-9]+) .*/\1/' <<<"$line")"
}

# Opens the masked card: one-card deck, chosen and loaded by keys.
open_masked_card() {
  printf '@borrow\r\nMay I borrow it?\r\nkariru.\r\n\r\n' >"$work/deck/a.txt"
  write_ini
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press Return; press Return
}

Grey=128,128,128 Red=255,0,0

case_lesson_by_keys() {
  write_deck "$work/deck/a.txt"; write_ini
  local before; before=$(grep -c $'\x81\x9b' "$work/deck/a.txt")
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  local presses=0
  while kill -0 "$program_pid" 2>/dev/null && [ $presses -lt 40 ]; do
    press Return; sleep 0.15; presses=$((presses + 1))
  done
  wait_exit
  # Choose and load took two presses; every later one recorded a right answer.
  local marks; marks=$(grep -ao $'\x81\x9b' "$work/deck/a.txt" | wc -l)
  [ "$marks" -eq $((before + presses - 2)) ] || fail "$marks marks after $presses presses"
  [ "$(grep -c $'\r$' "$work/deck/a.txt")" -eq "$(wc -l <"$work/deck/a.txt")" ] || fail "a line without CR LF"
}

case_z_returns_to_chooser() {
  write_deck "$work/deck/a.txt"; write_ini
  local original; original=$(cat "$work/deck/a.txt")
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press z; press z
  for _ in $(seq 40); do
    [ "$(cat "$work/deck/a.txt")" != "$original" ] && break
    press z
  done
  [ "$(cat "$work/deck/a.txt")" != "$original" ] || fail "the lesson never ended"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended instead of going on"
  sleep 0.3; shoot
  expect_pixel 100 300 255,255,255 "the chooser's list"
  "$send_close" "$window"
  wait_exit
}

case_escape_clears_histories() {
  write_deck "$work/deck/a.txt"; write_ini
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press Return; press Escape
  "$send_close" "$window"
  wait_exit
  local histories; histories=$(sed -n '4p;8p' "$work/deck/a.txt" | od -An -c | tr -d ' \n')
  [ "$histories" = '\r\n\r\n' ] || fail "histories left: $histories"
}

case_masked_bar() {
  open_masked_card
  local x end row; read -r x end row < <(replay_bar "key 13" "key 13")
  sleep 0.3; shoot
  local top=$((5 + 20 * row)) mid=$((5 + 20 * row + 10))
  expect_pixel $((5 + (x + end) / 2)) $mid $Red "middle of the bar"
  expect_pixel $((5 + x + 1)) $((top + 1)) $Red "top left of the bar"
  expect_pixel $((5 + end - 2)) $((top + 18)) $Red "bottom right of the bar"
  expect_pixel $((5 + x - 3)) $mid $Grey "the space before the bar"
  expect_pixel $((5 + end + 2)) $mid $Grey "the space after the bar"
  "$send_close" "$window"
  wait_exit
}

case_wheel_moves_rows() {
  open_masked_card
  xdotool mousemove --window "$window" 400 400
  local steps=() i
  for i in $(seq 10); do xdotool click 5; steps+=("wheel -120"); sleep 0.05; done
  local x end row; read -r x end row < <(replay_bar "key 13" "key 13" "${steps[@]}")
  sleep 0.3; shoot
  # Font size 30: row 1 now starts at 35 and half-width cells are 15 pixels.
  expect_pixel $((5 + (x + end) / 2)) $((5 + 30 * row + 15)) $Red "the bar after the wheel"
  expect_pixel $((5 + (x + end) / 2)) 27 $Grey "where the bar was at size 20"
  "$send_close" "$window"
  wait_exit
}

case_about_box() {
  write_deck "$work/deck/a.txt"; write_ini
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press alt+slash
  local about; about=$(wait_window 'バージョン情報 Zelvo')
  focus "$about"
  press Escape
  wait_no_window 'バージョン情報 Zelvo'
  kill -0 "$program_pid" 2>/dev/null || fail "Escape in the About box ended the program"
  focus "$window"
  press Return
  wait_window a.txt >/dev/null  # the main window takes input again: the deck was chosen
  press alt+x                    # other Alt combinations do nothing
  press Escape                   # Escape in the main window is drill input, never a close
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
  "$send_close" "$window"
  wait_exit
}

# Thirty cards without marks, so a few answers stay inside the first part of one lesson.
write_long_deck() {
  local i
  for i in $(seq 30); do printf 'word%d\r\nThe word%d here.\r\nkotoba.\r\n\r\n' "$i" "$i"; done >"$1"
}

# The keymap's Alt key (keycode of Alt_L) produces Meta_L, as some keymaps have it; the keymap
# as it was is kept for restore_keymap.
alt_key_as_meta() {
  xkbcomp -xkb "$DISPLAY" "$work/keymap.xkb" 2>/dev/null
  sed -E 's/key <LALT> \{[^}]*\}/key <LALT> { [ Meta_L ] }/' "$work/keymap.xkb" >"$work/meta.xkb"
  grep -q 'key <LALT> { \[ Meta_L \] }' "$work/meta.xkb" || fail "no Alt key in the keymap"
  xkbcomp "$work/meta.xkb" "$DISPLAY" 2>/dev/null
}
restore_keymap() { xkbcomp "$work/keymap.xkb" "$DISPLAY" 2>/dev/null; }

case_alt_is_no_input() {
  write_long_deck "$work/deck/a.txt"; write_ini
  local original; original=$(od -An -tx1 "$work/deck/a.txt")
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press Return; press Return
  wait_window a.txt >/dev/null
  # A question is shown: none of these is an answer.
  press Alt_L; press Alt_R; press ISO_Level3_Shift
  press alt+Tab; press alt+F4; press alt+a; press alt+Escape; press alt+Return
  alt_key_as_meta
  press Meta_L; press Meta_L+b
  restore_keymap
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
  "$send_close" "$window"
  wait_exit
  [ "$(od -An -tx1 "$work/deck/a.txt")" = "$original" ] || fail "an Alt press was recorded"

  # Shift, Ctrl and Super alone each answer a card as not known; the Return after each one moves
  # on from the answer, which records nothing. Of Ctrl+Alt+A, Ctrl answers the next card as not
  # known and A, with Ctrl and Alt held, moves on, so the last Return answers a card as known.
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press Return; press Return
  wait_window a.txt >/dev/null
  local key
  for key in Shift_L Control_L Super_L; do press "$key"; press Return; done
  press ctrl+alt+a; press Return
  "$send_close" "$window"
  wait_exit
  local wrong right
  wrong=$(grep -ao $'\x81\x7e' "$work/deck/a.txt" | wc -l)
  right=$(grep -ao $'\x81\x9b' "$work/deck/a.txt" | wc -l)
  [ "$wrong" -eq 4 ] && [ "$right" -eq 1 ] || fail "$wrong wrong and $right right marks, not 4 and 1"
}

# A close while one of the program's boxes is open is dropped: the load's "data error" box (the
# deck ends inside a block) stays, the program goes on to the question once both boxes are
# closed, and the right answer that ends the one-card lesson is written as the program closes.
case_close_during_box() {
  printf 'lend\r\nCould you lend me your pen?\r\nkasu.\r\n\x81\x9b\r\n\r\n' >"$work/deck/a.txt"; write_ini
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press Return; press Return
  local box; box=$(wait_window エラー)
  "$send_close" "$window"
  sleep 0.5
  kill -0 "$program_pid" 2>/dev/null || fail "the close during the box ended the program"
  find_window エラー >/dev/null || fail "the close during the box closed the box"
  local n
  for n in 1 2; do
    box=$(wait_window エラー)
    focus "$box"; press Return
  done
  wait_no_window エラー
  focus "$window"
  press Return  # a right answer ends the lesson, and the program closes
  wait_exit
  [ "$(grep -ao $'\x81\x9b' "$work/deck/a.txt" | wc -l)" -eq 2 ] || fail "the answer after the boxes was not saved"
}

case_no_deck() {
  start_program
  local box; box=$(wait_window title)
  find_window Zelvo >/dev/null && fail "the main window was shown"
  focus "$box"
  press Return
  wait_exit
}

case_resize_repaints() {
  open_masked_card
  local x end row; read -r x end row < <(replay_bar "key 13" "key 13")
  xdotool windowsize --sync "$window" 1000 700 || true
  sleep 0.5; shoot
  local w; w=$(xwininfo -id "$window" | awk '/Width:/{print $2}')
  [ "$w" -eq 1000 ] || fail "width $w after the resize"
  expect_pixel 950 650 $Grey "the newly uncovered background"
  expect_pixel $((5 + (x + end) / 2)) $((5 + 20 * row + 10)) $Red "the bar after the resize"
  "$send_close" "$window"
  wait_exit
}

case_resize_keeps_list() {
  write_deck "$work/deck/a.txt"; write_ini
  start_program
  window=$(wait_window Zelvo)
  xdotool windowsize --sync "$window" 1000 700 || true
  sleep 0.5; shoot
  # The list stays at 20, 20 with its 220 x 320 pixels: only the card view follows the window.
  expect_pixel 230 330 255,255,255 "inside the list, near its far corner"
  expect_pixel 260 200 $Grey "right of the list"
  expect_pixel 100 360 $Grey "below the list"
  "$send_close" "$window"
  wait_exit
}

# Two programs on one deck: the second is refused with a box while the first drills it, and
# drills it itself once the first has been killed (a killed program leaves no lock behind).
case_deck_in_use() {
  write_deck "$work/deck/a.txt"; write_ini
  local wrongs; wrongs=$(grep -ao $'\x81\x7e' "$work/deck/a.txt" | wc -l)
  start_program
  first_pid=$program_pid
  local first; first=$(wait_window Zelvo)
  focus "$first"
  press Return; wait_window a.txt >/dev/null
  press Return  # the first program loads the deck and holds its lock
  cp "$work/deck/a.txt" "$work/before"
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press Return; press Return
  local box; box=$(wait_window 'エラー')
  focus "$box"
  press Return
  wait_no_window 'エラー'
  kill -0 "$program_pid" 2>/dev/null || fail "the refused program ended"
  cmp -s "$work/deck/a.txt" "$work/before" || fail "the refused load changed the deck"
  [ -f "$work/deck/.a.txt.lock" ] || fail "no lock file beside the deck"

  kill -KILL "$first_pid"; wait "$first_pid" 2>/dev/null || true; first_pid=
  focus "$window"
  press Return; press Return   # choose and load: no box now
  sleep 0.5
  find_window 'エラー' >/dev/null && fail "refused again after the first program was killed"
  press x                      # not known: one more wrong mark
  "$send_close" "$window"
  wait_exit
  [ "$(grep -ao $'\x81\x7e' "$work/deck/a.txt" | wc -l)" -eq $((wrongs + 1)) ] || fail "the lesson of the second program was not saved"
}

# Loads the two-card deck and answers its first card wrong: the answer is shown, one mark is
# recorded in memory and none is on disk yet.
answer_first_card_wrong() {
  write_deck "$work/deck/a.txt"; write_ini
  start_program
  window=$(wait_window Zelvo)
  focus "$window"
  press Return; press Return; press x
  wait_window a.txt >/dev/null
}
wrong_marks() { grep -ao $'\x81\x7e' "$work/deck/a.txt" | wc -l; }

case_sigterm_in_lesson() {
  answer_first_card_wrong
  kill -TERM "$program_pid"
  wait_exit
  [ "$(wrong_marks)" -eq 2 ] || fail "the answer given before SIGTERM is not in the deck"
}

# A save refused on the way out is said on standard error: no box waits for a user who is gone.
case_sigterm_refused_save() {
  answer_first_card_wrong
  printf 'edited\r\n' >>"$work/deck/a.txt"
  local edited; edited=$(od -An -tx1 "$work/deck/a.txt")
  kill -TERM "$program_pid"
  wait_exit
  grep -q 'ほかで変更されたため保存しませんでした: a.txt' "$work/program.log" || fail "no refusal on standard error"
  [ "$(od -An -tx1 "$work/deck/a.txt")" = "$edited" ] || fail "the edit made meanwhile was overwritten"
}

# SIGTERM while the About box is open: the box gives way, the lesson is saved, exit code 0.
case_sigterm_with_box_open() {
  answer_first_card_wrong
  press alt+slash
  wait_window 'バージョン情報 Zelvo' >/dev/null
  kill -TERM "$program_pid"
  wait_exit
  [ "$(wrong_marks)" -eq 2 ] || fail "the answer given before SIGTERM is not in the deck"
}

# A message box open at the signal returns as if confirmed; its text goes to standard error.
case_sigterm_at_a_message_box() {
  start_program
  wait_window title >/dev/null
  kill -HUP "$program_pid"
  wait_exit
  grep -q 'ファイルがみつかりません' "$work/program.log" || fail "the box's text is not on standard error"
}

# The X server goes away during a lesson: the lesson is saved all the same.
case_display_lost_in_lesson() {
  answer_first_card_wrong
  kill "$xvfb_pid"; xvfb_pid=
  wait_exit
  [ "$(wrong_marks)" -eq 2 ] || fail "the answer given before the display was lost is not in the deck"
}

# A chmod of the deck during a lesson moves its change time only: the save goes ahead.
case_chmod_in_lesson() {
  answer_first_card_wrong
  chmod 0600 "$work/deck/a.txt"
  "$send_close" "$window"
  wait_exit
  [ "$(wrong_marks)" -eq 2 ] || fail "the save after the chmod did not happen"
  [ "$(stat -c %a "$work/deck/a.txt")" = 600 ] || fail "the deck lost the permissions set meanwhile"
}

mkdir -p "$work/deck"
start_display
"case_$case_name"
echo "ok ($case_name)"
