#!/bin/bash
# The command line: --version prints the name line of engine_name.h, --help
# lists what the program accepts, both exit 0 with nothing on standard error;
# any other argument is refused on standard error with status 2, before the
# engine starts. ("bench" is checked by tests/search/signature.test.py.)
#   command_line.test.sh ENGINE ARCH
set -uo pipefail
engine="${1:?engine}"
name_line="$(sed -n 's/^#define ENGINE_NAME "\(.*\)"$/\1/p' "$BRENVAR_SOURCE_DIR/src/frontend/engine_name.h")"
program="$(basename "$engine")"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# run ARGS...: the engine with no input; sets out, err and status.
run() {
  out="$(timeout 10 "$engine" "$@" < /dev/null 2> stderr.txt)"
  status=$?
  err="$(cat stderr.txt)"
}

run --version
[[ $status == 0 ]] || fail "--version: status $status"
[[ $out == "$name_line" ]] || fail "--version printed '$out', not '$name_line'"
[[ -z $err ]] || fail "--version wrote to standard error: $err"

run --help
[[ $status == 0 ]] || fail "--help: status $status"
[[ $(head -n 1 <<< "$out") == "Usage: $program [bench | --help | --version]" ]] ||
  fail "--help's first line: $(head -n 1 <<< "$out")"
for word in "(no argument)" xboard uci bench --help --version; do
  grep -qF -- "$word" <<< "$out" || fail "--help does not mention $word"
done
[[ -z $err ]] || fail "--help wrote to standard error: $err"

# Refused: unknown words and options, an empty argument, anything after a known one.
refused=("--bogus" "-h" "" "Bench" "xboard" "bench extra" "--version --help")
for case in "${refused[@]}"; do
  if [[ $case == *" "* ]]; then read -ra args <<< "$case"; else args=("$case"); fi
  run "${args[@]}"
  [[ $status == 2 ]] || fail "'$case': status $status, not 2"
  [[ -z $out ]] || fail "'$case': printed on standard output: $out"
  [[ $err == "$program: "*"'${args[-1]}'"*"(try --help)" ]] || fail "'$case': standard error says '$err'"
done

((failures == 0)) && echo "ok   --version, --help and ${#refused[@]} refused command lines"
exit $((failures > 0))
