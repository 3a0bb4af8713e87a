#!/usr/bin/env python3
"""The channel model, the report model and the writers hold no window code:
no window handle, no window message, no box and no cursor. The build already
refuses their includes of the window layers; this catches window calls that
reach them through <windows.h> itself. And the folders of app/ keep their
direction: the main window and the command line use the dialogs and the
shell, never each other, and the console companion uses none of app/."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ROOT  # noqa: E402


WINDOW_API = re.compile(
    r"\b(HWND|HMENU|HIMAGELIST|HCURSOR|SendMessageW?|PostMessageW?|MessageBoxW?|ShowErrorBox|SetCursor|"
    r"CreateWindowExW?|NMHDR|NMLVCUSTOMDRAW|LVM_\w+|WM_\w+|FINDREPLACEW?)\b")


def model_files():
    for folder in ("channels", "report"):
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            stem, ext = os.path.splitext(name)
            if ext not in (".cpp", ".h"):
                continue
            yield os.path.join(folder, name)


def code_lines(path):
    """The lines of a source without its comments."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as source:
        text = source.read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    for number, line in enumerate(text.splitlines(), 1):
        yield number, line.split("//", 1)[0]


class ModelLayers(unittest.TestCase):
    def test_model_files_exist(self):
        files = list(model_files())
        self.assertIn(os.path.join("report", "report_model.h"), files)
        self.assertIn(os.path.join("channels", "channel_scan.cpp"), files)

    def test_no_window_code_in_the_models(self):
        found = []
        for path in model_files():
            for number, line in code_lines(path):
                match = WINDOW_API.search(line)
                if match:
                    found.append(f"{path}:{number}: {match.group(0)}")
        self.assertEqual(found, [])

    def test_no_global_settings(self):
        found = []
        for path in model_files():
            for number, line in code_lines(path):
                if "g_appSettings" in line:
                    found.append(f"{path}:{number}")
        self.assertEqual(found, [])


# What each folder may include of app/: itself and the folders listed.
APP_FOLDERS = {
    "app/shell": [],
    "app/dialogs": ["app/shell"],
    "app/cli": ["app/shell", "app/dialogs"],
    "app/window": ["app/shell", "app/dialogs"],
    "companion": [],
    "console": [],
}
APP_INCLUDE = re.compile(r'^\s*#\s*include\s+"(app/(?:[a-z_]+/)?)[^"/]+"')


class AppFolders(unittest.TestCase):
    def test_the_folders_include_only_what_they_may(self):
        found = []
        for folder, allowed in APP_FOLDERS.items():
            names = sorted(os.listdir(os.path.join(ROOT, folder)))
            self.assertTrue(any(name.endswith(".cpp") for name in names), folder)
            for name in names:
                if os.path.splitext(name)[1] not in (".cpp", ".h"):
                    continue
                path = os.path.join(folder, name)
                for number, line in code_lines(path):
                    match = APP_INCLUDE.match(line)
                    if match and match.group(1).rstrip("/") not in [folder] + allowed:
                        found.append(f"{path}:{number}: {line.strip()}")
        self.assertEqual(found, [])

if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
