#!/usr/bin/env bash
# Whole-process benchmarks of the two commands against the stand-in cluster
# on loopback.  Every row is printed beside the floor that bounds it:
#   - a listing beside a `cat` of the same output bytes (the least a
#     program that prints those bytes spends), per record;
#   - a single submission beside a bare process start (`true`), measured
#     the same way (exec included), and as the difference of the two; a
#     program that only loads the shared libraries jsend loads beside
#     `true` (what they cost every start);
#   - a pack beside a pack of one job (its peak memory per job above that);
#   - a command's start with a cluster hosts file of many hosts beside the
#     same start with an empty one;
#   - a command's start (a listing of three jobs, one submission) with a
#     shared file of many resources, and with a cluster file of many hosts,
#     beside the same start with a minimal one.
# CPU is user + system of the command alone; RSS is its peak resident set.
#
#   bench/run_bench.sh [BUILD_DIR] [N] [BIG] [PACK]
#     N     jobs of the listings (100000)
#     BIG   jobs of the peak-memory listing (1000000; 0 leaves that row out)
#     PACK  lines of the pack file (10000)
#   HOSTS=n hosts (two names each) of the hosts-file start-up (50000)
#   RESOURCES=n resources of the shared-file start-up (5000)
#   CHOSTS=n hosts of the cluster-file start-up (50000)
#   RUNS=n  single submissions averaged (50)
#   PRUNS=n rounds of the one-launcher pair of a submission and `true` (300)
#   LRUNS=n runs of each listing and pack, after one not counted: the row
#           gives the median CPU and the highest peak RSS (5 listings, 3 packs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
n=${2:-100000}
big=${3:-1000000}
packn=${4:-10000}
runs=${RUNS:-50}
pruns=${PRUNS:-300}
lruns=${LRUNS:-5}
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
  pid=
  rm -rf "$work/conf"
  mkdir -p "$work/conf"
  "$build/tests/standin_cluster" "$work/conf" -n "$1" >"$work/cluster.out" 2>"$work/cluster.err" &
  pid=$!
  for _ in $(seq 1 1200); do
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

us_per() { echo "$1 * 1000000 / $2" | bc -l; }

# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# row WHAT COUNT CPU_US RSS_KB FLOOR_WHAT FLOOR_CPU_US FLOOR_RSS_KB
row() {
  printf '%-44s %9s %10.2f us %9d kB   %-14s %8.2f us %8d kB\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7"
}
printf '%-44s %9s %13s %12s   %-14s %11s %11s\n' "what" "N" "CPU/unit" "peak RSS" "floor" "CPU/unit" "RSS"

# listing WHAT N ARGS...: the listing of N jobs beside a cat of its output;
# the two alternate, so a drift of the machine's speed weighs on both alike.
listing() {
  local what=$1 count=$2 lcpus= ccpus= lrss=0 crss=0
  shift 2
  measure "$work/list.out" "$build/jlist" "$@"
  for _ in $(seq 1 "$lruns"); do
    measure "$work/list.out" "$build/jlist" "$@"
    lcpus+="$cpu"$'\n'
    [ "$rss" -gt "$lrss" ] && lrss=$rss
    measure "$work/cat.out" cat "$work/list.out"
    ccpus+="$cpu"$'\n'
    [ "$rss" -gt "$crss" ] && crss=$rss
    cmp -s "$work/list.out" "$work/cat.out" || { echo "cat changed the bytes" >&2; exit 1; }
  done
  row "$what" "$count" "$(us_per "$(printf '%s' "$lcpus" | median)" "$count")" "$lrss" "cat" \
    "$(us_per "$(printf '%s' "$ccpus" | median)" "$count")" "$crss"
}

fields="jobid user stat queue job_name from_host exec_host submit_time"
start_cluster "$n"
listing "jlist -u all (default table)" "$n" -u all
listing "jlist -u all -o \"...\"" "$n" -u all -o "$fields"
listing "jlist -u all -o \"...\" -json" "$n" -u all -o "$fields" -json

if [ "$big" -gt 0 ]; then
  start_cluster "$big"
  listing "jlist -u all (default table)" "$big" -u all
fi

start_cluster 0
measure "$work/true.out" true
measure "$work/one.out" "$build/jsend" -q normal -J one sleep 10
# The two alternate, so a drift of the machine's speed during the runs
# weighs on both alike.
tcpu=0
jcpu=0
for _ in $(seq 1 "$runs"); do
  measure "$work/true.out" true
  tcpu=$(echo "$tcpu + $cpu" | bc -l)
  trss=$rss
  measure "$work/one.out" "$build/jsend" -q normal -J one sleep 10
  jcpu=$(echo "$jcpu + $cpu" | bc -l)
done
row "jsend (one job, whole process)" "$runs" "$(us_per "$jcpu" "$runs")" "$rss" "true" \
  "$(us_per "$tcpu" "$runs")" "$trss"
printf '%-44s %9s %10.2f us\n' "jsend (one job) above true" "$runs" "$(echo "($jcpu - $tcpu) * 1000000 / $runs" | bc -l)"
# The same pair from one launcher that stays up (bench/pair.py): each run
# above is the first thing after an interpreter's start, which costs the
# larger program more of refilled caches than it costs `true`; this pair is
# what one process starting submissions meets, by medians of PRUNS rounds.
pr=$(TAV_ENVDIR=$work/conf python3 "$top/bench/pair.py" "$pruns" "$work/one.out" "$build/jsend" -q normal -J one sleep 10) || exit 1
read -r pjcpu ptcpu pjflt ptflt <<<"$pr"
row "jsend (one job, one launcher, median)" "$pruns" "$(echo "$pjcpu * 1000000" | bc -l)" "$rss" "true" \
  "$(echo "$ptcpu * 1000000" | bc -l)" "$trss"
printf '%-44s %9s %10.2f us\n' "jsend (one job, one launcher) above true" "$pruns" "$(echo "($pjcpu - $ptcpu) * 1000000" | bc -l)"
# What the start of any command pays for loading the shared libraries jsend
# takes from the distribution (and the libraries they bring in): a program
# that only loads them beside `true`, from the same launcher (it is part of
# every row of a command above).  The row names them.
if [ -x "$build/bench/libs_probe" ]; then
  lr=$(python3 "$top/bench/pair.py" "$pruns" "$work/libs.out" "$build/bench/libs_probe") || exit 1
  read -r plcpu pltcpu plflt pltflt <<<"$lr"
  shared=$(readelf -d "$build/bench/libs_probe" | sed -n 's/.*(NEEDED).*\[\(lib[^].]*\).*\].*/\1/p' |
    grep -v '^libc$' | paste -sd+ -)
  printf '%-44s %9s %10.2f us %9s      (%.2f page faults, true %.2f)\n' "shared ${shared:-nothing}, load above true" \
    "$pruns" "$(echo "($plcpu - $pltcpu) * 1000000" | bc -l)" "" "$plflt" "$pltflt"
fi
# Minor page faults, means of the same runs (pages made real by a prefault
# count as well): each costs a couple of microseconds of system time.
printf '%-44s %9s %10.2f    (true %.2f)\n' "jsend (one job) page faults" "$pruns" "$pjflt" "$ptflt"
# The system calls one submission makes beside those of `true`, as strace
# counts them (each costs this kind of machine half a microsecond to a few).
if command -v strace >/dev/null; then
  calls() {
    TAV_ENVDIR=$work/conf strace -f -c -o "$work/calls" "$@" >/dev/null 2>&1 || true
    awk '/ total$/ { print $4 }' "$work/calls"
  }
  printf '%-44s %9s %10d calls  %-14s %8d calls\n' "jsend (one job) system calls" 1 \
    "$(calls "$build/jsend" -q normal -J one sleep 10)" "true" "$(calls true)"
fi

# pack N: sets pcpu and prss of a pack of N lines.
pack() {
  for i in $(seq 1 "$1"); do echo "-J job$i -q normal sleep 1"; done >"$work/pack"
  measure "$work/pack.out" "$build/jsend" -pack "$work/pack"
  local got
  got=$(grep -c 'is submitted' "$work/pack.out" || true)
  [ "$got" -eq "$1" ] || echo "  (only $got of $1 jobs reported as submitted)"
  pcpu=$cpu
  prss=$rss
}
# pack_runs: a pack of one (onecpu, onerss), then the pack of PACK lines
# run several times after one not counted (pcpu the median, prss the highest).
pack_runs() {
  local pcpus= pmax=0
  pack 1
  onecpu=$pcpu
  onerss=$prss
  pack "$packn"
  for _ in $(seq 1 "$(( (lruns + 1) / 2 ))"); do
    pack "$packn"
    pcpus+="$pcpu"$'\n'
    [ "$prss" -gt "$pmax" ] && pmax=$prss
  done
  pcpu=$(printf '%s' "$pcpus" | median)
  prss=$pmax
}
pack_runs
row "jsend -pack" "$packn" "$(us_per "$pcpu" "$packn")" "$prss" "pack of 1" "$(us_per "$onecpu" 1)" "$onerss"
printf '%-44s %9s %13s %9.2f kB\n' "jsend -pack peak RSS per job above pack of 1" "$packn" "" \
  "$(echo "($prss - $onerss) / $packn" | bc -l)"

# The same pack file in one request (a site whose TVQ_MAX_PACK_JOBS holds
# the whole file): every job is built before the one request goes, so its
# peak per job is bounded below by that job's share of the encoded request,
# which the stand-in master reports as the bytes it read.
sed -i "s/^TVQ_MAX_PACK_JOBS=.*/TVQ_MAX_PACK_JOBS=$packn/" "$work/conf/tav.conf"
pack_runs
# The bytes jsend sends (under strace, the request's writes to the master
# and the few small look-ups before it), per job.  strace is started the
# way the peak's run is, through the interpreter of measure.py: every job
# carries the environment, and an interpreter's start-up may add to it (a
# version shim does), so the floor must see the same one.
reqbytes=0
if command -v strace >/dev/null; then
  TAV_ENVDIR=$work/conf python3 -c 'import os, sys; os.execvp(sys.argv[1], sys.argv[1:])' \
    strace -f -e trace=write,writev,sendto,sendmsg -o "$work/pack.strace" \
    "$build/jsend" -pack "$work/pack" >/dev/null 2>&1 || true
  reqbytes=$(awk '$2 !~ /^(write|writev)\((1|2),/ && /\) = [0-9]+$/ { n += $NF } END { print n / '"$packn"' }' \
    "$work/pack.strace")
fi
row "jsend -pack, one request" "$packn" "$(us_per "$pcpu" "$packn")" "$prss" "pack of 1" "$(us_per "$onecpu" 1)" "$onerss"
printf '%-44s %9s %13s %9.2f kB   %-14s %8s %11.2f kB\n' "jsend -pack, one request, peak RSS per job" "$packn" "" \
  "$(echo "($prss - $onerss) / $packn" | bc -l)" "request/job" "" "$(echo "$reqbytes / 1024" | bc -l)"
sed -i "s/^TVQ_MAX_PACK_JOBS=.*/TVQ_MAX_PACK_JOBS=300/" "$work/conf/tav.conf"

# The start of a command with the per-site files every start may read in
# the configuration directory: the cluster hosts file (HOSTS hosts of two
# names each, beside an empty one), the shared file and the cluster file of
# the stand-in cluster (cluster1): a listing of three jobs and one
# submission with a large file beside the same command with a minimal one,
# by turns.  The submissions' outputs differ only in their job numbers.
hostsn=${HOSTS:-50000}
resn=${RESOURCES:-5000}
chostsn=${CHOSTS:-50000}
start_cluster 3
awk -v n="$hostsn" 'BEGIN { for (i = 0; i < n; i++) printf "10.%d.%d.%d n%d n%d-ib\n", int(i / 65536), int(i / 256) % 256, i % 256, i, i }' >"$work/hosts.big"
: >"$work/hosts.empty"
small_shared() {
  printf 'Begin Cluster\nClusterName Servers\ncluster1 (localhost)\nEnd Cluster\n'
  printf 'Begin HostType\nTYPENAME\nLINUX\nEnd HostType\n'
  printf 'Begin HostModel\nMODELNAME CPUFACTOR ARCHITECTURE\nPC 1.0 (x86_64)\nEnd HostModel\n'
}
{
  small_shared
  printf 'Begin Resource\nRESOURCENAME TYPE INTERVAL INCREASING DESCRIPTION\n'
  printf 'fs Boolean - - (shared file system)\nEnd Resource\n'
} >"$work/shared.small"
{
  small_shared
  printf 'Begin Resource\nRESOURCENAME TYPE INTERVAL INCREASING DESCRIPTION\n'
  printf 'fs Boolean - - (shared file system)\n'
  awk -v n="$resn" 'BEGIN { for (i = 0; i < n; i++)
    if (i % 2) printf "r%d Numeric 60 N (site resource %d)\n", i, i
    else printf "b%d Boolean - - (site flag %d)\n", i, i }'
  printf 'End Resource\n'
} >"$work/shared.big"
cluster_head() {
  printf 'Begin ClusterAdmins\nADMINISTRATORS = tqadmin\nEnd ClusterAdmins\n'
  printf 'Begin Host\nHOSTNAME MODEL TYPE RESOURCES SERVER\nlocalhost PC LINUX (fs) 1\n'
}
{ cluster_head; printf 'End Host\n'; } >"$work/cluster.small"
{
  cluster_head
  awk -v n="$chostsn" 'BEGIN { for (i = 0; i < n; i++) printf "n%d PC LINUX (fs) 1\n", i }'
  printf 'End Host\n'
} >"$work/cluster.big"
cp "$work/shared.small" "$work/conf/tav.shared"
cp "$work/cluster.small" "$work/conf/tav.cluster.cluster1"

# startup WHAT BIG SMALL FILE: by turns, FILE in the configuration
# directory holds BIG and SMALL, for a listing of three jobs and for one
# submission; a row for each beside its minimal-file floor and the
# difference.
startup() {
  local what=$1 bigf=$2 smallf=$3 dest=$4 cmdname bcpus ecpus brss erss bcpu ecpu
  for cmdname in jlist jsend; do
    bcpus=
    ecpus=
    brss=0
    erss=0
    for _ in $(seq 1 "$runs"); do
      for f in "$bigf" "$smallf"; do
        cp "$f" "$work/conf/$dest"
        if [ "$cmdname" = jlist ]; then
          measure "$work/start.out" "$build/jlist" -u all
        else
          measure "$work/start.out" "$build/jsend" -q normal -J one sleep 10
          sed -i 's/<[0-9]*>/<N>/' "$work/start.out"
        fi
        if [ "$f" = "$bigf" ]; then
          bcpus+="$cpu"$'\n'
          [ "$rss" -gt "$brss" ] && brss=$rss
          mv "$work/start.out" "$work/start.big"
        else
          ecpus+="$cpu"$'\n'
          [ "$rss" -gt "$erss" ] && erss=$rss
          cmp -s "$work/start.out" "$work/start.big" || { echo "the $dest file changed the output of $cmdname" >&2; exit 1; }
        fi
      done
    done
    bcpu=$(printf '%s' "$bcpus" | median)
    ecpu=$(printf '%s' "$ecpus" | median)
    row "$cmdname start, $what" "$runs" "$(echo "$bcpu * 1000000" | bc -l)" "$brss" \
      "minimal file" "$(echo "$ecpu * 1000000" | bc -l)" "$erss"
    printf '%-44s %9s %10.2f us %9d kB\n' "  $what above minimal" "$runs" \
      "$(echo "($bcpu - $ecpu) * 1000000" | bc -l)" "$((brss - erss))"
  done
  cp "$smallf" "$work/conf/$dest"
}
startup "hosts file of $hostsn hosts" "$work/hosts.big" "$work/hosts.empty" hosts
startup "tav.shared of $resn resources" "$work/shared.big" "$work/shared.small" tav.shared
startup "cluster file of $chostsn hosts" "$work/cluster.big" "$work/cluster.small" tav.cluster.cluster1
