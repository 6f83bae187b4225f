#!/usr/bin/env bash
# Starts the native build from the repository root, so ./config.ini and ./Shaders/ are the
# repository's. With a display (DISPLAY or WAYLAND_DISPLAY answering) the game simply runs
# there; without one it runs in a private Xvfb: a short scripted walk, a screenshot, then Escape.
#
#   scripts/run-native.sh path/to/glimmerfen-native [screenshot.png]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$(realpath "$1")
shot=$(realpath -m "${2:-$repo/build/run-screenshot.png}")
cd "$repo"

if [ -n "${WAYLAND_DISPLAY:-}" ] || { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
    echo "[run] Glimmerfen (Escape quits)"
    exec "$program"
fi

. "$repo/scripts/run-demo.sh"
glimmerfen_run_demo "$shot" "$program"
