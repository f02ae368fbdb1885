#!/usr/bin/env python3
"""Whole-run figures of polyfold beside a bare read, `wc -l`, assimp and its
own qmxtool, on generated scenes.

Called by bench/run.sh, which installs the tools and compiles the scene
generator and the bare-read program; see there. Standard library only.

Every timed command runs once to warm the page cache and then --runs times,
the commands taking turns round by round, so that a busy moment of the
machine falls on all of them alike. Each figure is a ratio of two commands
of the same run: the median of the per-round ratios with their min and max,
and the ratio of the two medians. A command whose exit status is not the
expected one ends the runner with status 1. Peak resident set sizes come
from one more run under GNU time. polyfold reads its answers from a pipe and
writes its transcript to a pipe; the terminal figure runs it on a
pseudo-terminal of 80x25 and counts the bytes that reach the terminal side.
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

CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")

# The scenes: make_scene's presets, and the two of the --all figure: 20,000
# small meshes named A, B, A, B, ... and the same with distinct names.
PRESETS = ("S", "L", "XL", "XL2", "MANY")
ALL_SCENES = {"AB": ["--names", "ab"], "DISTINCT": []}
ALL_OBJECTS = 20000


def log(message):
    print(message, file=sys.stderr, flush=True)


def fail(message):
    print("bench: " + message, file=sys.stderr, flush=True)
    sys.exit(1)


def summary(text):
    info = dict(line.split("=", 1) for line in text.splitlines())
    for key in ("bytes", "lines", "meshes", "vertices", "faces"):
        info[key] = int(info[key])
    return info


def generate(make_scene, work, shm, seed):
    """Writes the scenes (and the OBJ of L); returns their summaries and paths."""
    scenes = {}
    for preset in PRESETS:
        path = os.path.join(work, preset + ".asc")
        argv = [make_scene, "--preset", preset, "--seed", str(seed), "--out", path]
        if preset == "L":
            argv += ["--obj", os.path.join(work, "L.obj")]
        log("generating " + preset)
        out = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
        scenes[preset] = summary(out) | {"path": path}
    for name, extra in ALL_SCENES.items():
        path = os.path.join(shm, name + ".asc")
        argv = [make_scene, "--objects", str(ALL_OBJECTS), "--vertices", "8", "--faces", "12",
                "--materials", "10", "--seed", str(seed), "--out", path] + extra
        log("generating " + name)
        out = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
        scenes[name] = summary(out) | {"path": path}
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


def callgrind(polyfold, scene, info, out_file, options=()):
    """Total Ir of one whole run under callgrind."""
    argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file,
            polyfold, *options, os.path.basename(scene)]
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


def perf_top(polyfold, scene, info, event, data, count, options=()):
    """The functions with the most samples in one whole run."""
    argv = ["perf", "record", "-q", "-e", event, "-F", "20000", "-o", data, "--",
            polyfold, *options, os.path.basename(scene)]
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



def run_job(job, prefix=()):
    """One run of a job, with its preparation and its checks: a status other
    than 0 ends the runner."""
    if job.get("before"):
        job["before"]()
    r = run_once(list(prefix) + job["argv"], job.get("stdin", b""), job.get("cwd"))
    if r["status"] != 0:
        fail(f"{job['label']}: exit status {r['status']}, expected 0\n"
             + r["output"][-2000:].decode(errors="replace"))
    if job.get("check"):
        job["check"](r)
    return r


def peak_rss_kb(job, work):
    """Peak resident set size of a job as GNU time reports it: a child of a
    small process, so none of this script's own memory is counted in."""
    report = os.path.join(work, "rss.txt")
    run_job(job, ["/usr/bin/time", "-f", "%M", "-o", report])
    with open(report) as f:
        return int(f.read().split()[-1])


def time_jobs(jobs, runs, work):
    """Runs every job once to warm up, then `runs` rounds of all jobs in turn;
    then once more each for the peak RSS. Every run's exit status and output
    are checked."""
    walls = {j["key"]: [] for j in jobs}
    cpu = {j["key"]: [] for j in jobs}
    for round_ in range(runs + 1):
        log(f"round {round_} of {runs}" + (" (warm-up)" if round_ == 0 else ""))
        for j in jobs:
            r = run_job(j)
            if round_ > 0:
                walls[j["key"]].append(r["wall"])
                cpu[j["key"]].append((r["user"], r["sys"]))
    results = {}
    for j in jobs:
        w = walls[j["key"]]
        results[j["key"]] = {
            "label": j["label"], "walls": w,
            "min": min(w), "median": statistics.median(w), "max": max(w),
            "user": statistics.median(u for u, _ in cpu[j["key"]]),
            "sys": statistics.median(s for _, s in cpu[j["key"]]),
            "rss_kb": peak_rss_kb(j, work)}
    return results


def qmx_check(path, vertices, faces):
    expected = 24 + 24 * vertices + 24 * faces

    def check(_):
        if not os.path.exists(path):
            fail(f"no {path}")
        size = os.path.getsize(path)
        if size != expected:
            fail(f"{path}: {size} bytes, expected {expected}")
        os.remove(path)
    return check


def answers(info):
    return (info["last"] + "\ny\n").encode()


def fmt_s(x):
    return f"{x:.3f}"


def row_time(t):
    return (f"| {t['label']} | {fmt_s(t['min'])} | {fmt_s(t['median'])} | {fmt_s(t['max'])} "
            f"| {fmt_s(t['user'])} | {fmt_s(t['sys'])} | {t['rss_kb'] / 1024:.1f} |")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--polyfold", required=True)
    ap.add_argument("--qmxtool", required=True)
    ap.add_argument("--make-scene", required=True)
    ap.add_argument("--bare-read", required=True)
    ap.add_argument("--work", required=True, help="folder for the generated files")
    ap.add_argument("--shm", required=True,
                    help="folder on a tmpfs for the --all scenes and their output")
    ap.add_argument("--build-type", default="unknown")
    ap.add_argument("--runs", type=int, default=21)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--profile", action="store_true",
                    help="also profile the XL and L runs (callgrind, and perf where it works)")
    ap.add_argument("--top", type=int, default=12, help="profile entries shown")
    ap.add_argument("--before-polyfold", help="an earlier polyfold, timed in the same rounds")
    ap.add_argument("--before-qmxtool", help="the qmxtool built with it")
    args = ap.parse_args()

    load_before = os.getloadavg()[0]
    polyfold = os.path.abspath(args.polyfold)
    qmxtool = os.path.abspath(args.qmxtool)
    bare_read = os.path.abspath(args.bare_read)
    before = bool(args.before_polyfold)
    if before:
        before_polyfold = os.path.abspath(args.before_polyfold)
        before_qmxtool = os.path.abspath(args.before_qmxtool or args.qmxtool)
    work = os.path.abspath(args.work)
    shm = os.path.abspath(args.shm)
    scenes = generate(os.path.abspath(args.make_scene), work, shm, args.seed)
    path = {p: s["path"] for p, s in scenes.items()}
    obj = os.path.join(work, "L.obj")
    for p in path.values():
        warm(p)
    warm(obj)

    affinity = sorted(os.sched_getaffinity(0))
    cpus2 = ",".join(map(str, affinity[:2]))
    cpus3 = ",".join(map(str, affinity[:3]))

    def polyfold_job(key, preset, threads=None, cpus=None, label=None):
        info = scenes[preset]
        qmx = os.path.join(work, preset + ".qmx")
        options = [] if threads is None else ["--threads", str(threads)]
        prefix = [] if cpus is None else ["taskset", "-c", cpus]
        default = label or (f"polyfold {preset}" + (f" on CPUs {cpus}" if cpus else "")
                            + ("" if threads is None else f", `--threads {threads}`"))
        return {"key": key, "label": default,
                "argv": prefix + [polyfold] + options + [os.path.basename(path[preset])],
                "stdin": answers(info), "cwd": work,
                "check": qmx_check(qmx, info["vertices"], info["faces"])}

    def list_check(r):
        lines = r["output"].count(b"\n")
        if lines != scenes["MANY"]["meshes"]:
            fail(f"--list MANY: {lines} lines, expected {scenes['MANY']['meshes']}")

    def all_job(key, scene):
        folder = os.path.join(shm, "out-" + scene)

        def before():
            shutil.rmtree(folder, ignore_errors=True)
            os.mkdir(folder)

        def check(_):
            made = len(os.listdir(folder))
            if made != ALL_OBJECTS:
                fail(f"--all {scene}: {made} files, expected {ALL_OBJECTS}")
            shutil.rmtree(folder)
        return {"key": key, "label": f"polyfold `--all --normals` {scene} (tmpfs)",
                "argv": [polyfold, "--all", "--normals", "-o", folder, path[scene]],
                "cwd": shm, "before": before, "check": check}

    def removes(*files):
        def check(_):
            for f in files:
                if not os.path.exists(f) or os.path.getsize(f) == 0:
                    fail("nothing written to " + f)
                os.remove(f)
        return check

    # The mesh of L as polyfold writes it with normals, for qmxtool's export.
    l_qmx = os.path.join(work, "Lnormals.qmx")
    r = run_once([polyfold, os.path.basename(path["L"])], answers(scenes["L"]), cwd=work)
    if r["status"] != 0:
        fail(f"polyfold L: exit status {r['status']}")
    os.replace(os.path.join(work, "L.qmx"), l_qmx)
    ply = os.path.join(work, "L.ply")
    export_obj = os.path.join(work, "Lexport.obj")
    export_ply = os.path.join(work, "Lexport.ply")

    jobs = [
        {"key": "bare", "label": "bare read XL (256 KiB reads)", "argv": [bare_read, path["XL"]]},
        {"key": "wc", "label": "`wc -l` XL", "argv": ["wc", "-l", path["XL"]]},
        polyfold_job("xl1", "XL", 1),
        polyfold_job("xl", "XL", label="polyfold XL, no `--threads`"),
        polyfold_job("xl4", "XL", 4),
        polyfold_job("many", "MANY"),
        {"key": "wc_many", "label": "`wc -l` MANY", "argv": ["wc", "-l", path["MANY"]]},
        {"key": "list", "label": "polyfold `--list` MANY",
         "argv": [polyfold, "--list", path["MANY"]], "check": list_check},
        all_job("all_ab", "AB"),
        all_job("all_distinct", "DISTINCT"),
        polyfold_job("l", "L"),
        {"key": "assimp", "label": "`assimp export` L.obj to PLY `-gn`",
         "argv": ["assimp", "export", obj, ply, "-gn"], "check": removes(ply)},
        {"key": "qmx_obj", "label": "`qmxtool export` L to OBJ",
         "argv": [qmxtool, "export", l_qmx, export_obj], "check": removes(export_obj)},
        {"key": "qmx_ply", "label": "`qmxtool export` L to PLY",
         "argv": [qmxtool, "export", l_qmx, export_ply], "check": removes(export_ply)},
        polyfold_job("xl2", "XL2", label="polyfold XL2, no `--threads`"),
        {"key": "wc2", "label": "`wc -l` XL2", "argv": ["wc", "-l", path["XL2"]]},
        polyfold_job("s", "S"),
    ]
    if len(affinity) >= 3:
        jobs += [
            polyfold_job("c2", "XL", cpus=cpus2),
            polyfold_job("c2t1", "XL", 1, cpus=cpus2),
            polyfold_job("c2t2", "XL", 2, cpus=cpus2),
            polyfold_job("c3", "XL", cpus=cpus3),
            polyfold_job("c3t1", "XL", 1, cpus=cpus3),
            polyfold_job("c3t2", "XL", 2, cpus=cpus3),
            polyfold_job("c3t3", "XL", 3, cpus=cpus3),
        ]
    if before:
        # Each command of polyfold or qmxtool runs a second time in every
        # round with the earlier binaries, right behind the first, on the
        # same files and with the same checks.
        swap = {polyfold: before_polyfold, qmxtool: before_qmxtool}
        twinned = []
        for j in jobs:
            twinned.append(j)
            if any(a in swap for a in j["argv"]):
                twin = dict(j, key="b_" + j["key"], label="before: " + j["label"],
                            argv=[swap.get(a, a) for a in j["argv"]])
                twinned.append(twin)
        jobs = twinned
    t = time_jobs(jobs, args.runs, work)

    binaries = {"": polyfold}
    if before:
        binaries["b_"] = before_polyfold
    log("terminal bytes")
    term = {}
    for side, binary in binaries.items():
        for p in ("L", "XL"):
            term[side + p] = [terminal_bytes(binary, path[p], scenes[p])
                              for _ in range(min(args.runs, 5))]
            os.remove(os.path.join(work, p + ".qmx"))

    log("callgrind S and L")
    ir = {}
    for side, binary in binaries.items():
        for p in ("S", "L"):
            ir[side + p] = callgrind(binary, path[p], scenes[p],
                                     os.path.join(work, f"callgrind.{side}{p}"))
            os.remove(os.path.join(work, p + ".qmx"))

    date = datetime.date.today().isoformat()

    def ratio(a, b):
        """The per-round ratios of two commands: median (min-max), and the
        ratio of their medians."""
        per_round = [x / y for x, y in zip(t[a]["walls"], t[b]["walls"])]
        return (f"**{statistics.median(per_round):.3g}x** "
                f"({min(per_round):.3g}-{max(per_round):.3g}x) "
                f"| {t[a]['median'] / t[b]['median']:.3g}x")

    def earlier(key):
        """The key of a command's run with the earlier binaries, if it has one."""
        return "b_" + key if "b_" + key in t else key

    def ratio_cells(a, b):
        """The ratio's cells: the earlier binaries' first when they ran."""
        return (ratio(earlier(a), earlier(b)) + " | " if before else "") + ratio(a, b)

    if before:
        print(f"before: polyfold {before_polyfold}, qmxtool {before_qmxtool}, in the same rounds")
    print(f"polyfold {polyfold} ({args.build_type} build), {date}, "
          f"{len(affinity)} processors (of {os.cpu_count()} CPUs), {args.runs} rounds after one "
          f"warm-up, cached files, seed {args.seed}, load average {load_before:.2f} at the start "
          f"and {os.getloadavg()[0]:.2f} at the end")
    print()
    print("| scene | bytes | lines | meshes | vertices / faces (converted) |")
    print("|---|---|---|---|---|")
    for p, s in scenes.items():
        print(f"| {p} | {s['bytes']:,} | {s['lines']:,} | {s['meshes']:,} "
              f"| {s['vertices']:,} / {s['faces']:,} ({s['last']}) |")
    print()
    if before:
        print("| figure | before: per-round ratio, median (min-max) | before: ratio of the medians "
              "| after: per-round ratio, median (min-max) | after: ratio of the medians | target |")
        print("|---|---|---|---|---|---|")
    else:
        print("| figure | per-round ratio: median (min-max) | ratio of the medians | target |")
        print("|---|---|---|---|")
    rows = [
        ("XL `--threads 1` / bare read", "xl1", "bare", "at most 1.5x"),
        ("XL, no `--threads` / bare read", "xl", "bare", "at most 0.7x"),
        ("MANY (100,000 objects of 8 v, 12 f), whole run / `wc -l`", "many", "wc_many",
         "at most 7x"),
        ("`--list` of MANY / `wc -l`", "list", "wc_many", "at most 3x"),
        (f"`--all` on a tmpfs, {ALL_OBJECTS:,} objects A, B, A, ... / distinct names",
         "all_ab", "all_distinct", "at most 1.3x"),
        ("L / `assimp export L.obj L.ply -gn`", "l", "assimp", "at most 0.06x"),
        ("`qmxtool export` of L: OBJ / PLY", "qmx_obj", "qmx_ply", "at most 4x"),
    ]
    if "c2" in t:
        rows += [
            (f"XL on CPUs {cpus2}: no `--threads` / `--threads 1`", "c2", "c2t1", "at most 0.85x"),
            (f"XL on CPUs {cpus2}: `--threads 2` / `--threads 1`", "c2t2", "c2t1", ""),
            (f"XL on CPUs {cpus3}: no `--threads` / `--threads 1`", "c3", "c3t1", ""),
            (f"XL on CPUs {cpus3}: `--threads 2` / `--threads 1`", "c3t2", "c3t1", ""),
            (f"XL on CPUs {cpus3}: `--threads 3` / `--threads 1`", "c3t3", "c3t1", ""),
        ]
    rows += [
        ("XL `--threads 1` / `wc -l`", "xl1", "wc", ""),
        ("XL `--threads 4` / bare read", "xl4", "bare", ""),
        ("XL2 / XL, polyfold, no `--threads`", "xl2", "xl", ""),
        ("XL2 / XL, `wc -l`", "wc2", "wc", ""),
    ]
    for name, a, b, target in rows:
        print(f"| {name} | {ratio_cells(a, b)} | {target} |")

    def megabytes(*keys):
        return " / ".join(f"{t[k]['rss_kb'] / 1024:.1f}" for k in keys) + " MB"

    def figure_cells(*keys):
        """A figure of the commands' own: the earlier binaries' first."""
        cells = (megabytes(*map(earlier, keys)) + " | | ") if before else ""
        return cells + megabytes(*keys) + " |"
    print(f"| peak RSS, MANY, whole run | {figure_cells('many')} | at most 18 MB |")
    print(f"| peak RSS, `--list` of MANY | {figure_cells('list')} | at most 18 MB |")
    print(f"| peak RSS, XL, no `--threads` / `--threads 1` | {figure_cells('xl', 'xl1')} | |")
    sides = ("b_", "") if before else ("",)
    for p in ("L", "XL"):
        cells = []
        for side in sides:
            b = term[side + p]
            cells.append(f"{statistics.median(b) / 1024:.1f} KiB ({min(b):,}-{max(b):,} B) | ")
        print(f"| bytes to an 80x25 terminal, {p} (median; min-max) | {'| '.join(cells)}| |")
    cells = [f"{ir[side + 'S']:,} / {ir[side + 'L']:,} | {ir[side + 'L'] / ir[side + 'S']:.1f} | "
             for side in sides]
    print(f"| callgrind Ir, S / L; L / S | {''.join(cells)}|")
    print()
    print("| command | min s | median s | max s | user s | sys s | peak RSS MB |")
    print("|---|---|---|---|---|---|---|")
    for j in jobs:
        print(row_time(t[j["key"]]))

    if args.profile:
        event = perf_event()
        # XL on the main thread alone, as the one-thread figure runs it; L
        # takes one thread anyway.
        for p, options in (("XL", ["--threads", "1"]), ("L", [])):
            log("profiling " + p)
            out_file = os.path.join(work, f"callgrind.{p}")
            total = ir.get(p) or callgrind(polyfold, path[p], scenes[p], out_file, options)
            shown = " ".join([p] + options)
            print()
            print(f"Profile of {shown}, callgrind: instructions (Ir) per function, self; "
                  f"total Ir {total:,}")
            print("```")
            print(callgrind_top(out_file, args.top))
            print("```")
            if event is not None:
                print()
                print(f"Profile of {shown}, perf record -e {event}: share of the samples "
                      "per function, self (kernel functions where perf may sample them)")
                print("```")
                print(perf_top(polyfold, path[p], scenes[p], event,
                               os.path.join(work, f"perf.{p}"), args.top, options))
                print("```")
            # A callgrind or perf run of this loop leaves the mesh behind.
            mesh = os.path.join(work, p + ".qmx")
            if os.path.exists(mesh):
                os.remove(mesh)


if __name__ == "__main__":
    main()
