#!/usr/bin/env bash
# Start-up of the Windows program under Wine beside the Linux program, measured the same way on
# one Xvfb, alternated run by run: the time from the start of the process to its window being
# shown (polled with xdotool), then closed as a window manager's close button does.
# Wine's server is kept running between runs (warm starts); one cold start is measured first.
# Usage: bench/startup_wine.sh LINUX-BUILD-DIR ZELVO-EXE [RUNS]
# The Wine prefix of the e2e test is used (LINUX-BUILD-DIR/tests/e2e-wine/wineprefix), made there
# when it is not yet.
set -euo pipefail
. "$(dirname "$0")/fixtures.sh"
build=$(cd "$1" && pwd) exe=$(cd "$(dirname "$2")" && pwd)/$(basename "$2") runs=${3:-11}
here=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/wine-bench.sh"
mkdir "$work/decks" && cp "$here"/samples/*.txt "$work/decks/"

# One run: prints the milliseconds from the start to the shown window.
measure() {
  local start id= shown
  start=$(date +%s%N)
  (cd "$work/decks" && exec "$@" >/dev/null 2>&1) &
  local pid=$!
  local deadline=$(( $(date +%s) + 60 ))
  while [ -z "$id" ]; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$(date +%s)" -ge "$deadline" ]; then
      echo "no window within 60 s, or the program ended: $*" >&2
      kill "$pid" 2>/dev/null
      exit 1
    fi
    id=$(xdotool search --onlyvisible --name '^Zelvo$' 2>/dev/null | head -1) || true
  done
  shown=$(date +%s%N)
  sleep 0.3
  "$build/tests/e2e/send_close" "$id"
  wait "$pid"
  echo $(( (shown - start) / 1000000 ))
}

"$wineserver" -k 2>/dev/null || true
echo "wine, cold start (no Wine server running): $(measure "$wine" "$exe") ms"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p
for i in $(seq "$runs"); do
  measure "$build/src/app/fltk/zelvo" >>"$work/linux"
  measure "$wine" "$exe" >>"$work/wine"
done
l=$(median <"$work/linux") w=$(median <"$work/wine")
echo "linux program: $l ms; zelvo.exe under wine (warm): $w ms (medians of $runs)"
echo "ratio wine/linux: $(awk -v a="$w" -v b="$l" 'BEGIN{printf "%.1f", a/b}')x"
echo "zelvo.exe size: $(stat -c %s "$exe") bytes"
