#!/usr/bin/python3
"""tallowmere.com, the console companion, end to end: it runs tallowmere.exe
from its own folder with the same command line, standard handles and exit
code; without arguments it starts the window and returns at once; Ctrl+C
stops a slow run with exit code 3, keeping what was read and changed.
Against the real program and against a probe named tallowmere.exe that
reports what it was handed."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import tmtest  # noqa: E402
from tmtest import ARCH, BUILD, PROGRAM, WINE_RUN, windows_path  # noqa: E402

COMPANION = os.path.join(BUILD, "tallowmere.com")
HELPERS = os.path.join(BUILD, "tests", "companion")
PROBE = os.path.join(HELPERS, "companion_probe.exe")
CONSOLE_SIGNAL = os.path.join(HELPERS, "console_signal.exe")

# Computers of this test's own, so that tests running at the same time in
# the shared prefix never meet on a computer's share.
FAST = "TmCompanion-Fast"
GONE = "TmCompanion-Gone"
SLOW = "TmCompanion-Slow"
SECURE = "TmCompanion-Secure"
PASSWORD = "p\u00e4sswort"
SLOW_CHANNELS = 30

HEADER = ["computer", "name", "enabled", "records", "sessionError", "latencyMs", "user", "domain", "password"]


def state_text(rows):
    lines = ["\t".join(HEADER)]
    for row in rows:
        lines.append("\t".join(row.get(column, "") for column in HEADER))
    return "\n".join(lines) + "\n"


LOCAL_ROWS = [{"name": "Application", "records": "12"}, {"name": "Setup", "enabled": "0"},
              {"name": "Microsoft-Windows-Caf\u00e9/Operational"}]
# Every call of the slow computer's session waits a second: reading or
# changing all of its channels takes minutes, a stop a moment.
FLEET_ROWS = LOCAL_ROWS + [
    {"computer": FAST, "name": "*"},
    {"computer": FAST, "name": "System", "records": "40"},
    {"computer": FAST, "name": "Setup"},
    {"computer": GONE, "name": "*", "sessionError": "53"},
    {"computer": SLOW, "name": "*", "latencyMs": "1000"},
    {"computer": SECURE, "name": "*", "user": "auditor", "domain": "CORP", "password": PASSWORD},
    {"computer": SECURE, "name": "Security"},
] + [{"computer": SLOW, "name": "Slow-%02d/Operational" % i} for i in range(SLOW_CHANNELS)]


def read_enabled(path):
    """{(computer, name): enabled} of the channel rows of a state file."""
    channels = {}
    for values in tmtest.state_file_rows(path):
        if values.get("name") not in ("", "*"):
            channels[(values.get("computer", ""), values["name"])] = values.get("enabled") or "1"
    return channels


def json_items(data):
    return json.loads(data.decode("utf-16" if data.startswith(b"\xff\xfe") else "utf-8-sig"))


class Folder:
    """A folder with the companion and, beside it, the real program or the probe."""

    def __init__(self, program=PROGRAM):
        self.dir = tempfile.mkdtemp(prefix="companion-", dir=HELPERS)
        self.companion = os.path.join(self.dir, "tallowmere.com")
        shutil.copyfile(COMPANION, self.companion)
        shutil.copyfile(program, os.path.join(self.dir, "tallowmere.exe"))
        self.state = os.path.join(self.dir, "state.tsv")
        self.set_rows(LOCAL_ROWS)

    def set_rows(self, rows):
        with open(self.state, "w", encoding="utf-8", newline="\n") as f:
            f.write(state_text(rows))

    def out(self, name):
        return os.path.join(self.dir, name)

    def run(self, program, args, stdin=b"", env=None):
        """(exit code, standard output, standard error) of program under Wine."""
        proc = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", self.state, "--", program] + list(args),
                              input=stdin, capture_output=True, timeout=300, cwd=self.dir,
                              env=dict(os.environ, **(env or {})))
        return proc.returncode, proc.stdout, tmtest.program_stderr(proc.stderr)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class ThePrograms(unittest.TestCase):
    """The companion against the program run directly: the same exit code,
    the same bytes on standard output and error, the same files."""

    def setUp(self):
        self.folder = Folder()
        self.folder.set_rows(FLEET_ROWS)

    def tearDown(self):
        self.folder.close()

    def test_the_companion_gives_what_the_program_gives(self):
        cases = [
            # exit code 0: an export to standard output, and one to a file
            (0, ["/sjson", "", "/nosort"], b""),
            (0, ["/scomma", "FILE", "/columns", "Channel Name,Enabled"], b""),
            (0, ["/stab", "", "/computer", FAST, "/computer", ".", "/columns", "0", "/sort", "0"], b""),
            # 2: a bad command line, one line on standard error, nothing read
            (2, ["/stext", "", "/encoding", "ebcdic"], b""),
            (2, ["/scomma", "", "/columns", "Z\u00e4hler"], b""),
            # 2: no window for a script, which would wait on it until killed
            (2, ["/sjson"], b""),
            (2, ["/bogus"], b""),
            (2, ["/stab", "/nosaveload"], b""),
            # 3: a computer that cannot be reached; the others are written
            (3, ["/scomma", "", "/computer", FAST, "/computer", GONE, "/columns", "0"], b""),
            # 3: an account without its password on standard input
            (3, ["/scomma", "", "/computer", FAST, "/user", "CORP\\auditor"], b""),
            # 4: a pattern that takes no channel
            (4, ["/disable", "NoSuchChannel*", "/whatif"], b""),
            # standard input reaches the program: the password
            (0, ["/enable", "Set*", "/whatif", "/computer", FAST, "/user", "CORP\\auditor"], b"secret\r\n"),
        ]
        for code, args, stdin in cases:
            with self.subTest(args=args):
                results = []
                for program in (self.folder.out("tallowmere.exe"), self.folder.companion):
                    named = [windows_path(self.folder.out(program[-3:] + ".out")) if a == "FILE" else a
                             for a in args]
                    results.append(self.folder.run(program, named, stdin))
                direct, through = results
                self.assertEqual(direct[0], code, direct[2])
                self.assertEqual(through, direct)
                if "FILE" in args:
                    with open(self.folder.out("exe.out"), "rb") as a, open(self.folder.out("com.out"), "rb") as b:
                        self.assertEqual(b.read(), a.read())
                if code in (2, 3, 4):
                    self.assertTrue(through[2].endswith(b"\r\n"), through[2])


    def window_processes(self):
        """Linux processes running this folder's program with /nosaveload."""
        program = windows_path(self.folder.out("tallowmere.exe")).lower()
        found = []
        for pid in os.listdir("/proc"):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    line = f.read().replace(b"\0", b" ").decode("utf-8", "replace").lower()
            except OSError:
                continue
            if program in line and "/nosaveload" in line:
                found.append(pid)
        return found

    def test_window_options_alone_start_the_window_apart_and_the_companion_returns(self):
        # A prefix of its own: the window ends with its wineserver, and no
        # other test's window search meets it.
        prefix = "companion_window"
        try:
            with open(self.folder.out("out"), "w+b") as out, open(self.folder.out("err"), "w+b") as err:
                code = subprocess.run([WINE_RUN, "--arch", ARCH, "--prefix", prefix, "--state", self.folder.state,
                                       "--", self.folder.companion, "/nosaveload"],
                                      stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=300).returncode
                err.seek(0)
                self.assertEqual((code, os.path.getsize(self.folder.out("out"))), (0, 0))
                self.assertEqual(tmtest.program_stderr(err.read()), b"")
            for _ in range(300):
                if self.window_processes():
                    break
                time.sleep(0.1)
            self.assertTrue(self.window_processes(), "the window runs on after the companion ended")
        finally:
            subprocess.run([WINE_RUN, "--stop", "wineprefix-%s-%s" % (ARCH, prefix)], stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120)


class TheProbe(unittest.TestCase):
    """The companion with a probe as tallowmere.exe: the command line after
    the name exactly as given, the stop event handed down and its variable
    gone, standard input, output and error, any exit code."""

    def setUp(self):
        self.folder = Folder(PROBE)

    def tearDown(self):
        self.folder.close()

    def report(self, output):
        lines = output.decode("utf-8").split("\n")
        fields = dict(line.split("=", 1) for line in lines[:4])
        return fields, "\n".join(lines[5:])

    def test_command_line_handles_and_exit_codes_pass_through(self):
        program = windows_path(self.folder.out("tallowmere.exe"))
        cases = [
            ["0"],
            ["1", "/sjson", ""],
            ["2", "a  b", "", "\"quoted\"", "back\\slash\\", "\u00e4\u20ac\U0001F600"],
            ["3", "/computer", "A B", "/user", "CORP\\x"],
            ["4"],
            ["5", "/atrisk"],
            ["0x2A"],
        ]
        for args in cases:
            with self.subTest(args=args):
                # The probe run directly sees the command line the runner
                # built; through the companion, the same after its own path.
                _, alone, _ = self.folder.run(self.folder.out("tallowmere.exe"), args)
                expected = self.report(alone)[0]["command"]
                expected = expected[expected.index(".exe") + len(".exe"):].lstrip(" \"")
                code, out, err = self.folder.run(self.folder.companion, args, b"line one\r\nline \xc3\xa4\r\n")
                self.assertEqual(code, int(args[0], 0))
                fields, rest = self.report(out)
                self.assertEqual(fields["command"], '"%s" %s' % (program, expected))
                self.assertEqual(fields["stop"], "1")
                self.assertEqual(fields["variable"], "gone")
                self.assertEqual(fields["console"], "0")
                self.assertEqual(rest, "line one\r\nline \xe4\r\n")
                self.assertEqual(err, "probe: Fehler \xe4\xf6\xfc\r\n".encode("utf-8"))

    def test_a_variable_that_names_no_event_is_dropped_and_not_used(self):
        # Not hexadecimal, zero, too long, no open handle.
        for value in ("zz", "0", "-1", "123456789ABCDEF01", "FFFFFC"):
            with self.subTest(value=value):
                code, out, _ = self.folder.run(self.folder.out("tallowmere.exe"), ["0"],
                                               env={"TALLOWMERE_STOP_EVENT": value})
                self.assertEqual(code, 0)
                fields, _ = self.report(out)
                self.assertEqual((fields["stop"], fields["variable"]), ("0", "gone"))

    def test_without_arguments_the_window_starts_and_the_companion_returns_at_once(self):
        # The probe waits for "go" before it ends: the companion ends first.
        # Files, not pipes: under Wine a program started without handles
        # holds on to the runner's, and a pipe would stay open until it ends.
        with open(self.folder.out("out"), "w+b") as out, open(self.folder.out("err"), "w+b") as err:
            code = subprocess.run([WINE_RUN, "--arch", ARCH, "--", self.folder.companion], stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, timeout=300).returncode
            self.assertEqual(code, 0)
            self.assertEqual(os.path.getsize(self.folder.out("out")) + os.path.getsize(self.folder.out("err")), 0)
        report = self.folder.out("report.txt")
        self.assertFalse(os.path.exists(report))
        open(self.folder.out("go"), "w").close()
        for _ in range(600):
            if os.path.exists(report) and os.path.getsize(report):
                break
            time.sleep(0.1)
        with open(report, encoding="utf-8") as f:
            self.assertEqual(f.read(), 'command="%s" \nstop=0' % windows_path(self.folder.out("tallowmere.exe")))

    def test_a_missing_program_is_named_with_exit_code_1(self):
        os.remove(self.folder.out("tallowmere.exe"))
        for args in (["/sjson", ""], []):
            with self.subTest(args=args):
                code, out, err = self.folder.run(self.folder.companion, args)
                self.assertEqual((code, out), (1, b""))
                lines = err.decode("utf-8").split("\r\n")
                self.assertEqual(len(lines), 2, lines)
                self.assertTrue(lines[0].startswith("%s: Error 2: " % windows_path(self.folder.out("tallowmere.exe"))))


class InAConsole(unittest.TestCase):
    """The companion as a script in a console window runs it: Ctrl+C stops
    the run, and the program writes to the console it shares."""

    def setUp(self):
        self.folder = Folder()
        self.folder.set_rows(FLEET_ROWS)

    def tearDown(self):
        self.folder.close()

    def in_console(self, *args):
        return self.folder.run(CONSOLE_SIGNAL, list(args))

    def test_ctrl_c_stops_the_reading_and_what_was_read_is_written(self):
        # The line about the computer that cannot be reached comes while the
        # fast one is written down already and the slow one is being read.
        path = self.folder.out("fleet.json")
        code, out, err = self.in_console("c", "err", windows_path(self.folder.companion), "/sjson", windows_path(path),
                                         "/computer", FAST, "/computer", GONE, "/computer", SLOW, "/nosort",
                                         "/columns", "Channel Name")
        self.assertEqual(code, 3, err)
        self.assertEqual(out, b"")
        lines = err.decode("utf-8").split("\r\n")
        self.assertTrue(lines[0].startswith(GONE + ": Error 53: "), lines)
        self.assertEqual(len(lines), 3, lines)
        self.assertTrue(lines[1].startswith(SLOW + ": Error 1223: "), lines)
        with open(path, "rb") as f:
            items = json_items(f.read())
        self.assertEqual([(i["Computer"], i["Channel Name"]) for i in items[:2]], [(FAST, "System"), (FAST, "Setup")])
        slow = [i["Channel Name"] for i in items[2:]]
        self.assertLess(len(slow), SLOW_CHANNELS)
        self.assertEqual(slow, ["Slow-%02d/Operational" % i for i in range(len(slow))])
        self.assertTrue(all(i["Computer"] == SLOW for i in items[2:]))

    def test_ctrl_c_finishes_the_change_in_flight_and_starts_no_other(self):
        # A computer's lines come when it is done: Ctrl+C goes once the state
        # file holds the first change.
        path = self.folder.out("after.json")
        go = self.folder.out("go")
        proc = subprocess.Popen([WINE_RUN, "--arch", ARCH, "--state", self.folder.state, "--", CONSOLE_SIGNAL, "c",
                                 windows_path(go), windows_path(self.folder.companion), "/computer", SLOW,
                                 "/disable", "Slow-*", "/sjson", windows_path(path)],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                cwd=self.folder.dir)
        while proc.poll() is None and "0" not in [enabled for (computer, _), enabled
                                                  in read_enabled(self.folder.state).items() if computer == SLOW]:
            time.sleep(0.05)
        open(go, "w").close()
        out, err = proc.communicate(timeout=300)
        code = proc.returncode
        self.assertEqual(code, 3, err)
        lines = [line.split("\t") for line in out.decode("utf-8").split("\r\n")[:-1]]
        self.assertGreaterEqual(len(lines), 1)
        self.assertLess(len(lines), SLOW_CHANNELS)
        self.assertEqual(lines, [[SLOW, "Slow-%02d/Operational" % i, "disable", "ok"] for i in range(len(lines))])
        errors = err.decode("utf-8").split("\r\n")
        self.assertEqual(len(errors), 2, errors)
        self.assertTrue(errors[0].startswith(SLOW + ": Error 1223: "), errors)
        # Exactly the channels reported were changed.
        disabled = sorted(name for (computer, name), enabled in read_enabled(self.folder.state).items()
                          if computer == SLOW and enabled == "0")
        self.assertEqual(disabled, [line[1] for line in lines])
        with open(path, "rb") as f:
            self.assertEqual(json_items(f.read()), [])

    def test_a_password_typed_in_the_console_is_read_and_not_shown(self):
        code, out, err = self.in_console("type", PASSWORD, windows_path(self.folder.companion), "/scomma", "",
                                         "/computer", SECURE, "/user", "CORP\\auditor", "/columns", "0",
                                         "/encoding", "utf8")
        self.assertEqual(code, 0, out + err)
        lines = out.decode("utf-8-sig").split("\r\n")
        self.assertEqual(lines[:2], ["Computer,Channel Name", SECURE + ",Security"])
        self.assertNotIn(PASSWORD, out.decode("utf-8-sig"))

    def test_the_program_writes_to_the_console_it_shares(self):
        code, out, _ = self.in_console("show", windows_path(self.folder.companion), "/scomma", "",
                                       "/columns", "Z\u00e4hler")
        self.assertEqual(code, 2)
        self.assertEqual(out.decode("utf-8").split("\n")[:-1], ['console: Unknown column: "Z\u00e4hler"'])


if __name__ == "__main__":
    unittest.main(verbosity=2)
