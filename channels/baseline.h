// A baseline: the channel settings a computer should have, read from an INI
// file, and what a channel lacks of them and the changes that mend it. No
// window and no service here: the callers read the channels.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "channels/channel_changes.h"
#include "channels/channel_record.h"
#include "channels/retention_plan.h"
#include "util/containers.h"

// The settings a baseline checks, as bits; each is one column of the list.
enum BaselineSetting : unsigned {
    kBaselineEnabled = 1,
    kBaselineMaxSize = 2,
    kBaselineRetention = 4,
    kBaselineAccess = 8,
    kBaselineKeepDays = 16,  // a size that keeps N days; shown as Maximum Size
};

enum class SizeRule { Exactly, AtLeast, AtMost };

// One section of the file: a channel name or a pattern and its keys.
struct BaselineSection {
    int line;           // of the section's header, 1-based
    int name;           // string index: the channel or pattern
    bool exact;         // no "*" or "?": the channel is required
    unsigned set;       // BaselineSetting bits of the keys given
    bool enabled;
    SizeRule sizeRule;
    int32_t maxSizeKb;  // as Windows keeps it: rounded to 64 KB up, or down for "at most"
    int32_t maxSizeWritten;  // the KB as written
    int maxSizeText;    // string index: maxSizeKb as text
    int retentionMode;  // 0 overwrite, 1 archive, 2 keep
    int access;         // string index
    int keepDays;       // KeepDays: 1 to kMostKeepDays
};

// What a channel is expected to have: each setting from the last section
// that matched it and set it.
struct BaselineExpectation {
    unsigned set = 0;
    bool enabled = false;
    SizeRule sizeRule = SizeRule::Exactly;
    int32_t maxSizeKb = 0;
    int32_t maxSizeWritten = 0;
    const wchar_t* maxSizeText = L"";
    int retentionMode = 0;
    const wchar_t* access = L"";
    int keepDays = 0;
};

// Why a baseline file was refused: the line (0: the file as a whole) and a
// string id with up to two texts, or a system error code.
struct BaselineError {
    int line = 0;
    int message = 0;      // string id; 0 when code says it
    DWORD code = 0;       // the file could not be read
    wchar_t texts[2][256] = {};
};

// The most changes one channel needs: enable or disable, size, retention,
// access.
constexpr int kMaxBaselineChanges = 4;

class Baseline {
public:
    Baseline() = default;
    Baseline(const Baseline&) = delete;
    Baseline& operator=(const Baseline&) = delete;

    // Reads the text of a file; false with error filled and the baseline
    // left empty.
    bool Parse(const wchar_t* text, BaselineError* error);
    // Reads the file: UTF-8 with or without a byte-order mark, or UTF-16LE
    // with one, at most 16 MB, as ReadTextFile reads it; its failure's code
    // goes into error.
    bool Load(const wchar_t* path, BaselineError* error);
    void Clear();

    int SectionCount() const { return sections_.Count(); }
    const BaselineSection& Section(int index) const { return *sections_.At(index); }
    const wchar_t* String(int index) const { return strings_.Get(index); }
    const wchar_t* SectionName(int index) const { return String(Section(index).name); }

    // What the channel is expected to have; false when no section matches it.
    // Exact names are looked up in a sorted index; only the patterns are
    // matched one by one.
    bool Expect(const wchar_t* channelName, BaselineExpectation* expected) const;

    // Whether a section asks for KeepDays: the channels' event times must be
    // read for it.
    bool KeepsDays() const;
    // Adds a last section "[*]" with KeepDays = days, as /plan asks: it
    // overrides the KeepDays of the file's sections. False without memory.
    bool AddKeepDaysForAll(int days);

    // The required channels (sections naming one channel exactly) that
    // names lacks, each once, in file order.
    void MissingChannels(const StringList& names, StringList* missing) const;

private:
    bool Refuse(BaselineError* error, int line, int message, const wchar_t* first = L"", const wchar_t* second = L"");
    bool OutOfMemory(BaselineError* error);
    bool BuildIndex();
    // The first entry of exactOrder_ whose name is not below name (A-Z folded).
    int LowerExact(const wchar_t* name) const;

    GrowArrayOf<BaselineSection> sections_{16};
    StringList strings_;
    GrowArrayOf<int> exactOrder_{16};  // exact sections by name (A-Z folded), then file order
    GrowArrayOf<int> patterns_{16};    // pattern sections in file order
};

// The retention mode of a channel: 0 overwrite, 1 archive, 2 keep, -1 for
// the pairing of auto-backup without retention, which is none of them.
int ChannelRetentionMode(const ChannelRecord& channel);

// The BaselineSetting bits in which channel differs from expected. A channel
// whose configuration could not be read differs in everything expected.
unsigned BaselineDifferences(const BaselineExpectation& expected, const ChannelRecord& channel);

// The size KeepDays asks of channel, with expected.keepDays 0 for none: a
// plan that is not known is no finding.
SizePlan KeepDaysPlan(const BaselineExpectation& expected, const ChannelRecord& channel);

// The changes that give channel what expected asks for, in the order they
// must run: a disable first and an enable last, so that an Analytic or
// Debug channel is changed while disabled; between them size, retention,
// access. Their texts point into expected (and the baseline behind it) and
// channelName. Returns how many.
// A size never goes down for KeepDays; with MaxSize as well, the larger of
// the two is set, and a log that cannot hold the days gets the ceiling.
int BaselineChanges(const BaselineExpectation& expected, const ChannelRecord& channel, const wchar_t* channelName,
                    ChannelChange* changes);

// "FILE, line N: text" (or "FILE: Error N: text") in the translated texts.
void DescribeBaselineError(const wchar_t* path, const BaselineError& error, StringBuffer* out);

// Writes a baseline of the channels: one section each with Enabled, MaxSize
// (exact), Retention and, when the channel has one, Access; UTF-8 with a
// byte-order mark. count channels from channels. 0 or the error code.
DWORD SaveBaseline(const wchar_t* path, const ChannelRecord* const* channels, int count);
// The same as text.
void BaselineText(const ChannelRecord* const* channels, int count, StringBuffer* out);
