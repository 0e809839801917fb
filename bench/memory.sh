#!/usr/bin/env bash
# Peak resident memory (VmHWM) of the Linux program over a long drill, beside the bare FLTK
# window, on one Xvfb with only the fonts that scripts/install-deps.sh brings (IPAGothic, and
# DejaVu through fontconfig's own dependency), whatever else the machine has: fontconfig's cache
# of every installed face is mapped into each program. damage_clock starts each program, brings
# up the first card and sends drill keys (Space and Z in turn: the answer, then the next card,
# and through the chooser again at each lesson's end), each once the repaint of the one before
# is on the screen, and reads VmHWM after 30 keys and after the last; beside it, the largest
# resident size counted page by page (smaps_rollup) after each repaint so far, since VmHWM is no
# exact peak: it has read below that count, and lower after more keys. The deck holds thirty
# cards of fourteen lines each, written with the first-level kanji in turn, so every paint
# brings glyphs the font caches have not seen. One run for each font size, and one run that
# turns the wheel after every key, walking the size between 1 and 99; the bare window (its own
# card, size 20) once, as the floor of FLTK with the face. A figure, not a check.
# Usage: bench/memory.sh BUILD-DIR [KEYS]
set -euo pipefail
. "$(dirname "$0")/fixtures.sh"
build=$(cd "$1" && pwd) keys=${2:-1000}
. "$(dirname "$0")/xvfb-session.sh"

# A private fontconfig setup over links to those fonts, its cache made once before the runs.
mkdir "$work/decks" "$work/fonts"
dpkg-query -L fonts-ipafont-gothic fonts-dejavu-core | grep -E '\.(ttf|otf)$' |
  while read -r face; do [ -f "$face" ] && ln -s "$face" "$work/fonts/"; done
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/fonts</dir>
  <cachedir>$work/font-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF
export FONTCONFIG_FILE="$work/fonts.conf"
fc-cache "$work/fonts"
echo "fonts: $(fc-list : family | sort | paste -sd '|' | sed 's/|/; /g')"

# Thirty cards: "@" and a two-kanji keyword, eight question lines (the keyword inside the
# first, the eighth ending the sentence), six answer lines (the last ending it), an empty
# history line; 24 kanji to a line, CP932 with CR LF.
LC_ALL=C awk 'BEGIN {
  lead = 136; trail = 159  # 0x889F, the first first-level kanji
  for (card = 0; card < 30; card++) {
    for (line = 0; line <= 15; line++) {
      if (line == 15) { printf "\r\n"; continue }
      n = line == 0 ? 2 : 24
      text = ""
      for (i = 0; i < n; i++) {
        text = text sprintf("%c%c", lead, trail)
        trail++; if (trail == 127) trail++
        if (trail > 252) { trail = 64; lead++ }
        if (lead == 152 && trail > 114) { lead = 136; trail = 159 }
      }
      if (line == 0) { keyword = text; printf "@%s\r\n", text; continue }
      if (line == 1) text = keyword text
      if (line == 8 || line == 14) text = text "."
      printf "%s\r\n", text
    }
  }
}' >"$work/deck.txt"

# One run: prints "after-30 after-last" in KiB, VmHWM then the sampled peak. The first card is found by its red keyword
# bar on row 1, wherever the size puts that row.
measure() {
  local size=$1 wheel=$2; shift 2
  cp "$work/deck.txt" "$work/decks/deck.txt"; bench_settings "$size" >"$work/decks/ini.ini"
  local top=$((5 + size)) side=$((size < 2 ? 1 : size / 2)) card
  card="5,$top,$side,$side"
  [ "$(basename "$1")" = bare_window ] && card=5,25,300,20  # its own card, at size 20
  (cd "$work/decks" && "$build/bench/damage_clock" drill --card "$card" --highlight FF0000 \
      --keys "$keys" --samples "30,$keys" ${wheel:+--wheel "$size"} -- "$@") |
    awk '$1 == "hwm-kib" {h[++n] = $3} $1 == "rss-peak-kib" {r[++m] = $3}
      END {print h[1], h[2], r[1], r[2]}'
}

growth() {
  local v=($1)
  echo "${v[0]} ${v[1]} $((v[1] - v[0]))  ${v[2]} ${v[3]} $((v[3] - v[2]))"
}
echo "KiB after 30 keys, after $keys keys, growth: VmHWM; then the same for the largest resident"
echo "size counted page by page after each repaint"
echo "bare window (size 20): $(growth "$(measure 20 "" "$build/bench/bare_window")")"
for run in 1 20 99 255 wheel; do
  if [ "$run" = wheel ]; then
    echo "zelvo, wheel 1..99: $(growth "$(measure 1 1 "$build/src/app/fltk/zelvo")")"
  else
    echo "zelvo, size $run: $(growth "$(measure "$run" "" "$build/src/app/fltk/zelvo")")"
  fi
done
