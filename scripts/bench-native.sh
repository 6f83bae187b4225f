#!/usr/bin/env bash
# The native program's speed benchmarks (bench/native/: the frame rate, then the first frame beside
# its floor in turns; then bench/device/DeviceBench.cpp: each stage, the game beside the replay of
# its own recorded frames, and PACING seconds at rest and as many walking with every frame timed):
# on the current display, or in a private Xvfb when there is none. Its working folder gets the
# repository's Shaders/ and a config.ini for a borderless 1440 x 900 window without VSync, so the
# figures are the machine's, not the display's refresh rate.
#
#   [PACING=seconds, default 60] scripts/bench-native.sh BUILD [benchmark arguments...]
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
# Where the frame goes: each stage of the render drawn alone, beside the program's clear+present,
# and the game beside its own frames recorded on the headless device and replayed.
"$build/glimmerfen_record_frames" recorded-frames.bin
"$build/glimmerfen_device_bench" 1 5 "${PACING:-60}"
