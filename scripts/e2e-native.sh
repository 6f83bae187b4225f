#!/usr/bin/env bash
# End-to-end tests of the native Linux build, in a private Xvfb started and stopped here (by
# process id, pass or fail): the Linux backend's own tests (SDL2, OpenGL on llvmpipe, glslang,
# SPIRV-Cross, FreeType, fontconfig).
#
#   scripts/e2e-native.sh BUILD [gtest arguments...]
#
# Screenshots, logs and the working folders of every run stay in BUILD/e2e-native/.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
shift

. "$repo/scripts/xvfb-env.sh"
out=$build/e2e-native
rm -rf "$out"
mkdir -p "$out"
trap glimmerfen_xvfb_stop EXIT
glimmerfen_xvfb_start
echo "[e2e-native] Xvfb on $DISPLAY (pid $GLIMMERFEN_XVFB_PID), results in $out"

echo "[e2e-native] Linux backend tests"
cd "$out"
GLIMMERFEN_REPO=$repo timeout 600 "$build/glimmerfen_linux_tests" --gtest_brief=1 "$@"
