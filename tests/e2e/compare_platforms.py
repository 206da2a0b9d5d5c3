#!/usr/bin/env python3
"""Runs the Linux kelm and kelm for Windows on the same inputs and checks that they write the
same bytes.

    compare_platforms.py LINUX_KELM WINDOWS_KELM CASES_DIR EXAMPLES_DIR

WINDOWS_KELM is a program that runs kelm.exe with the arguments it is given (under wine).
The inputs are the source of every end-to-end case (its input files, its example and what
its setup script makes), run with the case's arguments and with the listing option
switched, and every example, with and without the listing. For each run the two must give
the same exit status, the same console text but for its line ends (CR LF on Windows) and
the same files, byte for byte; a listing's date is the one thing that may differ.
Cases marked "posix-only" cannot exist on Windows, and those marked "unprivileged" need a
user that a superuser's Linux run does not have: both are left to the end-to-end suite.
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

TIMEOUT = 120


def files_below(root):
    """The regular files below root by their relative names; links are not followed."""
    return {
        str(path.relative_to(root)): path.read_bytes()
        for path in sorted(root.rglob("*"))
        if path.is_file() and not path.is_symlink()
    }


def without_date(listing):
    """The listing with the date and time of its first line cut out."""
    first_end = listing.find(b"\r\n")
    date_start = listing.find(b"\t\t")
    if first_end < 0 or date_start < 0 or date_start > first_end:
        return listing
    return listing[: date_start + 2] + listing[first_end:]


def run(kelm, arguments, case, example, work):
    """Status, console and the files written or changed by one run in a fresh directory."""
    if case is not None and (case / "input").exists():
        shutil.copytree(case / "input", work, dirs_exist_ok=True)
    if example is not None:
        shutil.copy(example, work / example.name)
    if case is not None and (case / "setup").exists():
        subprocess.run(["sh", "-e", str(case / "setup")], cwd=work, check=True,
                       timeout=TIMEOUT)
    before = files_below(work)
    done = subprocess.run([kelm, *arguments], cwd=work, stdout=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=TIMEOUT)
    after = files_below(work)
    written = {name: (without_date(data) if name.endswith(".lst") else data)
               for name, data in after.items() if before.get(name) != data}
    gone = sorted(set(before) - set(after))
    return done.returncode, done.stdout, written, gone


def compare(linux, windows, arguments, case=None, example=None):
    """The differences between the two runs, as lines of text."""
    results = []
    for kelm in (linux, windows):
        with tempfile.TemporaryDirectory(prefix="kelm-compare-") as work:
            results.append(run(kelm, arguments, case, example, Path(work)))
    (status, console, written, gone), (w_status, w_console, w_written, w_gone) = results
    differences = []
    if status != w_status:
        differences.append(f"status {status} on Linux, {w_status} on Windows")
    if console.replace(b"\n", b"\r\n") != w_console:
        differences.append(f"console {console!r} on Linux, {w_console!r} on Windows")
    for name in sorted(set(written) | set(w_written)):
        if written.get(name) != w_written.get(name):
            differences.append(f"{name} differs (Linux {len(written.get(name, b''))} bytes, "
                               f"Windows {len(w_written.get(name, b''))} bytes)")
    if gone != w_gone:
        differences.append(f"files gone: {gone} on Linux, {w_gone} on Windows")
    return differences


def switched(arguments):
    """The arguments with the listing option added or taken away."""
    if len(arguments) == 1:
        return [*arguments, "/l"]
    if len(arguments) == 2 and arguments[1].lower() == "/l":
        return arguments[:1]
    return None


def lines_of(path):
    return path.read_text(encoding="utf-8").splitlines() if path.exists() else []


def main():
    linux, windows, cases, examples = (str(Path(argument).resolve()) for argument in sys.argv[1:5])
    cases, examples = Path(cases), Path(examples)
    runs = []
    for case in sorted(path for path in cases.iterdir() if path.is_dir()):
        options = lines_of(case / "options")
        if "posix-only" in options or "unprivileged" in options:
            continue
        arguments = lines_of(case / "command") if (case / "command").exists() else ["prog.asm"]
        example_name = lines_of(case / "example")
        example = examples / example_name[0] if example_name else None
        for each in (arguments, switched(arguments)):
            if each is not None:
                runs.append((f"case {case.name} {each}", each, case, example))
    for example in sorted(examples.glob("*.asm")):
        for each in ([example.name], [example.name, "/l"]):
            runs.append((f"example {example.name} {each}", each, None, example))

    failed = 0
    for title, arguments, case, example in runs:
        differences = compare(linux, windows, arguments, case, example)
        if differences:
            failed += 1
            print(f"{title}:")
            for difference in differences:
                print(f"  {difference}")
    print(f"{len(runs) - failed} of {len(runs)} runs gave the same bytes on Linux and Windows")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
