#!/bin/bash
# Builds everything in a clean build directory of its own and runs every test
# against both engines: the unit tests of both architectures and the protocol
# tests (ctest), then each extra stage in tests/stages/*.sh in name order.
# Exits non-zero when anything fails.
#
# A stage script is run as: bash STAGE BUILD_DIR, from the repository root,
# after ctest; it exits 0 when its checks pass.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
jobs="$(nproc)"

"$root/tools/setup.sh" test

python=()
if [[ -x /usr/bin/python3 ]]; then python=(-DPython3_EXECUTABLE=/usr/bin/python3); fi

rm -rf "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRENVAR_REQUIRE_TESTS=ON "${python[@]}"
cmake --build "$build" -j"$jobs"

status=0
(cd "$build" && ctest --output-on-failure -j"$jobs") || status=1

shopt -s nullglob
for stage in "$root"/tests/stages/*.sh; do
  echo "== stage $(basename "$stage")"
  (cd "$root" && bash "$stage" "$build") || { echo "stage $(basename "$stage") failed"; status=1; }
done

if ((status == 0)); then echo "all tests passed"; else echo "SOME TESTS FAILED"; fi
exit "$status"
