#!/usr/bin/env bash
# How many CP932 decks the deck encoding detection takes as UTF-8. Runs bench/encoding_measure
# (the program's own detectDeckEncoding and CP932 table) on: the sample decks; every deck the
# tests use (the deck files under tests/, and the decks written inline by the unit tests and the
# end-to-end scripts); decks shaped from the Japanese message catalogs of this machine
# (/usr/share/locale/ja/LC_MESSAGES/*.mo, through msgunfmt of gettext), each English message
# the question and its Japanese the answer; generated half-width katakana decks; and every
# two-character CP932 word. The figures vary only with the catalogs installed.
# Usage: bench/encoding_detection.sh [BUILD-DIR]   (a configured build, default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
command -v msgunfmt >/dev/null || { echo "msgunfmt is missing: apt-get install gettext" >&2; exit 2; }
cmake --build "$build" --target encoding_measure -j6 >/dev/null
measure="$build/bench/encoding_measure"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$root"
"$measure" files "sample decks" samples/*.txt samples/*/*.txt
mapfile -t files < <(find tests -name '*.txt' | sort)
"$measure" files "deck files of the tests" "${files[@]}"

# The decks the tests write from string literals: C++ literals (adjacent ones joined, across
# comments) and the
# format strings of printf in the shell scripts, each one that holds a line ending and a byte
# outside ASCII (an ASCII deck is the same in both encodings).
mkdir "$work/inline"
python3 - "$work/inline" tests/unit/*.cpp tests/unit/*.h tests/e2e/*.sh tests/e2e-wine/*.sh <<'PY'
import os, re, sys
out = sys.argv[1]
def unescape(body):
    b, i = bytearray(), 0
    simple = {"n": 10, "r": 13, "t": 9, "0": 0, '"': 34, "'": 39, "\\": 92}
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,2}", body[i + 2:])
                b.append(int(m.group(0), 16)); i += 2 + len(m.group(0)); continue
            if n in simple:
                b.append(simple[n]); i += 2; continue
        b += c.encode("utf-8"); i += 1
    return bytes(b)
for path in sys.argv[2:]:
    text = open(path, encoding="utf-8").read()
    name = os.path.basename(path)
    if path.endswith(".sh"):
        found = [(m.start(), m.group(1)) for m in re.finditer(r"printf '((?:[^'\\]|\\.)*)'", text)]
    else:
        found = []
        literal = r'"(?:[^"\\\n]|\\.)*"'
        for m in re.finditer(literal + r"(?:(?:\s|//[^\n]*)*" + literal + ")*", text):
            found.append((m.start(), "".join(re.findall(r'"((?:[^"\\\n]|\\.)*)"', m.group(0)))))
    for start, body in found:
        deck = unescape(body)
        if b"\n" not in deck or max(deck) < 0x80 or path.endswith(".sh") and "%" in body:
            continue
        line = text.count("\n", 0, start) + 1
        with open(os.path.join(out, "%s:%d" % (name, line)), "wb") as f:
            f.write(deck)
PY
(cd "$work/inline" && "$measure" files "decks written inline by the tests" *)

# The Japanese message catalogs: one "catalog<TAB>English<TAB>Japanese" line a message.
for mo in /usr/share/locale/ja/LC_MESSAGES/*.mo; do
  msgunfmt --no-wrap "$mo" 2>/dev/null | python3 -c '
import ast, re, sys
source = sys.argv[1]
entry, key = {}, None
def flush():
    en, ja = entry.get("msgid", ""), entry.get("msgstr", entry.get("msgstr[0]", ""))
    if en and ja and not re.search(r"[\t\n\r]", en + ja) and re.search(r"[^\x00-\x7f]", ja):
        print("%s\t%s\t%s" % (source, en.strip(), ja.strip()))
for line in sys.stdin.buffer.read().decode("utf-8", "replace").splitlines():
    m = re.match(r"(msgctxt|msgid|msgid_plural|msgstr(?:\[\d+\])?) (\".*\")$", line)
    if m:
        if m.group(1) in ("msgctxt", "msgid"):
            if key and key.startswith("msgstr"): flush(); entry.clear()
        key = m.group(1); entry[key] = ast.literal_eval(m.group(2))
    elif line.startswith("\"") and key:
        entry[key] += ast.literal_eval(line)
if key: flush()
' "$(basename "$mo" .mo)"
done >"$work/texts.tsv"
echo "catalogs: $(ls /usr/share/locale/ja/LC_MESSAGES/*.mo | wc -l) in /usr/share/locale/ja/LC_MESSAGES"
"$measure" texts "$work/texts.tsv"
"$measure" katakana
"$measure" pairs
