#!/usr/bin/env bash
# The Windows program's paints under Wine measured from outside, as the X server draws them,
# beside the bare Win32 window that draws the same runs (bench/bare_win32, built beside
# zelvo.exe), alternated run by run on one Xvfb. A Wine window is an X window, so the Linux
# benchmark's damage_clock times it: from just before the process starts to its first drawing,
# two Enter presses at once when that is on the screen and the first card; then, five times
# over, Space to the repaint with the answer, five uncoverings of the window to their repaints,
# and Enter back to a question. The deck and the settings are those of bench/paint_outside.sh.
# Wine's server is kept running between runs (warm starts). Prints the medians over the runs
# (of each run's own median for the key and the uncovering) and the ratios. Wine answers an
# uncovering from its own copy of the window without a WM_PAINT to either program, so that row
# measures Wine alone. First the answer of each is compared pixel for pixel, so the baseline
# is known to draw what the program draws; last the in-process breakdown (below).
# Usage: bench/paint_wine.sh LINUX-BUILD-DIR WIN-BUILD-DIR [RUNS] [PROGRAM-EXE]
# PROGRAM-EXE is zelvo.exe of WIN-BUILD-DIR unless given (zelvo-probe.exe draws alike). The Wine
# prefix of the e2e test is used (LINUX-BUILD-DIR/tests/e2e-wine/wineprefix), made there when it
# is not yet.
set -euo pipefail
. "$(dirname "$0")/fixtures.sh"
build=$(cd "$1" && pwd) win=$(cd "$2" && pwd) runs=${3:-21}
program=${4:-$win/src/app/win32/zelvo.exe}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
bare=$win/src/app/win32/bare_win32.exe
for file in "$build/bench/damage_clock" "$program" "$bare"; do
  [ -f "$file" ] || { echo "missing $file: build both trees first"; exit 1; }
done
. "$(dirname "$0")/wine-bench.sh"

. "$(dirname "$0")/paint-clock.sh"

# The id of the shown window whose title matches $1, waited for at most 30 s.
shown_window() {
  local id= tries=300
  while [ -z "$id" ] && [ $tries -gt 0 ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] || sleep 0.1
    tries=$((tries - 1))
  done
  [ -n "$id" ] || { echo "no window titled $1 was shown" >&2; return 1; }
  echo "$id"
}

# The answer of the card as each window draws it (two Enter presses and Space, as the clock
# sends them), for the check that the baseline draws what the program draws.
answer_shot() {
  fresh_deck
  (cd "$work/decks" && exec "$wine" "$1" >/dev/null 2>&1) &
  local pid=$! id
  id=$(shown_window '^(Zelvo|bare)$')
  sleep 0.5
  xdotool windowfocus "$id"; sleep 0.3
  xdotool key Return; sleep 0.3; xdotool key Return; sleep 0.5; xdotool key space; sleep 0.5
  import -window "$id" "$2"
  "$build/tests/e2e/send_close" "$id"
  wait "$pid" || true
}

"$wineserver" -k 2>/dev/null || true
"$wineserver" -p
if command -v import >/dev/null && command -v compare >/dev/null; then
  answer_shot "$bare" "$work/bare.png"
  answer_shot "$program" "$work/zelvo.png"
  differ=$(compare -metric AE "$work/bare.png" "$work/zelvo.png" /dev/null 2>&1 || true)
  if [ "$differ" = 0 ]; then echo "the bare window draws the card's answer pixel for pixel as the program does"
  else echo "warning: the bare window's answer differs from the program's in $differ pixels"; fi
fi
measure "$wine" "$bare" >/dev/null  # warm Wine's font cache and the server for both
measure "$wine" "$program" >/dev/null
for i in $(seq "$runs"); do
  measure "$wine" "$bare" >>"$work/bare"
  measure "$wine" "$program" >>"$work/zelvo"
done
# The breakdown from inside: the paint check of zelvo-probe.exe, and the bare window's own,
# repaint the first question (24 runs) a thousand times at once and report the mean time of
# one repaint in the program (erase and runs, up to EndPaint; Wine's copy to the X server
# follows at idle and is not in it).
inside() {
  local title=$2 pid id
  rm -f "$work/check.log"
  fresh_deck
  (cd "$work/decks" && exec env ZELVO_PAINT_CHECK="$work/check.log" "$wine" "$1" >/dev/null 2>&1) &
  pid=$!
  id=$(shown_window '^(Zelvo|bare)$')
  sleep 0.5
  xdotool windowfocus "$id"; sleep 0.3; xdotool key Return; sleep 0.3; xdotool key Return
  for i in $(seq 300); do grep -q repaint-mean-ns "$work/check.log" 2>/dev/null && break; sleep 0.1; done
  "$build/tests/e2e/send_close" "$(shown_window "^$title\$")"
  wait "$pid" || true
  tr -d '\r' <"$work/check.log" 2>/dev/null | awk '$1 == "repaint-mean-ns" {printf "%.1f", $2 / 1000}'
}
probe=$win/src/app/win32/zelvo-probe.exe
if [ -f "$probe" ]; then
  for i in 1 2 3; do
    inside "$bare" bare >>"$work/bare-inside"; echo >>"$work/bare-inside"
    inside "$probe" card.txt >>"$work/probe-inside"; echo >>"$work/probe-inside"
  done
fi
medians_table "$runs" "$(basename "$program" .exe)"
if [ -s "$work/probe-inside" ]; then
  b=$(median <"$work/bare-inside") z=$(median <"$work/probe-inside")
  printf '%-26s %10s %10s %6sx\n' "one repaint inside (us)" "$b" "$z" "$(ratio "$z" "$b")"
  echo "(inside: zelvo-probe.exe's paint check and the bare window's, a thousand repaints of the question, mean; medians of 3 runs)"
fi
