#!/usr/bin/env bash
# Whole-process benchmarks of the two commands against the stand-in cluster
# on loopback: jlist listing N jobs in the default table, jsend -pack
# submitting N jobs from a pack file, and single jsend submissions.  For
# each N it prints records per second, client CPU per record (user +
# system of the command), output bytes per record
# and the command's peak resident memory.
#
#   bench/run_bench.sh [BUILD_DIR] [N ...]      (default: build 1000 10000 100000)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
for p in jsend jlist tests/standin_cluster; do
  [ -x "$build/$p" ] || { echo "missing $build/$p: build first (scripts/test.sh or cmake --build build)" >&2; exit 1; }
done

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_cluster N: a fresh stand-in cluster with N pending jobs.
start_cluster() {
  [ -n "$pid" ] && { kill "$pid"; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work/conf"
  mkdir -p "$work/conf"
  "$build/tests/standin_cluster" "$work/conf" -n "$1" >"$work/cluster.out" 2>"$work/cluster.err" &
  pid=$!
  for _ in $(seq 1 200); do
    grep -q '^ready' "$work/cluster.out" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "the stand-in cluster did not start:" >&2
  cat "$work/cluster.err" >&2
  exit 1
}

# measure OUT CMD...: runs CMD with its output in OUT; sets cpu (user +
# system seconds of the command), wall (seconds) and rss (peak, kB).
measure() {
  local r
  r=$(TAV_ENVDIR=$work/conf python3 "$top/bench/measure.py" "$@") || exit 1
  read -r cpu wall rss <<<"$r"
}

printf '%-22s %9s %12s %14s %12s %10s\n' "command" "N" "records/s" "CPU/record" "bytes/record" "peak RSS"
for n in "${sizes[@]}"; do
  start_cluster "$n"
  measure "$work/list.out" "$build/jlist" -u all
  lines=$(($(wc -l <"$work/list.out") - 1))
  bytes=$(wc -c <"$work/list.out")
  printf '%-22s %9d %12.0f %11.2f us %12.1f %7d kB\n' "jlist (default table)" "$n" \
    "$(echo "$lines / $wall" | bc -l)" "$(echo "$cpu * 1000000 / $lines" | bc -l)" \
    "$(echo "$bytes / $lines" | bc -l)" "$rss"

  start_cluster 0
  : >"$work/pack"
  for i in $(seq 1 "$n"); do echo "-J job$i -q normal sleep 1"; done >"$work/pack"
  measure "$work/pack.out" "$build/jsend" -pack "$work/pack"
  got=$(grep -c 'is submitted' "$work/pack.out" || true)
  printf '%-22s %9d %12.0f %11.2f us %12s %7d kB\n' "jsend -pack" "$n" \
    "$(echo "$got / $wall" | bc -l)" "$(echo "$cpu * 1000000 / $n" | bc -l)" "-" "$rss"
  [ "$got" -eq "$n" ] || echo "  (only $got of $n jobs reported as submitted)"
done

start_cluster 0
total=0
runs=50
for _ in $(seq 1 $runs); do
  measure "$work/one.out" "$build/jsend" -q normal -J one sleep 10
  total=$(echo "$total + $cpu" | bc -l)
done
printf '%-22s %9d %12s %11.2f us %12s %7d kB\n' "jsend (one job)" "$runs" "-" \
  "$(echo "$total * 1000000 / $runs" | bc -l)" "-" "$rss"
