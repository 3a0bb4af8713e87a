/*
 * Decides which channels an Enable would clear of events, and tallies them. EnableLoss::Add counts
 * a channel only when enabling it deletes events and it may hold some. It sums the known counts
 * and flags the unknown ones.
 */
#include "channels/enable_deletes.h"

bool EnablingDeletesEvents(const ChannelRecord& channel)
{
    return IsDirectChannel(channel) && !channel.enabled;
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
