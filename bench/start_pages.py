#!/usr/bin/env python3
"""start_pages.py BUILD_DIR: shows which of jsend's code and storage one
submission touches, to choose what to mark TQ_START and TQ_HOT.

A submission is a short process, and a good part of its cost is the kernel
mapping in, page by page, the code and storage it touches.  The functions
marked TQ_START (base/lib/lib.hot.h) are linked side by side at the head of
the code, and storage marked TQ_HOT side by side at the head of its
section, so that a submission faults in a few pages instead of most of the
program.  A function that a submission runs and that is not marked costs
the page it sits on; a new one on the submission's path shows up here.

One submission of BUILD_DIR/jsend runs under valgrind's lackey against a
stand-in cluster (BUILD_DIR/tests/standin_cluster), and the script prints:
  - the program's functions the run calls outside the marked start code,
    with the source line of each (mark those in our sources TQ_START);
  - the pages of .data and .bss the run touches, each with the objects on
    it the run uses (an object alone on a page of its own is worth marking
    TQ_HOT; a page of many small ones is already shared).
It changes nothing: the marks are in the sources.  Needs valgrind."""
import bisect
import collections
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# valgrind loads a position-independent program at this address
VALGRIND_BASE = 0x108000
PAGE = 4096


def start_cluster(build, conf):
    out = open(os.path.join(conf, "cluster.out"), "w+")
    proc = subprocess.Popen([os.path.join(build, "tests", "standin_cluster"), conf, "-n", "0"],
                            stdout=out, stderr=subprocess.DEVNULL)
    for _ in range(600):
        out.seek(0)
        if out.read().startswith("ready"):
            return proc
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    proc.kill()
    sys.exit("the stand-in cluster did not start")


def sections(exe):
    """name -> (start, end) of the program's sections."""
    out = {}
    for line in subprocess.run(["readelf", "-SW", exe], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        parts = line.replace("[ ", "[").split()
        if len(parts) > 5 and parts[0].startswith("[") and parts[1].startswith("."):
            at = int(parts[3], 16)
            out[parts[1]] = (at, at + int(parts[5], 16))
    return out


def symbols(exe, kinds):
    """Sorted (address, size, name) of the defined symbols of nm's KINDS."""
    syms = []
    for line in subprocess.run(["nm", "-S", "--defined-only", exe], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        parts = line.split(maxsplit=3)
        if len(parts) == 4 and parts[2] in kinds:
            syms.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
    syms.sort()
    return syms


def trace(build, conf):
    """The instruction and data addresses one submission touches."""
    log = os.path.join(conf, "lackey.out")
    subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + log,
                    os.path.join(build, "jsend"), "-q", "normal", "-J", "one", "sleep", "10"],
                   env=dict(os.environ, TAV_ENVDIR=conf), check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    code, data = set(), set()
    with open(log) as f:
        for line in f:
            kind = line[:3]
            if kind == "I  ":
                code.add(int(line[3:].split(",", 1)[0], 16) - VALGRIND_BASE)
            elif kind in (" L ", " S ", " M "):
                data.add(int(line[3:].split(",", 1)[0], 16) - VALGRIND_BASE)
    os.unlink(log)
    return code, data


def owner(syms, starts, at):
    i = bisect.bisect_right(starts, at) - 1
    if i >= 0 and at < syms[i][0] + max(syms[i][1], 1):
        return syms[i]
    return None


def in_tree(top, path):
    """PATH as a path of the tree under TOP, or None: the debug information
    may name the tree of another checkout that compiled the same file."""
    parts = os.path.normpath(path).split(os.sep)
    for i in range(len(parts) - 1):
        rel = os.path.join(*parts[i:])
        if parts[i] in ("base", "batch", "kernel", "cmd") and os.path.isfile(os.path.join(top, rel)):
            return rel
    return None


def source_lines(exe, addrs):
    """address -> "file:line" of each function's first instruction."""
    if not addrs:
        return {}
    out = subprocess.run(["addr2line", "-e", exe] + ["%x" % a for a in addrs], check=True,
                         capture_output=True, text=True).stdout.splitlines()
    return dict(zip(addrs, out))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    exe = os.path.join(build, "jsend")
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not shutil.which("valgrind"):
        sys.exit("valgrind is not installed")
    conf = tempfile.mkdtemp()
    cluster = start_cluster(build, conf)
    try:
        code, data = trace(build, conf)
    finally:
        cluster.send_signal(signal.SIGTERM)
        cluster.wait()
        shutil.rmtree(conf, ignore_errors=True)
    secs = sections(exe)
    start = secs.get(".text.start")
    if start is None:
        print("jsend has no .text.start: it was linked without cmake/start.ld")
        start = (0, 0)

    funcs = symbols(exe, "tTwW")
    fstarts = [s[0] for s in funcs]
    called = {}
    for at in code:
        f = owner(funcs, fstarts, at)
        if f and not start[0] <= f[0] < start[1]:
            called[f[0]] = f
    lines = source_lines(exe, sorted(called))
    ours, others = collections.defaultdict(list), []
    for at, (_, size, name) in sorted(called.items()):
        where = lines.get(at, "??")
        rel = in_tree(top, where.split(":", 1)[0])
        if rel and not rel.endswith(".h"):
            ours[rel].append((where.rsplit(":", 1)[-1].split()[0], name, size))
        else:
            others.append((name, size))
    text_pages = {a // PAGE for a in code if secs[".text"][0] <= a < secs[".text"][1]}
    start_pages = {a // PAGE for a in code if start[0] <= a < start[1]}
    print("code: %d pages touched in .text.start (%d KiB), %d in .text" %
          (len(start_pages), (start[1] - start[0]) // 1024, len(text_pages)))
    print("functions of our sources run outside .text.start (mark them TQ_START):")
    for path in sorted(ours):
        for line, name, size in sorted(ours[path], key=lambda x: int(x[0]) if x[0].isdigit() else 0):
            print("  %s:%s  %s (%d bytes)" % (path, line, name, size))
    print("other code run outside .text.start (libraries linked in, inline functions of headers):")
    for name, size in others:
        print("  %s (%d bytes)" % (name, size))

    objs = symbols(exe, "bBdD")
    ostarts = [o[0] for o in objs]
    for name in sorted(n for n in secs if n.startswith((".data", ".bss"))):
        lo, hi = secs[name]
        pages = collections.defaultdict(set)
        for at in data:
            if lo <= at < hi:
                o = owner(objs, ostarts, at)
                pages[at // PAGE].add("%s (%d bytes)" % (o[2], o[1]) if o else "?")
        print("%s: %d of %d pages touched" % (name, len(pages), (hi - 1) // PAGE - lo // PAGE + 1))
        for page in sorted(pages):
            names = sorted(pages[page])
            shown = ", ".join(names[:6]) + (", ... (%d objects)" % len(names) if len(names) > 6 else "")
            print("  page %x: %s" % (page * PAGE, shown))


main()
