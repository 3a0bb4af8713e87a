// The INI store behind the settings file. Every accessor either reads a key
// into a variable or writes the variable to the key, depending on the mode
// the store was made with, so one walk over the keys serves for both.
#pragma once

#include <wchar.h>

// Characters of the store's path and section fields, terminator included.
constexpr int kConfigPathChars = 261;
constexpr int kConfigSectionChars = 261;

// The one section this program uses.
extern const wchar_t kSettingsSection[];

// Byte values: at most this many bytes are stored ("XX " each, the last blank
// dropped: 3 * 2731 - 1 = 8192 characters), and a read takes up to 8192
// characters of text.
constexpr int kMaxBlobBytes = 2731;
constexpr int kBlobTextChars = 8192;

// Reads of a real number go through a 255-character text.
constexpr int kDoubleTextChars = 255;

// The settings file for a program path: the path cut at the last "." of its
// file name part, followed by ".cfg"; a name without "." gets ".cfg" appended.
// Returns 0 with out empty when the result does not fit in size characters.
int SettingsFileNameFor(const wchar_t* programPath, wchar_t* out, int size = kConfigPathChars);

// SettingsFileNameFor the running program.
int SettingsFileName(wchar_t* out, int size = kConfigPathChars);

// Hex text of a byte value: "%2.2X " per byte, no blank at the end, at most
// kMaxBlobBytes bytes and never more than fit in size characters. Returns the
// number of bytes encoded.
int EncodeHexBytes(const void* bytes, int count, wchar_t* text, int size);

// Decodes hex text into at most maxBytes bytes, one byte per three characters.
// A pair decodes as far as its leading hex digits go ("4G" gives 4, "GG" 0).
// Bytes beyond the text stay untouched. Returns the number of bytes written.
int DecodeHexBytes(const wchar_t* text, void* bytes, int maxBytes);

class ConfigStore {
public:
    enum Mode { Load = 0, Save = 1 };

    // A null or empty filePath means the program's settings file; a null
    // section means kSettingsSection. A path that does not fit leaves the
    // store without a file: reads give the defaults and writes do nothing.
    explicit ConfigStore(int mode, const wchar_t* filePath = nullptr, const wchar_t* section = nullptr);
    virtual ~ConfigStore() = default;

    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // Integers: decimal text. Load: the platform's integer read with the default.
    virtual int IntValue(const wchar_t* key, int* value, int defaultValue);
    // Load stores 0 or 1 (any non-zero number reads as 1).
    virtual int BoolValue(const wchar_t* key, int* value, int defaultValue);
    virtual int LongValue(const wchar_t* key, int* value, int defaultValue);

    // Hex bytes. Load: returns 1 when the key had a non-empty value (bytes
    // decoded into at most count bytes), else 0 with the bytes untouched.
    // Save: returns the platform's write result.
    virtual int BlobValue(const wchar_t* key, void* bytes, int count);

    // Text of at most size - 1 characters. Save encloses the text in double
    // quotation marks when the profile reader would otherwise change it.
    virtual int StringValue(const wchar_t* key, wchar_t* text, const wchar_t* defaultText, int size);

    virtual int WordValue(const wchar_t* key, unsigned short* value, unsigned short defaultValue);
    virtual int ShortValue(const wchar_t* key, short* value, short defaultValue);

    // Removes the key; only a saving store touches the file.
    virtual int DeleteValue(const wchar_t* key);

    // Fixed-point text with `decimals` decimals (0-20).
    virtual int DoubleValue(const wchar_t* key, int decimals, double* value, double defaultValue);

    int IsSaving() const { return mode_ == Save; }
    int HasFile() const { return path_[0] != L'\0'; }
    const wchar_t* FilePath() const { return path_; }
    const wchar_t* Section() const { return section_; }

private:
    int ReadText(const wchar_t* key, const wchar_t* defaultText, wchar_t* out, int size);
    int WriteText(const wchar_t* key, const wchar_t* text);
    void CreateUnicodeFile();

    int mode_;
    wchar_t path_[kConfigPathChars];
    wchar_t section_[kConfigSectionChars];
    int fileChecked_ = 0;
};
