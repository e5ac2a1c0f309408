#!/usr/bin/env bash
# The libraries the Windows build links, cross-compiled with MinGW-w64 from
# Debian's own source packages, of the versions the native build links: SDL2
# (the window, the sound device, the pads), zlib and libpng (the PNG shots),
# the Nuked OPL3 core of adplug with its CNemuopl
# wrapper (the FM chip). Fetched with `apt-get source` through a private apt
# configuration (a deb-src entry for the machine's archive), as
# scripts/webdeps.sh does, so the machine's own sources stay as they are.
# All static: the game is one quintrel.exe needing only the system's DLLs.
#
#   scripts/windeps.sh DIR    puts include/ and lib/ (and SDL2's cmake files)
#                             under DIR; a second run with the same versions
#                             and this same script does nothing
set -eu
. "$(dirname "$0")/debsrc.sh"
dir=$(mkdir -p "$1" && cd "$1" && pwd)
host=x86_64-w64-mingw32
# the POSIX thread model's compilers: std::thread needs it (the win32 one has none)
cc=$host-gcc-posix cxx=$host-g++-posix
command -v "$cxx" >/dev/null || { echo "windeps: no $cxx (scripts/deps.sh win installs it)" >&2; exit 1; }

# source package = the binary package whose installed version we match
pkgs=(zlib:zlib1g libpng1.6:libpng16-16 adplug:libadplug-dev libsdl2:libsdl2-dev)
want="recipe=$(cat "$0" "$(dirname "$0")/debsrc.sh" | sha256sum | cut -c1-12) compiler=$("$cxx" -dumpversion) "  # a change to either builds them again
debsrc_want windeps
stamp=$dir/built.txt
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -f "$dir/lib/libnemuopl.a" ] &&
   [ -f "$dir/lib/libSDL2.a" ] && [ -f "$dir/include/adplug/nukedopl.h" ]; then exit 0; fi

# ---- fetch ------------------------------------------------------------------------
debsrc_fetch windeps

# ---- build ------------------------------------------------------------------------
# The same optimisation as Debian's own build and no fast-math: the sound and
# the pictures come out bit for bit as the native ones.
cflags=(-O2 -DNDEBUG)
inc=$dir/include lib=$dir/lib obj=$dir/obj
rm -rf "$inc" "$lib" "$obj" "$dir/share" "$dir/bin"
mkdir -p "$inc/adplug" "$lib" "$obj"
compile() {  # NAME SRCDIR FLAGS... -- FILES...
  local name=$1 src=$2; shift 2
  local fl=() pids=() f c
  while [ "$1" != -- ]; do fl+=("$1"); shift; done
  shift
  mkdir -p "$obj/$name"
  for f in "$@"; do
    c=$cc; case $f in *.cpp) c=$cxx ;; esac
    "$c" "${cflags[@]}" "${fl[@]}" -c "$src/$f" -o "$obj/$name/$(basename "$f").o" & pids+=($!)
  done
  for c in "${pids[@]}"; do wait "$c" || { echo "windeps: $name did not compile" >&2; exit 1; }; done
  rm -f "$lib/lib$name.a"
  "$host-ar" rcs "$lib/lib$name.a" "$obj/$name"/*.o
}

# SDL2, the longest, by its own configure in the background while the small
# ones compile. Static only; its cmake files name the system libraries it needs.
sdl=$(srcdir libsdl2)
mkdir -p "$obj/sdl2"
(cd "$obj/sdl2" && "$sdl/configure" --host=$host --prefix="$dir" --disable-shared --enable-static \
   CC=$cc CFLAGS="${cflags[*]}" >configure.log 2>&1 &&
 make -j"$(nproc)" >make.log 2>&1 && make install >install.log 2>&1) &
sdlpid=$!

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

if ! wait $sdlpid; then
  for f in configure make install; do [ -f "$obj/sdl2/$f.log" ] && tail -30 "$obj/sdl2/$f.log" >&2; done
  echo "windeps: SDL2 did not build (its logs are in $obj/sdl2/)" >&2
  exit 1
fi
echo "$want" >"$stamp"
echo "windeps: built $want"
