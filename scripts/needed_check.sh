#!/usr/bin/env bash
# The shared libraries the commands need at start: the C library (and its
# loader) and nettle, nothing more.  Every library a command names is loaded
# and relocated at every start of it, thousands of times a day, so a call
# into another library (one the project opens on first use, as it does the
# HTTP client, the JSON and YAML libraries and Kerberos) must not slip into
# the link unseen.  scripts/needed_check.sh [BUILD_DIR]  (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
case $dir in /*) ;; *) dir=$top/$dir ;; esac
allowed='^(libc\.so\.6|ld-linux-[a-z0-9_-]+\.so\.[0-9]+|libnettle\.so\.[0-9]+)$'
status=0
for prog in jsend jlist; do
  bin=$dir/$prog
  if [ ! -x "$bin" ]; then
    echo "needed_check: $bin is not built" >&2
    status=1
    continue
  fi
  needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  extra=$(printf '%s\n' "$needed" | grep -v -E "$allowed" || true)
  if [ -n "$extra" ]; then
    echo "needed_check: $prog needs libraries beyond the C library and nettle: $(echo $extra)" >&2
    status=1
  else
    echo "needed_check: $prog needs $(echo $needed)"
  fi
done
exit $status
