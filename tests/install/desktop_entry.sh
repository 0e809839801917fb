#!/usr/bin/env bash
# The desktop entry that `cmake --install` writes, for each kind of prefix: the launcher by name
# under /usr and /usr/local, by its full path (quoted where the path needs it) elsewhere; each
# entry passes desktop-file-validate. Usage: desktop_entry.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/zelvo-entry-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

# prefix | the Exec line expected
while IFS='|' read -r prefix expected; do
  dest="$work/dest"
  rm -rf "$dest"
  DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null
  entry="$dest$prefix/share/applications/zelvo.desktop"
  got=$(sed -n 's/^Exec=//p' "$entry")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: prefix '$prefix': Exec=$got, not Exec=$expected"
    failures=$((failures + 1))
  fi
  if ! desktop-file-validate "$entry"; then
    echo "FAIL: prefix '$prefix': the entry does not validate"
    failures=$((failures + 1))
  fi
done <<'CASES'
/usr|zelvo-launcher
/usr/local|zelvo-launcher
/usr/|zelvo-launcher
/opt/zelvo|/opt/zelvo/bin/zelvo-launcher
/home/ann/my apps|"/home/ann/my apps/bin/zelvo-launcher"
/home/ann/$x`y"|"/home/ann/\\$x\\`y\\"/bin/zelvo-launcher"
/home/ann/100%|"/home/ann/100%%/bin/zelvo-launcher"
CASES
[ $failures -eq 0 ] && echo "ok: desktop entries for every prefix"
[ $failures -eq 0 ]
