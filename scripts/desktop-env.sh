# Sourced (not run) by the scripts that run the game on a desktop: a window manager (Debian's
# openbox) on the private X server that xvfb-env.sh started, so that windows get title bars, the
# focus moves on Alt+Tab and windows can be minimised, as on a player's desktop.
#
#   . scripts/xvfb-env.sh            # (or wine-env.sh, which sources it)
#   . scripts/desktop-env.sh
#   glimmerfen_xvfb_start
#   glimmerfen_desktop_start         # openbox on $DISPLAY, returns once it manages the screen
#   ...
#   glimmerfen_desktop_stop          # by process id
#
# glimmerfen_e2e_pass_filter selects which end-to-end checks belong to which pass: the Desktop
# suites need the window manager, every other suite runs on the bare X server.

GLIMMERFEN_DESKTOP_PID=

_glimmerfen_desktop_log() { printf '[desktop-env] %s\n' "$*" >&2; }

# Starts openbox with the system's own configuration (a user's ~/.config/openbox would make the
# runs depend on the machine) and waits until it has announced itself on the root window.
glimmerfen_desktop_start() {
    local log=${1:-/dev/null}
    openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$log" 2>&1 &
    GLIMMERFEN_DESKTOP_PID=$!
    local i
    for i in $(seq 1 200); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        kill -0 "$GLIMMERFEN_DESKTOP_PID" 2>/dev/null || break
        sleep 0.1
    done
    _glimmerfen_desktop_log "openbox did not take over $DISPLAY"
    glimmerfen_desktop_stop
    return 1
}

glimmerfen_desktop_stop() {
    [ -n "$GLIMMERFEN_DESKTOP_PID" ] || return 0
    kill "$GLIMMERFEN_DESKTOP_PID" 2>/dev/null || true
    wait "$GLIMMERFEN_DESKTOP_PID" 2>/dev/null || true   # its status is not ours (set -e callers)
    GLIMMERFEN_DESKTOP_PID=
}

# Prints the --gtest_filter argument that runs, of the tests the runner would run with the given
# arguments (a --gtest_filter among them included), those of one pass: "desktop" (the suites
# named Desktop...) or "bare" (all the others). Prints nothing when the pass has no test to run.
glimmerfen_e2e_pass_filter() {
    local pass=$1 runner=$2
    shift 2
    local names
    names=$("$runner" "$@" --gtest_list_tests | awk -v pass="$pass" '
        /^[^ ]/ { suite = $1; next }                   # "Suite." or "Prefix/Suite."
        /^  /   { name = suite $1
                  base = suite; sub(/^.*\//, "", base)
                  desktop = (base ~ /^Desktop/)
                  if ((pass == "desktop") == desktop) { printf "%s%s", sep, name; sep = ":" } }')
    if [ -n "$names" ]; then printf -- '--gtest_filter=%s\n' "$names"; fi
}
