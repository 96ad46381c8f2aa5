#!/usr/bin/env bash
# Checks the install layout of a built tree (default build/): installs it
# into a scratch prefix, builds a small program against the installed
# headers and libraries once through pkg-config and once through
# find_package(tavq), runs both (library start-up from a scratch tav.conf,
# one batch error text), runs the installed jlist -V, checks that the
# installed headers are those cmake/public_headers.txt lists (no internal
# *.int.h among them), that each compiles on its own against the
# installed tree, and makes the Debian package and lists what it holds.  With
# --shared it first builds the libraries as shared ones (BUILD_SHARED_LIBS=ON)
# into build-shared/ and checks their SONAME too.
set -euo pipefail
. "$(dirname "$0")/setup.sh"

shared=
if [ "${1:-}" = "--shared" ]; then
  shared=1
  shift
fi
build=${1:-build}
if [ -n "$shared" ]; then
  build=build-shared
  tq_build "$build" -DBUILD_SHARED_LIBS=ON -DTQ_SANITIZE=OFF -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install test ($build): $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$TQ_TOP/$build" --prefix "$prefix" >/dev/null || fail "the install stops (the message above says why)"
libdir=$(ls -d "$prefix"/lib* | head -1)
for f in bin/jsend bin/jlist include/batch/tvq.h include/base/lib/keplib.h; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -f "$libdir/pkgconfig/libtq.pc" ] && [ -f "$libdir/pkgconfig/libtvq.pc" ] || fail "no .pc files"
[ -f "$libdir/cmake/tavq/tavqConfig.cmake" ] || fail "no CMake package"
if [ -n "$shared" ]; then
  for lib in tq tvq; do
    so=$(readelf -d "$libdir/lib$lib.so" | sed -n 's/.*Library soname: \[\(.*\)\].*/\1/p')
    [ "$so" = "lib$lib.so.1" ] || fail "lib$lib.so has SONAME '$so'"
  done
fi

# Every header an installed header includes from the tree is installed.
missing=$(cd "$prefix/include" && grep -rhoE '#include "(base|kernel|batch)/[^"]+"' . |
  sed 's/#include "\(.*\)"/\1/' | sort -u | while read -r h; do [ -f "$h" ] || echo "$h"; done)
[ -z "$missing" ] || fail "installed headers include headers that are not installed: $missing"
# Only the public headers: the *.int.h ones stay inside the libraries.
internal=$(cd "$prefix/include" && find . -name '*.int.h' | sort)
[ -z "$internal" ] || fail "internal headers are installed: $internal"

# Exactly the committed list: the install itself stops when the umbrella
# headers reach a file the list lacks, and this catches an install rule that
# puts anything else under include/.  Besides headers, only lists of rows
# (*.def) that a header includes with its own macro defined.
installed=$(cd "$prefix/include" && find . -type f | sed 's#^\./##' | sort)
listed=$(grep -v '^[[:space:]]*$' "$TQ_TOP/cmake/public_headers.txt" | sort)
extra=$(comm -23 <(echo "$installed") <(echo "$listed"))
[ -z "$extra" ] || fail "installed files that cmake/public_headers.txt does not list: $(tr '\n' ' ' <<<"$extra")"
absent=$(comm -13 <(echo "$installed") <(echo "$listed"))
[ -z "$absent" ] || fail "listed in cmake/public_headers.txt but not installed: $(tr '\n' ' ' <<<"$absent")"
odd=$(grep -vE '\.(h|def)$' <<<"$installed" || true)
[ -z "$odd" ] || fail "installed under include/ but neither a header nor a .def list: $(tr '\n' ' ' <<<"$odd")"

# Each installed header compiles on its own, included twice (its guard),
# with only the installed tree and the flags pkg-config gives.
alone=$work/alone
mkdir -p "$alone"
n=0
while read -r h; do
  printf '#include "%s"\n#include "%s"\n' "$h" "$h" >"$alone/$n.cpp"
  echo "$h" >"$alone/$n.name"
  n=$((n + 1))
done < <(grep '\.h$' <<<"$installed")
[ "$n" -gt 0 ] || fail "no headers are installed"
TQ_CFLAGS=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags libtvq) || fail "pkg-config knows no libtvq"
export TQ_CFLAGS
# shellcheck disable=SC2016
find "$alone" -name '*.cpp' -print0 | xargs -0 -P 8 -n 1 sh -c \
  'g++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror $TQ_CFLAGS "$1" 2>"${1%.cpp}.err" ||
   touch "${1%.cpp}.failed"' sh
broken=
for f in "$alone"/*.failed; do
  [ -e "$f" ] || continue
  broken+=" $(cat "${f%.failed}.name")"
  head -5 "${f%.failed}.err" >&2
done
[ -z "$broken" ] || fail "installed headers that do not compile on their own:$broken"

mkdir -p "$work/src" "$work/env/share" "$work/env/tmp"
cat >"$work/src/check.cpp" <<'PROG'
#include <stdio.h>

#include "batch/tvq.h"

int main() {
    if (tvq_init("installcheck") < 0) {
        tvq_perror("tvq_init");
        return 1;
    }
    printf("%s\n", tvq_errmsg[TVQE_PROTOCOL]);
    return 0;
}
PROG
cat >"$work/src/CMakeLists.txt" <<'PROG'
cmake_minimum_required(VERSION 3.20)
project(installcheck CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(tavq 1.0 REQUIRED)
add_executable(check check.cpp)
target_link_libraries(check PRIVATE tavq::tvq)
PROG
printf 'TAV_CONFDIR=%s\nTAV_SERVERDIR=%s\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=%s\nTAV_TMPDIR=%s\n' \
  "$work/env" "$work/env" "$work/env/share" "$work/env/tmp" >"$work/env/tav.conf"

export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046
g++ -std=c++20 -o "$work/check-pc" "$work/src/check.cpp" $(pkg-config --cflags --libs libtvq) ||
  fail "the program does not build through pkg-config"
cmake -S "$work/src" -B "$work/obj" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null ||
  fail "find_package(tavq) fails"
cmake --build "$work/obj" >/dev/null || fail "the program does not build through find_package"

export LD_LIBRARY_PATH=$libdir
want=$(TAV_ENVDIR=$work/env "$work/check-pc") || fail "the pkg-config build does not run"
[ -n "$want" ] || fail "the pkg-config build printed nothing"
got=$(TAV_ENVDIR=$work/env "$work/obj/check") || fail "the find_package build does not run"
[ "$got" = "$want" ] || fail "the two builds print '$want' and '$got'"
banner=$(TAV_ENVDIR=$work/env "$prefix/bin/jlist" -V 2>&1) || fail "installed jlist -V fails"
built=$(TAV_ENVDIR=$work/env "$TQ_TOP/$build/jlist" -V 2>&1) || true
[ -n "$banner" ] && [ "$banner" = "$built" ] || fail "installed jlist -V printed '$banner', the built one '$built'"

# The Debian package holds the programs, libraries and headers.
(cd "$TQ_TOP/$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack -G DEB fails"
deb=$(ls "$work"/deb/*.deb | head -1)
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/jsend ./usr/bin/jlist ./usr/include/batch/tvq.h ./usr/include/base/lib/keplib.h; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
grep -qE " \./usr/lib[^ ]*/libtvq\.(a|so)" <<<"$contents" || fail "the package lacks libtvq"
if grep -qE "\.int\.h\$" <<<"$contents"; then fail "the package holds internal headers"; fi
packaged=$(sed -n 's#.* \./usr/include/\(.*[^/]\)$#\1#p' <<<"$contents" | sort)
[ "$packaged" = "$installed" ] || fail "the package's headers differ from the installed ones:" \
  "$(diff <(echo "$installed") <(echo "$packaged") | grep '^[<>]' | tr '\n' ' ')"
depends=$(dpkg-deb --field "$deb" Depends)
for dep in libnettle8 libkrb5-3 libcurl4 libxml2 libcjson1 libjson-c5 libyaml-0-2; do
  grep -q "$dep" <<<"$depends" || fail "the package does not depend on $dep: $depends"
done
# The ciphers and digest are nettle's; OpenSSL comes only with the HTTP client.
if grep -q "libssl" <<<"$depends"; then fail "the package depends on OpenSSL itself: $depends"; fi
echo "install test ($build): installed, built and ran through pkg-config and find_package" \
  "(\"$want\"); package $(basename "$deb"), depends: $depends"
