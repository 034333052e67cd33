#!/bin/sh
# The training run of a profile-guided build: the instrumented engine searches
# the benchmark positions to depth 6 and counts the "perft" tree, then the
# counts it wrote beside its objects are copied to the same places under the
# optimised engine's object directory.
#   tools/pgo-train.sh ENGINE PROFILE_OBJECT_DIR USE_OBJECT_DIR
set -eu
engine=$1 from=$2 to=$3
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
find "$from" -name '*.gcda' -delete
sh "$root/tools/fixed-depth-script.sh" 6 | (cd "$work" && "$engine" > /dev/null)
(cd "$work" && echo perft | "$engine" > /dev/null)
rmdir "$work"
(cd "$from" && find . -name '*.gcda') | while read -r file; do
  mkdir -p "$to/$(dirname "$file")"
  cp "$from/$file" "$to/$file"
done
