#!/usr/bin/env python3
"""record_order.py BUILD_DIR [OUT]: writes the linker script that gathers
the code a listing runs for every record (OUT, default
cmake/jlist-records.ld).

A long listing spends most of its time in a loop whose code, spread over
the whole program (the channel, the record codecs, the job record, the
field renderers and the row printers all live in different places), does
not stay in the processor's instruction cache from one record to the
next.  The script places the functions called for each record side by
side, so that the loop's code shares no cache set with itself.

The list is taken from runs of BUILD_DIR/jlist under valgrind's callgrind
against a stand-in cluster (BUILD_DIR/tests/standin_cluster) with many
jobs: a column list, that list as JSON and the default table, whose code
goes in that order.  A function
counts when it is called at least once per two records in one of them.
A name the script lists that the program no longer has is passed over by
the linker, and a function it misses is only placed as before: a stale
script costs speed, never behaviour.  Run it again after larger changes of
the listing path (valgrind must be installed)."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from code_order import archive_members, start_cluster, with_aliases  # noqa: E402
JOBS = 20000
FIELDS = "jobid user stat queue job_name from_host exec_host submit_time"
# the column list first: its code goes together at the very head
LISTINGS = [["-u", "all", "-o", FIELDS], ["-u", "all", "-o", FIELDS, "-json"], ["-u", "all"]]


def per_record_functions(build, conf, args):
    """The program's own functions one listing calls for each record, in
    callgrind's order."""
    prof = os.path.join(conf, "callgrind.out")
    env = dict(os.environ, TAV_ENVDIR=conf)
    subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                    "--callgrind-out-file=" + prof, os.path.join(build, "jlist")] + args, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    calls, self_cost, order, own = {}, {}, [], set()
    obj, fn, callee, call_cost = None, None, None, False
    with open(prof) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                obj = line[3:]
            elif line.startswith("fn="):
                fn = line[3:]
                # valgrind names no object for code outside the program's
                # .text section, which is where the last run of this script
                # placed the loop's code: those functions are the program's
                if obj and (os.path.basename(obj) == "jlist" or obj == "???"):
                    own.add(fn)
                if fn not in calls:
                    calls[fn] = 0
                    order.append(fn)
            elif line.startswith("cfn="):
                callee = line[4:]
                if callee not in calls:
                    calls[callee] = 0
                    order.append(callee)
            elif line.startswith("calls=") and callee is not None:
                calls[callee] += int(line[6:].split()[0])
                callee, call_cost = None, True
            elif re.fullmatch(r"[+-]?\d+ \d+", line) and fn is not None:
                # the line after a call holds the call's cost, not fn's own
                if not call_cost:
                    self_cost[fn] = self_cost.get(fn, 0) + int(line.split()[1])
                call_cost = False
    # called for every record, or running a loop over the records
    return [n for n in order
            if n in own and (calls[n] >= JOBS // 2 or self_cost.get(n, 0) >= 20 * JOBS)]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "cmake", "jlist-records.ld")
    if not shutil.which("valgrind"):
        sys.exit("valgrind is not installed")
    conf = tempfile.mkdtemp()
    cluster = start_cluster(build, conf, JOBS, 1200)
    called = []
    try:
        for args in LISTINGS:
            for n in per_record_functions(build, conf, args):
                if n not in called:
                    called.append(n)
        names = with_aliases(os.path.join(build, "jlist"), called)
        members = archive_members(build, called)
    finally:
        cluster.send_signal(signal.SIGTERM)
        cluster.wait()
        shutil.rmtree(conf, ignore_errors=True)
    with open(out, "w") as f:
        f.write("/* Written by bench/record_order.py: the code a listing runs for every\n"
                " * record, placed together at the head of jlist's code (see that script). */\n")
        f.write("SECTIONS\n{\n  .text.records : {\n")
        for m in members:
            f.write("    %s\n" % m)
        for n in names:
            f.write("    *(.text.%s)\n" % n)
        f.write("  }\n}\nINSERT BEFORE .text;\n")
    print("%s: %d functions, %d archive members" % (out, len(names), len(members)))


main()
