#!/bin/bash
# The Debian package and the plain install, from the build tree of ctest:
# builds the package and checks its control fields and lintian's word on the
# manual page; checks what "cmake --install" puts under a prefix; then, as
# root, installs the package with dpkg -i, checks every installed file, plays
# one xboard exchange with each installed engine, renders the manual page,
# checks that xboard puts it into its engine list, removes the package with
# dpkg -r and checks that nothing is left behind.
#   bash tools/test.d/30-package.sh BUILD_DIR
set -euo pipefail
root="$(pwd)"
build="$(cd "${1:?build dir}" && pwd)"
scratch="$(mktemp -d)"
installed=0
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  if ((installed)); then dpkg -r brenvar > /dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

# The files of the package, in dpkg -L's order after sorting.
files=(
  /usr/games/engine-x64
  /usr/games/engine-x86
  /usr/share/games/plugins/xboard/brenvar.eng
  /usr/share/man/man6/engine-x64.6.gz
  /usr/share/man/man6/engine-x86.6.gz
)
dirs=(/usr/games /usr/share/games /usr/share/games/plugins /usr/share/games/plugins/xboard /usr/share/man
  /usr/share/man/man6)

# -- The package.
rm -f "$build"/brenvar_*.deb
cmake --build "$build" --target package > "$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$build"/brenvar_*_amd64.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "no single brenvar_*_amd64.deb in $build"
deb="${debs[0]}"
echo "package: $(basename "$deb")"

# Name and version from the engine's name line, "Brenvar 0174 QX" -> brenvar 0174.QX.
name_line="$(sed -n 's/^#define ENGINE_NAME "\(.*\)"$/\1/p' "$root/src/frontend/engine_name.h")"
read -r name version <<< "$name_line"
[[ $(dpkg-deb -f "$deb" Package) == "${name,,}" ]] || fail "package name is not ${name,,}"
[[ $(dpkg-deb -f "$deb" Version) == "${version// /.}" ]] || fail "version is not ${version// /.}"
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "section is not games"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# A program linked against shared libraries needs their packages; a static
# one needs none.
needs() { readelf -d "$build/$1" 2> /dev/null | grep -q '(NEEDED)'; }
needed=()
if needs engine-x64; then needed+=(libc6 libstdc++6); fi
if needs engine-x86; then needed+=(libc6-i386 lib32stdc++6); fi
for lib in "${needed[@]}"; do
  [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib"
done
if ((${#needed[@]} == 0)) && [[ -n $depends ]]; then fail "static programs, yet Depends: $depends"; fi
listed="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | sort)"
[[ $listed == "$(printf '%s\n' "${files[@]}")" ]] || fail "package files differ: $listed"

# Lintian on the package: any tag about the manual page fails the stage; the
# others are shown.
if command -v lintian > /dev/null; then
  tags="$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)"
  echo "${tags:-lintian: no tags}"
  if grep -Ei 'man(ual-)?page|groff|\.6' <<< "$tags"; then fail "lintian tags on the manual page"; fi
else
  fail "lintian is not installed (tools/packages/test.txt)"
fi

# -- The plain install: engines in PREFIX/bin, the pages in PREFIX/share/man/man6, nothing else.
cmake --install "$build" --prefix "$scratch/prefix" > /dev/null
plain="$(cd "$scratch/prefix" && find . ! -type d | sort)"
expected="$(printf '%s\n' ./bin/engine-x64 ./bin/engine-x86 ./share/man/man6/engine-x64.6 ./share/man/man6/engine-x86.6)"
[[ $plain == "$expected" ]] || fail "cmake --install put: $plain"
[[ $(readlink "$scratch/prefix/share/man/man6/engine-x86.6") == engine-x64.6 ]] || fail "engine-x86.6 is no link"
echo "cmake --install: $(tr '\n' ' ' <<< "$plain")"

# -- Installing and removing the package needs root.
if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: dpkg -i and dpkg -r of the package need root; run the tests as root to check them"
  exit 0
fi
if dpkg-query -W -f='${Status}' brenvar 2> /dev/null | grep -q 'ok installed'; then
  echo "SKIP: brenvar is installed on this machine; this stage would replace and then remove it"
  exit 0
fi
existed=()
for d in "${dirs[@]}"; do [[ -d $d ]] && existed+=("$d"); done

# A minimal image may exclude manual pages from installs; this package's page is kept.
dpkg -i --path-include='/usr/share/man/man6/engine-x*' "$deb" > "$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg -i"; }
installed=1
[[ $(dpkg-query -L brenvar | sort | while read -r p; do [[ -d $p && ! -L $p ]] || echo "$p"; done) == \
  "$(printf '%s\n' "${files[@]}")" ]] || fail "dpkg -L brenvar lists other files"

# The two programs: executables of 64-bit and 32-bit ELF class.
for engine in engine-x64:2 engine-x86:1; do
  path="/usr/games/${engine%:*}"
  [[ -x $path && ! -L $path ]] || fail "$path is not an executable file"
  [[ $(head -c 4 "$path" | od -An -c | tr -d ' ') == '177ELF' ]] || fail "$path is not an ELF program"
  [[ $(od -An -tu1 -j4 -N1 "$path" | tr -d ' ') == "${engine#*:}" ]] || fail "$path has the wrong ELF class"
done
# The plugin file: the packaged copy of packaging/brenvar.eng, three lines:
# xboard's format header, the command it starts, the variants. That xboard
# accepts the header is shown by the engine-list check below.
plugin=/usr/share/games/plugins/xboard/brenvar.eng
cmp -s "$plugin" "$root/packaging/brenvar.eng" || fail "$plugin differs from packaging/brenvar.eng"
[[ $(wc -l < "$plugin") == 3 ]] || fail "$plugin does not have three lines"
[[ $(sed -n 2p "$plugin") == engine-x64 && $(sed -n 3p "$plugin") == chess ]] ||
  fail "$plugin does not start engine-x64 for the variant chess"
# The manual page: compressed at the best level, engine-x86's a link to it.
gzip -t /usr/share/man/man6/engine-x64.6.gz || fail "engine-x64.6.gz is no gzip file"
[[ $(readlink /usr/share/man/man6/engine-x86.6.gz) == engine-x64.6.gz ]] || fail "engine-x86.6.gz is no link"

# One xboard exchange with each installed engine, started by name through a
# user's PATH, as xboard starts the plugin's command.
for engine in engine-x64 engine-x86; do
  out="$(cd "$scratch" && printf 'xboard\nprotover 2\nnew\nsd 3\ntime 1000\ngo\nusermove e7e5\nquit\n' |
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games timeout 30 "$engine")" ||
    fail "$engine ended with an error"
  grep -qx "feature myname=\"$name_line\"" <<< "$out" || fail "$engine: no myname feature"
  grep -qx 'feature done=1' <<< "$out" || fail "$engine: no feature done=1"
  [[ $(grep -c '^move [a-h][1-8][a-h][1-8]$' <<< "$out") == 2 ]] || fail "$engine: not two moves: $out"
  echo "$engine: $(grep '^move ' <<< "$out" | tr '\n' ' ')"
done

# xboard's engine list: at its start xboard finds the plugin file of an engine
# installed since it last saved its settings, adds the command to its list of
# engines (the one its menu offers) and saves the list on exit.
if [[ -x /usr/games/xboard && -x /usr/bin/Xvfb ]]; then
  home="$scratch/home"
  mkdir -p "$home"
  Xvfb -displayfd 3 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
  [[ -s $scratch/display ]] || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
  (cd "$home" && HOME="$home" DISPLAY=":$(cat "$scratch/display")" LC_ALL=C \
    exec /usr/games/xboard -ncp -saveSettingsFile "$home/.xboardrc" > "$scratch/xboard.log" 2>&1) &
  xboard=$!
  sleep 5
  kill "$xboard" && wait "$xboard" || true
  kill "$xvfb" && wait "$xvfb" || true
  [[ -f $home/.xboardrc ]] || { cat "$scratch/xboard.log"; fail "xboard saved no settings"; }
  sed -n '/^-firstChessProgramNames {/,/^}/p' "$home/.xboardrc" | grep -qx 'engine-x64' ||
    fail "xboard's engine list lacks engine-x64"
  echo "xboard's engine list: engine-x64 added from the plugin file"
else
  fail "xboard or Xvfb is not installed (tools/packages/test.txt)"
fi

# The manual page, found by man in section 6 under both names, renders without warnings.
for page in engine-x64 engine-x86; do
  text="$(MANWIDTH=80 man --warnings 6 "$page" 2> "$scratch/man.err")" || fail "man 6 $page"
  [[ ! -s $scratch/man.err ]] || { cat "$scratch/man.err"; fail "man 6 $page warns"; }
  for heading in NAME SYNOPSIS DESCRIPTION COMMANDS 'OPENING BOOK' CLOCK LIMITS; do
    grep -qx "$heading" <<< "$text" || fail "man 6 $page has no $heading"
  done
done
grep -q 'engine-x64, \+engine-x86 - chess engine' <<< "$text" || fail "the page's NAME line"
echo "man 6 engine-x64: $(wc -l <<< "$text") lines"

# Removal: no file left, and no directory that the install made.
dpkg -r brenvar > "$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -r"; }
installed=0
! dpkg-query -W -f='${Status}' brenvar 2> /dev/null | grep -q 'ok installed' || fail "still installed"
for f in "${files[@]}"; do [[ ! -e $f && ! -L $f ]] || fail "$f left behind"; done
for d in "${dirs[@]}"; do
  [[ ! -d $d || " ${existed[*]} " == *" $d "* ]] || fail "$d left behind"
done
echo "package installed, checked and removed"
