#!/bin/bash
# The Debian package and the plain install:
#  - builds the package as the README says (dpkg-buildpackage, in a copy of
#    the source tree so that nothing is written beside the checkout), checks
#    its control fields, that both programs are linked with immediate
#    binding, and that lintian finds no error and no warning;
#  - checks what "cmake --install" of the ctest build puts under a prefix,
#    and that the plugin file there is dated by the build and the install;
#  - as root: lets xboard save its settings, installs the package with
#    dpkg -i, checks every installed file, the copyright file and the plugin
#    file's date, plays one xboard exchange with each installed command,
#    checks that the option Book File reads the book of gnuchess-book (when
#    it is installed), that xboard puts the engine into its engine list and
#    plays a game from that list entry, renders "man brenvar", finds the page with
#    "apropos chess", removes the package with dpkg -r and checks that
#    nothing is left behind.
#   bash tests/stages/30-package.sh BUILD_DIR
set -euo pipefail
root="$(pwd)"
build="$(cd "${1:?build dir}" && pwd)"
scratch="$(mktemp -d)"
installed=0
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  if ((installed)); then dpkg_when_free -r brenvar || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }
mtime() { stat -c %Y "$1"; }
# dpkg ARGS..., its output in dpkg.log, tried again for up to two minutes
# while another installation on the machine holds dpkg's lock.
dpkg_when_free() {
  for _ in $(seq 60); do
    dpkg "$@" > "$scratch/dpkg.log" 2>&1 && return 0
    grep -q 'lock' "$scratch/dpkg.log" || return 1
    sleep 2
  done
  return 1
}

# The files of the package, in dpkg -L's order after sorting.
doc=/usr/share/doc/brenvar
plugin=/usr/share/games/plugins/xboard/brenvar.eng
files=(
  /usr/games/brenvar
  /usr/games/engine-x64
  /usr/games/engine-x86
  $doc/README.md.gz
  $doc/changelog.gz
  $doc/copyright
  $plugin
  /usr/share/man/man6/brenvar.6.gz
  /usr/share/man/man6/engine-x64.6.gz
  /usr/share/man/man6/engine-x86.6.gz
)
dirs=(/usr/games /usr/share/doc /usr/share/games /usr/share/games/plugins /usr/share/games/plugins/xboard
  /usr/share/man /usr/share/man/man6 $doc)

# -- The package, built as the README says, from the files of the checkout
#    (the tracked ones and new ones that git does not ignore).
mkdir "$scratch/src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard) |
  (cd "$root" && tar --null -T - -c) | tar -x -C "$scratch/src"
(cd "$scratch/src" && dpkg-buildpackage -us -uc -b) > "$scratch/build.log" 2>&1 ||
  { tail -n 40 "$scratch/build.log"; fail "dpkg-buildpackage"; }
debs=("$scratch"/brenvar_*_amd64.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "no single brenvar_*_amd64.deb"
deb="${debs[0]}"
changes=("$scratch"/brenvar_*_amd64.changes)
echo "package: $(basename "$deb")"

# Name and version from the engine's name line, "Brenvar 0174 QX" -> brenvar
# 0174.QX; debian/changelog's version must be the same.
name_line="$(sed -n 's/^#define ENGINE_NAME "\(.*\)"$/\1/p' "$root/src/frontend/engine_name.h")"
read -r name version <<< "$name_line"
version="${version// /.}"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == "${name,,}" ]] || fail "package name is not ${name,,}"
[[ $(field Version) == "$version" ]] || fail "version $(field Version) is not $version"
[[ $(cd "$root" && dpkg-parsechangelog -S Version) == "$version" ]] || fail "debian/changelog is not at $version"
[[ $(field Section) == games ]] || fail "section is not games"
[[ $(field Description) != *"$version"* && $(field Description) != *"${version%%.*}"* ]] ||
  fail "the description carries the version"
# Each program needs the packages of the shared libraries it is linked
# against: the 64-bit ones and the 32-bit run-time packages.
depends="$(field Depends)"
echo "Depends: $depends"
dpkg-deb -x "$deb" "$scratch/deb"
needs() { readelf -d "$scratch/deb/usr/games/$1" | grep -q "(NEEDED).*\[$2\]"; }
for need in engine-x64:libc.so.6:libc6 engine-x64:libstdc++.so.6:libstdc++6 \
  engine-x86:libc.so.6:libc6-i386 engine-x86:libstdc++.so.6:lib32stdc++6; do
  IFS=: read -r engine lib package <<< "$need"
  needs "$engine" "$lib" || fail "the package's $engine is not linked against $lib"
  [[ ", $depends," == *", $package "* ]] || fail "Depends lacks $package (for $engine)"
done
# Both programs are linked with immediate binding (-z now, hardening=+all in
# debian/rules) and read-only relocations, which together make full RELRO.
for engine in engine-x64 engine-x86; do
  readelf -d "$scratch/deb/usr/games/$engine" | grep -qE '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' ||
    fail "the package's $engine is not linked with -z now"
  readelf -lW "$scratch/deb/usr/games/$engine" | grep -q GNU_RELRO || fail "the package's $engine has no RELRO segment"
done
echo "engine-x64, engine-x86: immediate binding, read-only relocations"
listed="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | sort)"
[[ $listed == "$(printf '%s\n' "${files[@]}")" ]] || fail "package files differ: $listed"

# Lintian on the package and its debug symbols: an error or a warning fails
# the stage (no tag is overridden; an override would have to say why in a
# comment line above it). Everything else is shown.
for overrides in "$root"/debian/*lintian-overrides; do
  [[ -f $overrides ]] || continue
  awk '/^#/ {why = 1; next} NF && !why {bad = 1} {why = 0} END {exit bad}' "$overrides" ||
    fail "$overrides: an override without a comment that gives the reason"
done
tags="$(lintian --tag-display-limit 0 --display-info "${changes[0]}" 2>&1 | grep -v 'running with root privileges' || true)"
echo "${tags:-lintian: no tags}"
if grep -E '^[EW]: ' <<< "$tags"; then fail "lintian reports errors or warnings"; fi

# -- The plain install: the engines and "brenvar" in PREFIX/bin, the pages in
#    PREFIX/share/man/man6, the plugin file where xboard reads it; the build
#    and the install date the plugin file.
start="$(date +%s)"
cmake --build "$build" --target plugin > /dev/null
(($(mtime "$build/brenvar.eng") >= start)) || fail "the build did not date brenvar.eng"
cmake --install "$build" --prefix "$scratch/prefix" > /dev/null
plain="$(cd "$scratch/prefix" && find . ! -type d | sort)"
expected="$(printf '%s\n' ./bin/brenvar ./bin/engine-x64 ./bin/engine-x86 ./share/games/plugins/xboard/brenvar.eng \
  ./share/man/man6/brenvar.6 ./share/man/man6/engine-x64.6 ./share/man/man6/engine-x86.6)"
[[ $plain == "$expected" ]] || fail "cmake --install put: $plain"
for link in bin/brenvar:engine-x64 share/man/man6/engine-x86.6:engine-x64.6 share/man/man6/brenvar.6:engine-x64.6; do
  [[ $(readlink "$scratch/prefix/${link%:*}") == "${link#*:}" ]] || fail "${link%:*} is no link to ${link#*:}"
done
cmp -s "$scratch/prefix/share/games/plugins/xboard/brenvar.eng" "$root/packaging/brenvar.eng" ||
  fail "the installed brenvar.eng differs from packaging/brenvar.eng"
(($(mtime "$scratch/prefix/share/games/plugins/xboard/brenvar.eng") >= start)) ||
  fail "cmake --install did not date brenvar.eng"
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
[[ -x /usr/games/xboard && -x /usr/bin/Xvfb ]] || fail "xboard or Xvfb is not installed (tools/packages/test.txt)"
existed=()
for d in "${dirs[@]}"; do [[ -d $d ]] && existed+=("$d"); done

# A virtual display, and xboard with a home of its own.
home="$scratch/home"
mkdir -p "$home"
Xvfb -displayfd 3 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
[[ -s $scratch/display ]] || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
# xboard SECONDS OPTIONS...: xboard with that home, ended after SECONDS at
# the latest (timeout passes its signal on to xboard, which saves its
# settings as it ends).
xboard() {
  local seconds="$1"
  shift
  (cd "$home" && HOME="$home" DISPLAY=":$(cat "$scratch/display")" LC_ALL=C \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games exec timeout -k 10 "$seconds" /usr/games/xboard "$@")
}
# xboard started and ended five seconds later; it saves its settings.
xboard_session() {
  xboard 5 -ncp -saveSettingsFile "$home/.xboardrc" > "$scratch/xboard.log" 2>&1 || true
  [[ -f $home/.xboardrc ]] || { cat "$scratch/xboard.log"; fail "xboard saved no settings"; }
}
engine_list() { sed -n '/^-firstChessProgramNames {/,/^}/p' "$home/.xboardrc"; }

# xboard's settings are saved after the package was built and before it is
# installed: the engine must still reach xboard's list at its next start.
xboard_session
sleep 1

# A minimal image may exclude manual pages from installs; this package's pages are kept.
installing="$(date +%s)"
dpkg_when_free -i --path-include='/usr/share/man/man6/*' "$deb" || { cat "$scratch/dpkg.log"; fail "dpkg -i"; }
installed=1
[[ $(dpkg-query -L brenvar | sort | while read -r p; do [[ -d $p && ! -L $p ]] || echo "$p"; done) == \
  "$(printf '%s\n' "${files[@]}")" ]] || fail "dpkg -L brenvar lists other files"

# The two programs: executables of 64-bit and 32-bit ELF class; "brenvar" is engine-x64.
for engine in engine-x64:2 engine-x86:1; do
  path="/usr/games/${engine%:*}"
  [[ -x $path && ! -L $path ]] || fail "$path is not an executable file"
  [[ $(head -c 4 "$path" | od -An -c | tr -d ' ') == '177ELF' ]] || fail "$path is not an ELF program"
  [[ $(od -An -tu1 -j4 -N1 "$path" | tr -d ' ') == "${engine#*:}" ]] || fail "$path has the wrong ELF class"
done
[[ $(readlink /usr/games/brenvar) == engine-x64 ]] || fail "/usr/games/brenvar is no link to engine-x64"
# The licence and the history.
cmp -s $doc/copyright "$root/debian/copyright" || fail "$doc/copyright differs from debian/copyright"
grep -qx 'License: GPL-3+' $doc/copyright || fail "$doc/copyright names no GPL-3+"
[[ $(zcat $doc/changelog.gz | head -n 1) == "brenvar ($version) "* ]] || fail "$doc/changelog.gz is not at $version"
zcmp -s $doc/README.md.gz "$root/README.md" || fail "$doc/README.md.gz is not the README"
# The plugin file: packaging/brenvar.eng, dated at the installation (xboard
# takes it only when it is newer than the saved settings).
cmp -s $plugin "$root/packaging/brenvar.eng" || fail "$plugin differs from packaging/brenvar.eng"
[[ $(sed -n 2p $plugin) == engine-x64 && $(sed -n 3p $plugin) == chess ]] ||
  fail "$plugin does not start engine-x64 for the variant chess"
(($(mtime $plugin) >= installing)) || fail "$plugin is dated $(date -d @"$(mtime $plugin)"), before the install"
(($(mtime $plugin) > $(mtime "$home/.xboardrc"))) || fail "$plugin is not newer than xboard's saved settings"
# The manual pages: one compressed page, the other names links to it.
gzip -t /usr/share/man/man6/engine-x64.6.gz || fail "engine-x64.6.gz is no gzip file"
for page in brenvar engine-x86; do
  [[ $(readlink /usr/share/man/man6/$page.6.gz) == engine-x64.6.gz ]] || fail "$page.6.gz is no link"
done

# One xboard exchange with each installed command, started by name through a
# user's PATH, as xboard starts the plugin's command. The banner credits the
# licence. The second search ends at the end of the input, with its move (a
# "quit" there would end the engine before it moved).
for engine in brenvar engine-x64 engine-x86; do
  out="$(cd "$scratch" && printf 'xboard\nprotover 2\nnew\nsd 3\ntime 1000\ngo\nusermove e7e5\n' |
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games timeout 30 "$engine")" ||
    fail "$engine ended with an error"
  [[ $(sed -n 2p <<< "$out") == "$name_line "*GPL* ]] || fail "$engine: the banner names no licence"
  grep -qx "feature myname=\"$name_line\"" <<< "$out" || fail "$engine: no myname feature"
  grep -qx 'feature done=1' <<< "$out" || fail "$engine: no feature done=1"
  [[ $(grep -c '^move [a-h][1-8][a-h][1-8]$' <<< "$out") == 2 ]] || fail "$engine: not two moves: $out"
  echo "$engine: $(grep '^move ' <<< "$out" | tr '\n' ' ')"
done
# The book the package suggests, as a GUI user gets it: named by the option
# Book File (no book.bin in the working directory), it gives the first move.
gnuchess_book=/usr/share/games/gnuchess/book.bin
if [[ -f $gnuchess_book ]]; then
  out="$(cd "$scratch" && printf 'xboard\nprotover 2\noption Book File=%s\nnew\ntime 1000\ngo\nquit\n' "$gnuchess_book" |
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games timeout 30 brenvar)" || fail "brenvar ended with an error"
  grep -q '^# Bookmove:move ' <<< "$out" || fail "brenvar plays no book move from $gnuchess_book: $out"
  echo "brenvar with Book File=$gnuchess_book: $(grep '^# Bookmove' <<< "$out")"
else
  echo "gnuchess-book is not installed: Book File is not tried with its book"
fi

# xboard's engine list: at its next start xboard finds the plugin file, adds
# its command to the list its menu offers and saves the list on exit.
xboard_session
entry="$(engine_list | grep -x 'engine-x64' || true)"
[[ -n $entry ]] || { engine_list; fail "xboard's engine list lacks engine-x64"; }
echo "xboard's engine list: engine-x64 added from the plugin file"
# A game under xboard with the list's entry as the first engine (as the menu
# starts it) against the installed engine-x86: it must end by the rules.
pgn="$scratch/game.pgn"
xboard 120 -fcp "$entry" -scp engine-x86 -mg 1 -tc 0:10 -inc 0 -autoCallFlag true -sgf "$pgn" -xexit -noGUI \
  -saveSettingsOnExit false -soundProgram '' -ponderNextMove false > "$scratch/game.log" 2>&1 ||
  { cat "$scratch/game.log"; fail "xboard's game ended with an error"; }
result="$(sed -n 's/^\[Result "\(.*\)"\]$/\1/p' "$pgn" 2> /dev/null)"
[[ $result == 1-0 || $result == 0-1 || $result == 1/2-1/2 ]] ||
  { cat "$scratch/game.log" "$pgn"; fail "xboard's game ended without a result"; }
grep -qE '(^| )10\. ' "$pgn" || { cat "$pgn"; fail "xboard's game has fewer than ten moves"; }
echo "xboard's game with engine-x64 from the engine list: $(tr '\n' ' ' < "$pgn" | grep -o '{[^}]*} *[-0-9/]*' | tail -n 1)"

# The manual page, found by man under each name, renders without warnings,
# and apropos finds it among the chess programs.
for page in brenvar engine-x64 engine-x86; do
  text="$(MANWIDTH=80 man --warnings "$page" 2> "$scratch/man.err")" || fail "man $page"
  [[ ! -s $scratch/man.err ]] || { cat "$scratch/man.err"; fail "man $page warns"; }
  for heading in NAME SYNOPSIS DESCRIPTION COMMANDS 'OPENING BOOK' CLOCK LIMITS COPYRIGHT; do
    grep -qx "$heading" <<< "$text" || fail "man $page has no $heading"
  done
done
grep -q 'brenvar, \+engine-x64, \+engine-x86 \+- \+chess \+engine' <<< "$text" || fail "the page's NAME line"
echo "man brenvar: $(wc -l <<< "$text") lines"
# man-db indexes pages through its dpkg trigger only where auto-update is on
# (minimal images turn it off); then the index is brought up to date here.
[[ -e /var/lib/man-db/auto-update ]] || mandb -q
apropos chess | grep -q '^brenvar (6) ' || { apropos chess; fail "apropos chess does not find brenvar"; }
echo "apropos chess: $(apropos chess | grep '^brenvar ')"

# Removal: no file left, and no directory that the install made.
dpkg_when_free -r brenvar || { cat "$scratch/dpkg.log"; fail "dpkg -r"; }
installed=0
! dpkg-query -W -f='${Status}' brenvar 2> /dev/null | grep -q 'ok installed' || fail "still installed"
for f in "${files[@]}"; do [[ ! -e $f && ! -L $f ]] || fail "$f left behind"; done
for d in "${dirs[@]}"; do
  [[ ! -d $d || " ${existed[*]} " == *" $d "* ]] || fail "$d left behind"
done
echo "package installed, checked and removed"
