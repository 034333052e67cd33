#!/bin/bash
# Builds both engines and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the unit and protocol tests once more.
#   bash tests/stages/10-sanitizers.sh BUILD_DIR
set -euo pipefail
root="$(pwd)"
build="${1:?build dir}-sanitize"
rm -rf "$build"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVAR_SANITIZE=ON -DBRENVAR_REQUIRE_TESTS=ON \
  -DPython3_EXECUTABLE="$(command -v python3)" > "$build/configure.log" || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" > "$build/build.log" || { tail -n 50 "$build/build.log"; exit 1; }
# The xboard matches are timing-sensitive and slow under the sanitizers; they run in the plain build.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build" && ctest --output-on-failure -j"$(nproc)" -L "unit|protocol|script" -E "^xboard\."
