#!/usr/bin/env python3
"""The end-to-end runner's temporary directories go with it however it ends: the runner is
started with a temporary directory of its own, a file is put into its work area while it
runs, and it is killed with SIGKILL, which no code of its own survives. Its work area must
then be removed.

    work_area_test.py RUNNER
"""

import os
import signal
import subprocess
import sys
import tempfile
import time


def wait_for(condition):
    """Asks the condition again and again until it holds."""
    while not condition():
        time.sleep(0.01)


def main():
    runner = sys.argv[1]
    with tempfile.TemporaryDirectory() as parent:
        # A filter that no test matches, repeated for ever: a runner that never ends itself.
        process = subprocess.Popen([runner, "--gtest_filter=NoTest.Matches", "--gtest_repeat=-1"],
                                   env={**os.environ, "TMPDIR": parent},
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        areas = lambda: [name for name in os.listdir(parent) if name.startswith("kelm-e2e-")]
        try:
            # The work area is made before main(), so before the runner's first line.
            if not process.stdout.readline() or len(areas()) != 1:
                print(f"the runner made no work area in {parent}: {os.listdir(parent)}")
                return 1
            area = os.path.join(parent, areas()[0])
            with open(os.path.join(area, "left-by-a-run"), "wb") as left:
                left.write(b"x" * 1000)
        finally:
            process.send_signal(signal.SIGKILL)
            process.wait()
            process.stdout.close()
        print("waiting for the killed runner's work area to go", flush=True)
        wait_for(lambda: not areas())
    print("the killed runner's work area is removed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
