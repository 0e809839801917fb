# Sourced by the benchmark scripts: a scratch folder `work` and a private Xvfb on a free display
# (DISPLAY is exported), both gone when the script exits. A script that needs more done at exit
# sets `at_exit` to a command before sourcing this file.
work=$(mktemp -d) xvfb_pid=
trap 'eval "${at_exit:-}"; [ -n "$xvfb_pid" ] && kill "$xvfb_pid"; rm -rf "$work"' EXIT
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
