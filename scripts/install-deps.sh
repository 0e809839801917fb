#!/usr/bin/env bash
# Installs the Debian packages Zelvo builds, tests and runs on, when any is missing.
# Idempotent and silent when everything is there; uses sudo only when not root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev fonts-ipafont-gothic fontconfig
  g++-mingw-w64-x86-64 wine64
  xvfb xauth xdotool x11-utils imagemagick
  clang-14 libclang-rt-14-dev strace util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
