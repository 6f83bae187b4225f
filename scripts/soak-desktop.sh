#!/usr/bin/env bash
# A soak of each real program on a desktop: the Windows build under Wine and the native build at
# the same time, each for MINUTES minutes in a private Xvfb with the openbox window manager of its
# own. The end-to-end runner's DesktopSoak test (tests/e2e/DesktopSoakTest.cpp) drives each with
# seeded random xdotool input, reports memory and frames every minute and makes the checks; this
# script only sets up the desktops, runs it on each, prints each one's output and fails if either
# fails.
#
#   scripts/soak-desktop.sh BUILD_WIN BUILD_NATIVE [MINUTES [SEED [GROWTH_FROM]]]
#
# Defaults: 30 minutes, a new seed (printed, to repeat a run), growth measured from minute 5. Logs
# (the runner's output, the program's log, the input steps) stay in BUILD_WIN/soak-desktop/ and
# BUILD_NATIVE/soak-desktop/.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_win=$(cd "$1" && pwd)
build_native=$(cd "$2" && pwd)
minutes=${3:-30}
seed=${4:-}
growth_from=${5:-5}
runner=$build_native/glimmerfen_e2e

. "$repo/scripts/wine-env.sh"
. "$repo/scripts/desktop-env.sh"

# soak LAUNCH EXE OUT: the DesktopSoak test of one program on a desktop of its own, stopped by
# process id however it ends. Run in a subshell of its own: the X server is that subshell's.
soak() {
    local launch=$1 exe=$2 out=$3
    runner_pid=   # not local: the trap reads it when the subshell exits
    trap '[ -z "${runner_pid:-}" ] || kill "$runner_pid" 2>/dev/null; glimmerfen_desktop_stop; glimmerfen_xvfb_stop' EXIT
    trap 'exit 143' TERM INT
    glimmerfen_xvfb_start
    glimmerfen_desktop_start "$out/openbox.log"
    echo "[soak-desktop] $launch: Xvfb on $DISPLAY with openbox"
    GLIMMERFEN_LAUNCH=$launch GLIMMERFEN_EXE=$exe GLIMMERFEN_REPO=$repo GLIMMERFEN_E2E_OUT=$out \
        GLIMMERFEN_FRAME_COUNTER=$build_native/libglimmerfen_frame_counter.so \
        GLIMMERFEN_SOAK_MINUTES=$minutes GLIMMERFEN_SOAK_SEED=$seed GLIMMERFEN_SOAK_GROWTH_FROM=$growth_from \
        timeout $((60 * minutes + 600)) "$runner" --gtest_brief=1 --gtest_filter='DesktopSoak.*' &
    runner_pid=$!
    local status=0
    wait "$runner_pid" || status=$?
    runner_pid=
    return $status
}

glimmerfen_wine_prepare
pids=()
stop_all() { local p; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_all EXIT

outs=("$build_win/soak-desktop" "$build_native/soak-desktop")
for out in "${outs[@]}"; do
    rm -rf "$out"
    mkdir -p "$out"
done
(soak wine "$build_win/glimmerfen.exe" "${outs[0]}") >"${outs[0]}/output.txt" 2>&1 &
pids+=($!)
# Wine's server belongs to the other program's desktop: this one's X server need not wait for it.
(unset -f glimmerfen_wine_settle; soak native "$build_native/glimmerfen-native" "${outs[1]}") \
    >"${outs[1]}/output.txt" 2>&1 &
pids+=($!)

status=0
for i in 0 1; do
    wait "${pids[i]}" || status=1
    cat "${outs[i]}/output.txt"
done
pids=()
exit $status
