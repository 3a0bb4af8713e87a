// The failure columns of calls that read: a path that cannot be enumerated,
// a property that cannot be read, log information that cannot be read.
#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

class StandInFailureColumns : public StandInTest {};

// A nextError on Bravo lets the enumeration return Alpha and then fails each later call with 1359,
// copying nothing. The second identical failure shows the enumeration did not move on to Charlie.
TEST_F(StandInFailureColumns, NextErrorFailsAtThatPathEveryTimeAndDoesNotAdvance) {
  UseState(Lines({Row({"name", "nextError"}), Row({"Alpha", ""}), Row({"Bravo", "1359"}), Row({"Charlie", ""})}));
  EvtHandle channels(Api().OpenChannelEnum(nullptr, 0));
  ASSERT_TRUE(channels);
  wchar_t buffer[64] = {};
  DWORD used = 0;
  ASSERT_TRUE(Api().NextChannelPath(channels.get(), 64, buffer, &used));
  EXPECT_STREQ(buffer, L"Alpha");
  for (int attempt = 0; attempt < 2; ++attempt) {
    wmemset(buffer, L'#', 64);
    used = 12345;
    const Outcome outcome = Check(Api().NextChannelPath(channels.get(), 64, buffer, &used));
    EXPECT_FALSE(outcome.ok) << attempt;
    EXPECT_EQ(outcome.error, 1359u) << attempt;
    EXPECT_EQ(buffer[0], L'#') << attempt;
  }
  // Only the enumeration fails: the channel itself opens as any other.
  EvtHandle config = OpenConfig(L"Bravo");
  EXPECT_TRUE(config);
}

// A propertyError makes every listed read of Broken fail with 1726 and leave the buffer at kFill.
// Fine, with the same publisher, reads each one.
TEST_F(StandInFailureColumns, PropertyErrorFailsEveryPropertyOfThatChannelOnly) {
  UseState(Lines({Row({"name", "propertyError", "publisher"}), Row({"Broken", "1726", "Pub"}),
                  Row({"Fine", "", "Pub"})}));
  EvtHandle broken = OpenConfig(L"Broken");
  EvtHandle fine = OpenConfig(L"Fine");
  ASSERT_TRUE(broken);
  ASSERT_TRUE(fine);
  // Booleans, numbers and strings, from both the channel settings and its logging settings.
  const DWORD ids[] = {EvtChannelConfigEnabled, EvtChannelConfigIsolation, EvtChannelConfigType,
                       EvtChannelConfigOwningPublisher, EvtChannelLoggingConfigMaxSize,
                       EvtChannelLoggingConfigLogFilePath};
  for (DWORD id : ids) {
    const Property bad = ConfigProperty(broken.get(), id);
    EXPECT_FALSE(bad.outcome.ok) << id;
    EXPECT_EQ(bad.outcome.error, 1726u) << id;
    EXPECT_EQ(bad.buffer[0], kFill) << "nothing written, id " << id;
    EXPECT_TRUE(ConfigProperty(fine.get(), id).outcome.ok) << id;
  }
  // Setting and saving are not reads: they still work.
  EXPECT_TRUE(SetBoolean(broken.get(), EvtChannelConfigEnabled, FALSE).ok);
  EXPECT_TRUE(Check(Api().SaveChannelConfig(broken.get(), 0)).ok);
}

// A logInfoError fails each log property of Broken with 1726, while EvtOpenLog itself succeeds.
// The loop relies on the log property ids running consecutively from EvtLogCreationTime to
// EvtLogFull.
TEST_F(StandInFailureColumns, LogInfoErrorFailsEveryLogPropertyOfThatChannelOnly) {
  UseState(Lines({Row({"name", "logInfoError", "records"}), Row({"Broken", "1726", "5"}),
                  Row({"Fine", "", "5"})}));
  EvtHandle broken = OpenLogOf(L"Broken");
  EvtHandle fine = OpenLogOf(L"Fine");
  ASSERT_TRUE(broken) << "the log itself opens";
  ASSERT_TRUE(fine);
  for (DWORD id = EvtLogCreationTime; id <= EvtLogFull; ++id) {
    // By default LogProperty passes the size of one EVT_VARIANT.
    const Property bad = LogProperty(broken.get(), id);
    EXPECT_FALSE(bad.outcome.ok) << id;
    EXPECT_EQ(bad.outcome.error, 1726u) << id;
    EXPECT_EQ(bad.buffer[0], kFill) << id;
    EXPECT_TRUE(LogProperty(fine.get(), id).outcome.ok) << id;
  }
}

// A failure column holding "0" counts as empty: Alpha, with zeros, and Bravo, with empty cells,
// both enumerate and read normally.
TEST_F(StandInFailureColumns, ZeroOrEmptyMeansNoFailure) {
  UseState(Lines({Row({"name", "nextError", "propertyError", "logInfoError"}), Row({"Alpha", "0", "0", "0"}),
                  Row({"Bravo", "", "", ""})}));
  EXPECT_EQ(ChannelNames(), (std::vector<std::wstring>{L"Alpha", L"Bravo"}));
  EvtHandle config = OpenConfig(L"Alpha");
  ASSERT_TRUE(config);
  EXPECT_TRUE(ConfigProperty(config.get(), EvtChannelConfigEnabled).outcome.ok);
  EvtHandle log = OpenLogOf(L"Bravo");
  ASSERT_TRUE(log);
  EXPECT_TRUE(LogProperty(log.get(), EvtLogNumberOfLogRecords).outcome.ok);
}

}  // namespace
}  // namespace evtsim_test
