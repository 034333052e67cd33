#!/bin/bash
# Runs each fuzz target for a bounded time (about a minute in all).
#   bash tests/stages/20-fuzz.sh BUILD_DIR
set -euo pipefail
exec bash "$(pwd)/tests/fuzz/fuzz.sh" "${BRENVAR_FUZZ_SECONDS:-20}" "${1:?build dir}"
