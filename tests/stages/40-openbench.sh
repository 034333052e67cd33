#!/bin/bash
# The engine as OpenBench builds and benches it: "make -j EXE=<path>" in the
# engine's folder, with g++ and with CXX=clang++; then four copies of
# "<binary> bench" at once, each read with OpenBench's two patterns (after
# every character that is no letter, digit or space has become a space). All
# copies must agree, and the node count must be the signature.
#   bash tests/stages/40-openbench.sh BUILD_DIR   (BUILD_DIR is not used)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
signature=$(grep -v '^#' "$root/tests/search/signature.txt" | tr -d '[:space:]')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for compiler in default clang++; do
  exe="$work/$compiler/Brenvar-dev"
  args=(-C "$root" -j"$(nproc)" EXE="$exe" BUILD="$work/build-$compiler")
  [[ $compiler == default ]] || args+=(CXX="$compiler")
  if ! make "${args[@]}" > "$work/make-$compiler.log" 2>&1; then
    echo "FAIL: make with $compiler"; tail -20 "$work/make-$compiler.log"; status=1; continue
  fi
  for copy in 1 2 3 4; do "$exe" bench > "$work/bench-$compiler-$copy.txt" & done
  wait
  counts=()
  for copy in 1 2 3 4; do
    text=$(sed 's/[^a-zA-Z0-9 ]/ /g' "$work/bench-$compiler-$copy.txt")
    nodes=$(grep -oE '([0-9]+\s+nodes)|(nodes\s+[0-9]+)|(nodes searched\s+[0-9]+)' <<< "$text" | grep -oE '[0-9]+' | head -1)
    nps=$(grep -oE '([0-9]+\s+nps)|(nps\s+[0-9]+)|(nodes second\s+[0-9]+)' <<< "$text" | grep -oE '[0-9]+' | head -1)
    [[ -n $nps ]] || { echo "FAIL: $compiler copy $copy: no nps in $(cat "$work/bench-$compiler-$copy.txt")"; status=1; }
    counts+=("${nodes:-none}")
  done
  for nodes in "${counts[@]}"; do
    [[ $nodes == "$signature" ]] || { echo "FAIL: $compiler: bench copies read ${counts[*]}, signature $signature"; status=1; break; }
  done
  ((status == 0)) && echo "ok   make with $compiler: four copies of bench read $signature nodes"
done
exit "$status"
