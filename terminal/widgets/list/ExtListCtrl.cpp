// The list control's construction and core: rows, cells and the item-data index of the row
// area, and the control's layout and item calls.
#include "terminal/widgets/list/ExtListCtrl.h"

#include <algorithm>
#include <atomic>

#include <wx/settings.h>

#include "terminal/widgets/list/CheckBoxBitmaps.h"
#include "terminal/widgets/list/ExtListCtrlInternal.h"

// Runs a list made of an outer control, a row-area window that holds the lines and, in report
// style, a header; item calls on the control are forwarded to the row area. A map from item data
// to row spares lookups a scan, and inserts and deletes must keep it in step with the line
// numbers, the current row and an open editor. Items are written through CellChanged, whose result
// decides whether a cell needs repainting. Layout changes set a dirty flag, and positions are
// normally recomputed at idle time. A virtual list stores only a row count and asks the control
// for its contents.
wxIMPLEMENT_DYNAMIC_CLASS(wxExtGenericListCtrl, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(wxExtListCtrl_Obsolete, wxExtGenericListCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(wxExtListCtrl, wxExtListCtrl_Obsolete);

namespace {

// Shared by all lists in the process; the number of a deleted row is not handed out again.
std::atomic<long> g_nextSerial{0};

} // namespace

// Returns the value before the increment, so the first row gets 0. The atomic step gives two
// threads different numbers.
long wxExtListNextSerial() { return g_nextSerial.fetch_add(1); }

// ---------------------------------------------------------------------------------------------
// Row area

wxExtListMainWindow::wxExtListMainWindow(wxExtGenericListCtrl* owner, long style)
    : wxScrolledWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxBORDER_NONE, "listctrlmainwindow"),
      m_owner(owner), m_renameTimer(this)
{
    // Leaves the background to OnPaint, so the system does not erase it first and cause flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The relayout runs at idle time, also where only windows that ask get idle events.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    m_bmpChecked = LoadCheckBoxBitmap("ybBMP_CHECKBOX");
    m_bmpUnchecked = LoadCheckBoxBitmap("ybBMP_UNCHECKBOX");
    Bind(wxEVT_PAINT, &wxExtListMainWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_UP, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_DCLICK, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_MIDDLE_DCLICK, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_MOTION, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &wxExtListMainWindow::OnMouse, this);
    Bind(wxEVT_CHAR, &wxExtListMainWindow::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &wxExtListMainWindow::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &wxExtListMainWindow::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &wxExtListMainWindow::OnKillFocus, this);
    Bind(wxEVT_IDLE, &wxExtListMainWindow::OnIdle, this);
    Bind(wxEVT_SIZE, &wxExtListMainWindow::OnSize, this);
    // Bound with the timer's own id, so ticks of other timers do not reach the rename code.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnRenameTimer(); }, m_renameTimer.GetId());
}

wxExtListMainWindow::~wxExtListMainWindow() { m_renameTimer.Stop(); }

bool wxExtListMainWindow::IsVirtual() const { return m_owner->HasExtFlag(wxLC_VIRTUAL); }

long wxExtListMainWindow::GetItemCount() const { return IsVirtual() ? m_virtualCount : (long)m_lines.size(); }

// Handlers run inside this call and may call back into the list, so callers need rows and index in
// a consistent state first. The result is false if a handler vetoed the event.
bool wxExtListMainWindow::SendNotify(wxEventType type, long row, int col, const wxPoint& point)
{
    wxExtListEvent le(type, m_owner->GetId());
    le.SetEventObject(m_owner);
    le.m_itemIndex = row;
    le.m_col = col;
    le.m_pointDrag = point;
    // The item is filled in only while the row exists. A delete event comes after the row has
    // gone, when its number may already mean the next row.
    if (row >= 0 && !IsVirtual() && type != wxEVT_COMMAND_EXTLIST_DELETE_ITEM && row < (long)m_lines.size()) {
        le.m_item.m_itemId = row;
        le.m_item.m_mask = wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE | wxLIST_MASK_DATA;
        GetItem(le.m_item);
    }
    m_owner->GetEventHandler()->ProcessEvent(le);
    return le.IsAllowed();
}

// --- item-data index ---

void wxExtListMainWindow::IndexInsert(long row, long data)
{
    // Expects the line to be in m_lines already, so size - 1 is the last row. Appending therefore
    // skips the walk over the map, while an insert further up moves each later entry by one.
    if (row < (long)m_lines.size() - 1) {
        for (auto& e : m_dataIndex)
            if (e.second >= row) ++e.second;
    }
    // CellChanged may have entered the new data before the shift, which then raised that entry
    // too. Inserting data 77 at row 1 of a longer list makes it 1, then 2, and this line puts it
    // back to 1.
    m_dataIndex[data] = row;
}

// Drops the entry of the row and moves later ones down: after deleting row 2, an entry for row 5
// says 4. If two rows share data, the entry may name the other row and then survives.
void wxExtListMainWindow::IndexDelete(long row)
{
    for (auto it = m_dataIndex.begin(); it != m_dataIndex.end();) {
        if (it->second == row) {
            it = m_dataIndex.erase(it);
        } else {
            if (it->second > row) --it->second;
            ++it;
        }
    }
}

long wxExtListMainWindow::FindItemByData(long data) const
{
    auto it = m_dataIndex.find(data);
    return it == m_dataIndex.end() ? -1 : it->second;
}

// --- rows ---

long wxExtListMainWindow::InsertItem(wxExtListItem& item)
{
    if (IsVirtual()) return -1;
    long row = item.m_itemId;
    // A negative position or one past the end means append. The final row is written back to the
    // item, so the caller can read it there.
    if (row < 0 || row > (long)m_lines.size()) row = (long)m_lines.size();
    item.m_itemId = row;
    // An open editor keeps its row index: it closes rather than write into a shifted row.
    if (m_editor && m_editor->Row() >= row) m_editor->Finish(false);
    auto line = std::make_unique<wxExtListLineData>();
    // There is one cell even without columns, because cell 0 holds the row's item data.
    line->cells.resize(std::max<size_t>(1, m_columns.size()));
    line->serial = wxExtListNextSerial();
    line->rowIndex = row;
    m_lines.insert(m_lines.begin() + row, std::move(line));
    for (long r = row + 1; r < (long)m_lines.size(); ++r) m_lines[r]->rowIndex = r;
    // The current row stays with its line; -1 is below any row and is not touched.
    if (m_current >= row) ++m_current;
    const int col = item.m_col;
    // A new row's contents go into cell 0, whatever column the item names; the caller's value is
    // restored afterwards.
    item.m_col = 0;
    CellChanged(item);
    item.m_col = col;
    // A row without data is entered under 0. Rows like that share one entry, which names the
    // latest.
    IndexInsert(row, (item.m_mask & wxLIST_MASK_DATA) ? item.m_data : 0);
    m_dirty = true;
    SendNotify(wxEVT_COMMAND_EXTLIST_INSERT_ITEM, row, 0);
    RefreshLinesFrom(row);
    return row;
}

bool wxExtListMainWindow::DeleteItem(long row)
{
    // Nothing is stored for a virtual row, so only the count changes; the owner has to drop its
    // own data.
    if (IsVirtual()) {
        if (row < 0 || row >= m_virtualCount) return false;
        --m_virtualCount;
        m_dirty = true;
        SendNotify(wxEVT_COMMAND_EXTLIST_DELETE_ITEM, row, 0);
        return true;
    }
    if (row < 0 || row >= (long)m_lines.size()) return false;
    // An editor on this row or below would end up on the wrong line once the rows move up.
    if (m_editor && m_editor->Row() >= row) m_editor->Finish(false);
    IndexDelete(row);
    m_lines.erase(m_lines.begin() + row);
    for (long r = row; r < (long)m_lines.size(); ++r) m_lines[r]->rowIndex = r;
    // Deleting the current row leaves none current; deleting one above it moves the number up with
    // its line.
    if (m_current == row) m_current = -1;
    else if (m_current > row) --m_current;
    for (long* p : {&m_lastClicked, &m_prevClicked, &m_selectOnRelease})
        if (*p >= (long)m_lines.size()) *p = -1;
    // The deleted row may have held the widest cell of any column, so the widths are measured
    // again at the next autosize.
    for (auto& c : m_columns) c.measureAgain = true;
    m_dirty = true;
    SendNotify(wxEVT_COMMAND_EXTLIST_DELETE_ITEM, row, 0);
    RefreshLinesFrom(row);
    return true;
}

void wxExtListMainWindow::DeleteAllItems()
{
    if (m_editor) m_editor->Finish(false);
    if (m_current != -1) {
        // Cleared before the event, so a handler that asks finds no current row.
        m_current = -1;
        SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_FOCUSED, -1, -1);
    }
    // Sent while the rows are still there, so a handler can read them one last time.
    if (GetItemCount() > 0) SendNotify(wxEVT_COMMAND_EXTLIST_DELETE_ALL_ITEMS, -1, 0);
    m_lines.clear();
    m_virtualCount = 0;
    m_virtualSelection.clear();
    m_dataIndex.clear();
    m_lastClicked = m_prevClicked = m_selectOnRelease = -1;
    for (auto& c : m_columns) { c.widest = 0; c.measureAgain = true; }
    m_dirty = true;
    Refresh(false);
}

// Row i gets the texts of row order[i]. Item data, check marks, sort values and the data index
// stay where they are. It returns false and changes nothing unless order names each row exactly
// once.
bool wxExtListMainWindow::PermuteRowTexts(const std::vector<long>& order)
{
    const long n = GetItemCount();
    if (IsVirtual() || (long)order.size() != n) return false;
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (long from : order) {
        if (from < 0 || from >= n || seen[from]) return false;
        seen[from] = true;
    }
    // Swapping moves the strings without copying them; a row with fewer cells limits the exchange.
    auto swapTexts = [](wxExtListLineData& a, wxExtListLineData& b) {
        for (size_t c = 0; c < a.cells.size() && c < b.cells.size(); ++c) a.cells[c].text.swap(b.cells[c].text);
    };
    // Cycle by cycle, each row's texts swapped into place.
    std::fill(seen.begin(), seen.end(), false);
    // Holds the first row's texts while a cycle runs. With order {2, 0, 1} and texts A, B, C, A is
    // set aside, row 0 takes C, row 2 takes B and row 1 gets A back, which gives C, A, B.
    wxExtListLineData kept;
    for (long start = 0; start < n; ++start) {
        // Skips rows that an earlier cycle has settled and rows that already have their own texts.
        if (seen[start] || order[start] == start) continue;
        kept.cells.resize(m_lines[start]->cells.size());
        swapTexts(kept, *m_lines[start]);
        long row = start;
        while (order[row] != start) {
            seen[row] = true;
            swapTexts(*m_lines[row], *m_lines[order[row]]);
            row = order[row];
        }
        seen[row] = true;
        swapTexts(*m_lines[row], kept);
    }
    for (wxExtListHeaderData& column : m_columns) column.measureAgain = true;
    Refresh(false);
    return true;
}

// Writes an item into its cell and returns whether anything changed, which is what spares the
// callers needless repaints. It does not repaint itself and returns false for a row or column that
// does not exist.
bool wxExtListMainWindow::CellChanged(const wxExtListItem& item)
{
    const long row = item.m_itemId;
    if (IsVirtual() || row < 0 || row >= (long)m_lines.size()) return false;
    wxExtListLineData& line = *m_lines[row];
    const int col = item.m_col;
    if (col < 0 || col >= (int)line.cells.size()) return false;
    wxExtListItemData& cell = line.cells[col];
    bool changed = false;
    auto set = [&changed](auto& to, const auto& from) {
        if (to == from) return;
        to = from;
        changed = true;
    };
    // Fields with a mask bit are taken only if it is set. The column id and the sort values have
    // none and are taken over from each item.
    if (item.m_mask & wxLIST_MASK_TEXT) set(cell.text, item.m_text);
    if (item.m_mask & wxLIST_MASK_IMAGE) set(cell.image, item.m_image);
    if (col == 0 && (item.m_mask & wxLIST_MASK_DATA) && cell.data != item.m_data) {
        // The row's old data no longer finds it.
        auto old = m_dataIndex.find(cell.data);
        // The entry is dropped only if it names this row, because another row may have the same
        // data and must still be found.
        if (old != m_dataIndex.end() && old->second == row) m_dataIndex.erase(old);
    }
    if (item.m_mask & wxLIST_MASK_DATA) set(cell.data, item.m_data);
    set(cell.columnId, item.m_columnId);
    set(cell.sortInt, item.m_sortInt);
    set(cell.sortDouble, item.m_sortDouble);
    set(cell.hasInt, item.m_hasSortInt);
    set(cell.hasDouble, item.m_hasSortDouble);
    set(cell.numericText, item.m_numericText);
    if (item.m_mask & wxLIST_MASK_EXT_TEXTCOLOUR) set(cell.textColour, item.m_textColour);
    if (item.m_mask & wxLIST_MASK_EXT_FONT) {
        set(cell.font, item.m_font);
        set(cell.hasFont, item.m_font.IsOk());
    }
    // Attributes are copied, so the caller can free the item. They are not compared: an item that
    // has them always counts as a change.
    if (item.GetAttributes()) {
        cell.attr.reset(new wxExtListItemAttr(*item.GetAttributes()));
        changed = true;
    }
    // Written even if the data is unchanged, so a new row with the default value is entered as
    // well.
    if (col == 0 && (item.m_mask & wxLIST_MASK_DATA)) m_dataIndex[item.m_data] = row;
    if (item.m_mask & wxLIST_MASK_STATE) {
        // The state serves as its own mask, so this switches bits on and leaves the others alone.
        SetItemState(row, item.m_state, item.m_state);
        changed = true;
    }
    // The widest cell is measured when a column is sized to its cells, not on every change.
    if (changed && col < (int)m_columns.size()) m_columns[col].measureAgain = true;
    return changed;
}

void wxExtListMainWindow::SetItem(const wxExtListItem& item)
{
    if (CellChanged(item)) RefreshCell(item.m_itemId, item.m_col);
}

// Writes all the cells and then invalidates one rectangle around the changed ones. The items stay
// with the caller, and null entries are skipped.
void wxExtListMainWindow::SetItems(const std::vector<wxExtListItem*>& items, bool refresh)
{
    wxRect all;
    const wxRect client(GetClientSize());
    for (const wxExtListItem* item : items) {
        if (!item || !CellChanged(*item)) continue;
        const wxRect r = ToClient(GetCellRect(item->m_itemId, item->m_col));
        // A changed cell outside the visible area is stored but adds nothing to the rectangle.
        if (r.Intersects(client)) all = all.IsEmpty() ? r : all.Union(r);
    }
    // No repaint while frozen, since Thaw repaints everything, and none while a relayout is due,
    // since the cell rectangles may be out of date.
    if (refresh && !all.IsEmpty() && m_owner->IsShownOnScreen() && !m_owner->IsFrozen() && !m_dirty)
        RefreshRect(all.Intersect(client), !m_owner->HasExtFlag(wxLC_EXT_NO_BORDER));
}

bool wxExtListMainWindow::GetItem(wxExtListItem& item) const
{
    const long row = item.m_itemId;
    if (row < 0 || row >= GetItemCount()) return false;
    if (IsVirtual()) {
        if (item.m_mask & wxLIST_MASK_TEXT || item.m_mask == 0)
            item.m_text = m_owner->OnGetItemText(row, item.m_col);
        if (item.m_mask & wxLIST_MASK_IMAGE || item.m_mask == 0) item.m_image = m_owner->OnGetItemImage(row);
    } else {
        const wxExtListLineData& line = *m_lines[row];
        if (item.m_col < 0 || item.m_col >= (int)line.cells.size()) return false;
        const wxExtListItemData& cell = line.cells[item.m_col];
        // A mask of 0 asks for text, image and data. State is left out and has to be requested by
        // its own bit.
        const long mask = item.m_mask == 0 ? (wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE | wxLIST_MASK_DATA) : item.m_mask;
        if (mask & wxLIST_MASK_TEXT) item.m_text = cell.text;
        if (mask & wxLIST_MASK_IMAGE) item.m_image = cell.image;
        if (mask & wxLIST_MASK_DATA) item.m_data = cell.data;
        item.m_columnId = cell.columnId;
        item.m_sortInt = cell.sortInt;
        item.m_sortDouble = cell.sortDouble;
        item.m_hasSortInt = cell.hasInt;
        item.m_hasSortDouble = cell.hasDouble;
        item.m_numericText = cell.numericText;
        if (cell.attr) {
            if (cell.attr->HasTextColour()) item.SetTextColour(cell.attr->GetTextColour());
            if (cell.attr->HasBackgroundColour()) item.SetBackgroundColour(cell.attr->GetBackgroundColour());
            if (cell.attr->HasFont()) item.SetFont(cell.attr->GetFont());
        }
    }
    if (item.m_mask & wxLIST_MASK_STATE) {
        // With no state mask given, both the selected and the focused bit are reported.
        item.m_state = GetItemState(row, item.m_stateMask ? item.m_stateMask : (wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED));
    }
    return true;
}

// Expects a valid row and checks only the column; GetItemText is the entry that checks both.
wxString wxExtListMainWindow::CellText(long row, int col) const
{
    if (IsVirtual()) return m_owner->OnGetItemText(row, col);
    const auto& cells = m_lines[row]->cells;
    return col >= 0 && col < (int)cells.size() ? cells[col].text : wxString();
}

wxString wxExtListMainWindow::GetItemText(long row, int col) const
{
    if (row < 0 || row >= GetItemCount()) return wxString();
    return CellText(row, col);
}

// Cell 0's attributes stand for the whole row. The row must exist, and the result is null if none
// were set.
const wxExtListItemAttr* wxExtListMainWindow::RowAttr(long row) const
{
    if (IsVirtual()) return m_owner->OnGetItemAttr(row);
    return m_lines[row]->cells.empty() ? nullptr : m_lines[row]->cells[0].attr.get();
}

// Only stores the mark: it sends no event and repaints nothing.
void wxExtListMainWindow::SetItemChecked(long row, bool checked)
{
    if (IsVirtual() || row < 0 || row >= (long)m_lines.size()) return;
    m_lines[row]->checked = checked;
}

bool wxExtListMainWindow::IsItemChecked(long row) const
{
    if (IsVirtual() || row < 0 || row >= (long)m_lines.size()) return false;
    return m_lines[row]->checked;
}

void wxExtListMainWindow::SetItemCount(long count)
{
    if (!IsVirtual()) return;
    m_virtualCount = std::max(0L, count);
    // Selected rows past the new end are dropped: going from 10 rows to 5 removes 5 to 9 from the
    // selection. A negative count was already turned into 0.
    for (auto it = m_virtualSelection.begin(); it != m_virtualSelection.end();)
        it = *it >= m_virtualCount ? m_virtualSelection.erase(it) : std::next(it);
    if (m_current >= m_virtualCount) m_current = -1;
    m_dirty = true;
    Refresh(false);
}

// Exchanges a row with its neighbour. Texts, check mark, item data and state move; images, colours
// and attributes stay at their positions. Moving the first row up or the last one down does
// nothing.
void wxExtListMainWindow::MoveItem(long row, bool up)
{
    const long count = (long)m_lines.size();
    if (IsVirtual() || row < 0 || row >= count) return;
    if ((up && row == 0) || (!up && row == count - 1)) return;
    const long other = up ? row - 1 : row + 1;
    if (m_editor && (m_editor->Row() == row || m_editor->Row() == other)) m_editor->Finish(false);
    struct Snapshot { std::vector<wxString> texts; bool checked; long data; long state; };
    auto take = [&](long r) {
        Snapshot s;
        for (const auto& c : m_lines[r]->cells) s.texts.push_back(c.text);
        s.checked = m_lines[r]->checked;
        s.data = m_lines[r]->cells.empty() ? 0 : m_lines[r]->cells[0].data;
        s.state = GetItemState(r, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        return s;
    };
    // Both rows are read before either is written, or the second would receive its own values
    // back.
    const Snapshot a = take(row), b = take(other);
    auto put = [&](long r, const Snapshot& s) {
        for (size_t c = 0; c < s.texts.size() && c < m_lines[r]->cells.size(); ++c) {
            wxExtListItem it;
            it.m_itemId = r;
            it.m_col = (int)c;
            it.SetText(s.texts[c]);
            if (c == 0) it.SetData(s.data);
            CellChanged(it);
        }
        m_lines[r]->checked = s.checked;
        // The full mask also clears bits, so a selection leaves the old row instead of staying on
        // both.
        SetItemState(r, s.state, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    };
    put(row, b);
    put(other, a);
    // Both entries are rewritten after both rows hold their new data.
    if (!m_lines[row]->cells.empty()) m_dataIndex[b.data] = row;
    if (!m_lines[other]->cells.empty()) m_dataIndex[a.data] = other;
    // EnsureVisible and the two refreshes need current row positions, so a pending relayout is
    // done now instead of at idle time.
    if (m_dirty) RecalculatePositions();
    EnsureVisible(other);
    RefreshLine(row);
    RefreshLine(other);
}

// ---------------------------------------------------------------------------------------------
// The control

wxExtGenericListCtrl::wxExtGenericListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style, const wxValidator& validator, const wxString& name)
{
    Create(parent, id, pos, size, style, validator, name);
}

wxExtGenericListCtrl::~wxExtGenericListCtrl()
{
    // Image lists are deleted only if the control owns them; others remain the caller's. The child
    // windows are destroyed by wxWidgets.
    if (m_ownsImageListNormal) delete m_imageListNormal;
    if (m_ownsImageListSmall) delete m_imageListSmall;
    if (m_ownsImageListState) delete m_imageListState;
}

bool wxExtGenericListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                  long style, const wxValidator& validator, const wxString& name)
{
    if (!(style & 0x3C)) style |= wxLC_LIST;
    if (!(style & wxLC_EXT_BORDER_MASK)) style |= wxLC_EXT_NO_BORDER;
    // The full style is kept here because wxControl receives only the border bits. It must be set
    // before the children are made, since the choice of a header depends on it.
    m_extStyle = style;
    if (!wxControl::Create(parent, id, pos, size, style & wxLC_EXT_BORDER_MASK, validator, name)) return false;
    m_main = new wxExtListMainWindow(this, style & ~wxLC_EXT_BORDER_MASK);
    if (HasExtFlag(wxLC_REPORT)) {
        m_header = new wxExtListHeaderWindow(this, m_main, wxTAB_TRAVERSAL);
        m_headerHeight = m_header->ComputeHeight();
        if (HasExtFlag(wxLC_NO_HEADER)) m_header->Hide();
    }
    Bind(wxEVT_SIZE, &wxExtGenericListCtrl::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, &wxExtGenericListCtrl::OnContextMenu, this);
    SetInitialSize(size);
    LayoutChildren();
    return true;
}

void wxExtGenericListCtrl::SetWindowStyleFlag(long style)
{
    m_extStyle = style;
    wxControl::SetWindowStyleFlag(style & wxLC_EXT_BORDER_MASK);
    // The header is only shown or hidden here. Create alone makes one, so a later switch to report
    // style does not add it.
    if (m_header) m_header->Show(!HasExtFlag(wxLC_NO_HEADER));
    LayoutChildren();
    if (m_main) m_main->MarkDirty();
    Refresh();
}

void wxExtGenericListCtrl::LayoutChildren()
{
    if (!m_main) return;
    const wxSize cs = GetClientSize();
    int top = 0;
    if (m_header && m_header->IsShown() && GetColumnCount() > 0) {
        m_header->SetSize(0, 0, cs.x, m_headerHeight);
        top = m_headerHeight;
    } else if (m_header && m_header->IsShown()) {
        m_header->SetSize(0, 0, cs.x, m_headerHeight);
        top = m_headerHeight;
    }
    // Without columns the rows take the full height, even if a header exists. Otherwise a client
    // height of 300 and a header of 25 leave 275 for the rows.
    if (GetColumnCount() == 0) top = 0;
    // A window lower than its header would give a negative height, which is limited to 0.
    m_main->SetSize(0, top, cs.x, std::max(0, cs.y - top));
    m_main->MarkDirty();
}

void wxExtGenericListCtrl::OnSize(wxSizeEvent& event)
{
    LayoutChildren();
    event.Skip();
}

void wxExtGenericListCtrl::OnContextMenu(wxContextMenuEvent& event)
{
    // From the row area, the keyboard or the system: the list's own request goes instead.
    SendContextMenuRequest(1);
}

void wxExtGenericListCtrl::SendContextMenuRequest(int id)
{
    // The position is left at the default, so a handler that needs the pointer's place has to ask
    // for it.
    wxContextMenuEvent e(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, id, wxDefaultPosition);
    e.SetEventObject(this);
    GetEventHandler()->ProcessEvent(e);
}

void wxExtGenericListCtrl::OnInternalIdle()
{
    wxControl::OnInternalIdle();
    // One pass serves all changes since the last idle event. While frozen the flag stays set, and
    // the work is done after Thaw.
    if (m_main && m_main->IsDirty() && !IsFrozen()) m_main->RecalculatePositions();
}

void wxExtGenericListCtrl::DoThaw()
{
    wxControl::DoThaw();
    if (m_main) {
        // Cell changes made while frozen were not invalidated, so the whole row area is laid out
        // and painted again.
        m_main->MarkDirty();
        m_main->Refresh(false);
    }
}

long wxExtGenericListCtrl::InsertItem(wxExtListItem& item) { return m_main ? m_main->InsertItem(item) : -1; }

long wxExtGenericListCtrl::InsertItem(long index, const wxString& label)
{
    wxExtListItem item;
    item.m_itemId = index;
    item.SetText(label);
    return InsertItem(item);
}

long wxExtGenericListCtrl::InsertItem(long index, int image)
{
    wxExtListItem item;
    item.m_itemId = index;
    item.SetImage(image);
    return InsertItem(item);
}

long wxExtGenericListCtrl::InsertItem(long index, const wxString& label, long data)
{
    wxExtListItem item;
    item.m_itemId = index;
    item.SetText(label);
    item.SetData(data);
    return InsertItem(item);
}

bool wxExtGenericListCtrl::DeleteItem(long item) { return m_main && m_main->DeleteItem(item); }

bool wxExtGenericListCtrl::DeleteAllItems()
{
    if (m_main) m_main->DeleteAllItems();
    return true;
}

bool wxExtGenericListCtrl::SetItem(long index, int col, const wxString& label, int image)
{
    wxExtListItem item;
    item.m_itemId = index;
    item.m_col = col;
    item.SetText(label);
    // A negative image number leaves the cell's image as it is instead of clearing it.
    if (image >= 0) item.SetImage(image);
    if (m_main) m_main->SetItem(item);
    return true;
}

bool wxExtGenericListCtrl::SetItem(wxExtListItem& item)
{
    if (m_main) m_main->SetItem(item);
    return true;
}

void wxExtGenericListCtrl::SetItems(const std::vector<wxExtListItem*>& items, bool refresh)
{
    if (m_main) m_main->SetItems(items, refresh);
}

bool wxExtGenericListCtrl::GetItem(wxExtListItem& item) const { return m_main && m_main->GetItem(item); }

wxString wxExtGenericListCtrl::GetItemText(long item, int col) const
{
    return m_main ? m_main->GetItemText(item, col) : wxString();
}

long wxExtGenericListCtrl::GetItemData(long item) const
{
    wxExtListItem it;
    it.m_itemId = item;
    it.m_mask = wxLIST_MASK_DATA;
    it.m_data = 0;
    // A row that does not exist gives 0, the same as a row whose data is 0.
    if (!GetItem(it)) return 0;
    return it.m_data;
}

bool wxExtGenericListCtrl::SetItemData(long item, long data)
{
    wxExtListItem it;
    it.m_itemId = item;
    it.SetData(data);
    // Goes through CellChanged, which also moves the index entry, so FindItemByData knows the new
    // value at once.
    if (m_main) m_main->SetItem(it);
    return true;
}

bool wxExtGenericListCtrl::SetItemState(long item, long state, long mask)
{
    if (!m_main) return false;
    // Item -1 stands for all rows.
    if (item == -1) {
        for (long r = 0; r < GetItemCount(); ++r) m_main->SetItemState(r, state, mask);
    } else {
        m_main->SetItemState(item, state, mask);
    }
    return true;
}

int wxExtGenericListCtrl::GetItemState(long item, long mask) const
{
    return m_main ? (int)m_main->GetItemState(item, mask) : 0;
}

long wxExtGenericListCtrl::GetNextItem(long item, int geometry, int state) const
{
    return m_main ? m_main->GetNextItem(item, geometry, state) : -1;
}

bool wxExtGenericListCtrl::EnsureVisible(long item)
{
    if (m_main) m_main->EnsureVisible(item);
    return true;
}
