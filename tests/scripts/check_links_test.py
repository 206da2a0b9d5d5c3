#!/usr/bin/env python3
"""doc/check_links.py on planted trees: a tree whose links all land passes, and each kind of
link that leads nowhere fails, naming the file and the line.

    check_links_test.py SCRIPT
"""

import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = None

# A tree whose every link lands: {path: text}.
CLEAN = {
    "README.md": textwrap.dedent(
        """\
        # kelm

        [Русский](README.ru.md) · [the manual](doc/manual.md) · [the table](doc/manual.md#the-instruction-set)
        Ask [the server](doc/manual.md#the-language-server-kelm-lsp) or
        [Emacs](doc/manual.md#emacs-eglot), see [the image](doc/manual.md#the-image-progbin),
        [again](doc/manual.md#examples-1), [a name](doc/manual.md#derived_files),
        [a mark](doc/manual.md#marked), [below](#quick-start), [outside](https://example.org/x#y).

        ## Quick start

            cmake [not a link](nowhere.md)

        `[not a link either](nowhere.md)`

        ```
        [nor this](nowhere.md)
        ```
        """
    ),
    "README.ru.md": textwrap.dedent(
        """\
        # kelm

        [Руководство](doc/ru/manual.md#запуск-kelm), [пример](examples/first.asm).

        [список]: doc/ru/manual.md#чтение-результатов-в-редакторах-и-терминалах-utf-8
        """
    ),
    "doc/manual.md": textwrap.dedent(
        """\
        # The kelm manual

        [Back](../README.md#quick-start) · ![A picture](../web/shot.png)

        ## The instruction set
        ## The language server, kelm-lsp
        ### Emacs (eglot)
        ### The image, `prog.bin`
        ## Examples
        ## Examples
        ## derived_files
        <a id="marked"></a>
        """
    ),
    "doc/ru/manual.md": textwrap.dedent(
        """\
        # Руководство kelm

        [English](../manual.md) · [README](../../README.ru.md)

        ## Запуск kelm
        ## Чтение результатов в редакторах и терминалах UTF-8
        """
    ),
    "web/shot.png": "",
    "examples/first.asm": "",
}


def run(root):
    result = subprocess.run(
        [sys.executable, SCRIPT, str(root)], capture_output=True, text=True, check=False
    )
    return result.returncode, result.stdout + result.stderr


def plant(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


class PlantedTreeTest(unittest.TestCase):
    def check(self, files):
        with tempfile.TemporaryDirectory() as directory:
            root = pathlib.Path(directory)
            plant(root, files)
            return run(root)

    def test_a_tree_whose_links_land_passes(self):
        status, output = self.check(CLEAN)
        self.assertEqual(status, 0, output)

    def test_each_broken_link_is_named_with_its_file_and_line(self):
        # (what is broken, the file, the text appended to it, the fault's words)
        cases = [
            ("a missing file", "README.md", "[gone](doc/gone.md)", "leads to no file"),
            ("a missing picture", "doc/manual.md", "![gone](web/shot.png)", "leads to no file"),
            ("a path from the wrong folder", "doc/ru/manual.md", "[up](../README.md)",
             "leads to no file"),
            ("another file's missing heading", "README.md", "[x](doc/manual.md#the-outputs)",
             "leads to no heading of manual.md"),
            ("its own missing heading", "doc/manual.md", "[x](#installing)",
             "leads to no heading of manual.md"),
            ("punctuation kept", "README.md", "[x](doc/manual.md#the-image-prog.bin)",
             "leads to no heading"),
            ("a name's underscore dropped", "README.md", "[x](doc/manual.md#derivedfiles)",
             "leads to no heading"),
            ("a third heading of two", "README.md", "[x](doc/manual.md#examples-2)",
             "leads to no heading"),
            ("a Cyrillic heading in the wrong case", "README.ru.md",
             "[x](doc/ru/manual.md#Запуск-kelm)", "leads to no heading"),
            ("a reference to a missing heading", "README.ru.md",
             "[битая]: doc/ru/manual.md#нет-такого", "leads to no heading"),
        ]
        for what, name, line, fault in cases:
            with self.subTest(what):
                files = dict(CLEAN)
                files[name] = files[name] + "\n" + line + "\n"
                number = files[name].count("\n")
                status, output = self.check(files)
                self.assertEqual(status, 1, output)
                self.assertIn(f"{name}:{number}: the link", output)
                self.assertIn(fault, output)
                self.assertIn("links that lead nowhere: 1", output)


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
