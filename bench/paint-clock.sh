# Sourced by the paint benchmarks after xvfb-session.sh: in `work`, a deck of twenty copies of a
# card that fills the fourteen lines the view can show and a complete settings file (white text
# on grey, the keyword in red, size 20); damage_clock of the Linux build `build` set for them;
# the runs under it and the table of their medians.

mkdir "$work/decks"
fourteen_line_card >"$work/one.txt"
for i in $(seq 20); do cat "$work/one.txt"; done >"$work/card.txt"
bench_settings 20 >"$work/ini.ini"

# Row 1 shows the keyword's red (a bar or the word); row 10 holds the first answer line. Without
# a window manager a Wine window is the client area alone, so the places hold under Wine too.
clock=("$build/bench/damage_clock" paint --card 5,25,300,20 --answer 5,205,300,20
  --highlight FF0000 --background 808080 --reveals 5 --exposes 5 --)

# A fresh copy of the deck and the settings in $work/decks, where every run starts.
fresh_deck() { cp "$work/card.txt" "$work/decks/card.txt"; cp "$work/ini.ini" "$work/decks/ini.ini"; }

# One run of the command "$@" under the clock: prints "shown-ms card-ms key-us expose-us".
measure() {
  fresh_deck
  (cd "$work/decks" && "${clock[@]}" "$@") |
    awk '{v[$1] = $2} END {print v["shown-ms"], v["card-ms"], v["key-us"], v["expose-us"]}'
}
col() { cut -d' ' -f"$1" "$work/$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a / b}'; }

# The medians of the runs in $work/bare and $work/zelvo, the second under the name $2, over $1
# runs, and their ratios.
medians_table() {
  printf '%-26s %10s %10s %7s\n' "medians of $1 runs" "bare" "$2" "ratio"
  row() { printf '%-26s %10s %10s %6sx\n' "$1" "$(col "$2" bare)" "$(col "$2" zelvo)" "$(ratio "$(col "$2" zelvo)" "$(col "$2" bare)")"; }
  row "start to shown (ms)" 1
  row "start to first card (ms)" 2
  row "key to answer (us)" 3
  row "uncover to repaint (us)" 4
}
