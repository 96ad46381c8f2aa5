#!/usr/bin/env python3
"""The allocation-failure run over built programs (scripts/allocfail.sh
builds them): every fuzz target over each input of its seed corpus, and
the main road of jsend and jlist against the stand-in cluster, with the
first, second, ... allocation failing in turn.  A run that ends by a
signal (an uncaught exception ends in abort), a sanitizer report, a leak
or an exception that left the library is a finding, named by its target,
its input and its site: the first frame of the library's own code on the
stack of the report.  Findings listed in the known file are reported and
do not fail the run; any other does.  The last line is the summary."""
import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

OUR_CODE = re.compile(r"/(base|kernel|batch|cmd)/[^ ]*\.(cpp|h):\d+")
FRAME = re.compile(r"^\s*(?:#\d+\s+)?0x[0-9a-f]+ in (.+?) (/\S+?):(\d+)(?::\d+)?\s*$")
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|allocfail: ")


def site(log_text):
    """The first frame of our own code in the report: FUNCTION FILE (the
    line left out, so that a site keeps its name while code moves)."""
    for line in log_text.splitlines():
        m = FRAME.match(line)
        if m and OUR_CODE.search(m.group(2) + ":" + m.group(3)):
            func = re.sub(r"\(.*", "", m.group(1).replace("(anonymous namespace)::", "")).strip()
            path = m.group(2)
            path = path[path.index("/", max(path.find("/base/"), path.find("/kernel/"), path.find("/batch/"),
                                            path.find("/cmd/"))):]
            return "%s@%s" % (func.replace(" ", ""), path.lstrip("/"))
    return "unknown"


def kind(text):
    for word in ("heap-use-after-free", "double-free", "SEGV", "heap-buffer-overflow", "attempting free"):
        if word in text:
            return word
    if "LeakSanitizer" in text:
        return "leak"
    if "std::terminate" in text:
        return "terminate"
    if "left the library" in text:
        return "escaped"
    if "runtime error:" in text:
        return "undefined"
    return "crash"


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def run_target(prog, inputs, args, logs):
    cmd = [prog, "-allocfail", "-budget", str(args.target_seconds), "-runs", str(args.runs), "-offset",
           str(args.offset), "-logs", logs] + inputs
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
    return os.path.basename(prog), p.returncode, p.stdout, p.stderr


def command_run(prog, argv, env, n, workdir, timeout):
    """One run of a command with allocation n failing: (n, verdict or
    None, reached, log text)."""
    count = os.path.join(workdir, "count.%d" % n)
    e = dict(env, TQ_ALLOCFAIL_AT=str(n), TQ_ALLOCFAIL_COUNT=count)
    try:
        p = subprocess.run([prog] + argv, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout, errors="replace", text=True)
    except subprocess.TimeoutExpired:
        return n, "hang", True, "no end within %d s" % timeout
    text = p.stderr
    reached = True
    words = read(count).split()
    if len(words) == 2 and words[1] == "missed":
        reached = False
    verdict = None
    if p.returncode < 0:
        verdict = "signal %d" % -p.returncode
    elif SANITIZER.search(text) or "terminate called" in text:
        verdict = "report"
    return n, verdict, reached, text


def run_command(name, prog, argv, env, args, logs, workdir):
    """Allocation 1, 2, ... of the command failing, one process a run, in
    parallel, until a run makes fewer allocations than its number."""
    _, verdict, _, text = command_run(prog, argv, env, 0, workdir, args.command_timeout)
    if verdict is not None:
        return name, 0, 1, 0, [("%s warm-up" % name, verdict, text)]
    words = read(os.path.join(workdir, "count.0")).split()
    total = int(words[0]) if words else 0
    stride = max(1, -(-total // args.command_runs))
    findings, runs = [], 0
    start = time.monotonic()
    ns = list(range(1 + args.offset % stride, total + 1, stride))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(command_run, prog, argv, env, n, workdir, args.command_timeout) for n in ns]
        for f in futures:
            n, verdict, reached, text = f.result()
            runs += 1
            if verdict is not None:
                log = os.path.join(logs, "%s.main.%d.log" % (name, n))
                with open(log, "w") as out:
                    out.write(text)
                findings.append((n, verdict, text))
    return name, total, stride, runs, findings, time.monotonic() - start


def load_known(path):
    known = set()
    if path and os.path.exists(path):
        for line in open(path):
            line = line.split("#", 1)[0].split()
            if len(line) >= 4:
                known.add((line[0], line[1], line[3]))
    return known


def start_cluster(cluster_bin, directory):
    out = open(os.path.join(directory, "cluster.out"), "w")
    err = open(os.path.join(directory, "cluster.err"), "w")
    p = subprocess.Popen([cluster_bin, directory, "-q", "normal"], stdout=out, stderr=err)
    for _ in range(200):
        if "ready" in read(os.path.join(directory, "cluster.out")):
            return p
        if p.poll() is not None:
            break
        time.sleep(0.05)
    p.kill()
    raise SystemExit("allocfail: the stand-in cluster did not start: " + read(os.path.join(directory, "cluster.err")))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fuzz-dir", required=True, help="the built fuzz targets")
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--cluster", help="the stand-in cluster program (no command runs without it)")
    ap.add_argument("--logs", required=True)
    ap.add_argument("--known", help="the file of known findings")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--target-seconds", type=float, default=60)
    ap.add_argument("--runs", type=int, default=3000, help="failing runs per fuzz target at most")
    ap.add_argument("--command-runs", type=int, default=3000, help="failing runs per command at most")
    ap.add_argument("--command-timeout", type=int, default=30)
    ap.add_argument("--offset", type=int, default=0)
    ap.add_argument("--only", help="a regular expression the target names must match")
    args = ap.parse_args()

    start = time.monotonic()
    os.makedirs(args.logs, exist_ok=True)
    known = load_known(args.known)
    found = []  # (target, input, n, site, kind, log)
    progs = sorted(os.path.join(args.fuzz_dir, p) for p in os.listdir(args.fuzz_dir)
                   if p.startswith("fuzz_") and os.access(os.path.join(args.fuzz_dir, p), os.X_OK)
                   and (not args.only or re.search(args.only, p)))
    total_runs = 0
    cut = []
    strided = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = []
        for prog in progs:
            name = os.path.basename(prog)
            d = os.path.join(args.corpus, name)
            inputs = sorted(os.path.join(d, f) for f in os.listdir(d)) if os.path.isdir(d) else []
            if inputs:
                futures.append(pool.submit(run_target, prog, inputs, args, args.logs))
        for f in futures:
            name, rc, out, err = f.result()
            saw_summary = False
            for line in out.splitlines():
                w = line.split()
                if w[:1] == ["FINDING"]:
                    log = os.path.join(args.logs, "%s.%s.%s.log" % (w[1], w[2], w[3]))
                    text = read(log)
                    found.append((w[1], w[2], int(w[3]), site(text), kind(text), log))
                elif w[:1] == ["input"] and len(w) >= 10:
                    if int(w[6]) > 1:
                        strided.append("%s/%s:%s" % (w[1], w[2], w[6]))
                    if w[-1] == "cut":
                        cut.append("%s/%s" % (w[1], w[2]))
                elif w[:1] == ["target"]:
                    saw_summary = True
                    total_runs += int(w[5])
            if not saw_summary:
                found.append((name, "-", 0, "driver", "exit %d" % rc, ""))
                sys.stderr.write("%s: %s\n" % (name, err[-2000:]))

    command_note = "commands not run (no stand-in cluster)"
    if args.cluster:
        work = tempfile.mkdtemp(prefix="tqallocfail.")
        cluster = start_cluster(args.cluster, work)
        try:
            env = dict(os.environ, TAV_ENVDIR=work)
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
            roads = [("allocfail_jsend", ["-q", "normal", "-J", "name", "sleep", "10"]),
                     ("allocfail_jlist", ["-u", "all"])]
            notes = []
            for prog, argv in roads:
                name, total, stride, runs, findings, secs = run_command(
                    prog, os.path.join(args.fuzz_dir, prog), argv, env, args, args.logs, work)
                total_runs += runs
                notes.append("%s %d allocations stride %d" % (prog, total, stride))
                if stride > 1:
                    strided.append("%s:%d" % (prog, stride))
                for n, verdict, text in findings:
                    found.append((prog, "main", n, site(text), kind(text) if verdict == "report" else verdict,
                                  os.path.join(args.logs, "%s.main.%d.log" % (prog, n))))
            command_note = ", ".join(notes)
        finally:
            cluster.send_signal(signal.SIGTERM)
            cluster.wait(timeout=10)
            shutil.rmtree(work, ignore_errors=True)

    new, old = [], []
    for f in found:
        (old if (f[0], f[1], f[3]) in known else new).append(f)
    sites = {}
    for t, i, n, s, k, log in new:
        sites.setdefault((t, i, s), []).append((n, k, log))
    for (t, i, s), hits in sorted(sites.items()):
        n, k, log = hits[0]
        print("NEW %s %s %d %s %s (%d runs) %s" % (t, i, n, s, k, len(hits), log))
    known_sites = {(f[0], f[1], f[3]) for f in old}
    for t, i, s in sorted(known_sites):
        print("KNOWN %s %s %s" % (t, i, s))
    if cut:
        print("cut short by the time bound: %s" % " ".join(cut))
    if strided:
        print("inputs tried at a stride over N: %s" % " ".join(strided))
    print("%s" % command_note)
    print("allocfail: %d targets, %d failing runs, %d new findings at %d sites, %d known sites, "
          "%d inputs cut short, %.0f s" % (len(progs) + (2 if args.cluster else 0), total_runs, len(new),
                                           len(sites), len(known_sites), len(cut), time.monotonic() - start))
    return 1 if new else 0


if __name__ == "__main__":
    sys.exit(main())
