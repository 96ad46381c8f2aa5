#!/usr/bin/env bash
# Set up the machine, build the two commands and the stand-in cluster
# program, start the stand-in cluster (a stand-in master batch daemon and a
# stand-in load information daemon on 127.0.0.1, ports chosen by the kernel)
# with a temporary configuration directory, submit a job with jsend and show
# what it prints, then list the jobs with jlist (the default table, then the
# pending jobs).
# Nothing outside the scratch directory is read or written; the stand-ins
# are stopped at the end.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
tq_install_packages
# Only what the demo runs: the two commands and the stand-in cluster (the
# whole tree, tests and benchmarks included, is scripts/test.sh's work).
tq_configure build -DTQ_SANITIZE=OFF
cmake --build "$TQ_TOP/build" -j "$(nproc)" --target jsend jlist standin_cluster

cluster_bin=$TQ_TOP/build/tests/standin_cluster
if [ ! -x "$cluster_bin" ]; then
  echo "demo: the stand-in cluster program ($cluster_bin) was not built" >&2
  exit 1
fi

demo=$(mktemp -d)
cluster_pid=
cleanup() {
  if [ -n "$cluster_pid" ]; then
    kill "$cluster_pid" 2>/dev/null || true
    wait "$cluster_pid" 2>/dev/null || true
  fi
  rm -rf "$demo"
}
trap cleanup EXIT

"$cluster_bin" "$demo" -q normal >"$demo/cluster.out" 2>"$demo/cluster.err" &
cluster_pid=$!
ready=
for _ in $(seq 1 100); do
  if grep -q '^ready' "$demo/cluster.out" 2>/dev/null; then
    ready=1
    break
  fi
  kill -0 "$cluster_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "demo: the stand-in cluster did not start:" >&2
  cat "$demo/cluster.err" >&2
  exit 1
fi

export TAV_ENVDIR=$demo
echo
echo "Built: $TQ_TOP/build/jsend and $TQ_TOP/build/jlist"
echo "Stand-in cluster: $(cat "$demo/cluster.out")"
echo "Configuration environment: $demo/tav.conf"
echo
echo "\$ jsend -q normal -J name sleep 10"
status=0
"$TQ_TOP/build/jsend" -q normal -J name sleep 10 </dev/null || status=$?
echo "(exit status $status)"
echo
echo "\$ jlist"
"$TQ_TOP/build/jlist" </dev/null || echo "(exit status $?)"
echo
echo "\$ jlist -p"
"$TQ_TOP/build/jlist" -p </dev/null || echo "(exit status $?)"
exit "$status"
