#!/usr/bin/env bash
# Replays each build's recorded session (left in BUILD/journals by make e2e and make e2e-native)
# in the builds that did not record it: the native build's under Wine, the Windows build's in the
# native program, and both in the headless program. Prints each verdict. Every build steps the same
# bits, so anything but "all digests match" fails: a difference (exit code 3), a crash, a refused
# journal or a hang.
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
    case $2 in 0) [ -n "$line" ] || status=1 ;; *) status=1 ;; esac
}

for recorded in wine native; do
    [ -f "$journals/$recorded.journal" ] || { echo "[journals] no $recorded.journal (run make e2e and e2e-native)"; status=1; continue; }
    printf '[journal]\nReplay=%s\nPace=max\n' "$journals/$recorded.journal" > "$work/headless-$recorded.ini"
    code=0
    timeout 600 "$build/glimmerfen-headless" "$work/headless-$recorded.ini" > "$work/headless-$recorded.txt" 2>&1 || code=$?
    verdict "the $recorded build's session in the headless program" "$code" "$work/headless-$recorded.txt"
done

. "$repo/scripts/wine-env.sh"
. "$repo/scripts/xvfb-env.sh"
trap 'glimmerfen_xvfb_stop' EXIT
glimmerfen_wine_prepare
glimmerfen_xvfb_start

if [ -f "$journals/native.journal" ]; then
    folder=$work/wine
    mkdir -p "$folder"
    cp -r "$repo/Shaders" "$folder/"
    printf '[display]\nWindowWidth=1440\nWindowHeight=900\nBorderless=1\n[journal]\nReplay=%s\nPace=max\n' \
        "$(winepath -w "$journals/native.journal" 2>/dev/null)" > "$folder/config.ini"
    code=0
    (cd "$folder" && timeout 1200 script -qfec "wine '$build_win/glimmerfen.exe'" console.txt > /dev/null) || code=$?
    verdict "the native build's session in the Windows build under Wine" "$code" "$folder/console.txt"
    wineserver -w
fi

if [ -f "$journals/wine.journal" ]; then
    folder=$work/native
    mkdir -p "$folder"
    cp -r "$repo/Shaders" "$folder/"
    printf '[display]\nWindowWidth=1440\nWindowHeight=900\nBorderless=1\n[journal]\nReplay=%s\nPace=max\n' \
        "$journals/wine.journal" > "$folder/config.ini"
    code=0
    (cd "$folder" && timeout 1200 "$build/glimmerfen-native" > console.txt 2>&1) || code=$?
    verdict "the Windows build's session in the native program" "$code" "$folder/console.txt"
fi

if [ -f "$journals/native.journal" ]; then
    # At its own pace: the native build draws hundreds of frames a second, more than the Windows
    # build under Wine does, so the replay plays as fast as it can and says it is behind; then
    # Escape ends it.
    folder=$work/wine-paced
    mkdir -p "$folder"
    cp -r "$repo/Shaders" "$folder/"
    printf '[display]\nWindowWidth=1440\nWindowHeight=900\nBorderless=1\n[journal]\nReplay=%s\nPace=1\n' \
        "$(winepath -w "$journals/native.journal" 2>/dev/null)" > "$folder/config.ini"
    (cd "$folder" && exec script -qfec "wine '$build_win/glimmerfen.exe'" console.txt > /dev/null) &
    pid=$!
    behind=
    for i in $(seq 1 1200); do
        behind=$(tr -d '\r' < "$folder/console.txt" 2>/dev/null | grep -ao 'Journal: behind at frame [0-9]*' | head -1 || true)
        [ -n "$behind" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    window=$(xdotool search --name '^Glimmerfen$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
    for i in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    wineserver -w
    if [ -n "$behind" ]; then
        echo "[journals] the native build's session at pace 1 under Wine: ${behind#Journal: }"
    else
        echo "[journals] the native build's session at pace 1 under Wine never said it was behind"; status=1
    fi

    # The same replayed frame photographed in both programs: each holds the journal's last frame.
    photograph() {   # launch, folder
        local folder=$2 replay=$journals/native.journal pid
        mkdir -p "$folder"
        cp -r "$repo/Shaders" "$folder/"
        [ "$1" = wine ] && replay=$(winepath -w "$replay" 2>/dev/null)
        printf '[display]\nWindowWidth=1440\nWindowHeight=900\nBorderless=1\n[journal]\nReplay=%s\nPace=max\nHold=1\n' "$replay" > "$folder/config.ini"
        if [ "$1" = wine ]; then
            (cd "$folder" && exec script -qfec "wine '$build_win/glimmerfen.exe'" console.txt > /dev/null) &
        else
            (cd "$folder" && exec "$build/glimmerfen-native" > console.txt 2>&1) &
        fi
        pid=$!
        local i
        for i in $(seq 1 2400); do
            grep -aq "holds its last frame" "$folder/console.txt" 2>/dev/null && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.5
        done
        sleep 1
        import -window root "$folder/held.png"
        local window
        window=$(xdotool search --name '^Glimmerfen$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
        for i in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        [ "$1" = wine ] && wineserver -w
        grep -aq "holds its last frame" "$folder/console.txt"
    }
    # A replay that went another way than the recording does not hold its last frame (it is not
    # the same scene): that already failed above, and there is no common frame to photograph.
    if [ "$status" -ne 0 ]; then
        echo "[journals] a replay differed: no held frames to compare"
    elif photograph native "$work/held-native" && photograph wine "$work/held-wine"; then
        # The scene (left of the input display, above the replay's line in the bottom-left corner,
        # whose text each build draws with its own fonts) and the rest (the input display and the panel).
        for region in "scene (x < 900, y < 860):900x860+0+0" "input display and panel (x >= 900):540x900+900+0"; do
            name=${region%%:*} crop=${region##*:}
            convert "$work/held-native/held.png" -crop "$crop" +repage "$work/native-region.png"
            convert "$work/held-wine/held.png" -crop "$crop" +repage "$work/wine-region.png"
            differ=$(compare -metric AE "$work/native-region.png" "$work/wine-region.png" null: 2>&1 || true)
            [[ $differ =~ ^[0-9]+$ ]] || { echo "[journals] the pictures could not be compared: $differ"; status=1; continue; }
            size=${crop%%+*}
            total=$(( ${size%%x*} * ${size##*x} ))
            awk -v n="$name" -v d="$differ" -v t="$total" \
                'BEGIN { printf "[journals] held frame, native vs Wine, %s: %d of %d pixels differ (%.3f %%)\n", n, d, t, 100 * d / t }'
        done
    else
        echo "[journals] a held replay did not reach its last frame"; status=1
    fi
fi
exit $status
