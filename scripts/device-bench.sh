#!/usr/bin/env bash
# The device benchmark of the Windows build under Wine: the game's frame beside two floors, in one
# X server with the same Wine settings, taking turns so that a change of load slows both alike:
#   - the bare device (glimmerfen_bare_device: a window, a device, clear and present, nothing of
#     the program), and
#   - the benchmark's own clear+present kind (the program's device with nothing drawn),
# so that any cost of the game's minimum pass shows as the gap between the two floors.
# Borderless at 1440 x 900: a framed window has its buffer stretched into a smaller client area,
# which alone halves the floor under Wine and would hide the game's own cost.
# On the current display, or with no display in a private Xvfb stopped again (by process id).
#
#   scripts/device-bench.sh BUILD_WIN [turns, default 3] [seconds per sample, default 1] [rounds per turn, default 3]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
turns=${2:-3}
seconds=${3:-1}
rounds=${4:-3}
. "$repo/scripts/wine-env.sh"
glimmerfen_wine_prepare
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-device-bench.XXXXXX")
cleanup() { glimmerfen_xvfb_stop; rm -rf "$work"; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    glimmerfen_xvfb_start
fi
# The shipped settings, borderless at 0, 0.
cp -r "$repo/Shaders" "$work/"
sed -e 's/^Borderless=.*/Borderless=1/' -e 's/^WindowX=.*/WindowX=0/' -e 's/^WindowY=.*/WindowY=0/' \
    "$repo/config.ini" > "$work/config.ini"
grep -q '^Borderless=1' "$work/config.ini" || { echo "config.ini has no Borderless key" >&2; exit 1; }
size=$(awk -F= '/^WindowWidth=/{w=$2} /^WindowHeight=/{h=$2} END{print w+0, h+0}' "$work/config.ini" | tr -d '\r')
cd "$work"
echo "[device-bench] $DISPLAY, window $size borderless, load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
bare=() own=() game=()
for turn in $(seq 1 "$turns"); do
    b=$(wine "$build/glimmerfen_bare_device.exe" $size 3 | sed -n 's/^bare device: \([0-9.]*\) fps.*/\1/p')
    out=$(wine "$build/glimmerfen_device_bench.exe" "$seconds" "$rounds")
    [ "$turn" -eq "$turns" ] && printf '%s\n' "$out"
    o=$(printf '%s\n' "$out" | awk '$1=="clear+present"{print $2}')
    g=$(printf '%s\n' "$out" | awk '$1=="game" && $2 ~ /^[0-9]/{print $2}')
    echo "[device-bench] turn $turn: bare device $b fps, program's clear+present $o fps, game $g fps"
    bare+=("$b") own+=("$o") game+=("$g")
done
printf '%s\n' "${bare[@]}" > bare.txt; printf '%s\n' "${own[@]}" > own.txt; printf '%s\n' "${game[@]}" > game.txt
paste bare.txt own.txt game.txt | awk '
    { r1[NR] = $3 / $1; r2[NR] = $3 / $2; r3[NR] = $2 / $1 }
    function median(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                                       return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    END { printf "[device-bench] medians over %d turns: game / bare device %.3f, game / program clear+present %.3f, program clear+present / bare device %.3f\n", NR, median(r1, NR), median(r2, NR), median(r3, NR) }'
