#!/usr/bin/env python3
"""The linked tallowmere.exe carries every resource with the exact texts,
numbers and layouts the program and its translation file rely on."""
import os
import re
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import peres  # noqa: E402
from peres import (RT_MENU, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_GROUP_CURSOR,  # noqa: E402
                   RT_BITMAP, RT_MANIFEST)
from tmtest import PROGRAM as EXE, project_version, resource_id  # noqa: E402

STRINGS = {
    4: "%d item(s)",
    5: ", %d Selected",
    6: "Created by using",
    7: "Select a filename to save",
    8: "Event Channels List",
    9: "Yes",
    10: "No",
    11: "%s KB",
    12: "Do you really want to clear all events of the selected channels ?",
    15: "These channels were not backed up and cleared:",
    16: "Select the folder for the backups",
    17: "Unknown column: \"%s\"",
    18: "Unknown switch: \"%s\"",
    19: "Missing value after %s",
    20: "Not a valid value for %s: \"%s\"",
    21: "No password for %s on standard input",
    22: "%s: no channel matches \"%s\"",
    23: "%s needs %s",
    24: "The password for %s on standard input is longer than %s characters",
    30: "Reading channels... %d of %d",
    31: "Changing channels... %d of %d",
    40: "d",
    41: ", %d at risk",
    70: "Cannot read the list of computers \"%s\": %s",
    71: "Read %d of %d computers, %d failed",
    80: "This computer's channels can be changed only from an elevated prompt (Run as administrator)",
    81: "Only an elevated program can change this computer's channels. Restart Tallowmere as administrator?",
    84: "Windows keeps a log of at least 1,024 KB. Enter 1024 or more.",
    85: "Windows keeps log sizes in whole steps of 64 KB, so %s KB becomes %s KB. Set this size?",
    86: "%s is under 1,024 KB after rounding to 64 KB: \"%s\"",
    87: ("%s channel(s) were left as they are: Windows does not let Application, System and Security be switched "
         "on or off, nor analytic and debug logs archive when full."),
    90: "Error",
    91: "no section",
    92: "Nothing to do: give an export, a change, /baseline, /savebaseline, /atrisk, /plan or /check",
    93: "The list of computers \"%s\" names no computer",
    94: "No password for %s on standard input (RemoteUser for %s in tallowmere.cfg)",
    95: "Cannot write \"%s\": %s",
    96: "; \"%s\" is left as it was",
    97: ", 1 required channel missing",
    98: ", %d required channels missing",
    99: "The baseline requires these channels, which this computer does not have:",
    100: "cannot hold %s days",
    101: "1 log at risk",
    102: "%s logs at risk",
    103: "1 differs from the baseline",
    104: "%s differ from the baseline",
    105: "1 log cannot keep its days",
    106: "%s logs cannot keep their days",
    107: "1 computer could not be read",
    108: "%s computers could not be read",
    109: "%s channels read on %s computer(s), none at risk",
    110: "Logs at risk",
    111: "Baseline differences",
    112: "Logs short of their days",
    113: "Computers not read",
    140: "Log about to lose events",
    141: "Differs from the baseline",
    169: '%s: 1 channel: %s',
    168: '&Use as Reference',
    167: 'Re&move from List',
    166: 'Read &Failed Computers Again',
    165: '&Read Again',
    164: 'Changing channels on %s of %s computers...',
    163: 'Reference: %s',
    162: '%s: %s channels: %s',
    161: 'read',
    160: 'reading',
    159: 'Read At',
    158: 'Differs',
    157: 'At Risk',
    156: 'Channels',
    155: 'State',
    154: 'Computer',
    153: '%s computers, %s read, %s failed',
    152: '%s computers, %s read',
    151: 'Read %s of %s computers, %s failed',
    150: 'Read %s of %s computers',
    142: "Load event channels from several computers",
    143: "Type the names of the computers, one per line, or load them from a file.",
    144: ("The list of computers is too long for the window: its names may take at most %s "
          "characters, the commas between them included."),
    145: "List of Computers",
    146: "All Files",
    147: "Load Computers from File",
    148: "1 computer",
    149: "%d computers",
    50: "%s, line %s",
    51: "Not a section, a setting or a comment",
    52: "%s comes before the first section",
    53: 'Unknown key: "%s"',
    54: "%s is set twice in this section",
    55: "OK",
    56: "Baseline File",
    57: "Apply the baseline to %s channel(s), with %s change(s)?",
    58: "The selected channels meet the baseline.",
    59: "%s (expected: %s)",
    60: "Windows deletes the events of an analytic or debug log each time it is enabled. Enabling the selected "
        "channels deletes %s event(s) in %s log(s).",
    61: "Windows deletes the events of an analytic or debug log each time it is enabled. Enabling the selected "
        "channels deletes at least %s event(s) in %s log(s).",
    62: "Windows deletes the events of an analytic or debug log each time it is enabled. Enabling the selected "
        "channels deletes the events of %s log(s).",
    63: "These channels were not backed up and enabled:",
    300: "Usage: tallowmere [switch [values]]...",
    301: "Save the list as plain text (\"\" writes to standard output)",
    302: "Save it as tab-delimited text",
    303: "Save it as tabular text",
    304: "Save it as comma-delimited text (CSV)",
    305: "Save it as HTML, one row per channel",
    306: "Save it as HTML, one table per channel",
    307: "Save it as XML",
    308: "Save it as JSON",
    309: "With an export: sort by this column (~ in front: descending); repeat for more keys",
    310: "With an export: keep the order in which the channels were read",
    311: "With an export: write these columns, in this order",
    312: "With an export: write it in this encoding instead of the saved one",
    313: "Read and change this computer (. is this one); repeat for more",
    314: "Connect to each computer as this account; its password is the first line of standard input",
    315: "Enable every channel whose name matches the pattern",
    316: "Disable them",
    317: "Set their maximum size in kilobytes",
    318: "Set their retention mode",
    319: "Delete their events, without asking",
    320: "Back each up into the folder, then clear it",
    321: "With changes: list them and change nothing",
    322: "Neither read nor write the settings file",
    323: "Write the translation template and end",
    324: "End at once",
    325: "Show this text",
    326: "Keep only the channels about to lose events; without an export, list them. Exit code 5 when there are any",
    330: "Read and change the computers listed in this file, one name a line; repeat for more",
    331: "Read up to this many computers at a time (1 to 64, default 16)",
    332: "List the logs that cannot keep DAYS days of events at their own rate, as a baseline check (exit code 5); changes nothing",
    333: "A check for a monitoring system: the output of a Nagios plugin or the JSON of a PRTG sensor; changes nothing",
    334: "The days each log should keep, for this run instead of the saved ones (0: no warning)",
    327: "Make the channels meet this baseline file (with /whatif: list what differs)",
    328: "Write the settings of the channels that match the pattern as a baseline file",
    335: ("With an export: write values for programs: numbers without grouping or unit, sizes in bytes, times in "
          "ISO 8601 UTC, History in seconds, true and false"),
    501: "Text File",
    502: "Tab Delimited Text File",
    503: "Tabular Text File",
    504: "HTML File - Horizontal",
    505: "HTML File - Vertical",
    506: "XML File",
    507: "Comma Delimited Text File",
    508: "JSON File",
    700: "Admin",
    701: "Operational",
    702: "Analytic",
    703: "Debug",
    720: "Application",
    721: "System",
    722: "Custom",
    751: "Search all columns",
    752: "Search only visible columns",
    761: "Find one string",
    762: "Find multiple words (space-delimited list)",
    763: "Find multiple strings (comma-delimited list)",
    901: "Load event channels from this computer",
    902: "Load event channels from the specified remote computer",
    1001: "Channel Name",
    1002: "Publisher",
    1003: "Filename",
    1004: "Enabled",
    1005: "Classic",
    1006: "Maximum Size",
    1007: "File Modified Time",
    1008: "File Created Time",
    1009: "File Size",
    1010: "Full Path",
    1011: "File Reached Maximum Size",
    1012: "Channel Type",
    1013: "Channel Isolation",
    1014: "Events Count",
    1015: "Oldest Record Number",
    1016: "AutoBackup Mode",
    1017: "Retention Mode",
    1018: "Access",
    1019: "Level",
    1020: "Keywords",
    1021: "Computer",
    1022: "Oldest Event",
    1023: "Newest Event",
    1024: "History",
    1025: "Fill",
    1026: "Baseline",
    1027: "Growth per Day",
    1028: "Size Needed",
}

RETENTION = {
    45900: "Overwrite events as needed (AutoBackup=No, Retention=No)",
    45901: "Archive the log when full (AutoBackup=Yes, Retention=Yes)",
    45902: "Do not overwrite events (AutoBackup=No, Retention=Yes)",
}
ENCODING = {
    45700: "&Default",
    45701: "Always &ANSI",
    45702: "Always &Unicode (UTF-16)",
    45703: "Always UTF-&8",
}

# Menu bar popup -> {command: text}, submenus included.
MAIN_MENU = {
    "&File": {
        40039: "Choose Data Source\tF7",
        40031: "&Disable Selected Channels\tF2",
        40030: "&Enable Selected Channels\tF3",
        40042: "Set &Maximum File Size ",
        40036: "&Clear Selected Channels",
        40061: "Back &Up and Clear Selected Channels...",
        40070: "Open &Baseline...",
        40071: "Close Baseline",
        40073: "Apply Baseline to Selected Channels",
        40072: "Save Selected as Baseline...",
        40001: "&Save Selected Items\tCtrl+S",
        40009: "&Properties\tAlt+Enter",
        40075: "Restart as &Administrator",
        40002: "E&xit",
        **RETENTION,
    },
    "&Edit": {
        40014: "&Find\tCtrl+F",
        40008: "&Copy Selected Items\tCtrl+C",
        40007: "Select &All\tCtrl+A",
        40015: "Deselect All\tCtrl+D",
    },
    "&View": {
        40052: "Use Quick Filter\tCtrl+Q",
        40080: "Co&mputers Pane",
        40005: "Show &Grid Lines",
        40022: "Show &Tooltips",
        40028: "Mark &Odd/Even Rows",
        40006: "&HTML Report - All Items",
        40010: "HTML R&eport - Selected Items",
        40011: "Choose Colum&ns",
        40012: "&Auto Size Columns\tCtrl+Plus",
        40024: "Auto Size Columns+Headers\tShift+Plus",
        40004: "&Refresh\tF5",
    },
    "&Options": {
        40035: "Show Time In &GMT",
        40043: "Show Only Enabled Channels",
        40044: "&Hide Channels With 0 Events",
        40062: "Show Only Channels at &Risk",
        40074: "Show Only Channels Not Meeting the &Baseline",
        40063: "&Keep at Least…",
        40059: "Put Icon On Tray",
        40057: "Select Another &Font",
        40058: "Use Default Font",
        **ENCODING,
    },
    "&Help": {
        40003: "&About",
    },
}

SEP, SUB = "-", "retention submenu"
CONTEXT_MENU = [40031, 40030, 40042, SUB, SEP, 40036, 40061, 40073, SEP, 40001, 40008, SEP, 40011, 40012,
                SEP, 40009, SEP, 40004]
TRAY_MENU = [(40060, "Open Tallowmere"), SEP, (40002, "E&xit")]

FVIRTKEY, FSHIFT, FCONTROL, FALT = 0x01, 0x04, 0x08, 0x10
ACCELERATORS = {
    (FCONTROL, ord("C"), 40008), (FCONTROL, ord("D"), 40015), (FCONTROL, ord("F"), 40014),
    (FCONTROL, ord("A"), 40007), (0, 0x76, 40039), (0, 0x71, 40031), (0, 0x72, 40030),
    (FALT, 0x0D, 40009), (FCONTROL, ord("S"), 40001), (FCONTROL, 107, 40012),
    (FSHIFT, 107, 40024), (0, 0x74, 40004), (FCONTROL, ord("Q"), 40052),
}
KEY_NAMES = {0x0D: "Enter", 107: "Plus", 0x71: "F2", 0x72: "F3", 0x74: "F5", 0x76: "F7"}

WS_POPUP, WS_CHILD, WS_VISIBLE = 0x80000000, 0x40000000, 0x10000000
WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0xC00000, 0x80000, 0x40000
WS_VSCROLL, WS_TABSTOP, WS_BORDER = 0x200000, 0x10000, 0x800000
DS_MODALFRAME, DS_CONTROL = 0x80, 0x400
ES_MULTILINE, ES_AUTOVSCROLL, ES_AUTOHSCROLL, ES_READONLY, ES_NUMBER = 4, 0x40, 0x80, 0x800, 0x2000
ES_PASSWORD = 0x20
BS_DEFPUSHBUTTON, BS_GROUPBOX = 1, 7
SS_ICON, SS_ETCHEDHORZ, SS_NOTIFY = 3, 0x10, 0x100
CBS_DROPDOWNLIST = 3
LVS_REPORT, LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_NOCOLUMNHEADER = 1, 4, 8, 0x4000


def ctl(cid, klass, rect, text=None, style=0, not_style=0):
    return {"id": cid, "class": klass, "rect": rect, "text": text, "style": style,
            "not_style": not_style}


OK_BUTTON = "OK"
DIALOGS = {
    105: dict(caption="Properties", font=(8, "MS Sans Serif"), size=(324, 226),
              style=WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, controls=[
                  ctl(1, "Button", (267, 205, 50, 14), OK_BUTTON, BS_DEFPUSHBUTTON),
                  ctl(1001, "Static", (7, 8, 60, 10), not_style=WS_VISIBLE),
                  ctl(1000, "Edit", (69, 7, 248, 12), style=ES_READONLY | ES_AUTOHSCROLL,
                      not_style=WS_VISIBLE)]),
    107: dict(caption="Exception !", font=(8, "MS Sans Serif"), size=(270, 125),
              style=WS_POPUP | WS_CAPTION | WS_SYSMENU, controls=[
                  ctl(1003, "Static", (7, 6, 255, 9), "The following application error has occurred:"),
                  ctl(1002, "Edit", (7, 18, 255, 63), None,
                      ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL),
                  ctl(1004, "Static", (7, 82, 255, 18),
                      "If this problem persists, copy the above exception information to the "
                      "clipboard, and send it to the author of this software."),
                  ctl(3, "Button", (7, 104, 80, 14), "Copy Exception", BS_DEFPUSHBUTTON),
                  ctl(1, "Button", (95, 104, 80, 14), "Continue"),
                  ctl(2, "Button", (182, 104, 80, 14), "Terminate Application")]),
    111: dict(caption="Set Channel Maximum File Size ", font=(8, "MS Shell Dlg"), size=(186, 98),
              style=WS_POPUP | WS_CAPTION | DS_MODALFRAME, not_style=WS_THICKFRAME, controls=[
                  ctl(1007, "Static", (7, 7, 172, 28),
                      "Set the maximum file size of the selected channels in Kilobytes"),
                  ctl(1006, "Edit", (7, 42, 55, 14), None, ES_NUMBER | ES_AUTOHSCROLL),
                  ctl(1005, "Static", (69, 44, 25, 11), "KB"),
                  ctl(1, "Button", (63, 77, 50, 14), OK_BUTTON, BS_DEFPUSHBUTTON),
                  ctl(2, "Button", (129, 77, 50, 14), "Cancel")]),
    112: dict(caption=None, font=(8, "MS Sans Serif"), size=(195, 78),
              style=WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, controls=[
                  ctl(1, "Button", (145, 57, 43, 14), OK_BUTTON, BS_DEFPUSHBUTTON),
                  ctl(-1, "Static", (14, 15, 21, 20), 101, SS_ICON),
                  # The dialog finds the links by position, so they take no mouse input.
                  ctl(1002, "Static", (41, 15, 130, 16), not_style=SS_NOTIFY),
                  ctl(1004, "Static", (40, 34, 118, 8), not_style=SS_NOTIFY),
                  ctl(1005, "Static", (7, 51, 45, 8), "Translation:"),
                  ctl(1006, "Static", (7, 61, 120, 8), not_style=SS_NOTIFY)]),
    114: dict(caption="", font=(8, "MS Shell Dlg"), size=(394, 30),
              style=WS_CHILD, not_style=WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, controls=[
                  ctl(1037, "Button", (0, 0, 393, 27), "Quick Filter", BS_GROUPBOX),
                  ctl(1035, "Edit", (5, 10, 134, 13), None, ES_AUTOHSCROLL),
                  ctl(1038, "ComboBox", (144, 10, 120, 62), None, CBS_DROPDOWNLIST),
                  ctl(1036, "ComboBox", (269, 10, 120, 62), None, CBS_DROPDOWNLIST)]),
    115: dict(caption="Choose Data Source", font=(8, "MS Shell Dlg"), size=(226, 236),
              style=WS_POPUP | WS_CAPTION | WS_THICKFRAME, controls=[
                  ctl(1012, "ComboBox", (7, 7, 212, 77), None, CBS_DROPDOWNLIST),
                  ctl(1013, "Static", (7, 31, 123, 9), "Remote Computer Name:"),
                  ctl(1014, "Edit", (7, 43, 137, 13), None, ES_AUTOHSCROLL),
                  ctl(1100, "Static", (7, 61, 212, 9), "&Computers, one per line (# or ; starts a comment):"),
                  ctl(1101, "Edit", (7, 73, 142, 70), None,
                      ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, ES_PASSWORD),
                  ctl(1102, "Button", (155, 73, 64, 14), "Load from &File..."),
                  ctl(1015, "Static", (7, 149, 212, 9), "User Name (DOMAIN\\user or user@domain):"),
                  ctl(1016, "Edit", (7, 161, 137, 13), None, ES_AUTOHSCROLL, ES_PASSWORD),
                  ctl(1018, "Static", (7, 179, 123, 9), "Password:"),
                  ctl(1017, "Edit", (7, 191, 137, 13), None, ES_AUTOHSCROLL | ES_PASSWORD),
                  ctl(1, "Button", (96, 215, 50, 14), OK_BUTTON, BS_DEFPUSHBUTTON),
                  ctl(2, "Button", (165, 215, 50, 14), "Cancel")]),
    117: dict(caption="Back Up and Clear Selected Channels", font=(8, "MS Shell Dlg"), size=(260, 96),
              style=WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, not_style=WS_THICKFRAME, controls=[
                  ctl(1022, "Static", (7, 7, 246, 18),
                      "Save the events of the selected channels into this folder, then clear the channels:"),
                  ctl(1020, "Edit", (7, 27, 190, 14), None, ES_AUTOHSCROLL),
                  ctl(1021, "Button", (203, 27, 50, 14), "&Browse..."),
                  ctl(1023, "Static", (7, 46, 246, 18),
                      "For a remote computer, this is a folder on that computer."),
                  ctl(-1, "Static", (7, 67, 246, 2), None, SS_ETCHEDHORZ),
                  ctl(1, "Button", (147, 75, 50, 14), OK_BUTTON, BS_DEFPUSHBUTTON),
                  ctl(2, "Button", (203, 75, 50, 14), "Cancel")]),
    # The message is filled in when shown; folder, Browse and note as in 117.
    118: dict(caption="Enable Selected Channels", font=(8, "MS Shell Dlg"), size=(260, 132),
              style=WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, not_style=WS_THICKFRAME, controls=[
                  ctl(1024, "Static", (7, 7, 246, 36), ""),
                  ctl(1025, "Static", (7, 48, 246, 10),
                      "Back Up and Enable first saves their events into this folder:"),
                  ctl(1020, "Edit", (7, 60, 190, 14), None, ES_AUTOHSCROLL),
                  ctl(1021, "Button", (203, 60, 50, 14), "&Browse..."),
                  ctl(1023, "Static", (7, 79, 246, 18),
                      "For a remote computer, this is a folder on that computer."),
                  ctl(-1, "Static", (7, 103, 246, 2), None, SS_ETCHEDHORZ),
                  ctl(1026, "Button", (67, 111, 80, 14), "Back &Up and Enable", BS_DEFPUSHBUTTON),
                  ctl(1027, "Button", (151, 111, 50, 14), "&Enable"),
                  ctl(2, "Button", (205, 111, 48, 14), "Cancel")]),
    130: dict(caption="Keep at Least", font=(8, "MS Shell Dlg"), size=(186, 110),
              style=WS_POPUP | WS_CAPTION | DS_MODALFRAME, not_style=WS_THICKFRAME, controls=[
                  ctl(1060, "Static", (7, 7, 172, 40),
                      "Days of events each log should keep. A full log that overwrites its oldest events is at "
                      "risk when it holds fewer, and Size Needed is the size that keeps them (0: no warning):"),
                  ctl(1061, "Edit", (7, 54, 55, 14), None, ES_NUMBER | ES_AUTOHSCROLL),
                  ctl(1062, "Static", (69, 56, 60, 11), "days"),
                  ctl(1, "Button", (63, 89, 50, 14), OK_BUTTON, BS_DEFPUSHBUTTON),
                  ctl(2, "Button", (129, 89, 50, 14), "Cancel")]),
    1096: dict(caption="Column Settings", font=(8, "MS Shell Dlg"), size=(216, 215),
               style=WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, controls=[
                   ctl(1000, "Static", (7, 7, 202, 19),
                       "Check the columns that you would like to make visible. Use the Move Up "
                       "and Move Down buttons to reorder the columns"),
                   ctl(1001, "SysListView32", (7, 28, 145, 129), None,
                       LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER),
                   ctl(1003, "Button", (159, 30, 50, 14), "Move &Up"),
                   ctl(1004, "Button", (159, 47, 50, 14), "Move &Down"),
                   ctl(1006, "Button", (159, 64, 50, 14), "&Show"),
                   ctl(1007, "Button", (159, 81, 50, 14), "&Hide"),
                   ctl(1008, "Button", (159, 98, 50, 14), "Default"),
                   ctl(1002, "Static", (7, 168, 114, 8), "Width of selected column (in pixels):"),
                   ctl(1005, "Edit", (124, 166, 26, 13), None, ES_NUMBER),
                   ctl(-1, "Static", (7, 186, 202, 2), None, SS_ETCHEDHORZ),
                   ctl(1, "Button", (102, 193, 50, 14), OK_BUTTON, BS_DEFPUSHBUTTON),
                   ctl(2, "Button", (159, 193, 50, 14), "Cancel")]),
}


def flatten(items):
    for item in items:
        yield item
        if item["popup"] is not None:
            yield from flatten(item["popup"])


def access_key(text):
    m = re.search(r"&([^&])", text.replace("&&", ""))
    return m.group(1).lower() if m else None


class ExecutableResourceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.res = peres.PeResources(EXE)

    def test_string_table_holds_exactly_the_program_texts(self):
        self.assertEqual(self.res.strings(), STRINGS)

    def test_only_the_known_menus_and_dialogs_exist(self):
        # The translation template lists one section per menu and dialog.
        self.assertEqual(self.res.names(RT_MENU), [102, 104, 116])
        self.assertEqual(self.res.names(RT_DIALOG), [105, 107, 111, 112, 114, 115, 117, 118, 130, 1096])

    def test_main_menu_popups_and_commands(self):
        menu = self.res.menu(102)
        self.assertEqual([i["text"] for i in menu], list(MAIN_MENU))
        for popup in menu:
            commands = {i["id"]: i["text"] for i in flatten(popup["popup"])
                        if i["popup"] is None and not i["separator"]}
            self.assertEqual(commands, MAIN_MENU[popup["text"]], popup["text"])

    def test_main_menu_submenus(self):
        menu = self.res.menu(102)
        nested = [i for p in menu for i in flatten(p["popup"]) if i["popup"] is not None]
        # Depth-first order gives the translation keys 71001 and 71002.
        self.assertEqual([i["text"] for i in nested],
                         ["Set Retention/Backup Mode", "Save File Encoding "])
        file_items = menu[0]["popup"]
        retention = next(i for i in file_items if i["popup"] is not None)
        self.assertEqual([(i["id"], i["text"]) for i in retention["popup"]], list(RETENTION.items()))
        encoding = menu[3]["popup"][0]
        self.assertEqual(encoding["text"], "Save File Encoding ")
        self.assertEqual([(i["id"], i["text"]) for i in encoding["popup"]], list(ENCODING.items()))

    def test_context_menu_order(self):
        menu = self.res.menu(104)
        self.assertEqual([i["text"] for i in menu], ["Popup1"])
        shape = []
        for item in menu[0]["popup"]:
            if item["popup"] is not None:
                self.assertEqual(item["text"], "Set Retention/Backup Mode")
                self.assertEqual([i["id"] for i in item["popup"]], list(RETENTION))
                shape.append(SUB)
            else:
                shape.append(SEP if item["separator"] else item["id"])
        self.assertEqual(shape, CONTEXT_MENU)
        texts = {i["id"]: i["text"] for i in flatten(menu[0]["popup"]) if i["id"]}
        self.assertEqual(texts[40036], "Clear Selected Channels")
        bar = {}
        for popup in MAIN_MENU.values():
            bar.update(popup)
        for cmd, text in texts.items():
            if cmd != 40036:
                self.assertEqual(text, bar[cmd], cmd)

    def test_tray_menu(self):
        menu = self.res.menu(116)
        self.assertEqual([i["text"] for i in menu], ["TrayMenu"])
        shape = [SEP if i["separator"] else (i["id"], i["text"]) for i in menu[0]["popup"]]
        self.assertEqual(shape, TRAY_MENU)

    def test_access_keys_are_unique_within_each_menu_level(self):
        def check(items, where):
            keys = [access_key(i["text"]) for i in items if i["text"]]
            keys = [k for k in keys if k]
            self.assertEqual(len(keys), len(set(keys)), "%s: %s" % (where, keys))
            for i in items:
                if i["popup"] is not None:
                    check(i["popup"], where + " > " + i["text"])
        for name in (102, 104, 116):
            check(self.res.menu(name), "menu %d" % name)

    def test_separators_only_between_items(self):
        for name in (102, 104, 116):
            for item in flatten(self.res.menu(name)):
                if item["popup"] is None:
                    continue
                seps = [bool(i.get("separator")) for i in item["popup"]]
                self.assertFalse(seps[0] or seps[-1], item["text"])
                self.assertNotIn((True, True), list(zip(seps, seps[1:])), item["text"])

    def test_accelerators(self):
        table = {(flags & ~0x02 & ~FVIRTKEY, key, cmd) for flags, key, cmd in
                 self.res.accelerators(103)}
        self.assertEqual(table, ACCELERATORS)
        for flags, key, cmd in self.res.accelerators(103):
            self.assertTrue(flags & FVIRTKEY, cmd)

    def test_menu_shows_the_accelerator_of_each_command(self):
        bar = {i["id"]: i["text"] for i in flatten(self.res.menu(102)) if i["id"]}
        for flags, key, cmd in self.res.accelerators(103):
            name = KEY_NAMES.get(key, chr(key))
            prefix = "".join(m for bit, m in ((FCONTROL, "Ctrl+"), (FSHIFT, "Shift+"),
                                               (FALT, "Alt+")) if flags & bit)
            self.assertTrue(bar[cmd].endswith("\t" + prefix + name), (cmd, bar[cmd]))

    def test_dialogs(self):
        for name, want in DIALOGS.items():
            with self.subTest(dialog=name):
                dlg = self.res.dialog(name)
                self.assertEqual(dlg["rect"][2:], want["size"])
                self.assertEqual(dlg["font"], want["font"])
                if want["caption"] is not None:
                    self.assertEqual(dlg["caption"], want["caption"])
                self.assertEqual(dlg["style"] & want["style"], want["style"], hex(dlg["style"]))
                self.assertFalse(dlg["style"] & want.get("not_style", 0), hex(dlg["style"]))
                got = {c["id"]: c for c in dlg["controls"]}
                self.assertEqual(sorted(got), sorted(c["id"] for c in want["controls"]))
                self.assertEqual(len(dlg["controls"]), len(want["controls"]))
                for c in want["controls"]:
                    have = got[c["id"]]
                    # Window class names are compared without case, as Windows does.
                    self.assertEqual(have["class"].lower(), c["class"].lower(), c["id"])
                    self.assertEqual(have["rect"], c["rect"], c["id"])
                    self.assertEqual(have["style"] & c["style"], c["style"], c["id"])
                    self.assertFalse(have["style"] & c["not_style"], c["id"])
                    if c["text"] is not None:
                        self.assertEqual(have["text"], c["text"], c["id"])

    def test_dialog_access_keys_are_unique(self):
        for name in DIALOGS:
            keys = [access_key(c["text"]) for c in self.res.dialog(name)["controls"]
                    if isinstance(c["text"], str)]
            keys = [k for k in keys if k]
            self.assertEqual(len(keys), len(set(keys)), (name, keys))

    def test_version_matches_the_project(self):
        version = project_version()
        info = self.res.version()
        numbers = tuple(int(n) for n in version.split(".")) + (0,) * (4 - len(version.split(".")))
        self.assertEqual(info["file_version"], numbers)
        self.assertEqual(info["product_version"], numbers)
        # The language file writer looks the table up through the first translation.
        lang, codepage = info["translations"][0]
        table = info["strings"]["%04X%04X" % (lang, codepage)]
        self.assertEqual(table["FileVersion"], version)
        self.assertEqual(table["ProductVersion"], version)
        self.assertEqual(table["ProductName"], "Tallowmere")

    def test_manifest(self):
        root = ET.fromstring(self.res.get(RT_MANIFEST, 1))
        ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3"}
        ids = root.findall(".//v1:dependentAssembly/v1:assemblyIdentity", ns)
        self.assertEqual([(i.get("name"), i.get("version")) for i in ids],
                         [("Microsoft.Windows.Common-Controls", "6.0.0.0")])
        level = root.find(".//v3:requestedExecutionLevel", ns)
        self.assertEqual(level.get("level"), "asInvoker")
        # Per-monitor v2 where Windows knows it, the older per-monitor value before.
        aware = root.find(".//v3:windowsSettings/{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware", ns)
        self.assertEqual(aware.text.strip(), "true/pm")
        awareness = root.find(".//v3:windowsSettings/"
                              "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness", ns)
        self.assertEqual([v.strip() for v in awareness.text.split(",")], ["PerMonitorV2", "PerMonitor"])

    def test_icons_have_small_and_large_images_with_matching_masks(self):
        for name in (101, 103, 104):
            images = self.res.icon_group(name)
            sizes = {(w, h) for w, h, _, _ in images}
            self.assertLessEqual({(16, 16), (32, 32)}, sizes, name)
            for w, h, bits, data in images:
                if data[:4] == b"\x89PNG":
                    continue
                self.check_icon_image(name, w, h, data)
        self.assertNotEqual(self.res.icon_group(103), self.res.icon_group(104))

    def check_icon_image(self, name, w, h, data):
        width, height2 = int.from_bytes(data[4:8], "little"), int.from_bytes(data[8:12], "little")
        bits = int.from_bytes(data[14:16], "little")
        self.assertEqual((width, height2, bits), (w, 2 * h, 32), name)
        stride = ((w + 31) // 32) * 4
        xor, mask = data[40:40 + 4 * w * h], data[40 + 4 * w * h:]
        self.assertEqual(len(mask), stride * h)
        opaque = 0
        for y in range(h):
            for x in range(w):
                alpha = xor[4 * (y * w + x) + 3]
                hidden = (mask[y * stride + x // 8] >> (7 - x % 8)) & 1
                # Image lists with a mask use the AND bits, so they must agree with alpha.
                self.assertEqual(hidden, 1 if alpha < 128 else 0, (name, w, x, y))
                opaque += alpha >= 128
        self.assertTrue(0 < opaque < w * h, (name, w))

    def test_hand_cursor(self):
        (w, h, hx, hy, image), = self.res.cursor_group(103)
        self.assertEqual((w, h), (32, 32))
        bits = int.from_bytes(image[14:16], "little")
        colors = 1 << bits if bits <= 8 else 0
        stride = ((w * bits + 31) // 32) * 4
        mask = image[40 + 4 * colors + stride * h:]
        row = h - 1 - hy
        self.assertEqual((mask[row * 4 + hx // 8] >> (7 - hx % 8)) & 1, 0,
                         "the hot spot lies on the hand")

    def test_toolbar_strip(self):
        # One strip per image size, for 100, 150 and 200 % display scaling.
        for name, size in (("IDB_TOOLBAR", 16), ("IDB_TOOLBAR_24", 24), ("IDB_TOOLBAR_32", 32)):
            w, h, bits, _, pixel = peres.bitmap_info(self.res.get(RT_BITMAP, resource_id(name)))
            self.assertEqual((w, h, bits), (size * 8, size, 24), name)
            mask = resource_id("IDB_TOOLBAR_MASK_RGB")
            key = (mask >> 16, (mask >> 8) & 0xFF, mask & 0xFF)
            self.assertEqual(pixel(0, 0), key)
            images = []
            for i in range(8):
                image = tuple(pixel(size * i + x, y) for y in range(size) for x in range(size))
                drawn = sum(p != key for p in image)
                self.assertGreater(drawn, 40 * size * size // 256, "%s image %d is nearly empty" % (name, i))
                self.assertEqual(image[0], key, "%s image %d needs the mask colour in its corner" % (name, i))
                images.append(image)
            self.assertEqual(len(set(images)), 8)

    def test_sort_arrows(self):
        for name, up in ((133, True), (134, False)):
            w, h, bits, palette, pixel = peres.bitmap_info(self.res.get(RT_BITMAP, name))
            self.assertEqual((w, h), (16, 16))
            # LR_LOADMAP3DCOLORS maps only palette entries.
            self.assertLessEqual(bits, 8)
            face = (192, 192, 192)
            self.assertEqual(pixel(0, 0), face)
            rows = [sum(pixel(x, y) != face for x in range(16)) for y in range(16)]
            drawn = [n for n in rows if n]
            self.assertGreater(len(drawn), 2)
            self.assertEqual(drawn == sorted(drawn), up, rows)


if __name__ == "__main__":
    unittest.main()
