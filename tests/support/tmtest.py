"""What the Python tests share: where the sources, the build and the tools
are, the project's version and resource ids as the sources give them, Windows
paths for Wine, the Wine prefix, language files, and the command-line export
end to end (its channels, a workspace with a copy of the program, readers of
the written files).

A test puts this folder on its path first:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
    import tmtest
"""
import importlib.machinery
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("TM_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("TM_BUILD_DIR") or os.path.join(ROOT, "build", "x64")
ARCH = os.environ.get("TM_ARCH", "x64")
WINE_RUN = os.path.join(ROOT, "tools", "wine-run")
PROGRAM = os.path.join(BUILD, "tallowmere.exe")



# Under load, Wine's client library may report a race of its own at a
# process's exit ("wine client error:34c: sendmsg: Bad file descriptor"),
# sometimes cut short as the process ends: Wine's line, not the program's.
WINE_CLIENT_ERROR = re.compile(rb"^wine client error:[0-9a-fA-F]+: [^\n]*(?:\n|\Z)", re.M)


def program_stderr(data):
    """A program's standard error as it wrote it, without Wine's own race line."""
    return WINE_CLIENT_ERROR.sub(b"", data)


def read_source(*parts):
    with open(os.path.join(ROOT, *parts), encoding="utf-8") as f:
        return f.read()


def project_version():
    return re.search(r"project\([^)]*VERSION\s+([0-9.]+)", read_source("CMakeLists.txt")).group(1)


def resource_id(name):
    """The number resources/resource.h defines for a menu command, control or
    resource."""
    match = re.search(r"^#define\s+%s\s+(\S+)" % re.escape(name), read_source("resources", "resource.h"), re.M)
    if not match:
        raise KeyError("%s is not defined in resources/resource.h" % name)
    return int(match.group(1), 0)


def windows_path(path):
    """The path as a program under Wine names it (drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


_wine_run = None


def wine_run():
    """tools/wine-run, loaded as a module (its prefix and runner helpers)."""
    global _wine_run
    if _wine_run is None:
        loader = importlib.machinery.SourceFileLoader("wine_run", WINE_RUN)
        module = importlib.util.module_from_spec(importlib.util.spec_from_loader("wine_run", loader))
        loader.exec_module(module)
        _wine_run = module
    return _wine_run


def prefix_dir():
    """The Wine prefix of this architecture's tests."""
    return wine_run().prefix_dir(ARCH)


def dosdevices():
    return os.path.join(prefix_dir(), "dosdevices")


def find_ignoring_case(base, *parts):
    """base/parts... resolved ignoring case, as Wine does; None when missing."""
    path = base
    for part in parts:
        if not os.path.isdir(path):
            return None
        match = [e for e in os.listdir(path) if e.lower() == part.lower()]
        if not match:
            return None
        path = os.path.join(path, sorted(match)[0])
    return path


# ---- Language files ----------------------------------------------------------------

def decode_language_file(data):
    """A language file's text: UTF-16 after its mark, else 8-bit."""
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le")
    return data.decode("latin-1")


def parse_language_file(text):
    """[(section, [(key, value), ...]), ...] in file order."""
    sections = []
    for line in text.splitlines():
        if not line.strip():
            continue
        if line.startswith("["):
            sections.append((line[1:line.index("]")], []))
        else:
            key, _, value = line.partition("=")
            sections[-1][1].append((key, value))
    return sections


# ---- The command-line export end to end --------------------------------------------

def import_debian(name):
    """A module that tools/install-deps installs for Debian's own Python only:
    under another Python the test starts again under that one."""
    try:
        return importlib.import_module(name)
    except ImportError:
        if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
        raise


def import_html5lib():
    return import_debian("html5lib")


WATCHER = os.path.join(BUILD, "tests", "writers", "box_watcher.exe")

# The channel record keeps names and publishers of up to 254 characters.
# 32-bit Wine runs under emulation on the test machines and starts slowly:
# there a few runs cover the same roads and the full set runs for x64.
full_set_only = unittest.skipIf(ARCH != "x64", "32-bit: the full set runs on x64")

LONG_NAME = "Long-" + "".join(chr(ord("a") + i % 26) for i in range(249))

# (name, publisher, log file path, enabled): hostile texts in every text column.
CHANNELS = [
    ("Alpha, comma", 'Pub "quoted"', 'C:\\Logs\\a,b "q".evtx', 1),
    ("Beta\ttab", "tab\tpublisher", "C:\\Logs\\tab\there.evtx", 0),
    ("Gamma\nline feed", "line\nfeed", "C:\\Logs\\line\nfeed.evtx", 1),
    ("<Delta> & Co", "&amp; literal <b>", "C:\\Logs\\<x> & y.evtx", 1),
    (" leading space", "", " C:\\Logs\\ spaced.evtx", 1),
    ("Smile \U0001F600 caf\u00e9 \u20ac", "\U0001F600", "C:\\Logs\\\U0001F600.evtx", 1),
    (LONG_NAME, "P" * 254, "C:\\Logs\\" + "f" * 200 + ".evtx", 1),
    ("Back\\slash/Operational", "back\\slash", "C:/Logs/forward/slash.evtx", 0),
    ("Plain/Operational", "Plain", "%SystemRoot%\\System32\\Winevt\\Logs\\Plain%4Operational.evtx", 1),
]
# Only the plain channel has a log file, so that its size and time cells are filled.
PLAIN_FILE = ("69632", "2023-08-21T14:53:46Z")

TITLES = ["Channel Name", "Publisher", "Filename", "Enabled", "Classic", "Maximum Size",
          "File Reached Maximum Size", "Channel Type", "Channel Isolation", "AutoBackup Mode",
          "Retention Mode", "Events Count", "Oldest Record Number", "File Modified Time",
          "File Created Time", "File Size", "Full Path"]


def state_escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def tag_name(title):
    out = []
    for ch in title:
        if ch in " \\/()":
            out.append("_")
        elif "A" <= ch <= "Z":
            out.append(ch.lower())
        else:
            out.append(ch)
    return "".join(out)


def file_name_part(path):
    cut = max(path.rfind("\\"), path.rfind("/"))
    return path[cut + 1:]


def expected_texts(enabled_only=False):
    rows = []
    for name, publisher, path, enabled in CHANNELS:
        if enabled_only and not enabled:
            continue
        path = path.replace("%SystemRoot%", "C:\\windows")
        rows.append({"Channel Name": name, "Publisher": publisher, "Filename": file_name_part(path),
                     "Full Path": path, "Enabled": "Yes" if enabled else "No"})
    return rows


class Workspace:
    """A private copy of the program (its settings file lives beside it)."""

    def __init__(self):
        base = os.path.join(BUILD, "tests", "writers")
        os.makedirs(base, exist_ok=True)
        self.dir = tempfile.mkdtemp(prefix="e2e-", dir=base)
        self.program = os.path.join(self.dir, "tallowmere.exe")
        shutil.copyfile(PROGRAM, self.program)
        self.state = os.path.join(self.dir, "state.tsv")
        self.write_state(CHANNELS)
        self.settings({})

    def write_state(self, channels):
        with open(self.state, "w", encoding="utf-8", newline="\n") as f:
            f.write("name\tenabled\tpublisher\tlogFilePath\trecords\toldest\tfileSize\tfileModified\n")
            for i, (name, publisher, path, enabled) in enumerate(channels):
                size, modified = PLAIN_FILE if name.startswith("Plain/") else ("-", "")
                f.write("\t".join([state_escape(name), str(enabled), state_escape(publisher),
                                   state_escape(path), str(1000 * i + 7), str(i), size, modified]) + "\n")

    def settings(self, values):
        with open(os.path.join(self.dir, "tallowmere.cfg"), "w", encoding="ascii", newline="\r\n") as f:
            f.write("[General]\n")
            for key, value in values.items():
                f.write("%s=%s\n" % (key, value))

    def out(self, name):
        return os.path.join(self.dir, name)

    def state_bytes(self):
        with open(self.state, "rb") as f:
            return f.read()

    def run(self, *args):
        """Runs the program; returns (exit code, standard output bytes)."""
        cmd = [WINE_RUN, "--arch", ARCH, "--state", self.state, "--", self.program] + list(args)
        proc = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=300)
        self.last_stderr = program_stderr(proc.stderr)
        return proc.returncode, proc.stdout

    def export(self, switch, name, *extra):
        path = self.out(name)
        code, _ = self.run(switch, windows_path(path), *extra)
        if code != 0 or not os.path.exists(path):
            raise AssertionError("%s %s: exit code %d, file %s, stderr %r" % (
                switch, name, code, "present" if os.path.exists(path) else "missing", self.last_stderr[-2000:]))
        with open(path, "rb") as f:
            return f.read()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def element_text(element):
    """Text of an element with <br> read as a line feed."""
    parts = [element.text or ""]
    for child in element:
        parts.append("\n" if child.tag == "br" else element_text(child))
        parts.append(child.tail or "")
    return "".join(parts)


def html_cell(value):
    """What a parser gives for a cell: "&nbsp;" after an empty text or one
    that starts with a space."""
    if value == "" or value.startswith(" "):
        return value + "\u00a0"
    return value


def strip_line_end(text):
    # Cells and header cells written last on a line carry its CR LF, which
    # the parser reads as one line feed.
    assert text.endswith("\n"), repr(text)
    return text[:-1]


def state_rows(data):
    """The rows of a state file of the stand-in (its bytes) as {column: value},
    the column names in lower case; comments and blank lines left out."""
    text = data.decode("utf-8-sig")
    lines = [line.rstrip("\r") for line in text.split("\n") if line.strip() and not line.startswith("#")]
    header = [h.lower() for h in lines[0].split("\t")]
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def state_file_rows(path):
    with open(path, "rb") as f:
        return state_rows(f.read())


def state_text(header, rows):
    """A state file of the stand-in: the header, then a row per (computer,
    name, fields), each field of the header taken from fields or left empty."""
    lines = ["\t".join(header)]
    for computer, name, fields in rows:
        values = {"computer": computer, "name": name}
        values.update(fields)
        lines.append("\t".join(values.get(column, "") for column in header))
    return "\n".join(lines) + "\n"
