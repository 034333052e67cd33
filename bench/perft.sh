#!/bin/sh
# Move generation and make/unmake speed.
#  1. The whole "perft" console command of each engine (start-up included),
#     RUNS times, printing the median wall time.
#  2. brenvar-perft on a few positions, printing leaf nodes per second.
# Usage: bench/perft.sh [BUILD_DIR] [RUNS]   (default build, 11 runs)
set -eu
build=${1:-build}
runs=${2:-11}
now_ms() { date +%s%3N; }

for engine in engine-x64 engine-x86; do
  exe="$build/$engine"
  [ -x "$exe" ] || { echo "missing $exe (build first)"; exit 1; }
  dir=$(mktemp -d)
  times=""
  for _ in $(seq "$runs"); do
    start=$(now_ms)
    out=$(cd "$dir" && echo perft | "$OLDPWD/$exe")
    end=$(now_ms)
    echo "$out" | grep -q 'Nodecount:5072213 ' || { echo "$engine: wrong perft output"; exit 1; }
    times="$times $((end - start))"
  done
  rmdir "$dir"
  median=$(echo $times | tr ' ' '\n' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$engine perft command: median ${median} ms over $runs runs (all:$times)"
done

tool="$build/brenvar-perft"
[ -x "$tool" ] || { echo "missing $tool"; exit 1; }
total_nodes=0
total_ms=0
while read -r depth fen; do
  start=$(now_ms)
  nodes=$("$tool" "$depth" "$fen" | sed -n 's/^nodes //p')
  end=$(now_ms)
  ms=$((end - start))
  total_nodes=$((total_nodes + nodes))
  total_ms=$((total_ms + ms))
  echo "brenvar-perft depth $depth: $nodes nodes in $ms ms  ($fen)"
done <<'POSITIONS'
6 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
4 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
6 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1
4 r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10
POSITIONS
[ "$total_ms" -gt 0 ] || total_ms=1
echo "brenvar-perft total: $total_nodes nodes in $total_ms ms = $((total_nodes * 1000 / total_ms)) nodes/s"
