#!/usr/bin/python3
"""Start-up modes of the real program: "/deleteregkey" ends at once with
exit code 0 and touches no settings file; a list of computers without an
export opens the window on them, and with an export stays a run."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ARCH, BUILD, ROOT, WINE_RUN, windows_path  # noqa: E402

STATE = os.path.join(ROOT, "data", "demo-state.tsv")
DRIVER = os.path.join(BUILD, "tests", "mainwin", "window_driver.exe")


def settings_text(path):
    with open(path, "rb") as f:
        data = f.read()
    return data[2:].decode("utf-16-le") if data.startswith(b"\xff\xfe") else data.decode("latin-1")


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

    def drive_window(self, *args):
        """The window of args under the window driver: its first status line,
        and the driver's answer to closing it."""
        result = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", self.state, "--", DRIVER,
                                 windows_path(self.program)] + list(args),
                                input=b"close\n", capture_output=True, timeout=300, cwd=self.folder)
        lines = result.stdout.decode("utf-8").splitlines()
        self.assertEqual(len(lines), 2, (args, lines, result.returncode))
        return dict(part.split("=", 1) for part in lines[0].split("|")), lines[1]

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_a_list_of_computers_without_an_export_opens_the_window_on_it(self):
        fleet = self.write("fleet.txt", b"\xef\xbb\xbf# lab\r\nLAB1\r\n\\\\LAB2\r\n\r\nlab1\r\n")
        cfg = os.path.join(self.folder, "tallowmere.cfg")
        cases = (
            (["/computers", windows_path(fleet)], "2 computers", "LAB1,LAB2"),
            (["/computer", "SRV1", "/computer", "\\\\srv2"], "2 computers", "SRV1,srv2"),
            (["/computer", "SRV1", "/computer", "srv1"], "1 computer", "SRV1"),
            (["/computers", windows_path(fleet), "/computer", "SRV9"], "3 computers", "LAB1,LAB2,SRV9"),
            (["/nosaveload", "/computers", windows_path(fleet)], "2 computers", None),
        )
        for args, count, saved in cases:
            with self.subTest(args=args):
                if os.path.exists(cfg):
                    os.remove(cfg)
                status, closed = self.drive_window(*args)
                self.assertEqual(status["title"], "Tallowmere - " + count)
                self.assertEqual(status["visible"], "1")
                self.assertEqual(closed, "exit=0")
                if saved is None:
                    self.assertFalse(os.path.exists(cfg))
                else:
                    self.assertIn("RemoteComputers=%s\r\n" % saved, settings_text(cfg))

    def test_a_list_of_computers_with_an_export_or_one_computer_stays_a_run(self):
        fleet = self.write("fleet.txt", b".\n")
        empty = self.write("empty.txt", b"# none yet\n")
        too_long = self.write("long.txt", ("\n".join("SRV%05d" % i for i in range(4000))).encode())
        cases = (
            (["/computers", windows_path(fleet), "/scomma", "out.csv"], 0, r"^$"),
            (["/computer", ".", "/computer", ".", "/scomma", "out.csv"], 0, r"^$"),
            (["/computer", "SRV1"], 2, r"Nothing to do"),
            (["/computers", windows_path(empty)], 2, r"names no computer"),
            (["/computers", windows_path(self.folder + "/none.txt")], 2, r"Cannot read the list of computers"),
            (["/computers", windows_path(too_long)], 2, r"too long for the window: .* at most 32,767 characters"),
            (["/computers", windows_path(fleet), "/parallel", "4"], 2, r"Nothing to do"),
        )
        for args, code, stderr in cases:
            with self.subTest(args=args):
                out = os.path.join(self.folder, "out.csv")
                if os.path.exists(out):
                    os.remove(out)
                result = self.run_program(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertRegex(result.stderr.decode("utf-8", "replace"), stderr)
                self.assertEqual(os.path.exists(out), "/scomma" in args)


if __name__ == "__main__":
    unittest.main()
