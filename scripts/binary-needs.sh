#!/usr/bin/env bash
# What a Linux program asks of the system it runs on, read from its ELF headers (objdump -p):
# the shared libraries it names (NEEDED) and, for each library whose symbols it takes by version,
# the highest version it asks for of each kind (glibc's GLIBC_2.34; libstdc++'s GLIBCXX_3.4.30
# and CXXABI_1.3.13). One line each, for checking against the systems the README names:
#   needed libSDL2-2.0.so.0
#   version libc.so.6 GLIBC_2.34
#
#   scripts/binary-needs.sh PROGRAM
set -euo pipefail
program=$1
[ -f "$program" ] || { echo "binary-needs: no file $program" >&2; exit 1; }
headers=$(objdump -p "$program")
awk '$1 == "NEEDED" { print "needed", $2 }' <<<"$headers"
# Version References: "required from libc.so.6:" then one line per version, e.g.
# "0x06969194 0x00 07 GLIBC_2.14"; the highest of each library by version order.
awk '/^Version References:/ { refs = 1; next }
     refs && /^  required from / { library = $3; sub(/:$/, "", library); next }
     refs && NF == 4 && $4 ~ /_[0-9]/ { kind = $4; sub(/_[0-9].*$/, "", kind); print library, kind, $4 }
     refs && NF == 0 { refs = 0 }' <<<"$headers" |
    sort -k1,2 -k3,3V | awk '{ last[$1 " " $2] = $3 } END { for (k in last) { split(k, p, " "); print "version", p[1], last[k] } }' |
    sort
