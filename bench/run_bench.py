#!/usr/bin/env python3
"""Times kelm on the benchmark sources beside `wc -w`, GNU as and, when given, an older kelm.

    run_bench.py [--kelm build/kelm] [--baseline OLD_KELM] [--names-tool TOOL]
                 [--runs 5] [--cpu N] [--dir DIR] [--quick]

For the realistic maximal program and the valid shape at 100,000 and 1,000,000 lines it runs
kelm without and with /l, `wc -w` on the same file, and `as --32` on the GNU counterpart
without and with its listing (-a=FILE). For every hostile shape of gen_source.py at both sizes
it runs kelm without and with /l and `wc -w`; the colliding shape needs the names tool
(kelm_colliding_names, found beside kelm). With --baseline every source is also assembled by
the older kelm, for the target that nothing is slower. Last, the colliding and the ordinary
source of 200,000 labels are timed against each other.

It prints the median wall time of each command, kelm's peak memory (measured in a run of
its own under /usr/bin/time), and one line for every target with its verdict; the memory
target is checked at 1,000,000 lines. The commands of a source group run in turn, round after round, so
that a changing load on a shared machine weighs on all of them alike; every run starts with
its outputs removed, so each one creates its files. Peak memory is the child's maximum
resident set, from the same system call that /usr/bin/time uses.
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

import lsp_change

HERE = Path(__file__).resolve().parent
GENERATOR = HERE / "gen_source.py"
HOSTILE = ["labels", "jumps", "error0", "error1", "error2", "error3", "error4", "error5",
           "comments", "long", "mixed", "colliding"]
SIZES = [100_000, 1_000_000]
COLLIDING_LINES = 201_001  # 200,000 labels, 1,000 jumps and the section's directive
GROWTH_LIMIT = 11
WC_LISTED_LIMIT = 2.5      # the realistic program with /l, times wc -w
WC_PLAIN_LIMIT = 1.5       # the realistic program without /l, times wc -w
GAS_LISTED_FACTOR = 10     # realistic /l against as with its listing
GAS_PLAIN_FACTOR = 5       # realistic without /l against as without one
GAS_VALID_FACTOR = 10      # valid 1M with /l against as without a listing
COLLIDING_LIMIT = 3
BYTES_PER_LINE = 50
NOT_SLOWER_SLACK = 1.05    # what a median may exceed the older kelm's by and count as no slower


def generate(directory, shape, lines, gas=False, names_tool=None):
    suffix = ".s" if gas else ".asm"
    path = directory / f"{shape}_{lines}{suffix}"
    if not path.exists():
        command = [sys.executable, str(GENERATOR), shape, str(lines), "-o", str(path)]
        if gas:
            command.append("--gas")
        if shape == "colliding":
            names = directory / f"names_{lines}.txt"
            with open(names, "wb") as out:
                subprocess.run([str(names_tool), str(lines)], stdout=out, check=True)
            command += ["--names", str(names)]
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
    def peak_memory(command, cwd, outputs):
        """The command's maximum resident set in bytes, measured in a run of its own through
        /usr/bin/time when it is installed: a child of this script starts as a copy of the
        Python interpreter, whose resident set the system would count as the child's."""
        time_tool = shutil.which("time") or "/usr/bin/time"
        if not Path(time_tool).exists():
            return None
        for name in outputs:
            try:
                os.unlink(cwd / name)
            except FileNotFoundError:
                pass
        run = subprocess.run([time_tool, "-f", "%M"] + command, cwd=cwd,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        return int(run.stderr.strip().splitlines()[-1]) * 1024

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
    parser.add_argument("--baseline", help="an older kelm, to check that nothing is slower")
    parser.add_argument("--names-tool", help="kelm_colliding_names (default: beside kelm)")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command")
    parser.add_argument("--cpu", type=int, help="pin every command to this CPU (taskset)")
    parser.add_argument("--dir", help="where to write the sources (default: a temporary one)")
    parser.add_argument("--quick", action="store_true",
                        help="only the realistic program and the valid shape")
    args = parser.parse_args()

    kelm = Path(args.kelm).resolve()
    if not kelm.exists():
        sys.exit(f"no kelm at {kelm}: build it first, or give --kelm")
    baseline = Path(args.baseline).resolve() if args.baseline else None
    names_tool = Path(args.names_tool or kelm.parent / "bench" / "kelm_colliding_names")
    work = Path(args.dir) if args.dir else Path(tempfile.mkdtemp(prefix="kelm-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    gas = shutil.which("as")
    timer = Timer(args.runs, args.cpu)
    print(f"machine: {machine_description()}")
    pinned = f", pinned to CPU {args.cpu}" if args.cpu is not None else ""
    print(f"kelm: {kelm}; older kelm: {baseline or 'none'}; median of {args.runs} runs taken "
          f"in turn{pinned}; GNU as: {gas or 'not installed'}; sources in {work}")
    print()
    header = (f"{'source':<16}{'lines':>9}{'MB':>7}{'kelm':>8}{'kelm/l':>8}{'wc -w':>8}"
              f"{'as':>8}{'as -a':>8}{'old':>8}{'old/l':>8}{'peak MB':>9}{'budget':>8}")
    print(header + "   (times in ms)")
    print("-" * len(header))

    results = {}
    groups = [("realistic", [0]), ("valid", SIZES)] + [(shape, SIZES) for shape in HOSTILE]
    if args.quick:
        groups = groups[:2]
    if not names_tool.exists():
        print(f"no {names_tool}: the colliding shape is left out")
        groups = [group for group in groups if group[0] != "colliding"]
    for shape, sizes in groups:
        # One group for the sizes of a shape, so that their ratio is measured alike.
        commands, keys = [], []
        for lines in sizes:
            source = generate(work, shape, lines, names_tool=names_tool)
            stem = source.stem
            outputs = [f"{stem}.bin", f"{stem}.lst", f"{stem}.err"]
            commands += [([str(kelm), source.name], outputs),
                         ([str(kelm), source.name, "/l"], outputs),
                         (["wc", "-w", source.name], [])]
            keys += [(lines, "plain"), (lines, "listed"), (lines, "words")]
            # The older kelm takes minutes on colliding names: that is what it is timed for
            # below, against ordinary names, not here.
            if baseline and shape != "colliding":
                commands += [([str(baseline), source.name], outputs),
                             ([str(baseline), source.name, "/l"], outputs)]
                keys += [(lines, "old plain"), (lines, "old listed")]
            if gas and shape in ("realistic", "valid"):
                gas_source = generate(work, shape, lines, gas=True)
                commands += [([gas, "--32", "-o", f"{stem}.o", gas_source.name], [f"{stem}.o"]),
                             ([gas, "--32", f"-a={stem}.gas.lst", "-o", f"{stem}.o",
                               gas_source.name], [f"{stem}.o", f"{stem}.gas.lst"])]
                keys += [(lines, "gas"), (lines, "gas listed")]
        measured = dict(zip(keys, timer.measure(commands, work)))
        for lines in sizes:
            source = work / f"{shape}_{lines}.asm"
            size = source.stat().st_size
            count = line_count(source)
            result = {key: measured[(lines, key)][0] for key in
                      ("plain", "listed", "words", "old plain", "old listed", "gas", "gas listed")
                      if (lines, key) in measured}
            peaks = [timer.peak_memory(command, work, outputs) for command, outputs in
                     (commands[keys.index((lines, "plain"))], commands[keys.index((lines, "listed"))])]
            if None in peaks:
                peaks = [measured[(lines, "plain")][1], measured[(lines, "listed")][1]]
            result["peak"] = max(peaks)
            result["budget"] = size + BYTES_PER_LINE * count
            results[(shape, lines)] = result
            name = shape if shape == "realistic" else f"{shape} {lines // 1000}K"

            def ms(key):
                return f"{result[key] * 1000:8.1f}" if key in result else f"{'-':>8}"

            budget = f"{result['budget'] / 1e6:8.1f}" if shape in HOSTILE else f"{'-':>8}"
            print(f"{name:<16}{count:>9}{size / 1e6:7.1f}{ms('plain')}{ms('listed')}"
                  f"{ms('words')}{ms('gas')}{ms('gas listed')}{ms('old plain')}"
                  f"{ms('old listed')}{result['peak'] / 1e6:9.1f}{budget}", flush=True)

    colliding = None
    if names_tool.exists() and not args.quick:
        sources = [generate(work, shape, COLLIDING_LINES, names_tool=names_tool)
                   for shape in ("colliding", "ordinary")]
        commands = [([str(kelm), source.name, "/l"],
                     [f"{source.stem}.bin", f"{source.stem}.lst", f"{source.stem}.err"])
                    for source in sources]
        colliding = [median for median, _ in timer.measure(commands, work)]
        print(f"{'colliding 200K':<16}{COLLIDING_LINES:>9}{'':>7}{'':>8}"
              f"{colliding[0] * 1000:8.1f}   with /l; ordinary names {colliding[1] * 1000:.1f}")

    print()
    verdicts = []

    def verdict(holds, text):
        verdicts.append(holds)
        print(f"{'holds' if holds else 'FAILS'}: {text}")

    realistic = results[("realistic", 0)]
    ratio = realistic["listed"] / realistic["words"]
    verdict(ratio <= WC_LISTED_LIMIT,
            f"realistic with /l: {ratio:.2f} x wc -w (at most {WC_LISTED_LIMIT})")
    ratio = realistic["plain"] / realistic["words"]
    verdict(ratio <= WC_PLAIN_LIMIT,
            f"realistic without /l: {ratio:.2f} x wc -w (at most {WC_PLAIN_LIMIT})")
    if "gas" in realistic:
        speedup = realistic["gas listed"] / realistic["listed"]
        verdict(speedup >= GAS_LISTED_FACTOR,
                f"realistic with /l: {speedup:.1f} x faster than as -a "
                f"(at least {GAS_LISTED_FACTOR})")
        speedup = realistic["gas"] / realistic["plain"]
        verdict(speedup >= GAS_PLAIN_FACTOR,
                f"realistic without /l: {speedup:.1f} x faster than as "
                f"(at least {GAS_PLAIN_FACTOR})")
    valid = results.get(("valid", SIZES[1]))
    if valid and "gas" in valid:
        speedup = valid["gas"] / valid["listed"]
        verdict(speedup >= GAS_VALID_FACTOR,
                f"valid 1M with /l: {speedup:.1f} x faster than as without a listing "
                f"(at least {GAS_VALID_FACTOR})")
    elif not gas:
        print("GNU as is not installed: its comparisons are left out")
    for shape in HOSTILE:
        small, large = results.get((shape, SIZES[0])), results.get((shape, SIZES[1]))
        if small and large:
            growth = large["listed"] / small["listed"]
            verdict(growth <= GROWTH_LIMIT,
                    f"growth of {shape} with /l: {growth:.1f} (at most {GROWTH_LIMIT})")
    for (shape, lines), result in results.items():
        if shape in HOSTILE and lines == SIZES[1]:
            name = f"{shape} {lines // 1000}K"
            verdict(result["peak"] <= result["budget"],
                    f"peak memory of {name}: {result['peak'] / 1e6:.1f} MB "
                    f"(at most {result['budget'] / 1e6:.1f} MB)")
    if baseline:
        for (shape, lines), result in results.items():
            if "old plain" not in result:
                continue
            name = shape if shape == "realistic" else f"{shape} {lines // 1000}K"
            for key, what in (("plain", "without /l"), ("listed", "with /l")):
                ratio = result[key] / result[f"old {key}"]
                verdict(ratio <= NOT_SLOWER_SLACK,
                        f"{name} {what}: {ratio:.2f} x the older kelm "
                        f"(at most {NOT_SLOWER_SLACK})")
    if colliding:
        ratio = colliding[0] / colliding[1]
        verdict(ratio <= COLLIDING_LIMIT,
                f"colliding names with /l: {ratio:.2f} x ordinary names "
                f"(at most {COLLIDING_LIMIT})")
    lsp = kelm.parent / "kelm-lsp"
    if lsp.exists():
        # The language server: a one-character change to its diagnostics, against kelm's run.
        source = work / "realistic_0.asm"
        text = source.read_bytes().decode("cp866")
        changed, checked = lsp_change.change_times(lsp, text, args.runs)
        ran = realistic["plain"]
        verdict(changed / ran <= lsp_change.LIMIT,
                f"kelm-lsp, realistic: a change to its diagnostics in {changed * 1000:.1f} ms, "
                f"{changed / ran:.2f} x kelm's run (at most {lsp_change.LIMIT:.0f}); to the "
                f"check's warnings {checked * 1000:.1f} ms")
    else:
        print(f"no {lsp}: the language server's target is left out")
    if not args.dir:
        shutil.rmtree(work)
    return 0 if all(verdicts) else 1


if __name__ == "__main__":
    sys.exit(main())
