#include "settings/config_store.h"

#include "util/handles.h"
#include "util/paths.h"
#include "util/strings.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wctype.h>

const wchar_t kSettingsSection[] = L"General";

namespace {

int HexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    return -1;
}

// Characters the profile reader strips from either end of a value.
bool IsTrimmedByReader(wchar_t ch)
{
    return ch <= L' ' || ch == 0x1A || iswspace(ch) || ch == L'"' || ch == L'\'';
}

// The reader drops blanks around a value and one pair of enclosing quotation
// marks (single or double), so such a text only survives inside an extra pair.
bool NeedsQuotes(const wchar_t* text, size_t length)
{
    if (length == 0)
        return false;
    if (wcschr(text, L'"'))
        return true;
    return IsTrimmedByReader(text[0]) || IsTrimmedByReader(text[length - 1]);
}

// A heap block of wide characters released on every return path.
class WideBlock {
public:
    explicit WideBlock(size_t chars) : data_(static_cast<wchar_t*>(malloc(chars * sizeof(wchar_t)))) {}
    ~WideBlock() { free(data_); }
    WideBlock(const WideBlock&) = delete;
    WideBlock& operator=(const WideBlock&) = delete;
    wchar_t* Get() const { return data_; }

private:
    wchar_t* data_;
};

} // namespace

int SettingsFileNameFor(const wchar_t* programPath, wchar_t* out, int size)
{
    return ReplaceExtension(programPath, L".cfg", out, size);
}

int SettingsFileName(wchar_t* out, int size)
{
    wchar_t program[kPathChars];
    if (!ProgramPath(program, kPathChars)) {
        if (out && size > 0)
            out[0] = L'\0';
        return 0;
    }
    return SettingsFileNameFor(program, out, size);
}

int EncodeHexBytes(const void* bytes, int count, wchar_t* text, int size)
{
    if (!text || size < 1)
        return 0;
    text[0] = L'\0';
    if (!bytes || count <= 0)
        return 0;
    if (count > kMaxBlobBytes)
        count = kMaxBlobBytes;
    // n bytes take 3n - 1 characters plus the terminator.
    if (3 * count > size)
        count = size / 3;
    static const wchar_t digits[] = L"0123456789ABCDEF";
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    wchar_t* p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            *p++ = L' ';
        *p++ = digits[in[i] >> 4];
        *p++ = digits[in[i] & 0x0F];
    }
    *p = L'\0';
    return count;
}

int DecodeHexBytes(const wchar_t* text, void* bytes, int maxBytes)
{
    if (!text || !bytes)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(bytes);
    int count = 0;
    const wchar_t* p = text;
    while (count < maxBytes && *p) {
        int value = 0;
        const int high = HexDigit(p[0]);
        if (high >= 0) {
            value = high;
            const int low = HexDigit(p[1]);
            if (low >= 0)
                value = value * 16 + low;
        }
        out[count++] = static_cast<unsigned char>(value);
        // A value of odd length ends inside a pair: never step past its end.
        for (int i = 0; i < 3 && *p; ++i)
            ++p;
    }
    return count;
}

ConfigStore::ConfigStore(int mode, const wchar_t* filePath, const wchar_t* section)
    : mode_(mode == Save ? Save : Load)
{
    path_[0] = L'\0';
    if (filePath && filePath[0]) {
        if (wcslen(filePath) < static_cast<size_t>(kConfigPathChars))
            CopyBounded(path_, filePath, kConfigPathChars);
    } else {
        SettingsFileName(path_, kConfigPathChars);
    }
    CopyBounded(section_, section ? section : kSettingsSection, kConfigSectionChars);
}

int ConfigStore::IntValue(const wchar_t* key, int* value, int defaultValue)
{
    return LongValue(key, value, defaultValue);
}

int ConfigStore::BoolValue(const wchar_t* key, int* value, int defaultValue)
{
    if (!value)
        return 0;
    // Options are tested as 0 or 1 elsewhere (menu checks, flags); a hand-edited
    // 5 must not slip through.
    if (IsSaving()) {
        int flag = *value != 0;
        return LongValue(key, &flag, defaultValue);
    }
    const int result = LongValue(key, value, defaultValue != 0);
    *value = *value != 0;
    return result;
}

int ConfigStore::LongValue(const wchar_t* key, int* value, int defaultValue)
{
    if (!value)
        return 0;
    if (IsSaving()) {
        wchar_t text[34];
        _itow(*value, text, 10);
        WriteText(key, text);
        return 1;
    }
    if (!HasFile()) {
        *value = defaultValue;
        return 1;
    }
    *value = static_cast<int>(GetPrivateProfileIntW(section_, key, defaultValue, path_));
    return 1;
}

int ConfigStore::BlobValue(const wchar_t* key, void* bytes, int count)
{
    if (!bytes || count < 0)
        return 0;
    // One more than the longest value, so that the 2731st byte's second digit fits.
    wchar_t text[kBlobTextChars + 1];
    if (IsSaving()) {
        EncodeHexBytes(bytes, count, text, kBlobTextChars + 1);
        return WriteText(key, text);
    }
    ReadText(key, L"", text, kBlobTextChars + 1);
    if (!text[0])
        return 0;
    DecodeHexBytes(text, bytes, count);
    return 1;
}

int ConfigStore::StringValue(const wchar_t* key, wchar_t* text, const wchar_t* defaultText, int size)
{
    if (!text || size < 1)
        return 0;
    if (!IsSaving()) {
        ReadText(key, defaultText, text, size);
        return 1;
    }

    // The same limit as a read: what is written can be read back whole.
    const size_t length = wcsnlen(text, static_cast<size_t>(size) - 1);
    WideBlock value(length + 3);
    if (!value.Get())
        return 1;
    const bool quoted = NeedsQuotes(text, length);
    wchar_t* p = value.Get();
    if (quoted)
        *p++ = L'"';
    for (size_t i = 0; i < length; ++i) {
        // A line break would end the value and start a line of its own.
        const wchar_t ch = text[i];
        *p++ = (ch == L'\r' || ch == L'\n') ? L' ' : ch;
    }
    if (quoted)
        *p++ = L'"';
    *p = L'\0';
    WriteText(key, value.Get());
    return 1;
}

int ConfigStore::WordValue(const wchar_t* key, unsigned short* value, unsigned short defaultValue)
{
    if (!value)
        return 0;
    int wide = *value;
    const int result = LongValue(key, &wide, defaultValue);
    if (!IsSaving())
        *value = static_cast<unsigned short>(wide & 0xFFFF);
    return result;
}

int ConfigStore::ShortValue(const wchar_t* key, short* value, short defaultValue)
{
    if (!value)
        return 0;
    int wide = *value;
    const int result = IntValue(key, &wide, defaultValue);
    if (!IsSaving())
        *value = static_cast<short>(static_cast<unsigned short>(wide & 0xFFFF));
    return result;
}

int ConfigStore::DeleteValue(const wchar_t* key)
{
    if (IsSaving() && HasFile())
        WritePrivateProfileStringW(section_, key, nullptr, path_);
    return 1;
}

int ConfigStore::DoubleValue(const wchar_t* key, int decimals, double* value, double defaultValue)
{
    if (!value)
        return 0;
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    wchar_t format[16];
    _snwprintf(format, 16, L"%%0.%df", decimals);
    format[15] = L'\0';

    wchar_t text[kDoubleTextChars];
    _snwprintf(text, kDoubleTextChars, format, IsSaving() ? *value : defaultValue);
    text[kDoubleTextChars - 1] = L'\0';
    if (IsSaving())
        return StringValue(key, text, L"", kDoubleTextChars);
    const int result = StringValue(key, text, text, kDoubleTextChars);
    *value = wcstod(text, nullptr);
    return result;
}

int ConfigStore::ReadText(const wchar_t* key, const wchar_t* defaultText, wchar_t* out, int size)
{
    if (!defaultText)
        defaultText = L"";
    if (!HasFile()) {
        CopyBounded(out, defaultText, size);
        return 1;
    }
    // Read one character more than wanted: a reader that cuts a quoted value
    // at the buffer end may drop a real character with the closing mark. The
    // copy also lets the default and the output be the same buffer.
    WideBlock value(static_cast<size_t>(size) + 1);
    if (!value.Get()) {
        GetPrivateProfileStringW(section_, key, defaultText, out, static_cast<DWORD>(size), path_);
        return 1;
    }
    GetPrivateProfileStringW(section_, key, defaultText, value.Get(), static_cast<DWORD>(size) + 1, path_);
    CopyBounded(out, value.Get(), size);
    return 1;
}

int ConfigStore::WriteText(const wchar_t* key, const wchar_t* text)
{
    if (!HasFile())
        return 0;
    CreateUnicodeFile();
    return WritePrivateProfileStringW(section_, key, text, path_) ? 1 : 0;
}

// The profile writer keeps a file in the encoding it finds; a new file would
// be ANSI, where characters outside the code page turn into '?'. Starting it
// with the UTF-16 byte-order mark keeps every text intact.
void ConfigStore::CreateUnicodeFile()
{
    if (fileChecked_)
        return;
    fileChecked_ = 1;
    FileHandle file(CreateFileW(path_, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    const unsigned char bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file.Get(), bom, sizeof(bom), &written, nullptr);
}
