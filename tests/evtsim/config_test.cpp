// Channel configuration values: state file columns and defaults, value types,
// buffer sizing and setting values on a handle.
#include "tests/evtsim/evtsim_support.h"

namespace evtsim_test {
namespace {

// For string values the text sits in the caller's buffer right after the EVT_VARIANT, and
// StringVal points there.
const wchar_t* StringAfterValue(const Property& p) {
  return reinterpret_cast<const wchar_t*>(p.buffer.data() + sizeof(EVT_VARIANT));
}

// The header lists columns in any order with "comment" as the unknown one; Full/Operational fills
// every column, Bare/Admin only its name, and short rows leave missing columns to defaults.
// Doubled backslashes in the path are the file's escape for one backslash.
class StandInConfig : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    // Columns in an unusual order, one unknown column, one channel with
    // everything given and one with nothing but its name.
    UseState(Lines({
        "# test state",
        "",
        Row({"maxSize", "comment", "name", "access", "publisher", "logFilePath", "type", "isolation", "enabled",
             "classic", "retention", "autoBackup"}),
        Row({"5000000000", "ignored", "Full/Operational", "O:BAG:SYD:(A;;0x7;;;BA)", "Full-Provider",
             "D:\\\\Logs\\\\Full.evtx", "3", "2", "0", "1", "1", "1"}),
        Row({"", "", "Bare/Admin", "", "", "", "", "", "", "", "", ""}),
        Row({"1"}),
        Row({"", "short row", "Short"}),
    }));
  }
};

// number is read only for numeric and Boolean types, text only for strings.
struct ValueCase {
  const wchar_t* channel;
  DWORD id;
  DWORD type;
  ULONGLONG number;        // for numeric and Boolean values
  const wchar_t* text;     // for strings
};

// Full/Operational returns its row's values; Bare/Admin shows the defaults: enabled, type 1,
// isolation 0, a Null publisher, an empty access string, 1052672 bytes and a path under
// %SystemRoot% with the name's "/" written as "%4". Short shows that left-out trailing cells take
// the same defaults.
TEST_F(StandInConfig, ValuesTypesAndDefaults) {
  const ValueCase cases[] = {
      {L"Full/Operational", EvtChannelConfigEnabled, EvtVarTypeBoolean, 0, nullptr},
      {L"Full/Operational", EvtChannelConfigIsolation, EvtVarTypeUInt32, 2, nullptr},
      {L"Full/Operational", EvtChannelConfigType, EvtVarTypeUInt32, 3, nullptr},
      {L"Full/Operational", EvtChannelConfigOwningPublisher, EvtVarTypeString, 0, L"Full-Provider"},
      {L"Full/Operational", EvtChannelConfigClassicEventlog, EvtVarTypeBoolean, 1, nullptr},
      {L"Full/Operational", EvtChannelConfigAccess, EvtVarTypeString, 0, L"O:BAG:SYD:(A;;0x7;;;BA)"},
      {L"Full/Operational", EvtChannelLoggingConfigRetention, EvtVarTypeBoolean, 1, nullptr},
      {L"Full/Operational", EvtChannelLoggingConfigAutoBackup, EvtVarTypeBoolean, 1, nullptr},
      {L"Full/Operational", EvtChannelLoggingConfigMaxSize, EvtVarTypeUInt64, 5000000000ULL, nullptr},
      {L"Full/Operational", EvtChannelLoggingConfigLogFilePath, EvtVarTypeString, 0, L"D:\\Logs\\Full.evtx"},
      {L"Bare/Admin", EvtChannelConfigEnabled, EvtVarTypeBoolean, 1, nullptr},
      {L"Bare/Admin", EvtChannelConfigIsolation, EvtVarTypeUInt32, 0, nullptr},
      {L"Bare/Admin", EvtChannelConfigType, EvtVarTypeUInt32, 1, nullptr},
      {L"Bare/Admin", EvtChannelConfigOwningPublisher, EvtVarTypeNull, 0, nullptr},
      {L"Bare/Admin", EvtChannelConfigClassicEventlog, EvtVarTypeBoolean, 0, nullptr},
      {L"Bare/Admin", EvtChannelConfigAccess, EvtVarTypeString, 0, L""},
      {L"Bare/Admin", EvtChannelLoggingConfigRetention, EvtVarTypeBoolean, 0, nullptr},
      {L"Bare/Admin", EvtChannelLoggingConfigAutoBackup, EvtVarTypeBoolean, 0, nullptr},
      {L"Bare/Admin", EvtChannelLoggingConfigMaxSize, EvtVarTypeUInt64, 1052672, nullptr},
      {L"Bare/Admin", EvtChannelLoggingConfigLogFilePath, EvtVarTypeString, 0,
       L"%SystemRoot%\\System32\\Winevt\\Logs\\Bare%4Admin.evtx"},
      {L"Short", EvtChannelLoggingConfigMaxSize, EvtVarTypeUInt64, 1052672, nullptr},
      {L"Short", EvtChannelConfigEnabled, EvtVarTypeBoolean, 1, nullptr},
  };
  for (const ValueCase& c : cases) {
    std::string label = ToUtf8(c.channel) + " property " + std::to_string(c.id);
    EvtHandle config = OpenConfig(c.channel);
    ASSERT_TRUE(config) << label << " " << GetLastError();
    Property p = ConfigProperty(config.get(), c.id);
    ASSERT_TRUE(p.outcome.ok) << label << " error " << p.outcome.error;
    EXPECT_EQ(p.value().Type, c.type) << label;
    EXPECT_EQ(p.value().Count, kUntouchedCount) << label << ": Count must stay as the caller had it";
    if (c.type == EvtVarTypeString) {
      // A string needs the value record plus its characters and terminator: "Full-Provider" has 13
      // characters, so sizeof(EVT_VARIANT) plus 28 bytes.
      EXPECT_EQ(p.used, sizeof(EVT_VARIANT) + (wcslen(c.text) + 1) * sizeof(wchar_t)) << label;
      EXPECT_EQ(p.value().StringVal, StringAfterValue(p)) << label << ": the string follows the value record";
      EXPECT_STREQ(p.value().StringVal, c.text) << label;
    } else {
      EXPECT_EQ(p.used, sizeof(EVT_VARIANT)) << label;
      // The union member is picked by the expected type; a Null value holds nothing to read, so it
      // counts as 0.
      ULONGLONG number = c.type == EvtVarTypeBoolean  ? static_cast<ULONGLONG>(p.value().BooleanVal)
                         : c.type == EvtVarTypeUInt32 ? p.value().UInt32Val
                                                      : p.value().UInt64Val;
      if (c.type == EvtVarTypeNull) number = 0;
      EXPECT_EQ(number, c.number) << label;
    }
  }
}

// Identifiers 10 through 20 succeed with a Null value of just the record's size; 21 and above,
// 0xFFFFFFFF included, fail with ERROR_INVALID_PARAMETER.
TEST_F(StandInConfig, PublishingPropertiesAreNullAndLaterIdentifiersInvalid) {
  EvtHandle config = OpenConfig(L"Full/Operational");
  ASSERT_TRUE(config);
  for (DWORD id = 10; id <= 20; ++id) {
    Property p = ConfigProperty(config.get(), id);
    EXPECT_TRUE(p.outcome.ok) << "property " << id;
    EXPECT_EQ(p.value().Type, static_cast<DWORD>(EvtVarTypeNull)) << "property " << id;
    EXPECT_EQ(p.used, sizeof(EVT_VARIANT)) << "property " << id;
  }
  for (DWORD id : {21u, 22u, 1000u, 0xFFFFFFFFu}) {
    Property p = ConfigProperty(config.get(), id);
    EXPECT_FALSE(p.outcome.ok) << "property " << id;
    EXPECT_EQ(p.outcome.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "property " << id;
  }
}

// sizeof on the wide literal counts its terminator, so publisherSize is the record plus 14 wide
// characters. Each short size fails with ERROR_INSUFFICIENT_BUFFER, reports the full need in used
// and leaves the first byte at kFill; a 64-bit value still needs a whole EVT_VARIANT, not 8 bytes.
TEST_F(StandInConfig, TooSmallBufferGivesNeededSizeInBytes) {
  EvtHandle config = OpenConfig(L"Full/Operational");
  ASSERT_TRUE(config);
  const DWORD publisherSize = sizeof(EVT_VARIANT) + sizeof(L"Full-Provider");
  struct Case {
    DWORD id;
    DWORD size;
    DWORD needed;
  };
  const Case cases[] = {
      {EvtChannelConfigOwningPublisher, 0, publisherSize},
      {EvtChannelConfigOwningPublisher, sizeof(EVT_VARIANT), publisherSize},
      {EvtChannelConfigOwningPublisher, publisherSize - 1, publisherSize},
      {EvtChannelConfigEnabled, 0, sizeof(EVT_VARIANT)},
      {EvtChannelConfigEnabled, sizeof(EVT_VARIANT) - 1, sizeof(EVT_VARIANT)},
      {EvtChannelLoggingConfigMaxSize, 8, sizeof(EVT_VARIANT)},
  };
  for (const Case& c : cases) {
    Property p = ConfigProperty(config.get(), c.id, c.size);
    EXPECT_FALSE(p.outcome.ok) << "property " << c.id << " size " << c.size;
    EXPECT_EQ(p.outcome.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << "property " << c.id;
    EXPECT_EQ(p.used, c.needed) << "property " << c.id << " size " << c.size;
    EXPECT_EQ(p.buffer[0], kFill) << "nothing is written on failure";
  }
  // At exactly the needed size the call succeeds and the byte just past it is still kFill.
  Property exact = ConfigProperty(config.get(), EvtChannelConfigOwningPublisher, publisherSize);
  EXPECT_TRUE(exact.outcome.ok);
  EXPECT_STREQ(exact.value().StringVal, L"Full-Provider");
  EXPECT_EQ(exact.buffer[publisherSize], kFill) << "nothing is written past the needed size";
}

TEST_F(StandInConfig, ChannelNamesMatchIgnoringCase) {
  EvtHandle config = OpenConfig(L"FULL/operational");
  ASSERT_TRUE(config) << GetLastError();
  EXPECT_EQ(ConfigProperty(config.get(), EvtChannelConfigType).value().UInt32Val, 3u);
}

// Names must match whole: a prefix, a trailing space, an empty name and "*" are not found, while a
// null name is a bad parameter instead.
TEST_F(StandInConfig, UnknownChannelIsNotFound) {
  for (const wchar_t* name : {L"Missing", L"Full", L"Full/Operational ", L"", L"*"}) {
    Outcome outcome = CheckOpen(Api().OpenChannelConfig(nullptr, name, 0));
    EXPECT_FALSE(outcome.ok) << ToUtf8(name);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_EVT_CHANNEL_NOT_FOUND)) << ToUtf8(name);
  }
  Outcome noPath = CheckOpen(Api().OpenChannelConfig(nullptr, nullptr, 0));
  EXPECT_EQ(noPath.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

class StandInStateFormat : public StandInTest {};

TEST_F(StandInStateFormat, EscapesByteOrderMarkAndLineEndings) {
  std::string content = "\xEF\xBB\xBF# comment\r\n" +
                        Row({"name", "publisher", "access", "logFilePath"}) + "\r\n" +
                        Row({"Esc", "Tab\\tNewline\\nBack\\\\slash", "a\\b\\", "C:\\\\W\\\\x.evtx"}) + "\r\n" +
                        "#" + Row({"Hidden", "x"}) + "\r\n" +
                        Row({"Caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC", "", "", ""}) + "\r\n";
  UseState(content);
  EXPECT_EQ(ChannelNames(), (std::vector<std::wstring>{L"Esc", L"Caf\u00E9/\u65E5\u672C"}));
  EvtHandle config = OpenConfig(L"Esc");
  ASSERT_TRUE(config);
  EXPECT_STREQ(ConfigProperty(config.get(), EvtChannelConfigOwningPublisher).value().StringVal,
               L"Tab\tNewline\nBack\\slash");
  // A backslash before any other character stands for itself.
  EXPECT_STREQ(ConfigProperty(config.get(), EvtChannelConfigAccess).value().StringVal, L"a\\b\\");
  EXPECT_STREQ(ConfigProperty(config.get(), EvtChannelLoggingConfigLogFilePath).value().StringVal,
               L"C:\\W\\x.evtx");
  // Opening with the name in upper case shows case folding reaches beyond ASCII.
  EvtHandle unicode = OpenConfig(L"CAF\u00C9/\u65E5\u672C");
  EXPECT_TRUE(unicode) << "letters beyond ASCII match ignoring case too";
}

// Without a name column no row becomes a channel, even with other cells filled.
TEST_F(StandInStateFormat, NameColumnIsRequired) {
  UseState(Lines({Row({"computer", "type"}), Row({"", "2"})}));
  EXPECT_EQ(ChannelNames(), std::vector<std::wstring>{});
}

// A single App channel at 2000000 bytes, the value the handle-copy test expects to stay unchanged
// elsewhere.
class StandInSetProperty : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    UseState(Lines({Row({"name", "maxSize"}), Row({"App", "2000000"})}));
  }
};

// Each settable property takes exactly one type; Type and Isolation refuse even UInt32, the type
// they are read as, the array flag makes any type unacceptable, and identifier 21 is refused.
TEST_F(StandInSetProperty, EachPropertyTakesOneType) {
  struct Case {
    DWORD id;
    DWORD type;
    bool accepted;
  };
  const Case cases[] = {
      {EvtChannelConfigEnabled, EvtVarTypeBoolean, true},
      {EvtChannelConfigEnabled, EvtVarTypeUInt32, false},
      {EvtChannelConfigEnabled, EvtVarTypeUInt64, false},
      {EvtChannelLoggingConfigRetention, EvtVarTypeBoolean, true},
      {EvtChannelLoggingConfigRetention, EvtVarTypeString, false},
      {EvtChannelLoggingConfigAutoBackup, EvtVarTypeBoolean, true},
      {EvtChannelLoggingConfigAutoBackup, EvtVarTypeNull, false},
      {EvtChannelLoggingConfigMaxSize, EvtVarTypeUInt64, true},
      {EvtChannelLoggingConfigMaxSize, EvtVarTypeUInt32, false},
      {EvtChannelLoggingConfigMaxSize, EvtVarTypeBoolean, false},
      {EvtChannelLoggingConfigLogFilePath, EvtVarTypeString, true},
      {EvtChannelLoggingConfigLogFilePath, EvtVarTypeAnsiString, false},
      {EvtChannelConfigAccess, EvtVarTypeString, true},
      {EvtChannelConfigAccess, EvtVarTypeUInt64, false},
      {EvtChannelLoggingConfigMaxSize, EvtVarTypeUInt64 | EVT_VARIANT_TYPE_ARRAY, false},
      {EvtChannelConfigType, EvtVarTypeUInt32, false},
      {EvtChannelConfigIsolation, EvtVarTypeUInt32, false},
      {21, EvtVarTypeBoolean, false},
  };
  static const wchar_t kText[] = L"C:\\x.evtx";
  // A new handle for each case, so an accepted set does not carry into the next case.
  for (const Case& c : cases) {
    EvtHandle config = OpenConfig(L"App");
    ASSERT_TRUE(config);
    EVT_VARIANT value = {};
    // Strings get a real text pointer; every other type gets 1 in the numeric member.
    if (c.type == EvtVarTypeString) value.StringVal = kText;
    else value.UInt64Val = 1;
    value.Type = c.type;
    Outcome outcome =
        Check(Api().SetChannelConfigProperty(config.get(), static_cast<EVT_CHANNEL_CONFIG_PROPERTY_ID>(c.id), 0, &value));
    EXPECT_EQ(outcome.ok, c.accepted) << "property " << c.id << " type " << c.type;
    EXPECT_EQ(outcome.error, c.accepted ? 0u : static_cast<DWORD>(ERROR_INVALID_PARAMETER))
        << "property " << c.id << " type " << c.type;
  }
  // A null value pointer and a string value with a null pointer both fail with
  // ERROR_INVALID_PARAMETER.
  EvtHandle config = OpenConfig(L"App");
  Outcome noValue = Check(Api().SetChannelConfigProperty(config.get(), EvtChannelConfigEnabled, 0, nullptr));
  EXPECT_EQ(noValue.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Outcome nullString = SetString(config.get(), EvtChannelLoggingConfigLogFilePath, nullptr);
  EXPECT_EQ(nullString.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Values set on one handle show only through it: a handle opened before and one opened after still
// see the state file's values.
TEST_F(StandInSetProperty, ChangesOnlyTheHandlesCopy) {
  EvtHandle changed = OpenConfig(L"App");
  EvtHandle other = OpenConfig(L"App");
  ASSERT_TRUE(changed && other);
  ASSERT_TRUE(SetBoolean(changed.get(), EvtChannelConfigEnabled, FALSE).ok);
  ASSERT_TRUE(SetUInt64(changed.get(), EvtChannelLoggingConfigMaxSize, 123).ok);
  ASSERT_TRUE(SetString(changed.get(), EvtChannelLoggingConfigLogFilePath, L"E:\\new.evtx").ok);
  EXPECT_EQ(ConfigProperty(changed.get(), EvtChannelConfigEnabled).value().BooleanVal, FALSE);
  EXPECT_EQ(ConfigProperty(changed.get(), EvtChannelLoggingConfigMaxSize).value().UInt64Val, 123u);
  EXPECT_STREQ(ConfigProperty(changed.get(), EvtChannelLoggingConfigLogFilePath).value().StringVal, L"E:\\new.evtx");
  EXPECT_EQ(ConfigProperty(other.get(), EvtChannelConfigEnabled).value().BooleanVal, TRUE);
  EXPECT_EQ(ConfigProperty(other.get(), EvtChannelLoggingConfigMaxSize).value().UInt64Val, 2000000u);
  EvtHandle fresh = OpenConfig(L"App");
  EXPECT_EQ(ConfigProperty(fresh.get(), EvtChannelLoggingConfigMaxSize).value().UInt64Val, 2000000u);
}

}  // namespace
}  // namespace evtsim_test
