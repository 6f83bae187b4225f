#!/usr/bin/env bash
# Both real programs timed on the same frames: each replays one journal (a recorded session, by
# default the native build's from make e2e-native) as fast as it can draw, borderless at
# 1440 x 900 in a private Xvfb, in alternating rounds; the frame rate is the replay's own timing
# of its frames after the first (start-up left out).
#
#   scripts/replay-bench.sh BUILD_WIN BUILD [journal] [rounds]
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_win=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
journal=$(realpath "${3:-$build/journals/native.journal}")
rounds=${4:-3}
. "$repo/scripts/wine-env.sh"
. "$repo/scripts/xvfb-env.sh"
trap 'glimmerfen_xvfb_stop' EXIT
glimmerfen_wine_prepare
glimmerfen_xvfb_start
work=$(mktemp -d)
cp -r "$repo/Shaders" "$work/"

run() {   # launch: native or wine; prints frames and milliseconds
    local replay=$journal
    [ "$1" = wine ] && replay=$(winepath -w "$journal" 2>/dev/null)
    printf '[display]\nWindowWidth=1440\nWindowHeight=900\nBorderless=1\n[journal]\nReplay=%s\nPace=max\n' "$replay" > "$work/config.ini"
    if [ "$1" = wine ]; then
        (cd "$work" && script -qfec "wine '$build_win/glimmerfen.exe'" console.txt > /dev/null) || true
        wineserver -w
    else
        (cd "$work" && "$build/glimmerfen-native" > console.txt 2>&1) || true
    fi
    tr -d '\r' < "$work/console.txt" | sed -n 's/.*Replay: frames 1 to \([0-9]*\) drawn in \([0-9]*\) ms.*/\1 \2/p' | tail -1
}

echo "[replay-bench] $journal, $rounds rounds"
for round in $(seq 1 "$rounds"); do
    for launch in native wine; do
        read -r frames ms < <(run "$launch") || { echo "[replay-bench] $launch: no timing"; continue; }
        awk -v l="$launch" -v r="$round" -v f="$frames" -v m="$ms" \
            'BEGIN { printf "[replay-bench] round %d %-6s %d frames in %d ms: %.1f fps\n", r, l, f, m, f * 1000 / m }'
    done
done
rm -rf "$work"
