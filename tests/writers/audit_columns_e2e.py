#!/usr/bin/python3
"""Access, Level and Keywords in the command-line exports: hidden unless the
settings show them (so default exports and older settings files keep their
17 columns), and, once shown, read back by real parsers with the service's
values, sorted as text, number and unsigned number."""
import csv
import io
import json
import os
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import tmtest  # noqa: E402

html5lib = tmtest.import_html5lib()

APPLICATION_SDDL = ("O:BAG:SYD:(A;;0xf0007;;;SY)(A;;0x7;;;BA)(A;;0x7;;;SO)(A;;0x3;;;IU)(A;;0x3;;;SU)"
                    "(A;;0x3;;;S-1-5-3)(A;;0x3;;;S-1-5-33)(A;;0x1;;;S-1-5-32-573)")
SECURITY_SDDL = "O:BAG:SYD:(A;;0xf0005;;;SY)(A;;0x5;;;BA)(A;;0x1;;;S-1-5-32-573)"
SYSTEM_SDDL = ("O:BAG:SYD:(A;;0xf0007;;;SY)(A;;0x7;;;BA)(A;;0x3;;;BO)(A;;0x5;;;SO)(A;;0x1;;;IU)"
               "(A;;0x3;;;SU)(A;;0x1;;;S-1-5-3)(A;;0x2;;;S-1-5-33)(A;;0x1;;;S-1-5-32-573)")

# (name, access, level, keywords as the state gives them, expected Level, expected Keywords)
CHANNELS = [
    ("Application", APPLICATION_SDDL, "", "", "", ""),
    ("Microsoft-Windows-Kernel-PnP/Configuration", APPLICATION_SDDL, "4", "0x8000000000000000",
     "4", "0x8000000000000000"),
    ("Microsoft-Windows-PowerShell/Operational", SYSTEM_SDDL, "5", "0", "5", "0x0000000000000000"),
    ("Microsoft-Windows-TaskScheduler/Operational", SYSTEM_SDDL, "10", "9223372036854775809",
     "10", "0x8000000000000001"),
    ("Security", SECURITY_SDDL, "0", "0xffffffffffffffff", "0", "0xFFFFFFFFFFFFFFFF"),
    ("System", SYSTEM_SDDL, "2", "0x0000000000000100", "2", "0x0000000000000100"),
]
NEW_TITLES = ["Access", "Level", "Keywords"]


def columns_value(entries):
    return " ".join("%02X %02X %02X %02X" % (w & 0xFF, w >> 8, p & 0xFF, p >> 8) for w, p in entries)


class Workspace(tmtest.Workspace):
    def write_state(self, channels):
        with open(self.state, "w", encoding="utf-8", newline="\n") as f:
            f.write("name\taccess\tlevel\tkeywords\trecords\n")
            if channels is tmtest.CHANNELS:
                channels = CHANNELS
            for name, access, level, keywords, _, _ in channels:
                f.write("\t".join([name, access, level, keywords, "1"]) + "\n")


def expected_rows():
    return [{"Channel Name": c[0], "Access": c[1], "Level": c[4], "Keywords": c[5]} for c in CHANNELS]


class AuditColumnsExport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ws = Workspace()

    @classmethod
    def tearDownClass(cls):
        cls.ws.close()

    def tearDown(self):
        self.ws.settings({})

    def show_all(self):
        # Every column visible in its own place; the new three as the user shows them.
        self.ws.settings({"Columns": columns_value([(100, i) for i in range(20)])})

    def test_default_export_keeps_the_seventeen_columns(self):
        rows = json.loads(self.ws.export("/sjson", "default.json", "/nosort").decode("utf-16"))
        self.assertEqual(len(rows), len(CHANNELS))
        for row in rows:
            self.assertEqual(list(row.keys()), tmtest.TITLES)

    def test_an_older_settings_file_keeps_its_columns(self):
        entries = [(90, 16 - i) for i in range(17)]
        self.ws.settings({"Columns": columns_value(entries)})
        data = self.ws.export("/scomma", "old.csv", "/nosort")
        records = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        self.assertEqual(records[0], list(reversed(tmtest.TITLES)))

    def test_json_and_csv_hold_the_service_values(self):
        self.show_all()
        rows = json.loads(self.ws.export("/sjson", "all.json", "/nosort").decode("utf-16"))
        self.assertEqual(list(rows[0].keys()), tmtest.TITLES + NEW_TITLES)
        self.assertEqual([{k: r[k] for k in ["Channel Name"] + NEW_TITLES} for r in rows], expected_rows())
        data = self.ws.export("/scomma", "all.csv", "/nosort")
        records = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        self.assertEqual(records[0], tmtest.TITLES + NEW_TITLES)
        self.assertEqual([dict(zip(records[0], r)) for r in records[1:]], rows)

    def test_xml_tags_of_the_new_columns(self):
        self.show_all()
        root = ET.fromstring(self.ws.export("/sxml", "all.xml", "/nosort"))
        items = root.findall("item")
        self.assertEqual(len(items), len(CHANNELS))
        for item, expected in zip(items, expected_rows()):
            self.assertEqual([child.tag for child in item][-3:], ["access", "level", "keywords"])
            self.assertEqual(item.findtext("access"), expected["Access"])
            self.assertEqual(item.findtext("level") or "", expected["Level"])
            self.assertEqual(item.findtext("keywords") or "", expected["Keywords"])

    def test_the_other_formats_hold_the_same_rows(self):
        # The JSON rows (checked above) are the reference for every other format.
        self.show_all()
        titles = tmtest.TITLES + NEW_TITLES
        rows = json.loads(self.ws.export("/sjson", "reference.json", "/nosort").decode("utf-16"))
        self.assertEqual([{k: r[k] for k in ["Channel Name"] + NEW_TITLES} for r in rows], expected_rows())
        in_html = [{t: tmtest.html_cell(r[t]) for t in titles} for r in rows]

        lines = self.ws.export("/stab", "all.tab", "/nosort").decode("utf-16").split("\r\n")[:-1]
        cells = [line[:-1].split("\t") for line in lines]  # every line ends with a tab
        self.assertEqual(cells[0], titles)
        self.assertEqual([dict(zip(titles, c)) for c in cells[1:]], rows, "tab")

        tabular = self.ws.export("/stabular", "all.txt", "/nosort").decode("utf-16")
        self.assertEqual(tabular.split("\r\n")[:-1],
                         ["".join(r[t][:20].ljust(20) + " " for t in titles) for r in rows], "tabular")

        text = self.ws.export("/stext", "all.text", "/nosort").decode("utf-16")
        blocks = [b for b in text.split("=" * 50 + "\r\n") if b.strip()]
        self.assertEqual(blocks, ["".join("%-18s: %s\r\n" % (t, r[t]) for t in titles) for r in rows], "text")

        doc = html5lib.parse(self.ws.export("/shtml", "all.html", "/nosort"), treebuilder="etree",
                                 namespaceHTMLElements=False)
        trs = list(doc.find(".//table").iter("tr"))
        self.assertEqual([tmtest.strip_line_end(tmtest.element_text(th)) for th in trs[0].findall("th")], titles)
        found = []
        for tr in trs[1:]:
            cells = [tmtest.element_text(td) for td in tr.findall("td")]
            cells[-1] = tmtest.strip_line_end(cells[-1])
            found.append(dict(zip(titles, cells)))
        self.assertEqual(found, in_html, "html")

        doc = html5lib.parse(self.ws.export("/sverhtml", "all_v.html", "/nosort"), treebuilder="etree",
                                 namespaceHTMLElements=False)
        found = []
        for table in doc.findall(".//table"):
            pairs = [(tmtest.element_text(title), tmtest.strip_line_end(tmtest.element_text(value)))
                     for title, value in (tr.findall("td") for tr in table.iter("tr"))]
            self.assertEqual([t for t, _ in pairs], titles)
            found.append(dict(pairs))
        self.assertEqual(found, in_html, "vertical html")

    def test_sorted_by_level_as_a_number_and_keywords_as_an_unsigned_number(self):
        self.show_all()
        cases = [
            ("Level", ["Application", "Security", "System", "Microsoft-Windows-Kernel-PnP/Configuration",
                       "Microsoft-Windows-PowerShell/Operational", "Microsoft-Windows-TaskScheduler/Operational"]),
            ("Keywords", ["Application", "Microsoft-Windows-PowerShell/Operational", "System",
                          "Microsoft-Windows-Kernel-PnP/Configuration",
                          "Microsoft-Windows-TaskScheduler/Operational", "Security"]),
        ]
        for column, names in cases:
            rows = json.loads(self.ws.export("/sjson", column + ".json", "/sort", column).decode("utf-16"))
            self.assertEqual([r["Channel Name"] for r in rows], names, column)
        rows = json.loads(self.ws.export("/sjson", "access.json", "/sort", "Access", "/sort", "Channel Name")
                          .decode("utf-16"))
        def fold(text):
            return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text).encode("utf-16-be")
        by_access = sorted(expected_rows(), key=lambda r: (fold(r["Access"]), fold(r["Channel Name"])))
        self.assertEqual([r["Channel Name"] for r in rows], [r["Channel Name"] for r in by_access])


if __name__ == "__main__":
    unittest.main()
