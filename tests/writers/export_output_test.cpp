// Text output in the three encodings and the export's output handle.
#include "report/export_output.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/writers/writer_test_util.h"

using namespace writers_test;

namespace {

// Tests the export's text output: WriteEncodedText and WriteByteOrderMark on raw handles, and
// ExportOutput, which opens a file (or standard output for an empty path), buffers WriteText and
// Write until Flush, and fails every call after a failed write. The encoding pair reads the same
// way throughout: {true, true} comes out as UTF-8 (kSmileUtf8 is the expected form of the U+1F600
// character written), {true, false} as UTF-16 code units, and {false, false} in the system code
// page.
const char kSmileUtf8[] = "\xF0\x9F\x98\x80";

// Writes the text straight to the handle of a new output and returns the file's bytes; the inner
// block ends the output, so the file is closed before it is read back and deleted.
std::string WriteToFile(ExportEncoding encoding, const std::wstring& text)
{
    const std::wstring path = TempPath(L"tm_output");
    {
        ExportOutput output;
        EXPECT_TRUE(output.Open(path.c_str()));
        EXPECT_TRUE(WriteEncodedText(output.Handle(), encoding, text.c_str()));
    }
    std::string bytes = ReadFileBytes(path);
    DeleteFileW(path.c_str());
    return bytes;
}

// A new empty file opened without write access: every WriteFile to it fails.
HANDLE ReadOnlyHandle(const std::wstring& path)
{
    // Creating the file with write access first makes it exist and empty, so the second open can
    // get a read-only handle to it.
    HANDLE create = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (create == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    CloseHandle(create);
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A surrogate pair at every position around the end of a conversion piece
// (8192 characters) must come out whole.
TEST(WriteEncodedText, SurrogatePairAcrossPieceBoundaries)
{
    // With before 8191, the high surrogate is the last character of the first 8192-character piece
    // and the low surrogate is the first of the next; 16383 does the same at the second boundary,
    // and the other values put the pair just inside a piece or at its start.
    for (int before : {8190, 8191, 8192, 16383, 16384}) {
        const std::wstring text = std::wstring(static_cast<size_t>(before), L'a') + L"\U0001F600" + L"z";
        const std::string expected = std::string(static_cast<size_t>(before), 'a') + kSmileUtf8 + "z";
        EXPECT_EQ(WriteToFile({true, true}, text), expected) << before;
    }
}

TEST(WriteEncodedText, Utf16IsTheCharactersAsTheyAre)
{
    // 100000 characters span many pieces, and the UTF-16 output must be exactly the code units in
    // memory, including the final surrogate pair.
    const std::wstring text = std::wstring(100000, L'\u00E9') + L"\U0001F600";
    EXPECT_EQ(WriteToFile({true, false}, text), Utf16Bytes(text));
}

TEST(WriteEncodedText, AnsiUsesTheSystemCodePage)
{
    // Code page 1252: e-acute E9, euro sign 80, then plain letters.
    EXPECT_EQ(WriteToFile({false, false}, std::wstring(20000, L'\u20AC') + L"\u00E9x"),
              std::string(20000, '\x80') + "\xE9x");
}

TEST(WriteEncodedText, FailedWriteReportsTheSystemError)
{
    const std::wstring path = TempPath(L"tm_readonly");
    HANDLE readOnly = ReadOnlyHandle(path);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    for (ExportEncoding encoding : {ExportEncoding{true, false}, ExportEncoding{true, true}, ExportEncoding{false, false}}) {
        // Clearing the error before each call shows that the access-denied code comes from that
        // encoding's failed write and not from an earlier call.
        SetLastError(0);
        EXPECT_FALSE(WriteEncodedText(readOnly, encoding, L"some text"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    SetLastError(0);
    EXPECT_FALSE(WriteByteOrderMark(readOnly, {true, false}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(readOnly);
    DeleteFileW(path.c_str());
}

TEST(WriteByteOrderMark, OnePerEncoding)
{
    struct Case {
        ExportEncoding encoding;
        std::string mark;
    };
    const Case cases[] = {{{true, true}, "\xEF\xBB\xBF"}, {{true, false}, "\xFF\xFE"}, {{false, false}, ""}};
    for (const Case& c : cases) {
        const std::wstring path = TempPath(L"tm_mark");
        {
            ExportOutput output;
            ASSERT_TRUE(output.Open(path.c_str()));
            EXPECT_TRUE(WriteByteOrderMark(output.Handle(), c.encoding));
        }
        EXPECT_EQ(ReadFileBytes(path), c.mark);
        DeleteFileW(path.c_str());
    }
}

TEST(ExportOutput, OpenFailsForABadPathWithTheSystemError)
{
    ExportOutput output;
    SetLastError(0);
    // The directory part is never created, so Open fails with path-not-found and the handle stays
    // invalid.
    EXPECT_FALSE(output.Open((TempPath(L"missing_dir") + L"\\x.txt").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(output.Handle(), INVALID_HANDLE_VALUE);
}

TEST(ExportOutput, ReplacesAnExistingFileAndLetsReadersIn)
{
    const std::wstring path = TempPath(L"tm_replace");
    {
        ExportOutput output;
        ASSERT_TRUE(output.Open(path.c_str()));
        WriteEncodedText(output.Handle(), {false, false}, L"long old contents");
    }
    ExportOutput output;
    // The second open must truncate: without that, the file would read "newg old contents" instead
    // of "new".
    ASSERT_TRUE(output.Open(path.c_str()));
    WriteEncodedText(output.Handle(), {false, false}, L"new");
    // The file is read while the output still holds it open, which needs shared reading; the bytes
    // are already there because WriteEncodedText writes to the handle itself.
    EXPECT_EQ(ReadFileBytes(path), "new");
    output.Close();
    DeleteFileW(path.c_str());
}

TEST(ExportOutput, EmptyPathIsStandardOutputAndStaysOpen)
{
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    const std::wstring path = TempPath(L"tm_stdout");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Standard output is pointed at a file so that the output's bytes can be read back; the saved
    // handle is put back afterwards.
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    {
        ExportOutput output;
        ASSERT_TRUE(output.Open(L""));
        EXPECT_EQ(output.Handle(), file);
        WriteEncodedText(output.Handle(), {true, true}, L"out");
    }
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    // Still open after the output was closed.
    EXPECT_TRUE(WriteEncodedText(file, {true, true}, L"!"));
    CloseHandle(file);
    EXPECT_EQ(ReadFileBytes(path), "out!");
    DeleteFileW(path.c_str());

    // With no standard output handle set, Open(nullptr) fails with ERROR_INVALID_HANDLE.
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    ExportOutput none;
    SetLastError(0);
    EXPECT_FALSE(none.Open(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
}

// Many small texts of mixed encodings and sizes around the buffer's size come
// out exactly as written, in order, once flushed.
TEST(ExportOutput, BufferedWritesKeepEveryByteInOrder)
{
    const std::wstring path = TempPath(L"tm_buffered");
    std::string expected;
    {
        ExportOutput output;
        ASSERT_TRUE(output.Open(path.c_str()));
        for (int i = 0; i < 3000; ++i) {
            const std::wstring piece = L"row " + std::to_wstring(i) + L" \U0001F600\r\n";
            ASSERT_TRUE(output.WriteText({true, true}, piece.c_str()));
            expected += "row " + std::to_string(i) + " " + kSmileUtf8 + "\r\n";
        }
        // The sizes fall one below, at, one above and at three times the buffer size, so they
        // cross the buffer edge; each run uses its own letter ('a' + size % 26), so a lost or
        // reordered run changes the file.
        for (size_t size : {size_t(kExportBufferBytes) - 1, size_t(kExportBufferBytes), size_t(kExportBufferBytes) + 1,
                            size_t(3 * kExportBufferBytes)}) {
            const std::string bytes(size, static_cast<char>('a' + size % 26));
            ASSERT_TRUE(output.Write(bytes.data(), static_cast<DWORD>(bytes.size())));
            expected += bytes;
            const std::wstring wide(size / 2, L'\u00E9');
            ASSERT_TRUE(output.WriteText({true, false}, wide.c_str()));
            expected += Utf16Bytes(wide);
        }
        EXPECT_TRUE(output.Flush());
    }
    EXPECT_EQ(ReadFileBytes(path), expected);
    DeleteFileW(path.c_str());
}

// A failed write is reported by the flush that meets it, and every later
// write fails with the same code without reaching the file.
TEST(ExportOutput, AFailedFlushFailsEveryLaterWrite)
{
    const std::wstring path = TempPath(L"tm_buffered_fail");
    HANDLE readOnly = ReadOnlyHandle(path);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    {
        ExportOutput output;
        output.Attach(readOnly);
        // This write only fills the buffer, so it succeeds; the access-denied error shows up first
        // at the flush.
        EXPECT_TRUE(output.WriteText({true, false}, L"buffered"));
        SetLastError(0);
        EXPECT_FALSE(output.Flush());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        SetLastError(0);
        EXPECT_FALSE(output.WriteText({true, true}, L"later"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        SetLastError(0);
        EXPECT_FALSE(output.Flush());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // Attached, not owned: the handle is still the caller's.
    EXPECT_TRUE(CloseHandle(readOnly));
    DeleteFileW(path.c_str());
}

} // namespace
