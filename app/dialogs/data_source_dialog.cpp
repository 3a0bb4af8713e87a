#include "app/dialogs/data_source_dialog.h"

#include "resources/resource.h"
#include "settings/language_file.h"
#include "ui/dialog_controls.h"

namespace {

// The edit reads at most 254 characters, one less than the field holds.
constexpr int kNameReadChars = kComputerNameChars - 1;

// The edits of the remote choice, enabled only with it.
const int kRemoteControls[] = {IDC_DS_COMPUTER, IDC_DS_USER, IDC_DS_PASSWORD};

const AnchorRule kAnchors[] = {
    {IDC_DS_MODE, 0, 0, 1},
    {IDOK, 1, 1, 0},
    {IDCANCEL, 1, 1, 0},
};

}  // namespace

DataSourceDialog::DataSourceDialog() : StandardDialog(IDD_DATA_SOURCE)
{
    computerName[0] = L'\0';
    userName[0] = L'\0';
    password[0] = L'\0';
}

DataSourceDialog::~DataSourceDialog()
{
    WipePassword();
}

void DataSourceDialog::WipePassword()
{
    SecureZeroMemory(password, sizeof(password));
}

void DataSourceDialog::EnableRemoteControls()
{
    for (int control : kRemoteControls)
        EnableControl(Handle(), control, mode == DataSource::kRemote);
}

INT_PTR DataSourceDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        layout_.Apply(kAnchors, static_cast<int>(sizeof(kAnchors) / sizeof(kAnchors[0])));
        // A smaller dialog exposes nothing, so the grip's new corner is
        // not repainted by itself.
        RECT grip;
        GetClientRect(Handle(), &grip);
        grip.left = grip.right - GetSystemMetrics(SM_CXHSCROLL);
        grip.top = grip.bottom - GetSystemMetrics(SM_CYVSCROLL);
        InvalidateRect(Handle(), &grip, TRUE);
        break;
    }
    case WM_PAINT:
        layout_.PaintGrip();
        break;
    case WM_DESTROY:
        // The children still exist; the password must not stay in theirs.
        WipeEditText(GetDlgItem(Handle(), IDC_DS_PASSWORD));
        break;
    case WM_GETMINMAXINFO: {
        MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = kDataSourceMinWidth;
        limits->ptMinTrackSize.y = kDataSourceMinHeight;
        break;
    }
    default:
        break;
    }
    return StandardDialog::DialogProc(message, wParam, lParam);
}

void DataSourceDialog::ExchangeData(bool toControls)
{
    ExchangeText(Handle(), toControls, IDC_DS_COMPUTER, computerName, kNameReadChars);
    ExchangeText(Handle(), toControls, IDC_DS_USER, userName, kUserNameChars);
    ExchangeText(Handle(), toControls, IDC_DS_PASSWORD, password, kPasswordChars);
    ExchangeComboData(Handle(), toControls, IDC_DS_MODE, &mode);
}

INT_PTR DataSourceDialog::OnCommand(int notifyCode, WPARAM wParam, LPARAM lParam)
{
    if (notifyCode == 0) {
        ExchangeData(false);
        Credentials account;
        if (LOWORD(wParam) == IDOK && mode == DataSource::kRemote && userName[0] &&
            !account.Set(userName, nullptr)) {
            RefuseEditValue(Handle(), IDC_DS_USER);
            return TRUE;
        }
    } else if (notifyCode == CBN_SELCHANGE && LOWORD(wParam) == IDC_DS_MODE) {
        ExchangeData(false);
        EnableRemoteControls();
    }
    return StandardDialog::OnCommand(notifyCode, wParam, lParam);
}

INT_PTR DataSourceDialog::OnInitDialog()
{
    layout_.Capture(Handle());
    HWND combo = GetDlgItem(Handle(), IDC_DS_MODE);
    AddComboItem(combo, Text(IDS_SOURCE_LOCAL), DataSource::kLocal);
    AddComboItem(combo, Text(IDS_SOURCE_REMOTE), DataSource::kRemote);
    EnableRemoteControls();
    SendDlgItemMessageW(Handle(), IDC_DS_USER, EM_LIMITTEXT, kUserNameChars - 1, 0);
    SendDlgItemMessageW(Handle(), IDC_DS_PASSWORD, EM_LIMITTEXT, kPasswordChars - 1, 0);
    SetFocus(askPassword ? GetDlgItem(Handle(), IDC_DS_PASSWORD) : combo);
    return StandardDialog::OnInitDialog();
}
