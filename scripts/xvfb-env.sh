# Sourced (not run) by the scripts that need a private X server when there is no display:
#
#   . scripts/xvfb-env.sh
#   glimmerfen_xvfb_start            # exports DISPLAY
#   ...
#   glimmerfen_xvfb_stop             # by process id, pass or fail
#
#   GLIMMERFEN_XVFB_SIZE   screen of the private X server (default 1920x1080x24)

: "${GLIMMERFEN_XVFB_SIZE:=1920x1080x24}"

GLIMMERFEN_XVFB_PID=
GLIMMERFEN_XVFB_DISPLAY=

_glimmerfen_xvfb_log() { printf '[xvfb-env] %s\n' "$*" >&2; }

# Starts a private X server on a display number the server picks itself
# (-displayfd), exports DISPLAY, and remembers the pid for glimmerfen_xvfb_stop.
glimmerfen_xvfb_start() {
    local fifo dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-xvfb.XXXXXX") || return 1
    fifo=$dir/displayfd
    mkfifo "$fifo" || return 1
    Xvfb -displayfd 9 -screen 0 "$GLIMMERFEN_XVFB_SIZE" -nolisten tcp -noreset \
        9>"$fifo" >"$dir/xvfb.log" 2>&1 &
    GLIMMERFEN_XVFB_PID=$!
    local number=
    read -r -t 30 number <"$fifo" || true
    if [ -z "$number" ] || ! kill -0 "$GLIMMERFEN_XVFB_PID" 2>/dev/null; then
        _glimmerfen_xvfb_log "Xvfb did not start: $(cat "$dir/xvfb.log")"
        glimmerfen_xvfb_stop
        rm -rf "$dir"
        return 1
    fi
    rm -rf "$dir"
    GLIMMERFEN_XVFB_DISPLAY=:$number
    export DISPLAY=$GLIMMERFEN_XVFB_DISPLAY
    local i
    for i in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    _glimmerfen_xvfb_log "Xvfb on $DISPLAY does not answer"
    glimmerfen_xvfb_stop
    return 1
}

glimmerfen_xvfb_stop() {
    [ -n "$GLIMMERFEN_XVFB_PID" ] || return 0
    # Whatever must end before the X server does (Wine's helpers) is given the chance.
    if declare -F glimmerfen_wine_settle >/dev/null; then glimmerfen_wine_settle; fi
    kill "$GLIMMERFEN_XVFB_PID" 2>/dev/null
    wait "$GLIMMERFEN_XVFB_PID" 2>/dev/null
    GLIMMERFEN_XVFB_PID=
    GLIMMERFEN_XVFB_DISPLAY=
}
