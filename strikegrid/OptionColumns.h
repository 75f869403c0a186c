// The option board's column tables (names of the column ids, the order of one side and of the
// whole board) and the dialog that chooses and orders the columns of one side. The tables are
// guarded by the library's export mutex.
#pragma once
#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

namespace strikegrid {
// A UTF-8 literal as a display string.
inline wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
} // namespace strikegrid

class wxListCtrl;

// The export mutex (recursive: the thread that holds it may take it again).
void LockExports();
void UnlockExports();
struct ExportLock {
    ExportLock() { LockExports(); }
    ~ExportLock() { UnlockExports(); }
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;
};

extern std::map<int, wxString> g_mapSideColumnNames;
extern std::map<int, wxString> g_mapBoardColumnNames;
extern std::vector<int> g_vecSideColumns;
extern std::vector<int> g_vecBoardColumns;

void BuildColumnNames();
void BuildDefaultColumnOrders();
// The board's order for a side's order: the side, the strike (8), the side reversed as puts.
std::vector<int> BoardOrderFromSide(const std::vector<int>& side);

class CDlgSetOptionCols : public wxDialog {
public:
    static constexpr int kListId = 4004, kUpId = 4006, kDownId = 4007;
    explicit CDlgSetOptionCols(wxWindow* parent);

    void FillColumnList();
    void OnConfirm(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);
    void SwapRows(long a, long b);
    wxListCtrl* List() const { return m_list; }

private:
    void Move(int step);
    wxListCtrl* m_list = nullptr;
};
