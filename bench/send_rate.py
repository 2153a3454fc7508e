#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Send rate of a file into one reader: programs side by side.

A pseudo-terminal pair stands in for the line; a thread of this script reads
the master side as fast as it can (the board) and times the bytes from the
first to the last. Each program gets the slave path and the file and sends the
file once; rounds interleave the programs (A B C A B C ...), and a summary
gives each program's median rate and its ratio to the first one's.

    python3 bench/send_rate.py --mb 20 --rounds 3 \\
        --prog 'dd=dd if={file} of={tty} bs=64K' \\
        --prog 'kestrel=build/bench/kestrel-send-bench {tty} {file}'

With --reader-rate 11500 the board reads as a 115200-baud line does (a
2 MB file then takes three minutes): kestrel-send-bench's longest stall is
how long the window did not answer during such a send.

In COMMAND, {tty} is the slave path and {file} the file. A program's own
output (kestrel-send-bench prints its longest stall) is shown with its run.
"""

import argparse
import os
import random
import shlex
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import tty


def make_file(path, size):
    rnd = random.Random(21)
    with open(path, "wb") as f:
        block = bytes(rnd.getrandbits(8) for _ in range(1 << 16))
        left = size
        while left > 0:
            f.write(block[: min(left, len(block))])
            left -= len(block)


class Reader(threading.Thread):
    """Reads the master side: as fast as it can, or at rate bytes/s (a slow
    board: 11500 is a 115200-baud line)."""

    def __init__(self, fd, expect, rate=None):
        super().__init__(daemon=True)
        self.fd, self.expect, self.rate = fd, expect, rate
        self.got = 0
        self.first = self.last = None

    def run(self):
        begun = time.monotonic()
        while self.got < self.expect:
            want = 1 << 16
            if self.rate:
                time.sleep(0.005)
                want = int(self.rate * (time.monotonic() - begun)) - self.got
                if want <= 0:
                    continue
            try:
                chunk = os.read(self.fd, min(want, 1 << 16))
            except OSError:
                time.sleep(0.001)
                continue
            now = time.monotonic()
            if self.first is None:
                self.first = now
            self.got += len(chunk)
            self.last = now


def one_run(command, path, size, timeout, rate):
    master, slave = os.openpty()
    tty.setraw(slave)
    name = os.ttyname(slave)
    reader = Reader(master, size, rate)
    reader.start()
    argv = [a.replace("{tty}", name).replace("{file}", path) for a in shlex.split(command)]
    env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    started = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True)
    deadline = started + timeout
    while reader.is_alive() and time.monotonic() < deadline:
        reader.join(0.05)
        if proc.poll() is not None:  # ended (or failed): what it sent is still arriving
            reader.join(2)
            break
    try:
        out, _ = proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, _ = proc.communicate()
    os.close(master)
    os.close(slave)
    if reader.got < size or reader.first is None:
        return None, out
    span = max(reader.last - reader.first, 1e-6)
    return {"mb_s": size / 1e6 / span, "span_s": span, "wall_s": reader.last - started}, out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--prog", action="append", required=True, help="NAME=COMMAND")
    ap.add_argument("--mb", type=float, default=20, help="file size in MB (10^6 bytes)")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=300, help="seconds per run")
    ap.add_argument("--reader-rate", type=float, default=None,
                    help="the reader takes this many bytes/s (default: as fast as it can)")
    args = ap.parse_args()
    progs = [p.split("=", 1) for p in args.prog]
    size = int(args.mb * 1e6)
    results = {name: [] for name, _ in progs}
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "send.bin")
        make_file(path, size)
        for rnd in range(args.rounds):
            for name, command in progs:
                r, out = one_run(command, path, size, args.timeout, args.reader_rate)
                line = " ".join(out.strip().splitlines()[-1:]) if out else ""
                if r is None:
                    print(f"run round={rnd} prog={name} error=incomplete {line}")
                    continue
                results[name].append(r)
                print(f"run round={rnd} prog={name} mb_s={r['mb_s']:.2f} span_s={r['span_s']:.3f} "
                      f"wall_s={r['wall_s']:.3f} | {line}")
                sys.stdout.flush()
    base = None
    for name, _ in progs:
        rates = [r["mb_s"] for r in results[name]]
        if not rates:
            print(f"summary prog={name} no complete run")
            continue
        med = statistics.median(rates)
        base = base or med
        print(f"summary prog={name} median_mb_s={med:.2f} min={min(rates):.2f} max={max(rates):.2f} "
              f"ratio_to_first={med / base:.2f}")


if __name__ == "__main__":
    main()
