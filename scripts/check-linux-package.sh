#!/usr/bin/env bash
# The Linux tarball as a player gets it, in a private Xvfb (stopped again by process id, pass or
# fail):
#   - its layout, and a full notice for every library linked into the program, with the full
#     text of each licence a notice names (none may only point to a file on the build machine);
#   - unpacked into an empty folder and started there by its launcher from somewhere else;
#   - installed into a fresh $HOME/.local with the commands of its README (the same as README.md's),
#     then started as ~/.local/bin/glimmerfen and by the Exec line of the installed desktop
#     entry, with a PATH that does not hold ~/.local/bin.
# Each start: its window appears, named for the desktop entry (WM_CLASS) and with an icon, it
# keeps drawing frames, Escape ends it with exit code 0.
#
#   scripts/check-linux-package.sh TARBALL VERSION FRAME_COUNTER
#
# FRAME_COUNTER is the preload library of the native end-to-end tests (one byte per buffer swap);
# the waits are on frames drawn, with generous time-outs that only a hung game reaches.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tarball=$(realpath "$1")
version=$2
counter=$(realpath "$3")
top=glimmerfen-$version
log() { printf '[check-linux-package] %s\n' "$*"; }
die() { printf '[check-linux-package] FAIL: %s\n' "$*" >&2; exit 1; }

[ "$(basename "$tarball")" = "$top-linux-x86_64.tar.gz" ] || die "$tarball is not named $top-linux-x86_64.tar.gz"
[ -f "$counter" ] || die "no frame counter library at $counter"

work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerfen-linux-package.XXXXXX")
game=
. "$repo/scripts/xvfb-env.sh"
cleanup() {
    [ -z "$game" ] || kill "$game" 2>/dev/null || true
    glimmerfen_xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
tops=$(cd "$work/unpacked" && ls -A)
[ "$tops" = "$top" ] || die "the tarball's top level is '$(echo $tops)', not the one folder $top"
dir=$work/unpacked/$top
doc=$dir/share/doc/glimmerfen
for file in bin/glimmerfen libexec/glimmerfen/glimmerfen-native share/glimmerfen/config.ini \
            share/glimmerfen/Shaders/main.hlsl share/applications/glimmerfen.desktop \
            share/icons/hicolor/256x256/apps/glimmerfen.png share/doc/glimmerfen/LICENSE \
            share/doc/glimmerfen/README.txt; do
    [ -f "$dir/$file" ] || die "$file is not in the tarball"
done
[ -x "$dir/bin/glimmerfen" ] || die "bin/glimmerfen is not executable"
entry=$dir/share/applications/glimmerfen.desktop
grep -qx "Exec=glimmerfen" "$entry" || die "the desktop entry does not start glimmerfen"
# Docks match a window to its launcher by this class; the game names its window so.
grep -qx "StartupWMClass=glimmerfen" "$entry" || die "the desktop entry has no StartupWMClass=glimmerfen"

# ---- notices

program=$dir/libexec/glimmerfen/glimmerfen-native
needs=$(bash "$repo/scripts/binary-needs.sh" "$program")
log "the program asks the system for: $(echo $needs)"
# glslang and SPIRV-Tools are only ever linked in, Bullet and CORE-MATH always built in; SPIRV-Cross
# when the program does not ask the system for it.
linked=(glslang spirv-tools bullet core-math)
grep -q '^needed libspirv-cross' <<<"$needs" || linked+=(spirv-cross)
for name in "${linked[@]}"; do
    [ -s "$doc/licences/$name.txt" ] || die "$name is linked into the program, but licences/$name.txt is not in the tarball"
done
# A notice that only points elsewhere leaves the player without the text.
pointing=$(grep -l -r -E '/usr/share/(common-licenses|doc)/' "$doc" || true)
[ -z "$pointing" ] || die "these notices point to files of the build machine: $pointing"
# Every licence named in a notice (Debian's "License:" lines) has its full text beside it: a line
# of the licence's own body, not of its short notice.
full_text() {
    case $1 in
        Apache-2.0) echo 'TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION' ;;
        GPL-2) echo '59 Temple Place|51 Franklin Street|TERMS AND CONDITIONS FOR COPYING, DISTRIBUTION AND MODIFICATION' ;;
        GPL-3) echo 'Version 3, 29 June 2007' ;;
        LGPL-2.1) echo 'Version 2.1, February 1999' ;;
        LGPL-3) echo 'Version 3, 29 June 2007' ;;
        MPL-2.0) echo 'Mozilla Public License Version 2.0' ;;
        *) echo '' ;;
    esac
}
named=$(sed -n 's/^License: *//p' "$doc"/licences/*.txt | tr ' ' '\n' | grep -v -x -E 'or|and|with|' | sort -u)
for licence in $named; do
    marker=$(full_text "$licence")
    [ -n "$marker" ] || continue   # a short licence (BSD, MIT...) is whole in the notice itself
    [ -f "$doc/licences/$licence.txt" ] || die "a notice names $licence, but licences/$licence.txt is not in the tarball"
    grep -q -E "$marker" "$doc/licences/$licence.txt" || die "licences/$licence.txt is not the full text of $licence"
done
# glslang's parser is Bison's output: GPL-3 but for the exception that lets it be linked in.
grep -q 'As a special exception, you may create a larger work that contains' "$doc/licences/glslang.txt" ||
    die "licences/glslang.txt lacks the Bison exception of glslang_tab.cpp"
log "notices: $(cd "$doc/licences" && echo *)"

# Each library the program asks for comes from a package both READMEs tell a player to install,
# unless every Debian system has it (the C and C++ runtimes).
starting=$(awk '/^Starting$/ { on = 1; next } on && /^[A-Z][a-z]+$/ { exit } on' "$doc/README.txt")
download=$(awk '/^## Download and run$/ { on = 1; next } on && /^## / { exit } on' "$repo/README.md")
for library in $(sed -n 's/^needed //p' <<<"$needs"); do
    package=$(dpkg -S "*/x86_64-linux-gnu/$library" 2>/dev/null | cut -d: -f1 | sort -u | head -n1)
    [ -n "$package" ] || die "no Debian package here holds $library, which the program asks for"
    case $package in libc6|libstdc++6|libgcc-s1) continue ;; esac
    grep -q -w -F -- "$package" <<<"$starting" || die "the program needs $library ($package), which README.txt's Starting does not name"
    grep -q -w -F -- "$package" <<<"$download" || die "the program needs $library ($package), which README.md's Download and run does not name"
done
log "the program needs glibc $(sed -n 's/^version libc\.so\.6 GLIBC_//p' <<<"$needs") or later; each other library it asks for is named in both READMEs"

# ---- the README's failure help quotes the program's own texts

# Each quoted text of "When it does not start", joined across line breaks, without the "Error: "
# and "Error code: " that frame it on the terminal and without a result code in parentheses.
quoted=$(awk '/^When it does not start$/ { on = 1; next } on && /^[A-Z][a-z]+$/ { exit } on' "$doc/README.txt" |
    tr '\n' ' ' | tr -s ' ' | grep -o '"[^"]*"' | tr -d '"' |
    sed -e 's/^Error: //' -e 's/^Error code: //' -e 's/ (0x[0-9A-F]*)$//')
[ -n "$quoted" ] || die "README.txt quotes no texts under \"When it does not start\""
texts=$( { strings -n 4 "$program"; strings -n 4 -el "$program"; } )
while IFS= read -r text; do
    grep -q -F -- "$text" <<<"$texts" || die "README.txt quotes \"$text\", which the program never shows"
done <<<"$quoted"
log "the README's failure help quotes $(wc -l <<<"$quoted") texts, each one the program's"

# ---- the ~/.local install, as the README words it

# The lines indented by four spaces after "...in the folder you unpacked the tarball in:".
readme_commands() {
    awk '/unpacked the tarball in:$/ { on = 1; next } on && /^    / { sub(/^    /, ""); print; next } on { exit }' "$1"
}
commands=$(readme_commands "$doc/README.txt")
[ -n "$commands" ] || die "README.txt names no commands for the ~/.local install"
# README.md's block for the same, with <version> as a player fills it in.
markdown=$(awk '/desktop.s menu/ { on = 1 } on && /^  ```sh$/ { code = 1; next } code && /^  ```$/ { exit }
                code { sub(/^  /, ""); print }' "$repo/README.md" | sed "s/<version>/$version/g")
[ "$markdown" = "$commands" ] || die "README.md and README.txt differ on the ~/.local install:
$markdown
---
$commands"
home=$work/home
mkdir "$home"
(cd "$work/unpacked" && HOME=$home bash -euo pipefail -c "$commands") >"$work/install.log" 2>&1 ||
    die "the README's install commands failed: $(cat "$work/install.log")"
installed_entry=$home/.local/share/applications/glimmerfen.desktop
[ -f "$installed_entry" ] || die "the install left no desktop entry in ~/.local/share/applications"
[ -f "$home/.local/share/icons/hicolor/256x256/apps/glimmerfen.png" ] || die "the install left no icon"
exec_line=$(sed -n 's/^Exec=//p' "$installed_entry")
# The field codes (%f, %u...) are the desktop's to fill; Glimmerfen's entry has none.
[[ "$exec_line" != *%* ]] || die "the desktop entry's Exec line has field codes: $exec_line"
log "installed into a fresh \$HOME/.local; the desktop entry runs: $exec_line"

# ---- the runs

glimmerfen_xvfb_start
log "Xvfb on $DISPLAY (pid $GLIMMERFEN_XVFB_PID), unpacked in $dir"

# play LABEL FOLDER COMMAND...: starts COMMAND in FOLDER and checks it through to Escape.
play() {
    local label=$1 folder=$2
    shift 2
    local frames=$work/frames-$RANDOM runlog=$work/run-$RANDOM.log
    (cd "$folder" && exec env LD_PRELOAD="$counter" GLIMMERFEN_FRAME_COUNT="$frames" "$@") >"$runlog" 2>&1 &
    game=$!
    count() { if [ -f "$frames" ]; then stat -c %s "$frames"; else echo 0; fi; }
    # Waits (up to 240 s, polling) until the command succeeds, while the game runs.
    wait_until() {
        local what=$1 i
        shift
        for i in $(seq 1 960); do
            "$@" && return 0
            kill -0 "$game" 2>/dev/null || die "$label: the game ended while waiting for $what: $(cat "$runlog")"
            sleep 0.25
        done
        die "$label: no $what after 240 s: $(cat "$runlog")"
    }
    window=
    find_window() { window=$(xdotool search --onlyvisible --name '^Glimmerfen$' 2>/dev/null | head -n1) && [ -n "$window" ]; }
    wait_until "window titled Glimmerfen" find_window
    # The shipped config.ini asks for 1440 x 900; without it the game would open 800 x 600.
    local width
    width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
    [ "${width:-0}" -gt 1000 ] || die "$label: the window is $width pixels wide: config.ini was not read from share/glimmerfen"
    xprop -id "$window" WM_CLASS | grep -q '"glimmerfen"$' ||
        die "$label: the window's class is not the desktop entry's glimmerfen: $(xprop -id "$window" WM_CLASS)"
    # 64 x 64 pixels: two numbers of size, then one per pixel.
    local icon
    icon=$(xprop -id "$window" -notype 32c _NET_WM_ICON | tr ',' '\n' | wc -l)
    [ "$icon" -ge $((2 + 64 * 64)) ] || die "$label: the window has no 64 x 64 icon (_NET_WM_ICON)"

    first_frames() { [ "$(count)" -ge 5 ]; }
    wait_until "first frames" first_frames
    seen=$(count)
    more_frames() { [ "$(count)" -ge $((seen + 30)) ]; }
    wait_until "further frames after $seen" more_frames
    log "$label: window $window ($width pixels wide, class glimmerfen, with its icon), $(count) frames drawn"

    # Escape again if a press got lost before the window had the keyboard.
    local attempt status=0
    for attempt in 1 2 3 4 5; do
        xdotool windowfocus --sync "$window" keydown Escape 2>/dev/null || true
        sleep 0.4
        xdotool keyup Escape 2>/dev/null || true
        for _ in $(seq 1 60); do kill -0 "$game" 2>/dev/null || break 2; sleep 0.25; done
    done
    kill -0 "$game" 2>/dev/null && die "$label: still running after Escape"
    wait "$game" || status=$?
    game=
    [ "$status" -eq 0 ] || die "$label: exit code $status: $(cat "$runlog")"
}

# Started from an unrelated folder: the launcher has to find the data folder on its own.
play "unpacked bin/glimmerfen" "$work" "$dir/bin/glimmerfen"
play "~/.local/bin/glimmerfen" "$work" env HOME="$home" "$home/.local/bin/glimmerfen"
# As a desktop starts its entries: from the home folder, with the session's PATH, which need not
# hold ~/.local/bin. The Exec line is split on spaces as a desktop does with an entry that quotes
# nothing.
read -r -a exec_words <<<"$exec_line"
play "the desktop entry's Exec line" "$home" env HOME="$home" PATH=/usr/bin:/bin "${exec_words[@]}"
log "$tarball: one folder $top with full notices; started by bin/glimmerfen, by ~/.local/bin/glimmerfen and by the installed desktop entry, frames drawn, Escape ended each with exit code 0"
