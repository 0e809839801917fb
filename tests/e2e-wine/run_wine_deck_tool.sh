#!/usr/bin/env bash
# zelvo-deck.exe under Wine, as a console program whose output goes to a pipe (UTF-8): check on
# a good and a broken deck, one with a Japanese name (the name comes in through wmain as UTF-16),
# stats, and convert there and back, byte for byte.
# Usage: run_wine_deck_tool.sh ZELVO_DECK_EXE WORK_FOLDER DATA_FOLDER    (exit 77: skipped)
set -uo pipefail

exe=${1:-} work=${2:-} data=${3:-}
if [ -z "$exe" ] || [ ! -f "$exe" ]; then
  echo "SKIP: no zelvo-deck.exe at '${exe}' (build build/win first)"
  exit 77
fi
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
data=$(cd "$data" && pwd)
. "$(dirname "$0")/wine-session.sh"
if [ -z "$wine" ]; then
  echo "SKIP: missing wine"
  exit 77
fi

mkdir -p "$work"
work=$(cd "$work" && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
decks=$(mktemp -d /tmp/zelvo-deck-wine-XXXXXX)
trap '[ -n "$wineserver" ] && "$wineserver" -k >/dev/null 2>&1; rm -rf "$decks"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
wine_prefix "$work/wineprefix-deck-tool" || { fail "the Wine prefix could not be made"; exit 1; }

cp "$data/two_cards.txt" "$decks/good.txt"
cp "$data/two_cards_full_width_stop.txt" "$decks/日本語.txt"
cd "$decks"
run() { timeout 300 "$wine" "$exe" "$@" 2>"$decks/err"; }

out=$(run check good.txt 日本語.txt); code=$?
[ "$code" = 1 ] && pass "check exits with 1 for a deck with an error" || fail "check exit code $code"
grep -qx 'good.txt: no problems; 2 cards' <<<"$out" && pass "the good deck has no problems" \
  || fail "no summary of the good deck in: $out"
grep -q '^日本語.txt:4: error: this line ends with the full-width "。"' <<<"$out" \
  && pass "the Japanese name and the full-width stop come out in UTF-8 with their line" \
  || fail "no line 4 error for 日本語.txt in: $out"
grep -qx '日本語.txt: 2 errors, 0 warnings; 1 card' <<<"$out" && pass "its summary" \
  || fail "no summary for 日本語.txt in: $out"
[[ $out != $'\xef\xbb\xbf'* ]] && pass "no byte-order mark on a pipe" || fail "a byte-order mark on a pipe"

out=$(run stats good.txt)
grep -q '  66  100   66%  lend     ○×○' <<<"$out" && pass "stats shows the marks" || fail "stats: $out"

run convert --to utf-8 日本語.txt >/dev/null && run convert --to cp932 日本語.txt >/dev/null
cmp -s 日本語.txt "$data/two_cards_full_width_stop.txt" && pass "convert there and back gives the same bytes" \
  || fail "convert changed the deck"

out=$(run check missing.txt); code=$?
[ "$code" = 2 ] && grep -qx 'missing.txt: error: cannot be read: no such file' "$decks/err" \
  && pass "a missing file: exit 2 and one line on standard error" || fail "missing file: $code $(cat "$decks/err")"

[ "$failures" = 0 ] || exit 1
