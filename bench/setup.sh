#!/bin/sh
# The benchmarks' own set-up: installs the peer engines the side-by-side
# benchmarks compare against (tools/packages/bench.txt), when missing.
exec "$(cd "$(dirname "$0")/.." && pwd)/tools/setup.sh" bench
