#!/usr/bin/env python3
"""Runs two builds of kelm on every shape of gen_source.py and on the end-to-end sources, and
checks that they write the same outputs byte for byte.

    compare_outputs.py OLD_KELM NEW_KELM [--names-tool TOOL] [--lines 100000] [--dir DIR]

Each source is assembled with and without /l by both builds in directories of their own;
the console text, the status and every file written must agree. The first line of a listing
holds the date and time of its run and is left out of the comparison. The colliding shape
is made when the names tool (kelm_colliding_names) is given.
"""

import argparse
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SHAPES = ["realistic", "messy", "valid", "labels", "jumps", "error0", "error1", "error2", "error3",
          "error4", "error5", "comments", "long", "mixed", "ordinary"]


def run(kelm, directory, source, listing):
    command = [str(kelm), source.name] + (["/l"] if listing else [])
    result = subprocess.run(command, cwd=directory, capture_output=True)
    return result.returncode, result.stdout


def without_date(data):
    return data.split(b"\n", 1)[1] if data.count(b"\n") else data


def compare(old, new, source, work):
    """The differences between the two builds on one source, as texts."""
    differences = []
    for listing in (False, True):
        outcome = {}
        for name, kelm in (("old", old), ("new", new)):
            directory = work / name
            shutil.rmtree(directory, ignore_errors=True)
            directory.mkdir()
            shutil.copy(source, directory / source.name)
            status, console = run(kelm, directory, directory / source.name, listing)
            files = {}
            for path in sorted(directory.iterdir()):
                data = path.read_bytes()
                files[path.name] = without_date(data) if path.suffix == ".lst" else data
            outcome[name] = (status, console, files)
        if outcome["old"] != outcome["new"]:
            old_files, new_files = outcome["old"][2], outcome["new"][2]
            differing = sorted(name for name in set(old_files) | set(new_files)
                               if old_files.get(name) != new_files.get(name))
            what = ", ".join(differing) if differing else "the status or the console"
            differences.append(f"{source}{' /l' if listing else ''}: {what}")
    return differences


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--names-tool", help="kelm_colliding_names, for the colliding shape")
    parser.add_argument("--lines", type=int, default=100_000)
    parser.add_argument("--dir", help="where to work (default: a temporary directory)")
    args = parser.parse_args()
    old, new = Path(args.old).resolve(), Path(args.new).resolve()
    work = Path(args.dir or tempfile.mkdtemp(prefix="kelm-compare-"))
    work.mkdir(parents=True, exist_ok=True)
    sources = []
    for shape in SHAPES:
        path = work / f"{shape}_{args.lines}.asm"
        subprocess.run([sys.executable, str(HERE / "gen_source.py"), shape, str(args.lines),
                        "-o", str(path)], check=True)
        sources.append(path)
    if args.names_tool:
        names = work / "names.txt"
        with open(names, "wb") as out:
            subprocess.run([args.names_tool, str(args.lines)], stdout=out, check=True)
        path = work / f"colliding_{args.lines}.asm"
        subprocess.run([sys.executable, str(HERE / "gen_source.py"), "colliding",
                        str(args.lines), "--names", str(names), "-o", str(path)], check=True)
        sources.append(path)
    cases = HERE.parent / "tests" / "e2e" / "cases"
    sources += sorted(cases.glob("*/input/*.asm")) + sorted((HERE.parent / "examples").glob("*.asm"))
    differences = []
    for source in sources:
        differences += compare(old, new, source, work)
    for difference in differences:
        print(f"differ: {difference}")
    print(f"{len(sources)} sources, each with and without /l: "
          f"{len(differences)} differences")
    if not args.dir:
        shutil.rmtree(work)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
