#!/usr/bin/env bash
# Draws the program's icon (the player's green box on a dark tile) with ImageMagick and writes the
# files the packages use: packaging/glimmerfen.ico (16 to 256 pixels, linked into the Windows
# program), packaging/icons/glimmerfen-<size>.png (the Linux desktop's hicolor icons, at the sizes
# desktops ask for: 16, 32, 48, 64, 128 and 256 pixels) and packaging/glimmerfen-64.rgba (64 pixels as raw RGBA, built into the native program as its window
# icon). The results are committed; run this again only to change the picture.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-icon.XXXXXX")
trap 'rm -rf "$work"' EXIT
# ImageMagick's own convert, whatever wraps it on the PATH.
im=/usr/bin/convert

"$im" -size 256x256 xc:none \
    -fill '#1b2a3a' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill '#86e08a' -draw 'polygon 128,40 212,88 128,136 44,88' \
    -fill '#46a852' -draw 'polygon 44,88 128,136 128,228 44,180' \
    -fill '#2c7a3a' -draw 'polygon 128,136 212,88 212,180 128,228' \
    -depth 8 "PNG32:$work/256.png"
for size in 16 32 48 64 128; do
    "$im" "$work/256.png" -resize ${size}x${size} -depth 8 "PNG32:$work/$size.png"
done
"$im" "$work/16.png" "$work/32.png" "$work/48.png" "$work/256.png" -depth 8 "$repo/packaging/glimmerfen.ico"
mkdir -p "$repo/packaging/icons"
# Without the time chunks the files only change when the picture does.
for size in 16 32 48 64 128 256; do
    "$im" "$work/$size.png" -define png:exclude-chunks=date,time -depth 8 "PNG32:$repo/packaging/icons/glimmerfen-$size.png"
done
"$im" "$work/256.png" -resize 64x64 -depth 8 "RGBA:$repo/packaging/glimmerfen-64.rgba"
