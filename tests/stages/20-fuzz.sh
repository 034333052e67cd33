#!/bin/bash
# The fuzz stage: each fuzz target replays its kept corpus, then makes a
# fixed number of runs (FUZZ_RUNS) from a fixed seed, so that the stage
# decides the same way every time (tests/fuzz/fuzz.sh says how; its
# --minutes mode is the long, random fuzzing).
#   bash tests/stages/20-fuzz.sh BUILD_DIR
set -euo pipefail
exec bash "$(pwd)/tests/fuzz/fuzz.sh" "${1:?build dir}"
