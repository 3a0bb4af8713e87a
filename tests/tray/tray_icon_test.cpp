// The requests the notification-area icon makes of the shell.
#include "app/window/tray_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Request {
    DWORD message;
    DWORD size;
    HWND window;
    UINT id;
    UINT flags;
    UINT callback;
    HICON icon;
    std::wstring tip;
};

std::vector<Request> requests;
BOOL shellAnswer = TRUE;

BOOL WINAPI Record(DWORD message, NOTIFYICONDATAW* data)
{
    requests.push_back({message, data->cbSize, data->hWnd, data->uID, data->uFlags, data->uCallbackMessage,
                        data->hIcon, data->szTip});
    return shellAnswer;
}

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        requests.clear();
        shellAnswer = TRUE;
        tray_.SetNotifyFunction(Record);
        tray_.Attach(window_, 1054, nullptr);
    }

    HWND window_ = reinterpret_cast<HWND>(0x1234);
    HICON icon_ = reinterpret_cast<HICON>(0x5678);
    TrayIconHolder tray_;
};

TEST_F(TrayIconTest, AddTipChangeAndRemove)
{
    tray_.AddOrUpdate(icon_);
    tray_.SetTip(L"Tallowmere");
    tray_.AddOrUpdate(icon_);
    EXPECT_TRUE(tray_.IsAdded());
    tray_.Remove();
    EXPECT_FALSE(tray_.IsAdded());

    ASSERT_EQ(4u, requests.size());
    for (const Request& r : requests) {
        EXPECT_EQ(sizeof(NOTIFYICONDATAW), r.size);
        EXPECT_EQ(window_, r.window);
        EXPECT_EQ(0u, r.id);
    }
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), requests[0].message);
    EXPECT_EQ(static_cast<UINT>(NIF_ICON | NIF_MESSAGE), requests[0].flags);
    EXPECT_EQ(1054u, requests[0].callback);
    EXPECT_EQ(icon_, requests[0].icon);
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), requests[1].message);
    EXPECT_EQ(static_cast<UINT>(NIF_TIP), requests[1].flags);
    EXPECT_EQ(L"Tallowmere", requests[1].tip);
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), requests[2].message);
    EXPECT_EQ(static_cast<UINT>(NIF_ICON), requests[2].flags);
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), requests[3].message);
}

TEST_F(TrayIconTest, NothingToChangeOrRemoveBeforeTheAdd)
{
    tray_.SetTip(L"Tallowmere");
    tray_.Remove();
    EXPECT_TRUE(requests.empty());
}

TEST_F(TrayIconTest, RefusedAddStillCountsAsAdded)
{
    shellAnswer = FALSE;
    tray_.AddOrUpdate(icon_);
    EXPECT_TRUE(tray_.IsAdded());
    tray_.Remove();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), requests[1].message);
}

TEST_F(TrayIconTest, LongTipIsCutAndTerminated)
{
    tray_.AddOrUpdate(icon_);
    const std::wstring longTip(300, L'x');
    tray_.SetTip(longTip.c_str());
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(127u, requests[1].tip.size());
}

TEST(TrayIconLifetime, RemovedWhenTheHolderGoes)
{
    requests.clear();
    shellAnswer = TRUE;
    {
        TrayIconHolder tray;
        tray.SetNotifyFunction(Record);
        tray.Attach(reinterpret_cast<HWND>(0x1234), 1054, nullptr);
        tray.AddOrUpdate(nullptr);
    }
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), requests[1].message);
}

}  // namespace
