#!/usr/bin/env python3
"""The windows' rules build without the engine and without the toolkit: their test programs need none of their
libraries. The window rules draw their skins headlessly, with Cairo and Pango.

    test_links.py RULES_TEST_PROGRAM WINDOWS_TEST_PROGRAM
"""
import subprocess
import sys
import unittest

ENGINE = ("libwebkit2gtk", "libjavascriptcoregtk", "libsoup")
TOOLKIT = ("libgtk-3", "libgdk-3", "libX11")


def needed(program):
    """The shared libraries `program` names as needed (its dynamic section), one per entry."""
    out = subprocess.run(["readelf", "-d", program], check=True, capture_output=True, text=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


class Links(unittest.TestCase):
    def check(self, program, forbidden):
        libraries = needed(program)
        # A program that reads as needing nothing would pass for the wrong reason.
        self.assertTrue(any(name.startswith("libglib-2.0") for name in libraries), libraries)
        for prefix in forbidden:
            self.assertEqual([name for name in libraries if name.startswith(prefix)], [], program)

    def test_the_pure_rules_need_neither_the_engine_nor_the_toolkit(self):
        self.check(sys.argv[1], ENGINE + TOOLKIT)

    def test_the_window_rules_need_neither_the_engine_nor_the_toolkit(self):
        self.check(sys.argv[2], ENGINE + TOOLKIT)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
