#!/usr/bin/env python3
"""scripts/check-includes on planted trees: a tree that keeps its table passes, and each kind
of broken rule fails, naming the file, the line and the rule.

    check_includes_test.py SCRIPT REPOSITORY
"""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = None
REPOSITORY = None

TABLE = textwrap.dedent(
    """\
    # A small house

    ## Who may include whom

    | Folder | Library | May include from |
    |---|---|---|
    | `base/` | `kelm_base` | — |
    | `upper/` | `kelm_upper` | `base/` |
    | `platform/` | `kelm_platform` | `base/` |
    | `platform/posix/` | `kelm_platform` | `platform/` |

    ## After the table
    """
)

BUILD = textwrap.dedent(
    """\
    kelm_layer(kelm_base SOURCES base/low.cpp)
    kelm_layer(kelm_upper USES kelm_base SOURCES upper/high.cpp)
    kelm_layer(kelm_platform USES kelm_base SOURCES platform/posix/file.cpp)
    """
)

# A tree that keeps the table: {path under src/: text}.
CLEAN = {
    "base/low.h": "#pragma once\n#include <string>\n",
    "base/low.cpp": '#include "base/low.h"\n',
    "upper/high.cpp": '#include "upper/high.h"\n#include "base/low.h"\n',
    "upper/high.h": "#pragma once\n",
    "platform/platform.h": '#pragma once\n#include "base/low.h"\n',
    "platform/posix/file.cpp": '#include <unistd.h>\n#include <sys/stat.h>\n#include "platform/platform.h"\n',
}


def run(root):
    result = subprocess.run(
        [sys.executable, SCRIPT, str(root)], capture_output=True, text=True, check=False
    )
    return result.returncode, result.stdout + result.stderr


def plant(root, files, table=TABLE, build=BUILD):
    (root / "doc").mkdir()
    (root / "doc" / "ARCHITECTURE.md").write_text(table, encoding="utf-8")
    (root / "src").mkdir()
    (root / "src" / "CMakeLists.txt").write_text(build, encoding="utf-8")
    for name, text in files.items():
        path = root / "src" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


class PlantedTreeTest(unittest.TestCase):
    def check(self, files, build=BUILD):
        with tempfile.TemporaryDirectory() as directory:
            root = pathlib.Path(directory)
            plant(root, files, build=build)
            return run(root)

    def test_a_tree_that_keeps_the_table_passes(self):
        status, output = self.check(CLEAN)
        self.assertEqual(status, 0, output)

    def test_each_broken_rule_fails_naming_the_file_the_line_and_the_rule(self):
        cases = [
            (
                "an include that runs back up",
                {"base/low.cpp": '#include "base/low.h"\n#include "upper/high.h"\n'},
                BUILD,
                'src/base/low.cpp:2: includes "upper/high.h", but base/ may include only '
                "nothing outside itself",
            ),
            (
                "an include of a folder the row leaves out",
                {"platform/posix/file.cpp": '#include "base/low.h"\n'},
                BUILD,
                'src/platform/posix/file.cpp:1: includes "base/low.h", but platform/posix/ '
                "may include only platform/",
            ),
            (
                "a folder without a row",
                {"stray/odd.cpp": '#include "base/low.h"\n'},
                BUILD,
                "src/stray/odd.cpp: its folder stray/ has no row",
            ),
            (
                "a header of the operating system outside the platform layer",
                {"upper/high.cpp": '#include "upper/high.h"\n\n#include <windows.h>\n'},
                BUILD,
                "src/upper/high.cpp:3: includes <windows.h>, a header of the operating system",
            ),
            (
                "a library that links what its row leaves out",
                {},
                BUILD.replace("kelm_base SOURCES base/low.cpp", "kelm_base USES kelm_upper SOURCES base/low.cpp"),
                "src/CMakeLists.txt:1: kelm_base links kelm_upper (upper/), but base/ may include "
                "only nothing outside itself",
            ),
        ]
        for name, changed, build, fault in cases:
            with self.subTest(name):
                status, output = self.check({**CLEAN, **changed}, build)
                self.assertEqual(status, 1, output)
                self.assertIn(fault, output)


class RepositoryTest(unittest.TestCase):
    """The repository's own tree with one include that runs back up planted in it."""

    def test_an_include_planted_in_a_copy_of_the_repository_is_named(self):
        with tempfile.TemporaryDirectory() as directory:
            root = pathlib.Path(directory)
            shutil.copytree(REPOSITORY / "src", root / "src")
            (root / "doc").mkdir()
            shutil.copy(REPOSITORY / "doc" / "ARCHITECTURE.md", root / "doc")
            self.assertEqual(run(root)[0], 0)
            assembly = root / "src" / "assembly" / "assembly.cpp"
            lines = assembly.read_text(encoding="utf-8").splitlines(keepends=True)
            lines.insert(1, '#include "run/command_line.h"\n')
            assembly.write_text("".join(lines), encoding="utf-8")
            status, output = run(root)
            self.assertEqual(status, 1, output)
            self.assertIn('src/assembly/assembly.cpp:2: includes "run/command_line.h", but '
                          "assembly/ may include only core/, output/, source/, translate/",
                          output)


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    REPOSITORY = pathlib.Path(sys.argv.pop(1))
    unittest.main()
