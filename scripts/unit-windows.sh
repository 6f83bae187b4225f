#!/usr/bin/env bash
# The unit and scenario tests of the Windows build (mingw-w64 cross build of the program and the
# headless backend) under Wine. They open no window, so no X server: DISPLAY is cleared, and a test
# that reached for one would fail here instead of drawing on the caller's screen.
#
#   scripts/unit-windows.sh BUILD_WIN [gtest arguments...]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_win=$(cd "$1" && pwd)
shift

. "$repo/scripts/wine-env.sh"
glimmerfen_wine_prepare
status=0
(cd "$build_win" && DISPLAY= WAYLAND_DISPLAY= timeout 600 wine ./glimmerfen_tests.exe --gtest_brief=1 "$@") || status=$?
# Wine's server and helpers end before the script does.
glimmerfen_wine_settle
exit $status
