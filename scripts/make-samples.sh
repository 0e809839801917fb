#!/usr/bin/env bash
# Converts the sample decks, written in UTF-8 with LF in samples/utf8/, to the deck form the
# program reads (CP932 with CR LF) in samples/. The converted decks are committed.
set -euo pipefail
cd "$(dirname "$0")/../samples"
for deck in utf8/*.txt; do
  iconv -f UTF-8 -t CP932 "$deck" | sed 's/$/\r/' > "$(basename "$deck")"
done
