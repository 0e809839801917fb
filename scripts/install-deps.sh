#!/usr/bin/env bash
# Installs the Debian packages Zelvo builds, tests, packages and runs on, when any is missing.
# Idempotent and silent when everything is there. As root it installs them; otherwise it uses
# sudo where there is one, and where there is none it names what is missing, prints the command
# to run as root and fails, so the build never starts without its packages.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config libfltk1.3-dev libxft-dev libfontconfig-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  g++-mingw-w64-x86-64
  # llvm-symbolizer, which names the source lines in a sanitizer's or fuzzer's crash report
  llvm
  # run: the card face
  fonts-ipafont-gothic fontconfig
  # end-to-end tests and benchmarks (the outside paint clock: X Damage and XTest)
  xvfb xauth xdotool x11-utils imagemagick wine64 strace util-linux libxdamage-dev libxtst-dev
  # install and package checks
  file dpkg-dev lintian appstream desktop-file-utils debootstrap
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root, then run this again:" >&2
  echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
# Another apt run (an update in the background, a second build) holds dpkg's lock for a while:
# wait for it instead of failing.
wait_lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${wait_lock[@]}" update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
