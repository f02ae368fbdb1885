#!/usr/bin/env python3
"""Whole-run figures of polyfold beside `wc -l` and assimp, on generated scenes.

Called by bench/run.sh, which installs the tools and compiles the scene
generator; see there. Standard library only.

Every timed command runs once to warm the page cache and then --runs times,
the commands taking turns round by round; min, median and max of the wall
time are printed, with the median user and system time (getrusage of the
child, by wait4) and the peak resident set size from one more run under GNU
time. polyfold reads its answers from a pipe and writes its transcript to a
pipe; the terminal figure runs it on a pseudo-terminal of 80x25 and counts the
bytes that reach the terminal side.
"""

import argparse
import datetime
import errno
import fcntl
import os
import re
import select
import shutil
import statistics
import struct
import subprocess
import sys
import termios
import time

PRESETS = ("S", "L", "XL", "XL2")
CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def log(message):
    print(message, file=sys.stderr, flush=True)


def generate(make_scene, work, seed):
    """Writes the four scenes (and the OBJ of L); returns their summaries."""
    scenes = {}
    for preset in PRESETS:
        path = os.path.join(work, preset + ".asc")
        argv = [make_scene, "--preset", preset, "--seed", str(seed), "--out", path]
        if preset == "L":
            argv += ["--obj", os.path.join(work, "L.obj")]
        log("generating " + preset)
        out = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
        info = dict(line.split("=", 1) for line in out.splitlines())
        for key in ("bytes", "lines", "meshes", "vertices", "faces"):
            info[key] = int(info[key])
        scenes[preset] = info
    return scenes


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass


def run_once(argv, stdin_bytes=b"", cwd=None):
    """Runs argv with stdin from a pipe holding stdin_bytes and stdout and
    stderr into a pipe that is drained; returns wall time, rusage, status and
    the output."""
    read_end, write_end = os.pipe()
    os.write(write_end, stdin_bytes)  # small: fits in the pipe at once
    os.close(write_end)
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdin=read_end, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, cwd=cwd)
    os.close(read_end)
    output = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    p.stdout.close()
    # ru_maxrss would count the memory of this script, which the child
    # shares until its exec; peak_rss_kb measures that instead.
    return {"wall": wall, "user": usage.ru_utime, "sys": usage.ru_stime,
            "status": p.returncode, "output": output}


def peak_rss_kb(argv, stdin_bytes, cwd, work):
    """Peak resident set size of argv as GNU time reports it: a child of a
    small process, so none of this script's own memory is counted in."""
    report = os.path.join(work, "rss.txt")
    r = run_once(["/usr/bin/time", "-f", "%M", "-o", report] + argv, stdin_bytes, cwd)
    if r["status"] != 0:
        sys.exit(f"{argv[0]} under /usr/bin/time: exit status {r['status']}")
    with open(report) as f:
        return int(f.read().split()[-1])


def time_jobs(jobs, runs, work):
    """Runs every job once to warm up, then `runs` rounds of all jobs in turn,
    so that a busy moment of the machine falls on all of them alike; then
    once more each for the peak RSS."""
    walls = {j["label"]: [] for j in jobs}
    cpu = {j["label"]: [] for j in jobs}
    for round_ in range(runs + 1):
        log(f"round {round_} of {runs}" + (" (warm-up)" if round_ == 0 else ""))
        for j in jobs:
            r = run_once(j["argv"], j.get("stdin", b""), j.get("cwd"))
            if r["status"] != 0:
                sys.exit(f"{j['label']}: exit status {r['status']}\n"
                         + r["output"][-2000:].decode(errors="replace"))
            if j.get("check"):
                j["check"](r)
            if round_ > 0:
                walls[j["label"]].append(r["wall"])
                cpu[j["label"]].append((r["user"], r["sys"]))
    results = {}
    for j in jobs:
        w = walls[j["label"]]
        rss = peak_rss_kb(j["argv"], j.get("stdin", b""), j.get("cwd"), work)
        if j.get("check"):
            j["check"](None)
        results[j["key"]] = {
            "label": j["label"], "min": min(w), "median": statistics.median(w), "max": max(w),
            "user": statistics.median(u for u, _ in cpu[j["label"]]),
            "sys": statistics.median(s for _, s in cpu[j["label"]]),
            "rss_kb": rss}
    return results


def qmx_check(path, vertices, faces):
    expected = 24 + 24 * vertices + 24 * faces

    def check(_):
        size = os.path.getsize(path)
        if size != expected:
            sys.exit(f"{path}: {size} bytes, expected {expected}")
        os.remove(path)
    return check


def answers(info):
    return (info["last"] + "\ny\n").encode()


def terminal_bytes(polyfold, scene, info, cols=80, rows=25, timeout=120):
    """Runs polyfold on a pseudo-terminal of cols x rows, answers the two
    prompts and returns the bytes read from the terminal side."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def controlling_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    p = subprocess.Popen([polyfold, os.path.basename(scene)], cwd=os.path.dirname(scene),
                         stdin=slave, stdout=slave, stderr=slave,
                         preexec_fn=controlling_terminal)
    os.close(slave)
    total = 0
    seen = b""
    steps = [(b"Enter object name you want to convert:", info["last"].encode() + b"\r"),
             (b"Create normals? (Y/N)", b"y")]
    deadline = time.monotonic() + timeout
    while True:
        if time.monotonic() > deadline:
            p.kill()
            sys.exit(f"terminal run on {scene} did not end")
        ready, _, _ = select.select([master], [], [], 1.0)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError as e:
            if e.errno == errno.EIO:  # every holder of the terminal side has closed it
                break
            raise
        if not chunk:
            break
        total += len(chunk)
        seen = (seen + chunk)[-4096:]
        # The renderer may jump over blanks with cursor moves, so the prompt
        # is looked for with every control sequence read as one blank.
        text = b" ".join(CONTROL.sub(b" ", seen).split())
        if steps and steps[0][0] in text:
            os.write(master, steps[0][1])
            steps.pop(0)
            seen = b""
    os.close(master)
    status = p.wait()
    if status != 0 or steps:
        sys.exit(f"terminal run on {scene}: status {status}, unanswered prompts {len(steps)}")
    return total


def callgrind(polyfold, scene, info, out_file):
    """Total Ir of one whole run under callgrind."""
    argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file,
            polyfold, os.path.basename(scene)]
    r = run_once(argv, answers(info), cwd=os.path.dirname(scene))
    if r["status"] != 0:
        sys.exit(f"callgrind on {scene}: status {r['status']}\n"
                 + r["output"][-2000:].decode(errors="replace"))
    with open(out_file) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    sys.exit(f"{out_file}: no total")


def short_function(text):
    """"file:function(arguments) [object]" as "function (object)"."""
    _, _, rest = text.partition(":")
    name, _, obj = rest.rpartition(" [")
    name = name.replace("(anonymous namespace)", "{anon}").split("(")[0]
    return f"{name} ({os.path.basename(obj.rstrip(']'))})"


def callgrind_top(out_file, count):
    text = subprocess.run(["callgrind_annotate", "--auto=no", "--threshold=99", out_file],
                          check=True, capture_output=True, text=True).stdout
    rows = []
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \(\s*([\d.]+)%\)\s+(\S.*)$", line)
        if m and ":" in m.group(3):
            rows.append(f"{m.group(2):>6}%  {m.group(1):>13}  {short_function(m.group(3))}")
    return "\n".join(rows[:count])


def perf_event():
    """The event to sample with perf: cycles where the CPU's counters can be
    read, else the kernel's cpu-clock timer; None without a working perf."""
    if not shutil.which("perf"):
        return None
    r = subprocess.run(["perf", "stat", "-x,", "-e", "instructions", "true"],
                       capture_output=True, text=True)
    if r.returncode == 0 and "not supported" not in r.stderr \
            and "not counted" not in r.stderr:
        return "cycles"
    r = subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-o", "/dev/null", "true"],
                       capture_output=True, text=True)
    return "cpu-clock" if r.returncode == 0 else None


def perf_top(polyfold, scene, info, event, data, count):
    """The functions with the most samples in one whole run."""
    argv = ["perf", "record", "-q", "-e", event, "-F", "20000", "-o", data, "--",
            polyfold, os.path.basename(scene)]
    r = run_once(argv, answers(info), cwd=os.path.dirname(scene))
    if r["status"] != 0:
        return "perf record failed: " + r["output"][-500:].decode(errors="replace")
    text = subprocess.run(["perf", "report", "-i", data, "--stdio", "--sort", "dso,symbol"],
                          capture_output=True, text=True).stdout
    rows = []
    for line in text.splitlines():
        parts = line.split(None, 3)
        if len(parts) == 4 and parts[0].endswith("%") and not line.startswith("#"):
            share, dso, _, symbol = parts
            symbol = symbol.replace("(anonymous namespace)", "{anon}").split("  ")[0].strip()
            rows.append(f"{share:>7}  {symbol} ({dso})")
    return "\n".join(rows[:count])


def fmt_s(x):
    return f"{x:.3f}"


def row_time(name, t):
    return (f"| {name} | {fmt_s(t['min'])} | {fmt_s(t['median'])} | {fmt_s(t['max'])} "
            f"| {fmt_s(t['user'])} | {fmt_s(t['sys'])} | {t['rss_kb'] / 1024:.1f} |")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--polyfold", required=True)
    ap.add_argument("--make-scene", required=True)
    ap.add_argument("--work", required=True, help="folder for the generated files")
    ap.add_argument("--build-type", default="unknown")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--profile", action="store_true",
                    help="also profile the XL and L runs (callgrind, and perf where it works)")
    ap.add_argument("--top", type=int, default=12, help="profile entries shown")
    args = ap.parse_args()

    load_before = os.getloadavg()[0]
    polyfold = os.path.abspath(args.polyfold)
    work = os.path.abspath(args.work)
    scenes = generate(os.path.abspath(args.make_scene), work, args.seed)
    path = {p: os.path.join(work, p + ".asc") for p in PRESETS}
    obj = os.path.join(work, "L.obj")
    for p in PRESETS:
        warm(path[p])
    warm(obj)

    def polyfold_job(key, preset, threads=None):
        info = scenes[preset]
        qmx = os.path.join(work, preset + ".qmx")
        options = [] if threads is None else ["--threads", str(threads)]
        label = f"polyfold {preset}" + ("" if threads is None else f" --threads {threads}")
        return {"key": key, "label": label,
                "argv": [polyfold] + options + [os.path.basename(path[preset])],
                "stdin": answers(info),
                "cwd": work, "check": qmx_check(qmx, info["vertices"], info["faces"])}

    ply = os.path.join(work, "L.ply")

    def ply_check(_):
        if not os.path.exists(ply) or os.path.getsize(ply) == 0:
            sys.exit("assimp wrote no " + ply)
        os.remove(ply)

    t = time_jobs([
        polyfold_job("xl", "XL"),
        {"key": "wc", "label": "wc -l XL", "argv": ["wc", "-l", path["XL"]]},
        polyfold_job("xl1", "XL", 1),
        polyfold_job("xl4", "XL", 4),
        polyfold_job("xl2", "XL2"),
        {"key": "wc2", "label": "wc -l XL2", "argv": ["wc", "-l", path["XL2"]]},
        polyfold_job("l", "L"),
        {"key": "assimp", "label": "assimp L", "argv": ["assimp", "export", obj, ply, "-gn"],
         "check": ply_check},
        polyfold_job("s", "S"),
    ], args.runs, work)

    log("terminal bytes")
    term = {p: [terminal_bytes(polyfold, path[p], scenes[p]) for _ in range(args.runs)]
            for p in ("L", "XL")}
    for p in ("L", "XL"):
        os.remove(os.path.join(work, p + ".qmx"))

    log("callgrind S and L")
    ir = {p: callgrind(polyfold, path[p], scenes[p], os.path.join(work, f"callgrind.{p}"))
          for p in ("S", "L")}

    cores = os.cpu_count()
    affinity = len(os.sched_getaffinity(0))
    # What polyfold takes without --threads: one per 16 MiB, up to 8, given 4 processors.
    default_threads = 1 if affinity < 4 else max(1, min(affinity, 8, scenes["XL"]["bytes"] >> 24))
    date = datetime.date.today().isoformat()

    def ratio(a, b):
        return (f"{t[a]['median'] / t[b]['median']:.3g}x "
                f"(mins: {t[a]['min'] / t[b]['min']:.3g}x)")

    print(f"polyfold {polyfold} ({args.build_type} build), {date}, "
          f"nproc {affinity} (of {cores} CPUs), {args.runs} runs after one warm-up, "
          f"cached files, seed {args.seed}, load average {load_before:.2f} at the start and "
          f"{os.getloadavg()[0]:.2f} at the end")
    print()
    print("| scene | bytes | lines | meshes | vertices / faces (converted) |")
    print("|---|---|---|---|---|")
    for p in PRESETS:
        s = scenes[p]
        print(f"| {p} | {s['bytes']:,} | {s['lines']:,} | {s['meshes']:,} "
              f"| {s['vertices']:,} / {s['faces']:,} ({s['last']}) |")
    print()
    print("| work | min s | median s | max s | user s | sys s | peak RSS MB |")
    print("|---|---|---|---|---|---|---|")
    print(row_time(f"polyfold XL, last object, Y ({default_threads} threads: no option)", t["xl"]))
    print(row_time("polyfold XL, `--threads 1`", t["xl1"]))
    print(row_time("polyfold XL, `--threads 4`", t["xl4"]))
    print(row_time("`wc -l` XL", t["wc"]))
    print(row_time("polyfold XL2, last object, Y", t["xl2"]))
    print(row_time("`wc -l` XL2", t["wc2"]))
    print(row_time("polyfold L, Y", t["l"]))
    print(row_time("`assimp export` L.obj to PLY `-gn`", t["assimp"]))
    print(row_time("polyfold S, Y", t["s"]))
    print()
    print("| figure | value | target |")
    print("|---|---|---|")
    print(f"| XL, one thread: polyfold / `wc -l` (medians) | {ratio('xl1', 'wc')} | at most 1.2x |")
    print(f"| XL, 4 threads: polyfold / `wc -l` (medians) | {ratio('xl4', 'wc')} | at most 0.7x |")
    print(f"| XL, {default_threads} threads (no option): polyfold / `wc -l` (medians) "
          f"| {ratio('xl', 'wc')} | |")
    print(f"| L: polyfold / assimp (medians) | {ratio('l', 'assimp')} | at most 0.1x |")
    print(f"| XL2 / XL, polyfold (medians) | {ratio('xl2', 'xl')} | at most 2.1x |")
    print(f"| XL2 / XL, `wc -l` (medians) | {ratio('wc2', 'wc')} | |")
    print(f"| peak RSS, XL ({default_threads} threads) | {t['xl']['rss_kb'] / 1024:.1f} MB "
          f"| at most 16 MB |")
    print(f"| peak RSS, XL, one thread | {t['xl1']['rss_kb'] / 1024:.1f} MB | |")
    for p, target in (("L", "at most 8 KiB"), ("XL", "")):
        b = term[p]
        print(f"| bytes to an 80x25 terminal, {p} (median; min-max) "
              f"| {statistics.median(b) / 1024:.1f} KiB ({min(b):,}-{max(b):,} B) | {target} |")
    print(f"| callgrind Ir, S | {ir['S']:,} | |")
    print(f"| callgrind Ir, L | {ir['L']:,} | |")
    print(f"| Ir(L) / Ir(S) | {ir['L'] / ir['S']:.1f} | below 100 |")

    if args.profile:
        event = perf_event()
        for p in ("XL", "L"):
            log("profiling " + p)
            out_file = os.path.join(work, f"callgrind.{p}")
            total = ir.get(p) or callgrind(polyfold, path[p], scenes[p], out_file)
            print()
            print(f"Profile of {p}, callgrind: instructions (Ir) per function, self; "
                  f"total Ir {total:,}")
            print("```")
            print(callgrind_top(out_file, args.top))
            print("```")
            if event is not None:
                print()
                print(f"Profile of {p}, perf record -e {event}: share of the samples "
                      "per function, self (kernel functions where perf may sample them)")
                print("```")
                print(perf_top(polyfold, path[p], scenes[p], event,
                               os.path.join(work, f"perf.{p}"), args.top))
                print("```")
            os.remove(os.path.join(work, p + ".qmx"))


if __name__ == "__main__":
    main()
