#!/usr/bin/python3
"""Baselines on the command line end to end, against the stand-in service:
/baseline FILE /whatif lists exactly what differs and what is missing, the
same without /whatif makes those changes and a second look finds nothing,
a computer that refuses changes is exit code 3, /savebaseline from one
computer applied to another leaves both alike, a broken file changes
nothing, and the shipped baselines parse."""
import csv
import html.parser
import io
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import tmtest  # noqa: E402
from tmtest import ARCH, ROOT, WINE_RUN, Workspace, windows_path  # noqa: E402

# Names of this test's own, apart from those of the other tests in the prefix.
GOLD = "TmBase-Gold"
DRIFT = "TmBase-Drift"
DENIED = "TmBase-Denied"

HEADER = ["computer", "name", "enabled", "type", "retention", "autoBackup", "maxSize", "access", "setError",
          "denyChanges", "records", "fileSize", "oldestTime", "newestTime"]
DEFAULTS = {"enabled": "1", "type": "1", "retention": "0", "autoBackup": "0", "maxSize": "1052672", "access": ""}
SETTINGS = ("enabled", "retention", "autoBackup", "maxSize", "access")
SDDL = "O:BAG:SYD:(A;;0x7;;;BA)(A;;0x2;;;AU)"
KB = 1024

ROWS = [
    (GOLD, "*", {}),
    (GOLD, "Application", {"type": "0", "maxSize": str(32768 * KB)}),
    (GOLD, "Security", {"type": "0", "maxSize": str(196608 * KB), "retention": "1", "autoBackup": "1",
                        "access": SDDL}),
    (GOLD, "System", {"type": "0", "maxSize": str(40960 * KB), "retention": "1"}),
    (GOLD, "Microsoft-Alpha/Operational", {"enabled": "0", "maxSize": str(4096 * KB)}),
    (GOLD, "Microsoft-Alpha/Debug", {"type": "3", "enabled": "0", "maxSize": str(1024 * KB)}),
    (DRIFT, "*", {}),
    (DRIFT, "Application", {"type": "0", "maxSize": str(20480 * KB)}),
    # 2,048 KB of events a day: 90 days need 230,400 KB.
    (DRIFT, "Security", {"type": "0", "maxSize": str(196608 * KB), "records": "9000", "fileSize": str(20480 * KB),
                         "oldestTime": "2026-12-04T12:00:00Z", "newestTime": "2026-12-14T12:00:00Z"}),
    (DRIFT, "System", {"type": "0", "maxSize": str(20480 * KB), "retention": "0", "autoBackup": "1"}),
    (DRIFT, "Microsoft-Alpha/Operational", {"enabled": "1"}),
    (DRIFT, "Microsoft-Alpha/Debug", {"type": "3", "enabled": "1", "maxSize": str(8192 * KB)}),
    (DRIFT, "Microsoft-Bravo/Operational", {}),
    (DENIED, "*", {"denyChanges": "1"}),
    (DENIED, "Application", {"type": "0"}),
]

# What DRIFT lacks of it: sizes at least, exactly and at most, each mode,
# access, enable and disable; the Debug channel is disabled before its size
# changes, as the service takes no other order.
BASELINE = """\ufeff; the test's baseline
[Application]
MaxSize = >=32768
Retention = overwrite

[Security]
MaxSize = >=196608
Retention = archive
Access = %s

# exactly, and keep
[System]
MaxSize = 40960
Retention = keep

[Microsoft-*/Operational]
MaxSize = <=4096

[Microsoft-Alpha/*]
Enabled = no

[Microsoft-Alpha/Debug]
MaxSize = 1024

[Nothing-Matches-*]
Enabled = yes
""" % SDDL

DRIFT_LINES = [
    [DRIFT, "Application", "maxsize 32768"],
    [DRIFT, "Security", "retention archive"],
    [DRIFT, "Security", "access " + SDDL],
    [DRIFT, "System", "maxsize 40960"],
    [DRIFT, "System", "retention keep"],
    [DRIFT, "Microsoft-Alpha/Operational", "disable"],
    [DRIFT, "Microsoft-Alpha/Debug", "disable"],
    [DRIFT, "Microsoft-Alpha/Debug", "maxsize 1024"],
]


def state_text(rows):
    return tmtest.state_text(HEADER, rows)


def read_state(path):
    with open(path, "rb") as f:
        return read_state_bytes(f.read())


def read_state_bytes(data):
    """{(computer, name): {setting: value}} of the channel rows, defaults filled in."""
    channels = {}
    for values in tmtest.state_rows(data):
        if values.get("name", "") in ("", "*"):
            continue
        row = {key: values.get(key.lower(), "") or DEFAULTS[key] for key in SETTINGS}
        channels[(values.get("computer", "").lower(), values["name"])] = row
    return channels


def output_lines(stdout):
    text = stdout.decode("utf-8")
    return [line.split("\t") for line in text.split("\r\n")[:-1]]


class BaselineWorkspace(Workspace):
    def __init__(self, rows=ROWS):
        super().__init__()
        with open(self.state, "w", encoding="utf-8", newline="\n") as f:
            f.write(state_text(rows))

    def file(self, name, text, encoding="utf-8"):
        path = self.out(name)
        with open(path, "w", encoding=encoding, newline="\r\n") as f:
            f.write(text)
        return path

    def run(self, args):
        cmd = [WINE_RUN, "--arch", ARCH, "--state", self.state, "--", self.program, "/nosaveload"] + list(args)
        proc = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=300)
        self.stderr = tmtest.program_stderr(proc.stderr).decode("utf-8").split("\r\n")[:-1]
        return proc.returncode, proc.stdout


class CheckAndApply(unittest.TestCase):
    def setUp(self):
        self.ws = BaselineWorkspace()
        self.baseline = windows_path(self.ws.file("test.ini", BASELINE))

    def tearDown(self):
        self.ws.close()

    def test_whatif_lists_the_differences_apply_makes_them_and_then_nothing_differs(self):
        before = self.ws.state_bytes()
        code, out = self.ws.run(["/baseline", self.baseline, "/computer", DRIFT, "/computer", GOLD, "/whatif"])
        self.assertEqual(code, 5, self.ws.stderr)
        self.assertEqual(self.ws.stderr, [])
        self.assertEqual(output_lines(out), [line + ["whatif"] for line in DRIFT_LINES])
        self.assertEqual(self.ws.state_bytes(), before)

        code, out = self.ws.run(["/baseline", self.baseline, "/computer", DRIFT, "/computer", GOLD])
        self.assertEqual(code, 0, self.ws.stderr)
        self.assertEqual(output_lines(out), [line + ["ok"] for line in DRIFT_LINES])
        state = read_state(self.ws.state)
        drift = {name: row for (computer, name), row in state.items() if computer == DRIFT.lower()}
        self.assertEqual(drift["Application"]["maxSize"], str(32768 * KB))
        self.assertEqual((drift["Security"]["retention"], drift["Security"]["autoBackup"]), ("1", "1"))
        self.assertEqual(drift["Security"]["access"], SDDL)
        self.assertEqual((drift["System"]["maxSize"], drift["System"]["retention"], drift["System"]["autoBackup"]),
                         (str(40960 * KB), "1", "0"))
        self.assertEqual((drift["Microsoft-Alpha/Debug"]["enabled"], drift["Microsoft-Alpha/Debug"]["maxSize"]),
                         ("0", str(1024 * KB)))
        # Untouched: what no section asks for, and a channel that met it.
        self.assertEqual(drift["Microsoft-Bravo/Operational"], {key: DEFAULTS[key] for key in SETTINGS})
        for (computer, name), row in read_state(self.ws.state).items():
            if computer != DRIFT.lower():
                self.assertEqual(row, read_state_bytes(before)[(computer, name)], name)

        code, out = self.ws.run(["/baseline", self.baseline, "/computer", DRIFT, "/computer", GOLD, "/whatif"])
        self.assertEqual((code, out, self.ws.stderr), (0, b"", []))

    def test_enabling_a_disabled_debug_log_says_its_events_are_deleted(self):
        path = windows_path(self.ws.file("enable.ini", "[Microsoft-Alpha/*]\nEnabled = yes\n"))
        code, out = self.ws.run(["/baseline", path, "/computer", GOLD])
        self.assertEqual(code, 0, self.ws.stderr)
        self.assertEqual(output_lines(out), [[GOLD, "Microsoft-Alpha/Operational", "enable", "ok"],
                                             [GOLD, "Microsoft-Alpha/Debug", "enable", "ok, events deleted"]])
        state = read_state(self.ws.state)
        self.assertEqual(state[(GOLD.lower(), "Microsoft-Alpha/Debug")]["enabled"], "1")

    def test_required_channels_that_are_missing(self):
        text = BASELINE + "\n[Microsoft-Windows-CAPI2/Operational]\nEnabled = yes\n[setup]\nMaxSize = >=1024\n"
        path = windows_path(self.ws.file("required.ini", text))
        code, out = self.ws.run(["/baseline", path, "/computer", GOLD, "/whatif"])
        self.assertEqual(code, 5, self.ws.stderr)
        missing = [[GOLD, "Microsoft-Windows-CAPI2/Operational", "missing", "missing"],
                   [GOLD, "setup", "missing", "missing"]]
        self.assertEqual(output_lines(out), missing)
        # Without /whatif a missing channel is still exit code 5: nothing can mend it.
        code, out = self.ws.run(["/baseline", path, "/computer", GOLD])
        self.assertEqual((code, output_lines(out)), (5, missing))
        # 5 wins over 4.
        code, out = self.ws.run(["/baseline", path, "/computer", GOLD, "/enable", "Nothing*"])
        self.assertEqual(code, 5)

    def test_a_computer_that_refuses_changes_is_exit_code_3(self):
        text = "[Application]\nMaxSize = >=32768\n[Setup]\nEnabled = yes\n"
        path = windows_path(self.ws.file("denied.ini", text))
        before = self.ws.state_bytes()
        # 3 wins over 5: the missing Setup does not hide the failure.
        code, out = self.ws.run(["/baseline", path, "/computer", DENIED])
        self.assertEqual(code, 3)
        lines = output_lines(out)
        self.assertEqual([line[:3] + [line[3][:8]] for line in lines],
                         [[DENIED, "Application", "maxsize 32768", "Error 5:"],
                          [DENIED, "Setup", "missing", "missing"]])
        self.assertEqual(self.ws.stderr, [DENIED + ": Application: " + lines[0][3]])
        self.assertEqual(self.ws.state_bytes(), before)
        # An unreachable computer is 3 as well, with /whatif too.
        code, out = self.ws.run(["/baseline", path, "/computer", "TmBase-Gone", "/whatif"])
        self.assertEqual((code, out), (3, b""))
        self.assertTrue(self.ws.stderr[0].startswith("TmBase-Gone: Error 1722: "), self.ws.stderr)

    def test_changes_run_first_and_the_export_shows_the_result(self):
        code, out = self.ws.run(["/computer", DRIFT, "/enable", "Microsoft-Bravo/Operational", "/baseline",
                                 self.baseline, "/scomma", "", "/columns", "Channel Name,Maximum Size",
                                 "/sort", "0", "/encoding", "utf8"])
        self.assertEqual(code, 0, self.ws.stderr)
        text = out.decode("utf-8-sig").split("\r\n")
        lines = [line.split("\t") for line in text[:len(DRIFT_LINES) + 1]]
        self.assertEqual(lines, [[DRIFT, "Microsoft-Bravo/Operational", "enable", "ok"]] +
                         [line + ["ok"] for line in DRIFT_LINES])
        self.assertIn(DRIFT + ',Application,"32,768 KB"', text)

    def test_a_broken_baseline_changes_nothing(self):
        cases = [
            ("[Application]\nMaxSize = >=32768\nSize = 1\n", "line 3: Unknown key: \"Size\""),
            ("[Application]\nRetention = overwrite\nretention = keep\n",
             "line 3: Retention is set twice in this section"),
            ("[Application]\nMaxSize = 32 MB\n", "line 2: Not a valid value for MaxSize: \"32 MB\""),
            ("[Application\n", "line 1: Not a section, a setting or a comment"),
            # Windows keeps no log under 1,024 KB: "at most 1000" rounds down to 960.
            ("; small\n[Application]\nMaxSize = <=1000\n",
             "line 3: MaxSize is under 1,024 KB after rounding to 64 KB: \"<=1000\""),
        ]
        before = self.ws.state_bytes()
        for text, message in cases:
            with self.subTest(message=message):
                path = windows_path(self.ws.file("broken.ini", text))
                code, out = self.ws.run(["/baseline", path, "/computer", DRIFT])
                self.assertEqual((code, out), (2, b""))
                self.assertEqual(self.ws.stderr, [path + ", " + message])
                self.assertEqual(self.ws.state_bytes(), before)
        # No section, empty or a bare byte-order mark: a check that checks nothing.
        for name, data in (("empty.ini", b""), ("mark.ini", b"\xef\xbb\xbf"), ("wide.ini", b"\xff\xfe"),
                           ("comments.ini", b"; nothing yet\r\n")):
            with self.subTest(name=name):
                path = self.ws.out(name)
                with open(path, "wb") as f:
                    f.write(data)
                for whatif in ([], ["/whatif"]):
                    code, out = self.ws.run(["/baseline", windows_path(path), "/computer", DRIFT] + whatif)
                    self.assertEqual((code, out), (2, b""))
                    self.assertEqual(self.ws.stderr, [windows_path(path) + ": no section"])
                    self.assertEqual(self.ws.state_bytes(), before)
        gone = windows_path(self.ws.out("gone.ini"))
        code, out = self.ws.run(["/baseline", gone, "/computer", DRIFT])
        self.assertEqual((code, out), (2, b""))
        self.assertTrue(self.ws.stderr[0].startswith(gone + ": Error 2: "), self.ws.stderr)
        for args in (["/baseline"], ["/savebaseline", "x.ini"], ["/baseline", ""]):
            code, out = self.ws.run(args)
            self.assertEqual((code, out), (2, b""), args)


class AsWindowsAnswers(unittest.TestCase):
    """What Windows does not let be set is a difference that cannot be
    applied; sizes are compared and set as Windows keeps them."""

    def setUp(self):
        self.ws = BaselineWorkspace()

    def tearDown(self):
        self.ws.close()

    def test_what_cannot_be_set_differs_and_fails_when_applied(self):
        text = "[System]\nEnabled = no\n[Microsoft-Alpha/Debug]\nRetention = archive\n"
        path = windows_path(self.ws.file("refused.ini", text))
        before = self.ws.state_bytes()
        lines = [[DRIFT, "System", "disable", "cannot be disabled"],
                 [DRIFT, "Microsoft-Alpha/Debug", "retention archive", "cannot archive"]]
        code, out = self.ws.run(["/baseline", path, "/computer", DRIFT, "/whatif"])
        self.assertEqual((code, output_lines(out), self.ws.stderr), (5, lines, []))
        code, out = self.ws.run(["/baseline", path, "/computer", DRIFT])
        self.assertEqual((code, output_lines(out)), (3, lines))
        self.assertEqual(self.ws.stderr, [DRIFT + ": System: cannot be disabled",
                                          DRIFT + ": Microsoft-Alpha/Debug: cannot archive"])
        self.assertEqual(self.ws.state_bytes(), before)

    def test_sizes_are_compared_and_set_in_64_kb_steps(self):
        cases = [
            # MaxSize as written, the change it makes of 1,028 KB (Windows' usual size)
            ("2000", "maxsize 2048", str(2048 * KB)),
            (">=1028", "maxsize 1088", str(1088 * KB)),
            ("<=1100", None, None),  # at most 1,088 KB: 1,028 KB meets it
            ("1028", None, None),  # met as written, though Windows would keep 1,088 KB for it
        ]
        for size, change, kept in cases:
            with self.subTest(size=size):
                ws = BaselineWorkspace()
                try:
                    path = windows_path(ws.file("size.ini", "[Microsoft-Bravo/Operational]\nMaxSize = %s\n" % size))
                    code, out = ws.run(["/baseline", path, "/computer", DRIFT])
                    self.assertEqual(code, 0, ws.stderr)
                    expected = [[DRIFT, "Microsoft-Bravo/Operational", change, "ok"]] if change else []
                    self.assertEqual(output_lines(out), expected)
                    row = read_state(ws.state)[(DRIFT.lower(), "Microsoft-Bravo/Operational")]
                    self.assertEqual(row["maxSize"], kept or DEFAULTS["maxSize"])
                    # Applied once, met from then on.
                    code, out = ws.run(["/baseline", path, "/computer", DRIFT, "/whatif"])
                    self.assertEqual((code, out), (0, b""), ws.stderr)
                finally:
                    ws.close()


class SaveBaseline(unittest.TestCase):
    def setUp(self):
        self.ws = BaselineWorkspace()

    def tearDown(self):
        self.ws.close()

    def test_the_golden_computer_made_into_the_baseline_of_another(self):
        saved = self.ws.out("gold.ini")
        # From the first computer named.
        code, out = self.ws.run(["/savebaseline", windows_path(saved), "*", "/computer", GOLD, "/computer", DRIFT])
        self.assertEqual((code, out, self.ws.stderr), (0, b"", []))
        with open(saved, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        text = data.decode("utf-8-sig")
        self.assertIn("[Security]\r\nEnabled = yes\r\nMaxSize = 196608\r\nRetention = archive\r\nAccess = %s\r\n"
                      % SDDL, text)
        self.assertNotIn("Bravo", text)
        code, out = self.ws.run(["/baseline", windows_path(saved), "/computer", DRIFT])
        self.assertEqual(code, 0, self.ws.stderr)
        self.assertTrue(out)
        state = read_state(self.ws.state)
        for (computer, name), row in state.items():
            if computer == GOLD.lower():
                self.assertEqual(state[(DRIFT.lower(), name)], row, name)
        code, out = self.ws.run(["/baseline", windows_path(saved), "/computer", DRIFT, "/whatif"])
        self.assertEqual((code, out), (0, b""), self.ws.stderr)

    def test_a_pattern_that_matches_nothing_writes_no_file(self):
        saved = self.ws.out("none.ini")
        code, out = self.ws.run(["/savebaseline", windows_path(saved), "Nothing*", "/computer", GOLD])
        self.assertEqual(code, 4)
        self.assertEqual(self.ws.stderr, [GOLD + ': no channel matches "Nothing*"; "%s" is left as it was'
                                          % windows_path(saved)])
        self.assertFalse(os.path.exists(saved))

    def test_a_pattern_that_matches_nothing_leaves_an_old_file_and_says_so(self):
        saved = self.ws.file("old.ini", "[Security]\nMaxSize = >=196608\n")
        with open(saved, "rb") as f:
            before = f.read()
        code, out = self.ws.run(["/savebaseline", windows_path(saved), "Nothing*", "/computer", GOLD])
        self.assertEqual((code, out), (4, b""))
        self.assertEqual(self.ws.stderr, [GOLD + ': no channel matches "Nothing*"; "%s" is left as it was'
                                          % windows_path(saved)])
        with open(saved, "rb") as f:
            self.assertEqual(f.read(), before)

    def test_a_file_that_cannot_be_written_is_exit_code_2_and_named(self):
        # A folder of that name: the file cannot be created.
        folder = self.ws.out("taken.ini")
        os.mkdir(folder)
        for pattern in ("*", "Security"):
            with self.subTest(pattern=pattern):
                code, out = self.ws.run(["/savebaseline", windows_path(folder), pattern, "/computer", GOLD])
                self.assertEqual((code, out), (2, b""))
                self.assertEqual(len(self.ws.stderr), 1, self.ws.stderr)
                self.assertTrue(self.ws.stderr[0].startswith('Cannot write "%s": Error ' % windows_path(folder)),
                                self.ws.stderr)


# The Baseline column of DRIFT against BASELINE, as the window shows it.
DRIFT_BASELINE_COLUMN = [
    ("Application", "Maximum Size"),
    ("Microsoft-Alpha/Debug", "Enabled, Maximum Size"),
    ("Microsoft-Alpha/Operational", "Enabled"),
    ("Microsoft-Bravo/Operational", "OK"),
    ("Security", "Retention Mode, Access"),
    ("System", "Maximum Size, Retention Mode"),
]


class HtmlTable(html.parser.HTMLParser):
    """The style sheet, the legend's marks and the cells of an HTML export:
    each row a list of (tag, class, text)."""

    def __init__(self, data):
        super().__init__()
        self.style, self.legend, self.rows = "", [], []
        self.open = None
        self.feed(data)
        self.close()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th") and self.rows:
            self.rows[-1].append([tag, attrs.get("class"), ""])
            self.open = self.rows[-1][-1]
        elif tag == "span":
            self.legend.append([attrs.get("class"), ""])
            self.open = self.legend[-1]
        elif tag == "style":
            self.open = "style"

    def handle_endtag(self, tag):
        if tag in ("span", "style"):
            self.open = None

    def handle_data(self, data):
        if self.open == "style":
            self.style += data
        elif self.open is not None:
            self.open[-1] += data


class BaselineInExports(unittest.TestCase):
    """With /baseline the export's Baseline column holds what the window's
    shows, and the HTML report marks what the window colours."""

    def setUp(self):
        self.ws = BaselineWorkspace()
        self.baseline = windows_path(self.ws.file("test.ini", BASELINE))

    def tearDown(self):
        self.ws.close()

    def export(self, args, name="b.csv"):
        path = self.ws.out(name)
        code, _ = self.ws.run(["/baseline", self.baseline, "/columns", "Channel Name,Baseline", "/sort", "0",
                               "/scomma", windows_path(path)] + args)
        with open(path, "rb") as f:
            return code, [tuple(r) for r in csv.reader(io.StringIO(f.read().decode("utf-8-sig"), newline=""))]

    def test_the_baseline_column_holds_what_the_window_shows(self):
        header = ("Computer", "Channel Name", "Baseline")
        drift = [(DRIFT,) + row for row in DRIFT_BASELINE_COLUMN]
        gold = [(GOLD, name, "OK") for name in ("Application", "Microsoft-Alpha/Debug", "Microsoft-Alpha/Operational",
                                                "Security", "System")]
        cases = [
            (["/computer", DRIFT, "/whatif"], 5, [header] + drift),
            (["/computer", DRIFT, "/whatif", "/plain"], 5, [header] + drift),
            (["/computer", DRIFT, "/computer", GOLD, "/whatif"], 5, [header] + drift + gold),
            # Applied, every channel meets it.
            (["/computer", DRIFT], 0, [header] + [(DRIFT, name, "OK") for name, _ in DRIFT_BASELINE_COLUMN]),
        ]
        for args, code, rows in cases:
            with self.subTest(args=args):
                self.assertEqual(self.export(args), (code, rows), self.ws.stderr)
        # A channel no section names has an empty cell: null in JSON.
        path = windows_path(self.ws.file("one.ini", "[Security]\nMaxSize = >=1024\n"))
        code, out = self.ws.run(["/baseline", path, "/computer", GOLD, "/whatif", "/sjson", "", "/plain",
                                 "/encoding", "utf8nobom", "/columns", "Channel Name,Baseline", "/sort", "0"])
        self.assertEqual(code, 0, self.ws.stderr)
        self.assertEqual([(r["Computer"], r["Channel Name"], r["Baseline"]) for r in json.loads(out)],
                         [(GOLD, name, "OK" if name == "Security" else None) for _, name, _ in gold])

    def test_the_html_report_marks_risk_and_differences_with_a_legend_and_a_sticky_header(self):
        with open(self.ws.state, "w", encoding="utf-8", newline="\n") as f:
            f.write(tmtest.state_text(
                ["name", "type", "maxSize", "retention", "records", "fileSize", "oldestTime", "newestTime"],
                [("", "Application", {"type": "0", "maxSize": str(20480 * KB), "records": "5"}),
                 # Full and overwriting, with an hour of events: at risk.
                 ("", "System", {"type": "0", "maxSize": str(40960 * KB), "retention": "0", "records": "900",
                                 "fileSize": str(40960 * KB), "oldestTime": "2024-06-15T11:00:00Z",
                                 "newestTime": "2024-06-15T12:00:00Z"}),
                 ("", "Setup", {"type": "1", "records": "2"})]))
        path = windows_path(self.ws.file("marks.ini", "[Application]\nMaxSize = >=32768\n[System]\nMaxSize = >=32768\n"))
        columns = ["/columns", "Channel Name,Maximum Size,Baseline", "/sort", "0"]
        code, out = self.ws.run(["/baseline", path, "/whatif", "/shtml", "", "/encoding", "utf8nobom"] + columns)
        self.assertEqual(code, 5, self.ws.stderr)
        page = HtmlTable(out.decode("utf-8").split("\r\n", 1)[1])
        self.assertRegex(page.style, r"(^|[\s}])th \{[^}]*position: sticky; top: 0;")
        self.assertIn(".at-risk {", page.style)
        self.assertIn(".differs {", page.style)
        self.assertEqual(page.legend, [["at-risk", "Log about to lose events"],
                                       ["differs", "Differs from the baseline"]])
        header, *rows = page.rows
        self.assertEqual([(tag, text.strip()) for tag, _, text in header],
                         [("th", "Channel Name"), ("th", "Maximum Size"), ("th", "Baseline")])
        self.assertEqual([[(mark, text.strip()) for _, mark, text in row] for row in rows], [
            [(None, "Application"), ("differs", "20,480 KB"), ("differs", "Maximum Size")],
            [(None, "Setup"), (None, "1,028 KB"), (None, "")],
            [("at-risk", "System"), ("at-risk", "40,960 KB"), ("at-risk", "OK")],
        ])
        # One table per channel: the same marks.
        code, out = self.ws.run(["/baseline", path, "/whatif", "/sverhtml", "", "/encoding", "utf8nobom"] + columns)
        page = HtmlTable(out.decode("utf-8").split("\r\n", 1)[1])
        values = [(mark, text.strip()) for row in page.rows for tag, mark, text in row[1:]]
        self.assertEqual(values[2], ("differs", "Maximum Size"))
        self.assertEqual(values[-3:], [("at-risk", "System"), ("at-risk", "40,960 KB"), ("at-risk", "OK")])
        # Without a baseline only the logs at risk are marked.
        code, out = self.ws.run(["/shtml", "", "/encoding", "utf8nobom"] + columns)
        self.assertEqual(code, 0, self.ws.stderr)
        page = HtmlTable(out.decode("utf-8").split("\r\n", 1)[1])
        self.assertEqual(page.legend, [["at-risk", "Log about to lose events"]])
        self.assertEqual([row[0][1] for row in page.rows[1:]], [None, None, "at-risk"])


class ShippedBaselines(unittest.TestCase):
    def test_each_parses_and_lists_what_a_computer_lacks(self):
        ws = BaselineWorkspace()
        try:
            folder = os.path.join(ROOT, "baselines")
            names = sorted(os.listdir(folder))
            self.assertEqual(names, ["cis-level1.ini", "event-forwarding.ini", "keep-90-days.ini",
                                     "stig-server.ini", "stig-windows10.ini"])
            for name in names:
                with self.subTest(name=name):
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        self.assertTrue(f.readline().startswith("; "))
                    copy = ws.out(name)
                    shutil.copyfile(os.path.join(folder, name), copy)
                    code, out = ws.run(["/baseline", windows_path(copy), "/computer", DRIFT, "/whatif"])
                    self.assertEqual(code, 5, ws.stderr)
                    self.assertEqual(ws.stderr, [])
                    self.assertTrue(all(line[0] == DRIFT and line[3] in ("whatif", "missing")
                                        for line in output_lines(out)))
        finally:
            ws.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
