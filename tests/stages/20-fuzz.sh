#!/bin/bash
# Runs each fuzz target for a bounded time (about a minute in all: five
# targets of 12 seconds).
#   bash tests/stages/20-fuzz.sh BUILD_DIR
set -euo pipefail
exec bash "$(pwd)/tests/fuzz/fuzz.sh" "${BRENVAR_FUZZ_SECONDS:-12}" "${1:?build dir}"
