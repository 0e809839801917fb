#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts it in run/, a working folder
# outside the tracked tree that is filled from samples/ on first use, so practice never changes
# the repository. The decks and ini.ini in run/ are yours to edit; delete run/ to start afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target zelvo

mkdir -p run
if ! compgen -G "run/*.txt" >/dev/null; then
  cp samples/*.txt run/
fi
cd run
exec "$root/build/release/src/app/fltk/zelvo"
