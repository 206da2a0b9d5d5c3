#!/usr/bin/env python3
"""Times kelm on the benchmark sources beside `wc -w` and, when installed, GNU as.

    run_bench.py [--kelm build/kelm] [--runs 5] [--cpu N] [--dir DIR] [--quick]

For every shape of gen_source.py at 100,000 and 1,000,000 lines, and for the realistic
maximal program, it runs kelm without and with /l, `wc -w` on the same file and, for the
shapes that have a GNU counterpart, `as --32` on a source of the same shape and line count.
It prints the median wall time of each, kelm's peak memory, the ratios of the targets and
whether each target holds. The commands of a shape, both sizes, run in turn, round after
round, so that a changing load on a shared machine weighs on all of them alike; every run
starts with its outputs removed, so each one creates its files. Peak memory is the
child's maximum resident set, from the same system call that /usr/bin/time uses.
"""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
GENERATOR = HERE / "gen_source.py"
HOSTILE = ["labels", "jumps", "error0", "error1", "error2", "error3", "error4", "error5",
           "comments", "long", "mixed"]
SIZES = [100_000, 1_000_000]
GROWTH_LIMIT = 12
WC_LIMIT = 8
GAS_FACTOR = 10
BYTES_PER_LINE = 100


def generate(directory, shape, lines, gas=False):
    suffix = ".s" if gas else ".asm"
    path = directory / f"{shape}_{lines}{suffix}"
    if not path.exists():
        command = [sys.executable, str(GENERATOR), shape, str(lines), "-o", str(path)]
        if gas:
            command.append("--gas")
        subprocess.run(command, check=True)
    return path


def line_count(path):
    with open(path, "rb") as source:
        return sum(chunk.count(b"\n") for chunk in iter(lambda: source.read(1 << 20), b""))


class Timer:
    """Runs a group of commands in turn, several rounds: the median wall time of each and
    its peak memory. Taking the commands in turn rather than one after the other spreads
    the changing load of a shared machine over all of them alike."""

    def __init__(self, runs, cpu):
        self.runs = runs
        self.pin = ["taskset", "-c", str(cpu)] if cpu is not None else []

    def measure(self, commands, cwd):
        """commands: a list of (argument list, output files). Gives (median, peak) each."""
        times = [[] for _ in commands]
        peaks = [0 for _ in commands]
        for round_number in range(self.runs + 1):  # the first round warms the page cache
            for index, (command, outputs) in enumerate(commands):
                elapsed, peak = self._run(self.pin + command, cwd, outputs)
                if round_number > 0:
                    times[index].append(elapsed)
                peaks[index] = max(peaks[index], peak)
        return [(statistics.median(t), p) for t, p in zip(times, peaks)]

    @staticmethod
    def _run(command, cwd, outputs):
        for name in outputs:  # every run creates its outputs
            try:
                os.unlink(cwd / name)
            except FileNotFoundError:
                pass
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL)
        # The child's own resource use, as /usr/bin/time reports it.
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) not in (0, 1):
            sys.exit(f"{' '.join(command)} failed")
        return elapsed, usage.ru_maxrss * 1024


def machine_description():
    model = "unknown"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    load = " ".join(f"{value:.2f}" for value in os.getloadavg())
    return (f"{model}, {os.cpu_count()} CPUs, {platform.system()} {platform.release()}, "
            f"load average {load}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kelm", default=str(HERE.parent / "build" / "kelm"))
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command")
    parser.add_argument("--cpu", type=int, help="pin every command to this CPU (taskset)")
    parser.add_argument("--dir", help="where to write the sources (default: a temporary one)")
    parser.add_argument("--quick", action="store_true", help="only the mixed shape")
    args = parser.parse_args()

    kelm = Path(args.kelm).resolve()
    if not kelm.exists():
        sys.exit(f"no kelm at {kelm}: build it first, or give --kelm")
    work = Path(args.dir) if args.dir else Path(tempfile.mkdtemp(prefix="kelm-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    gas = shutil.which("as")
    timer = Timer(args.runs, args.cpu)
    print(f"machine: {machine_description()}")
    pinned = f", pinned to CPU {args.cpu}" if args.cpu is not None else ""
    print(f"kelm: {kelm}; median of {args.runs} runs taken in turn{pinned}; "
          f"GNU as: {gas or 'not installed'}; sources in {work}")
    print()
    header = (f"{'source':<18}{'lines':>9}{'MB':>8}{'kelm ms':>9}{'/l ms':>9}{'wc -w':>9}"
              f"{'as ms':>9}{'peak MB':>9}{'budget':>8}")
    print(header)
    print("-" * len(header))

    results = {}
    groups = [("realistic", [0])] + [(shape, SIZES) for shape in HOSTILE]
    if args.quick:
        groups = [("realistic", [0]), ("mixed", SIZES)]
    for shape, sizes in groups:
        # One group for the sizes of a shape, so that their ratio is measured alike.
        commands, keys = [], []
        for lines in sizes:
            source = generate(work, shape, lines)
            stem = source.stem
            outputs = [f"{stem}.bin", f"{stem}.lst", f"{stem}.err"]
            commands += [([str(kelm), source.name], outputs),
                         ([str(kelm), source.name, "/l"], outputs),
                         (["wc", "-w", source.name], [])]
            keys += [(lines, "plain"), (lines, "listed"), (lines, "words")]
            if gas and shape in ("realistic", "mixed"):
                gas_source = generate(work, shape, lines, gas=True)
                commands.append(([gas, "--32", "-o", f"{stem}.o", gas_source.name],
                                 [f"{stem}.o"]))
                keys.append((lines, "gas"))
        measured = dict(zip(keys, timer.measure(commands, work)))
        for lines in sizes:
            source = work / f"{shape}_{lines}.asm"
            size = source.stat().st_size
            count = line_count(source)
            budget = size + BYTES_PER_LINE * count
            plain, listed, words = (measured[(lines, key)][0]
                                    for key in ("plain", "listed", "words"))
            peak = max(measured[(lines, "plain")][1], measured[(lines, "listed")][1])
            gas_time = measured[(lines, "gas")][0] if (lines, "gas") in measured else None
            results[(shape, lines)] = dict(plain=plain, listed=listed, words=words,
                                           gas=gas_time, peak=peak, budget=budget)
            name = shape if shape == "realistic" else f"{shape} {lines // 1000}K"
            gas_text = f"{gas_time * 1000:9.1f}" if gas_time is not None else f"{'-':>9}"
            print(f"{name:<18}{count:>9}{size / 1e6:8.1f}{plain * 1000:9.1f}"
                  f"{listed * 1000:9.1f}{words * 1000:9.1f}{gas_text}{peak / 1e6:9.1f}"
                  f"{budget / 1e6:8.1f}", flush=True)

    print()
    verdicts = []

    def verdict(holds, text):
        verdicts.append(holds)
        print(f"{'holds' if holds else 'FAILS'}: {text}")

    for shape in HOSTILE:
        small, large = results.get((shape, SIZES[0])), results.get((shape, SIZES[1]))
        if small and large:
            growth = large["listed"] / small["listed"]
            verdict(growth <= GROWTH_LIMIT,
                    f"growth of {shape} with /l: {growth:.1f} (at most {GROWTH_LIMIT})")
    realistic = results[("realistic", 0)]
    ratio = realistic["listed"] / realistic["words"]
    verdict(ratio <= WC_LIMIT,
            f"realistic program with /l: {ratio:.2f} x wc -w (at most {WC_LIMIT})")
    mixed = results.get(("mixed", SIZES[1]))
    if mixed and mixed["gas"] is not None:
        speedup = mixed["gas"] / mixed["listed"]
        verdict(speedup >= GAS_FACTOR,
                f"mixed 1M with /l: {speedup:.1f} x faster than GNU as (at least {GAS_FACTOR})")
    elif mixed:
        print("GNU as is not installed: its comparison is left out")
    for (shape, lines), result in results.items():
        if lines == SIZES[1]:
            verdict(result["peak"] <= result["budget"],
                    f"peak memory of {shape} 1M: {result['peak'] / 1e6:.1f} MB "
                    f"(at most {result['budget'] / 1e6:.1f} MB)")
    if not args.dir:
        shutil.rmtree(work)
    return 0 if all(verdicts) else 1


if __name__ == "__main__":
    sys.exit(main())
