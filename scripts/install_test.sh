#!/usr/bin/env bash
# Checks the install layout of a built tree (default build/): installs it
# into a scratch prefix, builds a small program against the installed
# headers and libraries once through pkg-config and once through
# find_package(tavq), runs both (library start-up from a scratch tav.conf,
# one batch error text), runs the installed jlist -V, checks that every
# installed header finds the neighbours it includes and that no internal
# header (*.int.h) is installed, and makes the Debian
# package and lists what it holds.  With --shared it first builds the
# libraries as shared ones (BUILD_SHARED_LIBS=ON) into build-shared/ and
# checks their SONAME too.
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
cmake --install "$TQ_TOP/$build" --prefix "$prefix" >/dev/null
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
depends=$(dpkg-deb --field "$deb" Depends)
for dep in libkrb5-3 libcurl4 libxml2 libcjson1 libyaml-0-2; do
  grep -q "$dep" <<<"$depends" || fail "the package does not depend on $dep: $depends"
done
echo "install test ($build): installed, built and ran through pkg-config and find_package" \
  "(\"$want\"); package $(basename "$deb"), depends: $depends"
