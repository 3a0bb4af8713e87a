#!/usr/bin/python3
"""File times, sizes and the reached flag from the Event Log service when the
log file cannot be found on disk: a remote computer without a reachable
administrative share, a local path this computer cannot resolve. Every
export format that carries the cells is read back by a real parser and must
hold the state's values, formatted as file-system values are; where neither
the file system nor the service knows the file, the cells stay empty."""
import csv
import datetime
import io
import json
import os
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET
import zoneinfo

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import tmtest  # noqa: E402

html5lib = tmtest.import_html5lib()
# Exports a remote computer's list, which the command line cannot.
DRIVER = os.path.join(tmtest.BUILD, "tests", "writers", "bench_export.exe")
REMOTE = "TM-NOSHARE"
# Defined only where the service runs: this computer cannot expand the path.
SERVICE_ONLY = "%TM_SERVICE_ONLY%\\Logs\\"

# (computer, name, records, fileSize, maxSize, fileCreated, fileModified, logFilePath)
REMOTE_CHANNELS = [
    (REMOTE, "Remote-Full", "10", "2097152", "1052672", "2023-01-15T08:00:00Z", "2024-07-15T12:34:56Z",
     "C:\\Windows\\System32\\winevt\\Logs\\Remote-Full.evtx"),
    (REMOTE, "Remote-Roomy", "3", "69632", "20971520", "2022-12-31T23:30:05Z", "2024-03-30T22:15:00Z",
     "D:\\Logs\\Remote-Roomy.evtx"),
    # Above 4 GB: the high part of the size counts.
    (REMOTE, "Remote-Huge", "9", "5000000000", "4294967296", "2021-06-01T00:00:00Z", "2024-10-26T10:00:00Z",
     "D:\\Logs\\Remote-Huge.evtx"),
    (REMOTE, "Remote-NoFile", "0", "-", "1052672", "", "", "D:\\Logs\\Remote-NoFile.evtx"),
    # The log cannot be opened: neither source knows the file.
    (REMOTE, "Remote-Sealed", "-", "4096", "1052672", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z",
     "D:\\Logs\\Remote-Sealed.evtx"),
]
LOCAL_CHANNELS = [
    ("", "Local-Served", "4", "1052672", "1052672", "2021-02-03T04:05:06Z", "2024-11-27T16:42:10Z",
     SERVICE_ONLY + "Served.evtx"),
    ("", "Local-Nowhere", "4", "-", "1052672", "", "", SERVICE_ONLY + "Nowhere.evtx"),
    ("", "Local-Sealed", "-", "4096", "1052672", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z",
     SERVICE_ONLY + "Sealed.evtx"),
    # Found on disk: the file system answers first. Wine gives a file its
    # last-write time as creation time, so the created cell shows that one,
    # not the service's fileCreated.
    ("", "Local-OnDisk", "4", "69632", "1052672", "2020-01-01T00:00:00Z", "2024-01-15T12:00:00Z",
     "C:\\windows\\system32\\winevt\\Logs\\Local-OnDisk.evtx"),
]
FILE_TITLES = ["File Modified Time", "File Created Time", "File Size", "File Reached Maximum Size"]


def cell_time(utc_text):
    """The program's text for a UTC time: the local time (TZ=Europe/Berlin) in
    the en_US short date and long time formats."""
    utc = datetime.datetime.strptime(utc_text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
    t = utc.astimezone(zoneinfo.ZoneInfo("Europe/Berlin"))
    return "%d/%d/%d %d:%02d:%02d %s" % (t.month, t.day, t.year, (t.hour + 11) % 12 + 1, t.minute, t.second,
                                       "AM" if t.hour < 12 else "PM")


def expected(channel, known=True, created=None):
    """The channel's file cells, from the state's values when the file is known."""
    _, name, records, size, max_size, created_at, modified_at, path = channel
    if not known:
        return {"Channel Name": name, "File Modified Time": "", "File Created Time": "", "File Size": "",
                "File Reached Maximum Size": "No", "Full Path": path}
    return {"Channel Name": name, "File Modified Time": cell_time(modified_at),
            "File Created Time": cell_time(created or created_at), "File Size": "{:,}".format(int(size)),
            "File Reached Maximum Size": "Yes" if int(size) >= int(max_size) else "No", "Full Path": path}


def state_text(channels, no_share):
    lines = ["computer\tname\tshare\trecords\tfileSize\tmaxSize\tfileCreated\tfileModified\tlogFilePath"]
    lines += [computer + "\t*\t0" for computer in no_share]
    for computer, name, records, size, max_size, created, modified, path in channels:
        lines.append("\t".join([computer, name, "", records, size, max_size, created, modified,
                                tmtest.state_escape(path)]))
    return "\n".join(lines) + "\n"


def parse(fmt, data):
    """Rows of an export as dictionaries of title and cell text."""
    if fmt == "csv":
        records = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
        return [dict(zip(records[0], r)) for r in records[1:]]
    if fmt == "tab":
        lines = data.decode("utf-16").split("\r\n")[:-1]
        records = [line[:-1].split("\t") for line in lines]  # every line ends with a tab
        return [dict(zip(records[0], r)) for r in records[1:]]
    if fmt == "json":
        return json.loads(data.decode("utf-16"))
    if fmt == "xml":
        rows = []
        for item in ET.fromstring(data).findall("item"):
            by_tag = {child.tag: child.text or "" for child in item}
            rows.append({t: by_tag[tmtest.tag_name(t)] for t in tmtest.TITLES})
        return rows
    if fmt == "html":
        doc = html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)
        trs = list(doc.find(".//table").iter("tr"))
        titles = [tmtest.strip_line_end(tmtest.element_text(th)) for th in trs[0].findall("th")]
        rows = []
        for tr in trs[1:]:
            cells = [tmtest.element_text(td) for td in tr.findall("td")]
            cells[-1] = tmtest.strip_line_end(cells[-1])
            # Empty cells are written as a no-break space.
            rows.append({t: "" if c == "\u00a0" else c for t, c in zip(titles, cells)})
        return rows
    raise ValueError(fmt)


# (format, driver's file number, command-line switch)
FORMATS = [("tab", 2, "/stab"), ("csv", 4, "/scomma"), ("html", 5, "/shtml"), ("xml", 7, "/sxml"),
           ("json", 8, "/sjson")]


class Workspace(tmtest.Workspace):
    def write_state(self, channels):
        with open(self.state, "w", encoding="utf-8", newline="\n") as f:
            f.write(state_text(REMOTE_CHANNELS + LOCAL_CHANNELS, [REMOTE]))


class ServiceStatistics(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ws = Workspace()

    @classmethod
    def tearDownClass(cls):
        cls.ws.close()

    def check_rows(self, rows, expected_rows, label):
        by_name = {row["Channel Name"]: row for row in rows}
        self.assertEqual(sorted(by_name), sorted(w["Channel Name"] for w in expected_rows), label)
        for want in expected_rows:
            row = by_name[want["Channel Name"]]
            self.assertEqual({k: row[k] for k in want}, want, label)

    # Files on a share would show their last-write time as creation time
    # (Wine): a created cell holding fileCreated came from the service.
    def test_remote_computer_without_share(self):
        if not os.path.exists(DRIVER):
            self.skipTest("bench_export.exe is not built")
        out = self.ws.out("remote")
        os.makedirs(out, exist_ok=True)
        cmd = [tmtest.WINE_RUN, "--arch", tmtest.ARCH, "--state", self.ws.state, "--", DRIVER, tmtest.windows_path(out),
               REMOTE]
        run = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr[-2000:])
        want = [expected(c, known=c[1] not in ("Remote-NoFile", "Remote-Sealed")) for c in REMOTE_CHANNELS]
        for fmt, number, _ in FORMATS:
            with open(os.path.join(out, "out%d" % number), "rb") as f:
                self.check_rows(parse(fmt, f.read()), want, fmt)

    def test_local_paths_this_computer_cannot_resolve(self):
        want = {
            "Local-Served": expected(LOCAL_CHANNELS[0]),
            "Local-Nowhere": expected(LOCAL_CHANNELS[1], known=False),
            "Local-Sealed": expected(LOCAL_CHANNELS[2], known=False),
            "Local-OnDisk": expected(LOCAL_CHANNELS[3], created=LOCAL_CHANNELS[3][6]),
        }
        for fmt, _, switch in FORMATS:
            rows = parse(fmt, self.ws.export(switch, "local." + fmt, "/nosort"))
            # The remote rows of the state are not this computer's.
            self.check_rows(rows, list(want.values()), fmt)

    def test_a_row_without_a_file_shows_none_whatever_ran_before(self):
        # The first run makes the file the state describes; then the state
        # says the channel has none, and the file left behind must not show.
        gone = ("", "Local-Gone", "4", "69632", "1052672", "2020-01-01T00:00:00Z", "2024-01-15T12:00:00Z",
                "C:\\windows\\system32\\winevt\\Logs\\Local-Gone.evtx")
        ws = tmtest.Workspace()
        try:
            for size in ("69632", "-"):
                channel = gone[:3] + (size,) + gone[4:]
                with open(ws.state, "w", encoding="utf-8", newline="\n") as f:
                    f.write(state_text([channel], []))
                rows = parse("csv", ws.export("/scomma", "gone.csv", "/nosort"))
                want = expected(channel, created=gone[6]) if size != "-" else expected(channel, known=False)
                self.check_rows(rows, [want], "fileSize " + size)
        finally:
            ws.close()


if __name__ == "__main__":
    unittest.main()
