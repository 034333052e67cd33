#!/bin/bash
# The whole "perft" console command of each engine (start-up included) against
# the whole process of the installed Stockfish counting "go perft 5" from the
# initial position, measured side by side: the runs alternate, and the median
# wall times and their ratio are printed. bench/setup.sh installs Stockfish.
# Usage: bench/perft_vs_stockfish.sh [BUILD_DIR] [RUNS]   (default build, 11 runs)
set -euo pipefail
build=${1:-build}
runs=${2:-11}
stockfish=/usr/games/stockfish
[[ -x $stockfish ]] || { echo "stockfish is not installed (run bench/setup.sh)"; exit 1; }
for engine in engine-x64 engine-x86; do
  [[ -x $build/$engine ]] || { echo "missing $build/$engine (build first)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/engine-x64" "$build/engine-x86" "$work/"

now_ns() { date +%s%N; }
# Runs one command line from the scratch directory and prints its wall time in microseconds.
timed() {
  local start end
  start=$(now_ns)
  (cd "$work" && eval "$1") > "$work/out"
  end=$(now_ns)
  echo $(((end - start) / 1000))
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A times
for _ in $(seq "$runs"); do
  for engine in engine-x64 engine-x86; do
    times[$engine]+=" $(timed "echo perft | ./$engine")"
    grep -q 'Nodecount:5072213 ' "$work/out" || { echo "$engine: wrong perft output"; exit 1; }
  done
  times[stockfish]+=" $(timed "printf 'position startpos\ngo perft 5\nquit\n' | $stockfish")"
  grep -q 'Nodes searched: 4865609' "$work/out" || { echo "stockfish: wrong perft output"; exit 1; }
done

sf=$(echo "${times[stockfish]}" | median)
echo "stockfish go perft 5 (whole process): median $((sf / 1000)).$(printf %03d $((sf % 1000))) ms over $runs runs"
for engine in engine-x64 engine-x86; do
  m=$(echo "${times[$engine]}" | median)
  ratio=$(awk -v a="$m" -v b="$sf" 'BEGIN {printf "%.2f", a / b}')
  echo "$engine perft command (whole process): median $((m / 1000)).$(printf %03d $((m % 1000))) ms = $ratio x stockfish"
done
