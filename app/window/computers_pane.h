// The computers pane of a list of several computers: one row per computer
// with its state and counts, above the channel list. Picking computers in it
// narrows the channel list to theirs.
#pragma once

#include <windows.h>
#include <commctrl.h>

class FleetList;

// The pane's columns.
enum ComputerPaneColumn {
    kPaneName = 0,
    kPaneState = 1,
    kPaneChannels = 2,
    kPaneAtRisk = 3,
    kPaneDiffers = 4,
    kPaneReadAt = 5,
    kPaneColumnCount = 6,
};

// The text of a computer's State cell: "reading", "read", or the error that
// stopped it ("Error 1722: The RPC server is unavailable.").
void ComputerStateText(int state, DWORD error, wchar_t* out, int size);

// The order of two computers under a pane column (-1, 0, 1); ties go by name.
int CompareComputers(const FleetList& fleet, int a, int b, int column);

class ComputersPane {
public:
    // Creates the list view (control id IDC_COMPUTER_LIST), hidden.
    void Create(HWND parent, int dpi);
    HWND Handle() const { return list_; }
    void ApplyDpi(int dpi);
    void SetFont(HFONT font);

    // One row per computer not removed, sorted, the picked ones selected.
    void Fill(const FleetList& fleet);
    // The row of one computer brought up to date, and the rows sorted again.
    void UpdateComputer(const FleetList& fleet, int computer);
    // Every row's texts again (a baseline loaded, the risk span changed).
    void UpdateAll(const FleetList& fleet);
    // A header click: by that column, again the other way round.
    void SortBy(const FleetList& fleet, int column);
    // The selected rows become the fleet's picked computers. True when that
    // changed which computers are picked.
    bool ReadSelection(FleetList& fleet) const;
    // The computer of each selected row, in row order; how many (at most capacity).
    int SelectedComputers(int* computers, int capacity) const;
    // Warning colours for failed computers and those with logs at risk.
    LRESULT HandleCustomDraw(const FleetList& fleet, NMLVCUSTOMDRAW* draw) const;
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return descending_; }

private:
    void SetRowTexts(const FleetList& fleet, int row, int computer);
    void Sort(const FleetList& fleet);

    HWND list_ = nullptr;
    int dpi_ = 96;
    int sortColumn_ = kPaneName;
    bool descending_ = false;
};
