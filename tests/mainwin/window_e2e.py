#!/usr/bin/python3
"""The program's window mode end to end: tallowmere.exe started through
tools/wine-run on a state file of its own, driven from outside by
window_driver.exe (keys and commands posted to the real window), closed,
and its exit code and settings file checked."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ARCH, BUILD, PROGRAM, WINE_RUN, resource_id, windows_path  # noqa: E402

DRIVER = os.path.join(BUILD, "tests", "mainwin", "window_driver.exe")
VK_F5 = 0x74
IDM_SHOW_GRID_LINES = resource_id("IDM_SHOW_GRID_LINES")


def write_state(path, names):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("name\tenabled\trecords\n")
        for name in names:
            f.write("%s\t1\t5\n" % name)
    # The stand-in notices a new state by its time stamp.
    later = time.time() + 2
    os.utime(path, (later, later))


class Session:
    """One run of the program under the driver."""

    def __init__(self, folder, state, *args):
        env = dict(os.environ)
        env.setdefault("LANG", "en_US.UTF-8")
        env.setdefault("TZ", "Europe/Berlin")
        self.proc = subprocess.Popen(
            [WINE_RUN, "--arch", ARCH, "--state", state, "--", DRIVER,
             windows_path(os.path.join(folder, "tallowmere.exe"))] + list(args),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        self.first = self.read()

    def read(self):
        line = self.proc.stdout.readline().decode("utf-8").rstrip("\n")
        if not line:
            raise AssertionError("the driver ended early (%s)" % self.proc.wait())
        return line

    def ask(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()
        return self.read()

    def status(self):
        return dict(part.split("=", 1) for part in self.ask("status").split("|"))

    def wait_for(self, predicate):
        # The window handles what was posted on its own time.
        for _ in range(300):
            status = self.status()
            if predicate(status):
                return status
            time.sleep(0.1)
        return status

    def close(self):
        answer = self.ask("close")
        self.proc.stdin.close()
        self.proc.wait(timeout=120)
        self.proc.stdout.close()
        return answer


class WindowMode(unittest.TestCase):
    def setUp(self):
        # Inside the build tree: wine-run installs that tree's stand-in.
        self.folder = tempfile.mkdtemp(prefix="e2e-", dir=os.path.dirname(DRIVER))
        shutil.copyfile(PROGRAM, os.path.join(self.folder, "tallowmere.exe"))
        self.state = os.path.join(self.folder, "state.tsv")
        write_state(self.state, ["Charlie", "Alpha", "Bravo"])

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def settings_file(self):
        return os.path.join(self.folder, "tallowmere.cfg")

    def test_window_lists_refreshes_and_saves_its_settings_at_exit(self):
        session = Session(self.folder, self.state)
        first = dict(part.split("=", 1) for part in session.first.split("|"))
        self.assertEqual(first["title"], "Tallowmere")
        self.assertEqual(first["status"], "3 item(s), 1 Selected")
        self.assertEqual(first["rows"], "3")
        self.assertEqual(first["visible"], "1")

        write_state(self.state, ["Charlie", "Alpha", "Bravo", "Delta"])
        self.assertEqual(session.ask("key %d" % VK_F5), "ok")
        self.assertEqual(session.wait_for(lambda s: s["rows"] == "4")["status"], "4 item(s), 1 Selected")

        self.assertEqual(session.ask("command %d" % IDM_SHOW_GRID_LINES), "ok")
        self.assertEqual(session.close(), "exit=0")
        with open(self.settings_file(), "rb") as f:
            text = f.read()
        if text.startswith(b"\xff\xfe"):
            text = text[2:].decode("utf-16-le")
        else:
            text = text.decode("latin-1")
        self.assertIn("ShowGridLines=1", text)
        self.assertIn("WinPos=2C 00 00 00", text)

    def test_nosaveload_leaves_no_settings_file(self):
        session = Session(self.folder, self.state, "/nosaveload")
        self.assertIn("rows=3", session.first)
        self.assertEqual(session.ask("command %d" % IDM_SHOW_GRID_LINES), "ok")
        self.assertEqual(session.close(), "exit=0")
        self.assertFalse(os.path.exists(self.settings_file()))

    def test_export_switch_without_file_opens_no_window(self):
        # A script's empty variable: the window would wait for someone who is not there.
        for args in (["/stext"], ["/nosaveload", "/stext"], ["/bogus"]):
            with self.subTest(args=args):
                proc = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", self.state, "--",
                                       os.path.join(self.folder, "tallowmere.exe")] + args,
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=120, cwd=self.folder)
                self.assertEqual((proc.returncode, proc.stdout), (2, b""))
                self.assertRegex(proc.stderr.decode("utf-8", "replace"), r"(Missing value after /stext|"
                                 r"Unknown switch: \"/bogus\")\r\n")
        self.assertFalse(os.path.exists(self.settings_file()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
