#!/bin/bash
# Installs the Debian packages a task needs, when they are missing.
#
#   tools/setup.sh build|test|bench
#
# The package names come from tools/packages/<task>.txt, one a line ("#"
# starts a comment); "test" and "bench" also install everything of "build". To need a
# new package, add its name to the list.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
task="${1:-build}"
case "$task" in
  build) lists=("$here/packages/build.txt") ;;
  test) lists=("$here/packages/build.txt" "$here/packages/test.txt") ;;
  bench) lists=("$here/packages/build.txt" "$here/packages/bench.txt") ;;
  *) echo "usage: $0 build|test|bench" >&2; exit 2 ;;
esac

missing=()
for list in "${lists[@]}"; do
  while read -r package _; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done < "$list"
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
