#!/bin/sh
# Packs PNG pictures (quintool icon's, one a size) into a Windows icon file,
# each picture as it is (icons hold PNG images since Windows Vista).
#
#   platform/win/mkico.sh OUT.ico IN.png...
set -eu
out=$1
shift
# le16 N, le32 N: N as little-endian bytes
le16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
# a big-endian 32-bit number at offset OFF of FILE (a PNG's width at 16, height at 20)
be32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }
{
  le16 0; le16 1; le16 $#
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    [ "$(od -An -c -j1 -N3 "$png" | tr -d ' ')" = PNG ] || { echo "mkico: $png is not a PNG" >&2; exit 1; }
    w=$(be32 "$png" 16) h=$(be32 "$png" 20) size=$(wc -c <"$png")
    [ "$w" -le 256 ] && [ "$h" -le 256 ] || { echo "mkico: $png is over 256 pixels" >&2; exit 1; }
    # width, height (0 for 256), no palette, reserved, 1 plane, 32 bits, size, offset
    printf "\\$(printf %03o $((w & 255)))\\$(printf %03o $((h & 255)))\\000\\000"
    le16 1; le16 32; le32 "$size"; le32 "$offset"
    offset=$((offset + size))
  done
  cat "$@"
} >"$out.part"
mv "$out.part" "$out"
