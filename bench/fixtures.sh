# Sourced by the benchmark scripts: what several of them measure with.

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{a[NR]=$1} END{print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# One card that fills the fourteen lines the view can show, in CP932 with CR LF: eight question
# lines with the keyword on each, six answer lines.
fourteen_line_card() {
  printf '@borrow\r\n'
  for i in 1 2 3 4 5 6 7; do printf 'May I borrow your umbrella, line %d\r\n' "$i"; done
  printf 'and borrow it again?\r\n'
  for i in 9 10 11 12 13 14; do printf '\x8e\xd8\x82\xe8\x82\xe9 answer line %d\r\n' "$i"; done
  printf 'end.\r\n\r\n'
}

# A complete settings file at font size $1: white text on grey, the keyword in red. With every
# key present, a start writes only what a choice writes (FileNumber).
bench_settings() {
  printf '[PrivateProfile]\r\nFileNumber=0\r\nWait=60000\r\nWaitAuto=2000\r\nResultLength=10\r\nFontSize=%d\r\n[Font]\r\nred=255\r\ngreen=255\r\nblue=255\r\n[Background]\r\nred=128\r\ngreen=128\r\nblue=128\r\n[Highlight]\r\nred=255\r\ngreen=0\r\nblue=0\r\n' "$1"
}
