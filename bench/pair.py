#!/usr/bin/env python3
"""pair.py ROUNDS OUT CMD...: runs `true` and CMD by turns, ROUNDS times
each, from this one process, and prints "cmd_cpu true_cpu cmd_faults
true_faults": the median user + system CPU seconds of each (exec included,
from the rusage of each child) and the mean count of its minor page faults.  No peak memory: a child spawned from an interpreter reports the
interpreter's size as its own (measure.py takes it under /usr/bin/time).

Each child is started with posix_spawn straight from this interpreter,
which stays up for the whole series: neither command pays for an
interpreter started just before it (measure.py starts one per run, whose
start-up evicts the caches the short command then refills), and the order
within each round is shuffled, so a drift of the machine's speed weighs on
both alike.  The median keeps a run preempted by another process from
moving the figure."""
import os
import random
import statistics
import sys


def spawn(argv, out):
    fd = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, fd, 1),
                                            (os.POSIX_SPAWN_DUP2, null, 2)])
        _, status, ru = os.wait4(pid, 0)
    finally:
        os.close(fd)
        os.close(null)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.stderr.write("failed (status %d): %s\n" % (code, " ".join(argv)))
        sys.exit(1)
    return ru.ru_utime + ru.ru_stime, ru.ru_minflt


rounds = int(sys.argv[1])
out = sys.argv[2]
cmd = sys.argv[3:]
runs = {"cmd": ([], cmd), "true": ([], ["true"])}
for _ in range(rounds):
    for key in random.sample(list(runs), 2):
        runs[key][0].append(spawn(runs[key][1], out if key == "cmd" else os.devnull))
cpu = {k: statistics.median(c for c, _ in v[0]) for k, v in runs.items()}
faults = {k: statistics.mean(f for _, f in v[0]) for k, v in runs.items()}
print("%.6f %.6f %.2f %.2f" % (cpu["cmd"], cpu["true"], faults["cmd"], faults["true"]))
