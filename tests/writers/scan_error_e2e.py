#!/usr/bin/python3
"""The command-line export of a scan that meets long channel paths and a
path the service cannot give: every channel is written, and a path that
fails is reported on standard error with exit code 3, the rows read before
it still written."""
import csv
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import Workspace, windows_path  # noqa: E402

NAME_KEEP = 254  # characters of a channel name the list keeps


def long_name(length):
    return "B/" + "x" * (length - 2)


class ScanErrorTest(unittest.TestCase):
    def setUp(self):
        self.ws = Workspace()

    def tearDown(self):
        self.ws.close()

    def write_state(self, rows):
        with open(self.ws.state, "w", encoding="utf-8", newline="\n") as f:
            f.write("name\trecords\tnextError\n")
            for name, error in rows:
                f.write("%s\t1\t%s\n" % (name, error))

    def names(self, data):
        records = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        return [r[0] for r in records[1:]]

    def test_long_paths_are_listed_cut_and_nothing_after_them_is_lost(self):
        for length in (4095, 4096, 5000, 70000):
            with self.subTest(length=length):
                self.write_state([("A/Op", ""), (long_name(length), ""), ("C/Op", "")])
                code, out = self.ws.run("/scomma", "", "/nosort")
                self.assertEqual(code, 0, self.ws.last_stderr)
                self.assertEqual(self.names(out), ["A/Op", long_name(length)[:NAME_KEEP], "C/Op"])
                self.assertEqual(self.ws.last_stderr, b"")

    def test_a_path_that_fails_is_reported_with_exit_code_3(self):
        self.write_state([("A/Op", ""), ("B/Op", "1359"), ("C/Op", "")])
        code, out = self.ws.run("/scomma", "", "/nosort")
        self.assertEqual(code, 3)
        self.assertEqual(self.names(out), ["A/Op"], "the rows before the failing path")
        lines = self.ws.last_stderr.decode("utf-8").splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("Error 1359: "), lines[0])
        self.assertTrue(self.ws.last_stderr.endswith(b"\r\n"))

    def test_the_file_is_written_too(self):
        self.write_state([("A/Op", ""), ("B/Op", "1359")])
        path = self.ws.out("partial.csv")
        code, _ = self.ws.run("/scomma", windows_path(path))
        self.assertEqual(code, 3)
        with open(path, "rb") as f:
            self.assertEqual(self.names(f.read()), ["A/Op"])
        self.assertTrue(self.ws.last_stderr.startswith(b"Error 1359: "))


if __name__ == "__main__":
    unittest.main(verbosity=2)
