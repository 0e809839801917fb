#!/usr/bin/env bash
# The shipped programs hold none of the test builds' hooks: no switch read from the environment
# (every one of ours is named ZELVO_..., in the program's bytes or, on Windows, in UTF-16), no
# probe or paint-check function. The test builds (zelvo-probe, zelvo-probe.exe) hold them.
# Usage: no_test_hooks.sh PROGRAM...
set -uo pipefail
failures=0
for program in "$@"; do
  if [ ! -f "$program" ]; then echo "FAIL: no program at $program"; failures=$((failures + 1)); continue; fi
  found=$( { strings -a "$program"; strings -a -el "$program"; } | grep -E 'ZELVO_[A-Z_]+' | sort -u)
  # A stripped program has no symbol table; its strings are then the whole check.
  symbols=$(nm -C "$program" 2>/dev/null | grep -iE 'probe|paintcheck|notePaint|noteTextRun' | sort -u)
  if [ -n "$found$symbols" ]; then
    echo "FAIL: $program holds test hooks:"
    printf '%s\n' $found "$symbols" | sed '/^$/d; s/^/  /'
    failures=$((failures + 1))
  else
    echo "ok: $program holds no test hook"
  fi
done
[ $failures -eq 0 ]
