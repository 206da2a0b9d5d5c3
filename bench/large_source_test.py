#!/usr/bin/env python3
"""Runs the real kelm with /l on one hostile shape of gen_source.py and checks what it wrote.

    large_source_test.py KELM SHAPE LINES
    large_source_test.py KELM colliding LINES NAMES_TOOL

The test is not timed: its point is that kelm gets through a large source at all, so that
work that grows with the square of the source shows as a test that takes minutes (and
meets its time-out) rather than as a test that passes. What it checks follows from the
definition of each shape: the number of errors in the report, the size of the image, and
one listing line for every source line.

The colliding shape is measured in instructions, which no load on the machine changes: its
label names, printed by NAMES_TOOL (kelm_colliding_names, built with the same compiler and
library as kelm), crowd a table indexed by the library's own fixed hash. kelm must assemble
it in at most COLLIDING_FACTOR times the instructions of the same source with plain names,
as valgrind counts them (the times are the benchmark's). Without valgrind the test is
skipped (exit status 77).
"""

import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent

IMAGE_HEADER = 9  # "s", "d" and "c", each with a 16-bit size
FULL = 65535      # the bytes a segment holds
JUMPS_THAT_FIT = FULL // 2
HEADER_LINES = 6
TRAILER_LINES = 4
JUMPS_AMONG_LABELS = 1000  # as gen_source.py writes them
# A keyed hash gives both shapes the same work but for a few per cent; a table that the names
# crowd makes every search a walk over the crowd.
COLLIDING_FACTOR = 1.5
SKIPPED = 77


def expectations(shape, n):
    """(errors, image size, extra listing rows) for a source of n lines, or None for a
    count that the shape leaves to chance."""
    if shape == "labels":
        return 0, IMAGE_HEADER, 0
    if shape == "jumps":
        # Of the n - 1 jumps the first 32767 fill the code segment but for one byte; one
        # in sixteen of them names a missing label; every later one overflows.
        missing = sum(1 for i in range(JUMPS_THAT_FIT) if i % 16 == 15)
        return (n - 1 - JUMPS_THAT_FIT) + missing, IMAGE_HEADER + 2 * JUMPS_THAT_FIT, 0
    if shape in ("error0", "error2", "error4"):
        return n - 1, IMAGE_HEADER, 0      # every line behind the section's directive
    if shape == "error1":
        # The jumps that fit are stored, and each names a missing label.
        return n - 1, IMAGE_HEADER + 2 * JUMPS_THAT_FIT, 0
    if shape == "error3":
        return n, IMAGE_HEADER, 0
    if shape == "error5":
        # The reservation fills the data segment: 65535 values, eight to a listing row.
        return n - 2, IMAGE_HEADER + FULL, (FULL + 7) // 8 - 1
    if shape == "comments":
        return 0, IMAGE_HEADER, 0
    if shape == "long":
        return n - 1 - FULL, IMAGE_HEADER + FULL, 0   # one-byte statements
    if shape == "mixed":
        return None, None, 0                      # data lines of eight values: one row each
    if shape in ("colliding", "ordinary"):
        return 0, IMAGE_HEADER + 2 * JUMPS_AMONG_LABELS, 0
    raise SystemExit(f"no expectations for the shape {shape}")


def check_outputs(work, shape, lines):
    """What is wrong with the outputs of big.asm, as a list of texts."""
    errors, image_size, extra_rows = expectations(shape, lines)
    failures = []
    report = work / "big.err"
    reported = report.read_bytes().count(b"\n") if report.exists() else 0
    if errors is not None and reported != errors:
        failures.append(f"{reported} errors reported, {errors} expected")
    image = (work / "big.bin").stat().st_size
    if image_size is not None and image != image_size:
        failures.append(f"an image of {image} bytes, {image_size} expected")
    # Every source line, and the read that met the end of the file behind the last one.
    listed = (work / "big.lst").read_bytes().count(b"\n")
    expected_listed = HEADER_LINES + lines + 1 + extra_rows + TRAILER_LINES
    if listed != expected_listed:
        failures.append(f"a listing of {listed} lines, {expected_listed} expected")
    return failures


def generate(work, shape, lines, names=None):
    command = [sys.executable, str(HERE / "gen_source.py"), shape, str(lines),
               "-o", str(work / f"{shape}.asm")]
    if names:
        command += ["--names", str(names)]
    subprocess.run(command, check=True)


def run_kelm(kelm, work, source):
    """Assembles source as big.asm with /l: (exit status, seconds)."""
    (work / "big.asm").write_bytes((work / source).read_bytes())
    start = time.perf_counter()
    run = subprocess.run([kelm, "big.asm", "/l"], cwd=work, capture_output=True)
    return run.returncode, time.perf_counter() - start


def count_instructions(valgrind, kelm, work, source):
    """Assembles source as big.asm with /l under valgrind: (exit status, instructions)."""
    (work / "big.asm").write_bytes((work / source).read_bytes())
    run = subprocess.run([valgrind, "--tool=cachegrind", "--cache-sim=no",
                          "--cachegrind-out-file=/dev/null", kelm, "big.asm", "/l"],
                         cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    counted = re.search(r"I\s+refs:\s+([\d,]+)", run.stderr)
    if counted is None:
        raise SystemExit(f"valgrind counted no instructions:\n{run.stderr}")
    return run.returncode, int(counted.group(1).replace(",", ""))


def test_shape(kelm, shape, lines):
    with tempfile.TemporaryDirectory(prefix="kelm-large-") as work:
        work = Path(work)
        generate(work, shape, lines)
        status, _ = run_kelm(kelm, work, f"{shape}.asm")
        failures = [f"exit status {status}"] if status != 0 else []
        failures += check_outputs(work, shape, lines)
    return failures


def test_colliding(kelm, lines, names_tool):
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        print("skipped: valgrind is not installed, which counts the instructions")
        sys.exit(SKIPPED)
    with tempfile.TemporaryDirectory(prefix="kelm-large-") as work:
        work = Path(work)
        names = work / "names.txt"
        with open(names, "wb") as out:
            subprocess.run([names_tool, str(lines - 1 - JUMPS_AMONG_LABELS)], stdout=out,
                           check=True)
        generate(work, "colliding", lines, names)
        generate(work, "ordinary", lines)
        # valgrind cannot read every compiler's debugging information (clang's DWARF 5):
        # it counts a copy without it.
        counted_kelm = work / "kelm"
        shutil.copy2(kelm, counted_kelm)
        subprocess.run(["strip", "--strip-debug", str(counted_kelm)], check=True)
        failures = []
        counts = {}
        for shape in ("colliding", "ordinary"):
            status, counts[shape] = count_instructions(valgrind, counted_kelm, work,
                                                  f"{shape}.asm")
            if status != 0:
                failures.append(f"{shape}: exit status {status}")
            failures += [f"{shape}: {text}" for text in check_outputs(work, shape, lines)]
        ratio = counts["colliding"] / counts["ordinary"]
        print(f"colliding names {counts['colliding']:,} instructions, plain names "
              f"{counts['ordinary']:,}: {ratio:.2f} times")
        if ratio > COLLIDING_FACTOR:
            failures.append(f"{ratio:.2f} times the instructions of plain names, "
                            f"at most {COLLIDING_FACTOR} allowed")
    return failures


def main():
    kelm, shape, lines = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if shape == "colliding":
        failures = test_colliding(kelm, lines, sys.argv[4])
    else:
        failures = test_shape(kelm, shape, lines)
    if failures:
        print(f"{shape} at {lines} lines: " + "; ".join(failures))
        return 1
    print(f"{shape} at {lines} lines: as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
