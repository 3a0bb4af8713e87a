#!/usr/bin/python3
"""Many computers at once: /computers reads the names from a file, /parallel
reads several at a time. Against the stand-in service with a network delay,
an unreachable computer and one that refuses the account, every output
(export, change lines, error lines, exit code) is the same byte for byte
with one computer at a time and with eight, and so is what the state file
holds afterwards."""
import csv
import io
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import tmtest  # noqa: E402
from tmtest import ARCH, WINE_RUN, Workspace, windows_path  # noqa: E402

# Names of this test's own, so that tests running at the same time in the
# shared prefix never meet on a computer's share.
COMPUTERS = ["TmPar-%02d" % n for n in range(1, 13)]
UNREACHABLE = COMPUTERS[4]  # not in the state file: its session opens, its first use fails
DENYING = COMPUTERS[8]      # wants another password than the one given
PASSWORD = "s3cret"

HEADER = ["computer", "name", "enabled", "type", "retention", "autoBackup", "maxSize", "records", "oldest",
          "setError", "latencyMs", "user", "domain", "password"]


def state_rows():
    """(computer, name, fields) of every row: a few channels per computer,
    different from computer to computer, one change refused on one of them."""
    rows = []
    for n, computer in enumerate(COMPUTERS):
        if computer == UNREACHABLE:
            continue
        account = {"user": "auditor", "domain": "CORP",
                   "password": "other" if computer == DENYING else PASSWORD}
        rows.append((computer, "*", dict(account, latencyMs="5")))
        rows.append((computer, "Application", {"type": "0", "records": str(10 * n + 3), "oldest": "2"}))
        rows.append((computer, "System", {"type": "0", "records": str(n), "oldest": "1",
                                          "setError": "5" if n == 6 else ""}))
        for k in range(n % 4 + 2):
            rows.append((computer, "Microsoft-Part%d/Operational" % k,
                         {"enabled": str((n + k) % 2), "maxSize": str(1052672 + 4096 * (n + k))}))
        rows.append((computer, "Microsoft-Part%d/Debug" % n, {"type": "3", "enabled": "0"}))
    return rows


def state_text(rows):
    return tmtest.state_text(HEADER, rows)


def read_state(path):
    """{(computer, name): every field, by its column in lower case}, as the stand-in left them."""
    return {(values.get("computer", "").lower(), values["name"].lower()): values
            for values in tmtest.state_file_rows(path)}


class ParallelComputers(unittest.TestCase):
    def setUp(self):
        self.ws = Workspace()
        # The list as an administrator keeps it: a mark, comments, blanks, a
        # computer twice; the first one also comes from /computer.
        self.list = self.ws.out("servers.txt")
        with open(self.list, "w", encoding="utf-8-sig", newline="\r\n") as f:
            f.write("# file servers\n%s\n\n" % COMPUTERS[1])
            for computer in COMPUTERS[2:]:
                f.write("  %s \n" % computer)
            f.write("; retired\n%s\n" % COMPUTERS[3].lower())

    def tearDown(self):
        self.ws.close()

    def reset_state(self):
        with open(self.ws.state, "w", encoding="utf-8", newline="\n") as f:
            f.write(state_text(state_rows()))

    def run_program(self, args):
        cmd = [WINE_RUN, "--arch", ARCH, "--state", self.ws.state, "--", self.ws.program] + args
        proc = subprocess.run(cmd, input=(PASSWORD + "\r\n").encode(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=600)
        return proc.returncode, proc.stdout, proc.stderr

    def computers_args(self):
        return ["/computer", COMPUTERS[0], "/computers", windows_path(self.list), "/user", "CORP\\auditor",
                "/nosaveload"]

    def test_the_same_output_whatever_the_number_read_at_a_time(self):
        cases = [
            # what the run does, its exit code
            (["/sjson", "", "/columns", "Channel Name,Enabled,Maximum Size,Events Count"], 3),
            (["/maxsize", "2048", "*/Operational", "/disable", "Application", "/retention", "keep", "System",
              "/clear", "Application", "/enable", "NoSuchChannel", "/scomma", "", "/sort", "0"], 3),
            (["/retention", "archive", "System", "/enable", "*", "/whatif"], 3),
        ]
        for extra, status in cases:
            with self.subTest(extra=extra):
                outcomes = {}
                for parallel in ("1", "8"):
                    self.reset_state()
                    code, out, err = self.run_program(self.computers_args() + ["/parallel", parallel] + extra)
                    outcomes[parallel] = (code, out, err, read_state(self.ws.state))
                self.assertEqual(outcomes["1"][0], status, outcomes["1"][2].decode(errors="replace"))
                for index, what in enumerate(("exit code", "standard output", "standard error", "state file")):
                    self.assertEqual(outcomes["8"][index], outcomes["1"][index], what)

                code, out, err, state = outcomes["8"]
                self.check_error_lines(err.decode("utf-8"), changed="/retention" in extra and "/whatif" not in extra)
                self.check_rows(extra, out, state)

    def check_error_lines(self, text, changed):
        """Only the failures, computer by computer in list order: no progress
        text on a pipe."""
        self.assertTrue(text.endswith("\r\n"), repr(text))
        lines = text.split("\r\n")[:-1]
        named = [line.split(": ", 1)[0] for line in lines]
        self.assertEqual(named, sorted(named, key=COMPUTERS.index), lines)
        failures = [UNREACHABLE + ": Error 1722: ", DENYING + ": Error 5: "]
        if changed:
            failures.append(COMPUTERS[6] + ": System: Error 5: ")
        for failure in failures:
            self.assertTrue(any(line.startswith(failure) for line in lines), (failure, lines))

    def check_rows(self, extra, out, state):
        read = [c for c in COMPUTERS if c not in (UNREACHABLE, DENYING)]
        text = out.decode("utf-16" if out.startswith(b"\xff\xfe") else "utf-8-sig")
        if extra[0] == "/sjson":
            computers = [item["Computer"] for item in json.loads(text)]
        else:
            change_lines = [line.split("\t") for line in text.split("\r\n") if line.count("\t") == 3]
            self.assertTrue(change_lines)
            computers = [line[0] for line in change_lines]
            for computer, channel, change, result in change_lines:
                row = state[(computer.lower(), channel.lower())]
                if result == "whatif":
                    continue
                if change.startswith("maxsize"):
                    self.assertEqual(row["maxsize"], "2097152" if result == "ok" else row["maxsize"])
                if change == "disable" and result == "ok":
                    self.assertEqual(row["enabled"], "0")
                if change == "clear" and result == "ok":
                    self.assertEqual(row["records"], "0")
            if "/scomma" in extra:
                export = [row for row in csv.reader(io.StringIO(text, newline="")) if len(row) > 4]
                self.assertEqual(export[0][:2], ["Computer", "Channel Name"])
                self.assertEqual([row[0] for row in export[1:]],
                                 sorted([row[0] for row in export[1:]], key=COMPUTERS.index))
                self.assertEqual(sorted(set(row[0] for row in export[1:])), read)
        # Every computer read, once, in list order.
        self.assertEqual(computers, sorted(computers, key=COMPUTERS.index))
        self.assertEqual(sorted(set(computers)), read)

    def test_a_list_file_that_cannot_be_read_reads_nothing(self):
        self.reset_state()
        before = read_state(self.ws.state)
        missing = self.ws.out("missing.txt")
        for parallel in ("1", "8"):
            code, out, err = self.run_program(["/computers", windows_path(self.list), "/computers",
                                               windows_path(missing), "/clear", "*", "/parallel", parallel])
            self.assertEqual((code, out), (2, b""))
            lines = err.decode("utf-8").split("\r\n")
            self.assertEqual(len(lines), 2, lines)
            self.assertTrue(lines[0].startswith('Cannot read the list of computers "%s": Error 2: '
                                                % windows_path(missing)), lines)
        self.assertEqual(read_state(self.ws.state), before)


if __name__ == "__main__":
    unittest.main(verbosity=2)
