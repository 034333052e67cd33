#!/bin/bash
# Builds engine-x64 (release) and starts it in console mode in the current
# directory, so a book.bin there is used. Type "quit" to leave.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh" build
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DBRENVAR_TESTS=OFF > /dev/null
cmake --build "$root/build" --target engine-x64 -j"$(nproc)" > /dev/null
exec "$root/build/engine-x64"
