#!/bin/bash
# Builds the engine for the browser and its web page, and serves the page on
# a loopback address (the address to open is printed).
#
#   tools/web.sh [--no-isolation] [--port PORT] [--build-only] [BUILD_DIR]
#
# BUILD_DIR (default build-web) gets the WebAssembly engine from
# tools/build-web.sh in BUILD_DIR/web/, the page's npm packages (web/
# package-lock.json) in BUILD_DIR/npm/, and the page itself beside the
# engine: BUILD_DIR/web/ is the whole site, with nothing fetched from
# elsewhere at run time. The server sends the cross-origin isolation
# headers unless --no-isolation is given (then the page runs the portable
# engine build); --port 0 takes a free port; --build-only stops before
# serving.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build=build-web
port=8000
serve=1
server_args=()
while (($#)); do
  case "$1" in
    --no-isolation) server_args+=(--no-isolation) ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --build-only) serve=0 ;;
    -h | --help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    -*) echo "web.sh: unknown option $1" >&2; exit 2 ;;
    *) build="$1" ;;
  esac
  shift
done
mkdir -p "$build"
build="$(cd "$build" && pwd)"

"$root/tools/setup.sh" web "$build/npm"
"$root/tools/build-web.sh" "$build"

site="$build/web"
modules="$build/npm/node_modules"
mkdir -p "$site/vendor/chessground" "$site/vendor/chess.js"
cp "$root"/web/{index.html,app.js,engine.js,notation.js,style.css} "$site/"
cp "$modules"/@lichess-org/chessground/dist/*.js "$modules"/@lichess-org/chessground/assets/*.css \
  "$modules"/@lichess-org/chessground/LICENSE "$site/vendor/chessground/"
cp "$modules"/chess.js/dist/esm/chess.js "$modules"/chess.js/LICENSE "$site/vendor/chess.js/"
echo "web.sh: the page is in $site"

if ((serve)); then
  exec python3 "$root/tools/web_server.py" --dir "$site" --port "$port" "${server_args[@]}"
fi
