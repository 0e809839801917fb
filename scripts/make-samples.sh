#!/usr/bin/env bash
# Writes the sample decks the program ships, in samples/, from their sources, written in UTF-8
# with LF in samples/utf8/. Most become the classic deck form (CP932 with CR LF); the decks named
# in UTF8_DECKS ship as they are, in UTF-8 with LF, so that a learner sees both forms work. The
# written decks are committed.
set -euo pipefail
cd "$(dirname "$0")/../samples"
UTF8_DECKS="english-nouns.txt"
for deck in utf8/*.txt; do
  name=$(basename "$deck")
  if [[ " $UTF8_DECKS " == *" $name "* ]]; then
    cp "$deck" "$name"
  else
    iconv -f UTF-8 -t CP932 "$deck" | sed 's/$/\r/' > "$name"
  fi
done
