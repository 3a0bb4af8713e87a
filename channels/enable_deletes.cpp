#include "channels/enable_deletes.h"

namespace {

uint64_t LogFileSize(const ChannelRecord& channel)
{
    return (static_cast<uint64_t>(channel.fileEntry.nFileSizeHigh) << 32) | channel.fileEntry.nFileSizeLow;
}

}  // namespace

bool IsDirectChannelType(uint32_t channelType)
{
    return channelType == 2 || channelType == 3;
}

bool EnablingDeletesEvents(const ChannelRecord& channel)
{
    return channel.configRead && !channel.enabled && IsDirectChannelType(channel.channelType);
}

bool MayHoldEvents(const ChannelRecord& channel)
{
    if (channel.eventsCountPresent)
        return channel.eventsCount > 0;
    return channel.fileFound && LogFileSize(channel) > kEmptyLogFileSize;
}

bool EnableLoss::Add(const ChannelRecord& channel)
{
    if (!EnablingDeletesEvents(channel) || !MayHoldEvents(channel))
        return false;
    ++logs;
    if (channel.eventsCountPresent)
        events += channel.eventsCount;
    else
        someUnknown = true;
    return true;
}
