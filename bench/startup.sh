#!/usr/bin/env bash
# Start-up figures of the Linux program against a bare FLTK window, measured side by side on one
# Xvfb: the time from the start of the process to its window being mapped and painted (polled
# every few milliseconds), and the peak resident memory over the run.
# Usage: bench/startup.sh BUILD-DIR [RUNS]
set -euo pipefail
. "$(dirname "$0")/fixtures.sh"
build=$(cd "$1" && pwd) runs=${2:-15}
here=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/xvfb-session.sh"
mkdir "$work/decks" && cp "$here"/samples/*.txt "$work/decks/"

# One run: prints "milliseconds kilobytes".
measure() {
  local name=$1; shift
  local start id=
  start=$(date +%s%N)
  (cd "$work/decks" && exec /usr/bin/time -f %M -o "$work/rss" "$@") &
  local pid=$!
  local deadline=$(( $(date +%s) + 30 ))
  while [ -z "$id" ]; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$(date +%s)" -ge "$deadline" ]; then
      echo "no window within 30 s, or the program ended: $*" >&2
      kill "$pid" 2>/dev/null
      exit 1
    fi
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1) || true
  done
  local shown; shown=$(date +%s%N)
  sleep 0.2
  "$build/tests/e2e/send_close" "$id"
  wait "$pid"
  echo "$(( (shown - start) / 1000000 )) $(cat "$work/rss")"
}

for i in $(seq "$runs"); do
  measure bare "$build/bench/bare_window" >>"$work/bare"
  measure Zelvo "$build/src/app/fltk/zelvo" >>"$work/zelvo"
done
for who in bare zelvo; do
  echo "$who: start $(cut -d' ' -f1 "$work/$who" | median) ms, peak RSS $(cut -d' ' -f2 "$work/$who" | median) KB (medians of $runs)"
done
