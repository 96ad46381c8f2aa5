#!/usr/bin/env python3
"""measure.py OUT CMD...: runs CMD with its standard output in OUT and
prints "cpu wall rss": the command's own user + system CPU seconds (to the
microsecond, from the rusage of that one child), its wall-clock seconds,
and its peak resident memory in kB.  The peak is taken from a second run
under /usr/bin/time: a child forked from this (much larger) interpreter
would report the interpreter's size as its own peak."""
import os
import subprocess
import sys
import tempfile
import time


def run(argv, out):
    with open(out, "wb") as f:
        start = time.monotonic()
        proc = subprocess.Popen(argv, stdout=f, stderr=subprocess.PIPE)
        err = proc.stderr.read()
        _, status, ru = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.stderr.write("failed (status %d): %s\n%s" % (code, " ".join(argv), err.decode(errors="replace")[:2000]))
        sys.exit(1)
    return ru.ru_utime + ru.ru_stime, wall


out = sys.argv[1]
cmd = sys.argv[2:]
cpu, wall = run(cmd, out)
with tempfile.NamedTemporaryFile("r") as t:
    run(["/usr/bin/time", "-f", "%M", "-o", t.name] + cmd, os.devnull)
    rss = int(t.read().split()[-1])
print("%.6f %.6f %d" % (cpu, wall, rss))
