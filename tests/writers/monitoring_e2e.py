#!/usr/bin/python3
"""How large each log must be to keep N days, end to end: /plan over two
computers with its lines, exit codes and export; the baseline key KeepDays;
/check nagios in its four states, its first line parsed with the
monitoring-plugin grammar and cut to 1,024 bytes; /check prtg read as JSON,
with its error form."""
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import tmtest  # noqa: E402,F401
from scripting_e2e import ScriptWorkspace, change_lines, csv_rows  # noqa: E402

SRV1 = "TmMon-Srv1"
SRV2 = "TmMon-Srv2"
GONE = "TmMon-Gone"

HEADER = ["computer", "name", "type", "enabled", "retention", "autoBackup", "maxSize", "records", "fileSize",
          "oldestTime", "newestTime"]
CEILING_BYTES = str(4194240 * 1024)


def log_rows(computer):
    """256 KB a day in Application, 102.4 KB in System, 200 MB in Big."""
    return [
        (computer, "Application", {"type": "0", "maxSize": "1048576", "records": "500", "fileSize": "524288",
                                   "oldestTime": "2026-12-12T12:00:00Z", "newestTime": "2026-12-14T12:00:00Z"}),
        (computer, "System", {"type": "0", "maxSize": "20971520", "records": "900", "fileSize": "1048576",
                              "oldestTime": "2026-12-04T12:00:00Z", "newestTime": "2026-12-14T12:00:00Z"}),
        (computer, "Microsoft-Big/Operational", {"maxSize": CEILING_BYTES, "records": "90000",
                                                 "fileSize": str(200 * 1048576),
                                                 "oldestTime": "2026-12-13T12:00:00Z",
                                                 "newestTime": "2026-12-14T12:00:00Z"}),
        # Too few minutes of events for a rate: never a finding.
        (computer, "Microsoft-Quick/Operational", {"maxSize": "1048576", "records": "40", "fileSize": "500000",
                                                   "oldestTime": "2026-12-14T11:50:00Z",
                                                   "newestTime": "2026-12-14T12:00:00Z"}),
    ]


# Named computers only: this computer's log files are the shared Wine
# prefix's, which tests running beside this one fill with their own.
ROWS = log_rows(SRV1) + log_rows(SRV2) + [(SRV1, "*", {}), (SRV2, "*", {})]

# A full log that keeps its old events and throws new ones away.
AT_RISK_ROW = ("Security", {"type": "0", "retention": "1", "autoBackup": "0", "maxSize": "1052672",
                            "records": "50", "fileSize": "1052672"})


def plan_lines(computer):
    return [[computer, "Application", "maxsize 9600", "whatif"],
            [computer, "Microsoft-Big/Operational", "cannot keep 30 days", "7680000"]]


# The monitoring-plugin guidelines: 'label'=value[UOM];[warn];[crit];[min];[max]
PERF_ITEM = r"'[^'=]+'=(?:-?[0-9.]+(?:[a-zA-Z%]+)?|U)(?:;[-0-9.:~@]*){0,4}"
FIRST_LINE = re.compile(r"^TALLOWMERE (OK|WARNING|CRITICAL|UNKNOWN) - ([^|]*) \| (%s(?: %s)*)$"
                        % (PERF_ITEM, PERF_ITEM))
STATES = {"OK": 0, "WARNING": 1, "CRITICAL": 2, "UNKNOWN": 3}


def parse_nagios(out):
    """(state, summary, {label: value text}, later lines) of a plugin's output."""
    text = out.decode("utf-8")
    assert not text.startswith("\ufeff"), "no byte-order mark"
    assert "\r" not in text, "plain LF line ends"
    lines = text.split("\n")
    assert lines[-1] == "", repr(text)
    first = lines[0]
    assert len(first.encode("utf-8")) <= 1024, len(first.encode("utf-8"))
    match = FIRST_LINE.match(first)
    assert match, first
    perf = dict(re.findall(r"'([^'=]+)'=([^ ]+)", match.group(3)))
    return match.group(1), match.group(2), perf, [line.split("\t") for line in lines[1:-1]]


class MonitoringTest(unittest.TestCase):
    """A workspace with the logs above on this computer and two servers."""
    def setUp(self):
        self.ws = ScriptWorkspace(ROWS)
        self.ws.set_rows(ROWS, HEADER)

    def tearDown(self):
        self.ws.close()


class Plan(MonitoringTest):
    def test_lines_and_exit_codes_over_two_computers(self):
        cases = [
            # computers, exit code, lines
            ([SRV1, SRV2], 5, plan_lines(SRV1) + plan_lines(SRV2)),
            ([SRV2, GONE, SRV1], 3, plan_lines(SRV2) + plan_lines(SRV1)),  # 3 wins over 5
            ([GONE], 3, []),
        ]
        for computers, status, lines in cases:
            outputs = set()
            for parallel in ("1", "8"):
                with self.subTest(computers=computers, parallel=parallel):
                    args = ["/plan", "30", "/parallel", parallel]
                    for computer in computers:
                        args += ["/computer", computer]
                    code, out = self.ws.run_input(args)
                    self.assertEqual(code, status, self.ws.last_stderr)
                    self.assertEqual(change_lines(out), lines)
                    outputs.add(out)
            self.assertEqual(len(outputs), 1, "the same bytes whatever /parallel is")

    def test_a_plan_changes_nothing_and_a_longer_one_finds_more(self):
        with open(self.ws.state, "rb") as f:
            before = f.read()
        code, out = self.ws.run_input(["/plan", "400", "/computer", SRV1])
        self.assertEqual(code, 5, self.ws.last_stderr)
        # 102.4 KB a day for 400 days is 51,200 KB: more than System's 20,480.
        self.assertIn([SRV1, "System", "maxsize 51200", "whatif"], change_lines(out))
        code, out = self.ws.run_input(["/plan", "1", "/computer", SRV1])
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(change_lines(out), [])
        with open(self.ws.state, "rb") as f:
            self.assertEqual(f.read(), before)

    def test_an_export_keeps_the_logs_short_of_the_days_with_the_two_columns(self):
        code, out = self.ws.run_input(["/plan", "30", "/scomma", "", "/columns", "Channel Name,Maximum Size",
                                       "/computer", SRV1])
        self.assertEqual(code, 5, self.ws.last_stderr)
        self.assertEqual(csv_rows(out), [
            ["Computer", "Channel Name", "Maximum Size", "Growth per Day", "Size Needed"],
            [SRV1, "Application", "1,024 KB", "256 KB", "9,600 KB"],
            [SRV1, "Microsoft-Big/Operational", "4,194,240 KB", "204,800 KB", "cannot hold 30 days"],
        ])
        # Of several computers, with the Computer column first.
        code, out = self.ws.run_input(["/plan", "30", "/scomma", "", "/columns", "Channel Name,Size Needed",
                                       "/computer", SRV1, "/computer", SRV2])
        self.assertEqual(code, 5, self.ws.last_stderr)
        self.assertEqual(csv_rows(out), [["Computer", "Channel Name", "Size Needed", "Growth per Day"]] + [
            [computer, name, needed, growth] for computer in (SRV1, SRV2) for name, needed, growth in (
                ("Application", "9,600 KB", "256 KB"),
                ("Microsoft-Big/Operational", "cannot hold 30 days", "204,800 KB"))])

    def test_bad_days_are_refused(self):
        for days in ("0", "36501", "ten", "-5"):
            with self.subTest(days=days):
                code, out = self.ws.run_input(["/plan", days])
                self.assertEqual(code, 2)
                self.assertEqual(out, b"")


class KeepDaysInBaselines(MonitoringTest):
    def baseline(self, text):
        path = self.ws.out("keep.ini")
        with open(path, "w", encoding="utf-8", newline="\r\n") as f:
            f.write(text)
        return tmtest.windows_path(path)

    def test_whatif_lists_and_applying_raises_only(self):
        path = self.baseline("[Application]\nKeepDays = 30\n[System]\nKeepDays = 30\nMaxSize = >=1024\n"
                             "[Microsoft-Big/Operational]\nKeepDays = 30\n[Microsoft-Quick/Operational]\n"
                             "KeepDays = 30\n")
        code, out = self.ws.run_input(["/baseline", path, "/whatif", "/computer", SRV1])
        self.assertEqual(code, 5, self.ws.last_stderr)
        self.assertEqual(change_lines(out), plan_lines(SRV1))
        # Without /whatif a elevated run sets the sizes; the line of the log
        # that cannot keep them stays.
        code, out = self.ws.run_input(["/baseline", path, "/computer", SRV1])
        self.assertEqual(code, 0, self.ws.last_stderr)
        self.assertEqual(change_lines(out), [[SRV1, "Application", "maxsize 9600", "ok"],
                                             plan_lines(SRV1)[1]])
        state = {(r.get("computer", "").lower(), r["name"]): r for r in tmtest.state_file_rows(self.ws.state)
                 if r.get("name") not in ("", "*")}
        self.assertEqual(state[(SRV1.lower(), "Application")]["maxsize"], str(9600 * 1024))
        self.assertEqual(state[(SRV1.lower(), "System")]["maxsize"], "20971520")
        self.assertEqual(state[(SRV1.lower(), "Microsoft-Big/Operational")]["maxsize"], CEILING_BYTES)


class NagiosCheck(MonitoringTest):
    def check(self, args, status):
        code, out = self.ws.run_input(["/check", "nagios"] + args)
        self.assertEqual(code, status, out)
        state, summary, perf, lines = parse_nagios(out)
        self.assertEqual(STATES[state], status)
        return summary, perf, lines

    def test_ok(self):
        summary, perf, lines = self.check(["/computer", SRV1], 0)
        self.assertEqual(summary, "4 channels read on 1 computer(s), none at risk")
        self.assertEqual(perf, {"at_risk": "0;;0;0", "baseline_differs": "0;0;;0", "short_of_plan": "0;0;;0",
                                "computers_failed": "0;;;0", "shortest_history": "U;;;0"})
        self.assertEqual(lines, [])

    def test_warning_for_a_plan(self):
        summary, perf, lines = self.check(["/plan", "30", "/computer", SRV1, "/computer", SRV2], 1)
        self.assertEqual(summary, "4 logs cannot keep their days (%s Application, %s Microsoft-Big/Operational, "
                                  "%s Application, \u2026)" % (SRV1, SRV1, SRV2))
        self.assertEqual(perf["short_of_plan"], "4;0;;0")
        self.assertEqual(lines, plan_lines(SRV1) + plan_lines(SRV2))

    def test_warning_for_a_baseline_and_a_missing_channel(self):
        path = self.ws.out("base.ini")
        with open(path, "w", encoding="utf-8") as f:
            f.write("[Application]\nMaxSize = >=2048\n[Microsoft-Missing/Operational]\nEnabled = yes\n")
        summary, perf, lines = self.check(["/baseline", tmtest.windows_path(path), "/computer", SRV1], 1)
        self.assertEqual(summary, "2 differ from the baseline (%s Application, %s Microsoft-Missing/Operational)"
                         % (SRV1, SRV1))
        self.assertEqual(perf["baseline_differs"], "2;0;;0")
        self.assertEqual(lines, [[SRV1, "Application", "maxsize 2048", "whatif"],
                                 [SRV1, "Microsoft-Missing/Operational", "missing", "missing"]])

    def test_critical_wins_and_names_the_full_log(self):
        self.ws.set_rows(ROWS + [(SRV1, *AT_RISK_ROW)], HEADER)
        summary, perf, lines = self.check(["/computer", SRV1, "/computer", GONE, "/plan", "30"], 2)
        self.assertTrue(summary.startswith("1 log at risk (%s Security), 2 logs cannot keep their days" % SRV1),
                        summary)
        self.assertIn("1 computer could not be read (%s)" % GONE, summary)
        self.assertEqual(perf["at_risk"], "1;;0;0")
        self.assertEqual(perf["computers_failed"], "1;;;0")
        self.assertIn([SRV1, "Security", "discards", "", "100 %"], lines)

    def test_shortest_history_of_a_full_log(self):
        # Full and overwriting, one day of events: at risk under 7 days, not under 1.
        row = ("Overwrites", {"maxSize": "1052672", "records": "50", "fileSize": "1052672",
                              "oldestTime": "2026-12-13T12:00:00Z", "newestTime": "2026-12-14T12:00:00Z"})
        self.ws.set_rows(ROWS + [(SRV1, *row)], HEADER)
        summary, perf, _ = self.check(["/computer", SRV1], 2)
        self.assertEqual(perf["shortest_history"], "86400s;;;0")
        summary, perf, _ = self.check(["/computer", SRV1, "/keepdays", "1"], 0)
        self.assertEqual(perf["at_risk"], "0;;0;0")

    def test_unknown_for_what_could_not_be_judged(self):
        cases = [
            (["/computer", GONE], "1 computer could not be read (%s)" % GONE),
            (["/plan", "0"], None),
            (["/baseline", "C:\\no\\such\\baseline.ini"], None),
            (["/keepdays", "x"], None),
        ]
        for args, summary in cases:
            with self.subTest(args=args):
                got, perf, _ = self.check(args, 3)
                if summary:
                    self.assertEqual(got, summary)
                else:
                    self.assertTrue(got, "the problem is named")
                self.assertIn("at_risk", perf)

    def test_the_first_line_fits_1024_bytes_with_300_logs_at_risk(self):
        # Names near the longest a channel has: three of each count would
        # not fit, so fewer are named, and the counts and data stay whole.
        rows = [(SRV1, "Microsoft-Full-%03d-%s/Operational" % (i, "x" * 220), dict(AT_RISK_ROW[1], type="1"))
                for i in range(300)]
        self.ws.set_rows(rows + [(SRV1, "*", {})], HEADER)
        path = self.ws.out("missing.ini")
        with open(path, "w", encoding="utf-8") as f:
            for i in range(3):
                f.write("[Microsoft-Missing-%d-%s/Operational]\nEnabled = yes\n" % (i, "y" * 220))
        summary, perf, lines = self.check(["/computer", SRV1, "/baseline", tmtest.windows_path(path)], 2)
        self.assertEqual(perf["at_risk"], "300;;0;0")
        self.assertEqual(perf["baseline_differs"], "3;0;;0")
        self.assertTrue(summary.startswith("300 logs at risk ("), summary)
        self.assertIn("3 differ from the baseline", summary)
        self.assertLess(summary.count("Microsoft-"), 6)
        self.assertEqual(len(lines), 303)


class PrtgCheck(MonitoringTest):
    def setUp(self):
        super().setUp()
        self.ws.set_rows(ROWS + [(SRV1, *AT_RISK_ROW)], HEADER)

    def test_channels_with_their_limits(self):
        code, out = self.ws.run_input(["/check", "prtg", "/computer", SRV1, "/plan", "30"])
        self.assertEqual(code, 0)
        self.assertFalse(out.startswith(b"\xef\xbb\xbf"))
        data = json.loads(out.decode("utf-8"))
        result = {c["channel"]: c for c in data["prtg"]["result"]}
        self.assertEqual(sorted(result), ["Baseline differences", "Computers not read", "Logs at risk",
                                          "Logs short of their days"])
        self.assertEqual(result["Logs at risk"], {"channel": "Logs at risk", "value": 1, "unit": "Count",
                                                  "limitmode": 1, "limitmaxerror": 0})
        self.assertEqual(result["Logs short of their days"]["value"], 2)
        self.assertEqual(result["Logs short of their days"]["limitmaxwarning"], 0)
        self.assertTrue(data["prtg"]["text"].startswith("1 log at risk (%s Security)" % SRV1))
        self.assertLessEqual(len(data["prtg"]["text"]), 2000)

    def test_error_form_for_what_could_not_be_judged(self):
        for args in (["/computer", GONE], ["/baseline", "C:\\no\\such\\baseline.ini"], ["/sort", "x", "/plan"]):
            with self.subTest(args=args):
                code, out = self.ws.run_input(["/check", "prtg"] + args)
                self.assertEqual(code, 0)
                data = json.loads(out.decode("utf-8"))
                self.assertEqual(data["prtg"]["error"], 1)
                self.assertTrue(data["prtg"]["text"])


if __name__ == "__main__":
    unittest.main()
