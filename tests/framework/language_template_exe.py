#!/usr/bin/python3
"""The built program's "/savelangfile": the translation template beside a
copy of the program, written twice and over a translator's edits."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import (ARCH, BUILD, PROGRAM, WINE_RUN, decode_language_file, parse_language_file,  # noqa: E402
                    project_version)

SECTIONS = ["general", "menu_102", "menu_104", "menu_116", "dialog_105", "dialog_111", "dialog_112",
            "dialog_114", "dialog_115", "dialog_117", "dialog_118", "dialog_130", "dialog_1096", "strings"]
STRING_NUMBERS = (list(range(4, 13)) + list(range(15, 25)) + [30, 31, 40, 41] + list(range(50, 64)) +
                  [70, 71, 80, 81] + list(range(84, 88)) + list(range(90, 100)) + list(range(100, 114)) +
                  list(range(140, 150)) + list(range(150, 170)) + list(range(300, 327)) +
                  [327, 328, 330, 331, 332, 333, 334, 335] +
                  list(range(501, 509)) + list(range(700, 704)) +
                  list(range(720, 723)) + [751, 752, 761, 762, 763, 901, 902] + list(range(1001, 1029)))


class SaveLangFile(unittest.TestCase):
    def setUp(self):
        # A copy of its own: a translation file beside the built program would
        # change what other tests of it see.
        self.folder = tempfile.mkdtemp(prefix="langfile-", dir=BUILD)
        self.program = os.path.join(self.folder, "tallowmere.exe")
        shutil.copy(PROGRAM, self.program)
        self.ini = os.path.join(self.folder, "tallowmere_lng.ini")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def save(self):
        result = subprocess.run([WINE_RUN, "--arch", ARCH, "--", self.program, "/savelangfile"],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        with open(self.ini, "rb") as f:
            return f.read()

    def test_sections_keys_and_values(self):
        sections = parse_language_file(decode_language_file(self.save()))
        self.assertEqual([name for name, _ in sections], SECTIONS)
        values = {name: dict(keys) for name, keys in sections}
        self.assertEqual([k for k, _ in sections[0][1]], ["TranslatorName", "TranslatorURL", "Version", "RTL"])
        self.assertEqual(values["general"]["Version"], project_version())
        self.assertEqual(values["general"]["RTL"], "0")
        self.assertEqual([int(k) for k, _ in sections[-1][1]], STRING_NUMBERS)
        self.assertEqual(values["strings"]["4"], "%d item(s)")
        expected_menu = {"70001": "&File", "70002": "&Edit", "70003": "&View", "70004": "&Options",
                         "70005": "&Help", "71001": "Set Retention/Backup Mode",
                         "71002": "Save File Encoding ", "40001": "&Save Selected Items"}
        for key, text in expected_menu.items():
            # Trailing blanks never survive a read (Wine drops them when writing).
            self.assertEqual(values["menu_102"].get(key, "").rstrip(" "), text.rstrip(" "), key)
        self.assertEqual(values["menu_104"]["70001"], "Popup1")
        self.assertEqual(values["menu_104"]["71001"], "Set Retention/Backup Mode")
        self.assertEqual(values["menu_116"]["70001"], "TrayMenu")
        for keys in values.values():
            for value in keys.values():
                self.assertNotIn("\t", value)
        self.assertEqual(values["dialog_111"]["caption"].rstrip(" "), "Set Channel Maximum File Size")
        self.assertNotIn("caption", values["dialog_112"])
        self.assertNotIn("-1", values["dialog_1096"])
        self.assertEqual(values["menu_102"]["40061"], "Back &Up and Clear Selected Channels...")
        self.assertEqual(values["menu_104"]["40061"], "Back &Up and Clear Selected Channels...")
        self.assertEqual(values["dialog_117"]["caption"], "Back Up and Clear Selected Channels")
        self.assertEqual(sorted(values["dialog_117"]), ["1", "1021", "1022", "1023", "2", "caption"])
        # The message of 118 is filled in when shown: nothing to translate.
        self.assertEqual(values["dialog_118"]["caption"], "Enable Selected Channels")
        self.assertEqual(sorted(values["dialog_118"]), ["1021", "1023", "1025", "1026", "1027", "2", "caption"])
        self.assertEqual(values["strings"]["1018"], "Access")

    def test_twice_gives_the_same_file(self):
        first = self.save()
        self.assertEqual(self.save(), first)

    def test_edits_survive_and_version_is_refreshed(self):
        original = parse_language_file(decode_language_file(self.save()))
        with open(self.ini, "rb") as f:
            lines = decode_language_file(f.read()).split("\r\n")
        edits = {"Version=" + project_version(): "Version=0.0.1", "9=Yes": "9=Ja", "RTL=0": "RTL=1"}
        lines = [edits.get(line, line) for line in lines if line != "10=No"]
        # The first 40001 is the main menu's.
        lines[lines.index(next(l for l in lines if l.startswith("40001=")))] = "40001=&Speichern"
        with open(self.ini, "wb") as f:
            f.write(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))
        after = parse_language_file(decode_language_file(self.save()))
        self.assertEqual([name for name, _ in after], [name for name, _ in original])
        values = {name: dict(keys) for name, keys in after}
        self.assertEqual(values["general"]["Version"], project_version())
        self.assertEqual(values["general"]["RTL"], "1")
        self.assertEqual(values["menu_102"]["40001"], "&Speichern")
        self.assertEqual(values["menu_104"]["40001"], "&Save Selected Items")
        self.assertEqual(values["strings"]["9"], "Ja")
        self.assertEqual(values["strings"]["10"], "No")
        before = {name: dict(keys) for name, keys in original}
        for name, keys in before.items():
            for key in keys:
                self.assertIn(key, values[name], name + "/" + key)


if __name__ == "__main__":
    unittest.main()
