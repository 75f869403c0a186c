/*
 * Keeps the column names and column orders of the option board and runs the dialog that changes
 * the order. The load step fills the tables once; the dialog then works on copies in its list
 * control and writes back when the user confirms. The order of the whole board is derived from the
 * order of one side through BoardOrderFromSide, so the two orders have to be replaced together.
 * Shared tables are read and written under ExportLock, held just long enough to copy.
 */
#include "strikegrid/OptionColumns.h"

#include <algorithm>
#include <mutex>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

std::map<int, wxString> g_mapSideColumnNames;
std::map<int, wxString> g_mapBoardColumnNames;
std::vector<int> g_vecSideColumns;
std::vector<int> g_vecBoardColumns;

namespace {

std::recursive_mutex& ExportMutex()
{
    // A local static is built on first use, so the lock works during library loading, whatever the
    // order in which source files are initialised. It has to be recursive: CreateTWnd holds it
    // while the new panel takes it again to copy the tables.
    static std::recursive_mutex mutex;
    return mutex;
}

using strikegrid::U;

} // namespace

void LockExports() { ExportMutex().lock(); }
void UnlockExports() { ExportMutex().unlock(); }

// Gives each side column two ids on the board: its own for the call side and the id plus 100 for
// the put side, so 2 and 102 are both the bid price. The strike belongs to neither side and has id
// 8 in the board table only.
void BuildColumnNames()
{
    ExportLock lock;
    const std::pair<int, const char*> side[] = {{1, "最新价"}, {2, "买价"}, {3, "卖价"},
                                                {4, "现量"},   {5, "成交量"}, {6, "K线"}};
    g_mapSideColumnNames.clear();
    g_mapBoardColumnNames.clear();
    for (const auto& c : side) {
        g_mapSideColumnNames[c.first] = U(c.second);
        g_mapBoardColumnNames[c.first] = U(c.second);
        g_mapBoardColumnNames[c.first + 100] = U(c.second);
    }
    g_mapBoardColumnNames[8] = U("行权价");
}

// Mirrors the side around the strike. {2, 3, 1, 4, 5} becomes {2, 3, 1, 4, 5, 8, 105, 104, 101,
// 103, 102}. An empty side gives a board with just the strike column.
std::vector<int> BoardOrderFromSide(const std::vector<int>& side)
{
    std::vector<int> board = side;
    board.push_back(8);
    for (auto it = side.rbegin(); it != side.rend(); ++it) board.push_back(*it + 100);
    return board;
}

void BuildDefaultColumnOrders()
{
    ExportLock lock;
    // Id 6, the K-line column, has a name but is not in the default order, so the dialog lists it
    // unchecked.
    g_vecSideColumns = {2, 3, 1, 4, 5};
    g_vecBoardColumns = BoardOrderFromSide(g_vecSideColumns);
}

namespace {

// The library's load step: the tables are built when it is loaded, after their definitions above.
const bool g_tablesBuilt = [] {
    BuildColumnNames();
    BuildDefaultColumnOrders();
    return true;
}();

} // namespace

CDlgSetOptionCols::CDlgSetOptionCols(wxWindow* parent)
    : wxDialog(parent, 4006, U("表格列设置"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    m_list = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(130, 170),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    // Check boxes must be enabled before FillColumnList sets them. The narrow first column has no
    // title and holds just the box.
    m_list->EnableCheckBoxes(true);
    m_list->AppendColumn("", wxLIST_FORMAT_LEFT, 20);
    m_list->AppendColumn(U("列名"), wxLIST_FORMAT_LEFT, 81);
    auto* up = new wxButton(this, kUpId, U("↑"), wxDefaultPosition, wxSize(32, -1));
    auto* down = new wxButton(this, kDownId, U("↓"), wxDefaultPosition, wxSize(32, -1));
    auto* ok = new wxButton(this, wxID_OK, U("确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, U("取消"));
    ok->SetDefault();
    auto* moves = new wxBoxSizer(wxVERTICAL);
    moves->Add(up, 0, wxBOTTOM, 6);
    moves->Add(down);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_list, 1, wxEXPAND | wxALL, 6);
    top->Add(moves, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(cancel);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND);
    all->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(all);
    Bind(wxEVT_BUTTON, &CDlgSetOptionCols::OnConfirm, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgSetOptionCols::OnMoveUp, this, kUpId);
    Bind(wxEVT_BUTTON, &CDlgSetOptionCols::OnMoveDown, this, kDownId);
    CentreOnParent();
    FillColumnList();
}

// Lists the chosen columns first, checked and in their order, then the remaining names unchecked
// by ascending id. With the defaults the rows are 2, 3, 1, 4, 5 and then 6. The copies let the
// control be filled without holding the lock.
void CDlgSetOptionCols::FillColumnList()
{
    std::vector<int> side;
    std::map<int, wxString> names;
    {
        ExportLock lock;
        side = g_vecSideColumns;
        names = g_mapSideColumnNames;
    }
    m_list->DeleteAllItems();
    auto add = [this](int id, const wxString& name, bool checked) {
        const long row = m_list->InsertItem(m_list->GetItemCount(), "");
        m_list->SetItem(row, 1, name);
        // The row carries its column id as item data; OnConfirm reads the ids back from there, not
        // from the text.
        m_list->SetItemData(row, id);
        m_list->CheckItem(row, checked);
    };
    for (int id : side)
        if (names.count(id)) add(id, names[id], true);
    for (const auto& entry : names)
        if (std::find(side.begin(), side.end(), entry.first) == side.end()) add(entry.first, entry.second, false);
}

// Exchanges the contents of two rows and leaves the rows in place. Check mark, id and name are
// read from both before the first write, and the three must travel together. The selection is left
// to Move.
void CDlgSetOptionCols::SwapRows(long a, long b)
{
    const bool checkA = m_list->IsItemChecked(a), checkB = m_list->IsItemChecked(b);
    const long dataA = long(m_list->GetItemData(a)), dataB = long(m_list->GetItemData(b));
    const wxString textA = m_list->GetItemText(a, 1), textB = m_list->GetItemText(b, 1);
    m_list->CheckItem(a, checkB);
    m_list->CheckItem(b, checkA);
    m_list->SetItemData(a, dataB);
    m_list->SetItemData(b, dataA);
    m_list->SetItem(a, 1, textB);
    m_list->SetItem(b, 1, textA);
}

void CDlgSetOptionCols::Move(int step)
{
    const long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (i < 0) {
        wxMessageBox(U("请选择一行"), GetTitle(), wxOK, this);
        return;
    }
    const long j = i + step;
    // The first row cannot go up nor the last one down; the press is ignored.
    if (j < 0 || j >= m_list->GetItemCount()) return;
    SwapRows(i, j);
    // The highlight follows the moved column, so pressing the same button again carries it
    // further.
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->SetItemState(j, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void CDlgSetOptionCols::OnMoveUp(wxCommandEvent&) { Move(-1); }
void CDlgSetOptionCols::OnMoveDown(wxCommandEvent&) { Move(1); }

// Row order becomes column order, and unchecked rows drop out. The board order is computed before
// the lock is taken, so both vectors are replaced in one locked step and no reader holding the
// lock sees a new side with an old board.
void CDlgSetOptionCols::OnConfirm(wxCommandEvent&)
{
    std::vector<int> side;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->IsItemChecked(row) && m_list->GetItemData(row) != 0) side.push_back(int(m_list->GetItemData(row)));
    const std::vector<int> board = BoardOrderFromSide(side);
    {
        ExportLock lock;
        g_vecSideColumns = side;
        g_vecBoardColumns = board;
    }
    // EndModal is valid only for a dialog shown with ShowModal; otherwise just the return code is
    // stored.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
