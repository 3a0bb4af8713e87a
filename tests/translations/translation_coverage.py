#!/usr/bin/python3
"""Each translation in translations/ against the template the built program
writes ("/savelangfile"): every section and key of the template has a
translated value, nothing is left over from texts the program no longer
has, and "/savelangfile" over the translation beside a copy of the program
finds nothing to add. A text the program gains shows up here as missing."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from tmtest import (ARCH, BUILD, PROGRAM, ROOT, WINE_RUN, decode_language_file,  # noqa: E402
                    parse_language_file)

TRANSLATIONS = os.path.join(ROOT, "translations")

# Texts that read the same in the language; anything else still equal to
# the English template was forgotten.
SAME_AS_ENGLISH = {
    "de": {"OK", "KB", "%s KB", "System", "Debug", "Computer"},
}
# Values of "general" a translation may leave empty.
OPTIONAL_GENERAL = {"TranslatorURL"}


def languages():
    return sorted(name for name in os.listdir(TRANSLATIONS)
                  if os.path.isfile(os.path.join(TRANSLATIONS, name, "tallowmere_lng.ini")))


# Both builds take their texts from the same resource script; 32-bit Wine
# runs under emulation on the test machines and starts slowly.
@unittest.skipIf(ARCH != "x64", "32-bit: the same texts are checked on x64")
class TranslationCoverage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="translations-", dir=BUILD)
        cls.template = cls.save_over(None)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def save_over(cls, language):
        """"/savelangfile" beside a fresh copy of the program, over the
        language's file (or none); the file it leaves, parsed."""
        folder = tempfile.mkdtemp(prefix=language or "template", dir=cls.folder)
        program = os.path.join(folder, "tallowmere.exe")
        shutil.copy(PROGRAM, program)
        ini = os.path.join(folder, "tallowmere_lng.ini")
        if language:
            shutil.copy(os.path.join(TRANSLATIONS, language, "tallowmere_lng.ini"), ini)
        result = subprocess.run([WINE_RUN, "--arch", ARCH, "--", program, "/savelangfile"],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        if result.returncode != 0:
            raise AssertionError("/savelangfile: exit code %d" % result.returncode)
        with open(ini, "rb") as f:
            return parse_language_file(decode_language_file(f.read()))

    def read(self, language):
        with open(os.path.join(TRANSLATIONS, language, "tallowmere_lng.ini"), "rb") as f:
            data = f.read()
        # The program reads a UTF-16 file the same on every Windows.
        self.assertTrue(data.startswith(b"\xff\xfe"), language)
        self.assertEqual(data[2:].decode("utf-16-le").replace("\r\n", "").count("\n"), 0, language)
        return parse_language_file(decode_language_file(data))

    def test_there_is_a_german_translation(self):
        self.assertIn("de", languages())

    def test_every_text_of_the_template_is_translated(self):
        for language in languages():
            with self.subTest(language=language):
                translation = dict((name, dict(keys)) for name, keys in self.read(language))
                template = dict((name, dict(keys)) for name, keys in self.template)
                self.assertEqual(sorted(translation), sorted(template))
                same = SAME_AS_ENGLISH.get(language, set())
                missing, english, stale = [], [], []
                for section, keys in template.items():
                    for key, text in keys.items():
                        value = translation.get(section, {}).get(key, "")
                        if section == "general":
                            if not value and key not in OPTIONAL_GENERAL:
                                missing.append("%s/%s" % (section, key))
                        elif not value:
                            missing.append("%s/%s" % (section, key))
                        elif value == text and text not in same:
                            english.append("%s/%s=%s" % (section, key, text))
                    stale += ["%s/%s" % (section, key) for key in translation.get(section, {}) if key not in keys]
                self.assertEqual(missing, [], "no translation")
                self.assertEqual(english, [], "still in English")
                self.assertEqual(stale, [], "texts the program no longer has")
                self.assertEqual(translation["general"]["RTL"], "0")

    def test_savelangfile_over_the_translation_adds_nothing(self):
        for language in languages():
            with self.subTest(language=language):
                before = self.read(language)
                after = self.save_over(language)
                # Only the version is refreshed.
                strip = lambda sections: [(n, [(k, v) for k, v in keys if (n, k) != ("general", "Version")])
                                          for n, keys in sections]
                self.assertEqual(strip(after), strip(before))


if __name__ == "__main__":
    unittest.main()
