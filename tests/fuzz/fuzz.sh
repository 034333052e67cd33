#!/bin/bash
# Builds the libFuzzer targets of tests/fuzz with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) and runs them.
#
#   tests/fuzz/fuzz.sh [BUILD_DIR]
#       The check (the fuzz stage): each target replays its kept corpus
#       (tests/fuzz/corpus/NAME, every input once), then makes a fixed number
#       of runs (FUZZ_RUNS, 2000 by default) from a fixed seed, in one run of
#       libFuzzer on a copy of the corpus. Exits non-zero when an input
#       fails; the corpus is not changed.
#   tests/fuzz/fuzz.sh --minutes N [--targets "NAME ..."] [BUILD_DIR]
#       Fuzzing: each target (by default xboard_session and uci_session) for
#       N minutes from its corpus, two at a time (FUZZ_PARALLEL), each in
#       libFuzzer's fork mode with FUZZ_WORKERS workers (1 by default), going
#       on past a failure. Then the inputs that brought new coverage are
#       merged into the kept corpus (a minimal set of them), every failing
#       input is kept under tests/fuzz/findings/NAME/ with the report of its
#       replay beside it (NAME.txt), and the figures are printed: runs,
#       coverage, new corpus inputs, failures, and the coverage of the
#       functions that judge a line while a search runs.
#
# BUILD_DIR (default build) is a configured CMake build directory: its
# core_sources.txt lists the engine sources the targets are linked with.
# The targets and their logs go to BUILD_DIR-fuzz; they run in
# BUILD_DIR-fuzz/run, which holds the books an input may name: book.bin
# (Debian's gnuchess-book when it is installed, else the test book) and
# small.bin (the test book of tests/book/data). The engine sources are
# compiled once (FUZZ_JOBS at a time, 4 by default) and linked into each
# target; a source with a file in tests/fuzz/records/ (of the same name as
# its object, frontend/uci.cpp: frontend_uci.cpp) is compiled from that file
# instead, which includes it whole and names its internal records for the
# session targets' reset. A target is linked with -Wl,--wrap=SYMBOL for each
# name "__wrap_SYMBOL" in its source and in the tests/fuzz headers it
# includes.
set -euo pipefail
minutes=""
targets=""
build=""
while (($#)); do
  case $1 in
    --minutes) minutes=${2:?--minutes N}; shift 2 ;;
    --targets) targets=${2:?--targets "NAME ..."}; shift 2 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) build=$1; shift ;;
  esac
done
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${build:-$root/build}
if [ ! -f "$build/core_sources.txt" ]; then
  echo "fuzz.sh: $build/core_sources.txt not found; configure first: cmake -S $root -B $build" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
out=$build-fuzz
fuzz=$root/tests/fuzz
if [ -z "$targets" ]; then
  if [ -n "$minutes" ]; then
    targets="xboard_session uci_session"
  else
    targets=$(cd "$fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//' | tr '\n' ' ')
  fi
fi
for name in $targets; do
  [ -f "$fuzz/fuzz_$name.cpp" ] || { echo "fuzz.sh: no target fuzz_$name.cpp" >&2; exit 2; }
done
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++}
flags="-std=c++20 -g -O2 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -I$root/src"
rm -rf "$out/obj"
mkdir -p "$out/obj"
echo "== compiling the engine sources"
# Each source becomes obj/DIR_NAME.o (board/hash.cpp: obj/board_hash.o),
# from tests/fuzz/records/DIR_NAME.cpp when there is one.
# shellcheck disable=SC2016,SC2086
tr ' ' '\n' < "$build/core_sources.txt" | grep . | xargs -P "${FUZZ_JOBS:-4}" -I{} sh -c \
  'objects=$1 records=$2 source=$3; shift 3; name=${source##*/src/}; object=$(echo "${name%.cpp}" | tr / _)
   if [ -f "$records/$object.cpp" ]; then source=$records/$object.cpp; fi
   "$@" -I"$records/.." -c "$source" -o "$objects/$object.o"' \
  sh "$out/obj" "$fuzz/records" {} $cxx $flags
objects=$(ls "$out"/obj/*.o)

# The targets' working directory, with the books.
run=$out/run
rm -rf "$run"
mkdir -p "$run"
if [ -f /usr/share/games/gnuchess/book.bin ]; then
  ln -s /usr/share/games/gnuchess/book.bin "$run/book.bin"
else
  cp "$root/tests/book/data/book.bin" "$run/book.bin"
fi
cp "$root/tests/book/data/book.bin" "$run/small.bin"

# The options of every run of NAME: the protocol words for the targets that read commands.
options() {
  local name=$1
  echo "-timeout=10 -rss_limit_mb=4096 -max_len=4096"
  case $name in
    commands|xboard_session|uci_session) echo "-dict=$fuzz/session.dict" ;;
  esac
}

for name in $targets; do
  echo "== fuzz_$name: building"
  source=$fuzz/fuzz_$name.cpp
  headers=$(sed -n 's/^#include "\([^"/]*\)"$/\1/p' "$source" | while read -r header; do
    if [ -f "$fuzz/$header" ]; then echo "$fuzz/$header"; fi
  done)
  # shellcheck disable=SC2086
  wraps=$({ grep -oh '__wrap_[A-Za-z0-9_]\+' "$source" $headers || true; } | sort -u | sed 's/^__wrap_/-Wl,--wrap=/')
  # shellcheck disable=SC2086
  $cxx $flags -I"$fuzz" $objects "$source" $wraps -o "$out/fuzz_$name"
done

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

if [ -z "$minutes" ]; then
  status=0
  for name in $targets; do
    corpus=$fuzz/corpus/$name
    log=$out/fuzz_$name.log
    mkdir -p "$out/artifacts/$name"
    kept=$(ls "$corpus" | wc -l)
    echo "== fuzz_$name: replaying $kept kept inputs, then ${FUZZ_RUNS:-2000} runs from seed 1"
    work=$(mktemp -d)
    cp -r "$corpus/." "$work/"
    # libFuzzer counts the replay of the corpus among its runs: it runs every
    # kept input once, then mutates from the fixed seed.
    # shellcheck disable=SC2046
    if (cd "$run" && "$out/fuzz_$name" $(options "$name") -artifact_prefix="$out/artifacts/$name/" -seed=1 \
          -runs=$((kept + ${FUZZ_RUNS:-2000})) -print_final_stats=1 "$work" > "$log" 2>&1); then
      grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true
    else
      echo "== fuzz_$name: FAILED (log: $log)"
      tail -n 60 "$log"
      status=1
    fi
    rm -rf "$work"
  done
  exit $status
fi

# Fuzzing for a time: at most FUZZ_PARALLEL targets at once.
seconds=$((minutes * 60))
pids=()
for name in $targets; do
  while (($(jobs -rp | wc -l) >= ${FUZZ_PARALLEL:-2})); do sleep 5; done
  work=$out/work/$name
  rm -rf "$work" "$out/artifacts/$name"
  mkdir -p "$work" "$out/artifacts/$name"
  cp -r "$fuzz/corpus/$name/." "$work/"
  echo "== fuzz_$name: fuzzing for $minutes min (log: $out/fuzz_$name.log)"
  # shellcheck disable=SC2046
  (cd "$run" && exec "$out/fuzz_$name" $(options "$name") -artifact_prefix="$out/artifacts/$name/" \
      -fork="${FUZZ_WORKERS:-1}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -print_final_stats=1 "$work" > "$out/fuzz_$name.log" 2>&1) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

for name in $targets; do
  corpus=$fuzz/corpus/$name
  log=$out/fuzz_$name.log
  before=$(ls "$corpus" | wc -l)
  # shellcheck disable=SC2046
  (cd "$run" && "$out/fuzz_$name" $(options "$name") -merge=1 "$corpus" "$out/work/$name" \
     > "$out/fuzz_$name.merge.log" 2>&1) || echo "== fuzz_$name: the merge failed (log: $out/fuzz_$name.merge.log)"
  after=$(ls "$corpus" | wc -l)
  found=0
  mkdir -p "$fuzz/findings/$name"
  for artifact in "$out/artifacts/$name"/*; do
    [ -f "$artifact" ] || continue
    found=$((found + 1))
    kept=$fuzz/findings/$name/$(basename "$artifact")
    cp "$artifact" "$kept"
    # shellcheck disable=SC2046
    (cd "$run" && FUZZ_SHOW_OUTPUT=1 "$out/fuzz_$name" $(options "$name") -runs=1 "$kept" > "$kept.txt" 2>&1) || true
  done
  rmdir "$fuzz/findings/$name" 2>/dev/null || true
  # shellcheck disable=SC2046
  (cd "$run" && "$out/fuzz_$name" $(options "$name") -runs=0 -print_coverage=1 "$corpus" \
     > "$out/fuzz_$name.coverage" 2>&1) || true
  echo "== fuzz_$name: $minutes min"
  echo "   runs:     $(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')"
  echo "   coverage: $(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)"
  echo "   corpus:   $before kept inputs, $((after - before)) new"
  echo "   failures: $found (tests/fuzz/findings/$name/, each with its replay's report beside it)"
  echo "   the judges, over the kept corpus (covered edges; 0/N: not reached):"
  grep -E 'COVERED_FUNC: .*Judge[A-Za-z]*Line' "$out/fuzz_$name.coverage" | sed 's/^.*edges: \([0-9/]*\) .*\(Judge[A-Za-z]*Line\).*$/     \2 \1/' || true
done
