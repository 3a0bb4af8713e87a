#!/usr/bin/env python3
"""tools/wine-run --state creates the log files the state file describes.

Local files land inside the Wine prefix at their expanded path, a remote
computer's under dosdevices/unc/COMPUTER/X$ so that \\\\COMPUTER\\X$\\... resolves;
the file of a row without one (fileSize "-") is removed, and a computer
without a reachable share gets none; files the state does not describe are
left alone. The conformance test
program then checks the files from inside Wine and clears one through the share.
"""
import calendar
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ARCH, BUILD, WINE_RUN, dosdevices, find_ignoring_case as find, prefix_dir  # noqa: E402

TEST_EXE = os.path.join(BUILD, "tests", "evtsim", "evtsim_tests.exe")
REMOTE = "EvtSim-Runner"
PREFIX = prefix_dir()
DOSDEVICES = dosdevices()


def utc(text):
    return calendar.timegm(time.strptime(text, "%Y-%m-%dT%H:%M:%SZ"))


STATE = "\n".join([
    "# wine-run log files",
    "computer\tname\trecords\tfileSize\tfileModified\tlogFilePath",
    "\tEvtSimRunner-Default\t5\t200000\t2022-02-02T02:02:02Z\t",
    "\tEvtSimRunner/Slash\t5\t3000000000\t\t",
    "\tEvtSimRunner-NoFile\t1\t-\t\t",
    "\tEvtSimRunner-Custom\t1\t4096\t\t%ProgramData%\\\\EvtSimRunner\\\\Custom.evtx",
    REMOTE + "\tRemote-App\t9\t400000\t2021-01-01T00:00:00Z\t",
    REMOTE.upper() + "\tRemote-D\t9\t500000\t\tD:\\\\EventLogs\\\\Remote-D.evtx",
    "",
])

LOCAL_LOGS = ("drive_c", "windows", "system32", "winevt", "logs")


class WineRunLogFiles(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(TEST_EXE):
            self.skipTest("evtsim_tests.exe is not built")
        # Start from a prefix without this test's files.
        unc = find(DOSDEVICES, "unc")
        if unc:
            for entry in os.listdir(unc):
                if entry.lower() == REMOTE.lower():
                    shutil.rmtree(os.path.join(unc, entry))
        self.removeLocalFiles()
        # An undescribed file already on the remote share, in lower case.
        keep_dir = os.path.join(DOSDEVICES, "unc", REMOTE.lower(), "c$", "windows", "system32", "winevt", "logs")
        os.makedirs(keep_dir)
        self.keep = os.path.join(keep_dir, "Keep.evtx")
        with open(self.keep, "w") as f:
            f.write("keep")
        self.folder = tempfile.mkdtemp(prefix="evtsim-wine-run-", dir=BUILD)
        self.state = os.path.join(self.folder, "state.tsv")
        with open(self.state, "w") as f:
            f.write(STATE)

    def tearDown(self):
        if hasattr(self, "folder"):
            shutil.rmtree(self.folder, ignore_errors=True)
        self.removeLocalFiles()
        unc = find(DOSDEVICES, "unc", REMOTE)
        if unc:
            shutil.rmtree(unc)

    def removeLocalFiles(self):
        logs = find(PREFIX, *LOCAL_LOGS)
        if logs:
            for entry in os.listdir(logs):
                if entry.lower().startswith("evtsimrunner"):
                    os.remove(os.path.join(logs, entry))
        custom = find(PREFIX, "drive_c", "ProgramData", "EvtSimRunner")
        if custom:
            shutil.rmtree(custom)

    def test_files_are_made_and_reachable_from_wine(self):
        env = dict(os.environ, EVTSIM_RUNNER_REMOTE=REMOTE, EVTSIM_RUNNER_CLEAR="Remote-D")
        run = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", self.state, "--", TEST_EXE,
                              "--gtest_filter=RunnerLogFiles.*"],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900)
        output = run.stdout.decode("utf-8", "replace")
        self.assertEqual(run.returncode, 0, output)
        self.assertIn("[  PASSED  ] 2 tests", output)
        self.assertNotIn("SKIPPED", output)

        logs = find(PREFIX, *LOCAL_LOGS)
        self.assertIsNotNone(logs)
        default = find(logs, "EvtSimRunner-Default.evtx")
        self.assertIsNotNone(default)
        self.assertEqual(os.stat(default).st_size, 200000)
        self.assertEqual(int(os.stat(default).st_mtime), utc("2022-02-02T02:02:02Z"))
        slash = find(logs, "EvtSimRunner%4Slash.evtx")
        self.assertIsNotNone(slash)
        self.assertEqual(os.stat(slash).st_size, 3000000000)
        self.assertLess(os.stat(slash).st_blocks * 512, 3000000000, "made sparse")
        self.assertIsNone(find(logs, "EvtSimRunner-NoFile.evtx"))
        custom = find(PREFIX, "drive_c", "ProgramData", "EvtSimRunner", "Custom.evtx")
        self.assertIsNotNone(custom)
        self.assertEqual(os.stat(custom).st_size, 4096)

        # One folder for the computer however its name was written.
        unc = find(DOSDEVICES, "unc")
        self.assertEqual([e for e in os.listdir(unc) if e.lower() == REMOTE.lower()], [REMOTE.lower()])
        remote_app = find(unc, REMOTE, "C$", *LOCAL_LOGS[1:], "Remote-App.evtx")
        self.assertIsNotNone(remote_app)
        self.assertEqual(os.stat(remote_app).st_size, 400000)
        self.assertEqual(int(os.stat(remote_app).st_mtime), utc("2021-01-01T00:00:00Z"))
        remote_d = find(unc, REMOTE, "D$", "EventLogs", "Remote-D.evtx")
        self.assertIsNotNone(remote_d)
        self.assertEqual(os.stat(remote_d).st_size, 69632, "cleared through the share")
        with open(self.keep) as f:
            self.assertEqual(f.read(), "keep")

        with open(self.state) as f:
            rows = [line.split("\t") for line in f.read().split("\n")]
        remote_row = next(r for r in rows if len(r) > 1 and r[1] == "Remote-D")
        self.assertEqual(remote_row[2:4], ["0", "69632"])

    def test_a_second_run_keeps_other_files_and_remakes_described_ones(self):
        env = dict(os.environ)
        env.pop("EVTSIM_RUNNER_REMOTE", None)
        for _ in range(2):
            run = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", self.state, "--", TEST_EXE,
                                  "--gtest_filter=StandInBinding.*"],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900)
            self.assertEqual(run.returncode, 0, run.stdout.decode("utf-8", "replace"))
            remote_app = find(DOSDEVICES, "unc", REMOTE, "C$", *LOCAL_LOGS[1:], "Remote-App.evtx")
            self.assertEqual(os.stat(remote_app).st_size, 400000)
            # Shrink it: the next run sets the described size again.
            os.truncate(remote_app, 10)
        with open(self.keep) as f:
            self.assertEqual(f.read(), "keep")


    def test_the_state_is_the_whole_truth_about_log_files(self):
        # Files an earlier run left: a local row and a remote row that now have
        # none, and the files of a computer that now has no reachable share.
        no_share = REMOTE + "-NoShare"
        with open(self.state, "a") as f:
            f.write("".join([
                REMOTE + "\tRemote-Gone\t1\t-\t\t\n",
                no_share + "\tNoShare-App\t1\t4096\t\t\n",
                no_share + "\t*\n",
            ]))
        with open(self.state) as f:
            text = f.read()
        # The computer row needs its share column: put it in the header.
        text = text.replace("logFilePath\n", "logFilePath\tshare\n", 1).replace(no_share + "\t*\n", no_share + "\t*\t\t\t\t\t0\n")
        with open(self.state, "w") as f:
            f.write(text)
        logs = find(PREFIX, *LOCAL_LOGS)
        stale = [os.path.join(logs, "EvtSimRunner-NoFile.evtx"),
                 os.path.join(DOSDEVICES, "unc", REMOTE.lower(), "c$", *LOCAL_LOGS[1:], "REMOTE-GONE.evtx"),
                 os.path.join(DOSDEVICES, "unc", no_share, "C$", *LOCAL_LOGS[1:], "NoShare-App.evtx")]
        for path in stale:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("stale")
        run = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", self.state, "--", TEST_EXE,
                              "--gtest_filter=StandInBinding.*"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900)
        try:
            self.assertEqual(run.returncode, 0, run.stdout.decode("utf-8", "replace"))
            for path in stale:
                self.assertFalse(os.path.exists(path), path)
            # Described files are still made, and undescribed ones kept.
            self.assertIsNotNone(find(logs, "EvtSimRunner-Default.evtx"))
            self.assertIsNotNone(find(DOSDEVICES, "unc", REMOTE, "C$", *LOCAL_LOGS[1:], "Remote-App.evtx"))
            with open(self.keep) as f:
                self.assertEqual(f.read(), "keep")
        finally:
            shutil.rmtree(os.path.join(DOSDEVICES, "unc", no_share), ignore_errors=True)


class WineRunOptions(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([WINE_RUN] + list(args), capture_output=True, text=True, timeout=60)

    def test_help_is_shown_and_is_no_program(self):
        for option in ("--help", "-h"):
            with self.subTest(option=option):
                proc = self.run_tool(option)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertIn("--stop PREFIX", proc.stdout)
                self.assertEqual(proc.stderr, "")

    def test_stop_names_a_prefix_that_is_not_there(self):
        proc = self.run_tool("--stop", "wineprefix-no-such-one")
        self.assertNotEqual(proc.returncode, 0)
        self.assertIn("no prefix", proc.stderr)
        self.assertTrue(os.path.isdir(PREFIX), "the shared prefix is left alone")


class WineRunDesktop(unittest.TestCase):
    """The session's desktop outlives a program whose output is captured: it
    is started with no standard handles of any caller."""

    def desktops(self):
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmdline = f.read()
                with open("/proc/%s/environ" % pid, "rb") as f:
                    environ = f.read().split(b"\0")
            except OSError:
                continue
            if b"explorer.exe" in cmdline and b"/desktop" in cmdline and \
                    ("WINEPREFIX=" + PREFIX).encode() in environ:
                found.append(pid)
        return found

    def test_desktop_survives_captured_output(self):
        if not os.path.exists(TEST_EXE):
            self.skipTest("evtsim_tests.exe is not built")
        for _ in range(2):
            run = subprocess.run([WINE_RUN, "--arch", ARCH, "--", TEST_EXE, "--gtest_filter=StandInBinding.*"],
                                 stdin=subprocess.DEVNULL, capture_output=True, timeout=900)
            self.assertEqual(run.returncode, 0, run.stdout.decode("utf-8", "replace"))
        desktops = self.desktops()
        self.assertEqual(len(desktops), 1, desktops)
        # Not a caller's pipe: its standard handles lead nowhere.
        for fd in ("0", "1", "2"):
            try:
                target = os.readlink("/proc/%s/fd/%s" % (desktops[0], fd))
            except OSError:
                continue
            self.assertFalse(target.startswith("pipe:"), (fd, target))


if __name__ == "__main__":
    unittest.main(verbosity=2)
