#!/usr/bin/python3
"""The release zip: tools/make-dist packs this build's program and its
console companion (the ones the other tests run, so `make test` builds
nothing more); the zip's entries, their times and permissions, the
programs' header times and checksums, README.txt and LICENSE.txt for
Notepad, the checksum file, the same bytes from a second run, and the
unpacked program printing its export under Wine, directly and through the
companion, in English and with the German translation it brings."""
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import ARCH, BUILD, PROGRAM, ROOT, WINE_RUN, project_version  # noqa: E402

COMPANION = os.path.join(BUILD, "tallowmere.com")

MAKE_DIST = os.path.join(ROOT, "tools", "make-dist")
TRANSLATION = "translations/de/tallowmere_lng.ini"

import peres  # noqa: E402

BASELINES = ["baselines/cis-level1.ini", "baselines/event-forwarding.ini", "baselines/keep-90-days.ini",
             "baselines/stig-server.ini",
             "baselines/stig-windows10.ini"]
ENTRIES = ["tallowmere.exe", "tallowmere.com", "README.txt", "LICENSE.txt", TRANSLATION] + BASELINES
# Each program in the zip and the file it was packed from.
PROGRAMS = [("tallowmere.exe", PROGRAM), ("tallowmere.com", COMPANION)]
# 2021-01-01 00:00:01 UTC: a DOS time counts seconds in twos.
EPOCH = "1609459201"
EPOCH_DATE_TIME = (2021, 1, 1, 0, 0, 0)
CHANNELS = [("Application", "1"), ("Microsoft-Windows-Kernel-Boot/Analytic", "0")]


def make_dist(out, epoch=EPOCH):
    env = dict(os.environ)
    if epoch is None:
        env.pop("SOURCE_DATE_EPOCH", None)
    else:
        env["SOURCE_DATE_EPOCH"] = epoch
    return subprocess.run([MAKE_DIST, "--out", out, "%s=%s" % (ARCH, BUILD)], env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)


def lone_line_feeds(data):
    return data.count(b"\n") - data.count(b"\r\n")


class DistTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="dist-", dir=BUILD)
        cls.out = os.path.join(cls.folder, "dist")
        result = make_dist(cls.out)
        if result.returncode != 0:
            raise AssertionError("make-dist: " + result.stderr)
        cls.version = project_version()
        cls.zip_name = "tallowmere-%s-%s.zip" % (cls.version, ARCH)
        cls.zip_path = os.path.join(cls.out, cls.zip_name)
        with zipfile.ZipFile(cls.zip_path) as archive:
            cls.infos = archive.infolist()
            cls.data = {info.filename: archive.read(info) for info in cls.infos}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_zip_name_carries_the_version_of_the_program(self):
        self.assertEqual(sorted(os.listdir(self.out)), sorted(["SHA256SUMS", self.zip_name]))
        numbers = tuple(int(n) for n in self.version.split("."))
        for name, path in PROGRAMS:
            info = peres.PeResources(path).version()
            self.assertEqual(info["product_version"][:len(numbers)], numbers, name)
            strings = next(iter(info["strings"].values()))
            self.assertEqual(strings["ProductVersion"], self.version, name)
            self.assertEqual(strings["OriginalFilename"], name)

    def test_entries_in_order_with_fixed_times_and_permissions(self):
        self.assertEqual([info.filename for info in self.infos], ENTRIES)
        for info in self.infos:
            self.assertEqual(info.date_time, EPOCH_DATE_TIME, info.filename)
            self.assertEqual(info.external_attr >> 16, 0o100644, info.filename)
            self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED, info.filename)
        # The programs are the ones built but for their time stamps (see below).
        for name, built in PROGRAMS:
            with open(built, "rb") as f:
                self.assertEqual(len(self.data[name]), len(f.read()), name)
        with open(os.path.join(ROOT, TRANSLATION), "rb") as f:
            self.assertEqual(self.data[TRANSLATION], f.read())
        self.assertTrue(self.data[TRANSLATION].startswith(b"\xff\xfe"))

    def test_baselines_are_the_repository_ones_with_crlf(self):
        for name in BASELINES:
            data = self.data[name]
            self.assertEqual(lone_line_feeds(data), 0, name)
            with open(os.path.join(ROOT, *name.split("/")), "rb") as f:
                self.assertEqual(data, f.read().replace(b"\n", b"\r\n"), name)

    def test_readme_is_the_windows_part_with_crlf(self):
        data = self.data["README.txt"]
        self.assertEqual(lone_line_feeds(data), 0)
        self.assertNotIn(b"\r\r", data)
        self.assertTrue(data.endswith(b"\r\n"))
        text = data.decode("utf-8-sig")
        self.assertTrue(text.startswith("Tallowmere %s\r\n" % self.version), text[:80])
        for wanted in ["event-log channel", "Using it on Windows", "tallowmere.com", "Command line", "/savelangfile",
                       "/stab FILE", "tallowmere.cfg", "tallowmere_lng.ini", "translations\\de\\tallowmere_lng.ini",
                       "/sort", "exit code"]:
            self.assertIn(wanted, text)
        # Only the Windows part: nothing about building on Linux, no Markdown.
        for unwanted in ["make test", "Wine", "MinGW", "![", "`", "|---"]:
            self.assertNotIn(unwanted, text)
        # Plain ASCII reads the same in every Notepad; otherwise a UTF-8 mark.
        self.assertTrue(data.startswith(b"\xef\xbb\xbf") or max(data) < 0x80)

    def test_license_is_mit_with_crlf(self):
        data = self.data["LICENSE.txt"]
        self.assertEqual(lone_line_feeds(data), 0)
        text = data.decode("ascii")
        self.assertTrue(text.startswith("MIT License\r\n"))
        self.assertIn("Copyright (c) 2026 The Tallowmere developers\r\n", text)
        with open(os.path.join(ROOT, "LICENSE"), "rb") as f:
            self.assertEqual(f.read().replace(b"\n", b"\r\n"), data)

    def test_checksum_file_matches_the_zip(self):
        with open(os.path.join(self.out, "SHA256SUMS"), "rb") as f:
            sums = f.read()
        with open(self.zip_path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        self.assertEqual(sums, ("%s  %s\n" % (digest, self.zip_name)).encode())
        check = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=self.out,
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_second_run_gives_the_same_bytes_and_the_time_follows_the_epoch(self):
        again = os.path.join(self.folder, "again")
        self.assertEqual(make_dist(again).returncode, 0)
        for name in ["SHA256SUMS", self.zip_name]:
            with open(os.path.join(self.out, name), "rb") as a, open(os.path.join(again, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        later = os.path.join(self.folder, "later")
        self.assertEqual(make_dist(later, str(int(EPOCH) + 86400)).returncode, 0)
        with zipfile.ZipFile(os.path.join(later, self.zip_name)) as archive:
            self.assertEqual({i.date_time for i in archive.infolist()}, {(2021, 1, 2, 0, 0, 0)})

    def test_programs_carry_the_time_in_their_headers_and_a_matching_checksum(self):
        for name, path in PROGRAMS:
            with self.subTest(program=name):
                with open(path, "rb") as f:
                    # The companion has its version only: three directories.
                    self.check_stamped(self.data[name], f.read(), 4 if name == "tallowmere.exe" else 3)

    def check_stamped(self, packed, built, directories):
        self.assertEqual(len(packed), len(built))
        layout = peres.PeResources(data=packed)
        self.assertEqual(struct.unpack_from("<I", packed, layout.time_stamp_offset)[0], int(EPOCH), "COFF header")
        # Every resource directory (the root and each one below it) is stamped.
        stamped = set()
        for at in layout.directories:
            self.assertEqual(struct.unpack_from("<I", packed, at + 4)[0], int(EPOCH), "resource directory")
            stamped.add(at + 4)
        self.assertGreaterEqual(len(stamped), directories)
        # Nothing else differs from the program built, but the checksum.
        checksum_at = layout.checksum_offset
        changed = {i for i in range(len(built)) if packed[i] != built[i]}
        allowed = set(range(layout.time_stamp_offset, layout.time_stamp_offset + 4))
        allowed |= set(range(checksum_at, checksum_at + 4))
        for at in stamped:
            allowed |= set(range(at, at + 4))
        self.assertLessEqual(changed, allowed)
        # The checksum as Windows computes it: 16-bit words with the carries
        # folded in, the field itself as 0, plus the length.
        words = struct.unpack("<%dH" % (len(packed) // 2), packed[:len(packed) // 2 * 2])
        total = sum(w for n, w in enumerate(words) if n not in (checksum_at // 2, checksum_at // 2 + 1))
        if len(packed) % 2:
            total += packed[-1]
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        self.assertEqual(struct.unpack_from("<I", packed, checksum_at)[0], total + len(packed))

    def test_without_epoch_the_commit_time_is_used(self):
        commit = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True)
        if commit.returncode != 0 or not commit.stdout.strip():
            self.skipTest("not a git checkout")
        out = os.path.join(self.folder, "commit")
        self.assertEqual(make_dist(out, None).returncode, 0)
        stamp = time.gmtime(int(commit.stdout))
        expected = (stamp.tm_year, stamp.tm_mon, stamp.tm_mday, stamp.tm_hour, stamp.tm_min, stamp.tm_sec & ~1)
        with zipfile.ZipFile(os.path.join(out, self.zip_name)) as archive:
            self.assertEqual({i.date_time for i in archive.infolist()}, {expected})

    def test_refuses_a_build_that_is_not_release_and_a_bad_epoch(self):
        fake = os.path.join(self.folder, "debug-build")
        os.makedirs(fake)
        shutil.copy(PROGRAM, fake)
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            cache = f.read()
        with open(os.path.join(fake, "CMakeCache.txt"), "w") as f:
            f.write(re.sub(r"(?m)^CMAKE_BUILD_TYPE:STRING=.*$", "CMAKE_BUILD_TYPE:STRING=Debug", cache))
        out = os.path.join(self.folder, "refused")
        result = subprocess.run([MAKE_DIST, "--out", out, "%s=%s" % (ARCH, fake)], capture_output=True, text=True,
                                env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH), timeout=120)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Release", result.stderr)
        self.assertFalse(os.path.exists(os.path.join(out, self.zip_name)))
        bad = make_dist(os.path.join(self.folder, "bad-epoch"), "yesterday")
        self.assertEqual(bad.returncode, 1)
        self.assertIn("SOURCE_DATE_EPOCH", bad.stderr)

    def test_unpacked_program_reads_its_baselines(self):
        folder = tempfile.mkdtemp(prefix="unpacked-", dir=self.folder)
        with zipfile.ZipFile(self.zip_path) as archive:
            archive.extractall(folder)
        state = os.path.join(folder, "state.tsv")
        with open(state, "w", encoding="utf-8", newline="\n") as f:
            f.write("name\tenabled\n")
            for name, enabled in CHANNELS:
                f.write("%s\t%s\n" % (name, enabled))
        for name in BASELINES:
            result = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", state, "--",
                                     os.path.join(folder, "tallowmere.exe"), "/baseline", name.replace("/", "\\"),
                                     "/whatif", "/nosaveload"],
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=300, cwd=folder)
            self.assertEqual((result.returncode, result.stderr), (5, b""), name)
            self.assertTrue(result.stdout.startswith(b".\t"), result.stdout[:80])

    def run_unpacked(self, with_german, program="tallowmere.exe"):
        folder = tempfile.mkdtemp(prefix="unpacked-", dir=self.folder)
        with zipfile.ZipFile(self.zip_path) as archive:
            archive.extractall(folder)
        if with_german:
            shutil.copy(os.path.join(folder, *TRANSLATION.split("/")), os.path.join(folder, "tallowmere_lng.ini"))
        state = os.path.join(folder, "state.tsv")
        with open(state, "w", encoding="utf-8", newline="\n") as f:
            f.write("name\tenabled\trecords\n")
            for name, enabled in CHANNELS:
                f.write("%s\t%s\t5\n" % (name, enabled))
        result = subprocess.run([WINE_RUN, "--arch", ARCH, "--state", state, "--",
                                 os.path.join(folder, program), "/stab", "", "/nosaveload",
                                 "/sort", "0"],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertTrue(result.stdout.startswith(b"\xff\xfe"), result.stdout[:40])
        return [line.split("\t") for line in result.stdout[2:].decode("utf-16-le").split("\r\n") if line]

    def test_unpacked_program_prints_its_export(self):
        for program in ("tallowmere.exe", "tallowmere.com"):
            with self.subTest(program=program):
                rows = self.run_unpacked(with_german=False, program=program)
                self.assertEqual(rows[0][:4], ["Channel Name", "Publisher", "Filename", "Enabled"])
                self.assertEqual([(r[0], r[3]) for r in rows[1:]],
                                 [(n, "Yes" if e == "1" else "No") for n, e in CHANNELS])

    def test_unpacked_program_speaks_german_with_the_translation_it_brings(self):
        rows = self.run_unpacked(with_german=True)
        self.assertEqual(rows[0][:4], ["Kanalname", "Herausgeber", "Dateiname", "Aktiviert"])
        self.assertEqual([(r[0], r[3]) for r in rows[1:]], [(n, "Ja" if e == "1" else "Nein") for n, e in CHANNELS])


if __name__ == "__main__":
    unittest.main()
