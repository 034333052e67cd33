#!/bin/bash
# The engine's web page in a real browser: builds the WebAssembly engine and
# the page into BUILD_DIR/wasm (tools/web.sh --build-only), checks the page's
# text forms in Node.js (tests/web/notation_check.mjs), then serves the page
# from 127.0.0.1 twice, with the cross-origin isolation headers and without,
# and runs tests/web/page_check.mjs against each in Debian's headless
# Chromium (playwright-core from web/package-lock.json): games by clicks
# with every engine move checked, the rules' game ends, bad FENs, analysis
# and its stop, an engine failure and its restart, and "bench" against the
# signature. The screenshots of the analysis stay in BUILD_DIR/web-artefacts.
#   bash tests/stages/50-browser.sh BUILD_DIR
set -euo pipefail
root="$(pwd)"
build="$(cd "${1:?build dir}" && pwd)"
# The WebAssembly build of tests/stages/45-wasm.sh, which runs first: the
# engine is built once, and the page is put beside it.
web="$build/wasm"
artefacts="$build/web-artefacts"
chromium="${BRENVAR_CHROMIUM:-/usr/bin/chromium}"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
}
trap cleanup EXIT

if [[ ! -x "$chromium" ]]; then
  echo "FAIL: no Chromium at $chromium (tools/setup.sh test installs Debian's chromium)"
  exit 1
fi
mkdir -p "$web"
"$root/tools/web.sh" --build-only "$web" > "$web/web-build.log" 2>&1 || { tail -n 40 "$web/web-build.log"; exit 1; }
node "$root/tests/web/notation_check.mjs" "$web/web" || exit 1
signature="$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/tests/search/signature.txt" | tail -n 1)"
mkdir -p "$artefacts"

# serve NAME [SERVER_OPTION]: starts a server on a free loopback port and
# sets url to its address.
serve() {
  local out="$artefacts/server-$1.out"
  python3 "$root/tools/web_server.py" --dir "$web/web" --port 0 ${2:+"$2"} > "$out" 2>&1 &
  pids+=("$!")
  url=""
  for _ in $(seq 100); do
    url="$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$out" | head -n 1 || true)"
    [[ -n "$url" ]] && return 0
    sleep 0.2
  done
  echo "FAIL: the server did not start:"
  cat "$out"
  exit 1
}

status=0
for variant in isolated portable; do
  if [[ "$variant" == isolated ]]; then serve isolated; isolated=yes; else serve portable --no-isolation; isolated=no; fi
  echo "-- $variant page at $url"
  node "$root/tests/web/page_check.mjs" --url "$url" --isolated "$isolated" --npm "$web/npm" \
    --signature "$signature" --artefacts "$artefacts" --name "$variant" --chromium "$chromium" || status=1
done
exit "$status"
