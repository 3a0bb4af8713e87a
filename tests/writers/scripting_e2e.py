#!/usr/bin/python3
"""The command line for scripts end to end: /computer exports several
computers in one file with a Computer column, /user takes its password from
standard input, a saved data source is read; the change switches change the
channels their pattern matches on each computer, /whatif changes nothing,
and the state file read back holds exactly the changes the output reports.
Every example of the README's tested blocks runs here too, through the
console companion: the cmd lines as they stand, and the Tallowmere command
lines of the PowerShell and Ansible fleet examples."""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import tmtest  # noqa: E402
from tmtest import ARCH, BUILD, ROOT, WINE_RUN, Workspace, dosdevices, windows_path  # noqa: E402

yaml = tmtest.import_debian("yaml")
DOSDEVICES = dosdevices()

# Names of this test's own, so that tests running at the same time in the
# shared prefix never meet on a computer's share.
SRV1 = "TmScript-Srv1"
SRV2 = "TmScript-Srv2"
SECURE = "TmScript-Secure"

HEADER = ["computer", "name", "enabled", "type", "retention", "autoBackup", "maxSize", "records", "oldest",
          "setError", "clearError", "sessionError", "enumError", "user", "domain", "password", "fileSize",
          "oldestTime", "newestTime"]
DEFAULTS = {"enabled": "1", "type": "1", "retention": "0", "autoBackup": "0", "maxSize": "1052672",
            "records": "0", "oldest": "0"}
# What the output's change does to a channel row.
CHANGED_FIELDS = ("enabled", "retention", "autoBackup", "maxSize", "records", "oldest")
RETENTION = {"overwrite": ("0", "0"), "archive": ("1", "1"), "keep": ("0", "1")}
# The result of enabling a disabled analytic or debug log: the service deleted its events.
DELETED = "ok, events deleted"

# computer, name, and the fields that differ from the defaults.
BASE_ROWS = [
    ("", "Application", {"type": "0", "records": "12", "oldest": "3"}),
    ("", "Microsoft-Local/Operational", {"enabled": "0"}),
    (SRV1, "System", {"type": "0", "maxSize": "20971520", "records": "40", "oldest": "7"}),
    (SRV1, "Microsoft-Alpha/Operational", {"records": "5", "oldest": "1"}),
    (SRV1, "Microsoft-Alpha/Debug", {"type": "3", "enabled": "0"}),
    (SRV2, "System", {"type": "0", "records": "9", "oldest": "2"}),
    (SRV2, "Microsoft-Bravo/Operational", {"enabled": "0", "retention": "1"}),
    (SRV2, "Setup", {"type": "1", "records": "2", "oldest": "1"}),
    (SRV1, "*", {}),
    (SRV2, "*", {}),
]


def state_text(rows, header=HEADER):
    return tmtest.state_text(header, rows)


def read_state(path):
    """{(computer, name): fields} of the channel rows, defaults filled in."""
    channels = {}
    for values in tmtest.state_file_rows(path):
        if values.get("name", "") in ("", "*"):
            continue
        row = {key: values.get(key.lower(), "") or DEFAULTS[key] for key in CHANGED_FIELDS}
        channels.setdefault((values.get("computer", "").lower(), values["name"].lower()), row)
    return channels


def change_lines(stdout):
    text = stdout.decode("utf-8")
    if text:
        assert text.endswith("\r\n"), repr(text)
    return [line.split("\t") for line in text.split("\r\n")[:-1]]


def apply_reported(before, lines):
    """The state the reported changes make of before."""
    expected = {key: dict(row) for key, row in before.items()}
    for computer, channel, change, result in lines:
        if result not in ("ok", DELETED):
            continue
        row = expected[("" if computer == "." else computer.lower(), channel.lower())]
        word, _, value = change.partition(" ")
        if word in ("enable", "disable"):
            row["enabled"] = "1" if word == "enable" else "0"
            if result == DELETED:
                row["records"], row["oldest"] = "0", "0"
        elif word == "maxsize":
            row["maxSize"] = str(int(value) * 1024)
        elif word == "retention":
            row["autoBackup"], row["retention"] = RETENTION[value]
        elif word == "access":
            pass  # the test's rows have no access column
        elif word in ("clear", "backupclear"):
            row["records"], row["oldest"] = "0", "0"
        else:
            raise AssertionError("unknown change %r" % change)
    return expected


def csv_rows(data):
    return list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))


class ScriptWorkspace(Workspace):
    def __init__(self, rows=BASE_ROWS):
        super().__init__()
        self.set_rows(rows)

    def set_rows(self, rows, header=HEADER):
        with open(self.state, "w", encoding="utf-8", newline="\n") as f:
            f.write(state_text(rows, header))

    def run_input(self, args, stdin=b""):
        cmd = [WINE_RUN, "--arch", ARCH, "--state", self.state, "--", self.program] + list(args)
        proc = subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        self.last_stderr = tmtest.program_stderr(proc.stderr)
        return proc.returncode, proc.stdout

    def stderr_lines(self):
        return self.last_stderr.decode("utf-8").split("\r\n")[:-1]


class ExportOfComputers(unittest.TestCase):
    def setUp(self):
        self.ws = ScriptWorkspace()

    def tearDown(self):
        self.ws.close()

    def test_an_unreadable_computer_is_named_and_the_others_are_exported(self):
        # How the third computer fails: unknown to the service (the session
        # opens, its first use fails), a refused session, a refused enumeration.
        cases = [
            ("TmScript-Gone", [], 1722),
            ("TmScript-NoSession", [("TmScript-NoSession", "*", {"sessionError": "53"})], 53),
            ("TmScript-NoList", [("TmScript-NoList", "*", {"enumError": "5"}),
                                 ("TmScript-NoList", "Hidden", {})], 5),
        ]
        for bad, rows, code in cases:
            with self.subTest(bad=bad):
                self.ws.set_rows(BASE_ROWS + rows)
                path = self.ws.out("three.csv")
                status, _ = self.ws.run_input(["/scomma", windows_path(path), "/computer", SRV1, "/computer", bad,
                                               "/computer", SRV2, "/columns", "Channel Name", "/sort", "0"])
                self.assertEqual(status, 3, self.ws.last_stderr)
                lines = self.ws.stderr_lines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("%s: Error %d: " % (bad, code)), lines)
                with open(path, "rb") as f:
                    rows_read = csv_rows(f.read())
                self.assertEqual(rows_read, [
                    ["Computer", "Channel Name"],
                    [SRV1, "Microsoft-Alpha/Debug"], [SRV1, "Microsoft-Alpha/Operational"], [SRV1, "System"],
                    [SRV2, "Microsoft-Bravo/Operational"], [SRV2, "Setup"], [SRV2, "System"],
                ])

    def test_the_computer_column_comes_first_in_every_format(self):
        status, out = self.ws.run_input(["/sjson", "", "/computer", SRV2, "/computer", ".", "/nosort"])
        self.assertEqual(status, 0, self.ws.last_stderr)
        items = json.loads(out.decode("utf-16" if out.startswith(b"\xff\xfe") else "utf-8-sig"))
        self.assertEqual([(item["Computer"], item["Channel Name"]) for item in items], [
            (SRV2, "System"), (SRV2, "Microsoft-Bravo/Operational"), (SRV2, "Setup"),
            (".", "Application"), (".", "Microsoft-Local/Operational")])
        self.assertEqual(list(items[0].keys())[:2], ["Computer", "Channel Name"])
        self.assertNotIn("Computer", list(items[0].keys())[1:])
        # Without /computer there is no Computer column.
        status, out = self.ws.run_input(["/scomma", "", "/columns", "Channel Name,Enabled"])
        self.assertEqual(csv_rows(out)[0], ["Channel Name", "Enabled"])

    def test_columns_follow_the_computer_column(self):
        status, out = self.ws.run_input(["/scomma", "", "/computer", SRV1, "/columns", "Events Count,0",
                                         "/sort", "Channel Name"])
        self.assertEqual(status, 0, self.ws.last_stderr)
        self.assertEqual(csv_rows(out), [["Computer", "Events Count", "Channel Name"],
                                         [SRV1, "", "Microsoft-Alpha/Debug"],  # Windows counts no debug log
                                         [SRV1, "5", "Microsoft-Alpha/Operational"],
                                         [SRV1, "40", "System"]])
        path = self.ws.out("never.csv")
        status, _ = self.ws.run_input(["/scomma", windows_path(path), "/computer", SRV1, "/columns", "Computer"])
        self.assertEqual(status, 2)
        self.assertFalse(os.path.exists(path))
        self.assertEqual(self.ws.stderr_lines(), ['Unknown column: "Computer"'])


class Accounts(unittest.TestCase):
    ROWS = BASE_ROWS + [
        (SECURE, "*", {"user": "auditor", "domain": "CORP", "password": "p\u00e4ss word"}),
        (SECURE, "Security", {"type": "0", "records": "3"}),
    ]

    def setUp(self):
        self.ws = ScriptWorkspace(self.ROWS)

    def tearDown(self):
        self.ws.close()

    def test_user_takes_the_first_line_of_standard_input(self):
        args = ["/scomma", "", "/computer", SECURE, "/computer", SRV1, "/user", "CORP\\auditor",
                "/columns", "0", "/sort", "0"]
        cases = [
            ("p\u00e4ss word\n".encode("utf-8"), 0, None),
            ("p\u00e4ss word\r\nnext line\n".encode("utf-8"), 0, None),
            ("p\u00e4ss word".encode("utf-8"), 0, None),  # no line break at the end
            (b"wrong\n", 3, SECURE + ": Error 5: "),
        ]
        for stdin, status, error in cases:
            with self.subTest(stdin=stdin):
                code, out = self.ws.run_input(args, stdin)
                self.assertEqual(code, status, self.ws.last_stderr)
                rows = csv_rows(out)
                secure = [["Computer", "Channel Name"], [SECURE, "Security"]] if status == 0 else [
                    ["Computer", "Channel Name"]]
                self.assertEqual(rows, secure + [[SRV1, "Microsoft-Alpha/Debug"],
                                                 [SRV1, "Microsoft-Alpha/Operational"], [SRV1, "System"]])
                if error:
                    self.assertEqual(len(self.ws.stderr_lines()), 1)
                    self.assertTrue(self.ws.stderr_lines()[0].startswith(error), self.ws.stderr_lines())
                else:
                    self.assertEqual(self.ws.last_stderr, b"")

    def test_without_a_password_nothing_is_read_or_changed(self):
        before = self.ws.state_bytes()
        for args in (["/scomma", "", "/computer", SECURE, "/user", "CORP\\auditor"],
                     ["/computer", SECURE, "/user", "CORP\\auditor", "/clear", "*"]):
            with self.subTest(args=args):
                code, out = self.ws.run_input(args, b"")
                self.assertEqual(code, 3)
                self.assertEqual(out, b"")
                self.assertEqual(self.ws.stderr_lines(), ["No password for CORP\\auditor on standard input"])
                self.assertEqual(self.ws.state_bytes(), before)

    def test_a_saved_data_source_is_read_as_the_window_would(self):
        self.ws.settings({"RemoteComputer": SECURE, "RemoteUser": "CORP\\auditor"})
        code, out = self.ws.run_input(["/scomma", "", "/columns", "Channel Name"], "p\u00e4ss word\n".encode())
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(csv_rows(out), [["Channel Name"], ["Security"]])
        # No password: no file, not this computer's channels under the account's name.
        path = self.ws.out("saved.csv")
        code, out = self.ws.run_input(["/scomma", windows_path(path)], b"")
        self.assertEqual(code, 3)
        self.assertFalse(os.path.exists(path))
        # The account came from the settings file: the line says so.
        self.assertEqual(self.ws.stderr_lines(), ["No password for CORP\\auditor on standard input "
                                                  "(RemoteUser for %s in tallowmere.cfg)" % SECURE])
        code, out = self.ws.run_input(["/scomma", windows_path(path)], b"wrong\n")
        self.assertEqual(code, 3)
        with open(path, "rb") as f:
            self.assertEqual(csv_rows(f.read())[1:], [])
        self.assertTrue(self.ws.stderr_lines()[0].startswith(SECURE + ": Error 5: "))
        # A settings file with a user name the logon cannot take: not read as the running account either.
        self.ws.settings({"RemoteComputer": SECURE, "RemoteUser": "CORP\\"})
        os.remove(path)
        code, out = self.ws.run_input(["/scomma", windows_path(path)], b"whatever\n")
        self.assertEqual(code, 3)
        self.assertFalse(os.path.exists(path))
        self.assertEqual(self.ws.stderr_lines(), ['Not a valid value for RemoteUser: "CORP\\"'])
        # /computer wins over the saved source.
        code, out = self.ws.run_input(["/scomma", "", "/computer", SRV2, "/columns", "0", "/sort", "0"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual([row[0] for row in csv_rows(out)[1:]], [SRV2] * 3)


class Changes(unittest.TestCase):
    def setUp(self):
        self.ws = ScriptWorkspace()

    def tearDown(self):
        self.ws.close()

    def run_changes(self, args, stdin=b""):
        before = read_state(self.ws.state)
        code, out = self.ws.run_input(["/computer", SRV1, "/computer", SRV2] + list(args), stdin)
        lines = change_lines(out)
        return code, lines, before

    def assert_state_shows(self, before, lines):
        self.assertEqual(read_state(self.ws.state), apply_reported(before, lines))

    def test_each_change_on_a_pattern_across_two_computers(self):
        cases = [
            (["/disable", "microsoft-*/operational"], [
                (SRV1, "Microsoft-Alpha/Operational", "disable"), (SRV2, "Microsoft-Bravo/Operational", "disable")]),
            (["/enable", "Microsoft-*"], [
                (SRV1, "Microsoft-Alpha/Operational", "enable"), (SRV1, "Microsoft-Alpha/Debug", "enable", DELETED),
                (SRV2, "Microsoft-Bravo/Operational", "enable")]),
            (["/maxsize", "4096", "S*"], [
                (SRV1, "System", "maxsize 4096"), (SRV2, "System", "maxsize 4096"), (SRV2, "Setup", "maxsize 4096")]),
            (["/retention", "archive", "system"], [
                (SRV1, "System", "retention archive"), (SRV2, "System", "retention archive")]),
            (["/retention", "KEEP", "Sys?em"], [(SRV1, "System", "retention keep"), (SRV2, "System", "retention keep")]),
            (["/retention", "overwrite", "*/Operational"], [
                (SRV1, "Microsoft-Alpha/Operational", "retention overwrite"),
                (SRV2, "Microsoft-Bravo/Operational", "retention overwrite")]),
            (["/clear", "System"], [(SRV1, "System", "clear"), (SRV2, "System", "clear")]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.ws.set_rows(BASE_ROWS)
                state = self.ws.state_bytes()
                code, lines, before = self.run_changes(args + ["/whatif"])
                self.assertEqual(code, 0, self.ws.last_stderr)
                self.assertEqual(lines, [list(e[:3]) + ["whatif"] for e in expected])
                self.assertEqual(self.ws.state_bytes(), state, "/whatif changes nothing")

                code, lines, before = self.run_changes(args)
                self.assertEqual(code, 0, self.ws.last_stderr)
                self.assertEqual(lines, [list(e[:3]) + [e[3] if len(e) > 3 else "ok"] for e in expected])
                self.assertNotEqual(self.ws.state_bytes(), state)
                self.assert_state_shows(before, lines)

    def test_back_up_and_clear_writes_the_backup_on_each_computer(self):
        folders = [os.path.join(DOSDEVICES, "unc", computer.lower(), "c$", "TmScriptBackups") for computer in (SRV1, SRV2)]
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
        try:
            code, lines, before = self.run_changes(["/backupclear", " C:\\TmScriptBackups\\ ", "system"])
            self.assertEqual(code, 0, self.ws.last_stderr)
            self.assertEqual([line[:2] for line in lines], [[SRV1, "System"], [SRV2, "System"]])
            for line, folder in zip(lines, folders):
                match = re.fullmatch(r"backupclear C:\\TmScriptBackups\\System_(\d{8}-\d{6})\.evtx", line[2])
                self.assertTrue(match, line)
                self.assertEqual(line[3], "ok")
                self.assertTrue(os.path.exists(os.path.join(folder, "System_%s.evtx" % match.group(1))))
            self.assert_state_shows(before, lines)
            # The same second again: the backup exists, so the channel stays as it is.
            code, again, before = self.run_changes(["/backupclear", "C:\\TmScriptBackups", "System"])
            if [line[2] for line in again] == [line[2] for line in lines]:
                self.assertEqual(code, 3)
                self.assertTrue(all(line[3].startswith("Error 183: ") for line in again), again)
            self.assert_state_shows(before, again)
        finally:
            for folder in folders:
                shutil.rmtree(folder, ignore_errors=True)

    def test_changes_run_in_the_order_given(self):
        code, lines, before = self.run_changes(["/disable", "Setup", "/enable", "se*", "/maxsize", "2048", "Setup"])
        self.assertEqual(code, 4, "the patterns match nothing on the first computer")
        self.assertEqual(lines, [[SRV2, "Setup", "disable", "ok"], [SRV2, "Setup", "enable", "ok"],
                                 [SRV2, "Setup", "maxsize 2048", "ok"]])
        self.assertEqual(self.ws.stderr_lines(), [SRV1 + ': no channel matches "Setup"',
                                                  SRV1 + ': no channel matches "se*"',
                                                  SRV1 + ': no channel matches "Setup"'])
        self.assert_state_shows(before, lines)
        self.assertEqual(read_state(self.ws.state)[(SRV2.lower(), "setup")]["enabled"], "1")

    def test_exit_codes(self):
        failing = [(c, n, dict(f, setError="5") if (c, n) == (SRV2, "Microsoft-Bravo/Operational") else f)
                   for c, n, f in BASE_ROWS]
        gone = [row for row in BASE_ROWS if row[0] != SRV2 or row[1] == "*"] + [(SRV2, "*", {"sessionError": "1722"})]
        cases = [
            # rows, args, exit code, number of failed lines
            (BASE_ROWS, ["/enable", "Microsoft-*/Operational"], 0, 0),
            (BASE_ROWS, ["/enable", "NoSuchChannel"], 4, 0),
            (BASE_ROWS, ["/enable", "Microsoft-*/Operational", "/enable", "Setup"], 4, 0),  # Setup is on SRV2 only
            (failing, ["/disable", "Microsoft-*/Operational"], 3, 1),
            (failing, ["/disable", "Microsoft-*/Operational", "/enable", "NoSuchChannel"], 3, 1),  # 3 wins over 4
            # An enabled debug channel keeps its size: the service refuses (15022).
            ([(c, n, dict(f, enabled="1") if n.endswith("/Debug") else f) for c, n, f in BASE_ROWS],
             ["/maxsize", "2048", "*/Debug"], 3, 1),
            (gone, ["/clear", "System"], 3, 0),
        ]
        for rows, args, status, failed in cases:
            with self.subTest(args=args, status=status):
                self.ws.set_rows(rows)
                code, lines, before = self.run_changes(args)
                self.assertEqual(code, status, self.ws.last_stderr)
                errors = [line for line in lines if line[3] != "ok"]
                self.assertEqual(len(errors), failed, lines)
                for line in errors:
                    self.assertRegex(line[3], r"^Error \d+:")
                self.assert_state_shows(before, lines)
        self.assertEqual(self.ws.stderr_lines()[0][:len(SRV2) + 14], SRV2 + ": Error 1722: ")
        self.assertEqual([line[:3] for line in lines], [[SRV1, "System", "clear"]])

    def test_a_bad_command_line_changes_nothing(self):
        cases = [
            (["/maxsize", "abc", "System"], 'Not a valid value for /maxsize: "abc"'),
            (["/maxsize", "-1", "System"], 'Not a valid value for /maxsize: "-1"'),
            (["/maxsize", "2147483648", "System"], 'Not a valid value for /maxsize: "2147483648"'),
            (["/retention", "forever", "System"], 'Not a valid value for /retention: "forever"'),
            (["/backupclear", "relative\\folder", "System"], 'Not a valid value for /backupclear: "relative\\folder"'),
            (["/clear", "System", "/bogus"], 'Unknown switch: "/bogus"'),
            (["/clear", "System", "stray"], 'Unknown switch: "stray"'),
            (["/clear", "System", "/enable"], "Missing value after /enable"),
            (["/clear", "System", "/computer", ""], 'Not a valid value for /computer: ""'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                state = self.ws.state_bytes()
                code, lines, _ = self.run_changes(args)
                self.assertEqual(code, 2)
                self.assertEqual(lines, [])
                self.assertEqual(self.ws.stderr_lines(), [message])
                self.assertEqual(self.ws.state_bytes(), state)
        code, out = self.ws.run_input(["/clear", "System", "/user", "someone"], b"secret\n")
        self.assertEqual((code, out), (2, b""))
        self.assertEqual(self.ws.stderr_lines(), ["/user needs /computer"])

    def test_changes_run_before_the_export(self):
        code, out = self.ws.run_input(["/disable", "Microsoft-Alpha/Operational", "/computer", SRV1, "/scomma", "",
                                       "/columns", "Channel Name,Enabled", "/sort", "0"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        text = out.decode("utf-8-sig")
        first, _, export = text.partition("\r\n")
        self.assertEqual(first, SRV1 + "\tMicrosoft-Alpha/Operational\tdisable\tok")
        self.assertEqual(csv_rows(export.encode())[1:], [[SRV1, "Microsoft-Alpha/Debug", "No"],
                                                         [SRV1, "Microsoft-Alpha/Operational", "No"],
                                                         [SRV1, "System", "Yes"]])


class AsWindowsAnswers(unittest.TestCase):
    """Changes Windows does not make are not tried: Application, System and
    Security stay on, analytic and debug logs never archive, and sizes come
    from 1,024 KB in steps of 64 KB."""

    def setUp(self):
        self.ws = ScriptWorkspace()

    def tearDown(self):
        self.ws.close()

    def run_changes(self, args):
        before = read_state(self.ws.state)
        code, out = self.ws.run_input(["/computer", SRV1, "/computer", SRV2] + list(args))
        return code, change_lines(out), before

    def test_a_pattern_skips_what_windows_refuses_and_a_name_fails(self):
        cases = [
            # args, exit code, lines, standard error
            (["/disable", "S*"], 0,
             [[SRV1, "System", "disable", "skipped: cannot be disabled"],
              [SRV2, "System", "disable", "skipped: cannot be disabled"], [SRV2, "Setup", "disable", "ok"]], []),
            (["/disable", "system"], 3,
             [[SRV1, "System", "disable", "cannot be disabled"], [SRV2, "System", "disable", "cannot be disabled"]],
             [SRV1 + ": System: cannot be disabled", SRV2 + ": System: cannot be disabled"]),
            # /whatif asks what the run would do: the same failure.
            (["/disable", "System", "/whatif"], 3,
             [[SRV1, "System", "disable", "cannot be disabled"], [SRV2, "System", "disable", "cannot be disabled"]],
             [SRV1 + ": System: cannot be disabled", SRV2 + ": System: cannot be disabled"]),
            # They are on anyway: an enable is skipped, named or not, and is no failure.
            (["/enable", "System"], 0,
             [[SRV1, "System", "enable", "skipped: always enabled"],
              [SRV2, "System", "enable", "skipped: always enabled"]], []),
            (["/retention", "archive", "Microsoft-*"], 0,
             [[SRV1, "Microsoft-Alpha/Operational", "retention archive", "ok"],
              [SRV1, "Microsoft-Alpha/Debug", "retention archive", "skipped: cannot archive"],
              [SRV2, "Microsoft-Bravo/Operational", "retention archive", "ok"]], []),
            (["/retention", "archive", "Microsoft-Alpha/Debug"], 3,
             [[SRV1, "Microsoft-Alpha/Debug", "retention archive", "cannot archive"]],
             [SRV1 + ": Microsoft-Alpha/Debug: cannot archive", SRV2 + ': no channel matches "Microsoft-Alpha/Debug"']),
            # Other changes of them are made as usual.
            (["/retention", "keep", "Microsoft-Alpha/Debug"], 4,
             [[SRV1, "Microsoft-Alpha/Debug", "retention keep", "ok"]],
             [SRV2 + ': no channel matches "Microsoft-Alpha/Debug"']),
        ]
        for args, status, lines, errors in cases:
            with self.subTest(args=args):
                self.ws.set_rows(BASE_ROWS)
                code, got, before = self.run_changes(args)
                self.assertEqual(code, status, self.ws.last_stderr)
                self.assertEqual(got, lines)
                self.assertEqual(self.ws.stderr_lines(), errors)
                self.assertEqual(read_state(self.ws.state), apply_reported(before, got))

    def test_sizes_from_1024_kb_in_steps_of_64_kb(self):
        cases = [
            # KB asked, the line's size, the bytes kept
            ("1024", "1024", "1048576"),
            ("1025", "1088", "1114112"),
            ("20000", "20032", "20512768"),
        ]
        for asked, shown, kept in cases:
            with self.subTest(asked=asked):
                self.ws.set_rows(BASE_ROWS)
                code, lines, before = self.run_changes(["/maxsize", asked, "Setup"])
                self.assertEqual(code, 4, self.ws.last_stderr)
                self.assertEqual(lines, [[SRV2, "Setup", "maxsize " + shown, "ok"]])
                self.assertEqual(read_state(self.ws.state)[(SRV2.lower(), "setup")]["maxSize"], kept)
        for asked in ("1023", "64", "0"):
            with self.subTest(asked=asked):
                state = self.ws.state_bytes()
                code, lines, _ = self.run_changes(["/maxsize", asked, "Setup"])
                self.assertEqual((code, lines), (2, []))
                self.assertEqual(self.ws.stderr_lines(), ['Not a valid value for /maxsize: "%s"' % asked])
                self.assertEqual(self.ws.state_bytes(), state)


class EnablingAnalyticAndDebugLogs(unittest.TestCase):
    """Enabling a disabled analytic or debug log deletes its events: its
    change line says so, decided by the log's type and its state before; a
    script that wants the events backs them up first with /backupclear."""
    FULL = "200704"
    TIMES = {"oldestTime": "2026-01-02T03:04:05Z", "newestTime": "2026-03-04T05:06:07Z"}
    ROWS = [
        (SRV1, "*", {}),
        (SRV1, "Microsoft-Alpha/Analytic", dict(TIMES, type="2", enabled="0", records="25", oldest="3",
                                                 fileSize=FULL)),
        (SRV1, "Microsoft-Alpha/Debug", dict(TIMES, type="3", enabled="0", records="4", oldest="1", fileSize=FULL)),
        (SRV1, "Microsoft-Alpha/Empty", {"type": "2", "enabled": "0"}),
        (SRV1, "Microsoft-Bravo/Analytic", dict(TIMES, type="2", enabled="1", records="7", oldest="2",
                                                 fileSize=FULL)),
        (SRV1, "Microsoft-Bravo/Operational", dict(TIMES, type="1", enabled="0", records="9", oldest="1",
                                                    fileSize=FULL)),
        (SRV1, "Microsoft-Bravo/Admin", dict(TIMES, type="0", enabled="0", records="9", oldest="1",
                                              fileSize=FULL)),
    ]
    # The channels whose events the enable deletes; the others keep theirs.
    EMPTIED = ["Microsoft-Alpha/Analytic", "Microsoft-Alpha/Debug", "Microsoft-Alpha/Empty"]

    def setUp(self):
        self.ws = ScriptWorkspace()
        self.ws.set_rows(self.ROWS)

    def tearDown(self):
        self.ws.close()

    def lines(self, out):
        """The change lines as a tab-separated reader takes them."""
        text = out.decode("utf-8")
        return list(csv.reader(io.StringIO(text, newline=""), delimiter="\t", quoting=csv.QUOTE_NONE))

    def state(self):
        return {row["name"]: row for row in tmtest.state_file_rows(self.ws.state) if row.get("name") != "*"}

    def test_the_line_says_events_deleted_for_disabled_analytic_and_debug_logs_only(self):
        before = self.state()
        code, out = self.ws.run_input(["/computer", SRV1, "/enable", "Microsoft-*", "/whatif"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        names = [name for computer, name, fields in self.ROWS if name != "*"]
        self.assertEqual(self.lines(out), [[SRV1, name, "enable", "whatif"] for name in names])
        self.assertEqual(self.state(), before, "/whatif changes nothing")

        code, out = self.ws.run_input(["/computer", SRV1, "/enable", "Microsoft-*"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(self.lines(out), [[SRV1, name, "enable", DELETED if name in self.EMPTIED else "ok"]
                                           for name in names])
        after = self.state()
        for name in names:
            with self.subTest(name=name):
                self.assertEqual(after[name]["enabled"], "1")
                if name in self.EMPTIED:
                    self.assertEqual((after[name]["records"] or "0", after[name]["oldest"] or "0"), ("0", "0"))
                    self.assertEqual((after[name]["oldesttime"], after[name]["newesttime"]), ("", ""))
                else:
                    self.assertEqual(after[name]["records"], before[name]["records"])
                    self.assertEqual(after[name]["newesttime"], before[name]["newesttime"])
        # Enabled now: a second enable deletes nothing and says "ok".
        code, out = self.ws.run_input(["/computer", SRV1, "/enable", "Microsoft-Alpha/*"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual([line[3] for line in self.lines(out)], ["ok"] * 3)

    def test_backupclear_first_keeps_the_events_in_a_file(self):
        folder = os.path.join(DOSDEVICES, "unc", SRV1.lower(), "c$", "TmScriptEnable")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        try:
            code, out = self.ws.run_input(["/computer", SRV1, "/backupclear", "C:\\TmScriptEnable",
                                           "Microsoft-Alpha/*", "/enable", "Microsoft-Alpha/*"])
            self.assertEqual(code, 0, self.ws.last_stderr)
            lines = self.lines(out)
            self.assertEqual([line[:2] + [line[2].split(" ")[0], line[3]] for line in lines],
                             [[SRV1, name, "backupclear", "ok"] for name in self.EMPTIED] +
                             [[SRV1, name, "enable", DELETED] for name in self.EMPTIED])
            for line in lines[:2]:
                backup = os.path.join(folder, line[2].split("\\")[-1])
                self.assertEqual(os.path.getsize(backup), int(self.FULL), line)
            self.assertEqual(self.state()["Microsoft-Alpha/Debug"]["enabled"], "1")
        finally:
            shutil.rmtree(folder, ignore_errors=True)

class ChannelsAtRisk(unittest.TestCase):
    """/atrisk lists the full logs that overwrite too soon or discard new
    events, one line each, or keeps them in an export; exit code 5 when
    there are any, 3 when a computer could not be read."""
    HEADER = ["computer", "name", "enabled", "retention", "autoBackup", "maxSize", "records", "fileSize",
              "oldestTime", "newestTime", "sessionError"]
    FULL = "1052672"
    ROWS = [
        (SRV1, "Application", {"enabled": "1", "retention": "0", "autoBackup": "0", "records": "10",
                               "fileSize": FULL, "oldestTime": "2026-12-13T10:00:00Z",
                               "newestTime": "2026-12-14T12:30:00Z"}),
        (SRV1, "Security", {"enabled": "1", "retention": "1", "autoBackup": "0", "records": "50", "fileSize": FULL}),
        (SRV1, "System", {"enabled": "1", "retention": "0", "autoBackup": "0", "records": "5", "fileSize": "1000000",
                          "oldestTime": "2026-12-14T10:00:00Z", "newestTime": "2026-12-14T12:00:00Z"}),
        (SRV1, "Archived", {"enabled": "1", "retention": "1", "autoBackup": "1", "records": "5", "fileSize": FULL}),
        (SRV2, "Application", {"enabled": "1", "retention": "0", "autoBackup": "0", "records": "10",
                               "fileSize": FULL, "oldestTime": "2026-11-14T12:30:00Z",
                               "newestTime": "2026-12-14T12:30:00Z"}),
        (SRV2, "Security", {"enabled": "1", "retention": "1", "autoBackup": "0", "records": "5",
                            "fileSize": "526336"}),
        (SRV1, "*", {}),
        (SRV2, "*", {}),
    ]
    AT_RISK = [[SRV1, "Application", "overwrites", "1 d 02:30", "100 %"],
               [SRV1, "Security", "discards", "", "100 %"]]

    def setUp(self):
        self.ws = ScriptWorkspace()
        self.ws.set_rows(self.ROWS)

    def tearDown(self):
        self.ws.close()

    def test_lines_and_exit_codes(self):
        cases = [
            # computers, exit code, lines
            ([SRV1, SRV2], 5, self.AT_RISK),
            ([SRV2], 0, []),
            ([SRV2, "TmScript-Gone", SRV1], 3, self.AT_RISK),  # 3 wins over 5
            (["TmScript-Gone"], 3, []),
        ]
        for computers, status, lines in cases:
            with self.subTest(computers=computers):
                args = ["/atrisk"]
                for computer in computers:
                    args += ["/computer", computer]
                code, out = self.ws.run_input(args)
                self.assertEqual(code, status, self.ws.last_stderr)
                self.assertEqual(change_lines(out), lines)
                gone = ["TmScript-Gone: Error 1722: "] if "TmScript-Gone" in computers else []
                self.assertEqual([line[:len(gone[0])] for line in self.ws.stderr_lines()] if gone else
                                 self.ws.stderr_lines(), gone)

    def test_an_export_keeps_only_the_channels_at_risk(self):
        code, out = self.ws.run_input(["/atrisk", "/scomma", "", "/computer", SRV1, "/computer", SRV2,
                                       "/columns", "Channel Name,History,Fill,Retention Mode"])
        self.assertEqual(code, 5, self.ws.last_stderr)
        self.assertEqual(csv_rows(out), [["Computer", "Channel Name", "History", "Fill", "Retention Mode"],
                                         [SRV1, "Application", "1 d 02:30", "100 %", "No"],
                                         [SRV1, "Security", "", "100 %", "Yes"]])
        # Without /atrisk every channel is written, and the history of each
        # that has events, since the column is chosen.
        code, out = self.ws.run_input(["/scomma", "", "/computer", SRV2, "/columns", "Channel Name,History,Fill"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(csv_rows(out), [["Computer", "Channel Name", "History", "Fill"],
                                         [SRV2, "Application", "30 d 00:00", "100 %"],
                                         [SRV2, "Security", "", "50 %"]])


class CommandLineFaults(unittest.TestCase):
    """Command lines a new user types, each once a fault of its own."""
    ROWS = BASE_ROWS + [
        (SECURE, "*", {"user": "auditor", "domain": "CORP", "password": "s3cret"}),
        (SECURE, "Security", {"type": "0", "records": "3"}),
    ]

    def setUp(self):
        self.ws = ScriptWorkspace(self.ROWS)

    def tearDown(self):
        self.ws.close()

    def run_in(self, args, stdin=b""):
        """Runs the program with the workspace as its current folder."""
        cmd = [WINE_RUN, "--arch", ARCH, "--state", self.ws.state, "--", self.ws.program] + list(args)
        proc = subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                              cwd=self.ws.dir)
        self.ws.last_stderr = proc.stderr
        return proc.returncode, proc.stdout

    def test_a_value_is_taken_as_it_stands(self):
        # It once wrote XML to "\nosort" at the root of the drive and never out.txt;
        # "/sxml" is taken as a column, which no column is.
        root = os.path.join(DOSDEVICES, "z:", "nosort")
        self.assertFalse(os.path.exists(root))
        before = set(os.listdir(self.ws.dir))
        code, out = self.run_in(["/stext", "out.txt", "/sort", "/sxml", "/nosort"])
        self.assertEqual((code, out), (2, b""), self.ws.last_stderr)
        self.assertEqual(self.ws.stderr_lines(), ['Unknown column: "/sxml"'])
        self.assertEqual(set(os.listdir(self.ws.dir)) - before, set())
        self.assertFalse(os.path.exists(root))
        code, out = self.run_in(["/stext", "out.txt", "/sort", "~maximum", "/nosort"])
        self.assertEqual((code, out), (0, b""), self.ws.last_stderr)
        self.assertEqual(set(os.listdir(self.ws.dir)) - before, {"out.txt"})
        with open(self.ws.out("out.txt"), "rb") as f:
            text = f.read().decode("utf-16")
        self.assertIn("Channel Name", text)
        self.assertNotIn("<?xml", text)

    def test_a_script_never_waits_on_a_window(self):
        # Each of these once opened the window, and a scheduled task hung on it.
        # An empty %OUT% leaves the switch after it where the file should be.
        root = os.path.join(DOSDEVICES, "z:")
        nothing = "Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check"
        cases = [
            (["/sjson"], "Missing value after /sjson"),
            (["/bogus"], 'Unknown switch: "/bogus"'),
            (["/nosaveload", "/scomma"], "Missing value after /scomma"),
            (["/stab", "/nosaveload"], "Missing value after /stab"),
            (["/stab", "/NOSAVELOAD", "/enable", "Microsoft-Local/Operational"], "Missing value after /stab"),
            (["/savebaseline", "/whatif", "*"], "Missing value after /savebaseline"),
            (["/baseline", "/whatif"], "Missing value after /baseline"),
            (["/backupclear", "/clear", "System"], "Missing value after /backupclear"),
            (["/sort", "Channel Name"], nothing),
            (["/computer", SRV1], nothing),
            (["/scomma", "", "/sort", "~Nope"], 'Unknown column: "Nope"'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                state = self.ws.state_bytes()
                before = set(os.listdir(self.ws.dir)), set(os.listdir(root))
                code, out = self.run_in(args)
                self.assertEqual((code, out), (2, b""))
                self.assertEqual(self.ws.stderr_lines(), [message])
                self.assertEqual((set(os.listdir(self.ws.dir)), set(os.listdir(root))), before)
                self.assertEqual(self.ws.state_bytes(), state)

    def test_a_list_of_computers_that_names_none_is_refused(self):
        listed = self.ws.out("none.txt")
        with open(listed, "w", encoding="utf-8") as f:
            f.write("# retired: OLD1\n\n")
        for args in (["/scomma", ""], ["/enable", "Microsoft-*/Operational"], ["/baseline", "x.ini", "/whatif"]):
            with self.subTest(args=args):
                state = self.ws.state_bytes()
                code, out = self.run_in(args + ["/computers", windows_path(listed)])
                self.assertEqual((code, out), (2, b""))
                self.assertEqual(self.ws.stderr_lines(),
                                 ['The list of computers "%s" names no computer' % windows_path(listed)])
                self.assertEqual(self.ws.state_bytes(), state)

    def test_computer_names_are_trimmed(self):
        code, out = self.run_in(["/scomma", "", "/computer", "%s " % SRV1, "/columns", "Channel Name"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        rows = csv_rows(out)
        self.assertEqual(rows[0], ["Computer", "Channel Name"])
        self.assertEqual({row[0] for row in rows[1:]}, {SRV1})

    def test_nosaveload_ignores_the_settings_file(self):
        args = ["/scomma", "", "/nosort", "/nosaveload"]
        code, plain = self.run_in(args)
        self.assertEqual(code, 0, self.ws.last_stderr)
        # Hidden columns, a filter, UTF-16 and a saved account: none of it counts.
        entries = [(0, i) for i in range(17)]
        entries[0] = (120, 0)
        blob = " ".join("%02X %02X %02X %02X" % (w & 0xFF, w >> 8, p & 0xFF, p >> 8) for w, p in entries)
        self.ws.settings({"Columns": blob, "SaveFileEncoeding": 2, "ShowOnlyEnabled": 1,
                          "RemoteComputer": SECURE, "RemoteUser": "CORP\\auditor"})
        code, out = self.run_in(args)
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(out, plain)
        self.assertIn("Microsoft-Local/Operational", out.decode("utf-8-sig"))
        # Without it the settings file decides.
        code, out = self.run_in(["/scomma", "", "/nosort"], b"s3cret\n")
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(csv.reader(io.StringIO(out.decode("utf-16"))).__next__(), ["Channel Name"])
        code, out = self.run_in(["/enable", "Microsoft-Local/Operational", "/nosaveload"])
        self.assertEqual((code, out), (0, b".\tMicrosoft-Local/Operational\tenable\tok\r\n"), self.ws.last_stderr)

    def test_a_change_switch_without_its_value_ends_the_run(self):
        for switch in ("/enable", "/disable", "/clear", "/maxsize", "/retention", "/backupclear"):
            with self.subTest(switch=switch):
                state = self.ws.state_bytes()
                code, out = self.run_in([switch])
                self.assertEqual((code, out), (2, b""))
                self.assertEqual(self.ws.stderr_lines(), ["Missing value after " + switch])
                self.assertEqual(self.ws.state_bytes(), state)

    def test_a_failed_change_is_named_on_standard_error(self):
        rows = [(c, n, dict(f, clearError="5") if (c, n) == (SRV2, "System") else f) for c, n, f in BASE_ROWS]
        self.ws.set_rows(rows)
        code, out = self.run_in(["/computer", SRV1, "/computer", SRV2, "/clear", "System"])
        self.assertEqual(code, 3)
        lines = change_lines(out)
        self.assertEqual([line[:3] + [line[3][:8]] for line in lines],
                         [[SRV1, "System", "clear", "ok"], [SRV2, "System", "clear", "Error 5:"]])
        self.assertEqual(self.ws.stderr_lines(), [SRV2 + ": System: " + lines[1][3]])
        # On this computer the line names it as the change lines do: ".".
        rows = [(c, n, dict(f, clearError="5") if (c, n) == ("", "Microsoft-Local/Operational") else f)
                for c, n, f in BASE_ROWS]
        self.ws.set_rows(rows)
        code, out = self.run_in(["/clear", "Microsoft-Local/Operational"])
        self.assertEqual(code, 3, self.ws.last_stderr)
        lines = change_lines(out)
        self.assertEqual([line[:3] for line in lines], [[".", "Microsoft-Local/Operational", "clear"]])
        self.assertEqual(self.ws.stderr_lines(), [".: Microsoft-Local/Operational: " + lines[0][3]])

    def test_change_lines_share_the_encoding_of_an_export_to_standard_output(self):
        cases = [([], "utf-16", b"\xff\xfe"), (["/encoding", "utf8"], "utf-8", b"\xef\xbb\xbf"),
                 (["/encoding", "UTF16"], "utf-16", b"\xff\xfe"), (["/encoding", "ansi"], "cp1252", b""),
                 (["/encoding", "utf8nobom"], "utf-8", b"")]
        for extra, encoding, mark in cases:
            with self.subTest(extra=extra):
                code, out = self.run_in(["/enable", "Microsoft-Local/Operational", "/sjson", "", "/nosaveload",
                                         "/columns", "Channel Name,Enabled"] + extra)
                self.assertEqual(code, 0, self.ws.last_stderr)
                self.assertTrue(out.startswith(mark), out[:8])
                body = out[len(mark):]
                for any_mark in (b"\xff\xfe", b"\xef\xbb\xbf"):
                    self.assertNotIn(any_mark, body)
                text = body.decode(encoding)
                first, _, export = text.partition("\r\n")
                self.assertEqual(first, ".\tMicrosoft-Local/Operational\tenable\tok")
                self.assertEqual(json.loads(export), [
                    {"Channel Name": "Application", "Enabled": "Yes"},
                    {"Channel Name": "Microsoft-Local/Operational", "Enabled": "Yes"}])
        code, _ = self.run_in(["/sjson", "", "/encoding", "latin1"])
        self.assertEqual(code, 2)
        self.assertEqual(self.ws.stderr_lines(), ['Not a valid value for /encoding: "latin1"'])

    def test_passwords_as_editors_and_scripts_write_them(self):
        args = ["/scomma", "", "/computer", SECURE, "/user", "CORP\\auditor", "/columns", "0"]
        code, out = self.run_in(args, b"\xef\xbb\xbfs3cret\r\n")
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(csv_rows(out), [["Computer", "Channel Name"], [SECURE, "Security"]])
        code, out = self.run_in(args, b"p" * 300 + b"\n")
        self.assertEqual((code, out), (3, b""))
        self.assertEqual(self.ws.stderr_lines(),
                         ["The password for CORP\\auditor on standard input is longer than 256 characters"])

    def test_this_computer_needs_no_password(self):
        code, out = self.run_in(["/scomma", "", "/computer", ".", "/user", "CORP\\auditor", "/columns", "0",
                                 "/sort", "0"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(self.ws.last_stderr, b"")
        self.assertEqual(csv_rows(out), [["Computer", "Channel Name"], [".", "Application"],
                                         [".", "Microsoft-Local/Operational"]])

    def test_computer_names_as_administrators_type_them(self):
        code, out = self.run_in(["/scomma", "", "/computer", "\\\\" + SRV1, "/computer", SRV2 + "\\",
                                 "/columns", "0", "/sort", "0"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual([row[0] for row in csv_rows(out)[1:]], [SRV1] * 3 + [SRV2] * 3)

    def test_the_usage_text_names_every_switch(self):
        code, out = self.run_in(["/?"])
        self.assertEqual(code, 0, self.ws.last_stderr)
        text = out.decode("utf-8")
        self.assertTrue(text.startswith("Usage: "), text[:40])
        for switch in ("/stext FILE", "/sort COLUMN", "/encoding utf8|utf8nobom|utf16|ansi", "/plain",
                       "/maxsize KB PATTERN", "/whatif", "/nosaveload", "/?"):
            self.assertIn("\r\n  " + switch + " ", text)


# The README's examples run against these computers and channels; the
# account's password is in password.txt.
README_ROWS = [
    ("", "Application", {"type": "0", "records": "12"}),
    ("", "Microsoft-Windows-TaskScheduler/Operational", {"enabled": "0"}),
    ("", "Security", {"type": "0"}),
    ("", "Setup", {"type": "1"}),
    ("", "System", {"type": "0", "maxSize": str(65536 * 1024)}),
    ("FILESRV01", "*", {"user": "auditor", "domain": "CORP", "password": "s3cret"}),
    ("FILESRV01", "Security", {"type": "0", "maxSize": str(262144 * 1024), "retention": "1", "autoBackup": "1"}),
    ("FILESRV01", "Microsoft-Windows-DNS-Client/Operational", {}),
    ("DC01", "*", {"user": "auditor", "domain": "CORP", "password": "s3cret"}),
    ("DC01", "Security", {"type": "0", "records": "900", "fileSize": "1052672", "oldestTime": "2026-12-14T02:19:00Z",
                          "newestTime": "2026-12-14T12:00:00Z"}),
    ("DC01", "Microsoft-Windows-Kerberos/Operational", {}),
]


def is_change_switch(argument):
    return argument.lower() in ("/enable", "/disable", "/maxsize", "/retention", "/clear", "/backupclear",
                                "/baseline")


# Switches whose value is a file of the example's own, besides the exports'.
FILE_SWITCHES = ("/baseline", "/savebaseline", "/computers")


def split_windows(line):
    """The arguments of a cmd line: spaces outside quotes separate, quotes are
    dropped; "<" and ">" with a file redirect."""
    args, current, quoted, started = [], [], False, False
    for ch in line:
        if ch == '"':
            quoted, started = not quoted, True
        elif ch == " " and not quoted:
            if started:
                args.append("".join(current))
            current, started = [], False
        else:
            current.append(ch)
            started = True
    if started:
        args.append("".join(current))
    return args


def bat_lines(block):
    return [line for line in block.splitlines() if line.strip() and not line.lower().startswith("rem ")]


# "& .\tallowmere.com ARGS", alone or assigned to a variable.
PS_CALL = re.compile(r"^\s*(?:\$\w+\s*=\s*)?&\s+\.\\tallowmere\.com(?=\s|$)(.*)$")
# Arguments that PowerShell 5.1 and 7 alike pass on unchanged: bare words and
# single-quoted strings. No empty one: Windows PowerShell 5.1 drops it.
PS_ARG = re.compile(r"\s+(?:'((?:[^'\"]|'')+)'|([^\s'\"`$@(){}|;&,<>#]+))")


def powershell_lines(block):
    """Each call of tallowmere.com as the cmd line PowerShell makes of it;
    a call in another form fails rather than goes untested."""
    lines = []
    for line in block.splitlines():
        if line.lstrip().startswith("#") or "tallowmere.com" not in line:
            continue
        call = PS_CALL.match(line)
        if not call:
            raise AssertionError("a call of tallowmere.com the test cannot run: " + line)
        rest, args = call.group(1), []
        while rest.strip():
            arg = PS_ARG.match(rest)
            if not arg:
                raise AssertionError("an argument the test cannot take as PowerShell passes it: " + rest)
            args.append(arg.group(2) if arg.group(1) is None else arg.group(1).replace("''", "'"))
            rest = rest[arg.end():]
        lines.append(" ".join(["tallowmere"] + ['"%s"' % a if " " in a else a for a in args]))
    return lines


def yaml_lines(block):
    """The cmd of each win_command task of the playbook. win_command takes a
    name without extension for NAME.exe, the window program that does not
    wait, so each must name tallowmere.com, and run in its folder."""
    lines = []
    for play in yaml.safe_load(block):
        for task in play["tasks"]:
            command = task.get("ansible.windows.win_command")
            if command is None:
                continue
            words = command.get("cmd", "").split(" ", 1) if isinstance(command, dict) else [""]
            if words[0] != "tallowmere.com" or not command.get("chdir"):
                raise AssertionError("a win_command the test cannot run: %r" % (command,))
            lines.append(" ".join(["tallowmere"] + words[1:]))
    return lines


def sh_lines(block):
    """The shell lines that read an export (jq), as a Linux or WSL shell runs them."""
    return [line for line in block.splitlines() if line.strip() and not line.startswith("#")]


def readme_examples():
    """The command lines of the README's tested blocks as cmd.exe takes them
    (sh: as a shell does), by the block's language."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    readers = {"bat": bat_lines, "powershell": powershell_lines, "yaml": yaml_lines, "sh": sh_lines}
    examples = {language: [] for language in readers}
    for language, block in re.findall(r"^```(\w+) tested\n(.*?)^```$", text, flags=re.S | re.M):
        examples[language] += readers[language](block)
    return examples


# Tallowmere command lines in the fleet examples: a typo in one cannot drop it unnoticed.
FLEET_EXAMPLES = {"powershell": 2, "yaml": 2}


class ReadmeExamples(unittest.TestCase):
    def setUp(self):
        self.ws = ScriptWorkspace(README_ROWS)
        # The examples run the console companion, as cmd.exe does for "tallowmere".
        self.ws.program = self.ws.out("tallowmere.com")
        shutil.copyfile(os.path.join(BUILD, "tallowmere.com"), self.ws.program)
        with open(self.ws.out("password.txt"), "w", encoding="utf-8", newline="\r\n") as f:
            f.write("s3cret\n")
        with open(self.ws.out("servers.txt"), "w", encoding="utf-8", newline="\r\n") as f:
            f.write("# the file servers and domain controllers\nFILESRV01\nDC01\nfilesrv01\n")
        self.archive = os.path.join(DOSDEVICES, "c:", "LogArchive")
        os.makedirs(self.archive, exist_ok=True)
        self.archived = set(os.listdir(self.archive))
        shutil.copytree(os.path.join(ROOT, "baselines"), self.ws.out("baselines"))

    def tearDown(self):
        for name in set(os.listdir(self.archive)) - self.archived:
            os.remove(os.path.join(self.archive, name))
        self.ws.close()

    def test_every_example_runs(self):
        examples = readme_examples()["bat"]
        self.assertGreaterEqual(len(examples), 10)
        self.run_examples(examples)

    @tmtest.full_set_only
    def test_every_fleet_example_runs(self):
        # Each computer of a fleet runs them on itself: this computer, before
        # the other examples changed it.
        examples = readme_examples()
        for language, count in FLEET_EXAMPLES.items():
            self.assertEqual(len(examples[language]), count, examples[language])
        self.run_examples(examples["powershell"] + examples["yaml"])

    def assert_check(self, form, code, out):
        """A monitoring check's output is what its system reads: the
        plugin's first line and its state as the exit code, or PRTG's JSON."""
        text = out.decode("utf-8")
        if form == "prtg":
            self.assertEqual(code, 0)
            self.assertIn("result", json.loads(text)["prtg"])
            return
        first = text.split("\n")[0]
        match = re.match(r"^TALLOWMERE (OK|WARNING|CRITICAL|UNKNOWN) - [^|]+ \| '", first)
        self.assertTrue(match, first)
        self.assertEqual(code, ["OK", "WARNING", "CRITICAL", "UNKNOWN"].index(match.group(1)))

    def test_the_jq_example_reads_the_plain_export(self):
        if not shutil.which("jq"):
            self.skipTest("needs jq")
        examples = readme_examples()
        self.assertEqual(len(examples["sh"]), 1, examples["sh"])
        export = [line for line in examples["bat"] if "/sjson channels.json " in line]
        self.assertEqual(len(export), 1, examples["bat"])
        self.run_examples(export)
        with open(self.ws.out("channels.json"), "rb") as f:
            rows = json.loads(f.read())
        enabled_events = sum(row["Events Count"] or 0 for row in rows if row["Enabled"])
        self.assertGreater(enabled_events, 0)
        proc = subprocess.run(["bash", "-c", examples["sh"][0]], cwd=self.ws.dir, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(json.loads(proc.stdout), enabled_events)

    def run_examples(self, examples):
        for line in examples:
            with self.subTest(example=line):
                words = split_windows(line)
                self.assertEqual(words[0], "tallowmere")
                args, stdin, stdout_file = [], b"", None
                words = words[1:]
                while words:
                    word = words.pop(0)
                    if word == "<":
                        with open(self.ws.out(words.pop(0)), "rb") as f:
                            stdin = f.read()
                    elif word == ">":
                        stdout_file = words.pop(0)
                    else:
                        args.append(word)
                # Files named by the example land in the workspace.
                files = [args[i + 1] for i, a in enumerate(args[:-1]) if a.startswith("/s")
                         and a not in ("/sort", "/savebaseline") and args[i + 1]]
                own = [args[i + 1] for i, a in enumerate(args[:-1]) if a.lower() in FILE_SWITCHES]
                args = [windows_path(self.ws.out(a.replace("\\", os.sep))) if a in files or a in own else a
                        for a in args]
                before = read_state(self.ws.state)
                code, out = self.ws.run_input(args, stdin)
                lowered = [a.lower() for a in args]
                self.assertEqual(self.ws.last_stderr, b"")
                if "/check" in lowered:
                    self.assert_check(lowered[lowered.index("/check") + 1], code, out)
                    self.assertEqual(read_state(self.ws.state), before, "a check changes nothing")
                    continue
                at_risk = "/atrisk" in lowered
                # A baseline looked at with /whatif, or a plan: 5 says the
                # computers do not meet it yet.
                checks = ("/baseline" in args and "/whatif" in args) or "/plan" in lowered
                self.assertEqual(code, 5 if at_risk or checks else 0, self.ws.last_stderr)
                outputs = [os.path.join(self.ws.dir, name) for name in files]
                if stdout_file:
                    with open(self.ws.out(stdout_file), "wb") as f:
                        f.write(out)
                    outputs.append(self.ws.out(stdout_file))
                for path in outputs:
                    with open(path, "rb") as f:
                        data = f.read()
                    if path.endswith(".json") and "/plain" in args:
                        # As programs read it: UTF-8 without a mark, numbers and booleans typed.
                        self.assertEqual(args[args.index("/encoding") + 1], "utf8nobom")
                        rows = json.loads(data)
                        self.assertTrue(rows)
                        for row in rows:
                            if "Enabled" in row:
                                self.assertIsInstance(row["Enabled"], bool)
                            if "Maximum Size" in row:
                                self.assertIs(type(row["Maximum Size"]), int)
                    elif path.endswith(".json"):
                        self.assertIsInstance(json.loads(data.decode("utf-16" if data[:2] == b"\xff\xfe"
                                                                     else "utf-8-sig")), list)
                    else:
                        self.assertGreater(len(csv_rows(data)), 1)
                if at_risk and not files:
                    self.assertEqual(change_lines(out), [["DC01", "Security", "overwrites", "0 d 09:41", "100 %"]])
                if any(is_change_switch(a) for a in args):
                    # The examples with changes export to a file, if at all.
                    lines = change_lines(out)
                    self.assertTrue(lines)
                    self.assertTrue(all(line[3] in ("ok", "whatif") or checks and line[2:] == ["missing", "missing"]
                                        for line in lines), lines)
                    self.assertEqual(read_state(self.ws.state), apply_reported(before, lines))
                if "inventory.csv" in files:
                    with open(self.ws.out("inventory.csv"), "rb") as f:
                        rows = csv_rows(f.read())
                    self.assertEqual(rows[0][0], "Computer")
                    self.assertEqual(sorted({row[0] for row in rows[1:]}), [".", "DC01", "FILESRV01"])
                if "fleet.csv" in files:
                    with open(self.ws.out("fleet.csv"), "rb") as f:
                        rows = csv_rows(f.read())
                    computers = [row[0] for row in rows[1:]]
                    self.assertEqual(sorted(set(computers)), ["DC01", "FILESRV01"])
                    self.assertEqual(computers, sorted(computers, key=["FILESRV01", "DC01"].index))


if __name__ == "__main__":
    unittest.main(verbosity=2)
