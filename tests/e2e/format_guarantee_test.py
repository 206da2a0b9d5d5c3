#!/usr/bin/env python3
"""Holds kelm-fmt to its guarantee with the real programs, on every end-to-end case's input
file and every example:

    format_guarantee_test.py KELM KELM_FMT CASES_DIR EXAMPLES_DIR LAYOUTS_DIR

KELM_FMT may be a program that runs kelm-fmt.exe under wine. For each source kelm-fmt's
layout (on standard output) is assembled by KELM with the listing beside the source itself:
the same status, console text, image, error report and listing (but for its date); the
same line ends and lines; kelm-fmt on the layout gives it back; --check names the source
with status 1 when its layout differs and says nothing with status 0 when it is laid out;
-i leaves the layout in the file, or, with nothing to change, the file as it was.
LAYOUTS_DIR holds pairs NAME_before.asm and NAME_after.asm, the second written by hand from
the layout's rules: kelm-fmt must give it, byte for byte, for the first.
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

TIMEOUT = 120


def without_date(listing):
    """The listing with its first line, which holds the date and time, cut out."""
    return listing[listing.find(b"\r\n") :]


def assembled(kelm, source, work):
    """Status, console and outputs of kelm on the bytes `source` as prog.asm in `work`."""
    work.mkdir()
    (work / "prog.asm").write_bytes(source)
    done = subprocess.run(
        [kelm, "prog.asm", "/l"], cwd=work, capture_output=True, timeout=TIMEOUT, check=False
    )
    outputs = {}
    for name in ("prog.bin", "prog.err", "prog.lst"):
        path = work / name
        if path.exists():
            data = path.read_bytes()
            outputs[name] = without_date(data) if name == "prog.lst" else data
    return done.returncode, done.stdout, outputs


def fmt(kelm_fmt, arguments, work):
    return subprocess.run(
        kelm_fmt + arguments, cwd=work, capture_output=True, timeout=TIMEOUT, check=False
    )


def check_source(kelm, kelm_fmt, path, scratch, failures):
    name = str(path)
    source = path.read_bytes()
    work = scratch / "fmt"
    work.mkdir()
    shutil.copy(path, work / "prog.asm")
    done = fmt(kelm_fmt, ["prog.asm"], work)
    if done.returncode != 0:
        failures.append(f"{name}: kelm-fmt ended with {done.returncode}: {done.stderr!r}")
        return
    laid_out = done.stdout
    if assembled(kelm, source, scratch / "before") != assembled(kelm, laid_out, scratch / "after"):
        failures.append(f"{name}: kelm assembles the layout otherwise")
    if laid_out.count(b"\n") != source.count(b"\n") or laid_out.count(b"\r\n") != source.count(
        b"\r\n"
    ) or laid_out.endswith(b"\n") != source.endswith(b"\n"):
        failures.append(f"{name}: the lines or their ends differ")

    check = fmt(kelm_fmt, ["--check", "prog.asm"], work)
    if laid_out == source:
        if check.returncode != 0 or check.stdout:
            failures.append(f"{name}: --check on a laid-out source: {check.returncode} {check.stdout!r}")
    # A text for a person: Windows ends its line with CR LF.
    elif check.returncode != 1 or check.stdout.replace(b"\r\n", b"\n") != b"prog.asm: not laid out\n":
        failures.append(f"{name}: --check on a source to lay out: {check.returncode} {check.stdout!r}")

    in_place = fmt(kelm_fmt, ["-i", "prog.asm"], work)
    if in_place.returncode != 0 or (work / "prog.asm").read_bytes() != laid_out:
        failures.append(f"{name}: -i left {(work / 'prog.asm').read_bytes()[:80]!r}")
    again = fmt(kelm_fmt, ["prog.asm"], work)
    if again.stdout != laid_out:
        failures.append(f"{name}: a second layout changes the first")
    check = fmt(kelm_fmt, ["--check", "prog.asm"], work)
    if check.returncode != 0 or check.stdout:
        failures.append(f"{name}: --check after -i: {check.returncode} {check.stdout!r}")


def main():
    kelm, kelm_fmt = (str(Path(program).resolve()) for program in sys.argv[1:3])
    cases, examples, layouts = sys.argv[3:6]
    sources = [path for path in sorted(Path(cases).glob("*/input/**/*")) if path.is_file()]
    sources += sorted(Path(examples).glob("*.asm"))
    failures = []
    for before in sorted(Path(layouts).glob("*_before.asm")):
        sources.append(before)
        after = before.with_name(before.name.replace("_before", "_after"))
        with tempfile.TemporaryDirectory() as scratch:
            shutil.copy(before, Path(scratch) / "prog.asm")
            done = fmt([kelm_fmt], ["prog.asm"], Path(scratch))
            if done.stdout != after.read_bytes():
                failures.append(f"{before}: the layout is {done.stdout!r}")
    for path in sources:
        with tempfile.TemporaryDirectory() as scratch:
            check_source(kelm, [kelm_fmt], path, Path(scratch), failures)
    for failure in failures:
        print(failure)
    print(f"{len(sources)} sources, {len(failures)} failures")
    return 1 if failures or not sources else 0


if __name__ == "__main__":
    sys.exit(main())
