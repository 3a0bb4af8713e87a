/*
 * Lets the user pick this computer, one remote computer or a list of computers, with an optional
 * other account for remote use. ExchangeData moves the name, user, password and mode to or from
 * the controls; the list box is filled separately from computers or from a file. On OK, OnCommand
 * checks the user name, and in the several-computers mode AcceptComputerList parses the list,
 * checks that it fits and only then replaces computers. The password is wiped from the member by
 * WipePassword or the destructor, and from the edit control on WM_DESTROY.
 */
#include "app/dialogs/data_source_dialog.h"

#include <stdio.h>

#include "app/shell/file_dialog.h"
#include "channels/channel_text.h"
#include "channels/computer_list.h"
#include "resources/resource.h"
#include "settings/language_file.h"
#include "ui/dialog_controls.h"
#include "util/errors.h"

namespace {

// The edit reads at most 254 characters, one less than the field holds.
constexpr int kNameReadChars = kComputerNameChars - 1;

// The controls of each remote choice, enabled only with it; the account's
// serve both.
const int kOneComputerControls[] = {IDC_DS_COMPUTER};
// The list box and its Load from File button.
const int kSeveralControls[] = {IDC_DS_LIST, IDC_DS_LOAD_FILE};
// The user and password boxes.
const int kAccountControls[] = {IDC_DS_USER, IDC_DS_PASSWORD};

// Shown by LoadFromFileCommand's file dialog.
const FileFilter kComputerListFilters[] = {
    {IDS_COMPUTER_LIST_FILTER, L"*.txt"},
    {IDS_ALL_FILES_FILTER, L"*.*"},
};

// A box's text: a path and an error text fit.
constexpr int kMessageChars = 2048;

// As in the single-computer dialog, applied on each WM_SIZE from positions captured in
// OnInitDialog.
const AnchorRule kAnchors[] = {
    {IDC_DS_MODE, 0, 0, 1},
    {IDC_DS_LIST_LABEL, 0, 0, 1},
    {IDC_DS_LIST, 0, 0, 1},
    {IDC_DS_LOAD_FILE, 1, 0, 0},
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
    // SecureZeroMemory clears the password even though the buffer is not read again.
    SecureZeroMemory(password, sizeof(password));
}

// For example, with kSeveral the name box is disabled, the list and Load button are enabled, and
// the account boxes are enabled because they serve both remote modes.
void DataSourceDialog::EnableRemoteControls()
{
    for (int control : kOneComputerControls)
        EnableControl(Handle(), control, mode == DataSource::kRemote);
    for (int control : kSeveralControls)
        EnableControl(Handle(), control, mode == DataSource::kSeveral);
    for (int control : kAccountControls)
        EnableControl(Handle(), control, mode == DataSource::kRemote || mode == DataSource::kSeveral);
}

void DataSourceDialog::RefuseComputerList(const wchar_t* message)
{
    wchar_t caption[128];
    // The box takes the dialog's own title as its caption.
    GetWindowTextW(Handle(), caption, 128);
    MessageBoxW(Handle(), message, caption, MB_OK | MB_ICONWARNING);
    FocusControl(Handle(), IDC_DS_LIST);
}

bool DataSourceDialog::LoadComputerFile(const wchar_t* path)
{
    StringList names;
    int found = 0;
    const DWORD error = ReadComputerList(path, &names, &found);
    wchar_t message[kMessageChars];
    if (error != 0) {
        wchar_t errorText[kErrorTextChars];
        FormatErrorOnOneLine(error, errorText, kErrorTextChars);
        // _snwprintf leaves no terminator when it truncates, so one is written after the branches.
        _snwprintf(message, kMessageChars - 1, Text(IDS_COMPUTER_LIST_UNREADABLE), path, errorText);
    } else if (found == 0) {
        _snwprintf(message, kMessageChars - 1, Text(IDS_COMPUTER_LIST_EMPTY), path);
    } else {
        StringBuffer lines;
        if (ComputerNamesAsLines(names, &lines)) {
            SetDlgItemTextW(Handle(), IDC_DS_LIST, lines.Value());
            return true;
        }
        // Reached only when the names were read but could not be joined into lines.
        FormatErrorOnOneLine(ERROR_NOT_ENOUGH_MEMORY, message, kMessageChars);
    }
    message[kMessageChars - 1] = L'\0';
    RefuseComputerList(message);
    return false;
}

void DataSourceDialog::LoadFromFileCommand()
{
    FileDialogRequest request = {false, kComputerListFilters, 2, 1, Text(IDS_LOAD_COMPUTERS_TITLE), L"txt"};
    wchar_t path[MAX_PATH] = {};
    if (ChooseFile(Handle(), &request, path))
        LoadComputerFile(path);
}

bool DataSourceDialog::AcceptComputerList()
{
    HWND box = GetDlgItem(Handle(), IDC_DS_LIST);
    StringBuffer text;
    const int length = GetWindowTextLengthW(box);
    // One extra character for the terminator that GetWindowTextW writes.
    if (!text.Reserve(length + 1)) {
        ShowErrorBox(Handle(), ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The reserved storage is filled in place through the buffer's value pointer.
    GetWindowTextW(box, const_cast<wchar_t*>(text.Value()), length + 1);
    StringList names;
    if (const DWORD error = ParseComputerNames(text.Value(), &names)) {
        ShowErrorBox(Handle(), error);
        return false;
    }
    if (names.Count() == 0) {
        RefuseComputerList(Text(IDS_COMPUTER_LIST_NONE));
        return false;
    }
    // The settings keep the names joined by commas, in a record of fixed size.
    wchar_t joined[kComputerListChars];
    // Checked before computers is touched, so a list that does not fit leaves the stored list
    // unchanged; the message gives the most characters the settings can hold.
    if (!JoinComputerNames(names, joined, kComputerListChars)) {
        wchar_t most[32];
        wchar_t message[kMessageChars];
        FormatGroupedNumber(kComputerListChars - 1, most, 32);
        _snwprintf(message, kMessageChars - 1, Text(IDS_COMPUTER_LIST_TOO_LONG), most);
        message[kMessageChars - 1] = L'\0';
        RefuseComputerList(message);
        return false;
    }
    // Any earlier list is replaced.
    computers.Clear();
    for (int i = 0; i < names.Count(); ++i) {
        if (computers.Add(names.Get(i)) < 0) {
            ShowErrorBox(Handle(), ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
    }
    return true;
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
    // Handled before the general case and without the base, so the dialog stays open.
    if (notifyCode == BN_CLICKED && LOWORD(wParam) == IDC_DS_LOAD_FILE) {
        LoadFromFileCommand();
        return TRUE;
    }
    if (notifyCode == 0) {
        ExchangeData(false);
        Credentials account;
        const bool remote = mode == DataSource::kRemote || mode == DataSource::kSeveral;
        // A user name is checked only when a remote mode is chosen and the name is not empty;
        // Credentials::Set decides whether the name has a usable form.
        if (LOWORD(wParam) == IDOK && remote && userName[0] && !account.Set(userName, nullptr)) {
            RefuseEditValue(Handle(), IDC_DS_USER);
            return TRUE;
        }
        // Several computers need a list that parses, is not empty and fits; otherwise the dialog
        // stays open.
        if (LOWORD(wParam) == IDOK && mode == DataSource::kSeveral && !AcceptComputerList())
            return TRUE;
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
    AddComboItem(combo, Text(IDS_SOURCE_SEVERAL), DataSource::kSeveral);
    StringBuffer lines;
    // Shows the computers the caller passed in, one per line.
    if (ComputerNamesAsLines(computers, &lines))
        SetDlgItemTextW(Handle(), IDC_DS_LIST, lines.Value());
    EnableRemoteControls();
    SendDlgItemMessageW(Handle(), IDC_DS_USER, EM_LIMITTEXT, kUserNameChars - 1, 0);
    SendDlgItemMessageW(Handle(), IDC_DS_PASSWORD, EM_LIMITTEXT, kPasswordChars - 1, 0);
    // A pasted inventory may be longer than an edit's first limit; OK checks
    // what the settings can keep.
    SendDlgItemMessageW(Handle(), IDC_DS_LIST, EM_LIMITTEXT, 0, 0);
    // The focus starts in the password box when the caller is asking for a saved account's
    // password.
    SetFocus(askPassword ? GetDlgItem(Handle(), IDC_DS_PASSWORD) : combo);
    return StandardDialog::OnInitDialog();
}
