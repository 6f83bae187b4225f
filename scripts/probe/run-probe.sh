#!/usr/bin/env bash
# Proves the Windows toolchain end to end: cross-compiles the probe statically,
# then runs it under Wine on a private Xvfb. Exit code 0 when it all works.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-probe.XXXXXX")
. "$here/../wine-env.sh"
cleanup() { glimmerfen_xvfb_stop; rm -rf "$out"; }
trap cleanup EXIT

x86_64-w64-mingw32-g++-posix -std=c++20 -Wall -Wextra -O2 -municode -static \
    "$here/d3d11-probe.cpp" -o "$out/probe.exe" -ld3d11 -lgdi32
echo "DLLs imported: $(x86_64-w64-mingw32-objdump -p "$out/probe.exe" | awk '/DLL Name/ {print $3}' | tr '\n' ' ')"
glimmerfen_wine_prepare
glimmerfen_xvfb_start
echo "Xvfb on $DISPLAY (pid $GLIMMERFEN_XVFB_PID)"
wine "$out/probe.exe"
