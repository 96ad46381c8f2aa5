#!/usr/bin/env bash
# The allocation-failure run: every fuzz target over each input of its seed
# corpus, and the main road of jsend (one job submitted) and jlist (the jobs
# listed) against the stand-in cluster, with the first, second, ...
# allocation failing in turn, up to the number the input makes; a run that
# ends by a signal (an uncaught exception ends in abort), a sanitizer
# report, a leak or an exception that left the library is a finding.
#
# The programs are those of build-fuzz/ (clang, AddressSanitizer + UBSan;
# scripts/fuzz.sh builds the same tree): each fuzz target runs its inputs
# with -allocfail (fuzz/allocfail/driver.cpp), the commands are
# allocfail_jsend and allocfail_jlist.  The stand-in cluster comes from
# build/ (scripts/test.sh builds it first; it is built here when missing).
#
# Bounds, so that CI stays within its time: ALLOCFAIL_TARGET_SECONDS (60)
# for each fuzz target, ALLOCFAIL_RUNS (2500) failing runs at most per
# target and ALLOCFAIL_COMMAND_RUNS (2500) per command; an input or a
# command that makes more allocations than its share is tried at a stride
# over N, shifted by ALLOCFAIL_OFFSET (0).  ALLOCFAIL_JOBS (the processors)
# programs run at once; ALLOCFAIL_ONLY (a regular expression) picks fuzz
# targets.  The summary names the inputs cut short and those tried at a
# stride.
#
# scripts/allocfail.known lists findings not mended yet ("TARGET INPUT N
# SITE"; SITE is the first frame of our code on the report's stack): they
# are reported and do not fail the run.  Any other finding fails it and
# leaves its report in build-fuzz/allocfail/.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
tq_install_packages

dir=build-fuzz
CC=clang CXX=clang++ cmake -S "$TQ_TOP" -B "$TQ_TOP/$dir" -G Ninja -DTQ_BUILD_FUZZ=ON -DTQ_WERROR=ON \
  -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_BENCH=OFF >/dev/null
cmake --build "$TQ_TOP/$dir" -j "$(nproc)"
cluster=$TQ_TOP/build/tests/standin_cluster
if [ ! -x "$cluster" ]; then
  tq_configure build -DTQ_SANITIZE=OFF
  cmake --build "$TQ_TOP/build" -j "$(nproc)" --target standin_cluster
fi

corpus=$TQ_TOP/$dir/allocfail-corpus
logs=$TQ_TOP/$dir/allocfail
rm -rf "$corpus" "$logs"
python3 "$TQ_TOP/fuzz/mkseeds.py" "$corpus"

# Full stacks for the allocations a leak report names (the sites), and the
# sanitizers' own exit status, which no command uses.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0:exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86
cd "$TQ_TOP/$dir"
exec python3 "$TQ_TOP/scripts/allocfail.py" --fuzz-dir "$TQ_TOP/$dir/fuzz" --corpus "$corpus" \
  --cluster "$cluster" --logs "$logs" --known "$TQ_TOP/scripts/allocfail.known" \
  --jobs "${ALLOCFAIL_JOBS:-$(nproc)}" --target-seconds "${ALLOCFAIL_TARGET_SECONDS:-60}" \
  --runs "${ALLOCFAIL_RUNS:-2500}" --command-runs "${ALLOCFAIL_COMMAND_RUNS:-2500}" \
  --offset "${ALLOCFAIL_OFFSET:-0}" ${ALLOCFAIL_ONLY:+--only "$ALLOCFAIL_ONLY"}
