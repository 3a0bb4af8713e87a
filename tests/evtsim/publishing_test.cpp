// The publishing level and keywords of a channel (properties 10 and 11): the
// state file's level and keywords columns, absent values as EvtVarTypeNull,
// and saves that keep them.
#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

class StandInPublishing : public StandInTest {
 protected:
  // Each test starts from these seven channels; state_ keeps the state file's path so saves can be
  // read back.
  void SetUp() override {
    StandInTest::SetUp();
    // Values at and past the edges: 9223372036854775808 is 0x8000000000000000, 0xFFFFFFFFFFFFFFFF
    // and 4294967295 are the largest UInt64 and UInt32, 18446744073709551616 and 4294967296 are
    // each one past those, and "0x1G" and "-1" do not parse.
    state_ = UseState(Lines({
        Row({"computer", "name", "keywords", "level"}),
        Row({"", "Decimal", "9223372036854775808", "4"}),
        Row({"", "Hex", "0x8000000000000010", "0"}),
        Row({"", "Extremes", "0xFFFFFFFFFFFFFFFF", "4294967295"}),
        Row({"", "None", "", ""}),
        Row({"", "Malformed", "0x1G", "-1"}),
        Row({"", "TooLarge", "18446744073709551616", "4294967296"}),
        Row({"FarAway", "Remote", "0x0000000000000001", "5"}),
    }));
  }
  // The path UseState returned, read back by SavesAndClearsKeepTheValuesAsWritten.
  std::wstring state_;
};

// computer "" stands for the local machine, which is opened without a session.
struct PublishingCase {
  const char* computer;
  const wchar_t* channel;
  DWORD id;
  DWORD type;
  ULONGLONG value;
};

TEST_F(StandInPublishing, LevelIsUInt32AndKeywordsUInt64OrNull) {
  // Decimal and hex keywords give the same UInt64; empty, malformed and too-large values all read
  // as EvtVarTypeNull instead of failing the call.
  const PublishingCase cases[] = {
      {"", L"Decimal", EvtChannelPublishingConfigLevel, EvtVarTypeUInt32, 4},
      {"", L"Decimal", EvtChannelPublishingConfigKeywords, EvtVarTypeUInt64, 0x8000000000000000ULL},
      {"", L"Hex", EvtChannelPublishingConfigLevel, EvtVarTypeUInt32, 0},
      {"", L"Hex", EvtChannelPublishingConfigKeywords, EvtVarTypeUInt64, 0x8000000000000010ULL},
      {"", L"Extremes", EvtChannelPublishingConfigLevel, EvtVarTypeUInt32, 0xFFFFFFFFULL},
      {"", L"Extremes", EvtChannelPublishingConfigKeywords, EvtVarTypeUInt64, ~0ULL},
      {"", L"None", EvtChannelPublishingConfigLevel, EvtVarTypeNull, 0},
      {"", L"None", EvtChannelPublishingConfigKeywords, EvtVarTypeNull, 0},
      {"", L"Malformed", EvtChannelPublishingConfigLevel, EvtVarTypeNull, 0},
      {"", L"Malformed", EvtChannelPublishingConfigKeywords, EvtVarTypeNull, 0},
      {"", L"TooLarge", EvtChannelPublishingConfigLevel, EvtVarTypeNull, 0},
      {"", L"TooLarge", EvtChannelPublishingConfigKeywords, EvtVarTypeNull, 0},
      {"FarAway", L"Remote", EvtChannelPublishingConfigLevel, EvtVarTypeUInt32, 5},
      {"FarAway", L"Remote", EvtChannelPublishingConfigKeywords, EvtVarTypeUInt64, 1},
  };
  for (const PublishingCase& c : cases) {
    std::string label = ToUtf8(c.channel) + " property " + std::to_string(c.id);
    // An empty computer gives a null session, the local machine; otherwise a session to the named
    // computer is opened.
    EvtHandle session(*c.computer ? OpenSessionTo(FromUtf8(c.computer).c_str()) : nullptr);
    EvtHandle config = OpenConfig(c.channel, session.get());
    ASSERT_TRUE(config) << label << " " << GetLastError();
    Property p = ConfigProperty(config.get(), c.id);
    ASSERT_TRUE(p.outcome.ok) << label << " error " << p.outcome.error;
    // Null results still take one full EVT_VARIANT.
    EXPECT_EQ(p.used, sizeof(EVT_VARIANT)) << label;
    EXPECT_EQ(p.value().Type, c.type) << label;
    EXPECT_EQ(p.value().Count, kUntouchedCount) << label;
    if (c.type == EvtVarTypeUInt32) {
      EXPECT_EQ(p.value().UInt32Val, c.value) << label;
    } else if (c.type == EvtVarTypeUInt64) {
      EXPECT_EQ(p.value().UInt64Val, c.value) << label;
    }
    // One byte short fails in every case, including those whose value is Null.
    Property small = ConfigProperty(config.get(), c.id, sizeof(EVT_VARIANT) - 1);
    EXPECT_EQ(small.outcome.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << label;
  }
}

TEST_F(StandInPublishing, GuidStaysNullAndLevelIsNotSettableHere) {
  EvtHandle config = OpenConfig(L"Decimal");
  ASSERT_TRUE(config);
  // ControlGuid has no column and stays Null.
  EXPECT_EQ(ConfigProperty(config.get(), EvtChannelPublishingConfigControlGuid).value().Type,
            static_cast<DWORD>(EvtVarTypeNull));
  EVT_VARIANT level = {};
  level.Type = EvtVarTypeUInt32;
  level.UInt32Val = 2;
  // Level can be read here but not set through this call.
  Outcome set = Check(Api().SetChannelConfigProperty(config.get(), EvtChannelPublishingConfigLevel, 0, &level));
  EXPECT_FALSE(set.ok);
  EXPECT_EQ(set.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(StandInPublishing, SavesAndClearsKeepTheValuesAsWritten) {
  EvtHandle config = OpenConfig(L"Hex");
  ASSERT_TRUE(config);
  // Changes an unrelated property of Hex so that the save rewrites its row.
  ASSERT_TRUE(SetBoolean(config.get(), EvtChannelConfigEnabled, FALSE).ok);
  ASSERT_TRUE(Check(Api().SaveChannelConfig(config.get(), 0)).ok) << GetLastError();
  // Clears Decimal so that its row is rewritten too.
  ASSERT_TRUE(Check(Api().ClearLog(nullptr, L"Decimal", nullptr, 0)).ok) << GetLastError();
  std::string after = ReadFileBytes(state_);
  // Hex keeps its 0x text and Decimal its decimal text; neither rewrite reformats them.
  EXPECT_NE(after.find(Row({"", "Hex", "0x8000000000000010", "0"})), std::string::npos) << after;
  EXPECT_NE(after.find(Row({"", "Decimal", "9223372036854775808", "4"})), std::string::npos) << after;
  EvtHandle reread = OpenConfig(L"Hex");
  EXPECT_EQ(ConfigProperty(reread.get(), EvtChannelPublishingConfigKeywords).value().UInt64Val,
            0x8000000000000010ULL);
  // The saved Enabled value survives the reopen along with the keywords.
  EXPECT_EQ(ConfigProperty(reread.get(), EvtChannelConfigEnabled).value().BooleanVal, FALSE);
}

}  // namespace
}  // namespace evtsim_test
