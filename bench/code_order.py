"""What bench/start_order.py and bench/record_order.py share: a stand-in
cluster for their profiled runs, and the turning of profiled function names
into the names and archive members a linker script can place."""
import os
import re
import subprocess
import sys
import time


def start_cluster(build, conf, jobs, tries):
    """A stand-in cluster of JOBS pending jobs in CONF, waited for at most
    TRIES times 50 ms."""
    out = open(os.path.join(conf, "cluster.out"), "w+")
    proc = subprocess.Popen([os.path.join(build, "tests", "standin_cluster"), conf, "-n", str(jobs)],
                            stdout=out, stderr=subprocess.DEVNULL)
    for _ in range(tries):
        out.seek(0)
        if out.read().startswith("ready"):
            return proc
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    proc.kill()
    sys.exit("the stand-in cluster did not start")


def with_aliases(exe, names):
    """Each name with the other names of its code in EXE (a constructor's
    complete and base forms share one body, in a section named after one of
    them)."""
    nm = subprocess.run(["nm", "--defined-only", exe], check=True, capture_output=True, text=True).stdout
    at, by_addr = {}, {}
    for line in nm.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwW":
            at[parts[2]] = parts[0]
            by_addr.setdefault(parts[0], []).append(parts[2])
    out, seen = [], set()
    for name in names:
        for n in [name] + by_addr.get(at.get(name), []):
            # a linker script pattern cannot hold every character of a name
            if n not in seen and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.$]*", n):
                seen.add(n)
                out.append(n)
    return out


def archive_members(build, names):
    """The members of the static XDR library that hold functions of names:
    that archive is built without a section for each function, so its
    members are placed whole."""
    archive = None
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("TIRPC_STATIC:FILEPATH="):
                archive = line.split("=", 1)[1].strip()
    if not archive or not os.path.isfile(archive):
        return []
    nm = subprocess.run(["nm", "-A", "--defined-only", archive], check=True, capture_output=True,
                        text=True).stdout
    wanted, members = set(names), []
    for line in nm.splitlines():
        where, _, rest = line.rpartition(":")
        parts = rest.split()
        if len(parts) == 3 and parts[1] in "tT" and parts[2] in wanted:
            member = where.split(":")[-1]
            if member not in members:
                members.append(member)
    return ["*%s:%s(.text)" % (os.path.basename(archive), m) for m in members]
