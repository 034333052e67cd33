#!/bin/bash
# Instruction counts under valgrind's callgrind, which stay the same from run
# to run on a shared machine where wall-clock times vary by 2x:
#  1. start-up: everything the process does for "quit" (before and at the
#     first prompt), for each engine;
#  2. a fixed-depth search: the benchmark positions searched to depth 6.
# Usage: bench/callgrind.sh [BUILD_DIR]   (default build; needs valgrind)
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
command -v valgrind > /dev/null || { echo "valgrind is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$here/../tools/fixed-depth-script.sh" 6 > "$work/search.in"
echo quit > "$work/quit.in"
# Prints the instruction total of one run of ENGINE on INPUT.
count() {
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" < "$2" 2>&1 > /dev/null) |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p; s/.*refs: *\([0-9,]*\).*/\1/p' | tr -d , | head -n 1
}
for engine in engine-x64 engine-x86; do
  exe=$(cd "$build" && pwd)/$engine
  [[ -x $exe ]] || { echo "missing $exe (build first)"; exit 1; }
  count "$exe" "$work/quit.in" > "$work/$engine.start" &
  count "$exe" "$work/search.in" > "$work/$engine.search" &
done
wait
for engine in engine-x64 engine-x86; do
  printf '%s start-up: %s instructions; depth-6 search: %s instructions\n' "$engine" \
    "$(cat "$work/$engine.start")" "$(cat "$work/$engine.search")"
done
