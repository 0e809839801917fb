#!/usr/bin/env bash
# The test command: installs what is missing, builds everything from scratch and runs every test
# (unit and replay tests, the same under ASan and UBSan, the fuzz targets for a bounded time,
# the Linux program and the Windows program end to end under Xvfb), then builds the Debian
# package and the Windows zip and checks them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ZELVO_JOBS:-$(nproc)}  # parallel jobs of the builds and tests

bash scripts/install-deps.sh

rm -rf build
# The four builds of CMakePresets.json. The release build's e2e test runs the Windows program
# (built below) under Wine.
cmake --preset release -DZELVO_WIN_EXE="$root/build/win/src/app/win32/zelvo.exe" >/dev/null
cmake --build --preset release -j"$jobs"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs"
cmake --preset win >/dev/null
cmake --build --preset win -j"$jobs"

ctest --preset asan -j"$jobs"
ctest --preset fuzz -j"$jobs"
ctest --preset release -j"$jobs"
# The end-to-end checks each drive a real window under their own X server with bounded waits;
# the preset runs them one at a time so a loaded machine cannot starve them.
ctest --preset e2e

# The packages: lintian finds no error in the Debian package, and the Windows zip holds the
# program, the sample decks and the read-me.
deb=$(bash scripts/package.sh | tail -n 1)
lintian --fail-on error "$deb"
(cd build/win && rm -f zelvo-*.zip && cpack -G ZIP >/dev/null)
listing=$(cmake -E tar tf build/win/zelvo-*.zip)
for file in zelvo.exe zelvo-deck.exe README.html english-nouns.txt english-phrases.txt \
  english-verbs.txt; do
  grep -q "/$file\$" <<<"$listing" || { echo "the Windows zip lacks $file" >&2; exit 1; }
done
echo "all tests passed; packages: $deb $(ls "$root"/build/win/zelvo-*.zip)"
