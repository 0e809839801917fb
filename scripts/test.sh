#!/usr/bin/env bash
# The test command: installs what is missing, builds everything from scratch and runs every test
# (unit and replay tests, the same under ASan and UBSan, the fuzz targets for a bounded time,
# the Linux program and the Windows program end to end under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash scripts/install-deps.sh

rm -rf build
# The release build's e2e test runs the Windows program (built below) under Wine.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVO_WIN_EXE="$root/build/win/src/app/win32/zelvo.exe" >/dev/null
cmake --build build/release -j"$jobs"

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DZELVO_SANITIZE=ON >/dev/null
cmake --build build/asan -j"$jobs"

cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build/fuzz -j"$jobs"

if [ -f cmake/mingw-w64.cmake ] && [ -f src/app/win32/CMakeLists.txt ]; then
  cmake -S . -B build/win -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
  cmake --build build/win -j"$jobs"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j"$jobs" -LE e2e
ctest --test-dir build/fuzz --output-on-failure -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs" -LE e2e
# The end-to-end checks each drive a real window under their own X server with bounded waits;
# run one at a time so a loaded machine cannot starve them.
ctest --test-dir build/release --output-on-failure -L e2e
