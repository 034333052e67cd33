#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) and runs each for a bounded time on a
# copy of its seed corpus. Exits non-zero when a target finds a fault.
#   tests/fuzz/fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR]
# BUILD_DIR (default build) is a configured CMake build directory: its
# core_sources.txt lists the engine sources the targets are linked with.
# The targets and their logs go to BUILD_DIR-fuzz. The engine sources are
# compiled once (FUZZ_JOBS at a time, 4 by default) and linked into each
# target. A target is linked with -Wl,--wrap=SYMBOL for each name
# "__wrap_SYMBOL" in its source and in the tests/fuzz headers it includes.
set -eu
seconds=${1:-20}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$root/build}
if [ ! -f "$build/core_sources.txt" ]; then
  echo "fuzz.sh: $build/core_sources.txt not found; configure first: cmake -S $root -B $build" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
out=$build-fuzz
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++}
# The attack tables are computed by the compiler: clang needs more constant-
# evaluation steps for them than it allows by default.
flags="-std=c++20 -g -O2 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -I$root/src"
rm -rf "$out/obj"
mkdir -p "$out/obj"
echo "== compiling the engine sources"
# Each source becomes obj/DIR_NAME.o (board/hash.cpp: obj/board_hash.o).
# shellcheck disable=SC2016,SC2086
tr ' ' '\n' < "$build/core_sources.txt" | grep . | xargs -P "${FUZZ_JOBS:-4}" -I{} sh -c \
  'objects=$1 source=$2; shift 2; name=${source##*/src/}; "$@" -c "$source" -o "$objects/$(echo "${name%.cpp}" | tr / _).o"' \
  sh "$out/obj" {} $cxx $flags
objects=$(ls "$out"/obj/*.o)
status=0
for target in "$root"/tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$target" .cpp)
  corpus_name=${name#fuzz_}
  echo "== $name: building"
  headers=$(sed -n 's/^#include "\([^"/]*\)"$/\1/p' "$target" | while read -r header; do
    if [ -f "$root/tests/fuzz/$header" ]; then echo "$root/tests/fuzz/$header"; fi
  done)
  # shellcheck disable=SC2086
  wraps=$(grep -oh '__wrap_[A-Za-z0-9_]\+' "$target" $headers | sort -u | sed 's/^__wrap_/-Wl,--wrap=/')
  # shellcheck disable=SC2086
  $cxx $flags $objects "$target" $wraps -o "$out/$name"
  work=$(mktemp -d)
  cp -r "$root/tests/fuzz/corpus/$corpus_name/." "$work/" 2>/dev/null || true
  echo "== $name: fuzzing for $seconds s"
  if (cd "$out" && UBSAN_OPTIONS=halt_on_error=1 "./$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=4096 -print_final_stats=1 "$work" > "$out/$name.log" 2>&1); then
    tail -n 3 "$out/$name.log"
  else
    echo "== $name: FAILED (log: $out/$name.log)"
    tail -n 40 "$out/$name.log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
