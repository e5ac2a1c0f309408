#!/usr/bin/env bash
# The libraries the browser build links, made with emscripten from Debian's
# own source packages, of the versions the native build links: zlib and
# libpng (the PNG shots), the Nuked OPL3 core of
# adplug with its CNemuopl wrapper (the FM chip). Fetched with `apt-get
# source` through a private apt configuration (a deb-src entry for the
# machine's archive), so the machine's own sources stay as they are.
#
#   scripts/webdeps.sh DIR    puts include/ and lib/ under DIR; a second run
#                             with the same versions does nothing
set -eu
. "$(dirname "$0")/debsrc.sh"
dir=$(mkdir -p "$1" && cd "$1" && pwd)
export EM_FROZEN_CACHE=1 NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# (libnemuopl holds the Nuked OPL3 core and adplug's CNemuopl around it)
# source package = the binary package whose installed version we match
pkgs=(zlib:zlib1g libpng1.6:libpng16-16 adplug:libadplug-dev)
want="recipe=$(cat "$0" "$(dirname "$0")/debsrc.sh" | sha256sum | cut -c1-12) "  # these scripts: a change builds them again
debsrc_want webdeps
stamp=$dir/built.txt
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$dir/lib/libnemuopl.a" ] &&
   [ -f "$dir/include/adplug/nukedopl.h" ]; then exit 0; fi

# ---- fetch ------------------------------------------------------------------------
debsrc_fetch webdeps

# ---- build ------------------------------------------------------------------------
# The same optimisation as Debian's own build and no fast-math: the browser's
# sound and pictures come out bit for bit as the native ones.
cflags=(-O2 -DNDEBUG)
inc=$dir/include lib=$dir/lib obj=$dir/obj
rm -rf "$inc" "$lib" "$obj"
mkdir -p "$inc/adplug" "$lib" "$obj"
compile() {  # NAME SRCDIR FLAGS... -- FILES...
  local name=$1 src=$2; shift 2
  local fl=() files=()
  while [ "$1" != -- ]; do fl+=("$1"); shift; done
  shift
  mkdir -p "$obj/$name"
  for f in "$@"; do
    local cc=emcc; case $f in *.cpp) cc=em++ ;; esac
    "$cc" "${cflags[@]}" "${fl[@]}" -c "$src/$f" -o "$obj/$name/$(basename "$f").o" &
  done
  wait
  emar rcs "$lib/lib$name.a" "$obj/$name"/*.o
}
z=$(srcdir zlib)
compile z "$z" -DHAVE_UNISTD_H -DHAVE_STDARG_H -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c \
  gzread.c gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$z/zlib.h" "$z/zconf.h" "$inc/"
p=$(srcdir libpng1.6)
cp "$p/scripts/pnglibconf.h.prebuilt" "$inc/pnglibconf.h"
cp "$p/png.h" "$p/pngconf.h" "$inc/"
compile png16 "$p" -I"$inc" -DPNG_ARM_NEON_OPT=0 -- png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c \
  pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
a=$(srcdir adplug)
cp "$a/src/nemuopl.h" "$a/src/opl.h" "$a/src/nukedopl.h" "$inc/adplug/"
compile nemuopl "$a/src" -- nemuopl.cpp nukedopl.c
echo "$want" >"$stamp"
echo "webdeps: built $want"
