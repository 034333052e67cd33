#!/bin/sh
# Runs every line of perft_suite.epd through brenvar-perft and prints PASS or
# FAIL per position and depth; exits non-zero on any failure or tool error.
#   perft_suite.test.sh ENGINE ARCH   (as the test harness calls it: the tool of
#   that architecture, brenvar-perft or brenvar-perft-x86, in BRENVAR_BUILD_DIR),
#   or with BRENVAR_PERFT set to the tool.
arch=${2:-x64}
case $arch in
  x64) tool=brenvar-perft ;;
  x86) tool=brenvar-perft-x86 ;;
  *) echo "FAIL unknown architecture $arch"; exit 1 ;;
esac
tool=${BRENVAR_PERFT:-$BRENVAR_BUILD_DIR/$tool}
[ -x "$tool" ] || { echo "FAIL no perft tool at $tool"; exit 1; }
epd=$(dirname "$0")/perft_suite.epd
start="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
status=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  fen=${line%% ;*}
  rest=${line#*;}
  echo "$rest" | tr ';' '\n' | while read -r tag count; do
    [ -n "$tag" ] || continue
    depth=${tag#D}
    got=$("$tool" "$depth" "$fen" | sed -n 's/^nodes //p')
    if [ "$got" = "$count" ]; then echo "PASS $fen depth $depth: $got"
    else echo "FAIL $fen depth $depth: got '$got', expected $count"; exit 1; fi
  done || status=1
done < "$epd"
# A malformed FEN is refused with status 2 and a message on standard error.
if "$tool" 1 "not a fen" 2>/dev/null; then echo "FAIL malformed FEN accepted"; status=1
else rc=$?; [ "$rc" -eq 2 ] && echo "PASS malformed FEN gives status 2" || { echo "FAIL malformed FEN status $rc"; status=1; }; fi
# --divide lists every root move with its count, then the total.
out=$("$tool" --divide 2 "$start")
lines=$(echo "$out" | grep -c '^[a-h][1-8][a-h][1-8][qrbn]* 20$')
last=$(echo "$out" | tail -n 1)
if [ "$lines" = 20 ] && [ "$last" = "nodes 400" ]; then echo "PASS divide"; else echo "FAIL divide: $out"; status=1; fi
[ "$("$tool" 0 "$start")" = "nodes 1" ] && echo "PASS depth 0" || { echo "FAIL depth 0"; status=1; }
exit $status
