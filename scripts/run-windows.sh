#!/usr/bin/env bash
# Starts the Windows build under Wine from the repository root, so .\config.ini and .\Shaders\
# are the repository's. With a display (DISPLAY set and answering) the game simply runs there;
# without one the scripted demo (glimmerfen_demo of the native game build) shows it in a private Xvfb.
#
#   scripts/run-windows.sh path/to/glimmerfen.exe DEMO [screenshot.png]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=$(realpath "$1")
demo=$(realpath "$2")
shot=$(realpath -m "${3:-$(dirname "$exe")/run-screenshot.png}")
. "$repo/scripts/wine-env.sh"
glimmerfen_wine_prepare
cd "$repo"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "[run] Glimmerfen on $DISPLAY (Escape quits)"
    exec wine "$exe"
fi

trap glimmerfen_xvfb_stop EXIT
glimmerfen_xvfb_start
echo "[run] no display: scripted demo in Xvfb on $DISPLAY"
"$demo" "$shot" wine "$exe"
