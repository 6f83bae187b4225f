#!/usr/bin/env bash
# Sets up a private display (Xvfb, stopped again by process id, pass or fail) and runs the
# end-to-end runner's suites there; the runner (tests/e2e) starts, drives and checks the games.
# Each run has a display of its own, so a Wine mode and a native one can run side by side (make
# test does); two Wine modes would share one Wine prefix.
#
#   scripts/e2e.sh wine   BUILD_WIN BUILD [--readme-shot FILE] [gtest arguments...]
#       the Win32 backend's own tests under Wine, then the Windows build under Wine: the bare X
#       server's suites, then the Desktop suites with the openbox window manager on it
#   scripts/e2e.sh native BUILD_WIN BUILD [gtest arguments...]
#       the Linux backend's own tests, then the native build the same way (BUILD_WIN unused)
#   scripts/e2e.sh across BUILD_WIN BUILD [gtest arguments...]
#       the sessions the two runs above left in BUILD/journals, replayed across the builds (and in
#       the ARM build's headless program when GLIMMERFEN_ARM_HEADLESS_EXE names it, run by the
#       command in GLIMMERFEN_ARM_EMULATOR; make journals-across sets both)
#   scripts/e2e.sh soak BUILD_WIN BUILD wine|native MINUTES [SEED [GROWTH_FROM]]
#       the desktop soak of one program on a desktop of its own (openbox)
#   scripts/e2e.sh replay-bench BUILD_WIN BUILD JOURNAL ROUNDS
#       both programs timed replaying one session (not a test)
#   scripts/e2e.sh device-bench BUILD_WIN BUILD [TURNS [SECONDS [ROUNDS [PACING]]]]
#       the Windows build's frame beside the device's floors and its own replayed picture under
#       Wine (not a test): TURNS turns (default 3) of ROUNDS rounds (3) of SECONDS per sample (1),
#       the last turn then PACING seconds (60) at rest and as many walking, every frame timed; on
#       the current display when one answers
#
# Screenshots, logs and the working folders stay in BUILD_WIN/e2e, BUILD/e2e-native,
# BUILD/journals/across, BUILD_WIN/soak-desktop or BUILD/soak-desktop (with the runner's output
# in output.txt), BUILD/replay-bench and BUILD/device-bench.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=$1
build_win=$(realpath -m "$2")
build=$(cd "$3" && pwd)
shift 3
readme_shot=
if [ "${1:-}" = --readme-shot ]; then
    readme_shot=$(realpath -m "$2")
    shift 2
fi

. "$repo/scripts/wine-env.sh"
. "$repo/scripts/desktop-env.sh"
runner=$build/glimmerfen_e2e
export GLIMMERFEN_REPO=$repo
# Each build's recorded session is left here for the other builds to replay.
export GLIMMERFEN_JOURNALS=$build/journals
# Suites that have make targets of their own.
own='JournalsAcross.*:ReplayBench.*:DeviceBench.*:DesktopSoak.*:LinuxPackage.*'
wine=yes
case $mode in
    wine)   out=$build_win/e2e
            export GLIMMERFEN_LAUNCH=wine GLIMMERFEN_EXE=$build_win/glimmerfen.exe
            backend=(wine "$build_win/glimmerfen_win32_tests.exe") ;;
    native) out=$build/e2e-native wine=
            export GLIMMERFEN_LAUNCH=native GLIMMERFEN_EXE=$build/glimmerfen-native
            backend=("$build/glimmerfen_linux_tests")
            own=$own:Package.* ;;   # the Windows zip's
    across) out=$build/journals/across ;;
    soak)   export GLIMMERFEN_LAUNCH=$1 GLIMMERFEN_SOAK_MINUTES=$2 GLIMMERFEN_SOAK_SEED=${3:-} \
                GLIMMERFEN_SOAK_GROWTH_FROM=${4:-5}
            case $1 in
                wine)   out=$build_win/soak-desktop GLIMMERFEN_EXE=$build_win/glimmerfen.exe ;;
                native) out=$build/soak-desktop GLIMMERFEN_EXE=$build/glimmerfen-native wine= ;;
                *) echo "scripts/e2e.sh soak: no program $1" >&2; exit 2 ;;
            esac
            export GLIMMERFEN_EXE GLIMMERFEN_FRAME_COUNTER=$build/libglimmerfen_frame_counter.so
            shift $# ;;
    replay-bench) out=$build/replay-bench
            export GLIMMERFEN_REPLAY_BENCH_JOURNAL=$(realpath "$1") GLIMMERFEN_REPLAY_BENCH_ROUNDS=$2
            shift 2 ;;
    device-bench) out=$build/device-bench
            export GLIMMERFEN_DEVICE_BENCH_TURNS=${1:-3} GLIMMERFEN_DEVICE_BENCH_SECONDS=${2:-1} \
                GLIMMERFEN_DEVICE_BENCH_ROUNDS=${3:-3} GLIMMERFEN_DEVICE_BENCH_PACING=${4:-60} ;;
    *) echo "scripts/e2e.sh: no mode $mode" >&2; exit 2 ;;
esac
export GLIMMERFEN_E2E_OUT=$out GLIMMERFEN_WINDOWS_EXE=$build_win/glimmerfen.exe
export GLIMMERFEN_NATIVE_EXE=$build/glimmerfen-native GLIMMERFEN_HEADLESS_EXE=$build/glimmerfen-headless
rm -rf "$out"
mkdir -p "$out"
[ "$mode" != soak ] || exec > >(tee "$out/output.txt") 2>&1
# A run without Wine does not wait for Wine's server, which may be another run's beside it.
[ -n "$wine" ] || unset -f glimmerfen_wine_settle
# A run given up (make stopped, a time-out) takes the runner, and with it the games, along.
runner_pid=
trap '[ -z "$runner_pid" ] || kill "$runner_pid" 2>/dev/null; glimmerfen_desktop_stop; glimmerfen_xvfb_stop' EXIT
trap 'exit 143' TERM INT
run() {
    local status=0
    "$@" &
    runner_pid=$!
    wait "$runner_pid" || status=$?
    runner_pid=
    return $status
}
[ -z "$wine" ] || glimmerfen_wine_prepare
# A real display's device is the one to measure.
if [ "$mode" != device-bench ] || [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    glimmerfen_xvfb_start
fi
echo "[e2e] $mode: display $DISPLAY (private Xvfb pid ${GLIMMERFEN_XVFB_PID:-none}), results in $out"

status=0
case $mode in
    across)       run timeout 3600 "$runner" --gtest_brief=1 --gtest_filter='JournalsAcross.*' "$@" || status=1 ;;
    replay-bench) run timeout 3600 "$runner" --gtest_filter='ReplayBench.*' || status=1 ;;
    device-bench) run timeout 3600 "$runner" --gtest_filter='DeviceBench.*' || status=1 ;;
    soak)
        glimmerfen_desktop_start "$out/openbox.log"
        run timeout $((60 * GLIMMERFEN_SOAK_MINUTES + 600)) "$runner" --gtest_brief=1 --gtest_filter='DesktopSoak.*' ||
            status=1 ;;
    *)
        echo "[e2e] the $mode backend's own tests"
        run env -C "$out" timeout 600 "${backend[@]}" --gtest_brief=1 "$@" || status=1
        # Only this build's session: the other build's may be recorded beside this run.
        rm -f "$GLIMMERFEN_JOURNALS/$mode.journal"
        bare=$(glimmerfen_e2e_pass_filter bare "$runner" --gtest_filter="-$own" "$@")
        desktop=$(glimmerfen_e2e_pass_filter desktop "$runner" --gtest_filter="-$own" "$@")
        if [ -n "$bare" ]; then
            echo "[e2e] the $mode game on the bare X server"
            GLIMMERFEN_README_SHOT=$readme_shot run timeout 3600 "$runner" --gtest_brief=1 "$@" "$bare" || status=1
        fi
        if [ -n "$desktop" ]; then
            echo "[e2e] the $mode game on a desktop (openbox)"
            if glimmerfen_desktop_start "$out/openbox.log"; then
                run timeout 3600 "$runner" --gtest_brief=1 "$@" "$desktop" || status=1
                glimmerfen_desktop_stop
            else
                status=1
            fi
        fi ;;
esac
exit $status
