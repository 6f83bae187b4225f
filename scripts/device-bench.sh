#!/usr/bin/env bash
# The device benchmark of the Windows build under Wine, from the repository root (config.ini and
# Shaders\ are the repository's): on the current display, or with no display in a private Xvfb
# that is stopped again (by process id) when the run ends.
#
#   scripts/device-bench.sh path/to/glimmerfen_device_bench.exe [seconds per sample] [rounds]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=$(realpath "$1")
shift
. "$repo/scripts/wine-env.sh"
glimmerfen_wine_prepare
cd "$repo"
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    trap glimmerfen_xvfb_stop EXIT
    glimmerfen_xvfb_start
fi
echo "[device-bench] $DISPLAY, load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
wine "$exe" "$@"
