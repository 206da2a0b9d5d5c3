#!/usr/bin/env python3
"""cmake/wine-run starts a Windows program once more only when wine failed to start it, and
never a program that failed by itself. A stand-in for wine's loader plays each part: it
counts its starts, and on the first start it may fail as wine does.

    wine_run_test.py WINE_RUN
"""

import os
import subprocess
import sys
import tempfile

# The stand-in: $1 is the program, $FIRST says how the first start goes, later starts
# succeed, printing "ran".
STAND_IN = """#!/bin/sh
count=$(cat "$COUNT" 2>/dev/null || echo 0)
count=$((count + 1))
echo "$count" > "$COUNT"
if [ "$count" -eq 1 ]; then
  case "$FIRST" in
    wine-cannot-load) echo 'wine: could not load kernel32.dll, status c0000135' >&2; exit 1 ;;
    no-server) echo 'wine: the wine server never started.' >&2; exit 1 ;;
    silent) exit 1 ;;
    own-failure) echo 'FAILED: 1 test'; exit 1 ;;
    crash) echo 'wine: Unhandled page fault on read access' >&2; exit 5 ;;
  esac
fi
echo ran
"""

# name, first start, wine-run's options, the starts expected, the status expected
CASES = [
    ("a library wine cannot load", "wine-cannot-load", [], 2, 0),
    ("a server wine cannot start", "no-server", [], 2, 0),
    ("a test program that ends at once without a word", "silent", [], 2, 0),
    ("kelm, which may print nothing, ending without a word", "silent", ["--console"], 1, 1),
    ("a test that fails for its reason", "own-failure", [], 1, 1),
    ("a program that crashes", "crash", [], 1, 5),
    ("a program that succeeds", "none", [], 1, 0),
]


def main():
    wine_run = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        stand_in = os.path.join(work, "wine64")
        with open(stand_in, "w") as out:
            out.write(STAND_IN)
        os.chmod(stand_in, 0o755)
        for name, first, options, starts, status in CASES:
            count = os.path.join(work, "count")
            if os.path.exists(count):
                os.remove(count)
            run = subprocess.run([wine_run, *options, "program.exe"], capture_output=True,
                                 env={**os.environ, "KELM_WINE64": stand_in, "COUNT": count,
                                      "FIRST": first}, timeout=60)
            with open(count) as counted:
                started = int(counted.read())
            if started != starts or run.returncode != status:
                failures += 1
                print(f"{name}: started {started} times (expected {starts}), status "
                      f"{run.returncode} (expected {status})\n{run.stderr.decode()}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
