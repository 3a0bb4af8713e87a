// Connecting as another account without a window: the typed user name split
// as the service takes it, the account's buffers, and the session opened
// with them against the stand-in's guarded computer.
#include <gtest/gtest.h>

#include <windows.h>
#include <winevt.h>

#include <string.h>

#include <new>
#include <string>

#include "channels/event_log_api.h"
#include "channels/remote_login.h"
#include "tests/support/state_file.h"

namespace {

TEST(SplitUserName, DomainOnlyFromTheBackslashForm)
{
    const std::wstring tooLong(kUserNameChars, L'u');
    struct {
        const wchar_t* typed;
        bool ok;
        const wchar_t* user;
        const wchar_t* domain;
    } const cases[] = {
        {L"CORP\\admin", true, L"admin", L"CORP"},
        // A UPN is the user, whole; the domain stays null.
        {L"admin@corp.example", true, L"admin@corp.example", L""},
        {L"admin", true, L"admin", L""},
        {L"FILESRV01\\Administrator", true, L"Administrator", L"FILESRV01"},
        {L".\\admin", true, L"admin", L"."},
        {L"CORP\\admin@x", true, L"admin@x", L"CORP"},
        {L"\\admin", false, L"", L""},
        {L"CORP\\", false, L"", L""},
        {L"", false, L"", L""},
        {tooLong.c_str(), false, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed).substr(0, 40)));
        wchar_t user[kUserNameChars] = L"old";
        wchar_t domain[kUserNameChars] = L"old";
        EXPECT_EQ(SplitUserName(c.typed, user, domain, kUserNameChars), c.ok);
        EXPECT_STREQ(user, c.user);
        EXPECT_STREQ(domain, c.domain);
    }
    wchar_t user[4], domain[4];
    EXPECT_FALSE(SplitUserName(L"CORP\\abc", user, domain, 4)) << "the domain does not fit";
    EXPECT_FALSE(SplitUserName(nullptr, user, domain, 4));
}

TEST(Credentials, SetKeepsTheAccountAndRefusesABadOneWhole)
{
    Credentials login;
    ASSERT_TRUE(login.Set(L"CORP\\admin", L"pw"));
    EXPECT_STREQ(login.user, L"admin");
    EXPECT_STREQ(login.domain, L"CORP");
    EXPECT_STREQ(login.password, L"pw");
    EXPECT_FALSE(login.Set(L"\\admin", L"pw"));
    EXPECT_STREQ(login.password, L"") << "a refused account keeps no password";
    const std::wstring tooLong(kPasswordChars, L'p');
    EXPECT_FALSE(login.Set(L"admin", tooLong.c_str()));
    EXPECT_TRUE(login.Set(L"admin", nullptr));
    EXPECT_STREQ(login.password, L"");
}

// The buffers are zero once the object is gone, however the compiler sees
// the object's end.
TEST(Credentials, TheDestructorWipesEveryBuffer)
{
    alignas(Credentials) unsigned char storage[sizeof(Credentials)];
    Credentials* login = new (storage) Credentials;
    ASSERT_TRUE(login->Set(L"CORP\\admin", L"secret"));
    login->~Credentials();
    size_t nonZero = 0;
    for (unsigned char byte : storage)
        nonZero += byte != 0;
    EXPECT_EQ(nonZero, 0u);
}

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// An account kept for many sessions is sealed in place for this process and
// opened only in plain copies, which any thread may make.
TEST(Credentials, ASealedAccountOpensInPlainCopies)
{
    Credentials kept;
    ASSERT_TRUE(kept.Set(L"CORP\\admin", L"secret"));
    EXPECT_FALSE(kept.Sealed());
    ASSERT_TRUE(kept.Seal());
    EXPECT_TRUE(kept.Sealed());
    EXPECT_TRUE(kept.Seal()) << "sealed once, not twice";
    EXPECT_STREQ(kept.user, L"admin");
    EXPECT_STREQ(kept.domain, L"CORP");
    // Wine's CryptProtectMemory leaves the bytes as they are; Windows' does not.
    if (!UnderWine()) {
        EXPECT_NE(memcmp(kept.password, L"secret", sizeof(L"secret")), 0) << "the kept password is plain";
    }
    for (int copy = 0; copy < 2; ++copy) {
        Credentials plain;
        ASSERT_TRUE(kept.CopyTo(&plain));
        EXPECT_FALSE(plain.Sealed());
        EXPECT_STREQ(plain.user, L"admin");
        EXPECT_STREQ(plain.domain, L"CORP");
        EXPECT_STREQ(plain.password, L"secret");
    }
    // An unsealed account copies as it is.
    Credentials open;
    ASSERT_TRUE(open.Set(L"admin@corp.example", L"pw"));
    Credentials plain;
    ASSERT_TRUE(open.CopyTo(&plain));
    EXPECT_STREQ(plain.user, L"admin@corp.example");
    EXPECT_STREQ(plain.password, L"pw");
    // A wipe ends the seal with everything else.
    kept.Wipe();
    EXPECT_FALSE(kept.Sealed());
    EXPECT_STREQ(kept.user, L"");
}

// The same destructor test for an account that was sealed.
TEST(Credentials, TheDestructorWipesASealedAccount)
{
    alignas(Credentials) unsigned char storage[sizeof(Credentials)];
    Credentials* login = new (storage) Credentials;
    ASSERT_TRUE(login->Set(L"CORP\\admin", L"secret"));
    ASSERT_TRUE(login->Seal());
    login->~Credentials();
    size_t nonZero = 0;
    for (unsigned char byte : storage)
        nonZero += byte != 0;
    EXPECT_EQ(nonZero, 0u);
}

class RemoteLoginTest : public ::testing::Test {
protected:
    RemoteLoginTest() : folder_(L"login") {}
    void SetUp() override
    {
        ASSERT_TRUE(UseStateRows(folder_, {{{"computer", "GUARDED"}, {"name", "*"}, {"user", "admin"},
                                            {"domain", "CORP"}, {"password", "right"}},
                                           ChannelRow("Far", {{"computer", "GUARDED"}}),
                                           ChannelRow("Near")}));
    }
    TestFolder folder_;
};

TEST_F(RemoteLoginTest, AnAccountIsTriedAtOnce)
{
    struct {
        const char* what;
        const wchar_t* computer;
        const wchar_t* user;
        const wchar_t* password;
        DWORD error;
    } const cases[] = {
        {"the account", L"GUARDED", L"corp\\ADMIN", L"right", 0},
        {"wrong password", L"GUARDED", L"CORP\\admin", L"wrong", ERROR_ACCESS_DENIED},
        {"no domain", L"GUARDED", L"admin", L"right", ERROR_ACCESS_DENIED},
        {"unknown computer", L"NOWHERE", L"CORP\\admin", L"right", RPC_S_SERVER_UNAVAILABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Credentials login;
        ASSERT_TRUE(login.Set(c.user, c.password));
        DWORD error = 12345;
        EVT_HANDLE session = OpenRemoteSession(c.computer, &login, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(session != nullptr, c.error == 0);
        if (!session)
            continue;
        EVT_HANDLE channels = eventlog::EvtOpenChannelEnum(session, 0);
        EXPECT_NE(channels, nullptr);
        wchar_t path[64] = {};
        DWORD used = 0;
        EXPECT_TRUE(eventlog::EvtNextChannelPath(channels, 64, path, &used));
        EXPECT_STREQ(path, L"Far");
        eventlog::EvtClose(channels);
        eventlog::EvtClose(session);
    }
}

// A sealed account opens its sessions as the plain one does, and stays sealed.
TEST_F(RemoteLoginTest, ASealedAccountOpensTheSession)
{
    for (const wchar_t* password : {L"right", L"wrong"}) {
        Credentials login;
        ASSERT_TRUE(login.Set(L"CORP\\admin", password));
        ASSERT_TRUE(login.Seal());
        DWORD error = 12345;
        EVT_HANDLE session = OpenRemoteSession(L"GUARDED", &login, &error);
        EXPECT_EQ(error, password[0] == L'r' ? 0u : static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(session != nullptr, error == 0);
        EXPECT_TRUE(login.Sealed());
        if (session)
            eventlog::EvtClose(session);
    }
}

// Without an account the session opens as it always did (the service
// connects lazily); its calls are refused later.
TEST_F(RemoteLoginTest, WithoutAnAccountTheSessionOpensUntried)
{
    const Credentials noAccount;
    for (const Credentials* login : {static_cast<const Credentials*>(nullptr), &noAccount}) {
        DWORD error = 12345;
        EVT_HANDLE session = OpenRemoteSession(L"GUARDED", login, &error);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(error, 0u);
        SetLastError(0);
        EXPECT_EQ(eventlog::EvtOpenChannelEnum(session, 0), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        eventlog::EvtClose(session);
    }
}

// The probe tells a computer that cannot list its channels from one with none.
TEST_F(RemoteLoginTest, TheProbeOpensTheEnumeration)
{
    EXPECT_EQ(ProbeChannelEnumeration(nullptr), 0u) << "this computer";
    struct {
        const wchar_t* computer;
        DWORD error;
    } const cases[] = {{L"GUARDED", ERROR_ACCESS_DENIED}, {L"NOWHERE", RPC_S_SERVER_UNAVAILABLE}};
    for (const auto& c : cases) {
        DWORD error = 12345;
        EVT_HANDLE session = OpenRemoteSession(c.computer, nullptr, &error);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(ProbeChannelEnumeration(session), c.error);
        eventlog::EvtClose(session);
    }
}

// The password of the command line: the first line of standard input, here a pipe.
TEST(ReadPasswordLine, TakesTheFirstLineOnly)
{
    const std::string longest(kPasswordChars - 1, 'p');
    const std::wstring longestWide(kPasswordChars - 1, L'p');
    const std::string tooLong(kPasswordChars, 'p');
    const std::string muchTooLong(kPasswordChars * 5, 'p');
    const PasswordLine ok = PasswordLine::Read;
    struct {
        std::string input;
        PasswordLine result;
        const wchar_t* password;
        std::string left;  // what a later reader still finds in the pipe
    } const cases[] = {
        {"secret\n", ok, L"secret", ""},
        {"secret\r\nsecond line\n", ok, L"secret", "second line\n"},
        {"no line break", ok, L"no line break", ""},
        {"\n", ok, L"", ""},                        // an empty password is a password
        {"p\xC3\xA4ss word\n", ok, L"p\xE4ss word", ""},  // UTF-8
        // Notepad's "UTF-8 with BOM" and PowerShell 5's Out-File write a mark.
        {"\xEF\xBB\xBFsecret\r\n", ok, L"secret", ""},
        {"\xEF\xBB\xBF\r\n", ok, L"", ""},
        {"x\xEF\xBB\xBFy\n", ok, L"x\xFEFFy", ""},  // only a leading one
        {longest + "\n", ok, longestWide.c_str(), ""},
        {"", PasswordLine::None, L"", ""},                          // nothing at all
        {"bad \xFF byte\n", PasswordLine::None, L"", ""},
        {tooLong + "\n", PasswordLine::TooLong, L"", ""},
        {muchTooLong + "\nnext\n", PasswordLine::TooLong, L"", "next\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 65536));
        DWORD written = 0;
        if (!c.input.empty()) {
            ASSERT_TRUE(WriteFile(writeEnd, c.input.data(), static_cast<DWORD>(c.input.size()), &written, nullptr));
        }
        CloseHandle(writeEnd);
        wchar_t password[kPasswordChars];
        wmemset(password, L'x', kPasswordChars);
        EXPECT_EQ(ReadPasswordLine(readEnd, password, kPasswordChars), c.result);
        EXPECT_STREQ(password, c.password);
        char rest[64] = {};
        DWORD read = 0;
        ReadFile(readEnd, rest, sizeof(rest) - 1, &read, nullptr);
        EXPECT_EQ(std::string(rest, read), c.left);
        CloseHandle(readEnd);
    }
    wchar_t password[4] = L"old";
    EXPECT_EQ(ReadPasswordLine(INVALID_HANDLE_VALUE, password, 4), PasswordLine::None);
    EXPECT_STREQ(password, L"");
}

}  // namespace
