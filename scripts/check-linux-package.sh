#!/usr/bin/env bash
# The Linux tarball as a player gets it: unpacked into an empty folder, started there by its
# launcher from somewhere else, in a private Xvfb (stopped again by process id, pass or fail):
# its window appears, it keeps drawing frames, Escape ends it with exit code 0.
#
#   scripts/check-linux-package.sh TARBALL VERSION FRAME_COUNTER
#
# FRAME_COUNTER is the preload library of the native end-to-end tests (one byte per buffer swap);
# the waits are on frames drawn, with generous time-outs that only a hung game reaches.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tarball=$(realpath "$1")
version=$2
counter=$(realpath "$3")
top=glimmerfen-$version
log() { printf '[check-linux-package] %s\n' "$*"; }
die() { printf '[check-linux-package] FAIL: %s\n' "$*" >&2; exit 1; }

[ "$(basename "$tarball")" = "$top-linux-x86_64.tar.gz" ] || die "$tarball is not named $top-linux-x86_64.tar.gz"
[ -f "$counter" ] || die "no frame counter library at $counter"

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-linux-package.XXXXXX")
game=
. "$repo/scripts/xvfb-env.sh"
cleanup() {
    [ -z "$game" ] || kill "$game" 2>/dev/null || true
    glimmerfen_xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
tops=$(cd "$work/unpacked" && ls -A)
[ "$tops" = "$top" ] || die "the tarball's top level is '$(echo $tops)', not the one folder $top"
dir=$work/unpacked/$top
for file in bin/glimmerfen libexec/glimmerfen/glimmerfen-native share/glimmerfen/config.ini \
            share/glimmerfen/Shaders/main.hlsl share/applications/glimmerfen.desktop \
            share/icons/hicolor/256x256/apps/glimmerfen.png share/doc/glimmerfen/LICENSE \
            share/doc/glimmerfen/README.txt; do
    [ -f "$dir/$file" ] || die "$file is not in the tarball"
done
[ -x "$dir/bin/glimmerfen" ] || die "bin/glimmerfen is not executable"
grep -qx "Exec=glimmerfen" "$dir/share/applications/glimmerfen.desktop" || die "the desktop entry does not start glimmerfen"

glimmerfen_xvfb_start
log "Xvfb on $DISPLAY (pid $GLIMMERFEN_XVFB_PID), unpacked in $dir"
frames=$work/frames
# Started from an unrelated folder: the launcher has to find the data folder on its own.
(cd "$work" && exec env LD_PRELOAD="$counter" GLIMMERFEN_FRAME_COUNT="$frames" "$dir/bin/glimmerfen") \
    >"$work/game.log" 2>&1 &
game=$!

count() { if [ -f "$frames" ]; then stat -c %s "$frames"; else echo 0; fi; }
# Waits (up to 240 s, polling) until the command succeeds, while the game runs.
wait_until() {
    local what=$1 i
    shift
    for i in $(seq 1 960); do
        "$@" && return 0
        kill -0 "$game" 2>/dev/null || die "the game ended while waiting for $what: $(cat "$work/game.log")"
        sleep 0.25
    done
    die "no $what after 240 s: $(cat "$work/game.log")"
}

window=
find_window() { window=$(xdotool search --onlyvisible --name '^Glimmerfen$' 2>/dev/null | head -n1) && [ -n "$window" ]; }
wait_until "window titled Glimmerfen" find_window
# The shipped config.ini asks for 1440 x 900; without it the game would open 800 x 600.
width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
[ "${width:-0}" -gt 1000 ] || die "the window is $width pixels wide: config.ini was not read from share/glimmerfen"

first_frames() { [ "$(count)" -ge 5 ]; }
wait_until "first frames" first_frames
seen=$(count)
more_frames() { [ "$(count)" -ge $((seen + 30)) ]; }
wait_until "further frames after $seen" more_frames
log "window $window ($width pixels wide), $(count) frames drawn"

# Escape again if a press got lost before the window had the keyboard.
for attempt in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window" keydown Escape 2>/dev/null || true
    sleep 0.4
    xdotool keyup Escape 2>/dev/null || true
    for _ in $(seq 1 60); do kill -0 "$game" 2>/dev/null || break 2; sleep 0.25; done
done
kill -0 "$game" 2>/dev/null && die "still running after Escape"
status=0
wait "$game" || status=$?
game=
[ "$status" -eq 0 ] || die "exit code $status: $(cat "$work/game.log")"
log "$tarball: one folder $top, started by bin/glimmerfen, frames drawn, Escape ended it with exit code 0"
