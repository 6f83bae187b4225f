#!/usr/bin/env bash
# Brings a Debian 12 machine (as root) to the point where every build and test
# of Glimmerfen runs: native toolchain and libraries (the native program's SDL2,
# OpenGL with Mesa's software driver, glslang, SPIRV-Cross, FreeType and fontconfig
# among them), the mingw-w64 and 64-bit ARM cross toolchains, Wine, qemu-user, Xvfb and the
# screenshot tools.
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
    g++-aarch64-linux-gnu qemu-user
)
# The 64-bit ARM build's tests (cmake/aarch64-linux-gnu.cmake) link Debian's arm64 GoogleTest and
# MPFR. They come from the multiarch archive and must be the same Debian revision as the host's
# packages of the same source, so installing them may also upgrade the host's glibc packages.
FOREIGN_ARCH=arm64
PACKAGES+=(libgtest-dev:$FOREIGN_ARCH libmpfr-dev:$FOREIGN_ARCH)

log() { printf '[setup-deps] %s\n' "$*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# A name without ":arch" means the machine's own architecture (or "all"): with a package installed
# for two architectures, dpkg-query answers for both.
missing_packages() {
    local p arch native
    native=$(dpkg --print-architecture)
    for p in "${PACKAGES[@]}"; do
        arch=$native
        [[ $p != *:* ]] || arch=${p#*:}
        dpkg-query -W -f='${Architecture} ${db:Status-Status}\n' "$p" 2>/dev/null |
            grep -qE "^($arch|all) installed$" || printf '%s\n' "$p"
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
    if [ -n "${FOREIGN_ARCH:-}" ] && ! dpkg --print-foreign-architectures | grep -qx "$FOREIGN_ARCH"; then
        as_root dpkg --add-architecture "$FOREIGN_ARCH"
    fi
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "${1:-}" = --game ]; then
    PACKAGES=("${GAME_PACKAGES[@]}") FOREIGN_ARCH=
    if [ -z "${WAYLAND_DISPLAY:-}${DISPLAY:-}" ]; then PACKAGES+=("${GAME_DEMO_PACKAGES[@]}"); fi
    install_packages
    exit 0
fi
install_packages
as_root mkdir -p "$CACHE_ROOT"
