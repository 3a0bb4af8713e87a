#!/usr/bin/env python3
"""tools/check-resources.py passes on the tree and catches the faults it is for."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ROOT  # noqa: E402

TOOL = os.path.join(ROOT, "tools", "check-resources.py")

HEADER = """\
#define IDR_MENU 1
#define IDD_BOX 2
#define IDM_ONE 40001
#define IDM_TWO 40002
#define IDM_THREE 40003
#define IDC_EDIT 1001
#define IDC_LABEL 1002
#define IDS_HELLO 4
"""

GOOD_RC = r'''
#include "resource.h"
IDR_MENU MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open\tCtrl+O", IDM_ONE
        MENUITEM SEPARATOR
        POPUP "&More"
        BEGIN
            MENUITEM "&Open again", IDM_TWO
        END
        MENUITEM "E&xit", IDM_THREE
    END
    POPUP "&Options"
    BEGIN
        MENUITEM "&Fast and ""quick""", IDM_TWO
    END
END
IDD_BOX DIALOGEX 0, 0, 100, 50
BEGIN
    LTEXT "&Name:", IDC_LABEL, 1, 1, 20, 8
    EDITTEXT IDC_EDIT, 1, 10, 50, 12
    DEFPUSHBUTTON "OK", IDOK, 1, 30, 40, 14
    CONTROL "", -1, "Static", 0x10, 1, 28, 90, 1
    CONTROL "", -1, "Static", 0x10, 1, 29, 90, 1
END
STRINGTABLE
BEGIN
    IDS_HELLO "Hello, ""world"""
END
'''

GOOD_CODE = """\
#include "resources/resource.h"
void f() { Text(IDS_HELLO); Text(4); LoadCursorW(nullptr, IDC_ARROW); }
"""

# (name, replaced text, replacement, file, expected message part)
FAULTS = [
    ("duplicate key at top level", '"&Options"', '"&Fonts"', "rc", "access key 'f'"),
    ("duplicate key in a popup", '"E&xit"', '"&Open file"', "rc", "access key 'o'"),
    ("duplicate key in a submenu", 'POPUP "&More"\n        BEGIN\n',
     'POPUP "&More"\n        BEGIN\n            MENUITEM "&Other", IDM_ONE\n', "rc",
     "access key 'o'"),
    ("separator at the end", 'MENUITEM "E&xit", IDM_THREE\n',
     'MENUITEM "E&xit", IDM_THREE\n        MENUITEM SEPARATOR\n', "rc", "separator at the edge"),
    ("two separators", "MENUITEM SEPARATOR\n", "MENUITEM SEPARATOR\n        MENUITEM SEPARATOR\n",
     "rc", "two separators"),
    ("unknown command", "IDM_THREE\n    END", "IDM_FOUR\n    END", "rc", "unknown command IDM_FOUR"),
    ("duplicate dialog id", "EDITTEXT IDC_EDIT", "EDITTEXT IDC_LABEL", "rc", "control id 1002"),
    ("duplicate dialog key", '"OK"', '"&Nope"', "rc", "access key 'n'"),
    ("string name without entry", "#define IDS_HELLO 4\n", "#define IDS_HELLO 4\n#define IDS_BYE 5\n",
     "header", "IDS_BYE (5) has no string-table entry"),
    ("string defined twice", '    IDS_HELLO "Hello', '    4 "Again"\n    IDS_HELLO "Hello', "rc",
     "string 4 defined twice"),
    ("code uses an unknown name", "Text(IDS_HELLO)", "Text(IDS_GOODBYE)", "code",
     "IDS_GOODBYE is not defined"),
    ("code loads a missing number", "Text(4)", "Text(13)", "code", "string 13 is not in"),
    ("code loads a missing number with LoadStringW", "Text(4)",
     "LoadStringW(instance, 901, buffer, 64)", "code", "string 901 is not in"),
]


class CheckResourcesTest(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL] + list(args), capture_output=True, text=True)

    def test_the_tree_passes(self):
        result = self.run_tool("--root", ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def planted(self, rc=GOOD_RC, header=HEADER, code=GOOD_CODE):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        os.mkdir(os.path.join(folder, "code"))
        for name, text in (("tallowmere.rc", rc), ("resource.h", header),
                           (os.path.join("code", "use.cpp"), code)):
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        return self.run_tool("--rc", os.path.join(folder, "tallowmere.rc"),
                             "--header", os.path.join(folder, "resource.h"),
                             "--code", os.path.join(folder, "code"))

    def test_the_sample_passes(self):
        result = self.planted()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_faults_are_reported(self):
        texts = {"rc": GOOD_RC, "header": HEADER, "code": GOOD_CODE}
        for name, old, new, where, message in FAULTS:
            with self.subTest(name):
                self.assertIn(old, texts[where])
                changed = dict(texts, **{where: texts[where].replace(old, new, 1)})
                result = self.planted(changed["rc"], changed["header"], changed["code"])
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(message, result.stdout)


if __name__ == "__main__":
    unittest.main()
