#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each over
# its seed corpus (made from the golden vectors) plus a bounded number of new
# inputs.  FUZZ_SECONDS (default 5) bounds each target's run; FUZZ_JOBS
# (default: the processors, at most 8) targets run at the same time.  A
# crash, a sanitizer report or a leak fails the script and leaves the input
# in build-fuzz/crashes/; the results are printed in target order.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
tq_install_packages

seconds=${FUZZ_SECONDS:-5}
dir=build-fuzz
CC=clang CXX=clang++ cmake -S "$TQ_TOP" -B "$TQ_TOP/$dir" -G Ninja -DTQ_BUILD_FUZZ=ON -DTQ_WERROR=ON \
  -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF >/dev/null
cmake --build "$TQ_TOP/$dir" -j "$(nproc)"

corpus=$TQ_TOP/$dir/corpus
crashes=$TQ_TOP/$dir/crashes
rm -rf "$corpus"
mkdir -p "$crashes"
python3 "$TQ_TOP/fuzz/mkseeds.py" "$corpus"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# libFuzzer drops some of its files (merge state, inputs of a leak found
# outside the prefix) in the current directory: keep them in the build tree.
cd "$TQ_TOP/$dir"
jobs_max=${FUZZ_JOBS:-$(nproc)}
[ -n "${FUZZ_JOBS:-}" ] || [ "$jobs_max" -le 8 ] || jobs_max=8
results=$TQ_TOP/$dir/results
rm -rf "$results"
mkdir -p "$results"

# One target's run; its report line(s) go to results/NAME, and a failure
# leaves results/NAME.failed.
run_one() {
  local t=$1 name log
  name=$(basename "$t")
  mkdir -p "$corpus/$name"
  log=$TQ_TOP/$dir/$name.log
  if "$t" -max_total_time="$seconds" -runs=2000000 -timeout=60 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$crashes/$name-" "$corpus/$name" >"$log" 2>&1; then
    echo "$name: $(grep -E '^#[0-9]+' "$log" | tail -1 | awk '{print $1, $3, $4, $5, $6}')" >"$results/$name"
  else
    { echo "$name: FAILED (see $log)"; grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -5; } >"$results/$name"
    : >"$results/$name.failed"
  fi
}

names=()
for t in "$TQ_TOP/$dir"/fuzz/fuzz_*; do
  [ -x "$t" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  run_one "$t" &
  names+=("$(basename "$t")")
done
wait
status=0
for name in "${names[@]}"; do
  cat "$results/$name"
  [ ! -e "$results/$name.failed" ] || status=1
done
exit $status
