# The scripted demo both run scripts show when there is no display: in a private Xvfb (stopped
# again by process id), a short walk, a screenshot, then Escape.
#
#   . scripts/run-demo.sh; glimmerfen_run_demo SCREENSHOT COMMAND [ARGUMENTS...]
. "$(dirname "${BASH_SOURCE[0]}")/xvfb-env.sh"

glimmerfen_run_demo() {
    local shot=$1 game window=
    shift
    trap glimmerfen_xvfb_stop EXIT
    glimmerfen_xvfb_start
    echo "[run] no display: scripted demo in Xvfb on $DISPLAY"
    "$@" &
    game=$!
    for _ in $(seq 1 240); do
        window=$(xdotool search --onlyvisible --name '^Glimmerfen$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
        kill -0 "$game" 2>/dev/null || break
        sleep 0.25
    done
    if [ -z "$window" ]; then
        echo "[run] the game window did not appear" >&2
        kill "$game" 2>/dev/null || true
        return 1
    fi
    xdotool windowfocus --sync "$window" mousemove --window "$window" 100 100
    sleep 4                                   # the cubes drop in
    xdotool keydown w; sleep 1.5; xdotool keyup w
    xdotool keydown d; sleep 1; xdotool keyup d
    xdotool key F7; sleep 1.5                 # physics debug view on for the picture
    import -silent -window root "$shot"
    echo "[run] screenshot: $shot"
    for _ in 1 2 3 4 5; do
        xdotool windowfocus --sync "$window" keydown Escape; sleep 0.4; xdotool keyup Escape
        for _ in $(seq 1 40); do kill -0 "$game" 2>/dev/null || break 2; sleep 0.25; done
    done
    if kill -0 "$game" 2>/dev/null; then
        echo "[run] the game did not end on Escape" >&2
        kill "$game"
        return 1
    fi
    wait "$game" && echo "[run] the game ended with exit code 0"
}
