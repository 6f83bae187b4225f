#!/usr/bin/env bash
# The native program's speed benchmarks (bench/native/: the frame rate, then the first frame beside
# its floor; then bench/device/DeviceBench.cpp): on the current display, or in a private Xvfb
# when there is none. Its working folder gets the repository's Shaders/ and a config.ini for a
# borderless 1440 x 900 window without VSync, so the figures are the machine's, not the
# display's refresh rate.
#
#   scripts/bench-native.sh BUILD [benchmark arguments...]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
shift
work=$build/bench-native
rm -rf "$work"
mkdir -p "$work"
cp -r "$repo/Shaders" "$work/"
printf '[display]\nWindowWidth=1440\nWindowHeight=900\nWindowX=0\nWindowY=0\nBorderless=1\nVSync=0\n[game]\nDebug=0\n' \
    >"$work/config.ini"
if [ -z "${WAYLAND_DISPLAY:-}" ] && ! { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
    . "$repo/scripts/xvfb-env.sh"
    trap glimmerfen_xvfb_stop EXIT
    glimmerfen_xvfb_start
fi
cd "$work"
"$build/glimmerfen_native_bench" "$@"
# The first frame against its floor, taking turns so that a change of load slows both alike: a
# program with nothing but SDL and OpenGL (the same window and context, one clear, one swap) and
# the game's own start-up up to the return of its first Present.
bare=() game=()
for turn in 1 2 3 4 5; do
    bare+=("$("$build/glimmerfen_bare_first_frame" 1440 900 | sed -n 's/^bare first frame: \([0-9]*\) ms.*/\1/p')")
    game+=("$("$build/glimmerfen_native_bench" --first-frame-only | sed -n 's/^first frame presented: \([0-9]*\) ms.*/\1/p')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
echo "first frame, 5 turns: bare SDL + OpenGL ${bare[*]} ms, game ${game[*]} ms;" \
    "medians $(median "${bare[@]}") and $(median "${game[@]}") ms, the game's own $(($(median "${game[@]}") - $(median "${bare[@]}"))) ms"
# Where the frame goes: each stage of the render drawn alone, beside the program's clear+present.
"$build/glimmerfen_device_bench" 1 5
