#!/usr/bin/env bash
# Brings a Debian 12 machine (as root) to the point where every build and test
# of Glimmerfen runs: native toolchain and libraries (the native program's SDL2,
# OpenGL with Mesa's software driver, glslang, SPIRV-Cross, FreeType and fontconfig
# among them), the mingw-w64 cross toolchain, Wine, Xvfb and the screenshot tools,
# and a static Windows build of Bullet made from Debian's own source package.
#
# Safe to run again: apt is only touched when a package is missing, and the
# Bullet build is skipped while its cache is complete.
#
#   scripts/setup-deps.sh          everything (make test)
#   scripts/setup-deps.sh --game   only what the native game needs to build and run (make run):
#                                  no Wine, mingw-w64, Windows Bullet, GoogleTest or test tools
#
#   GLIMMERFEN_CACHE   where machine-wide caches live (default /var/cache/glimmerfen)
#   GLIMMERFEN_JOBS    parallel build jobs for Bullet (default 2)
set -euo pipefail

CACHE_ROOT=${GLIMMERFEN_CACHE:-/var/cache/glimmerfen}
BULLET_CACHE=$CACHE_ROOT/bullet-mingw
JOBS=${GLIMMERFEN_JOBS:-2}
# CMake's FindBullet asks for all four; the program links what it uses of them.
BULLET_LIBS="LinearMath BulletCollision BulletDynamics BulletSoftBody"
REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TOOLCHAIN=$REPO_ROOT/cmake/mingw-w64.cmake

# The native game (make run). glslang-tools: Debian's glslang CMake package wants its validator.
GAME_PACKAGES=(
    build-essential cmake pkg-config libbullet-dev x11-utils fonts-liberation
    libsdl2-dev libgl-dev libgl1-mesa-dri libglx-mesa0 glslang-dev glslang-tools
    libspirv-cross-c-shared-dev libfreetype-dev libfontconfig-dev
)
# Without a display, make run shows a scripted demo in a private Xvfb and takes a screenshot.
GAME_DEMO_PACKAGES=(xvfb xdotool imagemagick xfonts-base)

PACKAGES=(
    build-essential cmake pkg-config glslang-tools icoutils
    libbullet-dev libgtest-dev libbenchmark-dev googletest
    mingw-w64 clang lld wine wine64 unzip
    xvfb xdotool x11-utils imagemagick fonts-liberation openbox
    libsdl2-dev libgl-dev libgl1-mesa-dri libglx-mesa0 glslang-dev libspirv-cross-c-shared-dev
    libfreetype-dev libfontconfig-dev xfonts-base
    dpkg-dev valgrind clang libclang-rt-14-dev stress-ng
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

# deb-src entries for the archives the machine already installs from, so that
# the Bullet source is exactly the version of the installed libbullet-dev.
ensure_deb_src() {
    if apt-get source --print-uris bullet >/dev/null 2>&1; then
        return
    fi
    log "adding deb-src entries for the configured Debian archive"
    local list=/etc/apt/sources.list.d/glimmerfen-deb-src
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | as_root tee "$list.sources" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        sed -n -e 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list \
            | as_root tee "$list.list" >/dev/null
    else
        echo "no Debian archive configured in /etc/apt" >&2
        exit 1
    fi
    as_root apt-get update -qq
}

bullet_version() {
    dpkg-query -W -f='${Version}' libbullet-dev
}

bullet_cache_ok() {
    local lib
    [ -f "$BULLET_CACHE/VERSION" ] || return 1
    [ "$(cat "$BULLET_CACHE/VERSION")" = "$(bullet_version)" ] || return 1
    [ -f "$BULLET_CACHE/include/bullet/btBulletDynamicsCommon.h" ] || return 1
    [ -f "$BULLET_CACHE/LICENSE.txt" ] || return 1
    for lib in $BULLET_LIBS; do
        [ -f "$BULLET_CACHE/lib/lib$lib.a" ] || return 1
    done
}

build_bullet_for_windows() {
    if bullet_cache_ok; then
        log "Bullet for Windows cached in $BULLET_CACHE ($(cat "$BULLET_CACHE/VERSION"))"
        return
    fi
    ensure_deb_src

    local work
    work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-bullet.XXXXXX")
    chmod 755 "$work"   # apt fetches sources as the _apt user
    BULLET_WORK=$work
    trap 'rm -rf "$BULLET_WORK"' EXIT
    log "fetching Debian's Bullet source ($(bullet_version)) into $work"
    (cd "$work" && apt-get source -qq "bullet=$(bullet_version)" >/dev/null)
    local src
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'bullet-*' | head -n1)
    [ -n "$src" ] || { echo "bullet source not unpacked" >&2; exit 1; }

    log "building $BULLET_LIBS for x86_64-w64-mingw32 (-j$JOBS)"
    cmake -S "$src" -B "$work/build" -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF \
        -DUSE_DOUBLE_PRECISION=OFF \
        -DUSE_GRAPHICAL_BENCHMARK=OFF \
        -DUSE_GLUT=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON \
        -DBUILD_BULLET3=OFF \
        -DBUILD_EXTRAS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_OPENGL3_DEMOS=OFF \
        -DBUILD_UNIT_TESTS=OFF \
        -DBUILD_PYBULLET=OFF \
        -DBUILD_ENET=OFF \
        -DBUILD_CLSOCKET=OFF \
        -DINSTALL_LIBS=OFF >"$work/configure.log" 2>&1 \
        || { cat "$work/configure.log" >&2; exit 1; }
    cmake --build "$work/build" -j "$JOBS" \
        --target $BULLET_LIBS >"$work/build.log" 2>&1 \
        || { tail -n 50 "$work/build.log" >&2; exit 1; }

    # Assemble next to the cache and swap it in at the end, so an interrupted
    # run never leaves a cache that looks complete.
    local stage="$BULLET_CACHE.new"
    as_root rm -rf "$stage"
    as_root mkdir -p "$stage/include/bullet" "$stage/lib"
    (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$stage/include/bullet" \;)
    # The zlib licence travels with the program that links Bullet in.
    as_root cp "$src/LICENSE.txt" "$stage/"
    local lib
    for lib in $BULLET_LIBS; do
        as_root cp "$(find "$work/build" -name "lib$lib.a" | head -n1)" "$stage/lib/"
    done
    bullet_version | as_root tee "$stage/VERSION" >/dev/null
    as_root rm -rf "$BULLET_CACHE"
    as_root mv "$stage" "$BULLET_CACHE"
    log "Bullet for Windows ready in $BULLET_CACHE"
}

if [ "${1:-}" = --game ]; then
    PACKAGES=("${GAME_PACKAGES[@]}")
    if [ -z "${WAYLAND_DISPLAY:-}${DISPLAY:-}" ]; then PACKAGES+=("${GAME_DEMO_PACKAGES[@]}"); fi
    install_packages
    exit 0
fi
install_packages
as_root mkdir -p "$CACHE_ROOT"
build_bullet_for_windows
