#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""1000 send/expect steps of a script, headless, from the process's start to
its exit: against kestrel-board, the demo board in the program, and
qemu-board (the emulated chip, its start included) when it can run.

    python3 bench/script_steps.py [BUILD_DIR] [--steps N] [--runs R]

Prints the best and the median of R runs for each board, and from the
transcript how long the next send left after the line that completed the
previous match (the transcript's resolution: 1 ms)."""
import os, subprocess, sys, tempfile, time, statistics, re

args = sys.argv[1:]
build = args[0] if args and not args[0].startswith("--") else os.path.join(os.path.dirname(__file__), "..", "build")
steps = int(args[args.index("--steps") + 1]) if "--steps" in args else 1000
runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 5
terminal = os.path.join(build, "kestrel-terminal")

work = tempfile.mkdtemp(prefix="kestrel-script-bench-")
script = os.path.join(work, "steps.lua")
with open(script, "w") as f:
    f.write("send('GPIO_OUT_B03')\nexpect('^OK')\n")
    f.write("for i = 1, %d do\n  step('read ' .. i, function()\n" % steps)
    f.write("    send('GPIO_RD_B03')\n    expect('^GPIO_RD_B03=%d')\n  end)\nend\n")


def board(program):
    p = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    path = p.stdout.readline().strip()
    return p, path


def run(port, board_program=None):
    """Seconds from the start of the program (and of the board program, when
    it is part of the figure) to the program's exit."""
    log = os.path.join(work, "transcript.txt")
    started = time.perf_counter()
    proc = None
    if board_program:
        proc, port = board(board_program)
    r = subprocess.run([terminal, "--run", script, "--port", port, "--log", log],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                       env={k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
    took = time.perf_counter() - started
    if proc:
        proc.terminate()
        proc.wait()
    if r.returncode != 0:
        sys.exit("run failed (%d): %s" % (r.returncode, r.stderr))
    return took, log


def reply_gaps(log):
    """ms from each received line that completed a match to the next send."""
    gaps, last = [], None
    for line in open(log):
        m = re.match(r"\[\s*(\d+\.\d+)\] ([<>#]) (.*)", line)
        if not m:
            continue
        t = float(m.group(1)) * 1000
        if m.group(2) == "<" and m.group(3).startswith("GPIO_RD_B03="):
            last = t
        elif m.group(2) == ">" and last is not None:
            gaps.append(t - last)
            last = None
    gaps.sort()
    return gaps[int(len(gaps) * 0.99) - 1] if gaps else float("nan")


def report(name, times, gap, goal):
    print("%-28s best %.3f s, median %.3f s (goal < %.1f s); next send after the match: p99 %.0f ms"
          % (name, min(times), statistics.median(times), goal, gap))


kb = os.path.join(build, "tools", "kestrel-board", "kestrel-board")
proc, path = board(kb)
results = [run(path) for _ in range(runs)]
proc.terminate(); proc.wait()
report("kestrel-board (%d steps)" % steps, [t for t, _ in results], reply_gaps(results[-1][1]), 1.0)

results = [run("demo") for _ in range(runs)]
report("demo board (%d steps)" % steps, [t for t, _ in results], reply_gaps(results[-1][1]), 0.5)

qemu = os.path.join(build, "tools", "qemu-board", "qemu-board")
if os.path.exists(qemu) and subprocess.run([qemu, "--check"], capture_output=True).returncode == 0:
    results = [run(None, qemu) for _ in range(runs)]
    report("qemu-board, its start too", [t for t, _ in results], reply_gaps(results[-1][1]), 2.5)
else:
    print("qemu-board: cannot run here (qemu-board --check)")
