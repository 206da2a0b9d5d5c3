#!/usr/bin/env python3
"""Times kelm on the benchmark sources beside `wc -w` and, when installed, GNU as.

    run_bench.py [--kelm build/kelm] [--runs 5] [--cpu N] [--dir DIR] [--quick]

For every shape of gen_source.py at 100,000 and 1,000,000 lines, and for the realistic
maximal program, it runs kelm without and with /l, `wc -w` on the same file and, for the
shapes that have a GNU counterpart, `as --32` on a source of the same shape and line count.
It prints the median wall time of each, kelm's peak memory, the ratios of the targets and
whether each target holds. Every run starts with its outputs removed, so each one creates
its files. With hyperfine installed the times come from hyperfine; otherwise from a loop of
its own. Peak memory is the child's maximum resident set, as /usr/bin/time reports it.
"""

import argparse
import json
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
    """Runs one command several times: its median wall time and its peak memory."""

    def __init__(self, runs, cpu):
        self.runs = runs
        self.pin = ["taskset", "-c", str(cpu)] if cpu is not None else []
        self.hyperfine = shutil.which("hyperfine")

    def measure(self, command, cwd, outputs):
        command = self.pin + command
        peak = self._peak_memory(command, cwd, outputs)
        if self.hyperfine:
            median = self._hyperfine(command, cwd, outputs)
        else:
            median = statistics.median(self._run(command, cwd, outputs)[0]
                                       for _ in range(self.runs))
        return median, peak

    @staticmethod
    def _remove(cwd, outputs):
        for name in outputs:
            try:
                os.unlink(cwd / name)
            except FileNotFoundError:
                pass

    def _run(self, command, cwd, outputs):
        self._remove(cwd, outputs)
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        return elapsed, usage.ru_maxrss * 1024, child.returncode

    def _peak_memory(self, command, cwd, outputs):
        self._run(command, cwd, outputs)  # a first run warms the page cache
        return max(self._run(command, cwd, outputs)[1] for _ in range(2))

    def _hyperfine(self, command, cwd, outputs):
        with tempfile.NamedTemporaryFile(suffix=".json") as report:
            prepare = "rm -f " + " ".join(outputs) if outputs else "true"
            subprocess.run([self.hyperfine, "--style", "none", "-N", "--warmup", "1",
                            "--runs", str(self.runs), "--prepare", prepare,
                            "--export-json", report.name, "--", " ".join(command)],
                           cwd=cwd, check=True, stdout=subprocess.DEVNULL)
            return json.load(open(report.name))["results"][0]["median"]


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
    print(f"kelm: {kelm}; timing: {'hyperfine' if timer.hyperfine else 'own loop'}, "
          f"median of {args.runs} runs{f', pinned to CPU {args.cpu}' if args.cpu is not None else ''}; "
          f"sources in {work}")
    print()
    header = (f"{'source':<18}{'lines':>9}{'MB':>8}{'kelm ms':>9}{'/l ms':>9}{'wc -w':>9}"
              f"{'as ms':>9}{'peak MB':>9}{'budget':>8}")
    print(header)
    print("-" * len(header))

    results = {}
    cases = [("realistic", 0)] + [(shape, lines) for lines in SIZES for shape in HOSTILE]
    if args.quick:
        cases = [("realistic", 0)] + [("mixed", lines) for lines in SIZES]
    for shape, lines in cases:
        source = generate(work, shape, lines)
        stem = source.stem
        outputs = [f"{stem}.bin", f"{stem}.lst", f"{stem}.err"]
        plain, _ = timer.measure([str(kelm), source.name], work, outputs)
        listed, peak = timer.measure([str(kelm), source.name, "/l"], work, outputs)
        words, _ = timer.measure(["wc", "-w", source.name], work, [])
        gas_time = None
        if gas and shape in ("realistic", "mixed"):
            gas_source = generate(work, shape, lines, gas=True)
            gas_time, _ = timer.measure([gas, "--32", "-o", f"{stem}.o", gas_source.name],
                                        work, [f"{stem}.o"])
        size = source.stat().st_size
        count = line_count(source)
        budget = size + BYTES_PER_LINE * count
        results[(shape, lines)] = dict(plain=plain, listed=listed, words=words, gas=gas_time,
                                       peak=peak, budget=budget, lines=count)
        name = shape if shape == "realistic" else f"{shape} {lines // 1000}K"
        gas_text = f"{gas_time * 1000:9.1f}" if gas_time is not None else f"{'-':>9}"
        print(f"{name:<18}{count:>9}{size / 1e6:8.1f}{plain * 1000:9.1f}{listed * 1000:9.1f}"
              f"{words * 1000:9.1f}{gas_text}{peak / 1e6:9.1f}{budget / 1e6:8.1f}", flush=True)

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
