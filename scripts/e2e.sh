#!/usr/bin/env bash
# End-to-end tests of the Windows build under Wine, in a private Xvfb started and stopped here
# (by process id, pass or fail):
#   1. the Win32 backend's own tests (cross-built GoogleTest, run under Wine);
#   2. the game itself, driven with xdotool and checked on screenshots (native GoogleTest runner),
#      on the bare X server;
#   3. the Desktop checks of the same runner, with the openbox window manager on that X server.
#
#   scripts/e2e.sh BUILD_WIN BUILD_NATIVE [--readme-shot FILE] [gtest arguments...]
#
# Screenshots, logs and the working folders of every run stay in BUILD_WIN/e2e/ for inspection.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_win=$(cd "$1" && pwd)
build_native=$(cd "$2" && pwd)
shift 2
readme_shot=
if [ "${1:-}" = --readme-shot ]; then
    readme_shot=$(realpath -m "$2")
    shift 2
fi

. "$repo/scripts/wine-env.sh"
. "$repo/scripts/desktop-env.sh"
out=$build_win/e2e
rm -rf "$out"
mkdir -p "$out"
trap 'glimmerfen_desktop_stop; glimmerfen_xvfb_stop' EXIT

glimmerfen_wine_prepare
glimmerfen_xvfb_start
echo "[e2e] Xvfb on $DISPLAY (pid $GLIMMERFEN_XVFB_PID), results in $out"

status=0
echo "[e2e] Win32 backend tests under Wine"
(cd "$out" && timeout 600 wine "$build_win/glimmerfen_win32_tests.exe" --gtest_brief=1 "$@") || status=1

runner=$build_native/glimmerfen_e2e
export GLIMMERFEN_EXE=$build_win/glimmerfen.exe GLIMMERFEN_REPO=$repo GLIMMERFEN_E2E_OUT=$out
# Each build's recorded session is left here for the other builds to replay (this run is first).
export GLIMMERFEN_JOURNALS=$build_native/journals
rm -rf "$GLIMMERFEN_JOURNALS"
bare=$(glimmerfen_e2e_pass_filter bare "$runner" "$@")
desktop=$(glimmerfen_e2e_pass_filter desktop "$runner" "$@")
if [ -n "$bare" ]; then
    echo "[e2e] the game under Wine"
    GLIMMERFEN_README_SHOT=$readme_shot timeout 1800 "$runner" --gtest_brief=1 "$@" "$bare" || status=1
fi
if [ -n "$desktop" ]; then
    echo "[e2e] the game under Wine on a desktop (openbox)"
    glimmerfen_desktop_run "$out/openbox.log" timeout 1800 "$runner" --gtest_brief=1 "$@" "$desktop" || status=1
fi
exit $status
