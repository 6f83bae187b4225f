#!/usr/bin/env bash
# Replays each build's recorded session (left in BUILD/journals by make e2e and make e2e-native)
# in the builds that did not record it: the native build's under Wine, and both in the headless
# program. Prints each verdict. A difference (exit code 3) is a finding for the notes, not a
# failure; a crash, a refused journal or a hang fails.
#
#   scripts/journals-across.sh BUILD_WIN BUILD
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_win=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
journals=$build/journals
work=$journals/across
rm -rf "$work"
mkdir -p "$work"

status=0
verdict() {   # name, exit code, console file
    local line
    line=$(tr -d '\r' < "$3" | grep -ao 'Replay: [^[:cntrl:]]*' | tail -1 || true)
    echo "[journals] $1: exit code $2, ${line:-no verdict}"
    case $2 in 0|3) [ -n "$line" ] || status=1 ;; *) status=1 ;; esac
}

for recorded in wine native; do
    [ -f "$journals/$recorded.journal" ] || { echo "[journals] no $recorded.journal (run make e2e and e2e-native)"; status=1; continue; }
    printf '[journal]\nReplay=%s\n' "$journals/$recorded.journal" > "$work/headless-$recorded.ini"
    code=0
    timeout 600 "$build/glimmerfen-headless" "$work/headless-$recorded.ini" > "$work/headless-$recorded.txt" 2>&1 || code=$?
    verdict "the $recorded build's session in the headless program" "$code" "$work/headless-$recorded.txt"
done

if [ -f "$journals/native.journal" ]; then
    . "$repo/scripts/wine-env.sh"
    . "$repo/scripts/xvfb-env.sh"
    trap 'glimmerfen_xvfb_stop' EXIT
    glimmerfen_wine_prepare
    glimmerfen_xvfb_start
    folder=$work/wine
    mkdir -p "$folder"
    cp -r "$repo/Shaders" "$folder/"
    printf '[display]\nWindowWidth=1440\nWindowHeight=900\nBorderless=1\n[journal]\nReplay=%s\n' \
        "$(winepath -w "$journals/native.journal" 2>/dev/null)" > "$folder/config.ini"
    code=0
    (cd "$folder" && timeout 600 script -qfec "wine '$build_win/glimmerfen.exe'" console.txt > /dev/null) || code=$?
    verdict "the native build's session in the Windows build under Wine" "$code" "$folder/console.txt"
    wineserver -k 2>/dev/null || true
fi
exit $status
