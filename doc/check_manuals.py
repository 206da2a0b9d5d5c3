#!/usr/bin/env python3
"""Keeps the English manual, README.md, and the Russian one, README.ru.md, in step.

    check_manuals.py README.md README.ru.md

Every user's section of README.md has its counterpart in README.ru.md, at the same level
and in the same order, and the other way round (SECTIONS pairs their headings; the section
ENGLISH_ONLY and its subsections are the maintainers' and have none). Each pair of sections
shows the same commands: the lines of their indented code blocks, trailing comments
removed, and the inline code that begins with a command (COMMANDS). Every link to a
heading (#anchor, README.md#anchor) leads to one. Each fault is named with its manual, its
section and its line; the status is 1 when there is one.
"""

import os
import re
import sys
from dataclasses import dataclass, field

# (README.md's heading, README.ru.md's heading), in the manuals' order.
SECTIONS = [
    ("# kelm", "# kelm"),
    ("## Quick start", "## Быстрый старт"),
    ("## Installing", "## Установка"),
    ("## Windows", "## Windows"),
    ("## Running kelm", "## Запуск kelm"),
    ("### Output names", "### Имена результатов"),
    ("### Files and failures", "### Файлы и сбои"),
    ("### Console messages", "### Сообщения на консоли"),
    ("## Checking a source with kelm-check", "## Проверка исходного текста: kelm-check"),
    ("## Editor support", "## Поддержка в редакторах"),
    ("## The source language", "## Исходный язык"),
    ("## The instruction set", "## Система команд"),
    ("## The outputs", "## Результаты"),
    ("### The image, prog.bin", "### Образ, prog.bin"),
    ("### The listing, prog.lst", "### Листинг, prog.lst"),
    ("### The error report, prog.err", "### Отчёт об ошибках, prog.err"),
    ("## Reading the outputs in editors and on UTF-8 terminals",
     "## Чтение результатов в редакторах и терминалах UTF-8"),
    ("## Common mistakes", "## Частые ошибки"),
    ("## Examples", "## Примеры"),
    ("## The playground", "## Песочница"),
    ("## What kelm guarantees", "## Что гарантирует kelm"),
]
ENGLISH_ONLY = "## For maintainers"

# Inline code whose first word is one of these, followed by more, shows a command.
COMMANDS = {
    "kelm", "kelm-check", "kelm.exe", "kelm-check.exe", "cmake", "cpack", "ctest", "sudo",
    "apt-get", "apt", "iconv", "od", "less", "tr", "cd", "cp", "man", "git", "code", "npm",
    "python3", "vim", ":set", ":edit", ":make", "chcp", "set", "type", "$env:Path", "kill",
    "ulimit", "scripts/fuzz", ".ci/windows", ".ci/web",
}

HEADING = re.compile(r"^(#{1,6}) +(.*?) *$")
FENCE = re.compile(r"^ {0,3}```")
INLINE_CODE = re.compile(r"(`+)(.+?)\1")
LINK_TO_HEADING = re.compile(r"\]\((README(?:\.ru)?\.md)?#([^)\s]+)\)")
TRAILING_COMMENT = re.compile(r"\s{2,}#\s.*$")


@dataclass
class Section:
    heading: str  # as written, with its #s
    line: int  # of the heading, counted from 1
    commands: dict = field(default_factory=dict)  # command -> its first line


@dataclass
class Manual:
    name: str
    sections: list
    links: list  # (line, file or None, anchor)


def slug(title):
    """The anchor of a heading, as GitHub makes it: lower case, no punctuation."""
    title = re.sub(r"[`*_]", "", title).strip().lower()
    return re.sub(r"[^\w\- ]", "", title).replace(" ", "-")


def read_manual(name):
    with open(name, encoding="utf-8") as file:
        lines = file.read().split("\n")
    sections = []
    links = []
    fenced = False
    previous_blank = True
    in_block = False
    for number, line in enumerate(lines, start=1):
        if FENCE.match(line):
            fenced = not fenced
            previous_blank = False
            continue
        if fenced:
            continue
        heading = HEADING.match(line)
        if heading:
            sections.append(Section(f"{heading.group(1)} {heading.group(2)}", number))
            previous_blank = in_block = False
            continue
        if not sections:
            continue
        commands = sections[-1].commands
        if line.startswith("    ") and (previous_blank or in_block):
            in_block = True
            command = TRAILING_COMMENT.sub("", line).strip()
            commands.setdefault(command, number)
        else:
            in_block = in_block and line.strip() == ""
            for match in INLINE_CODE.finditer(line):
                code = match.group(2).strip()
                words = code.split()
                if len(words) > 1 and words[0] in COMMANDS:
                    commands.setdefault(code, number)
            for match in LINK_TO_HEADING.finditer(line):
                links.append((number, match.group(1), match.group(2)))
        previous_blank = line.strip() == ""
    return Manual(os.path.basename(name), sections, links)


def users_sections(manual):
    """The sections of a manual without the maintainers' part."""
    kept = []
    skipping_level = None
    for section in manual.sections:
        level = len(section.heading) - len(section.heading.lstrip("#"))
        if skipping_level is not None and level > skipping_level:
            continue
        skipping_level = None
        if section.heading == ENGLISH_ONLY:
            skipping_level = level
            continue
        kept.append(section)
    return kept


def check(english, russian):
    faults = []
    to_russian = dict(SECTIONS)
    to_english = {ru: en for en, ru in SECTIONS}
    english_sections = users_sections(english)
    russian_sections = users_sections(russian)
    english_by_heading = {s.heading: s for s in english_sections}
    russian_by_heading = {s.heading: s for s in russian_sections}

    for section in english_sections:
        if section.heading not in to_russian:
            faults.append(
                f"{russian.name} lacks the section \"{section.heading}\" of {english.name} "
                f"(line {section.line}): translate it, and pair the two headings in SECTIONS "
                f"of doc/check_manuals.py")
        elif to_russian[section.heading] not in russian_by_heading:
            faults.append(
                f"{russian.name} lacks the section \"{to_russian[section.heading]}\", "
                f"the translation of \"{section.heading}\" ({english.name}, line "
                f"{section.line})")
    for section in russian_sections:
        if section.heading not in to_english:
            faults.append(
                f"{english.name} lacks the section \"{section.heading}\" of {russian.name} "
                f"(line {section.line}): add it, or pair the two headings in SECTIONS of "
                f"{sys.argv[0]}")
        elif to_english[section.heading] not in english_by_heading:
            faults.append(
                f"{english.name} lacks the section \"{to_english[section.heading]}\", the "
                f"original of \"{section.heading}\" ({russian.name}, line {section.line})")

    # The same order: the paired sections of README.ru.md, taken in README.md's order.
    english_order = [s.heading for s in english_sections if s.heading in to_russian and
                     to_russian[s.heading] in russian_by_heading]
    russian_order = [to_english[s.heading] for s in russian_sections
                     if s.heading in to_english and to_english[s.heading] in english_by_heading]
    for position, (expected, found) in enumerate(zip(english_order, russian_order)):
        if expected != found:
            faults.append(
                f"{russian.name}: the section \"{to_russian[found]}\" (line "
                f"{russian_by_heading[to_russian[found]].line}) stands where {english.name} "
                f"has \"{expected}\", whose translation is \"{to_russian[expected]}\"")
            break

    for en_heading, ru_heading in SECTIONS:
        if en_heading not in english_by_heading or ru_heading not in russian_by_heading:
            continue
        en_section = english_by_heading[en_heading]
        ru_section = russian_by_heading[ru_heading]
        for first, second in ((en_section, ru_section), (ru_section, en_section)):
            first_manual, second_manual = ((english, russian) if first is en_section
                                           else (russian, english))
            for command, line in first.commands.items():
                if command not in second.commands:
                    faults.append(
                        f"{second_manual.name}, section \"{second.heading}\" (line "
                        f"{second.line}), lacks the command `{command}` shown in "
                        f"{first_manual.name}, section \"{first.heading}\", line {line}")

    anchors = {manual.name: {slug(s.heading.lstrip("#")) for s in manual.sections}
               for manual in (english, russian)}
    by_file = {"README.md": english.name, "README.ru.md": russian.name}
    for manual in (english, russian):
        for line, target, anchor in manual.links:
            target_name = by_file.get(target, manual.name) if target else manual.name
            if anchor not in anchors[target_name]:
                faults.append(f"{manual.name}, line {line}: the link #{anchor} leads to no "
                              f"heading of {target_name}")
    return faults


def main():
    if len(sys.argv) != 3:
        print("usage: check_manuals.py README.md README.ru.md", file=sys.stderr)
        return 2
    faults = check(read_manual(sys.argv[1]), read_manual(sys.argv[2]))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} differences between the manuals")
        return 1
    print("the manuals are in step: the same sections and the same commands")
    return 0


if __name__ == "__main__":
    sys.exit(main())
