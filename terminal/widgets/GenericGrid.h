// A grid that behaves towards its owner like the extended list control: whole-row selection,
// the list control's events, check-box columns, alternating row colours and label sorting.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <wx/grid.h>

#include "terminal/widgets/list/ExtListItem.h"

// Trimmed of blanks: only '-' and decimal digits (the empty text too); no byte of 0x80 or above.
bool IsNumericCellText(const std::string& text);
// The rows in their sorted order (stable): numbers by value, texts without regard to ASCII letter
// case and byte-wise otherwise; descending reverses the comparison.
std::vector<int> GridSortOrder(const std::vector<std::string>& texts, bool numeric, bool ascending);

class wxGenericGrid : public wxGrid {
public:
    wxGenericGrid();

    bool IsItemChecked(int row) const;
    void SetItemChecked(int row, bool checked);
    long GetItemData(int row) const;
    void SetItemData(int row, long data);
    long GetItemState(int row) const;
    int GetColumnKind(int col) const;
    void SetColumnKind(int col, int kind);
    bool SelectItem(int row);
    bool SortByColumn(int col, bool ascending);
    bool FillListItem(wxExtListItem& item);
    bool SendListEvent(wxEventType type, int row);
    int GetSortColumn() const { return m_sortCol; }
    bool IsNextSortAscending() const { return m_nextAscending; }

    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    void DrawColLabel(wxDC& dc, int col) override;

    // The check-box cells' renderers, values and colours as the paint sets them.
    void UpdateCheckCells();

    void OnPaint(wxPaintEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnRightClick(wxGridEvent& event);
    void OnCellLeftDClick(wxGridEvent& event);
    void OnLabelLeftClick(wxGridEvent& event);
    void OnCellChange(wxGridEvent& event);
    void OnKeyDown(wxKeyEvent& event);

private:
    void BindEvents();
    void SelectWholeRow(int row);
    template <class T>
    static void MoveWithRows(std::map<int, T>& map, const std::vector<int>& order);

    std::map<int, long> m_itemData;
    std::map<int, long> m_itemStates;
    std::map<int, bool> m_checks;
    std::map<int, int> m_columnKinds;
    bool m_nextAscending = true;
    int m_sortCol = -1;
    bool m_eventsBound = false;

    wxDECLARE_DYNAMIC_CLASS(wxGenericGrid);
};
