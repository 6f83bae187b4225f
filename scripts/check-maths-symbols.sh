#!/usr/bin/env bash
# Fails when the program, Bullet or the maths library calls a C library transcendental function:
# those round differently in each C runtime, and the builds must compute the same bits.
# sqrt and fmod are exact by IEEE 754 and stay allowed.
#
#   scripts/check-maths-symbols.sh NM BUILD     e.g. nm build, x86_64-w64-mingw32-nm build-win
set -euo pipefail
nm_tool=$1
build=$2
libraries=("$build/libglimmerfen_program.a" "$build/third_party/bullet/libbullet.a" "$build/maths/libglimmerfen_maths.a")
forbidden='^(sin|cos|tan|asin|acos|atan|atan2|exp|log|pow|sincos)[fl]?$'
status=0
for library in "${libraries[@]}"; do
    [ -f "$library" ] || { echo "[maths] $library is missing"; exit 1; }
    found=$("$nm_tool" -A --undefined-only "$library" | awk '{ print $NF, $1 }' | grep -E "${forbidden%$}( |$)" || true)
    found=$(printf '%s\n' "$found" | awk -v re="$forbidden" '$1 ~ re' | sed 's/:$//')
    if [ -n "$found" ]; then
        echo "[maths] $(basename "$library") calls the C library's transcendental functions:"
        printf '    %s\n' "$found"
        status=1
    fi
done
[ $status -eq 0 ] && echo "[maths] no C library transcendental function in the program, Bullet or the maths library ($build)"
exit $status
