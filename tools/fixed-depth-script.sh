#!/bin/sh
# The fixed-depth search script: for each position of
# tests/search/search_positions.txt, the protocol lines that search it with a
# 64 MB table to the position's own depth, or to DEPTH when given; then "quit".
#   tools/fixed-depth-script.sh [DEPTH]
# The search signature test and bench/search_bench.py (each position at its
# depth, through tools/engine_io.py), bench/callgrind.sh and tools/pgo-train.sh
# (all at depth 6) send what it prints.
set -eu
positions="$(cd "$(dirname "$0")/.." && pwd)/tests/search/search_positions.txt"
grep -v '^#' "$positions" | while read -r depth fen; do
  [ -n "$fen" ] || continue
  printf 'memory 64\nsetboard %s\nsd %s\ntime 100000000\ngo\n' "$fen" "${1:-$depth}"
done
echo quit
