#!/usr/bin/env python3
"""kelm-check.exe in a Windows console under wine, the console's code page set to 866 and then
to 1251 with chcp: its messages read the same in both, as wine shows the console on a UTF-8
terminal. kelm-check writes to a console as wide text; bytes of UTF-8 would be read in the
console's code page and shown as other letters. Redirected, it writes UTF-8 bytes with CR LF.

    windows_console_test.py WINE KELM-CHECK.EXE
"""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

SOURCE = b"frob\n"
# A line outside the sections: error 3, "Непонятное определение", at its first column with
# its meaning (in English: the test's locale is no Russian one); then the count.
EXPECTED = ["prog.asm:1:1: error: Непонятное определение (unknown definition)",
            "prog.asm: 1 error"]
TIME_LIMIT = 120


def console_lines(wine, check, directory, code_page):
    """The lines that a terminal shows of kelm-check run in a console of the code page, and
    the status of the console's command."""
    pid, terminal = pty.fork()
    if pid == 0:
        os.chdir(directory)
        os.environ["LC_ALL"] = "C.UTF-8"
        os.execv(wine, [wine, "cmd", "/c", f"chcp {code_page} >nul & {check} prog.asm"])
    shown = b""
    deadline = time.monotonic() + TIME_LIMIT
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal], [], [], deadline - time.monotonic())
        if not ready:
            break
        try:
            piece = os.read(terminal, 65536)
        except OSError:  # the terminal's other side is closed
            break
        if not piece:
            break
        shown += piece
    else:
        os.kill(pid, 9)
    os.close(terminal)
    _, status = os.waitpid(pid, 0)
    # The terminal's control sequences and carriage returns are not text.
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r", b"", shown)
    lines = [line for line in text.decode("utf-8", "replace").split("\n") if line]
    return lines, os.waitstatus_to_exitcode(status)


def main():
    wine, check = sys.argv[1:3]
    failures = 0
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "prog.asm"), "wb") as source:
            source.write(SOURCE)
        for code_page in (866, 1251):
            lines, status = console_lines(wine, check, directory, code_page)
            if lines != EXPECTED or status != 1:
                failures += 1
                print(f"code page {code_page}: status {status} (expected 1), the console shows:")
                for line in lines:
                    print(f"  {line}")
                print("expected:")
                for line in EXPECTED:
                    print(f"  {line}")
        redirected = subprocess.run([wine, check, "prog.asm"], cwd=directory,
                                    stdout=subprocess.PIPE, check=False,
                                    timeout=TIME_LIMIT).stdout
        expected = "".join(line + "\r\n" for line in EXPECTED).encode("utf-8")
        if redirected != expected:
            failures += 1
            print(f"redirected: {redirected!r}\nexpected:   {expected!r}")
    print(f"{3 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
