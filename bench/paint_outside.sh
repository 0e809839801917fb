#!/usr/bin/env bash
# The Linux program's paints measured from outside, as the X server draws them, beside the bare
# FLTK window that draws the same runs (bench/bare_window), alternated run by run on one Xvfb.
# Each run starts the program under damage_clock, which times from just before the process
# starts to its first drawing, sends two Enter presses at once when that is on the screen and
# times the first card; then, five times over, Space to the repaint with the answer, five
# uncoverings of the window to their repaints, and Enter back to a question. The deck holds
# twenty copies of a card that fills the fourteen lines the view can show. Prints the medians
# over the runs (of each run's own median for the key and the uncovering) and the ratios.
# Usage: bench/paint_outside.sh BUILD-DIR [RUNS]
set -euo pipefail
. "$(dirname "$0")/fixtures.sh"
build=$(cd "$1" && pwd) runs=${2:-21}
. "$(dirname "$0")/xvfb-session.sh"

mkdir "$work/decks"
fourteen_line_card >"$work/one.txt"
for i in $(seq 20); do cat "$work/one.txt"; done >"$work/card.txt"
# A complete settings file: white text on grey, the keyword in red, size 20.
bench_settings 20 >"$work/ini.ini"

# Row 1 shows the keyword's red (a bar or the word); row 10 holds the first answer line.
clock=("$build/bench/damage_clock" paint --card 5,25,300,20 --answer 5,205,300,20
  --highlight FF0000 --background 808080 --reveals 5 --exposes 5 --)

# One run: prints "shown-ms card-ms key-us expose-us".
measure() {
  cp "$work/card.txt" "$work/decks/card.txt"; cp "$work/ini.ini" "$work/decks/ini.ini"
  (cd "$work/decks" && "${clock[@]}" "$@") |
    awk '{v[$1] = $2} END {print v["shown-ms"], v["card-ms"], v["key-us"], v["expose-us"]}'
}
col() { cut -d' ' -f"$1" "$work/$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a / b}'; }

measure "$build/bench/bare_window" >/dev/null  # warm the font caches of both
measure "$build/src/app/fltk/zelvo" >/dev/null
for i in $(seq "$runs"); do
  measure "$build/bench/bare_window" >>"$work/bare"
  measure "$build/src/app/fltk/zelvo" >>"$work/zelvo"
done
printf '%-26s %10s %10s %7s\n' "medians of $runs runs" "bare" "zelvo" "ratio"
row() { printf '%-26s %10s %10s %6sx\n' "$1" "$(col "$2" bare)" "$(col "$2" zelvo)" "$(ratio "$(col "$2" zelvo)" "$(col "$2" bare)")"; }
row "start to shown (ms)" 1
row "start to first card (ms)" 2
row "key to answer (us)" 3
row "uncover to repaint (us)" 4
