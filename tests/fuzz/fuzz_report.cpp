/*
 * Builds channel records from tab-separated lines and input bytes, then saves them in every export
 * format. FillReportFromText clears the report first, so each call replaces the items.
 * ExportEveryFormat stops at the first format that cannot be saved and records it as the input's
 * problem.
 */
#include "fuzz_report.h"

#include <string.h>

#include "util/strings.h"

void FillReportFromText(ChannelReport& report, const std::wstring& text, const Bytes& bytes)
{
    report.ClearItems();
    size_t at = 0;
    // Because of the `<=`, text ending in a newline yields one more empty row: "A\n" gives rows
    // "A" and "".
    for (int line = 0; line < 64 && at <= text.size(); ++line) {
        size_t end = text.find(L'\n', at);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring row = text.substr(at, end - at);
        at = end + 1;

        std::wstring fields[3];
        size_t start = 0;
        for (int f = 0; f < 3 && start <= row.size(); ++f) {
            // Only the first two fields end at a tab; the third keeps the rest of the row, tabs
            // included, and absent fields stay empty.
            size_t tab = f < 2 ? row.find(L'\t', start) : std::wstring::npos;
            if (tab == std::wstring::npos)
                tab = row.size();
            fields[f] = row.substr(start, tab - start);
            start = tab + 1;
        }
        // Bounded as the scan bounds them.
        wchar_t name[kChannelNameChars];
        wchar_t publisher[kPublisherChars];
        wchar_t logFilePath[kLogFilePathChars];
        CopyBounded(name, fields[0].c_str(), kChannelNameKeep);
        CopyBounded(publisher, fields[1].c_str(), kChannelNameKeep);
        CopyBounded(logFilePath, fields[2].c_str(), kLogFilePathChars);
        ChannelRecord record;
        InitChannelRecord(&record);
        record.name = name;
        record.publisher = publisher;
        record.logFilePath = logFilePath;
        const unsigned char b = bytes.empty() ? 0 : bytes[static_cast<size_t>(line) % bytes.size()];
        record.configRead = b & 1;
        record.enabled = (b >> 1) & 1;
        record.fileFound = (b >> 2) & 1;
        // Bit 3 sets the largest size, else b MiB: b=4 gives 4 << 20 = 4,194,304.
        record.maxSize = b & 8 ? ~0ull : static_cast<uint64_t>(b) << 20;
        record.eventsCount = b & 16 ? ~0ull : b;
        record.eventsCountPresent = (b >> 5) & 1;
        record.fileEntry.nFileSizeHigh = b & 64 ? 0xFFFFFFFFu : 0;
        record.fileEntry.nFileSizeLow = 0xFFFFFFFFu;
        record.fileEntry.ftLastWriteTime.dwHighDateTime = b & 128 ? 0xFFFFFFFFu : 0x01D9D000u;
        record.channelType = b;
        record.isolation = static_cast<uint32_t>(b) << 24;
        report.AddItem(&record);
    }
}

void ExportEveryFormat(ChannelReport& report, FuzzInput& input)
{
    const std::wstring path = input.workFolder + L"\\export.out";
    // Walks every format number from text to JSON in order.
    for (int format = kFormatText; format <= kFormatJson; ++format) {
        if (!report.SaveAllItems(path.c_str(), format)) {
            input.problem = "export: format " + std::to_string(format) + " could not be written";
            return;
        }
    }
}
