/*
 * Tests ConfigStore, which pairs a direction, Load or Save, with a file path and a section
 * ("General" by default). Each typed call, such as LongValue or BlobValue, either reads into or
 * writes from the same variable. Tests open a TempFile, act through one store, then inspect the
 * raw text, key order or bytes, often reading back through a second store on the same path.
 * SettingsFileNameFor, which derives the settings path from a program path, and the hex helpers
 * behind BlobValue are tested as well.
 */
#include "settings/config_store.h"

#include "tests/support/files.h"
#include "util/paths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Formats bytes as upper-case two-digit hex pairs joined by single spaces, the form BlobValue
// writes. pair holds the two digits and the terminator.
std::wstring HexOf(const std::vector<unsigned char>& bytes)
{
    std::wstring text;
    wchar_t pair[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        _snwprintf(pair, 4, L"%2.2X", bytes[i]);
        if (i > 0)
            text += L' ';
        text += pair;
    }
    return text;
}

// Since 37 is odd, any 256 consecutive bytes all differ, so a misplaced byte shows.
std::vector<unsigned char> Pattern(size_t count)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((i * 37 + 11) & 0xFF);
    return bytes;
}

TEST(SettingsFileName, CutsTheExtensionOfTheFileNameOnly)
{
    struct Case {
        const wchar_t* program;
        const wchar_t* expected;
    };
    // The extension of the last path part is replaced by .cfg, or .cfg is appended when there is
    // none. A trailing dot is replaced too, and only the text after the last dot goes, as with
    // tallow.mere.exe.
    const Case cases[] = {
        {L"C:\\Tools\\tallowmere.exe", L"C:\\Tools\\tallowmere.cfg"},
        {L"C:\\Tools\\tallowmere", L"C:\\Tools\\tallowmere.cfg"},
        {L"C:\\Tools\\tallow.mere.exe", L"C:\\Tools\\tallow.mere.cfg"},
        {L"C:\\Tools\\tallowmere.", L"C:\\Tools\\tallowmere.cfg"},
        // A dot in a folder name is no extension of the program file.
        {L"C:\\Tools\\v1.2\\tallowmere", L"C:\\Tools\\v1.2\\tallowmere.cfg"},
        {L"\\\\server\\share.x\\prog", L"\\\\server\\share.x\\prog.cfg"},
    };
    for (const Case& c : cases) {
        wchar_t out[kConfigPathChars];
        EXPECT_EQ(SettingsFileNameFor(c.program, out), 1) << c.program;
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(SettingsFileName, RefusesWhatDoesNotFit)
{
    wchar_t out[kConfigPathChars];
    // Empty input, or an output too small for the result, fails with 0 and leaves an empty string.
    EXPECT_EQ(SettingsFileNameFor(L"", out), 0);
    EXPECT_STREQ(out, L"");

    // "C:\x.exe" (8 characters) becomes "C:\x.cfg": 9 characters with the terminator.
    wchar_t small[9];
    EXPECT_EQ(SettingsFileNameFor(L"C:\\x.exe", small, 9), 1);
    EXPECT_STREQ(small, L"C:\\x.cfg");
    // A capacity of 8 is one short, so the call fails.
    EXPECT_EQ(SettingsFileNameFor(L"C:\\x.exe", small, 8), 0);
    EXPECT_STREQ(small, L"");

    // A long name without extension grows by four characters and may no longer fit.
    const std::wstring longName = L"C:\\" + std::wstring(kPathChars - 5, L'n');
    EXPECT_EQ(SettingsFileNameFor(longName.c_str(), out), 0);
    EXPECT_STREQ(out, L"");
}

// The test program's own name gives settings_tests.cfg. A ConfigStore built without a path uses
// that file and the General section.
TEST(SettingsFileName, FollowsTheRunningProgram)
{
    wchar_t program[kPathChars];
    ASSERT_EQ(ProgramPath(program), 1);
    wchar_t expected[kConfigPathChars];
    ASSERT_EQ(SettingsFileNameFor(program, expected), 1);

    wchar_t actual[kConfigPathChars];
    ASSERT_EQ(SettingsFileName(actual), 1);
    EXPECT_STREQ(actual, expected);
    EXPECT_STREQ(FileNamePart(actual), L"settings_tests.cfg");

    ConfigStore store(ConfigStore::Load);
    EXPECT_STREQ(store.FilePath(), expected);
    EXPECT_STREQ(store.Section(), L"General");
}

// Writes value with a saving store, checks the stored text, reads it back
// with a loading store and a different default.
enum class IntKind { Int, Long, Bool, Word, Short };

struct IntCase {
    IntKind kind;
    int written;
    const wchar_t* stored;
    int readBack;
};

// Both stores are built before anything is written, so the load store must find what the save
// store writes afterwards. value is set to 12345 before reading, and the default of 99 differs
// from every written value, so the result can only come from the file.
int SaveAndLoad(const TempFile& file, const IntCase& c)
{
    const wchar_t* key = L"Number";
    ConfigStore save(ConfigStore::Save, file.Path());
    ConfigStore load(ConfigStore::Load, file.Path());
    switch (c.kind) {
    case IntKind::Int: {
        int value = c.written;
        EXPECT_EQ(save.IntValue(key, &value, 99), 1);
        value = 12345;
        load.IntValue(key, &value, 99);
        return value;
    }
    case IntKind::Long: {
        int value = c.written;
        EXPECT_EQ(save.LongValue(key, &value, 99), 1);
        value = 12345;
        load.LongValue(key, &value, 99);
        return value;
    }
    case IntKind::Bool: {
        int value = c.written;
        EXPECT_EQ(save.BoolValue(key, &value, 0), 1);
        value = 12345;
        load.BoolValue(key, &value, 0);
        return value;
    }
    case IntKind::Word: {
        unsigned short value = static_cast<unsigned short>(c.written);
        EXPECT_EQ(save.WordValue(key, &value, 99), 1);
        value = 12345;
        load.WordValue(key, &value, 99);
        return value;
    }
    case IntKind::Short: {
        short value = static_cast<short>(c.written);
        EXPECT_EQ(save.ShortValue(key, &value, 99), 1);
        value = 12345;
        load.ShortValue(key, &value, 99);
        return value;
    }
    }
    return 0;
}

TEST(ConfigStoreRoundTrip, Numbers)
{
    // BoolValue stores any non-zero value as 1, so 7 reads back as 1. WordValue writes unsigned
    // text, so 0x8001 is stored as 32769.
    const IntCase cases[] = {
        {IntKind::Int, 0, L"0", 0},
        {IntKind::Int, -1, L"-1", -1},
        {IntKind::Long, INT_MAX, L"2147483647", INT_MAX},
        {IntKind::Long, INT_MIN, L"-2147483648", INT_MIN},
        {IntKind::Long, 4099, L"4099", 4099},
        {IntKind::Bool, 1, L"1", 1},
        {IntKind::Bool, 0, L"0", 0},
        {IntKind::Bool, 7, L"1", 1},
        {IntKind::Word, 65535, L"65535", 65535},
        {IntKind::Word, 0x8001, L"32769", 0x8001},
        {IntKind::Short, -32768, L"-32768", -32768},
        {IntKind::Short, -2, L"-2", -2},
        {IntKind::Short, 32767, L"32767", 32767},
    };
    for (const IntCase& c : cases) {
        TempFile file(L".cfg");
        const int read = SaveAndLoad(file, c);
        EXPECT_EQ(file.RawValue(L"Number"), c.stored) << "written " << c.written;
        EXPECT_EQ(read, c.readBack) << "written " << c.written;
    }
}

TEST(ConfigStoreRoundTrip, Strings)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* stored;
        const wchar_t* readBack;
    };
    // A text containing a double quote, or one starting or ending with a blank, tab or single
    // quote, is stored inside an extra pair of quotes. The reader removes one outer pair and gives
    // the original back. Equals signs, semicolons and brackets inside a value need no quoting.
    const Case cases[] = {
        {L"plain text", L"plain text", L"plain text"},
        {L"", L"", L""},
        {L"a\"b", L"\"a\"b\"", L"a\"b"},
        {L"\"", L"\"\"\"", L"\""},
        {L"\"quoted\"", L"\"\"quoted\"\"", L"\"quoted\""},
        {L"  \" padded \"  ", L"\"  \" padded \"  \"", L"  \" padded \"  "},
        // Without the extra pair the reader would strip blanks and single quotes.
        {L"  spaced  ", L"\"  spaced  \"", L"  spaced  "},
        {L"\ttab", L"\"\ttab\"", L"\ttab"},
        {L"'single'", L"\"'single'\"", L"'single'"},
        {L"x = y ; [z]", L"x = y ; [z]", L"x = y ; [z]"},
        {L"\x65E5\x672C \x0395\x03BB\x03BB\x03AC\x03B4\x03B1", L"\x65E5\x672C \x0395\x03BB\x03BB\x03AC\x03B4\x03B1",
         L"\x65E5\x672C \x0395\x03BB\x03BB\x03AC\x03B4\x03B1"},
        // A line break must not start a line of its own in the file.
        {L"one\r\n[Other]\r\nKey=1", L"one  [Other]  Key=1", L"one  [Other]  Key=1"},
    };
    for (const Case& c : cases) {
        TempFile file(L".cfg");
        wchar_t text[64];
        wcscpy(text, c.text);
        ConfigStore save(ConfigStore::Save, file.Path());
        // A save reports 1, and the single key it writes is confirmed by KeyOrder.
        EXPECT_EQ(save.StringValue(L"Text", text, L"", 64), 1);
        EXPECT_EQ(file.RawValue(L"Text"), c.stored) << c.text;
        EXPECT_EQ(file.KeyOrder(), L"Text") << c.text;

        ConfigStore load(ConfigStore::Load, file.Path());
        wchar_t back[64];
        // Pre-filled so that a read which wrote nothing, or returned the default, would show.
        wcscpy(back, L"untouched");
        EXPECT_EQ(load.StringValue(L"Text", back, L"default", 64), 1);
        EXPECT_STREQ(back, c.readBack);
    }
}

TEST(ConfigStoreRoundTrip, NewFilesKeepEveryCharacter)
{
    // As in the program: a load finds no file, the save at the end creates it.
    TempFile file(L".cfg");
    wchar_t text[32] = L"\x0141\x00F3d\x017A \x4E2D\x6587";
    ConfigStore load(ConfigStore::Load, file.Path());
    wchar_t back[32];
    load.StringValue(L"Text", back, L"", 32);
    EXPECT_STREQ(back, L"");

    ConfigStore save(ConfigStore::Save, file.Path());
    save.StringValue(L"Text", text, L"", 32);
    // A save into a missing file creates it starting with FF FE, the UTF-16 little-endian byte
    // order mark, so the non-ANSI characters survive.
    const std::string bytes = file.Bytes();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);

    // The load store opened before the file existed now reads the new value, so it keeps no cached
    // absence.
    load.StringValue(L"Text", back, L"", 32);
    EXPECT_STREQ(back, text);
}

TEST(ConfigStoreRoundTrip, ExistingAnsiFilesStayAnsi)
{
    TempFile file(L".cfg");
    // The file is written without a byte order mark.
    ASSERT_TRUE(file.WriteBytes("[General]\r\nOld=1\r\n"));
    int value = 5;
    ConfigStore save(ConfigStore::Save, file.Path());
    save.LongValue(L"New", &value, 0);
    // The file is not converted: it still starts with plain [General] bytes, and the new key
    // follows the existing one.
    EXPECT_EQ(file.Bytes().substr(0, 9), "[General]");
    EXPECT_EQ(file.KeyOrder(), L"Old,New");
}

TEST(ConfigStoreRoundTrip, Doubles)
{
    struct Case {
        int decimals;
        double written;
        const wchar_t* stored;
        double readBack;
    };
    // DoubleValue writes the given number of decimals and rounds, so 2.7 with 0 decimals becomes
    // 3. A count of -4 acts like 0 and gives 8 for 8.25. The value read back is the rounded one.
    const Case cases[] = {
        {2, 3.14159, L"3.14", 3.14},
        {0, 2.7, L"3", 3.0},
        {3, -1.5, L"-1.500", -1.5},
        {1, 0.0, L"0.0", 0.0},
        {-4, 8.25, L"8", 8.0},
    };
    for (const Case& c : cases) {
        TempFile file(L".cfg");
        double value = c.written;
        ConfigStore save(ConfigStore::Save, file.Path());
        save.DoubleValue(L"Real", c.decimals, &value, 0.0);
        EXPECT_EQ(file.RawValue(L"Real"), c.stored);

        value = 99.0;
        ConfigStore load(ConfigStore::Load, file.Path());
        load.DoubleValue(L"Real", c.decimals, &value, 42.0);
        EXPECT_DOUBLE_EQ(value, c.readBack);
    }
}

TEST(ConfigStoreRoundTrip, HexBlocks)
{
    struct Case {
        size_t written;     // bytes handed to the save
        size_t stored;      // bytes that reach the file
    };
    // At most 2731 bytes reach the file, which is 3 * 2731 - 1 = 8192 hex characters; 2732 and
    // 3000 bytes are cut to 2731.
    const Case cases[] = {{1, 1}, {4, 4}, {92, 92}, {2730, 2730}, {2731, 2731}, {2732, 2731}, {3000, 2731}};
    for (const Case& c : cases) {
        TempFile file(L".cfg");
        std::vector<unsigned char> bytes = Pattern(c.written);
        ConfigStore save(ConfigStore::Save, file.Path());
        EXPECT_EQ(save.BlobValue(L"Blob", bytes.data(), static_cast<int>(bytes.size())), 1);

        const std::wstring stored = file.RawValue(L"Blob");
        EXPECT_EQ(stored.size(), 3 * c.stored - 1) << c.written;
        EXPECT_EQ(stored, HexOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + c.stored)));

        // Read into a larger block: what was not stored stays as it was.
        std::vector<unsigned char> back(c.written + 8, 0xEE);
        ConfigStore load(ConfigStore::Load, file.Path());
        EXPECT_EQ(load.BlobValue(L"Blob", back.data(), static_cast<int>(back.size())), 1);
        for (size_t i = 0; i < back.size(); ++i) {
            const unsigned char expected = i < c.stored ? bytes[i] : 0xEE;
            ASSERT_EQ(back[i], expected) << "written " << c.written << ", byte " << i;
        }
    }
}

// Zero bytes write a key that is empty but present. Loading an empty or a missing key returns 0
// and leaves the target bytes alone.
TEST(ConfigStoreRoundTrip, EmptyHexBlockLeavesTheTarget)
{
    TempFile file(L".cfg");
    unsigned char bytes[4] = {1, 2, 3, 4};
    ConfigStore save(ConfigStore::Save, file.Path());
    EXPECT_EQ(save.BlobValue(L"Blob", bytes, 0), 1);
    bool found = false;
    EXPECT_EQ(file.RawValue(L"Blob", &found), L"");
    EXPECT_TRUE(found);

    ConfigStore load(ConfigStore::Load, file.Path());
    EXPECT_EQ(load.BlobValue(L"Blob", bytes, 4), 0);
    EXPECT_EQ(load.BlobValue(L"Missing", bytes, 4), 0);
    const unsigned char expected[4] = {1, 2, 3, 4};
    EXPECT_EQ(memcmp(bytes, expected, 4), 0);
}

// Every typed read on a missing file falls back to its default, and BlobValue returns 0 without
// touching the target. DeleteValue on a loading store returns 1 yet creates no file.
TEST(ConfigStore, MissingFileGivesDefaultsAndStaysMissing)
{
    TempFile file(L".cfg");
    ConfigStore load(ConfigStore::Load, file.Path());
    int number = 5;
    load.LongValue(L"A", &number, -3);
    EXPECT_EQ(number, -3);
    int flag = 0;
    load.BoolValue(L"B", &flag, 1);
    EXPECT_EQ(flag, 1);
    unsigned short word = 1;
    load.WordValue(L"C", &word, 65000);
    EXPECT_EQ(word, 65000);
    short half = 1;
    load.ShortValue(L"D", &half, -300);
    EXPECT_EQ(half, -300);
    wchar_t text[16] = L"before";
    load.StringValue(L"E", text, L"fallback", 16);
    EXPECT_STREQ(text, L"fallback");
    double real = 0;
    load.DoubleValue(L"F", 2, &real, 1.25);
    EXPECT_DOUBLE_EQ(real, 1.25);
    unsigned char bytes[2] = {7, 8};
    EXPECT_EQ(load.BlobValue(L"G", bytes, 2), 0);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(load.DeleteValue(L"A"), 1);
    EXPECT_FALSE(file.Exists());
}

TEST(ConfigStore, PathTooLongMeansNoFile)
{
    // A path longer than kConfigPathChars leaves the store with no file. LongValue still returns 1
    // while BlobValue returns 0, and every load gives its default.
    const std::wstring path = L"C:\\" + std::wstring(kConfigPathChars, L'p') + L".cfg";
    ConfigStore save(ConfigStore::Save, path.c_str());
    EXPECT_EQ(save.HasFile(), 0);
    int value = 3;
    EXPECT_EQ(save.LongValue(L"A", &value, 0), 1);
    unsigned char byte = 1;
    EXPECT_EQ(save.BlobValue(L"B", &byte, 1), 0);

    ConfigStore load(ConfigStore::Load, path.c_str());
    load.LongValue(L"A", &value, 17);
    EXPECT_EQ(value, 17);
    wchar_t text[8] = L"x";
    load.StringValue(L"C", text, L"dflt", 8);
    EXPECT_STREQ(text, L"dflt");
}

TEST(ConfigStore, DeleteRemovesOnlyWhenSaving)
{
    TempFile file(L".cfg");
    ASSERT_TRUE(file.WriteBytes("[General]\r\nKeep=1\r\nGone=2\r\n"));
    ConfigStore load(ConfigStore::Load, file.Path());
    // On a loading store DeleteValue leaves the file as it is; only a saving store removes the
    // key.
    load.DeleteValue(L"Gone");
    EXPECT_EQ(file.KeyOrder(), L"Keep,Gone");

    ConfigStore save(ConfigStore::Save, file.Path());
    save.DeleteValue(L"Gone");
    EXPECT_EQ(file.KeyOrder(), L"Keep");
}

TEST(ConfigStore, OtherSectionsAreLeftAlone)
{
    TempFile file(L".cfg");
    ASSERT_TRUE(file.WriteBytes("[Other]\r\nValue=7\r\n[General]\r\nValue=8\r\n"));
    int value = 0;
    ConfigStore load(ConfigStore::Load, file.Path());
    load.LongValue(L"Value", &value, 0);
    EXPECT_EQ(value, 8);
    // The section passed to the constructor picks which Value is read, and key lookup ignores
    // case.
    ConfigStore other(ConfigStore::Load, file.Path(), L"Other");
    other.LongValue(L"value", &value, 0);
    EXPECT_EQ(value, 7);
}

TEST(ConfigStoreHandWritten, Numbers)
{
    struct Case {
        const char* line;
        int expected;
    };
    // Keys match regardless of case, and blanks around the equals sign are ignored. A number is
    // read from its leading digits, so 12abc gives 12 and abc gives 0; only a missing key gives
    // the default of 99.
    const Case cases[] = {
        {"Number=42", 42},
        {"number=42", 42},
        {"NUMBER = 42 ", 42},
        {"Number=-7", -7},
        {"Number=abc", 0},
        {"Number=12abc", 12},
        {"Other=5", 99},
    };
    for (const Case& c : cases) {
        TempFile file(L".cfg");
        ASSERT_TRUE(file.WriteBytes(std::string("[General]\r\n") + c.line + "\r\n"));
        int value = 0;
        ConfigStore load(ConfigStore::Load, file.Path());
        load.LongValue(L"Number", &value, 99);
        EXPECT_EQ(value, c.expected) << c.line;
    }
}

TEST(ConfigStoreHandWritten, BooleansReadAsZeroOrOne)
{
    struct Case {
        const char* value;
        int expected;
    };
    // Any non-zero number reads as 1, including -1. A non-number such as yes reads as 0, not the
    // default 1.
    const Case cases[] = {{"1", 1}, {"0", 0}, {"5", 1}, {"-1", 1}, {"yes", 0}};
    for (const Case& c : cases) {
        TempFile file(L".cfg");
        ASSERT_TRUE(file.WriteBytes(std::string("[General]\r\nFlag=") + c.value + "\r\n"));
        int value = 0;
        ConfigStore load(ConfigStore::Load, file.Path());
        load.BoolValue(L"Flag", &value, 1);
        EXPECT_EQ(value, c.expected) << c.value;
    }
}

TEST(ConfigStoreHandWritten, HexText)
{
    struct Case {
        const char* value;
        std::vector<unsigned char> expected; // of 4 bytes pre-set to 0xEE
        int result;
    };
    // Each group of up to two hex digits is one byte, and a non-hex character ends a group: 4G
    // gives 04, 1 gives 01, GG gives 00, and 0102 splits into 01 and 02. Only as many bytes as the
    // target holds are filled. An empty value returns 0 and changes nothing.
    const Case cases[] = {
        {"01 02 03 04 05 06", {0x01, 0x02, 0x03, 0x04}, 1},
        {"ab cd", {0xAB, 0xCD, 0xEE, 0xEE}, 1},
        {"4G 1 GG", {0x04, 0x01, 0x00, 0xEE}, 1},
        {"0", {0x00, 0xEE, 0xEE, 0xEE}, 1},
        {"7F 8", {0x7F, 0x08, 0xEE, 0xEE}, 1},
        {"0102", {0x01, 0x02, 0xEE, 0xEE}, 1},
        {"", {0xEE, 0xEE, 0xEE, 0xEE}, 0},
    };
    for (const Case& c : cases) {
        TempFile file(L".cfg");
        ASSERT_TRUE(file.WriteBytes(std::string("[General]\r\nBlob=") + c.value + "\r\n"));
        std::vector<unsigned char> bytes(4, 0xEE);
        ConfigStore load(ConfigStore::Load, file.Path());
        EXPECT_EQ(load.BlobValue(L"Blob", bytes.data(), 4), c.result) << c.value;
        EXPECT_EQ(bytes, c.expected) << c.value;
    }
}

TEST(HexBytes, DecodingStopsAtTheEndOfAnOddLengthText)
{
    // Characters after the terminator must never be taken for a byte.
    const wchar_t text[] = {L'1', L'2', L' ', L'3', L'\0', L'4', L'5', L' ', L'6', L'7', L'\0'};
    unsigned char bytes[5];
    memset(bytes, 0xEE, sizeof(bytes));
    // The four characters 12 3 give two bytes, 0x12 and 0x03, and the count 2.
    EXPECT_EQ(DecodeHexBytes(text, bytes, 5), 2);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x03);
    EXPECT_EQ(bytes[2], 0xEE);
}

TEST(HexBytes, EncodingRespectsTheBuffer)
{
    const unsigned char bytes[4] = {0x00, 0x0F, 0xA0, 0xFF};
    wchar_t text[12];
    // Each byte after the first takes a separator and two digits. Four bytes need 11 characters
    // plus a terminator, so 12 fits them all, while 7 fits only two bytes (5 characters plus the
    // terminator). The return value is the number of bytes encoded.
    EXPECT_EQ(EncodeHexBytes(bytes, 4, text, 12), 4);
    EXPECT_STREQ(text, L"00 0F A0 FF");
    wchar_t small[7];
    EXPECT_EQ(EncodeHexBytes(bytes, 4, small, 7), 2);
    EXPECT_STREQ(small, L"00 0F");
    EXPECT_EQ(EncodeHexBytes(bytes, 0, text, 12), 0);
    EXPECT_STREQ(text, L"");
}

TEST(ConfigStoreLongValues, ReadsTakeUpTo8192Characters)
{
    TempFile file(L".cfg");
    std::string blob;
    for (int i = 0; i < 3000; ++i)
        blob += i ? " 5A" : "5A";
    const std::string text(10000, 'w');
    ASSERT_TRUE(file.WriteBytes("[General]\r\nBlob=" + blob + "\r\nText=" + text + "\r\n"));

    // 8192 characters hold 2731 pairs; the rest of the value is not read.
    std::vector<unsigned char> bytes(3000, 0xEE);
    ConfigStore load(ConfigStore::Load, file.Path());
    EXPECT_EQ(load.BlobValue(L"Blob", bytes.data(), 3000), 1);
    // bytes[kMaxBlobBytes - 1] is the last byte the read reaches; everything after it stays 0xEE.
    EXPECT_EQ(bytes[kMaxBlobBytes - 1], 0x5A);
    EXPECT_EQ(bytes[kMaxBlobBytes], 0xEE);

    // A string read is cut the same way, to kBlobTextChars of the 10000 characters.
    std::vector<wchar_t> out(kBlobTextChars + 1, L'#');
    load.StringValue(L"Text", out.data(), L"", kBlobTextChars + 1);
    EXPECT_EQ(std::wstring(out.data()), std::wstring(kBlobTextChars, L'w'));
}

TEST(ConfigStoreLongValues, FullLengthQuotedTextReadsBackWhole)
{
    // 4094 characters with a quotation mark: 4096 in the file.
    std::wstring longest(4094, L'q');
    longest[100] = L'"';
    TempFile file(L".cfg");
    std::vector<wchar_t> text(4096, L'\0');
    wmemcpy(text.data(), longest.c_str(), longest.size());
    ConfigStore save(ConfigStore::Save, file.Path());
    // A capacity of 4095 allows 4094 characters plus the terminator. With the extra quote pair the
    // stored value is 4096 characters, and it still reads back whole.
    save.StringValue(L"Text", text.data(), L"", 4095);
    EXPECT_EQ(file.RawValue(L"Text").size(), 4096u);

    std::vector<wchar_t> back(4096, L'#');
    ConfigStore load(ConfigStore::Load, file.Path());
    load.StringValue(L"Text", back.data(), L"", 4095);
    EXPECT_EQ(std::wstring(back.data()), longest);

    // A longer text is cut to what a read can return.
    std::vector<wchar_t> tooLong(4200, L'z');
    tooLong[4199] = L'\0';
    // The 4199 characters are cut to the 4094 that a capacity of 4095 holds. The cut text has no
    // quote, so it is stored bare.
    save.StringValue(L"Text", tooLong.data(), L"", 4095);
    EXPECT_EQ(file.RawValue(L"Text"), std::wstring(4094, L'z'));
}

} // namespace
