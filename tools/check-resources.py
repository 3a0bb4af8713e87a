#!/usr/bin/env python3
"""Check resources/tallowmere.rc and its use by the code.

    tools/check-resources.py [--root DIR] [--rc FILE] [--header FILE] [--code DIR ...]

Reports, and exits with 1 on any of:
- a menu access key (&x) used twice within one menu level, or in one dialog;
- a separator at the start or end of a popup, or two in a row;
- a control id used twice within one dialog (unnumbered -1 controls aside);
- a string number defined twice, or an IDS_ name without a string-table entry;
- an IDS_/IDM_/IDD_/IDC_/IDI_/IDB_/IDR_ name the code uses but resource.h
  (with the headers it includes) does not define, or a literal string number the code loads (Text(n),
  LoadStringW(..., n)) that the string table lacks;
- a file the script names that does not exist.
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CODE_DIRS = ["app", "channels", "report", "settings", "ui", "util"]
PREFIXES = ("IDS_", "IDM_", "IDD_", "IDC_", "IDI_", "IDB_", "IDR_", "IDCUR_")
# Controls whose first argument is the id, not a text.
NO_TEXT_CONTROLS = {"EDITTEXT", "COMBOBOX", "LISTBOX", "SCROLLBAR"}
TEXT_CONTROLS = {"LTEXT", "RTEXT", "CTEXT", "PUSHBUTTON", "DEFPUSHBUTTON", "GROUPBOX",
                 "CHECKBOX", "AUTOCHECKBOX", "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3",
                 "AUTO3STATE", "PUSHBOX", "ICON", "CONTROL"}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def header_text(path, root):
    """The header with the headers it includes ("..." only), looked up beside
    it first, then from the root of the tree."""
    text = read(path)
    for m in re.finditer(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
        for folder in (os.path.dirname(path), root):
            included = os.path.join(folder, m.group(1))
            if os.path.isfile(included):
                text += "\n" + header_text(included, root)
                break
    return text


def parse_defines(text):
    raw = {}
    for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)[ \t]+(.+?)[ \t]*(?://.*)?$", text, re.M):
        raw[m.group(1)] = m.group(2).strip()

    values = {}

    def value(name, depth=0):
        if name in values:
            return values[name]
        expr = raw.get(name)
        if expr is None or depth > 20:
            return None
        expr = expr.strip("() ")
        try:
            result = int(expr, 0)
        except ValueError:
            m = re.fullmatch(r"-\s*(\d+)", expr)
            result = -int(m.group(1)) if m else value(expr, depth + 1)
        values[name] = result
        return result

    return {name: value(name) for name in raw}


def split_fields(text):
    """Split at commas outside double quotes ("" inside a string is a quote)."""
    fields, current, quoted = [], "", False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if ch == "," and not quoted:
            fields.append(current.strip())
            current = ""
        else:
            current += ch
    fields.append(current.strip())
    return fields


def unquote(field):
    m = re.match(r'^"((?:[^"]|"")*)"', field)
    return m.group(1).replace('""', '"') if m else None


def resolve(token, defines):
    token = token.strip().strip("()")
    try:
        return int(token, 0)
    except ValueError:
        pass
    if re.fullmatch(r"-\s*\d+", token):
        return int(token.replace(" ", ""))
    return defines.get(token, {"IDOK": 1, "IDCANCEL": 2}.get(token))


def access_key(text):
    m = re.search(r"&([^&])", text.replace("&&", ""))
    return m.group(1).lower() if m else None


def logical_lines(text):
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if not stripped or stripped.startswith("//") or stripped.startswith("#"):
            continue
        yield number, stripped


class Checker:
    def __init__(self, rc_path, header_path, code_dirs, root=ROOT):
        self.rc_path, self.header_path = rc_path, header_path
        self.code_dirs = code_dirs
        self.problems = []
        self.defines = parse_defines(header_text(header_path, root))
        self.strings = {}

    def problem(self, line, text):
        self.problems.append("%s:%s: %s" % (os.path.relpath(self.rc_path), line, text))

    def run(self):
        text = read(self.rc_path)
        self.check_files(text)
        lines = list(logical_lines(text))
        i = 0
        while i < len(lines):
            number, line = lines[i]
            words = line.split()
            if len(words) >= 2 and words[1] == "MENU":
                i = self.check_menu(lines, i + 1, words[0])
            elif len(words) >= 2 and words[1] in ("DIALOG", "DIALOGEX"):
                i = self.check_dialog(lines, i + 1, words[0])
            elif words[0] == "STRINGTABLE":
                i = self.read_strings(lines, i + 1)
            else:
                i += 1
        self.check_string_names()
        self.check_code()
        return self.problems

    def check_files(self, text):
        folder = os.path.dirname(self.rc_path)
        for m in re.finditer(r'^\s*\w+\s+(?:ICON|CURSOR|BITMAP|RT_MANIFEST|\d+)\s+"([^"]+)"',
                             text, re.M):
            if not os.path.exists(os.path.join(folder, m.group(1))):
                self.problem("-", "missing file %s" % m.group(1))

    def block(self, lines, i):
        """Skip to BEGIN; yield the lines of the block with their depth."""
        while i < len(lines) and lines[i][1] not in ("BEGIN", "{"):
            i += 1
        depth = 0
        out = []
        for j in range(i, len(lines)):
            number, line = lines[j]
            if line in ("BEGIN", "{"):
                depth += 1
            elif line in ("END", "}"):
                depth -= 1
                if depth == 0:
                    return out, j + 1
            else:
                out.append((number, line, depth))
        return out, len(lines)

    def check_menu(self, lines, i, name):
        body, end = self.block(lines, i)
        # One (title, items) entry per open level; an item is (line, text), None for a separator.
        stack = [(name, [])]
        for number, line, depth in body:
            while len(stack) > depth:
                self.check_level(*stack.pop())
            if line.startswith("POPUP"):
                title = unquote(line[len("POPUP"):].strip()) or ""
                stack[-1][1].append((number, title))
                stack.append((title, []))
            elif line.startswith("MENUITEM"):
                rest = line[len("MENUITEM"):].strip()
                if rest.startswith("SEPARATOR"):
                    stack[-1][1].append((number, None))
                else:
                    fields = split_fields(rest)
                    stack[-1][1].append((number, unquote(fields[0]) or ""))
                    if len(fields) > 1 and resolve(fields[1], self.defines) is None:
                        self.problem(number, "unknown command %s" % fields[1])
        while stack:
            self.check_level(*stack.pop())
        return end

    def check_level(self, title, items):
        seen = {}
        for number, text in items:
            key = access_key(text) if text else None
            if key and key in seen:
                self.problem(number, "access key '%s' of %r also used by %r in %r"
                             % (key, text, seen[key], title))
            elif key:
                seen[key] = text
        if not items:
            return
        kinds = [text is None for _, text in items]
        if kinds[0] or kinds[-1]:
            self.problem(items[0][0], "separator at the edge of %r" % title)
        for (number, _), a, b in zip(items[1:], kinds, kinds[1:]):
            if a and b:
                self.problem(number, "two separators in a row in %r" % title)

    def check_dialog(self, lines, i, name):
        body, end = self.block(lines, i)
        ids, keys = {}, {}
        for number, line, _ in body:
            word = line.split()[0]
            rest = line[len(word):].strip()
            if word not in TEXT_CONTROLS and word not in NO_TEXT_CONTROLS:
                continue
            fields = split_fields(rest)
            if word in NO_TEXT_CONTROLS:
                text, id_field = None, fields[0]
            else:
                text, id_field = unquote(fields[0]), fields[1]
            cid = resolve(id_field, self.defines)
            if cid is None:
                self.problem(number, "unknown control id %s in %s" % (id_field, name))
            elif cid != -1 and cid in ids:
                self.problem(number, "control id %d used twice in %s" % (cid, name))
            else:
                ids[cid] = number
            key = access_key(text) if text else None
            if key and key in keys:
                self.problem(number, "access key '%s' of %r also used by %r in %s"
                             % (key, text, keys[key], name))
            elif key:
                keys[key] = text
        return end

    def read_strings(self, lines, i):
        body, end = self.block(lines, i)
        for number, line, _ in body:
            m = re.match(r'^(\S+?)\s*,?\s+"((?:[^"]|"")*)"\s*$', line)
            if not m:
                self.problem(number, "cannot read string-table line")
                continue
            sid = resolve(m.group(1), self.defines)
            if sid is None:
                self.problem(number, "unknown string name %s" % m.group(1))
            elif sid in self.strings:
                self.problem(number, "string %d defined twice" % sid)
            else:
                self.strings[sid] = m.group(2).replace('""', '"')
        return end

    def check_string_names(self):
        for name, value in self.defines.items():
            if name.startswith("IDS_") and value not in self.strings:
                self.problem("-", "%s (%s) has no string-table entry" % (name, value))

    def check_code(self):
        used = {}
        literal = re.compile(r"\b(?:Text|LoadStringW?)\s*\((?:[^,()]*,\s*)?(\d+)\s*[,)]")
        names = re.compile(r"\b(?:%s)\w+" % "|".join(PREFIXES))
        for folder in self.code_dirs:
            for dirpath, _, files in os.walk(folder):
                for f in sorted(files):
                    if not f.endswith((".cpp", ".h")):
                        continue
                    path = os.path.join(dirpath, f)
                    for number, line in enumerate(read(path).splitlines(), 1):
                        code = line.split("//")[0]
                        for m in names.finditer(code):
                            used.setdefault(m.group(0), "%s:%d" % (os.path.relpath(path), number))
                        for m in literal.finditer(code):
                            sid = int(m.group(1))
                            if sid not in self.strings:
                                self.problems.append("%s:%d: string %d is not in the string table"
                                                     % (os.path.relpath(path), number, sid))
        for name, where in sorted(used.items()):
            if name not in self.defines and not self.is_system_name(name):
                self.problems.append("%s: %s is not defined in %s"
                                     % (where, name, os.path.relpath(self.header_path)))

    @staticmethod
    def is_system_name(name):
        # Names the Windows headers define with the same prefixes.
        return name in {"IDC_ARROW", "IDC_SIZENS", "IDC_WAIT", "IDC_HAND", "IDC_IBEAM", "IDC_APPSTARTING",
                        "IDC_SIZEALL", "IDC_NO", "IDC_CROSS", "IDC_STATIC",
                        "IDI_APPLICATION", "IDI_WARNING", "IDI_ERROR", "IDI_INFORMATION",
                        "IDI_QUESTION", "IDI_WINLOGO", "IDI_SHIELD", "IDB_STD_SMALL_COLOR",
                        "IDB_VIEW_SMALL_COLOR", "IDB_HIST_SMALL_COLOR"}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=ROOT)
    ap.add_argument("--rc")
    ap.add_argument("--header")
    ap.add_argument("--code", nargs="*")
    args = ap.parse_args()
    rc = args.rc or os.path.join(args.root, "resources", "tallowmere.rc")
    header = args.header or os.path.join(args.root, "resources", "resource.h")
    code = args.code if args.code is not None else [
        os.path.join(args.root, d) for d in CODE_DIRS if os.path.isdir(os.path.join(args.root, d))]
    problems = Checker(rc, header, code, args.root).run()
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
