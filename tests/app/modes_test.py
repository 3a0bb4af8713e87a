#!/usr/bin/python3
"""Start-up modes of the real program: "/deleteregkey" ends at once with
exit code 0 and touches no settings file."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ARCH, BUILD, ROOT, WINE_RUN  # noqa: E402

STATE = os.path.join(ROOT, "data", "demo-state.tsv")


class StartModes(unittest.TestCase):
    def setUp(self):
        # A copy of its own, so no settings file of another test is involved.
        self.folder = tempfile.mkdtemp(prefix="modes-", dir=BUILD)
        self.program = os.path.join(self.folder, "tallowmere.exe")
        shutil.copy(os.path.join(BUILD, "tallowmere.exe"), self.program)
        self.state = os.path.join(self.folder, "state.tsv")
        shutil.copy(STATE, self.state)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_program(self, *args):
        return subprocess.run([WINE_RUN, "--arch", ARCH, "--state", self.state, "--", self.program] + list(args),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120, cwd=self.folder)

    def test_deleteregkey_ends_at_once_without_settings(self):
        cfg = os.path.join(self.folder, "tallowmere.cfg")
        with open(cfg, "w") as f:
            f.write("[General]\nShowGridLines=1\n")
        before = open(cfg, "rb").read()
        for args in (["/deleteregkey"], ["/deleteregkey", "/scomma", "out.csv"], ["/DeleteRegKey"]):
            result = self.run_program(*args)
            self.assertEqual(result.returncode, 0, args)
            self.assertEqual(result.stdout, b"", args)
        self.assertEqual(open(cfg, "rb").read(), before)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "out.csv")))
        self.assertEqual(sorted(os.listdir(self.folder)), ["state.tsv", "tallowmere.cfg", "tallowmere.exe"])


if __name__ == "__main__":
    unittest.main()
