#!/usr/bin/env python3
"""The built executables import only Windows' own DLLs and carry the
hardening flags (ASLR, DEP, and high-entropy ASLR on x64); the program and
its console companion are reproducible: no link time in their headers, no
build folder in their bytes."""
import os
import re
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ARCH, BUILD, ROOT  # noqa: E402

OBJDUMP = ("x86_64" if ARCH == "x64" else "i686") + "-w64-mingw32-objdump"

# Windows' own libraries the program may use; nothing of the compiler's runtime.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "shell32.dll",
    "advapi32.dll", "ole32.dll", "msvcrt.dll", "shlwapi.dll", "version.dll", "psapi.dll",
}


def dump(path):
    return subprocess.run([OBJDUMP, "-p", path], check=True, capture_output=True, text=True).stdout


class PortableExecutableTest(unittest.TestCase):
    def check(self, name, high_entropy):
        path = os.path.join(BUILD, name)
        text = dump(path)
        imports = {m.lower() for m in re.findall(r"DLL Name: (\S+)", text)}
        self.assertTrue(imports, "no imports found in " + name)
        self.assertLessEqual(imports, SYSTEM_DLLS, "non-system imports: %s" % (imports - SYSTEM_DLLS))
        flags = int(re.search(r"DllCharacteristics\s+([0-9a-fA-F]+)", text).group(1), 16)
        self.assertTrue(flags & 0x0040, "no dynamic base (ASLR)")
        self.assertTrue(flags & 0x0100, "not NX compatible (DEP)")
        if high_entropy:
            self.assertTrue(flags & 0x0020, "no high-entropy VA")

    def test_program(self):
        self.check("tallowmere.exe", ARCH == "x64")
        self.assertRegex(dump(os.path.join(BUILD, "tallowmere.exe")), r"Subsystem\s+00000002")

    def test_companion(self):
        self.check("tallowmere.com", ARCH == "x64")
        self.assertRegex(dump(os.path.join(BUILD, "tallowmere.com")), r"Subsystem\s+00000003")

    def test_programs_have_no_time_stamps_and_no_build_paths(self):
        for name in ("tallowmere.exe", "tallowmere.com"):
            with self.subTest(program=name):
                with open(os.path.join(BUILD, name), "rb") as f:
                    self.check_reproducible(f.read())

    def check_reproducible(self, data):
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        self.assertEqual(struct.unpack_from("<I", data, pe + 8)[0], 0, "link time in the COFF header")
        optional = pe + 24
        directories = optional + (96 if struct.unpack_from("<H", data, optional)[0] == 0x10B else 112)
        resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        section_count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
        for i in range(section_count):
            _, size, address, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
            if address <= resource_rva < address + max(size, raw_size):
                offset = raw_offset + resource_rva - address
                self.assertEqual(struct.unpack_from("<I", data, offset + 4)[0], 0, "time in the resource directory")
        folders = {os.path.realpath(ROOT), os.path.realpath(BUILD)}
        for folder in folders:
            for encoded in (folder.encode(), folder.encode("utf-16-le")):
                self.assertNotIn(encoded, data, folder)

    def test_stand_in(self):
        self.check("wevtapi.dll", ARCH == "x64")


if __name__ == "__main__":
    unittest.main()
