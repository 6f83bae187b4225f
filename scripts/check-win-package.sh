#!/usr/bin/env bash
# Checks the Windows zip as a player gets it, without running it (make e2e runs it):
#   - one top-level folder glimmerfen-<version>/ and the files a player needs in it;
#   - the text files for players with Windows line endings;
#   - glimmerfen.exe carrying its manifest (per-monitor DPI awareness, supported Windows
#     versions, asInvoker), its version resource (name, description, the project's version)
#     and its icon, read back from the PE resources with wrestool (icoutils);
#   - every DLL glimmerfen.exe imports that 64-bit Windows 7 SP1 does not have out of the box
#     named in the README (with what brings it);
#   - a release tag on the current commit naming the same version.
#
#   scripts/check-win-package.sh ZIP VERSION
set -euo pipefail
zip=$(realpath "$1")
version=$2
top=glimmerfen-$version
failures=0
fail() { printf '[check-win-package] FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

[ "$(basename "$zip")" = "$top-win64.zip" ] || fail "$zip is not named $top-win64.zip"

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
tops=$(cd "$work" && ls -A)
[ "$tops" = "$top" ] || fail "the zip's top level is '$(echo $tops)', not the one folder $top"
dir=$work/$top

for file in glimmerfen.exe config.ini Shaders/main.hlsl README.txt LICENSE.txt licences/Bullet.txt licences/CORE-MATH.txt \
            licences/mingw-w64-runtime.txt licences/gcc-runtime-library-exception.txt licences/GPL-3.txt; do
    [ -f "$dir/$file" ] || fail "$file is not in the zip"
done

# Every line of a text for players ends in CR LF (a file with none would pass a count of bare LFs).
for file in README.txt LICENSE.txt config.ini licences/*.txt; do
    [ -f "$dir/$file" ] || continue
    lines=$(wc -l < "$dir/$file")
    crlf=$(grep -c $'\r$' "$dir/$file" || true)
    [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "$file: $crlf of $lines lines end in CR LF"
done
grep -q "^Glimmerfen $version"$'\r$' "$dir/README.txt" || fail "README.txt does not start with Glimmerfen $version"

exe=$dir/glimmerfen.exe
if [ -f "$exe" ]; then
    manifest=$(wrestool -x --raw --type=24 --name=1 "$exe" 2>/dev/null || true)
    [ -n "$manifest" ] || fail "glimmerfen.exe has no application manifest"
    for want in '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
                '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
                'level="asInvoker"' \
                '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
                '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
                "version=\"$version.0\""; do
        grep -qF -- "$want" <<<"$manifest" || fail "the manifest lacks $want"
    done
    # Only one manifest: a second (a toolchain's default one) would make Windows refuse to start it.
    manifests=$(wrestool -l --type=24 "$exe" 2>/dev/null | wc -l || true)
    [ "$manifests" -eq 1 ] || fail "glimmerfen.exe has $manifests manifests"

    # The version resource's strings are UTF-16: each key, then its value.
    strings_=$(wrestool -x --raw --type=16 "$exe" 2>/dev/null | strings -el | tr '\n' '|' || true)
    for pair in "ProductName|Glimmerfen" "FileVersion|$version" "ProductVersion|$version" \
                "OriginalFilename|glimmerfen.exe" "FileDescription|Glimmerfen, "; do
        grep -qF -- "|$pair" <<<"|$strings_" || fail "the version resource lacks $pair (has: $strings_)"
    done
    # The numeric version (VS_FIXEDFILEINFO after its signature FEEF04BD): major.minor, patch.0.
    IFS=. read -r major minor patch <<<"$version"
    fixed=$(wrestool -x --raw --type=16 "$exe" 2>/dev/null | od -An -tx1 -v | tr -d ' \n' | grep -o 'bd04effe.\{24\}' || true)
    want_fixed=bd04effe00000100$(printf '%04x%04x%04x%04x' "$minor" "$major" 0 "$patch" \
        | sed -E 's/(..)(..)(..)(..)(..)(..)(..)(..)/\2\1\4\3\6\5\8\7/')
    [ "$fixed" = "$want_fixed" ] || fail "the file version is $fixed, not $want_fixed ($version.0)"

    icons=$(wrestool -x --raw --type=14 "$exe" 2>/dev/null | od -An -tu2 -j4 -N2 2>/dev/null | tr -d ' ' || true)
    [ "${icons:-0}" -ge 4 ] || fail "glimmerfen.exe's icon group has ${icons:-no} images, not 16 to 256 pixels"

    # The oldest Windows the manifest names is 7 SP1: these DLLs come with it (Direct3D 11 and
    # DXGI since SP1). Any other import is a requirement the player has to be told of.
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p')
    [ -n "$imports" ] || fail "glimmerfen.exe imports no DLLs (objdump read nothing)"
    for dll in $imports; do
        case ${dll,,} in
            kernel32.dll|user32.dll|gdi32.dll|shlwapi.dll|msvcrt.dll|d3d11.dll|dxgi.dll|xinput9_1_0.dll) ;;
            *) grep -qiF -- "$dll" "$dir/README.txt" || fail "glimmerfen.exe imports $dll, which Windows 7 lacks and README.txt does not name" ;;
        esac
    done
fi

# A release is its version tagged: a tag on this commit that names another version is a mistake.
if tags=$(git -C "$(dirname "${BASH_SOURCE[0]}")" tag --points-at HEAD 'v*' 2>/dev/null) && [ -n "$tags" ]; then
    grep -qx "v$version" <<<"$tags" || fail "this commit is tagged $(echo $tags), but the project's version is $version"
fi

if [ "$failures" -gt 0 ]; then
    echo "[check-win-package] $failures failure(s) in $zip" >&2
    exit 1
fi
echo "[check-win-package] $zip: one folder $top, CR LF texts, manifest, version $version and icon in glimmerfen.exe"
