#!/usr/bin/env bash
# Starts a build of the game from the repository root, so config.ini and Shaders/ are the
# repository's. With a display the game simply runs there; without one the scripted demo
# (glimmerfen_demo of the game build) shows it in a private Xvfb and takes a screenshot.
#
#   scripts/run.sh native PROGRAM DEMO SCREENSHOT    the native build (Wayland or X)
#   scripts/run.sh wine   PROGRAM DEMO SCREENSHOT    the Windows build under Wine (X only)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
launch=$1
program=$(realpath "$2")
demo=$(realpath "$3")
shot=$(realpath -m "$4")
command=("$program")
display=${WAYLAND_DISPLAY:-}
if [ "$launch" = wine ]; then
    . "$repo/scripts/wine-env.sh"
    glimmerfen_wine_prepare
    command=(wine "$program")
    display=
else
    . "$repo/scripts/xvfb-env.sh"
fi
cd "$repo"

if [ -n "$display" ] || { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
    echo "[run] Glimmerfen (Escape quits)"
    exec "${command[@]}"
fi

trap glimmerfen_xvfb_stop EXIT
glimmerfen_xvfb_start
echo "[run] no display: scripted demo in Xvfb on $DISPLAY"
"$demo" "$shot" "$launch" "$program"
