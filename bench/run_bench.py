#!/usr/bin/env python3
"""Times kelm on the benchmark sources beside its I/O floor, `wc -w`, kelm-check, GNU as,
NASM, yasm and an older kelm.

    run_bench.py [--kelm build/kelm] [--baseline OLD_KELM] [--names-tool TOOL]
                 [--floor TOOL] [--runs 5] [--cpu N] [--dir DIR] [--quick]
                 [--no-instructions] [--markdown FILE]

Every source is also read by the I/O floor (kelm_io_floor, found beside kelm): without /l
the source read alone, with /l the source read and files of the sizes of kelm's outputs
written, started as kelm is. For the realistic maximal program, the same program typed by
hand (messy) and the valid shape at 100,000 and 1,000,000 lines it runs kelm without and
with /l, `LC_ALL=C wc -w` on the same file, and each other assembler on its counterpart of
the program without and with its listing: `as --32` (`-a=FILE`), and NASM and
yasm with `-f elf32` (`-l FILE`). For every hostile shape of gen_source.py at both sizes it
runs kelm without and with /l and `wc -w`; the colliding shape needs the names tool
(kelm_colliding_names, found beside kelm). With --baseline every source is also assembled by
the older kelm, for the target that nothing is slower. kelm-check (found beside kelm) is
timed with its text and its JSON on the two programs and on the error shapes at 100,000
lines, and against kelm on an empty source for the start-up. A run counts only with status
0 (kelm and kelm-check: 0 or 1, a source with errors); any other status stops the benchmark
with the command, the status and what it said. Last, the colliding and the ordinary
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
PEER_SHAPES = ["realistic", "messy"]  # the programs typed two ways, with their counterparts
HOSTILE = ["labels", "jumps", "error0", "error1", "error2", "error3", "error4", "error5",
           "comments", "long", "mixed", "colliding"]
SIZES = [100_000, 1_000_000]
COLLIDING_LINES = 201_001  # 200,000 labels, 1,000 jumps and the section's directive
GROWTH_LIMIT = 11
FLOOR_LISTED_LIMIT = 2.0   # kelm /l, times the I/O floor with kelm's outputs
FLOOR_PLAIN_LIMIT = 3.0    # kelm without /l, times a plain read of the source
FAULTS_FACTOR = 2          # page faults, times the pages of the source and the outputs
PEER_LISTED_FACTOR = 15    # kelm /l against another assembler with its listing
PEER_PLAIN_FACTOR = 4      # kelm without /l against another assembler without one
CHECK_LIMIT = 1.3          # kelm-check on the realistic program, times kelm
CHECK_ERRORS_LIMIT = 2.0   # kelm-check on a source with an error on every line, times kelm
CHECK_START_SLACK = 0.0003  # kelm-check's start-up, at most this many seconds over kelm's
LSP_WHOLE_LIMIT = 1.5      # kelm-lsp's whole set of diagnostics after a change, times kelm
PAGE = 4096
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
    """A program to run in the sources' directory: its arguments, the files it writes,
    variables of its environment, and the exit statuses of a run that counts (kelm's 1 is a
    source with errors; another program's 1 is a failure, never timed)."""

    def __init__(self, argv, outputs=(), env=None, statuses=(0,)):
        self.argv = [str(part) for part in argv]
        self.outputs = list(outputs)
        self.env = dict(os.environ, **(env or {}))
        self.statuses = statuses

    def remove_outputs(self, cwd):
        for name in self.outputs:
            try:
                os.unlink(cwd / name)
            except FileNotFoundError:
                pass


def refuse(command, cwd, status):
    """Stops the benchmark on a run whose status is not one that counts, saying which command
    it was, its status and the first lines of what it wrote on its error stream."""
    command.remove_outputs(cwd)
    again = subprocess.run(command.argv, cwd=cwd, env=command.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
    said = again.stderr.decode("utf-8", "replace").strip().splitlines()[:3]
    sys.exit(f"{' '.join(command.argv)} (in {cwd}) exited with {status}, not a run that "
             f"counts (status {' or '.join(map(str, command.statuses))}): not timed"
             + ("; it said: " + " / ".join(said) if said else "; it said nothing"))


def spawn_and_wait(command, cwd):
    """Runs the command once with its outputs removed first; gives its wall time in seconds,
    measured around the process alone, and its minor page faults."""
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
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.chdir(previous)
    code = os.waitstatus_to_exitcode(status)
    if code not in command.statuses:
        refuse(command, cwd, f"status {code}" if code >= 0 else f"signal {-code}")
    return elapsed, usage.ru_minflt


def measure(commands, cwd, runs, faults=None):
    """The median wall time of each command, the commands taken in turn round after round; the
    first round warms the page cache and is not counted. With a list for faults, the median
    of each command's minor page faults goes into it."""
    times = [[] for _ in commands]
    counts = [[] for _ in commands]
    for round_number in range(runs + 1):
        for index, command in enumerate(commands):
            elapsed, minor = spawn_and_wait(command, cwd)
            if round_number > 0:
                times[index].append(elapsed)
                counts[index].append(minor)
    if faults is not None:
        faults.extend(statistics.median(c) for c in counts)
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
    parser.add_argument("--floor", help="kelm_io_floor, the I/O floor (default: beside kelm)")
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
    floor = Path(args.floor or kelm.parent / "bench" / "kelm_io_floor")
    if not floor.exists():
        sys.exit(f"no {floor}: build the target kelm_io_floor, or give --floor")
    check = kelm.parent / "kelm-check"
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
    pages = {}  # (shape, lines, "plain" or "listed"): the pages of the source and the outputs
    groups = ([(shape, [0]) for shape in PEER_SHAPES] + [("valid", SIZES)]
              + [(shape, SIZES) for shape in HOSTILE])
    if args.quick:
        groups = groups[:3]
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
            assembled = (0, 1)  # a source with errors is a run that counts
            commands[(lines, "plain")] = Command([kelm, source.name], outputs, statuses=assembled)
            commands[(lines, "listed")] = Command([kelm, source.name, "/l"], outputs,
                                                  statuses=assembled)
            commands[(lines, "words")] = Command(["wc", "-w", source.name], env=words)
            # The floor: the source read, and kelm's outputs of their sizes written.
            for key, written in (("plain", output_sizes(kelm, source, [])),
                                 ("listed", output_sizes(kelm, source, ["/l"]))):
                floor_outputs = [f"{stem}.floor{suffix}" for suffix in written]
                pairs = [part for name, suffix in zip(floor_outputs, written)
                         for part in (name, written[suffix])]
                commands[(lines, f"floor {key}")] = Command(
                    [floor, source.name] + (pairs if key == "listed" else []), floor_outputs)
                pages[(shape, lines, key)] = pages_of(source.stat().st_size) + sum(
                    pages_of(size) for size in written.values())
            if check.exists() and (shape in PEER_SHAPES or
                                   (shape.startswith("error") and lines == SIZES[0])):
                commands[(lines, "check")] = Command([check, source.name], outputs,
                                                     statuses=assembled)
                commands[(lines, "check json")] = Command(
                    [check, "--format=json", source.name], outputs, statuses=assembled)
            # The older kelm takes minutes on colliding names: that is what it is timed for
            # below, against ordinary names, not here.
            if baseline and shape != "colliding":
                commands[(lines, "old plain")] = Command([baseline, source.name], outputs,
                                                         statuses=assembled)
                commands[(lines, "old listed")] = Command([baseline, source.name, "/l"], outputs,
                                                          statuses=assembled)
            if shape in PEER_SHAPES or shape == "valid":
                for name, tool in peers.items():
                    dialect, plain, listed = PEERS[name]
                    peer_source = generate(work, shape, lines, dialect=dialect).name
                    peer_outputs = [f"{stem}.o", f"{stem}.{name}.lst"]
                    commands[(lines, name)] = Command(plain(tool, peer_source, stem),
                                                      peer_outputs)
                    commands[(lines, f"{name} listed")] = Command(
                        listed(tool, peer_source, stem), peer_outputs)
        keys = list(commands)
        faults = []
        medians = dict(zip(keys, measure([commands[key] for key in keys], work, args.runs,
                                         faults)))
        faults = dict(zip(keys, faults))
        for lines in sizes:
            source = work / f"{shape}_{lines}.asm"
            size = source.stat().st_size
            count = line_count(source)
            result = {"lines": count, "size": size,
                      "budget": size + BYTES_PER_LINE * count,
                      "time": {key: medians[(at, key)] for at, key in keys if at == lines},
                      "faults": {key: faults[(at, key)] for at, key in keys if at == lines},
                      "pages": {key: pages[(shape, lines, key)] for key in ("plain", "listed")}}
            peaks = [peak_memory(commands[(lines, key)], work) for key in ("plain", "listed")]
            result["peak"] = None if None in peaks else max(peaks)
            counted = {}
            if counting and lines <= SIZES[0]:
                chosen = ["plain", "listed", "old plain", "old listed", "check", "check json"]
                if shape in PEER_SHAPES:
                    chosen += ["words"] + [key for at, key in keys if at == lines
                                           and key.split()[0] in peers]
                for key in chosen:
                    if (lines, key) in commands:
                        counted[key] = instructions(commands[(lines, key)], work)
            result["instructions"] = counted
            results[(shape, lines)] = result
            print_row(shape, lines, result, peers)

    start_up = None
    if check.exists():
        # The start-up: kelm and kelm-check on an empty source, many times in turn.
        empty = work / "empty.asm"
        empty.write_bytes(b"")
        outputs = ["empty.bin", "empty.lst", "empty.err"]
        start_up = measure([Command([kelm, empty.name], outputs, statuses=(0, 1)),
                            Command([check, empty.name], outputs, statuses=(0, 1))],
                           work, 10 * args.runs)
        print(f"empty source: kelm {start_up[0] * 1000:.2f} ms; "
              f"kelm-check {start_up[1] * 1000:.2f} ms")
    else:
        print(f"no {check}: kelm-check's targets are left out")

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
    tables = Verdicts(results, peers, baseline is not None, colliding, language_server,
                      start_up)
    print(tables.text())
    if args.markdown:
        Path(args.markdown).write_text(tables.markdown(machine_description(), args, peers),
                                       encoding="utf-8")
    if not args.dir:
        shutil.rmtree(work)
    return 0 if tables.all_hold() else 1


def pages_of(size):
    return (size + PAGE - 1) // PAGE


def output_sizes(kelm, source, flags):
    """The sizes of the files kelm writes for the source, by suffix, from a run of its own."""
    stem = source.with_suffix("")
    for suffix in (".bin", ".lst", ".err"):
        stem.with_suffix(suffix).unlink(missing_ok=True)
    subprocess.run([str(kelm), source.name] + flags, cwd=source.parent,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return {suffix: stem.with_suffix(suffix).stat().st_size for suffix in (".bin", ".lst", ".err")
            if stem.with_suffix(suffix).exists()}


def name_of(shape, lines):
    return shape if shape in PEER_SHAPES else f"{shape} {lines // 1000}K"


def print_row(shape, lines, result, peers):
    times = result["time"]
    parts = [f"{name_of(shape, lines):<16}{result['lines']:>9,} lines {result['size'] / 1e6:6.1f} MB"]
    for key in ["plain", "floor plain", "listed", "floor listed", "words", "check",
                "check json", "old plain", "old listed"] + [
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

    def __init__(self, results, peers, with_baseline, colliding, language_server=None,
                 start_up=None):
        self.results = results
        self.peers = peers
        self.with_baseline = with_baseline
        self.colliding = colliding
        self.language_server = language_server  # (to the diagnostics, to the check's set)
        self.start_up = start_up  # kelm's and kelm-check's run on an empty source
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
        rows, fault_rows, peer_rows, check_rows = [], [], [], []
        for shape in PEER_SHAPES:
            result = self.results.get((shape, 0))
            if not result:
                continue
            times = result["time"]
            for key, what, limit in (("listed", "with `/l`", FLOOR_LISTED_LIMIT),
                                     ("plain", "without `/l`", FLOOR_PLAIN_LIMIT)):
                ratio = times[key] / times[f"floor {key}"]
                floor_what = "the source read, kelm's outputs written" if key == "listed" \
                    else "the source read"
                rows.append([shape, what, ms(times[key]), self._instr(result, key),
                             floor_what, ms(times[f"floor {key}"]), ms(times["words"]),
                             f"{ratio:.2f}", f"{limit}", self._verdict(ratio <= limit)])
                budget = FAULTS_FACTOR * result["pages"][key]
                faults = result["faults"][key]
                fault_rows.append([shape, what, f"{faults:,.0f}",
                                   f"{result['faults'][f'floor {key}']:,.0f}",
                                   f"{result['pages'][key]:,}", f"{budget:,}",
                                   self._verdict(faults <= budget)])
            for name in self.peers:
                for key, what in ((" listed", "with listings"), ("", "without listings")):
                    factor = PEER_LISTED_FACTOR if key else PEER_PLAIN_FACTOR
                    own = "listed" if key else "plain"
                    speedup = times[name + key] / times[own]
                    peer_rows.append([shape, f"`{name}` {what}", ms(times[own]),
                                      ms(times[f"floor {own}"]), ms(times[name + key]),
                                      self._instr(result, name + key), f"{speedup:.1f}",
                                      f"{factor}", self._verdict(speedup >= factor)])
        for (shape, lines), result in self.results.items():
            times = result["time"]
            for key, form in (("check", "text"), ("check json", "JSON")):
                if key not in times:
                    continue
                limit = CHECK_LIMIT if shape in PEER_SHAPES else CHECK_ERRORS_LIMIT
                ratio = times[key] / times["plain"]
                check_rows.append([name_of(shape, lines), form, ms(times["plain"]),
                                   ms(times["floor plain"]), ms(times[key]),
                                   self._instr(result, key), f"{ratio:.2f}", f"{limit}",
                                   self._verdict(ratio <= limit)])
        if rows:
            self.sections.append((
                "kelm against the I/O floor (`kelm_io_floor`: the same reads and writes, "
                "started as kelm is)",
                ["source", "run", "kelm ms", "kelm instructions", "floor", "floor ms",
                 "wc -w ms", "kelm ÷ floor", "at most", "verdict"], rows, None))
            self.sections.append((
                f"Page faults (at most {FAULTS_FACTOR} × the pages of the source and the "
                f"outputs)",
                ["source", "run", "kelm's faults", "the floor's", "pages", "at most",
                 "verdict"], fault_rows, None))
        if peer_rows:
            self.sections.append((
                "The realistic program, tidy and messy, against the other assemblers",
                ["source", "run", "kelm ms", "floor ms", "other ms", "other's instructions",
                 "other ÷ kelm", "at least", "verdict"], peer_rows, None))
        if check_rows:
            self.sections.append((
                f"kelm-check against kelm (at most {CHECK_LIMIT} on the programs, "
                f"{CHECK_ERRORS_LIMIT} on a source with an error on every line)",
                ["source", "report", "kelm ms", "floor ms", "kelm-check ms",
                 "kelm-check instructions", "÷ kelm", "at most", "verdict"], check_rows, None))
        if self.start_up:
            kelm_start, check_start = self.start_up
            over = check_start - kelm_start
            self.sections.append((
                f"Start-up on an empty source (kelm-check at most "
                f"{CHECK_START_SLACK * 1000:.1f} ms over kelm)",
                ["kelm ms", "kelm-check ms", "difference ms", "at most", "verdict"],
                [[f"{kelm_start * 1000:.2f}", f"{check_start * 1000:.2f}",
                  f"{over * 1000:.2f}", f"{CHECK_START_SLACK * 1000:.1f}",
                  self._verdict(over <= CHECK_START_SLACK)]], None))
        valid = self.results.get(("valid", SIZES[1]))
        if valid and "as" in valid["time"]:
            times = valid["time"]
            speedup = times["as"] / times["listed"]
            rows = [[ms(times["listed"]), ms(times["floor listed"]), ms(times["as"]),
                     f"{speedup:.1f}", f"{GAS_VALID_FACTOR}",
                     self._verdict(speedup >= GAS_VALID_FACTOR)]]
            self.sections.append(("The valid million-line program with `/l` against GNU as "
                                  "without a listing",
                                  ["kelm /l ms", "floor ms", "as ms", "as ÷ kelm", "at least",
                                   "verdict"],
                                  rows, None))
        rows = []
        for shape in ["valid"] + HOSTILE:
            small, large = self.results.get((shape, SIZES[0])), self.results.get((shape, SIZES[1]))
            if small and large:
                growth = large["time"]["listed"] / small["time"]["listed"]
                floor_growth = (large["time"]["floor listed"] / small["time"]["floor listed"])
                rows.append([shape, ms(small["time"]["listed"]), ms(large["time"]["listed"]),
                             f"{growth:.1f}", f"{floor_growth:.1f}",
                             self._verdict(growth <= GROWTH_LIMIT)])
        if rows:
            self.sections.append((f"Growth of every shape with `/l` (at most {GROWTH_LIMIT})",
                                  ["shape", "100K ms", "1M ms", "1M ÷ 100K", "the floor's",
                                   "verdict"], rows,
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
                 ["from the change to the check's whole set", ms(checked), f"{checked / ran:.2f}",
                  f"{LSP_WHOLE_LIMIT}", self._verdict(checked / ran <= LSP_WHOLE_LIMIT)]],
                None))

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
        figures = ["| source | lines | MB | kelm ms | floor ms | kelm /l ms | floor /l ms | "
                   "wc -w ms | check ms | check json ms | "
                   + " | ".join(f"{name} ms | {name} listing ms" for name in peers)
                   + " | old ms | old /l ms | peak MB | kelm M instr | kelm /l M instr |",
                   "|---|" + "---:|" * (14 + 2 * len(peers))]
        for (shape, lines), result in self.results.items():
            times = result["time"]

            def cell(key):
                return ms(times[key]) if key in times else "-"

            counts = result["instructions"]
            figures.append("| " + " | ".join(
                [name_of(shape, lines), f"{result['lines']:,}", f"{result['size'] / 1e6:.1f}",
                 cell("plain"), cell("floor plain"), cell("listed"), cell("floor listed"),
                 cell("words"), cell("check"), cell("check json")]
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
