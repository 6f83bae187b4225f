#!/usr/bin/env bash
# Starts the Windows build under Wine from the repository root, so .\config.ini and .\Shaders\
# are the repository's. With a display (DISPLAY set and answering) the game simply runs there;
# without one it runs in a private Xvfb: a short scripted walk, a screenshot, then Escape.
#
#   scripts/run-windows.sh path/to/glimmerfen.exe [screenshot.png]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=$(realpath "$1")
shot=$(realpath -m "${2:-$repo/build-win/run-screenshot.png}")
. "$repo/scripts/wine-env.sh"
glimmerfen_wine_prepare
cd "$repo"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "[run] Glimmerfen on $DISPLAY (Escape quits)"
    exec wine "$exe"
fi

. "$repo/scripts/run-demo.sh"
glimmerfen_run_demo "$shot" wine "$exe"
