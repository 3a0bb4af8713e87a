// Enabling an Analytic or Debug channel deletes its events: the service
// clears such a channel each time it is enabled. Which changes do that, and
// what an Enable of a selection would delete. No window here.
#pragma once

#include <stdint.h>

#include "channels/channel_record.h"

// The size of an .evtx file without events, as a clear leaves it.
constexpr uint64_t kEmptyLogFileSize = 69632;

// Whether enabling the channel, as read before the change, deletes its
// events: an Analytic or Debug channel that is disabled.
bool EnablingDeletesEvents(const ChannelRecord& channel);

// Whether the channel may hold events: a count above 0, or, where the
// service gives no count (it gives none for Analytic and Debug logs), a log
// file larger than an empty one.
bool MayHoldEvents(const ChannelRecord& channel);

// What an Enable of some channels deletes: the logs that lose events and
// their known events.
struct EnableLoss {
    int logs = 0;
    uint64_t events = 0;       // the sum of the counts that are known
    bool someUnknown = false;  // a log without a count: events is a lower bound

    // Counts the channel when enabling it deletes events it may hold;
    // returns whether it did.
    bool Add(const ChannelRecord& channel);
};
