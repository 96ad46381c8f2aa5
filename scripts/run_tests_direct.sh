#!/usr/bin/env bash
# Runs every test program of a build as a developer runs one, by hand rather
# than through CTest (each program then runs each of its tests in a process
# of its own), several programs at a time, and names the programs that fail
# with their failed tests.
#
#   scripts/run_tests_direct.sh [BUILD_DIR]   (default: build)
#
# JOBS (default: the number of processors) bounds how many programs run at
# once; PROGRAM_TIMEOUT (default 1800 seconds) bounds each program.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
case $dir in /*) ;; *) dir=$top/$dir ;; esac
jobs=${JOBS:-$(nproc)}
export PROGRAM_TIMEOUT=${PROGRAM_TIMEOUT:-1800}

mapfile -t programs < <(find "$dir/tests" -maxdepth 1 -type f -name '*_test' -perm -u+x | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no test programs in $dir/tests" >&2
  exit 1
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export logs
start=$SECONDS
# One program: run from build/tests, as CTest runs it; a failure leaves a
# mark beside its log.
printf '%s\n' "${programs[@]}" | xargs -d '\n' -P "$jobs" -n 1 bash -c '
  name=$(basename "$1")
  if ! (cd "$(dirname "$1")" && timeout -k 10 "$PROGRAM_TIMEOUT" "$1") >"$logs/$name.log" 2>&1 </dev/null; then
    touch "$logs/$name.failed"
  fi' run

failed=0
for p in "${programs[@]}"; do
  name=$(basename "$p")
  [ -e "$logs/$name.failed" ] || continue
  failed=$((failed + 1))
  echo "FAILED: $name"
  if grep -q '^\[  FAILED  \] .*, listed below:' "$logs/$name.log"; then
    sed -n '/^\[  FAILED  \] .*, listed below:/,$p' "$logs/$name.log" | sed 's/^/    /'
  else
    tail -n 20 "$logs/$name.log" | sed 's/^/    /'
  fi
done
echo "$((${#programs[@]} - failed)) of ${#programs[@]} test programs passed when run directly" \
  "($((SECONDS - start)) s, $jobs at a time)"
[ $failed -eq 0 ]
