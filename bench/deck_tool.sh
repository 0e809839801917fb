#!/usr/bin/env bash
# zelvo-deck on the largest deck the program loads: 124 cards in 498 lines of up to 97 bytes of
# text and a final line ending (499 reads), every history line full of marks that draw (△ and ☆),
# so stats walks the most draw outcomes. Times each command from the start of its process to
# its end, beside /bin/true as the cost of starting any process at all.
# Usage: bench/deck_tool.sh BUILD-DIR [RUNS]
set -euo pipefail
. "$(dirname "$0")/fixtures.sh"
build=$(cd "$1" && pwd) runs=${2:-31}
tool="$build/src/app/deck_tool/zelvo-deck"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/big.txt" <<'PY'
import sys
marks = b"\x81\xa2\x81\x99" * 5  # ten marks, each one a draw
def line(text, end=b""):
    return text.ljust(97 - len(end), b"x") + end + b"\r\n"
with open(sys.argv[1], "wb") as deck:
    for card in range(124):
        keyword = b"keyword%d" % card
        deck.write(keyword + b"\r\n")
        # The last card's question runs over three lines, so the deck fills 498 lines.
        for more in range(2 if card == 123 else 0):
            deck.write(line(b"more of the question "))
        deck.write(line(b"the question holds " + keyword + b" ", b"?"))
        deck.write(line(b"the answer ", b"."))
        deck.write(marks + b"\r\n")
PY
"$tool" check "$work/big.txt" | tail -1

# One run: the milliseconds from the start of the process to its end.
measure() {
  local start; start=$(date +%s%N)
  "$@" >/dev/null
  echo "scale=2; ($(date +%s%N) - $start) / 1000000" | bc
}

for i in $(seq "$runs"); do
  measure /bin/true >>"$work/true"
  measure "$tool" check "$work/big.txt" >>"$work/check"
  measure "$tool" stats "$work/big.txt" >>"$work/stats"
done
for who in true check stats; do
  echo "$who: $(median <"$work/$who") ms (median of $runs)"
done
