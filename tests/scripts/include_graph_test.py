#!/usr/bin/env python3
"""The include and link check (scripts/include-graph.py --check) over small trees of its own."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "include-graph.py")

ORDER = """# Architecture

<!-- the order of the libraries: scripts/include-graph.py reads the rows of this picture -->
```
top          src/top          the library above
  |
  v
low_lib      src/low/lib      the library below
  |
  v
platform/    the platform layers
```
"""


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as fh:
        fh.write(text)


def make_tree(root, low_includes="", low_links="", platform_include="", platform_links="",
              low_tests="ov_test(low_tests SOURCES LowTests.cpp DEPS low_lib basekit testing)\n"):
    write(root, "docs/architecture.md", ORDER)
    write(root, "src/top/CMakeLists.txt", "ov_subsystem(top\n    PUBLIC basekit low_lib)\n")
    write(root, "src/top/Top.h", '#include "low/lib/Low.h"\n')
    write(root, "src/low/lib/CMakeLists.txt", f"ov_subsystem(low_lib\n    PUBLIC basekit\n    PRIVATE {low_links})\n")
    write(root, "src/low/lib/Low.h", "#pragma once\n")
    write(root, "src/low/lib/inner/Low.cpp", f'#include "low/lib/Low.h"\n{low_includes}')
    write(root, "tests/low/lib/CMakeLists.txt", low_tests)
    write(root, "tests/top/CMakeLists.txt", "ov_test(top_tests SOURCES TopTests.cpp DEPS orvel_system)\n")
    write(root, "platform/basekit/Base.h", f"#pragma once\n{platform_include}")
    write(root, "platform/basekit/CMakeLists.txt", f"ov_library(basekit SOURCES ${{sources}} DEPS {platform_links})\n")
    write(root, "platform/testing/CMakeLists.txt", "ov_library(testing SOURCES ${sources} DEPS basekit)\n")
    write(root, "platform/testing/Aid.h", '#include "testing/Aid.h"\n')


def run(root, *args):
    done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--check", *args],
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class IncludeGraphCheck(unittest.TestCase):
    def test_offences_fail_and_are_named(self):
        cases = [
            # (what, tree, status, text the output must hold)
            ("downward only", {}, 0, "every include and link runs downward"),
            ("include climbs", {"low_includes": '#include "top/Top.h"\n'}, 1,
             "src/low/lib/inner/Low.cpp: top/Top.h"),
            ("link climbs", {"low_links": "top"}, 1, "src/low/lib/CMakeLists.txt: links top"),
            ("platform includes src", {"platform_include": '#include "top/Top.h"\n'}, 1,
             "platform/basekit/Base.h: top/Top.h (platform/ includes src/)"),
            ("program includes a test aid", {"low_includes": '#include "testing/Aid.h"\n'}, 1,
             "src/low/lib/inner/Low.cpp: testing/Aid.h (the program's code uses test aids"),
            ("a library's tests link the whole system",
             {"low_tests": "ov_test(low_tests SOURCES LowTests.cpp\n        DEPS orvel_system testing)\n"}, 1,
             "tests/low/lib/CMakeLists.txt: low_tests links orvel_system"),
            ("a library's tests link a library above", {"low_tests": "ov_test(low_tests SOURCES A.cpp DEPS top)\n"}, 1,
             "tests/low/lib/CMakeLists.txt: low_tests links top"),
            ("program links the test aids", {"platform_links": "testing"}, 1,
             "platform/basekit/CMakeLists.txt: links testing (the program's code uses test aids"),
        ]
        for what, tree, status, text in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                make_tree(root, **tree)
                code, out = run(root)
                self.assertEqual(code, status, out)
                self.assertIn(text, out)

    def test_a_circle_fails_and_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, low_includes='#include "top/Top.h"\n')
            code, out = run(root)
            self.assertEqual(code, 1, out)
            self.assertIn("2: low/lib top", out)

    def test_a_library_missing_from_the_order_fails(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root)
            write(root, "src/stray/CMakeLists.txt", "ov_subsystem(stray PUBLIC basekit)\n")
            code, out = run(root)
            self.assertEqual(code, 1, out)
            self.assertIn("src/stray has a CMakeLists.txt but no row in the order", out)

    def test_the_baseline_allows_only_what_it_lists_and_prunes_what_went(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, low_includes='#include "top/Top.h"\n', low_links="top")
            baseline = os.path.join(root, "upward.txt")
            write(root, "upward.txt", "# allowed\nsrc/low/lib/inner/Low.cpp: top/Top.h\n"
                  "src/low/lib/CMakeLists.txt: links top\n")
            code, out = run(root, "--baseline", baseline)
            self.assertEqual(code, 0, out)

            # A second upward include is new, and fails although its edge is allowed.
            write(root, "src/low/lib/More.cpp", '#include "top/Top.h"\n')
            code, out = run(root, "--baseline", baseline)
            self.assertEqual(code, 1, out)
            self.assertIn("not in the baseline: 1\n  low/lib -> top (1)\n    src/low/lib/More.cpp: top/Top.h\n", out)

            # Once the climbs are gone, the baseline's entries are named and pruned, the comment kept.
            os.remove(os.path.join(root, "src/low/lib/More.cpp"))
            make_tree(root)
            code, out = run(root, "--baseline", baseline, "--prune-baseline")
            self.assertEqual(code, 0, out)
            self.assertIn("2 no longer upward", out)
            with open(baseline, encoding="utf-8") as fh:
                self.assertEqual(fh.read(), "# allowed\n")


if __name__ == "__main__":
    unittest.main()
