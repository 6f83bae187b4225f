#!/usr/bin/env bash
# End-to-end tests of the native Linux build, in a private Xvfb started and stopped here (by
# process id, pass or fail):
#   1. the Linux backend's own tests (SDL2, OpenGL on llvmpipe, glslang, FreeType);
#   2. the game itself, with the checks the Windows build gets under Wine (same runner), on the
#      bare X server, then the Desktop checks with the openbox window manager on it.
#
#   scripts/e2e-native.sh BUILD [gtest arguments...]
#
# Screenshots, logs and the working folders of every run stay in BUILD/e2e-native/.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
shift

. "$repo/scripts/xvfb-env.sh"
. "$repo/scripts/desktop-env.sh"
out=$build/e2e-native
rm -rf "$out"
mkdir -p "$out"
trap 'glimmerfen_desktop_stop; glimmerfen_xvfb_stop' EXIT
glimmerfen_xvfb_start
echo "[e2e-native] Xvfb on $DISPLAY (pid $GLIMMERFEN_XVFB_PID), results in $out"

status=0
if [ -x "$build/glimmerfen_linux_tests" ]; then
    echo "[e2e-native] Linux backend tests"
    (cd "$out" && GLIMMERFEN_REPO=$repo timeout 600 "$build/glimmerfen_linux_tests" --gtest_brief=1 "$@") || status=1
fi

# The package test is the Windows zip's; the frame counter stands in for Wine's trace of Present.
export GLIMMERFEN_LAUNCH=native GLIMMERFEN_EXE=$build/glimmerfen-native GLIMMERFEN_REPO=$repo GLIMMERFEN_E2E_OUT=$out
export GLIMMERFEN_FRAME_COUNTER=$build/libglimmerfen_frame_counter.so
# The Windows build's recorded session (make e2e) is replayed here; this build's is left beside it.
export GLIMMERFEN_JOURNALS=$build/journals
runner=$build/glimmerfen_e2e
bare=$(glimmerfen_e2e_pass_filter bare "$runner" --gtest_filter='-Package.*' "$@")
desktop=$(glimmerfen_e2e_pass_filter desktop "$runner" --gtest_filter='-Package.*' "$@")
if [ -n "$bare" ]; then
    echo "[e2e-native] the native game"
    timeout 1800 "$runner" --gtest_brief=1 "$@" "$bare" || status=1
fi
if [ -n "$desktop" ]; then
    echo "[e2e-native] the native game on a desktop (openbox)"
    glimmerfen_desktop_run "$out/openbox.log" timeout 1800 "$runner" --gtest_brief=1 "$@" "$desktop" || status=1
fi
exit $status
