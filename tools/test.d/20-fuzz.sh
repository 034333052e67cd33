#!/bin/bash
# Runs each fuzz target for a bounded time (about a minute in all).
#   bash tools/test.d/20-fuzz.sh BUILD_DIR
set -euo pipefail
exec bash "$(pwd)/tools/fuzz.sh" "${BRENVAR_FUZZ_SECONDS:-20}" "${1:?build dir}"
