#!/usr/bin/env python3
"""measure.py OUT CMD...: runs CMD with its standard output in OUT and
prints "cpu wall rss": the command's user + system CPU seconds (to the
microsecond), its wall-clock seconds and its peak resident memory in kB."""
import resource
import subprocess
import sys
import time

out = sys.argv[1]
with open(out, "wb") as f:
    start = time.monotonic()
    proc = subprocess.run(sys.argv[2:], stdout=f, stderr=subprocess.PIPE)
    wall = time.monotonic() - start
ru = resource.getrusage(resource.RUSAGE_CHILDREN)
if proc.returncode != 0:
    sys.stderr.write("failed (status %d): %s\n%s" % (proc.returncode, " ".join(sys.argv[2:]),
                                                    proc.stderr.decode(errors="replace")[:2000]))
    sys.exit(1)
print("%.6f %.6f %d" % (ru.ru_utime + ru.ru_stime, wall, ru.ru_maxrss))
