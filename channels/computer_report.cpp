#include "channels/computer_report.h"

#include <string.h>

#include "resources/resource.h"
#include "util/strings.h"

ComputerChannelReport::ComputerChannelReport(const AppSettings* settings) : ChannelReport(settings)
{
    memcpy(table_, kChannelColumns, sizeof(kChannelColumns));
    // Hidden until the list has several computers, so that a list of one
    // keeps the columns it had.
    table_[kColComputer] = {kColComputer, kColumnWidthAndText, 0, 0, IDS_COL_COMPUTER, nullptr, L"", 1, 20, nullptr,
                            kColumnText};
    SetColumnTable(table_, kComputerReportColumnCount);
    const int ties[] = {kColComputer, kColChannelName};
    SetTieBreakColumns(ties, 2);
}

bool ComputerChannelReport::AddChannels(ChannelReport& channels, const wchar_t* computer)
{
    // Room for every row at once, growing by half at least: a fleet's rows
    // added in steps would copy the whole block again at each one.
    const int wanted = ItemCount() + channels.ItemCount();
    const int half = ItemCount() / 2;
    ReserveItems(wanted > ItemCount() + half ? wanted : ItemCount() + half);
    wchar_t name[kComputerNameChars];
    CopyBounded(name, computer, kComputerNameChars);
    for (int i = 0; i < channels.ItemCount(); ++i) {
        const ChannelRecord* channel = channels.ChannelAt(i);
        if (channel->IsVanished())
            continue;
        ChannelRecord record = *channel;
        record.computer = name;
        if (!AddItem(&record))
            return false;
    }
    return true;
}

void ComputerChannelReport::ChooseColumnsAfterComputer(const int* columns, int count)
{
    int chosen[kMaxReportColumns];
    chosen[0] = kColComputer;
    int used = 1;
    for (int i = 0; i < count && used < kMaxReportColumns; ++i)
        if (columns[i] != kColComputer)
            chosen[used++] = columns[i];
    ChooseExportColumns(chosen, used);
}
