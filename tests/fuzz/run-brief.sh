#!/usr/bin/env bash
# Builds the fuzz targets of the file readers and the script parser with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer into build-fuzz/ and runs each one briefly
# (FUZZ_SECONDS, 12 by default), the targets side by side, as many at once as
# there are cores. Fails on any finding.
# FUZZ_SECONDS=60 tests/fuzz/run-brief.sh for a longer run; FUZZ_OUT=DIR builds
# elsewhere than build-fuzz/.
set -eu
cd "$(dirname "$0")/../.."
out=${FUZZ_OUT:-build-fuzz}
secs=${FUZZ_SECONDS:-12}
cxx=${FUZZ_CXX:-clang++-14}
command -v "$cxx" >/dev/null || cxx=clang++
flags=(-std=c++17 -O1 -g -I. -fno-omit-frame-pointer -fno-sanitize-recover=all)
cores=$(nproc)
mkdir -p "$out/obj"

# together CMD...: runs each line of standard input as "CMD LINE" in the
# background, at most $cores at a time; fails when any of them failed.
together() {
  local pids=() bad=0 item p
  while read -r item; do
    "$@" "$item" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$cores" ]; then
      wait "${pids[0]}" || bad=1
      pids=("${pids[@]:1}")
    fi
  done
  for p in "${pids[@]}"; do wait "$p" || bad=1; done
  return $bad
}

compile() {  # one object of the readers' library, when its source or a header is newer
  local src=$1 obj="$out/obj/$(basename "$1" .cpp).o"
  if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find gfx platform/pc.h tests/fuzz game/highscore.h platform/host/script.h platform/host/replayfile.h platform/machine platform/host/gamepad.h server/upload.h -newer "$obj" -name '*.h' 2>/dev/null)" ]; then
    "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link,address,undefined -c "$src" -o "$obj"
  fi
}
objsrc=(gfx/*.cpp game/hsfile.cpp platform/host/script.cpp platform/host/scripthost.cpp platform/host/padmap.cpp
        platform/host/replayfile.cpp
        platform/os/posix.cpp tests/fuzz/fuzzpc.cpp server/upload.cpp)
objs=()
for src in "${objsrc[@]}"; do objs+=("$out/obj/$(basename "$src" .cpp).o"); done
printf '%s\n' "${objsrc[@]}" | together compile

seeds() {  # a few valid inputs to start from
  local d=$1 t=$2
  mkdir -p "$d"
  case $t in
    fuzz_gd) printf '\000\006\006' >"$d/hdr"; head -c 144 /dev/zero | tr '\0' '\7' >>"$d/hdr"
             printf '\000\001\001abcd' >"$d/small"; printf '\001' >"$d/bad" ;;
    fuzz_pal) head -c 768 /dev/zero | tr '\0' '\77' >"$d/full"; printf 'abc' >"$d/short" ;;
    fuzz_swap) printf '\240\000' >"$d/a"; head -c 64000 /dev/zero | tr '\0' '\7' >>"$d/a"; printf '\377\377xyz' >"$d/b" ;;
    fuzz_resindex) printf '146 0 pic\n768 3 pal\n' >"$d/a"; printf '1 2 a\n3 4 pic' >"$d/b" ;;
    fuzz_scores) head -c 170 /dev/zero | tr '\0' 'A' >"$d/full"; printf 'Quin-Wimp!\000\001\002\003\004\005-' >"$d/one" ;;
    fuzz_script) printf '# c\n10 key space\n11 key f1\n12 text hi # c\n13 mouse 639 199\n14 down 3\n15 up 1\n16 shot a.png\n17 dump d.txt\n18 quit\n' >"$d/a"
                 printf '5 key #\n6 text a#b\n7 key left\n' >"$d/b"
                 printf '1 pad leftx -32768\n2 padbutton dpup 1\n3 screenshot\n' >"$d/c" ;;
    fuzz_resentry) printf '\000\006\006' >"$d/a"; seq 1 300 >>"$d/a" ;;
    fuzz_replay) printf '# replay version=quintrel 1.0.0\n# replay data=0123456789abcdef\n# replay seed=7\n# replay arg=!\n# replay arg=a%%25b%%0A\n# replay env=BLASTER=A220 D1\n# replay nomouse=1\n# replay scores=51756e00ff\n150 key space\n160 text ab\n# replay end=900\n# replay exit=0\n# replay result=score=10 level=1 shots=2 hits=1 name=AB\n' >"$d/a"
                 printf '# replay version=v\n# replay data=ffffffffffffffff\n# replay seed=4294967295\n# replay scores=none\n5 mouse 639 199\n' >"$d/b" ;;
    fuzz_upload) printf '# replay version=quintrel 1.0.0\n# replay data=0123456789abcdef\n# replay seed=7\n150 key space\n# replay end=900\n# replay exit=0\n# replay result=score=10 level=1 shots=2 hits=1 name=AB\n' >"$d/a"
                 printf 'boot\nscore=12340 level=3 shots=210 hits=96 ticks=5 name=NAME\n' >"$d/b"; printf '4294967295' >"$d/c" ;;
  esac
}

fuzz() {  # builds one target and runs it; its log in build-fuzz/TARGET.log
  local src=$1 t
  t=$(basename "$src" .cpp)
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined "$src" "${objs[@]}" -o "$out/$t"
  seeds "$out/corpus-$t" "$t"
  echo "fuzzing $t for ${secs}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$out/$t" -max_total_time="$secs" -print_final_stats=1 -artifact_prefix="$out/$t-" \
    "$out/corpus-$t" 2>"$out/$t.log"; then
    tail -40 "$out/$t.log"
    echo "fuzz target $t found a fault"
    return 1
  fi
  echo "$t: $(grep -E '^stat::number_of_executed_units' "$out/$t.log" || true)"
}
printf '%s\n' tests/fuzz/fuzz_*.cpp tests/server/fuzz_upload.cpp | together fuzz
echo "fuzz targets clean"
