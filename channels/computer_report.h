// The channels of several computers in one list: each channel with the name
// of the computer it was read from, in a "Computer" column of its own.
#pragma once

#include "channels/channel_report.h"
#include "settings/app_settings.h"

constexpr int kComputerReportColumnCount = kChannelColumnCount + 1;

class ComputerChannelReport : public ChannelReport {
public:
    // settings as for ChannelReport (view filters, time zone of the cells).
    explicit ComputerChannelReport(const AppSettings* settings = nullptr);

    // Appends every item of channels that has not vanished, in array order,
    // with computer as its Computer cell. False when memory ran out.
    bool AddChannels(ChannelReport& channels, const wchar_t* computer);

    // The export writes the Computer column first, then columns (count of
    // them), the Computer column left out of them.
    void ChooseColumnsAfterComputer(const int* columns, int count);

private:
    ColumnDef table_[kComputerReportColumnCount];
};
