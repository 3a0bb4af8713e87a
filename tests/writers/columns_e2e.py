#!/usr/bin/python3
"""/columns on the command line: the export writes the chosen columns in the
order given, by title or by column number, instead of the saved visible ones;
an unknown column is named on standard error, the exit code is 2 and no
file is written."""
import csv
import io
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import Workspace, windows_path  # noqa: E402


class ColumnsTest(unittest.TestCase):
    def setUp(self):
        self.ws = Workspace()
        with open(self.ws.state, "w", encoding="utf-8", newline="\n") as f:
            f.write("name\trecords\tlevel\n")
            f.write("Alpha/Operational\t7\t4\n")
            f.write("Bravo/Admin\t3\t2\n")

    def tearDown(self):
        self.ws.close()

    def csv_rows(self, data):
        return list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))

    def test_titles_and_numbers_pick_and_order_the_columns(self):
        cases = [
            ("Events Count,Channel Name", ["Events Count", "Channel Name"]),
            (" level , 0 ", ["Level", "Channel Name"]),  # a hidden column, by a part of its title
            ("0,0", ["Channel Name", "Channel Name"]),
            ("Oldest", ["Oldest Record Number"]),
            # The README's example.
            ("Channel Name,File Size,Maximum Size", ["Channel Name", "File Size", "Maximum Size"]),
        ]
        for spec, titles in cases:
            with self.subTest(spec=spec):
                code, out = self.ws.run("/scomma", "", "/columns", spec, "/sort", "Channel Name")
                self.assertEqual(code, 0, self.ws.last_stderr)
                rows = self.csv_rows(out)
                self.assertEqual(rows[0], titles)
                self.assertEqual(len(rows), 3)
                self.assertTrue(all(len(r) == len(titles) for r in rows))
        code, out = self.ws.run("/scomma", "", "/columns", "Events Count,Channel Name,Level", "/sort", "0")
        self.assertEqual(self.csv_rows(out)[1:], [["7", "Alpha/Operational", "4"], ["3", "Bravo/Admin", "2"]])

    def test_every_format_takes_the_chosen_columns(self):
        code, out = self.ws.run("/sjson", "", "/columns", "Level,Channel Name")
        self.assertEqual(code, 0, self.ws.last_stderr)
        items = json.loads(out.decode("utf-16" if out.startswith(b"\xff\xfe") else "utf-8-sig"))
        self.assertEqual([list(item.keys()) for item in items], [["Level", "Channel Name"]] * 2)

    def test_an_unknown_column_writes_nothing_and_exits_2(self):
        for spec, named in (("Channel Name,Bogus", "Bogus"), ("99", "99"), ("0,,1", ""), ("", "")):
            with self.subTest(spec=spec):
                path = self.ws.out("never.csv")
                code, out = self.ws.run("/scomma", windows_path(path), "/columns", spec)
                self.assertEqual(code, 2)
                self.assertFalse(os.path.exists(path), "no file for an unknown column")
                self.assertEqual(self.ws.last_stderr.decode("utf-8"), "Unknown column: \"%s\"\r\n" % named)


if __name__ == "__main__":
    unittest.main(verbosity=2)
