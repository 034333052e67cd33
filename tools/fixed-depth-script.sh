#!/bin/sh
# The fixed-depth search script: for each benchmark position of
# src/frontend/bench_positions.inc (the positions of the engine's "bench"
# command), the protocol lines that search it with a 64 MB table to the
# position's own depth, or to DEPTH when given; then "ping 1" and "quit".
# The engine ends a search when "quit" or the end of input reaches it, but a
# line waiting behind the search ("ping 1" behind the last) makes everything
# after it wait its turn, so the whole script runs even through a pipe.
#   tools/fixed-depth-script.sh [DEPTH]
# The search signature test and bench/search_bench.py (each position at its
# depth, through tools/engine_io.py, which reads the positions back from this
# script), bench/latency.py, bench/callgrind.sh and tools/pgo-train.sh (all
# at depth 6) send what it prints. It is the one reader of that file outside
# the engine: a line {DEPTH, "FEN"}, is a position, any other a comment.
set -eu
positions="$(cd "$(dirname "$0")/.." && pwd)/src/frontend/bench_positions.inc"
sed -n 's/^[[:space:]]*{\([0-9][0-9]*\), *"\([^"]*\)"},.*$/\1 \2/p' "$positions" | while read -r depth fen; do
  printf 'memory 64\nsetboard %s\nsd %s\ntime 100000000\ngo\n' "$fen" "${1:-$depth}"
done
printf 'ping 1\nquit\n'
