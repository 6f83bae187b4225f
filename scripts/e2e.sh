#!/usr/bin/env bash
# Sets up a private display (Xvfb, stopped again by process id, pass or fail) and runs the
# end-to-end runner's suites there; the runner (tests/e2e) starts, drives and checks the games.
#
#   scripts/e2e.sh wine   BUILD_WIN BUILD [--readme-shot FILE] [gtest arguments...]
#       the Win32 backend's own tests under Wine, then the Windows build under Wine: the bare X
#       server's suites, then the Desktop suites with the openbox window manager on it
#   scripts/e2e.sh native BUILD_WIN BUILD [gtest arguments...]
#       the Linux backend's own tests, then the native build the same way (BUILD_WIN unused)
#   scripts/e2e.sh across BUILD_WIN BUILD [gtest arguments...]
#       the sessions the two runs above left in BUILD/journals, replayed across the builds
#   scripts/e2e.sh replay-bench BUILD_WIN BUILD JOURNAL ROUNDS
#       both programs timed replaying one session (not a test)
#   scripts/e2e.sh device-bench BUILD_WIN BUILD [TURNS [SECONDS [ROUNDS]]]
#       the Windows build's frame beside the device's floors under Wine (not a test): TURNS turns
#       (default 3) of ROUNDS rounds (3) of SECONDS per sample (1), on the current display when
#       one answers
#
# Screenshots, logs and the working folders stay in BUILD_WIN/e2e, BUILD/e2e-native,
# BUILD/journals/across, BUILD/replay-bench and BUILD/device-bench.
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
case $mode in
    wine)   out=$build_win/e2e
            export GLIMMERFEN_LAUNCH=wine GLIMMERFEN_EXE=$build_win/glimmerfen.exe
            backend=(wine "$build_win/glimmerfen_win32_tests.exe") ;;
    native) out=$build/e2e-native
            export GLIMMERFEN_LAUNCH=native GLIMMERFEN_EXE=$build/glimmerfen-native
            backend=("$build/glimmerfen_linux_tests")
            own=$own:Package.* ;;   # the Windows zip's
    across) out=$build/journals/across ;;
    replay-bench) out=$build/replay-bench
            export GLIMMERFEN_REPLAY_BENCH_JOURNAL=$(realpath "$1") GLIMMERFEN_REPLAY_BENCH_ROUNDS=$2
            shift 2 ;;
    device-bench) out=$build/device-bench
            export GLIMMERFEN_DEVICE_BENCH_TURNS=${1:-3} GLIMMERFEN_DEVICE_BENCH_SECONDS=${2:-1} \
                GLIMMERFEN_DEVICE_BENCH_ROUNDS=${3:-3} ;;
    *) echo "scripts/e2e.sh: no mode $mode" >&2; exit 2 ;;
esac
export GLIMMERFEN_E2E_OUT=$out GLIMMERFEN_WINDOWS_EXE=$build_win/glimmerfen.exe
export GLIMMERFEN_NATIVE_EXE=$build/glimmerfen-native GLIMMERFEN_HEADLESS_EXE=$build/glimmerfen-headless
rm -rf "$out"
mkdir -p "$out"
trap 'glimmerfen_desktop_stop; glimmerfen_xvfb_stop' EXIT
[ "$mode" = native ] || glimmerfen_wine_prepare
# A real display's device is the one to measure.
if [ "$mode" != device-bench ] || [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    glimmerfen_xvfb_start
fi
echo "[e2e] $mode: display $DISPLAY (private Xvfb pid ${GLIMMERFEN_XVFB_PID:-none}), results in $out"

status=0
case $mode in
    across)       timeout 3600 "$runner" --gtest_brief=1 --gtest_filter='JournalsAcross.*' "$@" || status=1 ;;
    replay-bench) timeout 3600 "$runner" --gtest_filter='ReplayBench.*' || status=1 ;;
    device-bench) timeout 3600 "$runner" --gtest_filter='DeviceBench.*' || status=1 ;;
    *)
        echo "[e2e] the $mode backend's own tests"
        (cd "$out" && timeout 600 "${backend[@]}" --gtest_brief=1 "$@") || status=1
        [ "$mode" = native ] || rm -rf "$GLIMMERFEN_JOURNALS"   # the Windows build's run is first
        bare=$(glimmerfen_e2e_pass_filter bare "$runner" --gtest_filter="-$own" "$@")
        desktop=$(glimmerfen_e2e_pass_filter desktop "$runner" --gtest_filter="-$own" "$@")
        if [ -n "$bare" ]; then
            echo "[e2e] the $mode game on the bare X server"
            GLIMMERFEN_README_SHOT=$readme_shot timeout 3600 "$runner" --gtest_brief=1 "$@" "$bare" || status=1
        fi
        if [ -n "$desktop" ]; then
            echo "[e2e] the $mode game on a desktop (openbox)"
            glimmerfen_desktop_run "$out/openbox.log" timeout 3600 "$runner" --gtest_brief=1 "$@" "$desktop" || status=1
        fi ;;
esac
exit $status
