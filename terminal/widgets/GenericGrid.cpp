/*
 * Makes a wxGrid behave like a list control: whole-row selection, check columns, sorting by a
 * click on a column label, and list-style events sent to the window's handler. Item data, check
 * marks and item states live in maps keyed by row index, so a sort must rearrange them together
 * with the cell contents. Check marks are held in m_checks and copied into the cells on paint,
 * which makes the map, not the cell text, the source of truth. Label clicks share m_sortCol and
 * m_nextAscending with the label drawing.
 */
#include "terminal/widgets/GenericGrid.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dc.h>
#include <wx/renderer.h>

#include "terminal/util/gui/GbkText.h"

// Lets wxWidgets create the grid by class name, which requires the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(wxGenericGrid, wxGrid);

namespace {

std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// The whole text must parse, otherwise the value is 0: "12" gives 12, while "12a", "-" and an
// empty text give 0.
double WholeNumber(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end && *end == '\0' ? v : 0;
}

// Compares bytes as unsigned and folds ASCII letters only. When one text is the start of the
// other, the shorter comes first: "ab" before "ABC".
int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const wxColour kOddRow(255, 255, 245), kEvenRow(240, 240, 240);

} // namespace

// Accepts digits and minus signs with blanks around them. "12.5" is not numeric because of the
// point, and an empty text is, since the loop finds nothing to reject.
bool IsNumericCellText(const std::string& text) {
    for (char c : TrimBlanks(text)) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (c != '-' && (c < '0' || c > '9')) return false;
    }
    return true;
}

// Element n of the result is the old row that belongs at position n. Sorting "10", "9", "x"
// numerically upwards compares 10, 9 and 0 and returns 2, 1, 0.
std::vector<int> GridSortOrder(const std::vector<std::string>& texts, bool numeric, bool ascending) {
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::vector<double> numbers;
    if (numeric)
        for (const std::string& t : texts) numbers.push_back(WholeNumber(t));
    auto compare = [&](int a, int b) {
        if (numeric) return numbers[a] < numbers[b] ? -1 : (numbers[b] < numbers[a] ? 1 : 0);
        return CompareNoCase(texts[a], texts[b]);
    };
    // Descending swaps the arguments instead of negating the result, so equal texts still compare
    // as not less. That is the strict ordering stable_sort needs, and it keeps tied rows in their
    // former order in both directions.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ascending ? compare(a, b) < 0 : compare(b, a) < 0; });
    return order;
}

wxGenericGrid::wxGenericGrid() { BindEvents(); }

void wxGenericGrid::BindEvents() {
    // Binding again would register the handlers twice, so a repeated call does nothing.
    if (m_eventsBound) return;
    m_eventsBound = true;
    Bind(wxEVT_PAINT, &wxGenericGrid::OnPaint, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &wxGenericGrid::OnCellLeftClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &wxGenericGrid::OnRightClick, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &wxGenericGrid::OnRightClick, this);
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &wxGenericGrid::OnCellLeftDClick, this);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &wxGenericGrid::OnLabelLeftClick, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &wxGenericGrid::OnCellChange, this);
    Bind(wxEVT_KEY_DOWN, &wxGenericGrid::OnKeyDown, this);
}

// --- row and column state

bool wxGenericGrid::IsItemChecked(int row) const {
    // Looks up with find, because operator[] would insert an entry for a row that was merely asked
    // about. A row without an entry is unchecked.
    auto it = m_checks.find(row);
    return it != m_checks.end() && it->second;
}
void wxGenericGrid::SetItemChecked(int row, bool checked) { m_checks[row] = checked; }
long wxGenericGrid::GetItemData(int row) const {
    auto it = m_itemData.find(row);
    return it == m_itemData.end() ? 0 : it->second;
}
void wxGenericGrid::SetItemData(int row, long data) { m_itemData[row] = data; }
long wxGenericGrid::GetItemState(int row) const {
    auto it = m_itemStates.find(row);
    return it == m_itemStates.end() ? 0 : it->second;
}
int wxGenericGrid::GetColumnKind(int col) const {
    auto it = m_columnKinds.find(col);
    // -1 means that no kind was set for the column.
    return it == m_columnKinds.end() ? -1 : it->second;
}
void wxGenericGrid::SetColumnKind(int col, int kind) { m_columnKinds[col] = kind; }

void wxGenericGrid::SelectWholeRow(int row) {
    // Without columns the right edge of the block would be -1.
    if (GetNumberCols() > 0) SelectBlock(row, 0, row, GetNumberCols() - 1, false);
}

bool wxGenericGrid::SelectItem(int row) {
    if (row < 0 || row >= GetNumberRows()) return false;
    // Clearing first leaves a single row marked as focused and selected. A row out of range
    // returns above and keeps the previous marking.
    m_itemStates.clear();
    m_itemStates[row] = wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED;
    SelectRow(row, false);
    return true;
}

// For a cell outside the grid it returns false and leaves the item as the caller set it.
bool wxGenericGrid::FillListItem(wxExtListItem& item) {
    const int row = static_cast<int>(item.m_itemId), col = item.m_col;
    if (row < 0 || row >= GetNumberRows() || col < 0 || col >= GetNumberCols()) return false;
    item.SetText(GetCellValue(row, col));
    item.SetData(GetItemData(row));
    item.SetTextColour(GetCellTextColour(row, col));
    return true;
}

// Handlers run before this returns; the result is false when one of them vetoes the event. The
// column is reported as 0 whichever cell was clicked.
bool wxGenericGrid::SendListEvent(wxEventType type, int row) {
    wxExtListEvent ev(type, GetId());
    ev.SetEventObject(this);
    ev.m_itemIndex = row;
    ev.m_col = 0;
    ev.m_pointDrag = GetPosition();
    ev.m_item.m_itemId = row;
    ev.m_item.m_col = 0;
    FillListItem(ev.m_item);
    GetEventHandler()->ProcessEvent(ev);
    return ev.IsAllowed();
}

// --- sorting

template <class T>
void wxGenericGrid::MoveWithRows(std::map<int, T>& map, const std::vector<int>& order) {
    // Built in a second map, since moving entries in place would overwrite ones still to be moved.
    // With order 2, 0, 1 the entry of old row 2 lands under key 0, and a row without an entry
    // stays without one.
    std::map<int, T> moved;
    for (size_t n = 0; n < order.size(); ++n) {
        auto it = map.find(order[n]);
        if (it != map.end()) moved[static_cast<int>(n)] = it->second;
    }
    // Entries beyond the rows stay where they are.
    for (const auto& e : map)
        if (e.first < 0 || e.first >= static_cast<int>(order.size())) moved[e.first] = e.second;
    map.swap(moved);
}

bool wxGenericGrid::SortByColumn(int col, bool ascending) {
    const int rows = GetNumberRows(), cols = GetNumberCols();
    if (col < 0 || col >= cols || rows <= 0) return false;
    // The first row alone decides whether the column is compared as numbers or as text.
    const bool numeric = IsNumericCellText(qm::WxToGbk(GetCellValue(0, col)));
    std::vector<std::string> keys;
    // Texts and text colours of all rows are copied before the first write, because the sorted
    // rows are written over the same cells.
    std::vector<std::vector<wxString>> texts(static_cast<size_t>(rows));
    std::vector<std::vector<wxColour>> colours(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            texts[r].push_back(GetCellValue(r, c));
            colours[r].push_back(GetCellTextColour(r, c));
        }
        keys.push_back(qm::WxToGbk(texts[r][static_cast<size_t>(col)]));
    }
    const std::vector<int> order = GridSortOrder(keys, numeric, ascending);
    // Holds back repainting until the rows are in place.
    BeginBatch();
    for (int n = 0; n < rows; ++n)
        for (int c = 0; c < cols; ++c) {
            SetCellValue(n, c, texts[order[n]][static_cast<size_t>(c)]);
            SetCellTextColour(n, c, colours[order[n]][static_cast<size_t>(c)]);
        }
    EndBatch();
    // These maps are keyed by row index; without the same reordering, data would stay at the old
    // position and belong to a different row.
    MoveWithRows(m_itemData, order);
    // The check marks and the states go with their rows too.
    MoveWithRows(m_checks, order);
    MoveWithRows(m_itemStates, order);
    return true;
}

// --- window operations

bool wxGenericGrid::SetBackgroundColour(const wxColour& colour) {
    // Colours the cells that exist now; rows added later do not take this colour.
    for (int r = 0; r < GetNumberRows(); ++r)
        for (int c = 0; c < GetNumberCols(); ++c) SetCellBackgroundColour(r, c, colour);
    return true;
}

bool wxGenericGrid::SetForegroundColour(const wxColour& colour) {
    // Replaces text colours set on individual cells.
    for (int r = 0; r < GetNumberRows(); ++r)
        for (int c = 0; c < GetNumberCols(); ++c) SetCellTextColour(r, c, colour);
    return true;
}

bool wxGenericGrid::SetFont(const wxFont& font) {
    for (int r = 0; r < GetNumberRows(); ++r)
        for (int c = 0; c < GetNumberCols(); ++c) SetCellFont(r, c, font);
    return true;
}

void wxGenericGrid::Refresh(bool eraseBackground, const wxRect* rect) {
    if (!rect) {
        wxGrid::Refresh(eraseBackground, nullptr);
        return;
    }
    // The rectangle is in the parent's coordinates.
    wxRect part = *rect;
    // GetRect is in the parent's coordinates too, so the clipping comes before the shift. For a
    // grid at (10,20) sized 100 by 100, a rectangle at (0,0) of 50 by 50 is clipped to (10,20)
    // with 40 by 30, then moved to (0,0).
    part.Intersect(GetRect());
    if (part.IsEmpty()) return;
    part.Offset(-GetPosition());
    wxGrid::Refresh(eraseBackground, &part);
}

void wxGenericGrid::DrawColLabel(wxDC& dc, int col) {
    wxGrid::DrawColLabel(dc, col);
    if (m_sortCol < 0 || col != m_sortCol || m_sortCol >= GetNumberCols()) return;
    const wxRect rect(GetColLeft(m_sortCol), 0, GetColWidth(m_sortCol), GetColLabelSize() - 1);
    wxHeaderButtonParams params;
    params.m_labelText = GetColLabelValue(m_sortCol);
    // Draws over the plain label. The flag holds the direction for the next click, because
    // OnLabelLeftClick flips it after sorting.
    wxRendererNative::Get().DrawHeaderButton(GetGridColLabelWindow(), dc, rect, wxCONTROL_CURRENT,
                                             m_nextAscending ? wxHDR_SORT_ICON_UP : wxHDR_SORT_ICON_DOWN, &params);
}

void wxGenericGrid::UpdateCheckCells() {
    for (const auto& kind : m_columnKinds) {
        const int col = kind.first;
        // Kind 2 marks a check column. Kinds may be set for columns the grid does not have, hence
        // the range test.
        if (kind.second != 2 || col < 0 || col >= GetNumberCols()) continue;
        SetColFormatBool(col);
        for (int r = 0; r < GetNumberRows(); ++r) {
            // The getters hand out a counted reference, released by DecRef below once the type has
            // been tested; the setters take over the new object.
            wxGridCellRenderer* renderer = GetCellRenderer(r, col);
            if (!dynamic_cast<wxGridCellBoolRenderer*>(renderer)) SetCellRenderer(r, col, new wxGridCellBoolRenderer);
            if (renderer) renderer->DecRef();
            wxGridCellEditor* editor = GetCellEditor(r, col);
            if (!dynamic_cast<wxGridCellBoolEditor*>(editor)) SetCellEditor(r, col, new wxGridCellBoolEditor);
            if (editor) editor->DecRef();
            const wxString value = IsItemChecked(r) ? "1" : "0";
            // Written only on a difference, since this runs during paint and setting a value can
            // request another repaint.
            if (GetCellValue(r, col) != value) SetCellValue(r, col, value);
            const wxColour& colour = r % 2 ? kOddRow : kEvenRow;
            if (GetCellBackgroundColour(r, col) != colour) SetCellBackgroundColour(r, col, colour);
            // The column to the left of a check column gets the same row banding.
            if (col > 0 && GetCellBackgroundColour(r, col - 1) != colour) SetCellBackgroundColour(r, col - 1, colour);
        }
    }
}

// --- events

void wxGenericGrid::OnPaint(wxPaintEvent& event) {
    // Must precede Skip, so the default painting finds the cells up to date.
    UpdateCheckCells();
    event.Skip();
}

void wxGenericGrid::OnCellLeftClick(wxGridEvent& event) {
    const int row = event.GetRow(), col = event.GetCol();
    const int kind = GetColumnKind(col);
    // A click with Control held leaves the selection alone and sends no event, but still toggles a
    // check column.
    if (!event.ControlDown()) {
        SelectRow(row, false);
        SendListEvent(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, row);
    }
    if (kind == 2) {
        // The selection event has already gone out, so its handlers saw the previous check mark.
        // Returning without Skip keeps the grid's default click handling from following.
        SetItemChecked(row, !IsItemChecked(row));
        SetColFormatBool(col);
        Refresh(true);
        return;
    }
    event.Skip();
}

void wxGenericGrid::OnRightClick(wxGridEvent& event) {
    const int row = event.GetRow(), col = event.GetCol();
    // Label clicks arrive with -1 for the row or the column. The range tests skip the selection
    // then, but the menu request is still sent.
    const bool rowIn = row >= 0 && row < GetNumberRows();
    if (rowIn) SelectWholeRow(row);
    if (rowIn && col >= 0 && col < GetNumberCols()) {
        MakeCellVisible(row, col);
        SetGridCursor(row, col);
    }
    SelectItem(row);
    const bool onCell = event.GetEventType() == wxEVT_GRID_CELL_RIGHT_CLICK;
    // The id tells the handler where the click was: 1 on a cell, 0 on a label.
    wxContextMenuEvent menu(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, onCell ? 1 : 0, wxDefaultPosition);
    menu.SetEventObject(this);
    GetEventHandler()->ProcessEvent(menu);
    event.Skip();
}

void wxGenericGrid::OnCellLeftDClick(wxGridEvent& event) {
    const int row = event.GetRow(), col = event.GetCol();
    wxExtListEvent ev(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, GetId());
    ev.SetEventObject(this);
    ev.m_itemIndex = row;
    // Reports the column actually clicked, unlike SendListEvent. The grid event is not skipped, so
    // the default double-click action does not follow.
    ev.m_col = col;
    ev.m_pointDrag = GetPosition();
    ev.m_item.m_itemId = row;
    ev.m_item.m_col = col;
    FillListItem(ev.m_item);
    GetEventHandler()->ProcessEvent(ev);
}

void wxGenericGrid::OnLabelLeftClick(wxGridEvent& event) {
    const int col = event.GetCol();
    if (col < 0) {
        event.Skip();
        return;
    }
    // A different column starts ascending; further clicks on it alternate between descending and
    // ascending.
    if (m_sortCol >= 0 && m_sortCol != col) m_nextAscending = true;
    m_sortCol = col;
    SortByColumn(col, m_nextAscending);
    m_nextAscending = !m_nextAscending;
    // Placed at the grid's position because Refresh expects the parent's coordinates.
    const wxRect client(GetPosition(), GetClientSize());
    Refresh(false, &client);
}

void wxGenericGrid::OnCellChange(wxGridEvent& event) {
    wxExtListEvent ev(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, GetId());
    ev.SetEventObject(this);
    ev.m_itemIndex = event.GetRow();
    ev.m_col = event.GetCol();
    ev.m_item.m_itemId = event.GetRow();
    ev.m_item.m_col = event.GetCol();
    // The grid sends this event after the change, so the cell already holds the new text.
    ev.m_item.SetText(GetCellValue(event.GetRow(), event.GetCol()));
    GetEventHandler()->ProcessEvent(ev);
}

void wxGenericGrid::OnKeyDown(wxKeyEvent& event) {
    if (event.ShiftDown() || event.ControlDown()) return;  // consumed: no block selection by keys
    // The base handler moves the cursor first, so the row read below is the new one. Skip(false)
    // then ends the handling, even if the base had passed the event on.
    wxGrid::OnKeyDown(event);
    event.Skip(false);
    const int row = GetGridCursorRow();
    if (row >= 0 && row < GetNumberRows()) {
        SelectWholeRow(row);
        MakeCellVisible(row, GetGridCursorCol());
    }
}
