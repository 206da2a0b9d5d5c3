#!/usr/bin/env python3
"""Times kelm on the benchmark sources beside `wc -w`, GNU as, NASM, yasm and an older kelm.

    run_bench.py [--kelm build/kelm] [--baseline OLD_KELM] [--names-tool TOOL]
                 [--runs 5] [--cpu N] [--dir DIR] [--quick] [--no-instructions]
                 [--markdown FILE]

For the realistic maximal program and the valid shape at 100,000 and 1,000,000 lines it runs
kelm without and with /l, `LC_ALL=C wc -w` on the same file, and each other assembler on its
counterpart of the program without and with its listing: `as --32` (`-a=FILE`), and NASM and
yasm with `-f elf32` (`-l FILE`). For every hostile shape of gen_source.py at both sizes it
runs kelm without and with /l and `wc -w`; the colliding shape needs the names tool
(kelm_colliding_names, found beside kelm). With --baseline every source is also assembled by
the older kelm, for the target that nothing is slower. Last, the colliding and the ordinary
source of 200,000 labels are timed against each other, and, when kelm-lsp is built beside
kelm, a one-character change to its diagnostics against kelm's run (lsp_change.py).

Each run is timed around the process alone: the script starts it with posix_spawn (no shell,
no taskset: with --cpu the script pins itself, and its children inherit the CPU) and takes
the time from just before the start to the return of wait4. The commands of a source group
run in turn, round after round (one round to warm the page cache, then --runs), so that a
changing load on a shared machine weighs on all of them alike; every run starts with its
outputs removed, so each one creates its files. Times are medians of wall time.

Peak memory is the maximum resident set of a run of its own under /usr/bin/time (a child
started from this script could be charged the interpreter's own pages). Instruction counts
come from `valgrind --tool=callgrind`, which no load of the machine changes: for kelm and the
older kelm on every source of 100,000 lines and the realistic program, and for `wc -w` and
the other assemblers on the realistic program.

It prints the medians, the instruction counts and one line for every target with its
verdict, and exits 1 when one fails. --markdown writes the same as tables.
"""
import argparse
import os
import platform
import re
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
WC_LISTED_LIMIT = 1.8      # the realistic program with /l, times wc -w
WC_PLAIN_LIMIT = 1.6       # the realistic program without /l, times wc -w
PEER_LISTED_FACTOR = 12    # realistic /l against another assembler with its listing
PEER_PLAIN_FACTOR = 3      # realistic without /l against another assembler without one
GAS_VALID_FACTOR = 7       # valid 1M with /l against as without a listing
COLLIDING_LIMIT = 3
BYTES_PER_LINE = 40
NOT_SLOWER_SLACK = 1.05    # what a median may exceed the older kelm's by and count as no slower

# The other assemblers: the dialect of gen_source.py they read, and their commands without
# and with a listing, for a source and the stem of its outputs.
PEERS = {
    "as": ("gas", lambda tool, source, stem: [tool, "--32", "-o", f"{stem}.o", source],
           lambda tool, source, stem: [tool, "--32", f"-a={stem}.as.lst", "-o", f"{stem}.o",
                                       source]),
    "nasm": ("nasm", lambda tool, source, stem: [tool, "-f", "elf32", "-o", f"{stem}.o", source],
             lambda tool, source, stem: [tool, "-f", "elf32", "-l", f"{stem}.nasm.lst", "-o",
                                         f"{stem}.o", source]),
    "yasm": ("nasm", lambda tool, source, stem: [tool, "-f", "elf32", "-o", f"{stem}.o", source],
             lambda tool, source, stem: [tool, "-f", "elf32", "-l", f"{stem}.yasm.lst", "-o",
                                         f"{stem}.o", source]),
}
SUFFIXES = {"kelm": ".asm", "gas": ".s", "nasm": ".nasm"}


def generate(directory, shape, lines, dialect="kelm", names_tool=None):
    path = directory / f"{shape}_{lines}{SUFFIXES[dialect]}"
    if not path.exists():
        command = [sys.executable, str(GENERATOR), shape, str(lines), "-o", str(path)]
        if dialect != "kelm":
            command.append(f"--{dialect}")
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


class Command:
    """A program to run in the sources' directory: its arguments, the files it writes, and
    variables of its environment."""

    def __init__(self, argv, outputs=(), env=None):
        self.argv = [str(part) for part in argv]
        self.outputs = list(outputs)
        self.env = dict(os.environ, **(env or {}))

    def remove_outputs(self, cwd):
        for name in self.outputs:
            try:
                os.unlink(cwd / name)
            except FileNotFoundError:
                pass


def spawn_and_wait(command, cwd):
    """Runs the command once with its outputs removed first; gives its wall time in seconds,
    measured around the process alone."""
    command.remove_outputs(cwd)
    program = shutil.which(command.argv[0]) or command.argv[0]
    actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    previous = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(program, command.argv, command.env, file_actions=actions)
        _, status, _ = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.chdir(previous)
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit(f"{' '.join(command.argv)} failed with status {status}")
    return elapsed


def measure(commands, cwd, runs):
    """The median wall time of each command, the commands taken in turn round after round; the
    first round warms the page cache and is not counted."""
    times = [[] for _ in commands]
    for round_number in range(runs + 1):
        for index, command in enumerate(commands):
            elapsed = spawn_and_wait(command, cwd)
            if round_number > 0:
                times[index].append(elapsed)
    return [statistics.median(t) for t in times]


def peak_memory(command, cwd):
    """The command's maximum resident set in bytes, from /usr/bin/time in a run of its own;
    None without it."""
    time_tool = Path("/usr/bin/time")
    if not time_tool.exists():
        return None
    command.remove_outputs(cwd)
    run = subprocess.run([str(time_tool), "-f", "%M"] + command.argv, cwd=cwd, env=command.env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(run.stderr.strip().splitlines()[-1]) * 1024


def instructions(command, cwd):
    """The instructions the command runs, counted by callgrind; None without valgrind."""
    valgrind = shutil.which("valgrind")
    if not valgrind:
        return None
    command.remove_outputs(cwd)
    run = subprocess.run([valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                         + command.argv, cwd=cwd, env=command.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    found = re.search(r"Collected : (\d+)", run.stderr)
    return int(found.group(1)) if found else None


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


def tool_versions(peers):
    versions = []
    for name, tool in peers.items():
        flag = "--version" if name != "nasm" else "-v"
        run = subprocess.run([tool, flag], capture_output=True, text=True)
        versions.append((run.stdout or run.stderr).splitlines()[0].strip())
    return versions


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kelm", default=str(HERE.parent / "build" / "kelm"))
    parser.add_argument("--baseline", help="an older kelm, to check that nothing is slower")
    parser.add_argument("--names-tool", help="kelm_colliding_names (default: beside kelm)")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command")
    parser.add_argument("--cpu", type=int, help="run every command on this CPU")
    parser.add_argument("--dir", help="where to write the sources (default: a temporary one)")
    parser.add_argument("--quick", action="store_true",
                        help="only the realistic program and the valid shape")
    parser.add_argument("--no-instructions", action="store_true",
                        help="leave out the instruction counts")
    parser.add_argument("--markdown", help="also write the figures and verdicts as tables here")
    args = parser.parse_args()

    kelm = Path(args.kelm).resolve()
    if not kelm.exists():
        sys.exit(f"no kelm at {kelm}: build it first, or give --kelm")
    baseline = Path(args.baseline).resolve() if args.baseline else None
    names_tool = Path(args.names_tool or kelm.parent / "bench" / "kelm_colliding_names")
    work = Path(args.dir).resolve() if args.dir else Path(tempfile.mkdtemp(prefix="kelm-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})  # inherited by every command started
    peers = {name: shutil.which(name) for name in PEERS}
    missing = [name for name, tool in peers.items() if tool is None]
    peers = {name: tool for name, tool in peers.items() if tool is not None}
    counting = not args.no_instructions and shutil.which("valgrind") is not None
    print(f"machine: {machine_description()}")
    pinned = f", on CPU {args.cpu}" if args.cpu is not None else ""
    print(f"kelm: {kelm}; older kelm: {baseline or 'none'}; median of {args.runs} runs taken "
          f"in turn{pinned}; sources in {work}")
    print(f"other assemblers: {'; '.join(tool_versions(peers)) or 'none'}"
          + (f" (not installed, left out: {', '.join(missing)})" if missing else ""))
    if not counting:
        print("instructions are not counted" + ("" if args.no_instructions else
                                                 ": valgrind is not installed"))
    print()

    words = {"LC_ALL": "C"}
    results = {}
    groups = [("realistic", [0]), ("valid", SIZES)] + [(shape, SIZES) for shape in HOSTILE]
    if args.quick:
        groups = groups[:2]
    if not names_tool.exists():
        print(f"no {names_tool}: the colliding shape is left out")
        groups = [group for group in groups if group[0] != "colliding"]
    for shape, sizes in groups:
        # One group for the sizes of a shape, so that their ratio is measured alike.
        commands = {}
        for lines in sizes:
            source = generate(work, shape, lines, names_tool=names_tool)
            stem = source.stem
            outputs = [f"{stem}.bin", f"{stem}.lst", f"{stem}.err"]
            commands[(lines, "plain")] = Command([kelm, source.name], outputs)
            commands[(lines, "listed")] = Command([kelm, source.name, "/l"], outputs)
            commands[(lines, "words")] = Command(["wc", "-w", source.name], env=words)
            # The older kelm takes minutes on colliding names: that is what it is timed for
            # below, against ordinary names, not here.
            if baseline and shape != "colliding":
                commands[(lines, "old plain")] = Command([baseline, source.name], outputs)
                commands[(lines, "old listed")] = Command([baseline, source.name, "/l"], outputs)
            if shape in ("realistic", "valid"):
                for name, tool in peers.items():
                    dialect, plain, listed = PEERS[name]
                    peer_source = generate(work, shape, lines, dialect=dialect).name
                    peer_outputs = [f"{stem}.o", f"{stem}.{name}.lst"]
                    commands[(lines, name)] = Command(plain(tool, peer_source, stem),
                                                      peer_outputs)
                    commands[(lines, f"{name} listed")] = Command(
                        listed(tool, peer_source, stem), peer_outputs)
        keys = list(commands)
        medians = dict(zip(keys, measure([commands[key] for key in keys], work, args.runs)))
        for lines in sizes:
            source = work / f"{shape}_{lines}.asm"
            size = source.stat().st_size
            count = line_count(source)
            result = {"lines": count, "size": size,
                      "budget": size + BYTES_PER_LINE * count,
                      "time": {key: medians[(at, key)] for at, key in keys if at == lines}}
            peaks = [peak_memory(commands[(lines, key)], work) for key in ("plain", "listed")]
            result["peak"] = None if None in peaks else max(peaks)
            counted = {}
            if counting and lines <= SIZES[0]:
                chosen = ["plain", "listed", "old plain", "old listed"]
                if shape == "realistic":
                    chosen += ["words"] + [key for at, key in keys if at == lines
                                           and key.split()[0] in peers]
                for key in chosen:
                    if (lines, key) in commands:
                        counted[key] = instructions(commands[(lines, key)], work)
            result["instructions"] = counted
            results[(shape, lines)] = result
            print_row(shape, lines, result, peers)

    colliding = None
    if names_tool.exists() and not args.quick:
        sources = [generate(work, shape, COLLIDING_LINES, names_tool=names_tool)
                   for shape in ("colliding", "ordinary")]
        commands = [Command([kelm, source.name, "/l"],
                            [f"{source.stem}.bin", f"{source.stem}.lst", f"{source.stem}.err"])
                    for source in sources]
        colliding = measure(commands, work, args.runs)
        print(f"colliding 200K, with /l: {colliding[0] * 1000:.1f} ms; "
              f"ordinary names {colliding[1] * 1000:.1f} ms")

    language_server = None
    lsp = kelm.parent / "kelm-lsp"
    if lsp.exists() and ("realistic", 0) in results:
        # The language server: a one-character change to its diagnostics, against kelm's run.
        text = (work / "realistic_0.asm").read_bytes().decode("cp866")
        language_server = lsp_change.change_times(lsp, text, args.runs)
    else:
        print(f"no {lsp}: the language server's target is left out")

    print()
    tables = Verdicts(results, peers, baseline is not None, colliding, language_server)
    print(tables.text())
    if args.markdown:
        Path(args.markdown).write_text(tables.markdown(machine_description(), args, peers),
                                       encoding="utf-8")
    if not args.dir:
        shutil.rmtree(work)
    return 0 if tables.all_hold() else 1


def name_of(shape, lines):
    return shape if shape == "realistic" else f"{shape} {lines // 1000}K"


def print_row(shape, lines, result, peers):
    times = result["time"]
    parts = [f"{name_of(shape, lines):<16}{result['lines']:>9,} lines {result['size'] / 1e6:6.1f} MB"]
    for key in ["plain", "listed", "words", "old plain", "old listed"] + [
            f"{name}{mode}" for name in peers for mode in ("", " listed")]:
        if key in times:
            parts.append(f"{key} {times[key] * 1000:.1f}")
    if result["peak"] is not None:
        parts.append(f"peak {result['peak'] / 1e6:.1f} MB")
    for key, count in result["instructions"].items():
        if count is not None:
            parts.append(f"{key} {count / 1e6:.1f} M instr")
    print("; ".join(parts), flush=True)


def ms(seconds):
    return f"{seconds * 1000:,.1f}"


class Verdicts:
    """Every target with its figures and its verdict, as text lines and as Markdown tables."""

    def __init__(self, results, peers, with_baseline, colliding, language_server=None):
        self.results = results
        self.peers = peers
        self.with_baseline = with_baseline
        self.colliding = colliding
        self.language_server = language_server  # (to the diagnostics, to the check's set)
        self.holds = []
        self.sections = []  # (title, header, rows, remark)
        self._build()

    def _verdict(self, holds):
        self.holds.append(holds)
        return "holds" if holds else "**fails**"

    def all_hold(self):
        return all(self.holds)

    def _instr(self, result, key):
        count = result["instructions"].get(key)
        return f"{count / 1e6:.1f} M" if count else ""

    def _build(self):
        realistic = self.results.get(("realistic", 0))
        if realistic:
            times = realistic["time"]
            rows = []
            for key, what, limit in (("listed", "with `/l`", WC_LISTED_LIMIT),
                                     ("plain", "without `/l`", WC_PLAIN_LIMIT)):
                ratio = times[key] / times["words"]
                rows.append([what, ms(times[key]), self._instr(realistic, key), ms(times["words"]),
                             self._instr(realistic, "words"), f"{ratio:.2f}", f"{limit}",
                             self._verdict(ratio <= limit)])
            self.sections.append((
                "The realistic program against `LC_ALL=C wc -w`",
                ["run", "kelm ms", "kelm instructions", "wc -w ms", "wc -w instructions",
                 "kelm ÷ wc -w", "at most", "verdict"], rows, None))
            rows = []
            for name in self.peers:
                for key, what, factor in ((" listed", "with listings", PEER_LISTED_FACTOR),
                                          ("", "without listings", PEER_PLAIN_FACTOR)):
                    own = "listed" if key else "plain"
                    speedup = times[name + key] / times[own]
                    rows.append([f"`{name}` {what}", ms(times[own]), ms(times[name + key]),
                                 self._instr(realistic, name + key), f"{speedup:.1f}",
                                 f"{factor}", self._verdict(speedup >= factor)])
            if rows:
                self.sections.append((
                    "The realistic program against the other assemblers",
                    ["run", "kelm ms", "other ms", "other's instructions", "other ÷ kelm",
                     "at least", "verdict"], rows, None))
        valid = self.results.get(("valid", SIZES[1]))
        if valid and "as" in valid["time"]:
            times = valid["time"]
            speedup = times["as"] / times["listed"]
            rows = [[ms(times["listed"]), ms(times["as"]), f"{speedup:.1f}", f"{GAS_VALID_FACTOR}",
                     self._verdict(speedup >= GAS_VALID_FACTOR)]]
            self.sections.append(("The valid million-line program with `/l` against GNU as "
                                  "without a listing",
                                  ["kelm /l ms", "as ms", "as ÷ kelm", "at least", "verdict"],
                                  rows, None))
        rows = []
        for shape in ["valid"] + HOSTILE:
            small, large = self.results.get((shape, SIZES[0])), self.results.get((shape, SIZES[1]))
            if small and large:
                growth = large["time"]["listed"] / small["time"]["listed"]
                rows.append([shape, ms(small["time"]["listed"]), ms(large["time"]["listed"]),
                             f"{growth:.1f}", self._verdict(growth <= GROWTH_LIMIT)])
        if rows:
            self.sections.append((f"Growth of every shape with `/l` (at most {GROWTH_LIMIT})",
                                  ["shape", "100K ms", "1M ms", "1M ÷ 100K", "verdict"], rows,
                                  None))
        rows = []
        for shape in ["valid"] + HOSTILE:
            result = self.results.get((shape, SIZES[1]))
            if result and result["peak"] is not None:
                rows.append([shape, f"{result['size'] / 1e6:.1f}", f"{result['peak'] / 1e6:.1f}",
                             f"{result['budget'] / 1e6:.1f}",
                             self._verdict(result["peak"] <= result["budget"])])
        if rows:
            self.sections.append((
                f"Peak memory of every shape at a million lines (at most its size + "
                f"{BYTES_PER_LINE} bytes a line)",
                ["shape", "source MB", "peak MB", "budget MB", "verdict"], rows, None))
        if self.with_baseline:
            rows = []
            for (shape, lines), result in self.results.items():
                times = result["time"]
                if "old plain" not in times:
                    continue
                row = [name_of(shape, lines)]
                for key in ("plain", "listed"):
                    ratio = times[key] / times[f"old {key}"]
                    row += [ms(times[f"old {key}"]), ms(times[key]), f"{ratio:.2f}",
                            self._verdict(ratio <= NOT_SLOWER_SLACK)]
                for key in ("plain", "listed"):
                    new, old = (result["instructions"].get(key),
                                result["instructions"].get(f"old {key}"))
                    row.append(f"{new / old:.2f}" if new and old else "")
                rows.append(row)
            self.sections.append((
                f"Nothing slower than the code before (at most {NOT_SLOWER_SLACK} of the older "
                f"kelm's median)",
                ["source", "old ms", "new ms", "new ÷ old", "verdict", "old /l ms", "new /l ms",
                 "new ÷ old", "verdict", "instructions new ÷ old", "with /l"], rows, None))
        if self.colliding:
            ratio = self.colliding[0] / self.colliding[1]
            self.sections.append((
                "Label names that collide under the standard hash",
                ["source with /l", "ms", "ratio", "at most", "verdict"],
                [["colliding names, 200,000 labels and 1,000 jumps", ms(self.colliding[0]),
                  f"{ratio:.2f}", f"{COLLIDING_LIMIT}", self._verdict(ratio <= COLLIDING_LIMIT)],
                 ["the same with plain names", ms(self.colliding[1]), "", "", ""]], None))
        if self.language_server:
            changed, checked = self.language_server
            ran = self.results[("realistic", 0)]["time"]["plain"]
            ratio = changed / ran
            self.sections.append((
                f"The language server: a change to its diagnostics (at most "
                f"{lsp_change.LIMIT:.0f} × kelm's run)",
                ["realistic program", "ms", "÷ kelm's run", "at most", "verdict"],
                [["kelm's run", ms(ran), "", "", ""],
                 ["from the change to its diagnostics", ms(changed), f"{ratio:.2f}",
                  f"{lsp_change.LIMIT:.0f}", self._verdict(ratio <= lsp_change.LIMIT)],
                 ["from the change to the check's whole set", ms(checked), "", "", ""]], None))

    def text(self):
        lines = []
        for title, header, rows, _ in self.sections:
            lines.append(title)
            lines.append("  " + " | ".join(header))
            for row in rows:
                lines.append("  " + " | ".join(cell.replace("**", "").replace("fails", "FAILS")
                                               for cell in row))
            lines.append("")
        return "\n".join(lines)

    def markdown(self, machine, args, peers):
        out = [f"Machine: {machine}.", ""]
        figures = ["| source | lines | MB | kelm ms | kelm /l ms | wc -w ms | "
                   + " | ".join(f"{name} ms | {name} listing ms" for name in peers)
                   + " | old ms | old /l ms | peak MB | kelm M instr | kelm /l M instr |",
                   "|---|" + "---:|" * (10 + 2 * len(peers))]
        for (shape, lines), result in self.results.items():
            times = result["time"]

            def cell(key):
                return ms(times[key]) if key in times else "-"

            counts = result["instructions"]
            figures.append("| " + " | ".join(
                [name_of(shape, lines), f"{result['lines']:,}", f"{result['size'] / 1e6:.1f}",
                 cell("plain"), cell("listed"), cell("words")]
                + [cell(f"{name}{mode}") for name in peers for mode in ("", " listed")]
                + [cell("old plain"), cell("old listed"),
                   f"{result['peak'] / 1e6:.1f}" if result["peak"] else "-",
                   f"{counts['plain'] / 1e6:.1f}" if counts.get("plain") else "",
                   f"{counts['listed'] / 1e6:.1f}" if counts.get("listed") else ""]) + " |")
        out += figures + [""]
        for title, header, rows, _ in self.sections:
            out += [f"### {title}", "", "| " + " | ".join(header) + " |",
                    "|" + "---|" * len(header)]
            out += ["| " + " | ".join(row) + " |" for row in rows]
            out.append("")
        return "\n".join(out)


if __name__ == "__main__":
    sys.exit(main())
