#!/usr/bin/env python3
"""Checks the texts of the unpacked Windows package as a Windows user reads them.

    check_windows_texts.py FOLDER

Every text (.txt, .md, .asm) has CR LF line ends and no lone CR or LF, and is UTF-8 with
no mojibake: no text that UTF-8 read as a one-byte code page leaves (such as "Ð¾" for
"о"), no overstrike or escape sequences of a terminal. The .txt and .md files begin with
the UTF-8 byte order mark, for Notepad; the examples do not, as kelm reads them. The
manual pages tell of Windows (chcp, NUL), not of Linux (signals, /dev, iconv), and the
Russian texts are Russian. Each fault is named with its file; the status is 1 when there is
one.
"""

import os
import re
import sys

BOM = b"\xef\xbb\xbf"
# UTF-8 read as Windows-1252 or Latin-1: a lead byte shown as a letter of U+00C2..U+00F4,
# followed by a continuation byte shown as one of the characters such bytes become.
MOJIBAKE = re.compile(
    "[\u00c2-\u00f4][\u0080-\u00bf\u0152\u0153\u0160\u0161\u0178\u017d\u017e\u0192"
    "\u02c6\u02dc\u2013-\u203a\u20ac\u2122]")
CONTROL = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]")
CYRILLIC = re.compile("[\u0400-\u04ff]")

# The manual pages for Windows: what each must say and what none may.
WINDOWS_PAGES = ["kelm.txt", "kelm.ru.txt", "kelm-check.txt", "kelm-check.ru.txt",
                 "kelm-lsp.txt", "kelm-lsp.ru.txt"]
WINDOWS_FACTS = {"kelm.txt": ["chcp 866", "NUL", "read-only attribute", "%ERRORLEVEL%"],
                 "kelm.ru.txt": ["chcp 866", "NUL", "только чтение", "%ERRORLEVEL%"],
                 "kelm-check.txt": ["Unicode text"],
                 "kelm-check.ru.txt": ["текст Юникода"],
                 "kelm-lsp.txt": [],
                 "kelm-lsp.ru.txt": []}
LINUX_FACTS = ["SIGINT", "SIGTERM", "SIGHUP", "SIGKILL", "/dev/", "iconv", "root", "TZ",
               "share/doc"]
RUSSIAN = ["kelm.ru.txt", "kelm-check.ru.txt", "kelm-lsp.ru.txt", "README.ru.md",
           "manual.ru.md", "README.txt"]


def faults_of(path, name):
    with open(path, "rb") as file:
        data = file.read()
    faults = []
    text_file = not name.endswith(".asm")
    if text_file and not data.startswith(BOM):
        faults.append("does not begin with the UTF-8 byte order mark")
    if not text_file and data.startswith(BOM):
        faults.append("begins with a byte order mark, which kelm would read as text")
    body = data[len(BOM):] if data.startswith(BOM) else data
    lines = body.split(b"\r\n")
    for number, line in enumerate(lines, start=1):
        if b"\n" in line or b"\r" in line:
            faults.append(f"line {number} ends in a lone LF or CR, not CR LF")
            break
    if body and not body.endswith(b"\r\n"):
        faults.append("its last line has no CR LF")
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError as error:
        return faults + [f"is no UTF-8: {error}"]
    for number, line in enumerate(text.splitlines(), start=1):
        bad = MOJIBAKE.search(line)
        if bad:
            faults.append(f"line {number} has mojibake {bad.group(0)!r}: {line.strip()[:60]}")
            break
        control = CONTROL.search(line.replace("\t", ""))
        if control:
            faults.append(f"line {number} has the control character {control.group(0)!r}")
            break
    if name in RUSSIAN and len(CYRILLIC.findall(text)) < 200:
        faults.append("holds hardly any Cyrillic: it is not the Russian text")
    if name in WINDOWS_FACTS:
        # Words as they read, whatever blanks the formatting put between them.
        words = " ".join(text.split())
        for fact in WINDOWS_FACTS[name]:
            if fact not in words:
                faults.append(f"does not tell of Windows: \"{fact}\" is missing")
        for fact in LINUX_FACTS:
            if re.search(r"(?<![\w/])" + re.escape(fact) + r"(?!\w)", text):
                faults.append(f"tells of Linux: \"{fact}\"")
    return faults


def main():
    if len(sys.argv) != 2:
        print("usage: check_windows_texts.py FOLDER", file=sys.stderr)
        return 2
    folder = sys.argv[1]
    names = []
    for directory, _, files in os.walk(folder):
        for file in files:
            if file.endswith((".txt", ".md", ".asm")):
                names.append(os.path.relpath(os.path.join(directory, file), folder))
    faults = []
    for page in WINDOWS_PAGES + ["README.txt", "LICENSE.txt"]:
        if page not in names:
            faults.append(f"{page}: missing")
    for name in sorted(names):
        for fault in faults_of(os.path.join(folder, name), os.path.basename(name)):
            faults.append(f"{name}: {fault}")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(names)} texts read well on Windows: UTF-8, CR LF, no mojibake")
    return 0


if __name__ == "__main__":
    sys.exit(main())
