#!/usr/bin/env bash
# Start-up to the first card, and the paint of a full card, of the Linux program against a bare
# FLTK window, side by side on one Xvfb. Both run with ZELVO_PAINT_PROBE: the program (its probe
# build, zelvo-probe) chooses and loads its one deck by itself once the chooser is on the screen
# and notes when the first card is on the screen; the bare window notes its first paint. Then
# each repaints its whole window 500 times, waiting for the X server each time, with the answer
# of the card shown (fourteen lines: eight of question, six of answer). Prints medians over the
# runs.
# Usage: bench/first_card.sh BUILD-DIR [RUNS]
set -euo pipefail
. "$(dirname "$0")/fixtures.sh"
build=$(cd "$1" && pwd) runs=${2:-15}
. "$(dirname "$0")/xvfb-session.sh"

# One card that fills the fourteen lines the view can show, in CP932 with CR LF.
mkdir "$work/decks"
fourteen_line_card >"$work/card.txt"
# A complete settings file, so that start-up writes only what a choice writes (FileNumber).
bench_settings 20 >"$work/ini.ini"

# One run: prints "start-ms paint-us flush-us card-view-us chooser-ms" (the last two 0 for the
# bare window).
measure() {
  cp "$work/card.txt" "$work/decks/card.txt"; cp "$work/ini.ini" "$work/decks/ini.ini"
  rm -f "$work/report"
  local start; start=$(date +%s%N)
  (cd "$work/decks" && ZELVO_PAINT_PROBE="$work/report" exec "$@")
  awk -v start="$start" '
    $1 == "shown-unix-ns" { shown = $2 } $1 == "paint-median-ns" { paint = $2 }
    $1 == "flush-median-ns" { flush = $2 } $1 == "card-view-median-ns" { view = $2 }
    $1 == "chooser-shown-unix-ns" { chooser = $2 - start }
    END { printf "%.2f %.1f %.1f %.1f %.2f\n", (shown - start) / 1e6, paint / 1e3, flush / 1e3,
          view / 1e3, chooser / 1e6 }' "$work/report"
}

measure "$build/bench/bare_window" >/dev/null  # warm the font caches of both
measure "$build/src/app/fltk/zelvo-probe" >/dev/null
for i in $(seq "$runs"); do
  measure "$build/bench/bare_window" >>"$work/bare"
  measure "$build/src/app/fltk/zelvo-probe" >>"$work/zelvo"
done
bare_start=$(cut -d' ' -f1 "$work/bare" | median) zelvo_start=$(cut -d' ' -f1 "$work/zelvo" | median)
col() { cut -d' ' -f"$1" "$work/$2" | median; }
echo "bare window: first paint on the screen $bare_start ms; one full repaint $(col 2 bare) us with the X server done, $(col 3 bare) us without waiting for it"
echo "zelvo: chooser on the screen $(col 5 zelvo) ms, first card on the screen $zelvo_start ms; one full repaint of the fourteen-line card $(col 2 zelvo) us with the X server done, $(col 3 zelvo) us without waiting for it, of which the card view $(col 4 zelvo) us"
echo "start ratio $(awk -v a="$zelvo_start" -v b="$bare_start" 'BEGIN{printf "%.2f", a / b}')x (medians of $runs runs)"
