#!/usr/bin/env python3
"""start_order.py BUILD_DIR [OUT]: writes the linker script that gathers
the code a single submission runs (OUT, default cmake/jsend-start.ld).

A submission is a short process, and a good part of its cost is the kernel
mapping in, page by page, the code it touches: spread over the whole
program, that code faults in nearly every 64 KiB window of it.  The script
places the functions one submission calls (and every static constructor)
side by side at the head of the code, so that they fault in a few windows.
The same holds for the zero-initialised storage (.bss) the run reads or
writes: a few bytes of a buffer among storage the run never touches cost a
page fault of their own, so the objects the run uses go side by side at the
head of that storage, the smallest first.

The lists are taken from runs of BUILD_DIR/jsend under valgrind's callgrind
and lackey against a stand-in cluster (BUILD_DIR/tests/standin_cluster).  A name the
script lists that the program no longer has is passed over by the linker,
and a function it misses is only placed as before: a stale script costs
speed, never behaviour.  Run it again after larger changes of the
submission path (valgrind must be installed)."""
import bisect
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


def called_functions(build, conf):
    """The program's own functions a submission calls, in callgrind's order."""
    prof = os.path.join(conf, "callgrind.out")
    env = dict(os.environ, TAV_ENVDIR=conf)
    subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                    "--callgrind-out-file=" + prof, os.path.join(build, "jsend"), "-q", "normal", "-J", "one",
                    "sleep", "10"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    names, seen, obj = [], set(), None
    with open(prof) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                obj = line[3:]
            # valgrind names no object for code outside the program's .text
            # section, which is where the last run of this script placed
            # the start code: those functions are the program's too
            elif line.startswith("fn=") and obj and (os.path.basename(obj) == "jsend" or obj == "???"):
                name = line[3:]
                if name not in seen:
                    seen.add(name)
                    names.append(name)
    return names


# valgrind loads a position-independent program at this address
VALGRIND_BASE = 0x108000


def used_storage(build, conf):
    """The zero-initialised storage of the program (.bss objects) that one
    submission reads or writes, as (size, name): each such object that sits
    among storage the run never uses costs a page fault of its own (a read
    of an untouched page faults as well)."""
    exe = os.path.join(build, "jsend")
    bss = None
    for line in subprocess.run(["readelf", "-SW", exe], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        parts = line.replace("[ ", "[").split()
        # .bss, and the .bss.start this script's last run made
        if len(parts) > 5 and (parts[1] == ".bss" or parts[1].startswith(".bss.")):
            at, end = int(parts[3], 16), int(parts[3], 16) + int(parts[5], 16)
            bss = (min(at, bss[0]), max(end, bss[1])) if bss else (at, end)
    if not bss:
        return []
    objects = []
    for line in subprocess.run(["nm", "-S", "--defined-only", exe], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "bB" and re.fullmatch(r"[A-Za-z0-9_.$]+", parts[3]):
            at = int(parts[0], 16)
            if bss[0] <= at < bss[1]:
                objects.append((at, int(parts[1], 16), parts[3]))
    objects.sort()
    starts = [o[0] for o in objects]
    trace = os.path.join(conf, "lackey.out")
    env = dict(os.environ, TAV_ENVDIR=conf)
    subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + trace, exe, "-q", "normal",
                    "-J", "one", "sleep", "10"], env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    used = set()
    with open(trace) as f:
        for line in f:
            if line[:3] not in (" L ", " S ", " M "):
                continue
            at = int(line[3:].split(",", 1)[0], 16) - VALGRIND_BASE
            if not bss[0] <= at < bss[1]:
                continue
            i = bisect.bisect_right(starts, at) - 1
            if i >= 0 and at < objects[i][0] + max(objects[i][1], 1):
                used.add(i)
    os.unlink(trace)
    # the small ones first: a large buffer of which a run uses the head
    # then only adds the page of its head
    return sorted((objects[i][1], objects[i][2]) for i in used)



def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "cmake", "jsend-start.ld")
    if not shutil.which("valgrind"):
        sys.exit("valgrind is not installed")
    conf = tempfile.mkdtemp()
    cluster = start_cluster(build, conf, 0, 600)
    try:
        called = called_functions(build, conf)
        names = with_aliases(os.path.join(build, "jsend"), called)
        members = archive_members(build, called)
        storage = used_storage(build, conf)
    finally:
        cluster.send_signal(signal.SIGTERM)
        cluster.wait()
        shutil.rmtree(conf, ignore_errors=True)
    with open(out, "w") as f:
        f.write("/* Written by bench/start_order.py: the code one submission runs, placed\n"
                " * together at the head of jsend's code (see that script). */\n")
        f.write("SECTIONS\n{\n  .text.start : {\n    *(.text.startup .text.startup.*)\n")
        # the entry point, and the start and exit code of the C run-time;
        # the exit code's .fini would otherwise sit alone at the far end of
        # the code, a page fault at every exit (.init needs no move: it
        # shares its page with the PLT every call into the C library uses)
        f.write("    *Scrt1.o(.text)\n    *crtbeginS.o(.text)\n    KEEP (*(SORT_NONE(.fini)))\n")
        for m in members:
            f.write("    %s\n" % m)
        for n in names:
            f.write("    *(.text.%s)\n" % n)
        f.write("  }\n}\nINSERT BEFORE .text;\n")
        if storage:
            # the zero storage the run uses, side by side at the head of the
            # zero storage
            f.write("SECTIONS\n{\n  .bss.start (NOLOAD) : {\n")
            # the C run-time's start and exit code's own first (its flag
            # read and written at exit), and the XDR members' (the padding
            # bytes of opaque data)
            f.write("    *crtbeginS.o(.bss)\n")
            for m in members:
                f.write("    %s\n" % m.replace("(.text)", "(.bss)"))
            for _, n in storage:
                f.write("    *(.bss.%s)\n" % n)
            f.write("  }\n}\nINSERT BEFORE .bss;\n")
    print("%s: %d functions, %d archive members, %d storage objects" %
          (out, len(names), len(members), len(storage)))


main()
