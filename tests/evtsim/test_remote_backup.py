#!/usr/bin/env python3
"""EvtClearLog with a target path for a remote session: the backup is written
on that computer, under dosdevices/unc/COMPUTER/X$, with the log's content;
an existing target (183) or a missing folder (3) leaves the log uncleared.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ARCH, BUILD, WINE_RUN, dosdevices, find_ignoring_case as find, prefix_dir  # noqa: E402

TEST_EXE = os.path.join(BUILD, "tests", "evtsim", "evtsim_tests.exe")
PREFIX = prefix_dir()
DOSDEVICES = dosdevices()

REMOTE = "EvtSim-Backup"
CONTENT = bytes(range(256)) * 16  # 4096 bytes, the log file's whole content

STATE = "\n".join([
    "computer\tname\trecords\toldest\tfileSize\tlogFilePath",
    REMOTE + "\tRemote-Kept\t5\t1\t4096\tD:\\\\EventLogs\\\\Kept.evtx",
    REMOTE + "\tRemote-Other\t7\t1\t4096\tD:\\\\EventLogs\\\\Other.evtx",
    REMOTE + "\tRemote-Empty\t3\t1\t-\tD:\\\\EventLogs\\\\Empty.evtx",
    "",
])


class RemoteBackup(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(TEST_EXE):
            self.skipTest("evtsim_tests.exe is not built")
        self.removeComputer()
        share = os.path.join(DOSDEVICES, "unc", REMOTE.lower())
        for folder in (("d$", "EventLogs"), ("d$", "Backups"), ("c$", "Backups")):
            os.makedirs(os.path.join(share, *folder))
        # The runner keeps a file of the described size as it is.
        for name in ("Kept.evtx", "Other.evtx"):
            with open(os.path.join(share, "d$", "EventLogs", name), "wb") as f:
                f.write(CONTENT if name == "Kept.evtx" else b"\x55" * 4096)
        # The target of the second case already exists.
        self.folder = tempfile.mkdtemp(prefix="evtsim-backup-", dir=BUILD)
        self.state = os.path.join(self.folder, "state.tsv")
        with open(self.state, "w") as f:
            f.write(STATE)

    def tearDown(self):
        if hasattr(self, "folder"):
            shutil.rmtree(self.folder, ignore_errors=True)
        self.removeComputer()

    def removeComputer(self):
        unc = find(DOSDEVICES, "unc", REMOTE)
        if unc:
            shutil.rmtree(unc)

    def test_backup_lands_on_the_remote_share(self):
        local_d = find(PREFIX, "drive_d", "Backups", "Kept.evtx")
        env = dict(os.environ, EVTSIM_BACKUP_REMOTE=REMOTE)
        run = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", self.state, "--", TEST_EXE,
                              "--gtest_filter=RunnerBackup.*"],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900)
        output = run.stdout.decode("utf-8", "replace")
        self.assertEqual(run.returncode, 0, output)
        self.assertIn("[  PASSED  ] 1 test", output)
        self.assertNotIn("SKIPPED", output)

        share = find(DOSDEVICES, "unc", REMOTE)
        backup = find(share, "D$", "Backups", "Kept.evtx")
        self.assertIsNotNone(backup, "the backup is on the remote computer's D$ share")
        with open(backup, "rb") as f:
            self.assertEqual(f.read(), CONTENT, "the backup holds the log's content")
        self.assertEqual(os.path.getsize(find(share, "D$", "EventLogs", "Kept.evtx")), 69632)
        with open(find(share, "D$", "EventLogs", "Other.evtx"), "rb") as f:
            self.assertEqual(f.read(), b"\x55" * 4096, "a failed backup leaves the log as it was")
        self.assertIsNone(find(share, "D$", "NoSuchFolder"))
        empty = find(share, "C$", "Backups", "Empty.evtx")
        self.assertIsNotNone(empty, "a log without a file backs up as an empty file")
        self.assertEqual(os.path.getsize(empty), 0)
        self.assertEqual(find(PREFIX, "drive_d", "Backups", "Kept.evtx"), local_d,
                         "nothing is written on this computer")

        with open(self.state) as f:
            rows = {r[1]: r for r in (line.split("\t") for line in f.read().split("\n")) if len(r) > 2}
        self.assertEqual(rows["Remote-Kept"][2:5], ["0", "0", "69632"])
        self.assertEqual(rows["Remote-Other"][2:5], ["7", "1", "4096"])


if __name__ == "__main__":
    unittest.main()
