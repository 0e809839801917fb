#!/usr/bin/env bash
# Draws the program icon (a card with a text line and a hidden keyword bar) at 16, 32 and 48
# pixels into data/icons/: a PNG of each size (installed for the desktop) and its pixels as raw
# 8-bit RGBA (built into the Linux program, which then needs no image decoder). Both are
# committed; run this only to change the drawing, and change data/icons/zelvo.svg (the same
# drawing, the desktop's scalable icon) with it.
set -euo pipefail
cd "$(dirname "$0")/.."
out=data/icons
mkdir -p "$out"
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT
# Drawn large on a 192-pixel canvas, then reduced, so every size stays smooth.
convert -size 192x192 xc:none \
  -fill '#1f4e79' -draw 'roundrectangle 8,8 183,183 36,36' \
  -fill '#fdf6e3' -draw 'roundrectangle 30,40 161,151 14,14' \
  -fill '#5b6770' -draw 'rectangle 48,66 143,80' \
  -fill '#5b6770' -draw 'rectangle 48,114 86,128' \
  -fill '#d62828' -draw 'rectangle 94,108 143,134' \
  "$big"
for size in 16 32 48; do
  convert "$big" -filter Lanczos -resize ${size}x${size} -strip "$out/zelvo-$size.png"
  # The high byte of each 16-bit sample, as a PNG decoder that strips to 8 bits gives it.
  convert "$out/zelvo-$size.png" -depth 16 -endian MSB rgba:- | od -An -v -tu1 -w2 |
    LC_ALL=C awk '{printf "%c", $1}' >"$out/zelvo-$size.rgba"
done
