#!/bin/bash
# The WebAssembly engine: builds it (tools/build-web.sh, which installs
# emscripten when missing) in BUILD_DIR/wasm, then runs its node program,
# BUILD_DIR/wasm/node/engine-wasm, as the tests run engine-x64:
# - "bench" must give the signature (tests/search/signature.txt);
# - every protocol transcript (tests/*/*.transcript), with engine-x64's lines;
# - every per-engine script (tests/*/*.test.py and *.test.sh) but those below.
# The browser engines are the same program with another input and output;
# the page's tests run them in Chromium.
#   bash tests/stages/45-wasm.sh BUILD_DIR   (the native build, whose tools some scripts use)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)"
web="$native/wasm"
engine="$web/node/engine-wasm"

# Scripts left out, and why.
declare -A skipped=(
  [tests/board/perft_suite.test.sh]="counts with brenvar-perft, a native tool, not with the engine"
  [tests/search/memory_limit.test.py]="limits the address space of a native process; node's is not the engine's memory"
  [tests/xboard/matches.test.py]="plays engine-x86 too, in long matches under xboard"
)

if ! "$root/tools/build-web.sh" "$web" > "$native/wasm-build.log" 2>&1; then
  echo "FAIL: tools/build-web.sh $web"
  tail -30 "$native/wasm-build.log"
  exit 1
fi
echo "ok   built $web (log: $native/wasm-build.log)"

status=0
signature=$(grep -v '^#' "$root/tests/search/signature.txt" | tr -d '[:space:]')
bench=$("$engine" bench 2>&1)
nodes=$(grep -oE '^[0-9]+ nodes' <<< "$bench" | grep -oE '[0-9]+')
if [[ "$nodes" == "$signature" ]]; then
  echo "ok   bench under node: $nodes nodes"
else
  echo "FAIL: bench under node printed '$bench', signature $signature"
  status=1
fi

if python3 "$root/tests/protocol/run_transcripts.py" --arch x64 "$engine" "$root"/tests/*/*.transcript > "$web/transcripts.log" 2>&1; then
  echo "ok   transcripts: $(tail -1 "$web/transcripts.log")"
else
  echo "FAIL: transcripts:"
  grep -A12 '^FAIL' "$web/transcripts.log" | head -60
  status=1
fi

# The scripts run in short scratch paths, with the engine through a short
# link: xboard keeps at most 512 bytes of an engine's command line, which
# the xboard scripts fill with paths.
short="$(mktemp -d /tmp/brenvar-wasm.XXXXXX)"
trap 'rm -rf "$short"' EXIT
ln -s "$engine" "$short/engine-wasm"
cd "$root" || exit 1
for script in tests/*/*.test.py tests/*/*.test.sh; do
  if [[ -n "${skipped[$script]:-}" ]]; then
    echo "skip $script: ${skipped[$script]}"
    continue
  fi
  name="$(basename "$(dirname "$script")").$(basename "$script")"
  scratch="$short/$(basename "$script")"
  mkdir -p "$scratch"
  runner=python3
  [[ "$script" == *.sh ]] && runner=bash
  (cd "$scratch" && BRENVAR_SOURCE_DIR="$root" BRENVAR_BUILD_DIR="$native" \
    timeout 900 "$runner" "$root/$script" "$short/engine-wasm" x64 > output.txt 2>&1)
  result=$?
  mkdir -p "$web/scratch" && cp "$scratch/output.txt" "$web/scratch/$name.txt"
  if ((result == 0)); then
    echo "ok   $script"
  elif ((result == 77)); then
    echo "skip $script (it skipped itself): $(tail -1 "$scratch/output.txt")"
  else
    echo "FAIL: $script (status $result; output in $web/scratch/$name.txt):"
    tail -15 "$scratch/output.txt"
    status=1
  fi
done
exit "$status"
