#!/bin/bash
# Installs the Debian packages a task needs, when they are missing.
#
#   tools/setup.sh build|test|bench|web
#   tools/setup.sh npm DIR [web]
#   tools/setup.sh web DIR
#
# The package names come from tools/packages/<task>.txt, one a line ("#"
# starts a comment); "test" and "bench" also install everything of "build". To need a
# new package, add its name to the list.
#
# "npm" installs the npm packages of tools/packages/npm.txt under
# DIR/node_modules (Node.js itself from the Debian packages of node.txt when
# node or npm is missing); the tests that need them call it. "npm DIR web"
# installs those of tools/packages/npm-web.txt instead (bench/web_speed.py).
#
# "web" installs only what the WebAssembly build and its page need: the
# Debian packages of web.txt, Node.js as "npm" does, and, with DIR, the
# page's npm packages as web/package-lock.json pins them, under
# DIR/node_modules. "test" includes web.txt.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
task="${1:-build}"

install_node() {
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    mapfile -t debian < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packages/node.txt")
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
    echo "setup: installing ${debian[*]}"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${debian[@]}"
  fi
}

if [[ "$task" == npm ]]; then
  dir="${2:?usage: $0 npm DIR}"
  install_node
  list="$here/packages/npm.txt"
  [[ "${3:-}" == web ]] && list="$here/packages/npm-web.txt"
  mapfile -t packages < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$list")
  mkdir -p "$dir"
  # Without the registry npm would retry for minutes; fail soon instead.
  exec npm install --prefix "$dir" --no-audit --no-fund --no-save --fetch-retries=1 --fetch-timeout=30000 "${packages[@]}"
fi
case "$task" in
  build) lists=("$here/packages/build.txt") ;;
  test) lists=("$here/packages/build.txt" "$here/packages/test.txt" "$here/packages/web.txt") ;;
  bench) lists=("$here/packages/build.txt" "$here/packages/bench.txt") ;;
  web) lists=("$here/packages/web.txt") ;;
  *) echo "usage: $0 build|test|bench|web [DIR]" >&2; exit 2 ;;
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

if [[ "$task" == web ]]; then
  install_node
  if [[ -n "${2:-}" ]]; then
    dir="$2"
    mkdir -p "$dir"
    # npm ci installs exactly the lock file's versions (emptying
    # node_modules first); it runs again only when the lock file changed
    # since the last install in DIR finished.
    stamp="$dir/node_modules/.installed-lock.json"
    if ! cmp -s "$here/../web/package-lock.json" "$stamp"; then
      cp "$here/../web/package.json" "$here/../web/package-lock.json" "$dir/"
      npm ci --prefix "$dir" --no-audit --no-fund --fetch-retries=1 --fetch-timeout=30000
      cp "$here/../web/package-lock.json" "$stamp"
    fi
  fi
fi
