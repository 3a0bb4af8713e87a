#!/usr/bin/python3
"""The command-line export end to end: the program scans the stand-in
service's channels, writes every format, and real parsers read the files
back. The parsed values must be the channels' texts."""
import csv
import datetime
import io
import json
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import tmtest  # noqa: E402
from tmtest import (ARCH, CHANNELS, TITLES, WATCHER, WINE_RUN, Workspace, element_text,  # noqa: E402
                    expected_texts, full_set_only, html_cell, import_html5lib, strip_line_end, tag_name,
                    windows_path)

html5lib = import_html5lib()


class ExportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ws = Workspace()
        data = cls.ws.export("/sjson", "all.json", "/nosort")
        cls.json_bytes = data
        cls.rows = json.loads(data.decode("utf-16"))

    @classmethod
    def tearDownClass(cls):
        cls.ws.close()

    def test_json_holds_the_channel_texts(self):
        self.assertEqual(self.json_bytes[:2], b"\xff\xfe")
        self.assertEqual(len(self.rows), len(CHANNELS))
        for row in self.rows:
            self.assertEqual(list(row.keys()), TITLES)
        for row, expected in zip(self.rows, expected_texts()):
            for key, value in expected.items():
                self.assertEqual(row[key], value, key)

    @full_set_only
    def test_json_layout(self):
        text = self.json_bytes.decode("utf-16")
        self.assertTrue(text.startswith("[\r\n\r\n{\r\n\"Channel Name\":\"Alpha, comma\",\r\n"))
        self.assertEqual(text.count("\r\n}\r\n,\r\n{\r\n"), len(CHANNELS) - 1)
        self.assertTrue(text.endswith("\r\n}\r\n\r\n]\r\n"))

    @full_set_only
    def test_csv_parses_to_the_same_texts(self):
        data = self.ws.export("/scomma", "all.csv", "/nosort")
        self.assertEqual(data[:3], b"\xef\xbb\xbf")
        records = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        self.assertEqual(records[0], TITLES)
        self.assertEqual([dict(zip(TITLES, r)) for r in records[1:]], self.rows)

    @full_set_only
    def test_xml_parses_to_the_same_texts(self):
        data = self.ws.export("/sxml", "all.xml", "/nosort")
        root = ET.fromstring(data)
        self.assertEqual(root.tag, "event_channels_list")
        items = root.findall("item")
        self.assertEqual(len(items), len(self.rows))
        for item, row in zip(items, self.rows):
            self.assertEqual([child.tag for child in item], [tag_name(t) for t in TITLES])
            for child, title in zip(item, TITLES):
                self.assertEqual(child.text or "", row[title], title)

    @full_set_only
    def test_xml_in_ansi_keeps_every_character(self):
        self.ws.settings({"SaveFileEncoeding": 1})
        try:
            data = self.ws.export("/sxml", "ansi.xml", "/nosort")
        finally:
            self.ws.settings({})
        self.assertTrue(data.startswith(b'<?xml version="1.0" encoding="ISO-8859-1" ?>\r\n'))
        root = ET.fromstring(data)
        for item, row in zip(root.findall("item"), self.rows):
            for child, title in zip(item, TITLES):
                self.assertEqual(child.text or "", row[title], title)

    @full_set_only
    def test_html_horizontal_parses_to_the_same_texts(self):
        data = self.ws.export("/shtml", "all.html", "/nosort")
        doc = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)
        self.assertEqual(doc.find(".//title").text, "Event Channels List")
        self.assertEqual(doc.find(".//h3").text, "Event Channels List")
        table = doc.find(".//table")
        rows = list(table.iter("tr"))
        header = [strip_line_end(element_text(th)) for th in rows[0].findall("th")]
        self.assertEqual(header, TITLES)
        self.assertEqual(len(rows) - 1, len(self.rows))
        for tr, row in zip(rows[1:], self.rows):
            cells = [element_text(td) for td in tr.findall("td")]
            cells[-1] = strip_line_end(cells[-1])
            self.assertEqual(cells, [html_cell(row[t]) for t in TITLES])

    @full_set_only
    def test_html_vertical_parses_to_the_same_texts(self):
        data = self.ws.export("/sverhtml", "all_v.html", "/nosort")
        doc = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)
        tables = doc.findall(".//table")
        self.assertEqual(len(tables), len(self.rows))
        for table, row in zip(tables, self.rows):
            pairs = []
            for tr in table.iter("tr"):
                title_cell, value_cell = tr.findall("td")
                pairs.append((element_text(title_cell), strip_line_end(element_text(value_cell))))
            self.assertEqual(pairs, [(t, html_cell(row[t])) for t in TITLES])

    @full_set_only
    def test_plain_text_formats_of_a_plain_row(self):
        plain = self.rows[-1]
        self.assertEqual(plain["File Size"], "69,632")
        self.assertNotEqual(plain["File Modified Time"], "")
        values = [plain[t] for t in TITLES]
        tab = self.ws.export("/stab", "all.tab", "/nosort").decode("utf-16")
        self.assertTrue(tab.startswith("\t".join(TITLES) + "\t\r\n"))
        self.assertTrue(tab.endswith("\t".join(values) + "\t\r\n"))

        tabular = self.ws.export("/stabular", "all.txt", "/nosort").decode("utf-16")
        self.assertTrue(tabular.endswith("".join(v[:20].ljust(20) + " " for v in values) + "\r\n"))

        text = self.ws.export("/stext", "all.text", "/nosort").decode("utf-16")
        block = "=" * 50 + "\r\n" + "".join("%-18s: %s\r\n" % (t, v) for t, v in zip(TITLES, values)) + \
            "=" * 50 + "\r\n\r\n"
        self.assertTrue(text.endswith(block))
        self.assertEqual(text.count("=" * 50 + "\r\n"), 2 * len(CHANNELS))

    def test_standard_output_matches_the_file_byte_for_byte(self):
        switches = ["/stext", "/stab", "/stabular", "/scomma", "/shtml", "/sverhtml", "/sxml", "/sjson"]
        for switch in switches if ARCH == "x64" else ["/sjson"]:
            with self.subTest(switch=switch):
                if switch == "/sjson":
                    data = self.json_bytes
                else:
                    data = self.ws.export(switch, "file" + switch[2:], "/nosort")
                # The empty file name in the middle and as the very last argument.
                for args in ([switch, "", "/nosort"], ["/nosort", switch, ""]):
                    code, out = self.ws.run(*args)
                    self.assertEqual(code, 0, args)
                    self.assertEqual(out, data, args)

    @full_set_only
    def test_sorted_by_the_saved_key_unless_nosort(self):
        def fold(name):
            return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in name).encode("utf-16-be")

        rows = json.loads(self.ws.export("/sjson", "sorted.json").decode("utf-16"))
        names = [r["Channel Name"] for r in rows]
        self.assertEqual(names, sorted((c[0] for c in CHANNELS), key=fold))
        rows = json.loads(self.ws.export("/sjson", "desc.json", "/sort", "~Channel Name").decode("utf-16"))
        self.assertEqual([r["Channel Name"] for r in rows], list(reversed(names)))

    @full_set_only
    def test_hidden_columns_and_encoding_from_the_settings(self):
        # Only Enabled (position 0) and Channel Name (position 1) are visible.
        entries = [(0, i) for i in range(17)]
        entries[3] = (100, 0)
        entries[0] = (120, 1)
        blob = " ".join("%02X %02X %02X %02X" % (w & 0xFF, w >> 8, p & 0xFF, p >> 8) for w, p in entries)
        self.ws.settings({"Columns": blob, "SaveFileEncoeding": 3})
        try:
            data = self.ws.export("/scomma", "narrow.csv", "/nosort")
        finally:
            self.ws.settings({})
        records = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        self.assertEqual(records[0], ["Enabled", "Channel Name"])
        self.assertEqual(records[1:], [[r["Enabled"], r["Channel Name"]] for r in self.rows])


# Every column, in the list's order: titles stay those of the window.
ALL_TITLES = TITLES + ["Access", "Level", "Keywords", "Oldest Event", "Newest Event", "History", "Fill", "Baseline"]
PLAIN_HEADER = ["name", "enabled", "classic", "type", "retention", "autoBackup", "maxSize", "level", "records",
                "oldest", "fileSize", "fileModified", "oldestTime", "newestTime"]
# A full Security log of 20,480 KB and a disabled channel without a log file.
PLAIN_ROWS = [
    ("", "Security", {"enabled": "1", "type": "0", "retention": "1", "autoBackup": "1",
                      "maxSize": str(20480 * 1024), "level": "4", "records": "196608", "oldest": "3",
                      "fileSize": str(20971520), "fileModified": "2024-06-15T12:15:28Z", "oldestTime": "2024-06-15T12:12:28Z",
                      "newestTime": "2024-06-15T12:15:28Z"}),
    ("", "Empty/Operational", {"enabled": "0", "classic": "0", "retention": "0", "autoBackup": "0",
                               "maxSize": str(1028 * 1024), "records": "0", "oldest": "0", "fileSize": "-"}),
]
# Title: the plain value of each row, as JSON holds it; CSV and XML hold its text.
PLAIN_VALUES = [
    ("Channel Name", "Security", "Empty/Operational"),
    ("Enabled", True, False),
    ("Classic", False, False),
    ("Maximum Size", 20971520, 1052672),
    ("File Reached Maximum Size", True, False),
    ("AutoBackup Mode", True, False),
    ("Retention Mode", True, False),
    ("Events Count", 196608, 0),
    ("Oldest Record Number", 3, 0),
    # The file system's own time of creation: some ISO 8601 UTC time.
    ("File Created Time", re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$"), None),
    ("File Modified Time", "2024-06-15T12:15:28Z", None),
    ("File Size", 20971520, None),
    ("Level", 4, None),
    ("Oldest Event", "2024-06-15T12:12:28Z", None),
    ("Newest Event", "2024-06-15T12:15:28Z", None),
    ("History", 180, None),
    ("Fill", 100, None),
    ("Baseline", None, None),
]


def plain_text(value):
    """What CSV and XML hold for a JSON value."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def shown_as_plain(title, text):
    """The plain value of a cell as the window shows it (en-US, times in UTC):
    what /plain must give for it."""
    if text == "":
        return None
    if text in ("Yes", "No"):
        return text == "Yes"
    if text.endswith(" KB"):
        return int(text[:-3].replace(",", "")) * 1024
    if text.endswith(" %"):
        return int(text[:-2])
    if title == "History":
        days, _, clock = text.partition(" d ")
        hours, minutes = clock.split(":")
        return ((int(days) * 24 + int(hours)) * 60 + int(minutes)) * 60
    if title.endswith("Time") or title.endswith("Event"):
        return datetime.datetime.strptime(text, "%m/%d/%Y %I:%M:%S %p").strftime("%Y-%m-%dT%H:%M:%SZ")
    if text.replace(",", "").isdigit() and title not in ("Channel Name",):
        return int(text.replace(",", ""))
    return text


class PlainExports(unittest.TestCase):
    """/plain: numbers, booleans, ISO times and null that real parsers read as
    such, under the window's column titles."""

    @classmethod
    def setUpClass(cls):
        cls.ws = Workspace()
        with open(cls.ws.state, "w", encoding="utf-8", newline="\n") as f:
            f.write(tmtest.state_text(PLAIN_HEADER, PLAIN_ROWS))
        cls.ws.settings({"ShowTimeInGMT": 1})
        cls.columns = ["/columns", ",".join(str(i) for i in range(len(ALL_TITLES))), "/sort", "~Channel Name"]
        data = cls.ws.export("/sjson", "plain.json", "/plain", "/encoding", "utf8nobom", *cls.columns)
        cls.json_bytes = data
        cls.rows = json.loads(data)

    @classmethod
    def tearDownClass(cls):
        cls.ws.close()

    def test_json_holds_numbers_booleans_iso_times_and_null(self):
        self.assertEqual(self.json_bytes[:1], b"[")
        self.assertEqual([list(row) for row in self.rows], [ALL_TITLES, ALL_TITLES])
        for title, *values in PLAIN_VALUES:
            for row, value in zip(self.rows, values):
                with self.subTest(title=title, channel=row["Channel Name"]):
                    if isinstance(value, re.Pattern):
                        self.assertRegex(row[title], value)
                        continue
                    self.assertEqual(row[title], value)
                    self.assertIs(type(row[title]), type(value))

    def test_each_value_is_what_the_window_shows(self):
        shown = json.loads(self.ws.export("/sjson", "shown.json", *self.columns).decode("utf-16"))
        for plain, row in zip(self.rows, shown):
            for title in ALL_TITLES:
                if title in ("Channel Type", "Channel Isolation", "Publisher", "Filename", "Full Path", "Access",
                             "Keywords"):
                    self.assertEqual(plain[title], row[title] or None, title)
                else:
                    self.assertEqual(plain[title], shown_as_plain(title, row[title]), title)

    def test_csv_and_xml_hold_the_same_values_as_text(self):
        expected = [[plain_text(row[t]) for t in ALL_TITLES] for row in self.rows]
        data = self.ws.export("/scomma", "plain.csv", "/plain", *self.columns)
        records = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        self.assertEqual(records, [ALL_TITLES] + expected)
        root = ET.fromstring(self.ws.export("/sxml", "plain.xml", "/plain", *self.columns))
        self.assertEqual([[child.text or "" for child in item] for item in root.findall("item")], expected)
        self.assertEqual([child.tag for child in root.find("item")], [tag_name(t) for t in ALL_TITLES])

    def test_columns_and_sort_take_the_same_titles(self):
        data = self.ws.export("/sjson", "two.json", "/plain", "/columns", "Fill,File Size,Enabled",
                              "/sort", "~File Size")
        self.assertEqual(json.loads(data.decode("utf-16")),
                         [{"Fill": 100, "File Size": 20971520, "Enabled": True},
                          {"Fill": None, "File Size": None, "Enabled": False}])


class Utf8WithoutMark(unittest.TestCase):
    """/encoding utf8nobom: the bytes of utf8 without its mark, in every format."""

    @classmethod
    def setUpClass(cls):
        cls.ws = Workspace()

    @classmethod
    def tearDownClass(cls):
        cls.ws.close()

    def test_every_format_is_utf8_without_a_mark(self):
        switches = ["/stext", "/stab", "/stabular", "/scomma", "/shtml", "/sverhtml", "/sxml", "/sjson"]
        for switch in switches if ARCH == "x64" else ["/sjson", "/sxml"]:
            with self.subTest(switch=switch):
                marked = self.ws.export(switch, "marked" + switch[2:], "/nosort", "/encoding", "utf8")
                bare = self.ws.export(switch, "bare" + switch[2:], "/nosort", "/encoding", "utf8nobom")
                self.assertEqual(marked[:3], b"\xef\xbb\xbf")
                self.assertEqual(bare, marked[3:])
                bare.decode("utf-8")
                code, out = self.ws.run(switch, "", "/nosort", "/encoding", "UTF8NOBOM")
                self.assertEqual((code, out), (0, bare))
        # Readers that refuse a mark take it as it is.
        rows = json.loads(self.ws.export("/sjson", "bare.json", "/nosort", "/encoding", "utf8nobom"))
        self.assertEqual([r["Channel Name"] for r in rows], [c[0] for c in CHANNELS])
        self.assertEqual(ET.fromstring(self.ws.export("/sxml", "bare.xml", "/encoding", "utf8nobom")).tag,
                         "event_channels_list")


class NoItemsTest(unittest.TestCase):
    def setUp(self):
        self.ws = Workspace()
        self.ws.write_state([(n, p, f, 0) for n, p, f, _ in CHANNELS])
        self.ws.settings({"ShowOnlyEnabled": 1})

    def tearDown(self):
        self.ws.close()

    @full_set_only
    def test_headers_and_footers_only(self):
        self.assertEqual(self.ws.export("/sjson", "none.json"), b"\xff\xfe" + "[\r\n\r\n]\r\n".encode("utf-16-le"))
        self.assertEqual(self.ws.export("/scomma", "none.csv"), b"\xef\xbb\xbf" + ",".join(TITLES).encode() + b"\r\n")
        xml = self.ws.export("/sxml", "none.xml")
        self.assertEqual(xml.decode("utf-16"),
                         '<?xml version="1.0" ?>\r\n<event_channels_list>\r\n</event_channels_list>\r\n')
        self.assertEqual(len(ET.fromstring(xml)), 0)
        html = self.ws.export("/shtml", "none.html").decode("utf-16")
        self.assertTrue(html.endswith("<th>Full Path\r\n</table>\r\n\r\n</body></html>"))
        self.assertEqual(self.ws.export("/stext", "none.txt"), b"\xff\xfe")


class FailureTest(unittest.TestCase):
    def setUp(self):
        self.ws = Workspace()

    def tearDown(self):
        self.ws.close()

    def watch(self, *args, handles=True):
        cmd = [WINE_RUN, "--arch", ARCH, "--state", self.ws.state, "--", WATCHER]
        if not handles:
            cmd.append("--no-std-handles")
        cmd += [windows_path(self.ws.program)] + list(args)
        proc = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=300)
        self.stderr = proc.stderr.decode("utf-8")
        return proc.returncode, proc.stdout.decode("utf-8").splitlines()

    def test_file_that_cannot_be_created(self):
        # A script or scheduled task gets a line and an exit code, never a
        # box that waits for a click.
        path = windows_path(self.ws.out("missing")) + "\\out.txt"
        code, lines = self.watch("/stext", path)
        self.assertEqual(code, 2, lines)
        self.assertEqual([l for l in lines if l.startswith("box: ")], [])
        self.assertIn("exit: 2", lines)
        # The line names the file.
        self.assertRegex(self.stderr, r"^Cannot write %s: Error 3: .+\r\n$" % re.escape('"%s"' % path))

    def test_without_standard_error_the_box_tells(self):
        path = windows_path(self.ws.out("missing")) + "\\out.txt"
        code, lines = self.watch("/stext", path, handles=False)
        self.assertEqual(code, 2, lines)
        boxes = [l for l in lines if l.startswith("box: ")]
        self.assertEqual(len(boxes), 1, lines)
        self.assertTrue(boxes[0].startswith('box: Error | Cannot write "%s": Error 3: ' % path), boxes[0])

    @full_set_only
    def test_write_that_fails(self):
        # /dev/full takes the file's creation but refuses every write.
        code, lines = self.watch("/sjson", "Z:\\dev\\full")
        self.assertEqual(code, 2, lines)
        self.assertEqual([l for l in lines if l.startswith("box: ")], [])
        self.assertRegex(self.stderr, r'^Cannot write "Z:\\dev\\full": Error 112: .+\r\n$')

    @full_set_only
    def test_write_that_fails_with_no_items_to_write(self):
        # Only the byte-order mark, the header and the footer are written, and
        # they fail too.
        self.ws.write_state([(n, p, f, 0) for n, p, f, _ in CHANNELS])
        self.ws.settings({"ShowOnlyEnabled": 1})
        code, lines = self.watch("/sxml", "Z:\\dev\\full", handles=False)
        self.assertEqual(code, 2, lines)
        box = 'box: Error | Cannot write "Z:\\dev\\full": Error 112: '
        self.assertEqual(len([l for l in lines if l.startswith(box)]), 1, lines)

    @full_set_only
    def test_success_shows_no_box(self):
        code, lines = self.watch("/stext", windows_path(self.ws.out("fine.txt")))
        self.assertEqual(code, 0, lines)
        self.assertEqual([l for l in lines if l.startswith("box: ")], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
