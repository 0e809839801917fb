#!/usr/bin/env bash
# Runs the README's test command on a fresh minimal Debian 12, builds the Debian package there,
# installs that package alone on a second fresh minimal Debian 12 and starts the program from its
# desktop entry. For developers, before a change to the install steps lands; not part of the test
# command (it needs root and takes long).
#
#   bash scripts/check-fresh.sh        (as root)
#
# It tests the checkout's current HEAD, so commit first: uncommitted changes are not in it.
# Environment:
#   ZELVO_FRESH_DIR    folder for the two roots (default: a new one under /var/tmp, removed after)
#   ZELVO_FRESH_KEEP=1 keep the roots afterwards
#   ZELVO_FRESH_CACHE  folder that keeps the downloaded packages between runs (default: none)
#   ZELVO_MIRROR       the Debian mirror (default: this machine's apt source of bookworm main)
#   ZELVO_JOBS         parallel jobs of the builds and tests in the root (default: 6, as the
#                      machine is likely shared)
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh.sh must run as root: it makes Debian roots with debootstrap, mounts and chroots" >&2
  exit 1
fi
for tool in debootstrap git chroot convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check-fresh.sh needs $tool: run bash scripts/install-deps.sh first" >&2
    exit 1
  fi
done

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "note: the checkout has uncommitted changes; they are not tested"
fi

mirror=${ZELVO_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 2>/dev/null |
    awk '$2 == "bookworm" && $3 == "main" { print $1; exit }')
fi
if [ -z "$mirror" ]; then
  echo "no apt source of Debian 12 (bookworm main) on this machine: set ZELVO_MIRROR" >&2
  exit 1
fi

jobs=${ZELVO_JOBS:-6}
case "$jobs" in '' | *[!0-9]* | 0) echo "ZELVO_JOBS must be a positive number" >&2; exit 1 ;; esac

work=${ZELVO_FRESH_DIR:-}
if [ -z "$work" ]; then
  work=$(mktemp -d /var/tmp/zelvo-fresh.XXXXXX)
else
  mkdir -p "$work"
fi
work=$(cd "$work" && pwd -P)
mounts=()
step_pid=

# Everything mounted inside the roots, deepest first; processes left in a root go first, so
# nothing keeps a mount busy.
cleanup() {
  local rc=$? pid i
  if [ -n "$step_pid" ]; then
    kill "$step_pid" 2>/dev/null || true
    wait "$step_pid" 2>/dev/null || true
  fi
  for pid in /proc/[0-9]*; do
    case "$(readlink "$pid/root" 2>/dev/null)" in
      "$work"/*) kill -9 "${pid#/proc/}" 2>/dev/null || true ;;
    esac
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
      echo "could not unmount ${mounts[i]}" >&2
  done
  if awk -v w="$work/" 'index($5, w) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "something is still mounted under $work: left in place" >&2
  elif [ "${ZELVO_FRESH_KEEP:-0}" = 1 ]; then
    echo "roots kept in $work"
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Long steps run in the background and are waited for, so a signal ends the script at once
# (the cleanup then ends what runs in the roots) instead of after the step.
run() {
  local rc=0
  "$@" &
  step_pid=$!
  wait "$step_pid" || rc=$?
  step_pid=
  return "$rc"
}

step() { printf '\n==== %s (%s)\n' "$*" "$(date -u +%H:%M:%S)"; }

# make_root DIR [PACKAGE,...]: a minimal Debian 12 with the given packages added.
make_root() {
  local dir=$1 include=${2:-} args=(--variant=minbase)
  [ -n "$include" ] && args+=(--include="$include")
  if [ -n "${ZELVO_FRESH_CACHE:-}" ]; then
    mkdir -p "$ZELVO_FRESH_CACHE/debootstrap"
    args+=(--cache-dir="$(cd "$ZELVO_FRESH_CACHE/debootstrap" && pwd -P)")
  fi
  if ! run debootstrap "${args[@]}" bookworm "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1; then
    tail -n 30 "$dir.debootstrap.log" >&2
    echo "debootstrap failed" >&2
    return 1
  fi
  cp /etc/resolv.conf "$dir/etc/resolv.conf"
}

mount_in() {
  mount "$@"
  mounts+=("${!#}")
}

mount_root() {
  local dir=$1
  mount_in -t proc proc "$dir/proc"
  mount_in -t sysfs sysfs "$dir/sys"
  mount_in --bind /dev "$dir/dev"
  mount_in -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$dir/dev/pts"
  mount_in -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
  if [ -n "${ZELVO_FRESH_CACHE:-}" ]; then
    mkdir -p "$ZELVO_FRESH_CACHE/apt"
    mount_in --bind "$ZELVO_FRESH_CACHE/apt" "$dir/var/cache/apt/archives"
  fi
}

# in_root DIR COMMAND: runs COMMAND with bash as root in DIR, with a clean environment.
in_root() {
  run chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb ZELVO_JOBS="$jobs" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -euo pipefail -c "$2"
}
# The same without the network, in a network namespace of its own: the X servers that the tests
# start listen on abstract sockets, which a chroot shares with this machine, so they would meet
# the X servers of whoever else runs tests here.
in_root_offline() {
  run unshare --net chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb ZELVO_JOBS="$jobs" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -euo pipefail -c "$2"
}

build=$work/build-root
target=$work/install-root

step "first root: minimal Debian 12 with git, from $mirror"
make_root "$build" git
mount_root "$build"
git init -q "$build/root/zelvo"
git -C "$build/root/zelvo" fetch -q "$repo" HEAD
git -C "$build/root/zelvo" checkout -q --detach FETCH_HEAD
echo "checkout: $head"

# The packages first, with the network; then the whole test command (whose own install step
# then finds everything in place) without it.
step "first root: bash scripts/install-deps.sh"
in_root "$build" 'cd /root/zelvo && bash scripts/install-deps.sh'
step "first root: the test command, bash scripts/test.sh"
in_root_offline "$build" 'cd /root/zelvo && bash scripts/test.sh'

step "first root: the Debian package, bash scripts/package.sh"
in_root_offline "$build" 'cd /root/zelvo && bash scripts/package.sh'
debs=("$build"/root/zelvo/build/deb/zelvo_*.deb)
[ -f "${debs[0]}" ] || { echo "no package was built" >&2; exit 1; }
deb=$(basename "${debs[0]}")
echo "package: $deb"

step "second root: minimal Debian 12, the package alone with xvfb and xauth"
make_root "$target"
mount_root "$target"
cp "${debs[0]}" "$target/tmp/$deb"
in_root "$target" "cd /tmp && apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends ./$deb xvfb xauth >/dev/null && dpkg -s zelvo | grep -E '^(Version|Depends):'"

step "second root: the desktop entry's command under Xvfb with an empty home"
exec_line=$(sed -n 's/^Exec=//p' "$target/usr/share/applications/zelvo.desktop" | head -n 1)
echo "Exec=$exec_line"
[ -n "$exec_line" ] || { echo "the installed desktop entry has no Exec line" >&2; exit 1; }
mkdir -p "$target/tmp/screen" "$target/tmp/home"
in_root_offline "$target" "
  Xvfb :7 -screen 0 800x600x24 -nolisten tcp -fbdir /tmp/screen >/tmp/xvfb.log 2>&1 &
  for _ in \$(seq 100); do [ -e /tmp/.X11-unix/X7 ] && break; sleep 0.1; done
  cd /tmp && HOME=/tmp/home DISPLAY=:7 setsid sh -c '$exec_line' >/tmp/program.log 2>&1 &
  sleep 1"

# The chooser: the only white area on the grey window is its list; count the entries drawn in
# it as bands of rows that hold ink.
screen=$target/tmp/screen/Xvfb_screen0
entries=0
for _ in $(seq 60); do
  sleep 0.5
  list=$(convert "xwd:$screen" -fill black +opaque white -trim -format '%w %h %X %Y' info: 2>/dev/null) ||
    continue
  read -r w h x y <<<"$list"
  [ "$w" -ge 100 ] && [ "$h" -ge 100 ] || continue
  entries=$(convert "xwd:$screen" -crop "${w}x${h}${x}${y}" +repage -fill black +opaque white \
    -negate -colorspace gray -scale "1x${h}!" -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { ink = $3 > 0; if (ink && !last) bands++; last = ink } END { print bands + 0 }')
  [ "$entries" -gt 0 ] && break
done
decks=$(cd "$target/tmp/home" && find . -name '*.txt' | sort | tr '\n' ' ')
echo "decks folder holds: ${decks:-nothing}"
echo "the chooser lists $entries entries"
samples=$(find "$target/usr/share/zelvo/samples" -name '*.txt' | wc -l)
if [ "$samples" -eq 0 ] || [ "$entries" -ne "$samples" ]; then
  echo "FAIL: the chooser should list the $samples sample decks" >&2
  cat "$target/tmp/program.log" >&2 || true
  exit 1
fi
step "fresh-root check passed: test command, package, install and desktop start"
