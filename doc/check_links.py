#!/usr/bin/env python3
"""Every relative link of kelm's documents leads somewhere: README.md, README.ru.md and
every .md file under doc/.

    check_links.py REPOSITORY

A link ([text](target), ![picture](target), or a reference [name]: target) whose target
has no scheme names a file or a folder relative to the document that holds it, and its
#anchor, if any, one of the headings of the file it names (the document itself when the
target is only "#anchor") or one of its explicit anchors (<a id="..."> or <a name="...">).
A heading's anchor is made as GitHub makes it: its text without the marks of Markdown, in
lower case, every character that is not a letter, a digit, "-", "_" or a space dropped, and
the spaces made "-"; a heading met again gets "-1", "-2", ... Code blocks and inline code
are not read for links.

Each link that leads nowhere is named with its file and its line; the status is 1 when there
is one.
"""

import pathlib
import re
import sys

FENCE = re.compile(r"^ {0,3}(```|~~~)")
HEADING = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$")
INLINE_CODE = re.compile(r"(`+).+?\1")
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
EXPLICIT_ANCHOR = re.compile(r"<a\s+(?:[^>]*\s)?(?:id|name)\s*=\s*[\"']([^\"']+)[\"']", re.I)
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def slug(heading):
    """The anchor GitHub gives a heading's text."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link's text stays
    text = re.sub(r"<[^>]+>", "", text)
    text = text.replace("`", "").replace("*", "")
    text = re.sub(r"(?<!\w)_+|_+(?!\w)", "", text)  # emphasis marks, not a name's "_"
    text = text.strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def read(path):
    """The document's anchors, and its links as (line, target)."""
    anchors = set()
    seen = {}
    links = []
    fenced = False
    previous_blank = True
    in_block = False
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), start=1):
        blank = line.strip() == ""
        if FENCE.match(line):
            fenced = not fenced
            previous_blank = in_block = False
            continue
        if fenced:
            continue
        # An indented code block begins after a blank line (a list item's lines aside).
        in_block = line.startswith(("    ", "\t")) and (previous_blank or in_block) and not (
            line.lstrip().startswith(("- ", "* ", "|")))
        previous_blank = blank
        if in_block:
            continue
        anchors.update(EXPLICIT_ANCHOR.findall(line))
        heading = HEADING.match(line)
        if heading:
            base = slug(heading.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            anchors.add(base if count == 0 else f"{base}-{count}")
        text = INLINE_CODE.sub("", line)
        links += [(number, target) for target in LINK.findall(text)]
        reference = REFERENCE.match(text)
        if reference:
            links.append((number, reference.group(1)))
    return anchors, links


def documents(root):
    found = [root / "README.md", root / "README.ru.md"]
    found += sorted((root / "doc").rglob("*.md"))
    return [path for path in found if path.is_file()]


def check(root):
    faults = []
    cache = {}

    def anchors_of(path):
        if path not in cache:
            cache[path] = read(path)[0]
        return cache[path]

    for document in documents(root):
        name = document.relative_to(root).as_posix()
        for line, target in read(document)[1]:
            if not target or SCHEME.match(target):
                continue
            path_part, _, anchor = target.partition("#")
            destination = (document.parent / path_part).resolve() if path_part else document
            if not destination.exists():
                faults.append(f"{name}:{line}: the link {target} leads to no file")
            elif anchor and destination.suffix == ".md" and destination.is_file():
                if anchor not in anchors_of(destination):
                    faults.append(f"{name}:{line}: the link {target} leads to no heading of "
                                  f"{destination.name}")
    return faults


def main():
    if len(sys.argv) != 2:
        print("usage: check_links.py REPOSITORY", file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1]).resolve()
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"links that lead nowhere: {len(faults)}")
        return 1
    print(f"every link of {len(documents(root))} documents leads to its file and heading")
    return 0


if __name__ == "__main__":
    sys.exit(main())
