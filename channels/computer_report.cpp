#include "channels/computer_report.h"

#include <stdlib.h>
#include <string.h>

#include "resources/resource.h"
#include "util/strings.h"

namespace {

const ComputerChannelRecord& AsComputerChannel(const ReportItem* item)
{
    return *static_cast<const ComputerChannelRecord*>(item);
}

const wchar_t* ComputerCellText(const ReportItem* item, int column, wchar_t* buffer, const ReportModel& model)
{
    if (column == kColComputer)
        return AsComputerChannel(item).computer;
    return kChannelItemOps.cellText(item, column, buffer, model);
}

int ComputerCompare(const ReportItem* item, int column, const ReportItem* other)
{
    if (column == kColComputer)
        return kCompareByText;
    return kChannelItemOps.compare(item, column, other);
}

bool StoreComputerChannelTexts(ReportItem* item, TextPool& pool)
{
    ComputerChannelRecord& record = *static_cast<ComputerChannelRecord*>(item);
    // One copy of a computer's name serves all its rows.
    const wchar_t* computer = pool.Share(record.computer);
    if (!computer || !StoreChannelTexts(&record, pool))
        return false;
    record.computer = computer;
    return true;
}

const ReportItemOps kComputerChannelItemOps = {
    ComputerCellText,
    ComputerCompare,
    nullptr,  // owns nothing, as a channel
    StoreComputerChannelTexts,
};

}  // namespace

ComputerChannelReport::ComputerChannelReport(const AppSettings* settings) : ChannelReport(settings)
{
    memcpy(table_, kChannelColumns, sizeof(kChannelColumns));
    table_[kColComputer] = {kColComputer, kColumnWidthAndText, 0, 120, IDS_COL_COMPUTER, nullptr, L"", 1, 20, nullptr};
    SetColumnTable(table_, kComputerReportColumnCount);
    const int ties[] = {kColComputer, kColChannelName};
    SetTieBreakColumns(ties, 2);
}

int ComputerChannelReport::ItemSize()
{
    return static_cast<int>(sizeof(ComputerChannelRecord));
}

bool ComputerChannelReport::AddChannels(ChannelReport& channels, const wchar_t* computer)
{
    ComputerChannelRecord* record = static_cast<ComputerChannelRecord*>(malloc(sizeof(ComputerChannelRecord)));
    if (!record)
        return false;
    // Room for every row at once, growing by half at least: a fleet's rows
    // added in steps would copy the whole block again at each one.
    const int wanted = ItemCount() + channels.ItemCount();
    const int half = ItemCount() / 2;
    ReserveItems(wanted > ItemCount() + half ? wanted : ItemCount() + half);
    wchar_t name[kComputerNameChars];
    CopyBounded(name, computer, kComputerNameChars);
    bool stored = true;
    for (int i = 0; i < channels.ItemCount() && stored; ++i) {
        const ChannelRecord* channel = channels.ChannelAt(i);
        if (channel->IsVanished())
            continue;
        memcpy(static_cast<void*>(record), channel, sizeof(ChannelRecord));
        record->ops = &kComputerChannelItemOps;
        record->computer = name;
        stored = AddItem(record) != nullptr;
    }
    free(record);
    return stored;
}

void ComputerChannelReport::ChooseColumnsAfterComputer(const int* columns, int count)
{
    int chosen[kMaxReportColumns];
    chosen[0] = kColComputer;
    int used = 1;
    for (int i = 0; i < count && used < kMaxReportColumns; ++i)
        chosen[used++] = columns[i];
    ChooseExportColumns(chosen, used);
}
