# Sourced (not run) by the scripts that start the Windows program under Wine:
#
#   . scripts/wine-env.sh
#   glimmerfen_wine_prepare          # once per machine, later calls are instant
#   glimmerfen_xvfb_start            # only when there is no display to use
#   ... wine ./glimmerfen.exe ...
#   glimmerfen_xvfb_stop
#
# The Wine prefix lives in a cache folder outside the repository: creating one
# takes several seconds, and a prefix inside the tree would end up in git.
#
#   GLIMMERFEN_CACHE       machine-wide cache folder (default /var/cache/glimmerfen)
#   GLIMMERFEN_WINEPREFIX  the prefix to use (default $GLIMMERFEN_CACHE/wineprefix)
#   GLIMMERFEN_XVFB_SIZE   screen of the private X server (see xvfb-env.sh)

: "${GLIMMERFEN_CACHE:=/var/cache/glimmerfen}"
: "${GLIMMERFEN_WINEPREFIX:=$GLIMMERFEN_CACHE/wineprefix}"

export WINEPREFIX=$GLIMMERFEN_WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=-all
# Without a GPU, Wine's Direct3D runs on Mesa's llvmpipe. Its rasterizer threads race the
# process exit: about one run in seven ended in a segmentation fault (exit status 139) after
# the game had returned 0. Rasterising on the calling thread removes the race.
export LP_NUM_THREADS=0
# No Mono or Gecko: the program needs neither, and without these overrides a
# fresh prefix stops to offer downloading them.
export WINEDLLOVERRIDES="mscoree,mshtml="

. "$(dirname "${BASH_SOURCE[0]}")/xvfb-env.sh"

_glimmerfen_log() { printf '[wine-env] %s\n' "$*" >&2; }

# Creates the prefix and the font replacements once. A stamp file marks a
# finished prefix, and a lock keeps two scripts from building it at the same time.
glimmerfen_wine_prepare() {
    local stamp=$WINEPREFIX/.glimmerfen-ready
    [ -f "$stamp" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")" || return 1
    (
        flock 9
        [ -f "$stamp" ] && exit 0
        _glimmerfen_log "creating Wine prefix $WINEPREFIX"
        # No display needed (or wanted) while the prefix is made.
        DISPLAY= wineboot --init >/dev/null 2>&1 || exit 1
        # The program asks for the families "Arial" and "Courier". Debian's
        # Wine has neither, and the text renderer then takes the Liberation
        # fonts, metric-compatible stand-ins, itself (what a player's fresh
        # prefix does: the Package checks run one). Named as replacements, the
        # families exist under their own names, as on Windows, for the other runs.
        local key='HKCU\Software\Wine\Fonts\Replacements'
        DISPLAY= wine reg add "$key" /v Arial /t REG_SZ /d 'Liberation Sans' /f >/dev/null 2>&1 || exit 1
        DISPLAY= wine reg add "$key" /v Courier /t REG_SZ /d 'Liberation Mono' /f >/dev/null 2>&1 || exit 1
        # The registry is only flushed to disk when the server ends.
        wineserver -w
        touch "$stamp"
        _glimmerfen_log "Wine prefix ready"
    ) 9>"$WINEPREFIX.lock"
}

# Wine's helper processes (explorer, services) outlive the program by a few
# seconds; letting them end before the X server goes keeps them from dying
# with "X connection broken". Bounded, since another run may share the prefix.
glimmerfen_wine_settle() {
    timeout 20 wineserver -w 2>/dev/null || true
}
