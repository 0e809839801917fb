# Sourced by the checks and benchmarks that run the Windows programs under Wine: `wine` and
# `wineserver` (empty when there is none), wine_prefix, which makes a prefix once and points
# Wine at it, and japanese_fonts, which lets the prefix show the program's Japanese text.

wine=$(command -v wine || command -v wine64 || ls /usr/lib/wine/wine64 2>/dev/null || true)
wineserver=$(command -v wineserver || ls "$(dirname "$wine")"/wineserver 2>/dev/null || true)

# Points Wine at the prefix $1 (quiet, without the .NET and HTML installers), making it first
# unless it was made before. A mark written after its making ended tells a made prefix from one
# whose making was cut short (the registry files appear only when the server ends, so their
# presence says nothing), which is made afresh. The first start of Wine is slow, and much
# slower on a busy machine: its waits are long, though each ends as soon as its step does.
# Returns 1, having said why, when the prefix could not be made.
wine_prefix() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  local made="$WINEPREFIX/.zelvo-prefix-made"
  [ -f "$made" ] && return 0
  [ -n "$wineserver" ] && "$wineserver" -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
  echo "creating the Wine prefix (first start is slow)"
  local started=$SECONDS
  timeout 600 "$wine" wineboot -i >/dev/null 2>&1 </dev/null \
    || { echo "wineboot failed or took more than 600 s"; return 1; }
  if [ -n "$wineserver" ]; then
    timeout 300 "$wineserver" -w || { echo "the Wine server did not end within 300 s of wineboot"; return 1; }
  fi
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot left no registry"; return 1; }
  touch "$made"
  echo "the Wine prefix was made in $((SECONDS - started)) s"
}

# Maps the program's Japanese font names to the IPA fonts in the prefix, and links the dialog
# fonts to them, so Japanese text shows. Only notes a failure: the text would show as boxes.
japanese_fonts() {
  local reg="$WINEPREFIX/zelvo-fonts.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    printf '"\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf"="IPAGothic"\r\n'
    printf '"MS Gothic"="IPAGothic"\r\n"MS UI Gothic"="IPAPGothic"\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
      printf '"%s"=hex(7):%s\r\n' "$face" \
        "$(printf 'ipag.ttf,IPAGothic\0\0' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -s ' \n' ',' | sed 's/^,//;s/,$//')"
    done
  } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
  (cd "$WINEPREFIX" && timeout 300 "$wine" regedit /S "$(basename "$reg")" >/dev/null 2>&1 <&-) \
    || echo "note: the font settings could not be written; Japanese text may not show"
  if [ -n "$wineserver" ]; then timeout 300 "$wineserver" -w || true; fi
}
