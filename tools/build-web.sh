#!/bin/bash
# Builds the WebAssembly engines with Debian's emscripten, installing what is
# missing first (tools/packages/web.txt):
#
#   tools/build-web.sh [BUILD_DIR]      (default: build-web)
#
# BUILD_DIR/web/: brenvar.js + brenvar.wasm (the portable engine, Asyncify),
# brenvar-sab.js + brenvar-sab.wasm (for a cross-origin isolated page, input
# through a SharedArrayBuffer) and engine-worker.js (the worker the page
# starts); BUILD_DIR/node/: brenvar.js + brenvar.wasm, the engine as a node
# program, and engine-wasm, which runs it like any engine executable:
#
#   BUILD_DIR/node/engine-wasm bench
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"

"$root/tools/setup.sh" web
# Debian's emcc runs node tools that look for their modules (acorn) here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="$(nproc)"
((jobs > 6)) && jobs=6

emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
echo "build-web: $build/web (brenvar, brenvar-sab, engine-worker.js) and $build/node/engine-wasm"
