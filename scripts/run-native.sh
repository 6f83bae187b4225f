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

. "$repo/scripts/xvfb-env.sh"
trap glimmerfen_xvfb_stop EXIT
glimmerfen_xvfb_start
echo "[run] no display: scripted demo in Xvfb on $DISPLAY"
"$program" &
game=$!
window=
for _ in $(seq 1 240); do
    window=$(xdotool search --onlyvisible --name '^Glimmerfen$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.25
done
if [ -z "$window" ]; then
    echo "[run] the game window did not appear" >&2
    kill "$game" 2>/dev/null || true
    exit 1
fi
xdotool windowfocus --sync "$window" mousemove --window "$window" 100 100
sleep 4                                   # the cubes drop in
xdotool keydown w; sleep 1.5; xdotool keyup w
xdotool keydown d; sleep 1; xdotool keyup d
xdotool key F7; sleep 1.5                 # physics debug view on for the picture
import -silent -window root "$shot"
echo "[run] screenshot: $shot"
for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window" keydown Escape; sleep 0.4; xdotool keyup Escape
    for _ in $(seq 1 40); do kill -0 "$game" 2>/dev/null || break 2; sleep 0.25; done
done
if kill -0 "$game" 2>/dev/null; then
    echo "[run] the game did not end on Escape" >&2
    kill "$game"
    exit 1
fi
wait "$game" && echo "[run] the game ended with exit code 0"
