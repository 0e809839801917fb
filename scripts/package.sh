#!/usr/bin/env bash
# Builds the Debian package: a Release build of the shipped programs in build/deb, then
# `cpack -G DEB` there. Prints the package's path. Install it with
#   apt-get install ./build/deb/zelvo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DZELVO_TESTS=OFF -DZELVO_BENCH=OFF >/dev/null
cmake --build build/deb -j"${ZELVO_JOBS:-$(nproc)}" >/dev/null
rm -f build/deb/zelvo_*.deb
(cd build/deb && cpack -G DEB >/dev/null)
ls "$PWD"/build/deb/zelvo_*.deb
