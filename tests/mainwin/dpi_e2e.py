#!/usr/bin/python3
"""Display scaling end to end: the real main window (dpi_probe.exe, the
program's window class with its resources and manifest) started through
tools/wine-run at 96 DPI in the shared Wine prefix (whose scaling no test
changes) and at 144 and 192 DPI in prefixes of their own whose LogPixels is
set so, measured through its controls; and the settings file written at one
scaling read at another."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ARCH, BUILD, WINE_RUN  # noqa: E402

PROBE = os.path.join(BUILD, "tests", "mainwin", "dpi_probe.exe")
DPIS = (96, 144, 192)


class Probe:
    """dpi_probe.exe in a folder of its own inside the build tree, so the
    settings file is its own and wine-run installs this tree's stand-in."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="dpi-", dir=os.path.dirname(PROBE))
        shutil.copyfile(PROBE, os.path.join(self.folder, "dpi_probe.exe"))
        self.state = os.path.join(self.folder, "state.tsv")
        with open(self.state, "w", encoding="utf-8", newline="\n") as f:
            f.write("name\tenabled\trecords\n")
            for name in ("Application", "Security", "System", "Setup"):
                f.write("%s\t1\t5\n" % name)

    def settings(self):
        return os.path.join(self.folder, "dpi_probe.cfg")

    def run(self, dpi, *args):
        env = dict(os.environ)
        env.setdefault("LANG", "en_US.UTF-8")
        env.setdefault("TZ", "Europe/Berlin")
        prefix = prefix_options(dpi)
        if prefix:
            # A new prefix is made and settled before the first window opens in it.
            subprocess.run([WINE_RUN, "--arch", ARCH] + prefix + ["--warm-up"], env=env, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        result = subprocess.run(
            [WINE_RUN, "--arch", ARCH] + prefix +
            ["--state", self.state, "--", os.path.join(self.folder, "dpi_probe.exe")] + list(args),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, timeout=300)
        if result.returncode != 0:
            raise AssertionError("dpi_probe at %d DPI ended with %d" % (dpi, result.returncode))
        measures = {}
        for line in result.stdout.decode("utf-8").splitlines():
            key, _, value = line.strip().partition("=")
            measures[key] = [int(v) for v in value.split(",")] if "," in value else int(value)
        return measures

    def stored_columns(self):
        with open(self.settings(), "rb") as f:
            text = f.read()
        text = text[2:].decode("utf-16-le") if text.startswith(b"\xff\xfe") else text.decode("latin-1")
        value = re.search(r"^Columns=([0-9A-F ]*)", text, re.M).group(1).split()
        data = bytes(int(b, 16) for b in value)
        return [int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data), 4)]

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def prefix_options(dpi):
    """wine-run's options for a prefix at dpi: 96 is the shared prefix as it is."""
    return [] if dpi == 96 else ["--prefix", "dpi%d" % dpi, "--log-pixels", str(dpi)]


def scaled(value, dpi):
    """value * dpi / 96 rounded half away from zero, as the program does."""
    return int((2 * value * dpi + 96) // 192)


class DisplayScaling(unittest.TestCase):
    measures = {}
    defaults = []  # the column table's widths at 96 DPI

    @classmethod
    def setUpClass(cls):
        for dpi in DPIS:
            probe = Probe()
            try:
                cls.measures[dpi] = probe.run(dpi, "/nosaveload", "/quickfilter")
            finally:
                probe.remove()
        cls.defaults = cls.measures[96]["defaults"]

    def test_the_program_is_per_monitor_aware_at_every_scaling(self):
        for dpi in DPIS:
            m = self.measures[dpi]
            self.assertEqual(m["awareness"], 2, dpi)
            self.assertEqual((m["dpi"], m["window_dpi"]), (dpi, dpi))

    def test_rows_buttons_columns_and_parts_scale_with_the_dpi(self):
        base = self.measures[96]
        self.assertEqual(base["columns"], self.defaults)
        self.assertEqual((base["button_width"], base["button_height"]), (23, 22))
        self.assertEqual(base["status_edges"], [300, 1024])
        for dpi, strip in ((144, 24), (192, 32)):
            m = self.measures[dpi]
            factor = dpi / 96.0
            for key, slack in (("row_height", 2), ("button_width", 1), ("button_height", 1),
                               ("font_height", 2), ("header_height", 3), ("status_height", 3)):
                self.assertAlmostEqual(m[key], base[key] * factor, delta=slack,
                                       msg="%s at %d: %d, at 96: %d" % (key, dpi, m[key], base[key]))
            # The toolbar's frame and the pane's dialog units do not scale
            # by the pixel: the toolbar is its buttons and a thin frame, the
            # pane grows with its font.
            self.assertEqual(m["toolbar_height"] - m["button_height"], base["toolbar_height"] - base["button_height"])
            self.assertAlmostEqual(m["pane_height"] / base["pane_height"], factor, delta=0.12 * factor,
                                   msg="pane at %d: %d, at 96: %d" % (dpi, m["pane_height"], base["pane_height"]))
            self.assertEqual(m["columns"], [scaled(w, dpi) for w in self.defaults], dpi)
            self.assertEqual(m["status_edges"], [scaled(300, dpi), scaled(1024, dpi)])
            self.assertEqual(m["toolbar_image"], strip)
            self.assertEqual(m["row_image"], scaled(16, dpi))
            # The text itself is drawn at the larger font.
            self.assertAlmostEqual(m["text_width"] / base["text_width"], factor, delta=0.1 * factor)

    def test_settings_saved_at_one_scaling_read_the_same_at_another(self):
        probes = {dpi: Probe() for dpi in (96, 144)}
        try:
            # The same layout made by hand at each scaling: column 1 twice its
            # default width, column 2 hidden.
            for dpi, probe in probes.items():
                probe.run(dpi, "/width", "1", str(scaled(2 * self.defaults[1], dpi)), "/width", "2", "0")
            stored = {dpi: probe.stored_columns() for dpi, probe in probes.items()}
            self.assertEqual(stored[144], stored[96])
            self.assertEqual(stored[96][1], 2 * self.defaults[1])
            self.assertEqual(stored[96][2], 0)
            self.assertEqual(stored[96][3:], self.defaults[3:])
            # Each file read at 96 DPI: the same widths.
            read = {dpi: probe.run(96)["columns"] for dpi, probe in probes.items()}
            self.assertEqual(read[144], read[96])
            self.assertEqual(read[96][1], 2 * self.defaults[1])
            # And the 96-DPI file at 192: twice the pixels.
            self.assertEqual(probes[96].run(192)["columns"], [2 * w for w in read[96]])
        finally:
            for probe in probes.values():
                probe.remove()


if __name__ == "__main__":
    unittest.main()
