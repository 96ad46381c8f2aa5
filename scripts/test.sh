#!/usr/bin/env bash
# Set up the machine, build, and run the whole test suite twice: in the normal
# build and under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
tq_install_packages

jobs=$(nproc)
status=0
echo "=== format ==="
"$TQ_TOP/scripts/format_check.sh" || status=1
for variant in normal asan; do
  case $variant in
    normal) dir=build; opts=(-DTQ_SANITIZE=OFF) ;;
    asan) dir=build-asan; opts=(-DTQ_SANITIZE=ON -DTQ_BUILD_BENCH=OFF) ;;
  esac
  echo "=== $variant build ==="
  tq_build "$dir" "${opts[@]}"
  if [ $variant = normal ]; then
    echo "=== libraries the commands need at start ==="
    "$TQ_TOP/scripts/needed_check.sh" "$dir" || status=1
  fi
  echo "=== $variant tests ==="
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$TQ_TOP/$dir" && ctest -j "$jobs" --output-on-failure --timeout 300) || status=1
  if [ $variant = normal ]; then
    echo "=== normal test programs run directly ==="
    "$TQ_TOP/scripts/run_tests_direct.sh" "$dir" || status=1
  fi
done
echo "=== install layout ==="
"$TQ_TOP/scripts/install_test.sh" build || status=1
"$TQ_TOP/scripts/install_test.sh" --shared || status=1
if [ -x "$TQ_TOP/scripts/fuzz.sh" ]; then
  echo "=== fuzz targets ==="
  "$TQ_TOP/scripts/fuzz.sh" || status=1
fi
echo "=== allocation failures ==="
"$TQ_TOP/scripts/allocfail.sh" || status=1
exit $status
