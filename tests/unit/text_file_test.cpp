/*
 * Checks text-file decoding and reading. DecodeText turns raw bytes into wide text: UTF-8 with or
 * without its mark, or UTF-16 LE with its FF FE mark. Anything else fails with
 * ERROR_NO_UNICODE_TRANSLATION. ReadTextFile reads a file up to a byte limit and decodes it.
 * ReadWholeFile returns the raw bytes and their count, even while another thread rewrites the
 * file. The helpers turn each result into an error plus a text.
 */
#include "util/text_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/files.h"

namespace {

struct Decoded {
    DWORD error;
    std::wstring text;
};

Decoded Decode(const std::string& bytes)
{
    StringBuffer text;
    const DWORD error = DecodeText(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   static_cast<DWORD>(bytes.size()), &text);
    return {error, error == 0 ? std::wstring(text.Value()) : L"<none>"};
}

Decoded ReadText(const std::wstring& path, DWORD maxBytes)
{
    StringBuffer text;
    const DWORD error = ReadTextFile(path.c_str(), maxBytes, &text);
    return {error, error == 0 ? std::wstring(text.Value()) : L"<none>"};
}

TEST(DecodeText, Utf8WithOrWithoutItsMarkAndUtf16LeWithItsMark)
{
    const struct {
        std::string bytes;
        DWORD error;
        const wchar_t* text;
    } cases[] = {
        {"", 0, L""},
        {"a=1\r\n", 0, L"a=1\r\n"},
        {"S\xC3\xA9RV", 0, L"S\u00e9RV"},
        {"\xEF\xBB\xBF", 0, L""},
        {"\xEF\xBB\xBFS\xC3\xA9RV", 0, L"S\u00e9RV"},
        {"\xFF\xFE", 0, L""},
        {std::string("\xFF\xFEO\0K\0\xE9\0", 8), 0, L"OK\u00e9"},
        // None of those: broken UTF-8, NUL characters, an odd UTF-16 byte, big-endian.
        {"S\xC3\x28RV", ERROR_NO_UNICODE_TRANSLATION, L"<none>"},
        {std::string("S\0R\0V\0", 6), ERROR_NO_UNICODE_TRANSLATION, L"<none>"},
        {std::string("\xFF\xFEO\0\0\0K\0", 8), ERROR_NO_UNICODE_TRANSLATION, L"<none>"},
        {std::string("\xFF\xFEO\0K", 5), ERROR_NO_UNICODE_TRANSLATION, L"<none>"},
        {std::string("\xFE\xFF\0O\0K", 6), ERROR_NO_UNICODE_TRANSLATION, L"<none>"},
    };
    for (const auto& c : cases) {
        const Decoded decoded = Decode(c.bytes);
        EXPECT_EQ(decoded.error, c.error) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(ReadTextFile, WholeFileUpToTheLimit)
{
    TempFile file(L".txt");
    ASSERT_TRUE(file.WriteBytes("\xEF\xBB\xBF" "0123456789"));
    // The limit counts the mark: 3 mark bytes plus 10 digits are 13 bytes, so 13 passes and 12
    // gives ERROR_FILE_TOO_LARGE.
    EXPECT_EQ(ReadText(file.Path(), 13).text, L"0123456789");
    EXPECT_EQ(ReadText(file.Path(), 12).error, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    ASSERT_TRUE(file.WriteUnicode(L"SRV\u00e9"));
    EXPECT_EQ(ReadText(file.Path(), 100).text, L"SRV\u00e9");
    ASSERT_TRUE(file.WriteBytes(""));
    // An empty file passes even a limit of 0 and gives empty text.
    const Decoded empty = ReadText(file.Path(), 0);
    EXPECT_EQ(empty.error, 0u);
    EXPECT_EQ(empty.text, L"");
}

TEST(ReadTextFile, MissingFileOrFolderGivesTheFilesOwnError)
{
    const std::wstring missing = TempPath(L"missing");
    // A missing file and a file inside a missing folder give different errors, and opening a
    // folder as a file gives access denied.
    EXPECT_EQ(ReadText(missing, 100).error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ReadText(missing + L"\\inner.txt", 100).error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(ReadText(TempFolder(), 100).error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ByteBuffer bytes;
    // Preset to 7 to show that a failure resets the count to 0.
    DWORD count = 7;
    EXPECT_EQ(ReadWholeFile(missing.c_str(), 100, &bytes, &count), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(count, 0u);
}

// Another program cuts the file and writes it anew while it is read: every
// read succeeds with a start of the file, never less than its shortest form.
TEST(ReadWholeFile, FileThatChangesSizeWhileRead)
{
    const std::string full(64 * 1024, 'x');
    const DWORD shortest = 1024;
    TempFile file(L".txt");
    ASSERT_TRUE(file.WriteBytes(full));
    std::atomic<bool> done(false);
    std::thread writer([&] {
        // Sharing read and write lets this handle and the reader's opens exist side by side. If
        // the open fails, the thread ends and the reads just see the unchanged file.
        HANDLE handle = CreateFileW(file.Path(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return;
        // Each round cuts the file back to its first 1024 bytes and writes the rest again. The
        // file never holds fewer bytes than that, and its start is always the same.
        while (!done) {
            LARGE_INTEGER at;
            at.QuadPart = shortest;
            SetFilePointerEx(handle, at, nullptr, FILE_BEGIN);
            SetEndOfFile(handle);
            DWORD written = 0;
            WriteFile(handle, full.data() + shortest, static_cast<DWORD>(full.size()) - shortest, &written, nullptr);
        }
        CloseHandle(handle);
    });
    for (int i = 0; i < 200; ++i) {
        ByteBuffer bytes;
        DWORD count = 0;
        // Every read must succeed and return a start of the full contents, between 1024 bytes and
        // 64 KiB long.
        ASSERT_EQ(ReadWholeFile(file.Path(), static_cast<DWORD>(full.size()), &bytes, &count), 0u) << i;
        EXPECT_GE(count, shortest) << i;
        EXPECT_LE(count, full.size()) << i;
        EXPECT_EQ(std::string(static_cast<const char*>(bytes.Data()), count), full.substr(0, count)) << i;
    }
    // Stops the writer only after all reads, so each one races against it.
    done = true;
    writer.join();
}

}  // namespace
