// One scan of a session's channels on a thread of its own, so that the
// window stays responsive while a slow computer answers.
#pragma once

#include <windows.h>

#include "channels/channel_scan.h"
#include "util/handles.h"

class EventLogSession;

class ChannelScanJob {
public:
    // Called on the scan's thread: after each change of the counts (done
    // false) and once when the reading has ended (done true).
    using Notify = void (*)(void* context, bool done);

    ChannelScanJob(Notify notify, void* context) : control_(notify, context) {}
    // Cancels a scan still running and waits for its thread.
    ~ChannelScanJob();
    ChannelScanJob(const ChannelScanJob&) = delete;
    ChannelScanJob& operator=(const ChannelScanJob&) = delete;

    // Starts reading session's channels into a fresh result. The session
    // must stay open and unchanged until Wait returns. False when a scan is
    // running already or no thread could be started.
    bool Start(const EventLogSession& session);
    // Started and not yet waited for.
    bool Running() const { return static_cast<bool>(thread_); }
    // Any thread: the reading stops before its next service call.
    void Cancel() { control_.Cancel(); }
    // Waits for the thread to end; the result is then complete (or cut
    // short when cancelled).
    void Wait();

    // Counts the scans started, so that a late notice of an earlier one can
    // be told apart; it changes only while no thread runs.
    unsigned Serial() const { return serial_; }

    const ScanControl& Control() const { return control_; }
    bool Cancelled() const { return control_.Cancelled(); }
    ChannelScanResult& Result() { return *result_; }

private:
    class Notifier : public ScanControl {
    public:
        Notifier(Notify notify, void* context) : notify_(notify), context_(context) {}
        void Done() { notify_(context_, true); }

    protected:
        void CountsChanged() override { notify_(context_, false); }

    private:
        Notify notify_;
        void* context_;
    };

    static unsigned __stdcall Run(void* job);

    Notifier control_;
    const EventLogSession* session_ = nullptr;
    ChannelScanResult* result_ = nullptr;
    FileHandle thread_;
    unsigned serial_ = 0;
};
