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

. "$(dirname "$0")/paint-clock.sh"

measure "$build/bench/bare_window" >/dev/null  # warm the font caches of both
measure "$build/src/app/fltk/zelvo" >/dev/null
for i in $(seq "$runs"); do
  measure "$build/bench/bare_window" >>"$work/bare"
  measure "$build/src/app/fltk/zelvo" >>"$work/zelvo"
done
medians_table "$runs" zelvo
