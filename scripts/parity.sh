#!/usr/bin/env bash
# Parity of the native build with the Windows build under Wine: both run in one private Xvfb
# with the same config.ini (borderless 1440 x 900 at 0, 0, no camera wobble), each is
# photographed once the same time has passed since it drew its first frame, and the pictures are
# compared pixel by pixel: the share of differing pixels overall, per region of the layout and
# per cell of a 6 x 4 grid. A pixel differs when a channel is off by more than 2 % (rounding).
# The moving platforms and the panel's figures change with time, so they differ by nature.
#
#   scripts/parity.sh BUILD_WIN BUILD [seconds, default 8]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exe=$(cd "$1" && pwd)/glimmerfen.exe
native=$(cd "$2" && pwd)/glimmerfen-native
wait_seconds=${3:-8}
out=$(cd "$2" && pwd)/parity
rm -rf "$out"
mkdir -p "$out"

. "$repo/scripts/wine-env.sh"
glimmerfen_wine_prepare
trap glimmerfen_xvfb_stop EXIT
glimmerfen_xvfb_start

run() {   # name, command...
    local name=$1 folder=$out/$1 game window=
    shift
    mkdir -p "$folder"
    cp -r "$repo/Shaders" "$folder/"
    printf '[display]\nWindowWidth=1440\nWindowHeight=900\nWindowX=0\nWindowY=0\nBorderless=1\n[game]\nDebug=0\nCameraWobble=0\n' \
        >"$folder/config.ini"
    # The pointer is put in place before the program starts: Wine reports a pointer moved under a
    # running game as raw mouse motion (it turned the Windows build's camera), SDL does not.
    xdotool mousemove 50 50 2>/dev/null || true
    (cd "$folder" && exec "$@" >"$folder/log.txt" 2>&1) &
    game=$!
    for _ in $(seq 1 360); do
        window=$(xdotool search --onlyvisible --name '^Glimmerfen$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
        sleep 0.25
    done
    [ -n "$window" ] || { echo "[parity] $name: no window" >&2; kill "$game"; return 1; }
    # No window manager: the focus is given by hand, as the end-to-end runs do.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    # From its first drawn frame on (the W key of the input display white), the same time for both.
    for _ in $(seq 1 600); do
        [ "$(import -silent -window root -crop 1x1+1044+403 -depth 8 txt:- 2>/dev/null | grep -c '#FFFFFF')" = 1 ] && break
        sleep 0.25
    done
    sleep "$wait_seconds"
    import -silent -window root -crop 1440x900+0+0 +repage "$out/$name.png"
    xdotool windowfocus --sync "$window" keydown Escape 2>/dev/null; sleep 0.5; xdotool keyup Escape 2>/dev/null || true
    for _ in $(seq 1 60); do kill -0 "$game" 2>/dev/null || break; sleep 0.25; done
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
}

run windows wine "$exe"
glimmerfen_wine_settle
run native "$native"

differing() {   # geometry -> "differing total"
    local a b n
    a=$(mktemp --suffix=.png) b=$(mktemp --suffix=.png)
    convert "$out/windows.png" -crop "$1" +repage "$a"
    convert "$out/native.png" -crop "$1" +repage "$b"
    n=$(compare -metric AE -fuzz 2% "$a" "$b" null: 2>&1 || true)
    echo "$n $(identify -format '%[fx:w*h]' "$a")"
    rm -f "$a" "$b"
}
share() { awk -v d="$1" -v t="$2" 'BEGIN { printf "%.2f %%", 100 * d / t }'; }

compare -fuzz 2% "$out/windows.png" "$out/native.png" -compose src "$out/difference.png" 2>/dev/null || true
echo "[parity] pictures and their difference in $out"
read -r d t < <(differing 1440x900+0+0)
echo "whole window: $d of $t pixels differ ($(share "$d" "$t"))"
for region in "3-D scene, left of the overlays:900x900+0+0" "keyboard, mouse and controller display:540x400+900+180" \
              "statistics panel:300x200+1140+690"; do
    read -r d t < <(differing "${region#*:}")
    echo "${region%%:*} (${region#*:}): $(share "$d" "$t")"
done
echo "by cell (240 x 225 pixels, rows top to bottom):"
for row in 0 1 2 3; do
    line=
    for column in 0 1 2 3 4 5; do
        read -r d t < <(differing "240x225+$((column * 240))+$((row * 225))")
        line+=$(printf '%9s' "$(share "$d" "$t")")
    done
    echo "$line"
done
