#!/usr/bin/env python3
"""The data tools that start the engine (mkpictures draws the chassis
pictures while the data tree is built) leave the building user's home as it
was: the engine's start-up makes its preference folder in a home of the
tool's own. Arguments: own_display.sh, mkpictures, the catalogue folder and
the data tree."""
import os
import subprocess
import sys
import tempfile
import unittest

OWN_DISPLAY, MKPICTURES, CATALOGUE, DATA = sys.argv[1:5]


class ToolsLeaveHome(unittest.TestCase):
    def test_chassis_pictures_write_nothing_into_the_home(self):
        with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as out:
            env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
            done = subprocess.run([OWN_DISPLAY, MKPICTURES, CATALOGUE, DATA, out], env=env,
                                  capture_output=True, text=True, timeout=300)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertNotIn("preferences directory", done.stdout)
            self.assertEqual(os.listdir(home), [])
            self.assertTrue(any(name.endswith(".ppm") for name in os.listdir(out)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
