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
#   ZELVO_FRESH_DIR    folder for the two roots, build-root and install-root (default: a new one
#                      under /var/tmp, removed after); roots an earlier run kept there are made
#                      anew, and nothing else in the folder is touched
#   ZELVO_FRESH_KEEP=1 keep the roots afterwards (unmounted)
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
own_work=0
if [ -z "$work" ]; then
  work=$(mktemp -d /var/tmp/zelvo-fresh.XXXXXX)
  own_work=1
else
  mkdir -p "$work"
fi
work=$(cd "$work" && pwd -P)
build=$work/build-root
target=$work/install-root
mounts=()
step_pid=
current_step=

# Whether anything is mounted at or under DIR.
mounted_under() {
  awk -v d="$1" '$5 == d || index($5, d "/") == 1 { found = 1 } END { exit !found }' \
    /proc/self/mountinfo
}
# The processes whose root is one of the two roots (or inside one), and only those.
root_pids() {
  local pid
  for pid in /proc/[0-9]*; do
    case "$(readlink "$pid/root" 2>/dev/null)" in
      "$build" | "$build"/* | "$target" | "$target"/*) echo "${pid#/proc/}" ;;
    esac
  done
}
# The roots and their logs.
remove_roots() {
  rm -rf --one-file-system "$build" "$target" "$build.debootstrap.log" "$target.debootstrap.log"
}

# The running step first (its whole process group), then whatever is left in a root, so nothing
# keeps a mount busy; then everything mounted inside the roots, deepest first.
cleanup() {
  local rc=$? i pids
  trap '' INT TERM HUP
  exec >&7 2>&8  # a signal may come in a step whose output goes to a log
  if [ -n "$step_pid" ]; then
    kill -TERM -- "-$step_pid" 2>/dev/null || true
    wait "$step_pid" 2>/dev/null || true
    kill -KILL -- "-$step_pid" 2>/dev/null || true
  fi
  for _ in $(seq 50); do
    pids=$(root_pids)
    [ -n "$pids" ] || break
    kill -KILL $pids 2>/dev/null || true
    sleep 0.1
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
      echo "could not unmount ${mounts[i]}" >&2
  done
  if mounted_under "$build" || mounted_under "$target"; then
    echo "something is still mounted under $work: left in place" >&2
  elif [ "${ZELVO_FRESH_KEEP:-0}" = 1 ]; then
    echo "roots kept in $work"
  else
    remove_roots
    rm -f "$work/.check-fresh.lock"
    if [ "$own_work" = 1 ]; then rmdir "$work" 2>/dev/null || echo "$work is not empty: left in place" >&2; fi
  fi
  if [ "$rc" -ne 0 ]; then
    echo "fresh-root check FAILED (exit $rc) at: ${current_step:-the start}" >&2
  fi
  exit "$rc"
}

# Two runs on one folder would make and remove each other's roots.
exec 9>>"$work/.check-fresh.lock"
if ! flock -n 9; then
  echo "another check-fresh.sh uses $work" >&2
  exit 1
fi
if mounted_under "$build" || mounted_under "$target"; then
  echo "something is still mounted under $work (from a run that was killed?): unmount it first" >&2
  exit 1
fi
exec 7>&1 8>&2
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
remove_roots  # roots kept by an earlier run are made anew

# Long steps run in the background, each in a session of its own, and are waited for: a signal
# ends the script at once (instead of after the step), and the cleanup then ends the step's
# whole process group, debootstrap's downloads included.
run() {
  local rc=0
  setsid "$@" &
  step_pid=$!
  wait "$step_pid" || rc=$?
  step_pid=
  return "$rc"
}

step() {
  current_step=$*
  printf '\n==== %s (%s)\n' "$*" "$(date -u +%H:%M:%S)"
}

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

# Each mount is made private at once: where the machine's mounts are shared (systemd's default),
# the bind of /dev would otherwise be a peer of the machine's /dev, and the root's devpts and
# tmpfs would be mounted over the machine's /dev/pts and /dev/shm as well (and unmounted from
# them at the end).
mount_in() {
  local dir=${!#}
  mount "$@"
  mounts+=("$dir")
  mount --make-private "$dir"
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
