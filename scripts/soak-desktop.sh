#!/usr/bin/env bash
# A soak of each real program on a desktop: the Windows build under Wine, then the native build,
# each for MINUTES minutes in a private Xvfb with the openbox window manager, driven by seeded
# random input from xdotool (keys, both mouse buttons, motion, wheel, Alt+Tab, minimise and
# restore, the focus to another window and back; never Escape). Every minute it reports the
# program's memory (resident set from /proc) and the frames drawn. It fails when the program
# ends before the time is up or ends with a nonzero code, when no frame comes for 10 seconds,
# and when the memory grows by more than 1 MiB after minute GROWTH_FROM (0: not checked).
#
#   scripts/soak-desktop.sh BUILD_WIN BUILD_NATIVE [MINUTES [SEED [GROWTH_FROM]]]
#
# Defaults: 30 minutes, a new seed (printed, to repeat a run), growth measured from minute 5. Logs stay in BUILD_WIN/soak-desktop/
# and BUILD_NATIVE/soak-desktop/.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_win=$(cd "$1" && pwd)
build_native=$(cd "$2" && pwd)
minutes=${3:-30}
seed=${4:-}
[ -n "$seed" ] || seed=$(( $(od -An -N2 -tu2 /dev/urandom) ))
growth_from=${5:-5}
hang_seconds=10
growth_limit_kib=1024

. "$repo/scripts/wine-env.sh"
. "$repo/scripts/desktop-env.sh"

game_pid=
driver_pid=
other_pid=
# Ends what this script started, by process id; the statuses of those ended here are not ours.
stop() { [ -z "$1" ] || { kill -- "$1" 2>/dev/null; wait "${1#-}" 2>/dev/null; } || true; }
stop_all() {
    stop "$driver_pid"; driver_pid=
    [ -z "$game_pid" ] || stop -"$game_pid"; game_pid=
    stop "$other_pid"; other_pid=
    glimmerfen_desktop_stop
    glimmerfen_xvfb_stop
}
trap stop_all EXIT

log() { printf '[soak-desktop] %s\n' "$*"; }

# The keys a player uses (no Escape: it would end the game).
keys=(w a s d space Shift_L r F7 comma period)

# Seeded random input, run beside the monitor until it is stopped. Clicks are made only with the
# pointer on the game's window: on the bare desktop a right click opens openbox's own menu.
drive() {
    local game=$1 other=$2
    set +e   # a step that fails (a window gone for a moment) is no reason to stop
    RANDOM=$seed
    local k b dx dy i
    while true; do
        case $((RANDOM % 20)) in
        0|1|2|3|4|5)   # a key or two, held a while
            echo keys
            k=${keys[RANDOM % ${#keys[@]}]}
            xdotool keydown "$k"
            if ((RANDOM % 3 == 0)); then
                xdotool keydown w sleep 0.$((RANDOM % 9 + 1)) keyup w
            fi
            sleep 0.$((RANDOM % 9 + 1))
            xdotool keyup "$k" ;;
        6|7|8)         # motion
            echo motion
            for i in $(seq $((RANDOM % 10 + 1))); do
                dx=$((RANDOM % 81 - 40)) dy=$((RANDOM % 81 - 40))
                xdotool mousemove_relative -- "$dx" "$dy"
            done ;;
        9|10)          # a button held, with motion
            echo button
            b=$((RANDOM % 2 ? 1 : 3))
            xdotool mousemove --window "$game" $((RANDOM % 800 + 200)) $((RANDOM % 500 + 200))
            xdotool mousedown "$b"
            xdotool mousemove_relative -- $((RANDOM % 61 - 30)) $((RANDOM % 61 - 30))
            sleep 0.$((RANDOM % 9 + 1))
            xdotool mouseup "$b" ;;
        11|12)         # wheel
            echo wheel
            xdotool mousemove --window "$game" $((RANDOM % 800 + 200)) $((RANDOM % 500 + 200))
            xdotool click --repeat $((RANDOM % 5 + 1)) $((RANDOM % 2 ? 4 : 5)) ;;
        13|14)         # Alt+Tab away with a key and a button held, let go there, Alt+Tab back
            echo alt-tab
            k=${keys[RANDOM % ${#keys[@]}]}
            xdotool mousemove --window "$game" $((RANDOM % 800 + 200)) $((RANDOM % 500 + 200))
            xdotool keydown "$k" mousedown 3
            sleep 0.$((RANDOM % 5 + 1))
            xdotool key alt+Tab
            sleep 0.$((RANDOM % 9 + 1))
            xdotool keyup "$k" mouseup 3
            sleep 0.$((RANDOM % 9 + 1))
            xdotool key alt+Tab ;;
        15|16)         # minimise and restore
            echo minimise
            xdotool windowminimize "$game"
            sleep $((RANDOM % 3)).$((RANDOM % 10))
            xdotool windowactivate "$game" ;;
        17|18)         # the focus to the other window and back, motion while away
            echo other-window
            xdotool windowactivate "$other"
            xdotool mousemove_relative -- $((RANDOM % 41 - 20)) $((RANDOM % 41 - 20))
            sleep 0.$((RANDOM % 9 + 1))
            xdotool windowactivate "$game" ;;
        19)            # a burst of taps
            echo taps
            for i in $(seq $((RANDOM % 20 + 1))); do
                xdotool key "${keys[RANDOM % ${#keys[@]}]}"
            done ;;
        esac
        # Whatever happened, the game gets the focus back before the next step.
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$game" ] || xdotool windowactivate "$game"
        sleep 0.$((RANDOM % 3))
    done
}

# The Windows process under Wine: the process of the run whose command line names the program.
windows_pid() {
    local p
    for p in $(pgrep -g "$game_pid"); do
        if tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -qi 'glimmerfen\.exe'; then
            echo "$p"
            return
        fi
    done
}

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true; }

# soak NAME FOLDER FRAME_COUNT_COMMAND PROGRAM...: the program runs in FOLDER (config.ini and
# Shaders prepared there); FRAME_COUNT_COMMAND prints the frames drawn so far.
soak() {
    local name=$1 folder=$2 count=$3
    shift 3
    local failed=0
    log "$name: $minutes minutes, seed $seed"
    (cd "$folder" && exec setsid "$@") >"$folder/program.log" 2>&1 &
    game_pid=$!

    local game= i
    for i in $(seq 1 600); do
        game=$(xdotool search --onlyvisible --name '^Glimmerfen$' 2>/dev/null | head -n1 || true)
        [ -n "$game" ] && break
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$game" ]; then
        log "$name: FAIL no window; log: $folder/program.log"
        return 1
    fi
    xdotool windowactivate --sync "$game"
    local pid=$game_pid
    if [ "$name" = windows ]; then
        for i in $(seq 1 100); do pid=$(windows_pid); [ -n "$pid" ] && break; sleep 0.1; done
    fi
    log "$name: window $game, process $pid"

    drive "$game" "$other" >"$folder/driver.log" 2>&1 &
    driver_pid=$!

    local start=$SECONDS end=$((SECONDS + 60 * minutes)) frames=0 last_frames=0 last_progress=$SECONDS
    local minute=0 rss baseline= peak=0 previous_minute_frames=0
    while [ $SECONDS -lt $end ]; do
        sleep 1
        if ! kill -0 "$pid" 2>/dev/null; then
            log "$name: FAIL the program ended after $((SECONDS - start)) s"
            failed=1
            break
        fi
        frames=$($count)
        if [ "$frames" -ne "$last_frames" ]; then
            last_frames=$frames
            last_progress=$SECONDS
        elif [ $((SECONDS - last_progress)) -ge $hang_seconds ]; then
            log "$name: FAIL no frame for $hang_seconds s (at frame $frames, $((SECONDS - start)) s in)"
            xdotool getactivewindow getwindowname >"$folder/hang-active-window.txt" 2>&1 || true
            import -silent -window root "$folder/hang.png" 2>/dev/null || true
            failed=1
            break
        fi
        if [ $((SECONDS - start)) -ge $((60 * (minute + 1))) ]; then
            minute=$((minute + 1))
            rss=$(rss_kib "$pid")
            [ "$minute" -eq "$growth_from" ] && baseline=$rss
            [ -z "$baseline" ] || [ "$rss" -le "$peak" ] || peak=$rss
            log "$name: minute $minute: RSS $rss KiB, frames $frames (+$((frames - previous_minute_frames)))"
            previous_minute_frames=$frames
        fi
    done

    stop "$driver_pid"; driver_pid=
    log "$name: input steps: $(sort "$folder/driver.log" | uniq -c | awk '{ printf "%s%s %s", sep, $1, $2; sep = ", " }')"
    # Nothing stays pressed on the X server for the close or the next program.
    xdotool keyup "${keys[@]}" Alt_L mouseup 1 mouseup 3 2>/dev/null || true

    if [ "$failed" -eq 0 ] && [ -n "$baseline" ]; then
        log "$name: RSS at minute $growth_from $baseline KiB, highest after it $peak KiB (+$((peak - baseline)) KiB)"
        if [ $((peak - baseline)) -gt $growth_limit_kib ]; then
            log "$name: FAIL memory grew by more than $growth_limit_kib KiB"
            failed=1
        fi
    fi

    # Closed as a player closes it (openbox's Alt+F4 asks the window to close), it ends with 0.
    if kill -0 "$game_pid" 2>/dev/null; then
        xdotool windowactivate --sync "$game" 2>/dev/null || true
        xdotool key alt+F4
        for i in $(seq 1 300); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.2; done
    fi
    local code=0
    if kill -0 "$game_pid" 2>/dev/null; then
        log "$name: FAIL still running after Alt+F4"
        failed=1
        kill -- -"$game_pid" 2>/dev/null
    fi
    wait "$game_pid" || code=$?
    game_pid=
    if [ "$code" -ne 0 ]; then
        log "$name: FAIL exit code $code; log: $folder/program.log"
        failed=1
    fi
    log "$name: $([ $failed -eq 0 ] && echo PASS || echo FAIL): $frames frames in $((SECONDS - start)) s, exit code $code"
    return $failed
}

prepare_folder() {
    rm -rf "$1"
    mkdir -p "$1/Shaders"
    cp "$repo"/Shaders/* "$1/Shaders/"
    cat >"$1/config.ini" <<'EOF'
[display]
WindowWidth=1440
WindowHeight=900
WindowX=0
WindowY=0
Borderless=1
[game]
Debug=0
EOF
}

glimmerfen_wine_prepare
glimmerfen_xvfb_start
glimmerfen_desktop_start
log "Xvfb on $DISPLAY with openbox"
xmessage -title Other -geometry +1500+200 "another program" &
other_pid=$!
for i in $(seq 1 100); do
    other=$(xdotool search --onlyvisible --name '^Other$' 2>/dev/null | head -n1 || true)
    [ -n "$other" ] && break
    sleep 0.1
done

status=0
win_folder=$build_win/soak-desktop
prepare_folder "$win_folder"
count_presents() { grep -c swapchain_Present "$win_folder/program.log" || true; }
# Wine traces every Present under its dxgi channel: the log counts the frames.
soak windows "$win_folder" count_presents env WINEDEBUG=-all,+dxgi wine "$build_win/glimmerfen.exe" || status=1

native_folder=$build_native/soak-desktop
prepare_folder "$native_folder"
count_swaps() { stat -c %s "$native_folder/frames" 2>/dev/null || echo 0; }
# The frame counter library (tests/e2e/frame-counter) appends a byte per buffer swap.
soak native "$native_folder" count_swaps env LD_PRELOAD="$build_native/libglimmerfen_frame_counter.so" \
    GLIMMERFEN_FRAME_COUNT="$native_folder/frames" "$build_native/glimmerfen-native" || status=1
exit $status
