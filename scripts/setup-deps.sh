#!/usr/bin/env bash
# Brings a Debian 12 machine (as root) to the point where every build and test
# of Glimmerfen runs: native toolchain and libraries (the native program's SDL2,
# OpenGL with Mesa's software driver, glslang, SPIRV-Cross, FreeType and fontconfig
# among them), the mingw-w64 cross toolchain, Wine, Xvfb and the screenshot tools.
# Bullet is not among them: every build compiles it from third_party/bullet.
#
# Safe to run again: apt is only touched when a package is missing.
#
#   scripts/setup-deps.sh          everything (make test)
#   scripts/setup-deps.sh --game   only what the native game needs to build and run (make run):
#                                  no Wine, mingw-w64, GoogleTest or test tools
#
#   GLIMMERFEN_CACHE   where machine-wide caches live (default /var/cache/glimmerfen)
set -euo pipefail

CACHE_ROOT=${GLIMMERFEN_CACHE:-/var/cache/glimmerfen}
# The native game (make run). glslang-tools: Debian's glslang CMake package wants its validator.
GAME_PACKAGES=(
    build-essential cmake pkg-config x11-utils fonts-liberation
    libsdl2-dev libgl-dev libgl1-mesa-dri libglx-mesa0 glslang-dev glslang-tools
    libspirv-cross-c-shared-dev libfreetype-dev libfontconfig-dev
)
# Without a display, make run shows a scripted demo in a private Xvfb and takes a screenshot.
GAME_DEMO_PACKAGES=(xvfb xdotool imagemagick xfonts-base)

PACKAGES=(
    build-essential cmake pkg-config glslang-tools icoutils
    libgtest-dev libbenchmark-dev googletest libmpfr-dev
    mingw-w64 clang lld wine wine64 unzip
    xvfb xdotool x11-utils imagemagick fonts-liberation openbox
    libsdl2-dev libgl-dev libgl1-mesa-dri libglx-mesa0 glslang-dev libspirv-cross-c-shared-dev
    libfreetype-dev libfontconfig-dev xfonts-base
    dpkg-dev valgrind clang libclang-rt-14-dev stress-ng
    lintian appstream desktop-file-utils
)

log() { printf '[setup-deps] %s\n' "$*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
    local p status
    for p in "${PACKAGES[@]}"; do
        status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
        [ "$status" = installed ] || printf '%s\n' "$p"
    done
}

install_packages() {
    local missing
    mapfile -t missing < <(missing_packages)
    if [ "${#missing[@]}" -eq 0 ]; then
        log "all Debian packages present"
        return
    fi
    log "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "${1:-}" = --game ]; then
    PACKAGES=("${GAME_PACKAGES[@]}")
    if [ -z "${WAYLAND_DISPLAY:-}${DISPLAY:-}" ]; then PACKAGES+=("${GAME_DEMO_PACKAGES[@]}"); fi
    install_packages
    exit 0
fi
install_packages
as_root mkdir -p "$CACHE_ROOT"
