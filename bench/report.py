"""Runs the benchmarks and the process-level measurements and prints one line per figure."""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
bench = os.path.join(build, "bench")
player = os.path.join(build, "quillow")
minimal = os.path.join(bench, "bench_minimal")
harness = os.path.join(bench, "bench_player")
lines = []


def figure(name, value, goal, met, note=""):
    line = f"{name:<38} {value:<10} goal {goal:<12} {'met' if met else 'NOT MET'}"
    if note:
        line += f"  ({note})"
    print(line, flush=True)
    lines.append(line)


def run_benchmarks():
    out = os.path.join(build, "bench.json")
    subprocess.run([os.path.join(bench, "quillow_bench"), "--benchmark_format=json", f"--benchmark_out={out}",
                    "--benchmark_out_format=json"], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(out) as f:
        data = json.load(f)
    by = {}
    for b in data["benchmarks"]:
        by[b["name"].split("/")[0]] = b
    return by


def ms(b):
    # CPU time: these machines are shared, and every figure runs on the GUI thread alone.
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["cpu_time"] * scale


def timed(cmd, env=None):
    """Wall time and peak resident set (KiB) of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.stdout.read()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{cmd} failed with {status}")
    return elapsed, usage.ru_maxrss


def env_with(**extra):
    env = dict(os.environ)
    env.update(extra)
    return env


def callgrind_instructions(cmd, env):
    with tempfile.TemporaryDirectory() as tmp:
        outfile = os.path.join(tmp, "cg.out")
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={outfile}"] + cmd, env=env,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(outfile) as f:
            for line in f:
                m = re.match(r"(summary|totals): (\d+)", line)
                if m:
                    return int(m.group(2))
    raise RuntimeError("no callgrind totals")


b = run_benchmarks()

r = ms(b["BM_ReadCws"]) / ms(b["BM_RawInflate"])
figure("reading CWS 50 MB / raw inflate", f"{r:.2f}x", "<= 1.15x", r <= 1.15)
r = ms(b["BM_ReadZws"]) / ms(b["BM_RawLzma"])
figure("reading ZWS 50 MB / raw LZMA", f"{r:.2f}x", "<= 1.15x", r <= 1.15)
r = ms(b["BM_HeaderParse1000"]) / ms(b["BM_Read64Bytes1000"])
figure("header parse 1000 / read 64 B", f"{r:.2f}x", "<= 2x", r <= 2)
r = ms(b["BM_MouseMovesWithHook"]) / ms(b["BM_MouseMovesWithoutHook"])
figure("1M mouse moves hook / none", f"{r:.2f}x", "<= 1.3x", r <= 1.3)
# Drawing: bench_render's frames drawn on one pool thread (so the raster engine fills on that one
# core), in process CPU time per frame.
out = os.path.join(build, "render.json")
subprocess.run([os.path.join(bench, "bench_render"), f"--benchmark_out={out}", "--benchmark_out_format=json",
                "--benchmark_filter=(rendererFrame|directQPainterFrame)/1"], check=True, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)
with open(out) as f:
    drawing = {x["name"].split("/")[0]: x for x in json.load(f)["benchmarks"]}
renderer, direct = drawing["rendererFrame"]["cpu_ms"], drawing["directQPainterFrame"]["cpu_ms"]
r = direct / renderer
figure("drawing fps renderer / QPainter", f"{r:.2f}x", ">= 0.7x", r >= 0.7)
figure("drawing ms per frame, one core", f"{renderer:.1f} ms", "< 8.3 ms", renderer < 8.3)
if "BM_FolderAdd" in b and "error_occurred" not in b["BM_FolderAdd"]:
    add, listing = ms(b["BM_FolderAdd"]), ms(b["BM_FolderListQDir"])
    figure("folder add 10000 / QDir list", f"{add / listing:.2f}x", "<= 4x", add / listing <= 4)
    figure("folder add 10000, time", f"{add:.0f} ms", "< 250 ms", add < 250)
    stall = b["BM_FolderAdd"]["stall_ms"]
    figure("folder add, longest GUI stall", f"{stall:.0f} ms", "<= 100 ms", stall <= 100)
else:
    figure("folder add 10000 / QDir list", "n/a", "<= 4x", False, "the add-folder command did not fill the list")

# Start-up: exec to first paint, interleaved runs, median.
paint = env_with(QUILLOW_EXIT_AFTER_FIRST_PAINT="1")
ours, base, ours_rss, base_rss = [], [], [], []
for _ in range(15):
    t, rss = timed([player], paint)
    ours.append(t)
    ours_rss.append(rss)
    t, rss = timed([minimal])
    base.append(t)
    base_rss.append(rss)
r = statistics.median(ours) / statistics.median(base)
figure("start-up to first paint / minimal", f"{r:.2f}x", "<= 1.5x", r <= 1.5,
       f"{statistics.median(ours) * 1000:.0f} ms vs {statistics.median(base) * 1000:.0f} ms")
r = statistics.median(ours_rss) / statistics.median(base_rss)
figure("peak RSS at start / minimal", f"{r:.2f}x", "<= 1.5x", r <= 1.5,
       f"{statistics.median(ours_rss) // 1024} MiB vs {statistics.median(base_rss) // 1024} MiB")

with tempfile.TemporaryDirectory() as tmp:
    large = os.path.join(tmp, "large.swf")
    size = int(subprocess.run([os.path.join(bench, "bench_writemovie"), large, "50"], check=True,
                              capture_output=True, text=True).stdout)
    _, rss = timed([harness, "ready"], env_with(QUILLOW_LOAD=large))
    r = rss * 1024 / size
    figure("peak RSS 50 MB movie / its size", f"{r:.2f}x", "<= 2.5x", r <= 2.5, f"{rss // 1024} MiB")

    # Idle: instructions in 4 s of idling, the difference of a 6 s and a 2 s run under callgrind.
    small = os.path.join(tmp, "small.swf")
    subprocess.run([os.path.join(bench, "bench_writemovie"), small, "1"], check=True, capture_output=True)
    load = env_with(QUILLOW_LOAD=small)
    ours = (callgrind_instructions([harness, "idle", "6"], load) -
            callgrind_instructions([harness, "idle", "2"], load)) / 4
    base = (callgrind_instructions([minimal, "idle", "6"], os.environ) -
            callgrind_instructions([minimal, "idle", "2"], os.environ)) / 4
    r = ours / max(base, 1)
    figure("idle instructions/s paused / minimal", f"{r:.2f}x", "<= 2x", r <= 2,
           f"{ours / 1e6:.2f} M/s vs {base / 1e6:.2f} M/s")
