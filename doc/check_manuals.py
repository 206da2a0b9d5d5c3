#!/usr/bin/env python3
"""Keeps each English document and its Russian twin in step (README.md and README.ru.md,
the manual doc/manual.md and doc/ru/manual.md), and each English manual page and its
Russian translation.

    check_manuals.py README.md README.ru.md [doc/manual.md doc/ru/manual.md ...]
    check_manuals.py --pages doc/kelm.1 doc/ru/kelm.1 [ENGLISH RUSSIAN ...]

Every section of an English document has its counterpart in its Russian twin, at the same
level and in the same order, and the other way round (SECTIONS pairs their headings; the
section ENGLISH_ONLY and its subsections are the maintainers' and have none). Each pair of
sections shows the same commands: the lines of their indented code blocks, trailing
comments removed, and the inline code that begins with a command (COMMANDS). Every link to
a heading of the document itself (#anchor) leads to one; check_links.py follows the links
between the files.

A manual page and its translation have the same sections (PAGE_SECTIONS pairs their
names), and each pair the same lines in its examples (.nf blocks, comments after ";" or in
parentheses aside) and the same bold item tags (.TP followed by .B or .BR: options,
statuses, kelm's messages), and tells of Windows (conditions on the register windows) in
the same sections.

Each fault is named with its file, its section and its line; the status is 1 when there is
one.
"""

import re
import sys
from dataclasses import dataclass, field

# (the English heading, the Russian heading): the README's, then the manual's, each in its
# document's order.
SECTIONS = [
    ("# kelm", "# kelm"),
    ("## Quick start", "## Быстрый старт"),
    ("## Installing", "## Установка"),
    ("## Windows", "## Windows"),
    ("## A short tour", "## Коротко о программах"),
    ("## Documents", "## Документы"),
    ("# The kelm manual", "# Руководство kelm"),
    ("## Contents", "## Содержание"),
    ("## Running kelm", "## Запуск kelm"),
    ("### Output names", "### Имена результатов"),
    ("### Files and failures", "### Файлы и сбои"),
    ("### Console messages", "### Сообщения на консоли"),
    ("## Checking a source with kelm-check", "## Проверка исходного текста: kelm-check"),
    ("### Building with make", "### Сборка с make"),
    ("## Laying out a source with kelm-fmt", "## Приведение исходного текста к виду: kelm-fmt"),
    ("## Editor support", "## Поддержка в редакторах"),
    ("## The language server, kelm-lsp", "## Языковой сервер kelm-lsp"),
    ("### VS Code", "### VS Code"),
    ("### Neovim", "### Neovim"),
    ("### Vim 9", "### Vim 9"),
    ("### Emacs (eglot)", "### Emacs (eglot)"),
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
    ("### Sharing a program", "### Как поделиться программой"),
    ("### Embedding it in a course page", "### Встраивание в страницу курса"),
    ("## What kelm guarantees", "## Что гарантирует kelm"),
]
ENGLISH_ONLY = "## For maintainers"

# Inline code whose first word is one of these, followed by more, shows a command.
COMMANDS = {
    "kelm", "kelm-check", "kelm.exe", "kelm-check.exe", "cmake", "cpack", "ctest", "sudo",
    "apt-get", "apt", "iconv", "od", "less", "tr", "cd", "cp", "man", "git", "code", "npm",
    "python3", "vim", ":set", ":edit", ":make", "chcp", "set", "type", "$env:Path", "kill",
    "ulimit", "scripts/fuzz", ".ci/windows", ".ci/web", "cmd",
}

# The manual pages' section names, English and Russian.
PAGE_SECTIONS = {
    "NAME": "ИМЯ", "SYNOPSIS": "ОБЗОР", "DESCRIPTION": "ОПИСАНИЕ", "OPTIONS": "ПАРАМЕТРЫ",
    "OUTPUT NAMES": "ИМЕНА РЕЗУЛЬТАТОВ", "SOURCE LANGUAGE": "ИСХОДНЫЙ ЯЗЫК",
    "DIAGNOSTICS": "ДИАГНОСТИКА", "EXIT STATUS": "КОД ЗАВЕРШЕНИЯ",
    "WARNINGS": "ПРЕДУПРЕЖДЕНИЯ", "ENVIRONMENT": "ОКРУЖЕНИЕ", "FILES": "ФАЙЛЫ",
    "NOTES": "ЗАМЕЧАНИЯ",
    "EXAMPLES": "ПРИМЕРЫ", "SEE ALSO": "СМОТРИТЕ ТАКЖЕ",
}

HEADING = re.compile(r"^(#{1,6}) +(.*?) *$")
FENCE = re.compile(r"^ {0,3}```")
INLINE_CODE = re.compile(r"(`+)(.+?)\1")
LINK_TO_HEADING = re.compile(r"\]\(#([^)\s]+)\)")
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
    links: list  # (line, anchor) of the links to the document's own headings


def slug(title):
    """The anchor of a heading, as GitHub makes it: lower case, no punctuation."""
    title = re.sub(r"[`*_]", "", title).strip().lower()
    return re.sub(r"[^\w\- ]", "", title).replace(" ", "-")


def read_manual(name):
    with open(name, encoding="utf-8") as file:
        lines = file.read().split("\n")
    sections = []
    links = []
    paragraph = []  # (line number, text) of the lines of the paragraph being read

    def end_paragraph():
        # Inline code and links may run across the paragraph's line ends.
        if paragraph and sections:
            text = " ".join(line for _, line in paragraph)
            first = paragraph[0][0]
            for match in INLINE_CODE.finditer(text):
                code = " ".join(match.group(2).split())
                words = code.split()
                if len(words) > 1 and words[0] in COMMANDS:
                    sections[-1].commands.setdefault(code, first)
            for match in LINK_TO_HEADING.finditer(text):
                links.append((first, match.group(1)))
        paragraph.clear()

    fenced = False
    previous_blank = True
    in_block = False
    for number, line in enumerate(lines, start=1):
        if FENCE.match(line):
            end_paragraph()
            fenced = not fenced
            previous_blank = False
            continue
        if fenced:
            continue
        heading = HEADING.match(line)
        if heading:
            end_paragraph()
            sections.append(Section(f"{heading.group(1)} {heading.group(2)}", number))
            previous_blank = in_block = False
            continue
        if line.startswith("    ") and (previous_blank or in_block):
            in_block = True
            if sections:
                command = TRAILING_COMMENT.sub("", line).strip()
                sections[-1].commands.setdefault(command, number)
        elif line.strip() == "":
            end_paragraph()
        else:
            in_block = False
            # A list item or a table row begins a paragraph of its own.
            if line.lstrip().startswith(("- ", "|")):
                end_paragraph()
            paragraph.append((number, line.strip()))
        previous_blank = line.strip() == ""
    end_paragraph()
    return Manual(name, sections, links)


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

    # The same order: the paired sections of the Russian twin, taken in the English order.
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
    for manual in (english, russian):
        for line, anchor in manual.links:
            if anchor not in anchors[manual.name]:
                faults.append(f"{manual.name}, line {line}: the link #{anchor} leads to no "
                              f"heading of {manual.name}")
    return faults


@dataclass
class PageSection:
    name: str
    line: int
    examples: dict = field(default_factory=dict)  # example line -> its line
    tags: dict = field(default_factory=dict)  # bold item tag -> its line
    windows: int = 0  # conditions on the register windows


PAGE_COMMENT = re.compile(r"(\s+;.*|\s{2,}\(.*\))$")


def read_page(name):
    with open(name, encoding="utf-8") as file:
        lines = file.read().split("\n")
    sections = []
    in_example = False
    after_tp = False
    for number, line in enumerate(lines, start=1):
        if line.startswith(".SH"):
            sections.append(PageSection(line[3:].strip().strip('"'), number))
            continue
        if not sections:
            continue
        section = sections[-1]
        section.windows += line.count("\\n[windows]")
        if line.startswith(".nf"):
            in_example = True
        elif line.startswith(".fi"):
            in_example = False
        elif in_example:
            # A line of an example, or the example of a condition (.ie/.el).
            text = re.sub(r"^\.(ie \\n\[windows\]|el) ", "", line)
            if not text.startswith("."):
                section.examples.setdefault(PAGE_COMMENT.sub("", text).strip(), number)
        elif after_tp and re.match(r"\.BR? ", line):
            section.tags.setdefault(line, number)
        after_tp = line.startswith(".TP")
    return sections


def check_pages(english_name, russian_name):
    faults = []
    english = {s.name: s for s in read_page(english_name)}
    russian = {s.name: s for s in read_page(russian_name)}
    to_english = {ru: en for en, ru in PAGE_SECTIONS.items()}
    for name, section in english.items():
        if PAGE_SECTIONS.get(name) not in russian:
            faults.append(f"{russian_name} lacks the section {PAGE_SECTIONS.get(name, '?')} "
                          f"of {english_name}'s {name} (line {section.line})")
    for name, section in russian.items():
        if to_english.get(name) not in english:
            faults.append(f"{english_name} lacks the section {to_english.get(name, '?')} of "
                          f"{russian_name}'s {name} (line {section.line})")
    for name, en_section in english.items():
        ru_section = russian.get(PAGE_SECTIONS.get(name))
        if ru_section is None:
            continue
        for kind in ("examples", "tags"):
            what = "example line" if kind == "examples" else "item"
            pairs = ((en_section, english_name, ru_section, russian_name),
                     (ru_section, russian_name, en_section, english_name))
            for first, first_name, second, second_name in pairs:
                for text, line in getattr(first, kind).items():
                    if text not in getattr(second, kind):
                        faults.append(f"{second_name}, section {second.name} (line "
                                      f"{second.line}), lacks the {what} \"{text}\" of "
                                      f"{first_name}, line {line}")
        if en_section.windows and not ru_section.windows:
            faults.append(f"{russian_name}, section {ru_section.name} (line {ru_section.line}), "
                          f"does not tell of Windows, as {english_name}'s {name} does")
        if ru_section.windows and not en_section.windows:
            faults.append(f"{english_name}, section {name} (line {en_section.line}), does not "
                          f"tell of Windows, as {russian_name}'s {ru_section.name} does")
    return faults


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--pages" and len(sys.argv) % 2 == 0:
        faults = []
        for english, russian in zip(sys.argv[2::2], sys.argv[3::2]):
            faults += check_pages(english, russian)
        for fault in faults:
            print(fault)
        if faults:
            print(f"{len(faults)} differences between the manual pages")
            return 1
        print("the manual pages are in step: the same sections, examples and items")
        return 0
    if len(sys.argv) < 3 or len(sys.argv) % 2 == 0:
        print("usage: check_manuals.py ENGLISH.md RUSSIAN.md [...]\n"
              "       check_manuals.py --pages ENGLISH.1 RUSSIAN.1 [...]", file=sys.stderr)
        return 2
    faults = []
    for english, russian in zip(sys.argv[1::2], sys.argv[2::2]):
        faults += check(read_manual(english), read_manual(russian))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} differences between the manuals")
        return 1
    print("the manuals are in step: the same sections and the same commands")
    return 0


if __name__ == "__main__":
    sys.exit(main())
