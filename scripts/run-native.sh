#!/usr/bin/env bash
# Starts the native build from the repository root, so ./config.ini and ./Shaders/ are the
# repository's. With a display (DISPLAY or WAYLAND_DISPLAY answering) the game simply runs
# there; without one the scripted demo (glimmerfen_demo) shows it in a private Xvfb.
#
#   scripts/run-native.sh BUILD [screenshot.png]     (BUILD holds glimmerfen-native and the demo)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
shot=$(realpath -m "${2:-$build/run-screenshot.png}")
cd "$repo"

if [ -n "${WAYLAND_DISPLAY:-}" ] || { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
    echo "[run] Glimmerfen (Escape quits)"
    exec "$build/glimmerfen-native"
fi

. "$repo/scripts/xvfb-env.sh"
trap glimmerfen_xvfb_stop EXIT
glimmerfen_xvfb_start
echo "[run] no display: scripted demo in Xvfb on $DISPLAY"
"$build/glimmerfen_demo" "$shot" native "$build/glimmerfen-native"
