# Sourced by the Wine benchmarks in place of xvfb-session.sh, once `build` names the Linux build:
# `wine` and `wineserver`, a scratch folder `work` and a private Xvfb as xvfb-session.sh gives
# them, the Wine server ended at exit, and the e2e test's prefix with the Japanese fonts (made
# there when it is not yet).
. "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e-wine/wine-session.sh"
[ -n "$wine" ] && [ -n "$wineserver" ] || { echo "missing wine or wineserver"; exit 1; }
at_exit='"$wineserver" -k 2>/dev/null'
. "$(dirname "${BASH_SOURCE[0]}")/xvfb-session.sh"
wine_prefix "$build/tests/e2e-wine/wineprefix" || exit 1
japanese_fonts
