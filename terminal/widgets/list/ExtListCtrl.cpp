#include "terminal/widgets/list/ExtListCtrl.h"

#include <algorithm>
#include <atomic>
#include <string>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/CheckBoxBitmaps.h"
#include "terminal/widgets/list/ExtListSort.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxExtGenericListCtrl, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(wxExtListCtrl_Obsolete, wxExtGenericListCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(wxExtListCtrl, wxExtListCtrl_Obsolete);

namespace {

std::atomic<long> g_nextSerial{0};

// Texts longer than this are never shown whole in one cell; drawing cuts them first.
constexpr size_t kMaxDrawnChars = 512;

wxString OneLine(const wxString& text)
{
    wxString s = text.length() > kMaxDrawnChars ? text.Left(kMaxDrawnChars) : text;
    s.Replace("\r", " ");
    s.Replace("\n", " ");
    return s;
}

} // namespace

long wxExtListNextSerial() { return g_nextSerial.fetch_add(1); }

// ---------------------------------------------------------------------------------------------
// Cell editor

class wxExtListTextCtrl : public wxTextCtrl {
public:
    wxExtListTextCtrl(wxExtListMainWindow* owner, long row, int col, const wxRect& rect, const wxString& text)
        : wxTextCtrl(owner, wxID_ANY, text, rect.GetPosition(), rect.GetSize(), wxTE_PROCESS_ENTER | wxBORDER_SIMPLE),
          m_owner(owner), m_row(row), m_col(col), m_start(text)
    {
        Bind(wxEVT_KEY_DOWN, &wxExtListTextCtrl::OnKeyDown, this);
        Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Finish(true); });
        Bind(wxEVT_KILL_FOCUS, &wxExtListTextCtrl::OnKillFocus, this);
        Bind(wxEVT_TEXT, &wxExtListTextCtrl::OnText, this);
    }
    long Row() const { return m_row; }
    int Column() const { return m_col; }
    // focusLost: a refused acceptance is reported as a cancelled edit.
    void Finish(bool accept, bool focusLost = false)
    {
        if (m_finished) return;
        m_finished = true;
        const wxString text = GetValue();
        wxExtListMainWindow* owner = m_owner;
        const long row = m_row;
        const int col = m_col;
        const bool changed = text != m_start;
        owner->m_editor = nullptr;
        Hide();
        wxTheApp->ScheduleForDestruction(this);
        owner->SetFocus();
        if (!accept) {
            owner->OnEditorDone(row, col, text, false, true);
        } else if (changed && !owner->OnEditorDone(row, col, text, true, false) && focusLost) {
            owner->OnEditorDone(row, col, text, false, true);
        }
    }

private:
    void OnKeyDown(wxKeyEvent& e)
    {
        if (e.GetKeyCode() == WXK_ESCAPE) Finish(false);
        else if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) Finish(true);
        else e.Skip();
    }
    void OnKillFocus(wxFocusEvent& e)
    {
        e.Skip();
        if (!m_finished) CallAfter([this] { Finish(true, true); });
    }
    void OnText(wxCommandEvent& e)
    {
        e.Skip();
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        int w = dc.GetTextExtent(GetValue() + "MM").x;
        const int right = m_owner->GetClientSize().x;
        w = std::min(w, right - GetPosition().x);
        if (w > GetSize().x) SetSize(w, -1);
    }

    wxExtListMainWindow* m_owner;
    long m_row;
    int m_col;
    wxString m_start;
    bool m_finished = false;
};

// ---------------------------------------------------------------------------------------------
// Row area

wxExtListMainWindow::wxExtListMainWindow(wxExtGenericListCtrl* owner, long style)
    : wxScrolledWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxBORDER_NONE, "listctrlmainwindow"),
      m_owner(owner), m_renameTimer(this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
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
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnRenameTimer(); }, m_renameTimer.GetId());
}

wxExtListMainWindow::~wxExtListMainWindow() { m_renameTimer.Stop(); }

bool wxExtListMainWindow::IsVirtual() const { return m_owner->HasExtFlag(wxLC_VIRTUAL); }

long wxExtListMainWindow::GetItemCount() const { return IsVirtual() ? m_virtualCount : (long)m_lines.size(); }

int wxExtListMainWindow::GetLineHeight() const
{
    if (m_lineHeight == 0) {
        wxClientDC dc(const_cast<wxExtListMainWindow*>(this));
        dc.SetFont(m_owner->GetFont());
        int h = dc.GetTextExtent("H").y;
        if (m_smallImages && m_smallImages->GetImageCount() > 0) {
            int iw = 0, ih = 0;
            m_smallImages->GetSize(0, iw, ih);
            h = std::max(h, ih);
        }
        m_lineHeight = h + 4;
    }
    return m_lineHeight;
}

int wxExtListMainWindow::GetHeaderWidth() const
{
    int w = 0;
    for (const auto& c : m_columns) w += c.width;
    return w;
}

wxRect wxExtListMainWindow::GetLineRect(long row) const
{
    const int lh = GetLineHeight();
    return wxRect(1, (int)row * lh, GetHeaderWidth(), lh);
}

wxRect wxExtListMainWindow::GetCellRect(long row, int col) const
{
    const int lh = GetLineHeight();
    int x = 1;
    for (int c = 0; c < col && c < (int)m_columns.size(); ++c) x += m_columns[c].width;
    const int w = col >= 0 && col < (int)m_columns.size() ? m_columns[col].width : 0;
    return wxRect(x, (int)row * lh, w, lh);
}

wxRect wxExtListMainWindow::ToClient(const wxRect& r) const
{
    return wxRect(CalcScrolledPosition(r.GetPosition()), r.GetSize());
}

void wxExtListMainWindow::RecalculatePositions()
{
    m_lineHeight = 0;
    const int lh = GetLineHeight();
    SetScrollRate(15, lh);
    SetVirtualSize(GetHeaderWidth() + 2, (int)GetItemCount() * lh);
    m_dirty = false;
    Refresh(false);
}

void wxExtListMainWindow::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (m_dirty) RecalculatePositions();
}

void wxExtListMainWindow::OnSize(wxSizeEvent& event)
{
    event.Skip();
    m_dirty = true;
}

void wxExtListMainWindow::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    wxScrolledWindow::ScrollWindow(dx, dy, rect);
    Refresh(false);
    if (dx != 0 && m_owner->GetHeaderWindow()) {
        m_owner->GetHeaderWindow()->Refresh();
        m_owner->GetHeaderWindow()->Update();
    }
}

bool wxExtListMainWindow::SendNotify(wxEventType type, long row, int col, const wxPoint& point)
{
    wxExtListEvent le(type, m_owner->GetId());
    le.SetEventObject(m_owner);
    le.m_itemIndex = row;
    le.m_col = col;
    le.m_pointDrag = point;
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
    if (row < (long)m_lines.size() - 1) {
        for (auto& e : m_dataIndex)
            if (e.second >= row) ++e.second;
    }
    m_dataIndex[data] = row;
}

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
    if (row < 0 || row > (long)m_lines.size()) row = (long)m_lines.size();
    item.m_itemId = row;
    auto line = std::make_unique<wxExtListLineData>();
    line->cells.resize(std::max<size_t>(1, m_columns.size()));
    line->serial = wxExtListNextSerial();
    line->rowIndex = row;
    m_lines.insert(m_lines.begin() + row, std::move(line));
    for (long r = row + 1; r < (long)m_lines.size(); ++r) m_lines[r]->rowIndex = r;
    if (m_current >= row) ++m_current;
    const int col = item.m_col;
    item.m_col = 0;
    CellChanged(item);
    item.m_col = col;
    IndexInsert(row, (item.m_mask & wxLIST_MASK_DATA) ? item.m_data : 0);
    m_dirty = true;
    SendNotify(wxEVT_COMMAND_EXTLIST_INSERT_ITEM, row, 0);
    RefreshLinesFrom(row);
    return row;
}

bool wxExtListMainWindow::DeleteItem(long row)
{
    if (IsVirtual()) {
        if (row < 0 || row >= m_virtualCount) return false;
        --m_virtualCount;
        m_dirty = true;
        SendNotify(wxEVT_COMMAND_EXTLIST_DELETE_ITEM, row, 0);
        return true;
    }
    if (row < 0 || row >= (long)m_lines.size()) return false;
    if (m_editor && m_editor->Row() == row) m_editor->Finish(false);
    IndexDelete(row);
    m_lines.erase(m_lines.begin() + row);
    for (long r = row; r < (long)m_lines.size(); ++r) m_lines[r]->rowIndex = r;
    if (m_current == row) m_current = -1;
    else if (m_current > row) --m_current;
    for (long* p : {&m_lastClicked, &m_prevClicked, &m_selectOnRelease})
        if (*p >= (long)m_lines.size()) *p = -1;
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
        m_current = -1;
        SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_FOCUSED, -1, -1);
    }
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

void wxExtListMainWindow::UpdateWidest(int col, const wxExtListItemData& cell)
{
    if (col < 0 || col >= (int)m_columns.size() || cell.text.empty()) return;
    wxClientDC dc(this);
    dc.SetFont(cell.hasFont ? cell.font : m_owner->GetFont());
    int w = dc.GetTextExtent(OneLine(cell.text)).x + 5;
    if (cell.image >= 0 && m_smallImages) {
        int iw = 0, ih = 0;
        m_smallImages->GetSize(cell.image, iw, ih);
        w += iw;
    }
    if (w > m_columns[col].widest) m_columns[col].widest = w;
}

bool wxExtListMainWindow::CellChanged(const wxExtListItem& item)
{
    const long row = item.m_itemId;
    if (IsVirtual() || row < 0 || row >= (long)m_lines.size()) return false;
    wxExtListLineData& line = *m_lines[row];
    const int col = item.m_col;
    if (col < 0 || col >= (int)line.cells.size()) return false;
    wxExtListItemData& cell = line.cells[col];
    if (item.m_mask & wxLIST_MASK_TEXT) cell.text = item.m_text;
    if (item.m_mask & wxLIST_MASK_IMAGE) cell.image = item.m_image;
    if (item.m_mask & wxLIST_MASK_DATA) cell.data = item.m_data;
    cell.columnId = item.m_columnId;
    cell.sortInt = item.m_sortInt;
    cell.sortDouble = item.m_sortDouble;
    cell.hasInt = item.m_hasSortInt;
    cell.hasDouble = item.m_hasSortDouble;
    cell.numericText = item.m_numericText;
    if (item.m_mask & wxLIST_MASK_EXT_TEXTCOLOUR) cell.textColour = item.m_textColour;
    if (item.m_mask & wxLIST_MASK_EXT_FONT) {
        cell.font = item.m_font;
        cell.hasFont = item.m_font.IsOk();
    }
    if (item.GetAttributes()) cell.attr.reset(new wxExtListItemAttr(*item.GetAttributes()));
    if (col == 0 && (item.m_mask & wxLIST_MASK_DATA)) m_dataIndex[item.m_data] = row;
    if (item.m_mask & wxLIST_MASK_STATE) SetItemState(row, item.m_state, item.m_state);
    return true;
}

void wxExtListMainWindow::SetItem(const wxExtListItem& item)
{
    if (!CellChanged(item)) return;
    UpdateWidest(item.m_col, m_lines[item.m_itemId]->cells[item.m_col]);
    RefreshCell(item.m_itemId, item.m_col);
}

void wxExtListMainWindow::RefreshCell(long row, int col)
{
    if (!m_owner->IsShownOnScreen() || m_owner->IsFrozen() || m_dirty) return;
    const wxRect r = ToClient(GetCellRect(row, col)).Intersect(wxRect(GetClientSize()));
    if (!r.IsEmpty()) RefreshRect(r, !m_owner->HasExtFlag(wxLC_EXT_NO_BORDER));
}

void wxExtListMainWindow::SetItems(const std::vector<wxExtListItem*>& items, bool refresh)
{
    wxRect all;
    const wxRect client(GetClientSize());
    for (const wxExtListItem* item : items) {
        if (!item || !CellChanged(*item)) continue;
        const wxRect r = ToClient(GetCellRect(item->m_itemId, item->m_col));
        if (r.Intersects(client)) all = all.IsEmpty() ? r : all.Union(r);
    }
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
        if (item.m_mask & wxLIST_MASK_IMAGE) item.m_image = m_owner->OnGetItemImage(row);
    } else {
        const wxExtListLineData& line = *m_lines[row];
        if (item.m_col < 0 || item.m_col >= (int)line.cells.size()) return false;
        const wxExtListItemData& cell = line.cells[item.m_col];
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
        item.m_state = GetItemState(row, item.m_stateMask ? item.m_stateMask : (wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED));
    }
    return true;
}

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

const wxExtListItemAttr* wxExtListMainWindow::RowAttr(long row) const
{
    if (IsVirtual()) return m_owner->OnGetItemAttr(row);
    return m_lines[row]->cells.empty() ? nullptr : m_lines[row]->cells[0].attr.get();
}

bool wxExtListMainWindow::IsHighlighted(long row) const
{
    if (IsVirtual()) return m_virtualSelection.count(row) != 0;
    return row >= 0 && row < (long)m_lines.size() && m_lines[row]->highlighted;
}

bool wxExtListMainWindow::HighlightLine(long row, bool on)
{
    if (row < 0 || row >= GetItemCount() || IsHighlighted(row) == on) return false;
    if (IsVirtual()) {
        if (on) m_virtualSelection.insert(row);
        else m_virtualSelection.erase(row);
    } else {
        m_lines[row]->highlighted = on;
    }
    RefreshLine(row);
    if (!m_owner->HasAllExtFlags(wxLC_EXT_HOVER_SELECT | wxLC_EXT_HOVER_NOSELEVENTS))
        SendNotify(on ? wxEVT_COMMAND_EXTLIST_ITEM_SELECTED : wxEVT_COMMAND_EXTLIST_ITEM_DESELECTED, row, m_currentCol);
    return true;
}

void wxExtListMainWindow::HighlightAll(bool on)
{
    if (IsVirtual() && !on) {
        const std::set<long> sel = m_virtualSelection;
        for (long r : sel) HighlightLine(r, false);
        return;
    }
    for (long r = 0; r < GetItemCount(); ++r) HighlightLine(r, on);
}

void wxExtListMainWindow::ChangeCurrent(long row)
{
    m_current = row;
    SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_FOCUSED, row, -1);
}

void wxExtListMainWindow::SetItemState(long row, long state, long mask)
{
    if (row < 0 || row >= GetItemCount()) return;
    if (mask & wxLIST_STATE_FOCUSED) {
        if (state & wxLIST_STATE_FOCUSED) {
            if (m_current != row) {
                const long old = m_current;
                ChangeCurrent(row);
                if (old >= 0) RefreshLine(old);
                RefreshLine(row);
            }
        } else if (m_current == row) {
            m_current = -1;
            RefreshLine(row);
        }
    }
    if (mask & wxLIST_STATE_SELECTED) {
        const bool on = (state & wxLIST_STATE_SELECTED) != 0;
        if (on && m_owner->HasExtFlag(wxLC_SINGLE_SEL)) {
            for (long r = 0; r < GetItemCount(); ++r)
                if (r != row) HighlightLine(r, false);
        }
        HighlightLine(row, on);
    }
}

long wxExtListMainWindow::GetItemState(long row, long mask) const
{
    if (row < 0 || row >= GetItemCount()) return 0;
    long s = 0;
    if ((mask & wxLIST_STATE_FOCUSED) && m_current == row) s |= wxLIST_STATE_FOCUSED;
    if ((mask & wxLIST_STATE_SELECTED) && IsHighlighted(row)) s |= wxLIST_STATE_SELECTED;
    return s;
}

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
    for (auto it = m_virtualSelection.begin(); it != m_virtualSelection.end();)
        it = *it >= m_virtualCount ? m_virtualSelection.erase(it) : std::next(it);
    if (m_current >= m_virtualCount) m_current = -1;
    m_dirty = true;
    Refresh(false);
}

long wxExtListMainWindow::GetSelectedItemCount() const
{
    if (IsVirtual()) return (long)m_virtualSelection.size();
    long n = 0;
    for (const auto& l : m_lines) n += l->highlighted ? 1 : 0;
    return n;
}

long wxExtListMainWindow::GetNextItem(long row, int geometry, int state) const
{
    const long count = GetItemCount();
    for (long r = row < 0 ? 0 : row + 1; r < count; ++r) {
        if (state == wxLIST_STATE_DONTCARE) return r;
        if ((state & wxLIST_STATE_FOCUSED) && r == m_current) return r;
        if ((state & wxLIST_STATE_SELECTED) && IsHighlighted(r)) return r;
    }
    return -1;
}

void wxExtListMainWindow::MoveItem(long row, bool up)
{
    const long count = (long)m_lines.size();
    if (IsVirtual() || row < 0 || row >= count) return;
    if ((up && row == 0) || (!up && row == count - 1)) return;
    const long other = up ? row - 1 : row + 1;
    struct Snapshot { std::vector<wxString> texts; bool checked; long data; long state; };
    auto take = [&](long r) {
        Snapshot s;
        for (const auto& c : m_lines[r]->cells) s.texts.push_back(c.text);
        s.checked = m_lines[r]->checked;
        s.data = m_lines[r]->cells.empty() ? 0 : m_lines[r]->cells[0].data;
        s.state = GetItemState(r, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        return s;
    };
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
        SetItemState(r, s.state, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    };
    put(row, b);
    put(other, a);
    // Both entries are rewritten after both rows hold their new data.
    if (!m_lines[row]->cells.empty()) m_dataIndex[b.data] = row;
    if (!m_lines[other]->cells.empty()) m_dataIndex[a.data] = other;
    if (m_dirty) RecalculatePositions();
    EnsureVisible(other);
    RefreshLine(row);
    RefreshLine(other);
}

void wxExtListMainWindow::EnsureVisible(long row)
{
    if (row < 0 || row >= GetItemCount()) return;
    if (m_dirty) RecalculatePositions();
    const wxRect r = GetLineRect(row);
    int vx = 0, vy = 0, ux = 0, uy = 0;
    GetViewStart(&vx, &vy);
    GetScrollPixelsPerUnit(&ux, &uy);
    if (uy <= 0) return;
    const int top = vy * uy, h = GetClientSize().y;
    if (r.y < top) Scroll(-1, r.y / uy);
    else if (r.GetBottom() + 5 > top + h) Scroll(-1, (r.GetBottom() + 5 - h + uy - 1) / uy);
}

void wxExtListMainWindow::RefreshLine(long row)
{
    if (m_dirty || row < 0) return;
    const wxRect r = ToClient(GetLineRect(row));
    wxRect full(0, r.y, GetClientSize().x, r.height);
    RefreshRect(full, false);
}

void wxExtListMainWindow::RefreshLinesFrom(long row)
{
    const wxSize sz = GetClientSize();
    const int y = std::max(0, ToClient(GetLineRect(row)).y);
    if (y < sz.y) RefreshRect(wxRect(0, y, sz.x, sz.y - y), false);
}

// --- columns ---

const wxExtListHeaderData* wxExtListMainWindow::GetColumnData(int col) const
{
    return col >= 0 && col < (int)m_columns.size() ? &m_columns[col] : nullptr;
}

void wxExtListMainWindow::InsertColumn(int col, const wxExtListHeaderData& data)
{
    if (col < 0 || col >= (int)m_columns.size()) col = (int)m_columns.size();
    const bool first = m_columns.empty();
    m_columns.insert(m_columns.begin() + col, data);
    for (auto& l : m_lines) {
        if (first && l->cells.size() == 1) continue;  // the one cell of a row made without columns
        l->cells.insert(l->cells.begin() + std::min<size_t>(col, l->cells.size()), wxExtListItemData());
    }
    m_dirty = true;
}

void wxExtListMainWindow::DeleteColumn(int col)
{
    if (col < 0 || col >= (int)m_columns.size()) return;
    if (m_editor) m_editor->Finish(false);
    m_columns.erase(m_columns.begin() + col);
    for (auto& l : m_lines) {
        if (col < (int)l->cells.size() && l->cells.size() > 1) l->cells.erase(l->cells.begin() + col);
        else if (l->cells.size() == 1) l->cells[0] = wxExtListItemData();
    }
    if (m_columns.empty()) m_dataIndex.clear();
    m_dirty = true;
}

void wxExtListMainWindow::SetColumn(int col, const wxExtListItem& item)
{
    if (col < 0 || col >= (int)m_columns.size()) return;
    wxExtListHeaderData& c = m_columns[col];
    c.mask = item.m_mask;
    c.columnId = item.m_columnId;
    if (item.m_mask & wxLIST_MASK_TEXT) c.text = item.m_text;
    if (item.m_mask & wxLIST_MASK_IMAGE) c.image = item.m_image;
    if (item.m_mask & wxLIST_MASK_FORMAT) c.format = item.m_format;
    if (item.m_mask & wxLIST_MASK_EXT_KIND) c.kind = item.m_kind;
    if (item.m_mask & wxLIST_MASK_WIDTH) SetColumnWidth(col, item.m_width);
    m_dirty = true;
}

void wxExtListMainWindow::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= (int)m_columns.size()) return;
    wxExtListHeaderData& c = m_columns[col];
    wxClientDC dc(this);
    dc.SetFont(m_owner->GetFont());
    if (width == wxLIST_AUTOSIZE_USEHEADER) {
        width = dc.GetTextExtent(c.text).x + 10;
    } else if (width == wxLIST_AUTOSIZE) {
        if (IsVirtual()) {
            width = 80;
        } else {
            if (c.measureAgain) {
                c.widest = 0;
                for (const auto& l : m_lines)
                    if (col < (int)l->cells.size()) UpdateWidest(col, l->cells[col]);
                c.measureAgain = false;
            }
            width = c.widest + 10;
        }
    }
    c.SetWidth(width);
    m_dirty = true;
}

void wxExtListMainWindow::SetColumnKind(int col, int kind)
{
    if (col >= 0 && col < (int)m_columns.size()) m_columns[col].kind = kind;
}

wxString wxExtListMainWindow::GetLongestColumnText(int col) const
{
    if (col < 0 || col >= (int)m_columns.size()) return wxString();
    wxString best;
    for (long r = 0; r < GetItemCount(); ++r) {
        const wxString t = CellText(r, col);
        if (t.length() > best.length()) best = t;
    }
    if (m_columns[col].text.length() > best.length()) best = m_columns[col].text;
    return best;
}

// --- sort ---

void wxExtListMainWindow::SortLines(int col, bool ascending)
{
    if (IsVirtual() || col < 0 || col >= (int)m_columns.size() || m_lines.empty()) return;
    const size_t n = m_lines.size();
    std::vector<std::string> texts(n);
    std::vector<ExtListSortCell> cells(n);
    for (size_t i = 0; i < n; ++i) {
        const wxExtListLineData& l = *m_lines[i];
        ExtListSortCell& s = cells[i];
        s.serial = l.serial;
        if (col < (int)l.cells.size()) {
            const wxExtListItemData& c = l.cells[col];
            texts[i] = qm::WxToGbk(c.text);
            s.sortInt = c.sortInt;
            s.sortDouble = c.sortDouble;
            s.hasInt = c.hasInt;
            s.hasDouble = c.hasDouble;
            s.numericText = c.numericText;
        }
        s.text = texts[i].c_str();
    }
    const std::vector<size_t> order =
        StableOrder(n, [&](size_t a, size_t b) { return CompareListCells(cells[a], cells[b], ascending); });
    std::vector<std::unique_ptr<wxExtListLineData>> sorted(n);
    bool moved = false;
    for (size_t i = 0; i < n; ++i) {
        sorted[i] = std::move(m_lines[order[i]]);
        if (order[i] != i) moved = true;
    }
    // The current row follows its line.
    long current = -1;
    for (size_t i = 0; i < n; ++i) {
        if ((long)order[i] == m_current) current = (long)i;
    }
    m_lines.swap(sorted);
    m_current = current;
    for (size_t i = 0; i < n; ++i) {
        m_lines[i]->rowIndex = (long)i;
    }
    m_dataIndex.clear();
    for (size_t i = 0; i < n; ++i) {
        if (!m_lines[i]->cells.empty()) m_dataIndex[m_lines[i]->cells[0].data] = (long)i;
    }
    if (moved) {
        m_dirty = true;
        Refresh(false);
    }
}

// --- painting ---

void wxExtListMainWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_dirty && !m_owner->IsFrozen()) RecalculatePositions();
    const long count = GetItemCount();
    if (count == 0 || m_owner->IsFrozen() || m_columns.empty()) return;
    DoPrepareDC(dc);
    const int lh = GetLineHeight();
    int vx = 0, vy = 0;
    CalcUnscrolledPosition(0, 0, &vx, &vy);
    const int h = GetClientSize().y;
    long first = vy / lh - 1, last = (vy + h) / lh + 1;
    first = std::max(0L, first);
    last = std::min(count - 1, last);
    if (first > last) return;
    if (IsVirtual()) {
        wxExtListEvent hint(wxEVT_COMMAND_EXTLIST_CACHE_HINT, m_owner->GetId());
        hint.SetEventObject(m_owner);
        hint.m_oldItemIndex = first;
        hint.m_itemIndex = last;
        m_owner->GetEventHandler()->ProcessEvent(hint);
    }
    dc.SetFont(m_owner->GetFont());
    for (long row = first; row <= last; ++row) {
        const wxRect r = GetLineRect(row);
        if (!IsExposed(ToClient(r))) continue;
        DrawLine(dc, row, r);
    }
    const wxColour rule = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    dc.SetPen(wxPen(rule));
    const int width = GetHeaderWidth();
    if (m_owner->HasExtFlag(wxLC_HRULES)) {
        for (long row = first; row <= last; ++row) {
            const int y = (int)(row + 1) * lh - 1;
            dc.DrawLine(1, y, 1 + width, y);
        }
    }
    if (m_owner->HasExtFlag(wxLC_VRULES)) {
        const int top = (int)first * lh, bottom = (int)(last + 1) * lh;
        int x = 1;
        for (const auto& c : m_columns) {
            x += c.width;
            dc.DrawLine(x - 1, top, x - 1, bottom);
        }
    }
}

void wxExtListMainWindow::DrawLine(wxDC& dc, long row, const wxRect& rect)
{
    const wxExtListItemAttr* attr = RowAttr(row);
    const bool selected = IsHighlighted(row) && !m_owner->HasExtFlag(wxLC_EXT_HIDE_SELECTION);
    const wxBrush* brush = nullptr;
    wxBrush own;
    if (selected) {
        brush = m_hasFocus ? &m_highlightBrush : &m_highlightUnfocusedBrush;
    } else if (attr && attr->HasBackgroundColour()) {
        own = wxBrush(attr->GetBackgroundColour());
        brush = &own;
    } else if (m_owner->HasExtFlag(wxLC_EXT_ALTERNATE_ROWS)) {
        own = wxBrush(row % 2 == 0 ? m_oddColour : m_evenColour);
        brush = &own;
    }
    if (brush) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*brush);
        dc.DrawRectangle(rect);
    }
    const wxFont rowFont = attr && attr->HasFont() ? attr->GetFont() : m_owner->GetFont();
    const int lh = GetLineHeight();
    int x = rect.x + 1;
    const int y = rect.y + 2;
    for (int col = 0; col < (int)m_columns.size(); ++col) {
        const wxExtListHeaderData& column = m_columns[col];
        if (!IsExposed(ToClient(wxRect(x, rect.y, column.width, lh)))) {
            x += column.width;
            continue;  // a one-cell repaint draws that cell only
        }
        int cx = x, cw = column.width;
        const wxExtListItemData* cell = nullptr;
        if (!IsVirtual() && col < (int)m_lines[row]->cells.size()) cell = &m_lines[row]->cells[col];
        const int image = IsVirtual() ? (col == 0 ? m_owner->OnGetItemImage(row) : -1) : (cell ? cell->image : -1);
        if (image >= 0 && m_smallImages && image < m_smallImages->GetImageCount()) {
            int iw = 0, ih = 0;
            m_smallImages->GetSize(image, iw, ih);
            m_smallImages->Draw(image, dc, cx, rect.y + (lh - ih) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
            cx += iw + 5;
            cw -= iw + 5;
        }
        if (column.kind == wxEXTLIST_KIND_CHECKBOX) {
            const wxBitmap& bmp = IsItemChecked(row) ? m_bmpChecked : m_bmpUnchecked;
            if (bmp.IsOk())
                dc.DrawBitmap(bmp, cx + (lh - bmp.GetWidth()) / 2, rect.y + (lh - bmp.GetHeight()) / 2, false);
            cx += lh;
            cw -= lh;
        }
        const wxString text = IsVirtual() ? m_owner->OnGetItemText(row, col) : (cell ? cell->text : wxString());
        if (!text.empty() && cw - 8 > 0) {
            dc.SetFont(cell && cell->hasFont ? cell->font : rowFont);
            wxColour colour = cell ? cell->textColour : *wxBLACK;
            if (IsVirtual() && attr && attr->HasTextColour()) colour = attr->GetTextColour();
            dc.SetTextForeground(colour);
            const int avail = cw - 8;
            wxString shown = OneLine(text);
            int tw = dc.GetTextExtent(shown).x;
            if (tw > avail) {
                shown = wxControl::Ellipsize(shown, dc, wxELLIPSIZE_END, avail);
                tw = dc.GetTextExtent(shown).x;
            }
            int tx = cx + 4;
            if (column.format == wxLIST_FORMAT_RIGHT) tx = cx + cw - 4 - tw;
            else if (column.format == wxLIST_FORMAT_CENTRE) tx = cx + (cw - tw) / 2;
            wxDCClipper clip(dc, wxRect(cx, rect.y, avail + 4, lh));
            dc.DrawText(shown, std::max(tx, cx), y);
        }
        x += column.width;
    }
}

// --- mouse and keyboard ---

void wxExtListMainWindow::OnMouse(wxMouseEvent& event)
{
    if (event.LeftDown()) SetFocus();
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        event.Skip();
        return;
    }
    // The control's own handlers see the mouse first.
    wxMouseEvent copy(event);
    copy.SetEventObject(m_owner);
    copy.SetId(m_owner->GetId());
    if (m_owner->GetEventHandler()->ProcessEvent(copy)) return;

    const long count = GetItemCount();
    if (count == 0 || (m_current == -1 && !event.ButtonDown() && !event.Moving() && !event.Dragging() &&
                       !event.ButtonUp() && !event.ButtonDClick())) {
        if (event.RightDown()) m_owner->SendContextMenuRequest(0);
        return;
    }
    if (m_dirty) RecalculatePositions();
    const bool hover = m_owner->HasExtFlag(wxLC_EXT_HOVER_SELECT);
    if (!(event.Dragging() || event.ButtonDown() || event.LeftUp() || event.ButtonDClick() || (hover && event.Moving())
          || event.Moving())) {
        event.Skip();
        return;
    }
    int x = 0, y = 0;
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
    m_currentCol = -1;
    int right = 1;
    for (int c = 0; c < (int)m_columns.size(); ++c) {
        right += m_columns[c].width;
        if (x < right) { m_currentCol = c; break; }
    }
    const int lh = GetLineHeight();
    long hit = y / lh;
    const bool onRow = y >= 0 && hit < count && x >= 1 && x < 1 + GetHeaderWidth();
    if (!onRow) hit = -1;

    if (event.Moving() || event.Dragging()) {
        if (hover && event.Moving() && hit >= 0 && !IsHighlighted(hit)) {
            HighlightAll(false);
            const long old = m_current;
            ChangeCurrent(hit);
            if (old >= 0) RefreshLine(old);
            HighlightLine(hit, true);
        }
        event.Skip();
        return;
    }
    if (hit < 0) {
        if (event.RightDown()) m_owner->SendContextMenuRequest(0);
        return;
    }
    bool leftClick = event.LeftDown();
    if (event.ButtonDClick()) {
        m_renameTimer.Stop();
        m_lastOnSame = false;
        if (hit == m_lastClicked) {
            SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, hit, m_currentCol);
            return;
        }
        leftClick = event.LeftDClick();
    }
    if (event.LeftUp()) {
        if (m_selectOnRelease >= 0 && m_selectOnRelease == hit) {
            HighlightAll(false);
            HighlightLine(hit, true);
        }
        m_selectOnRelease = -1;
        if (m_currentCol >= 0 && m_columns[m_currentCol].kind == wxEXTLIST_KIND_CHECKBOX && !IsVirtual()) {
            m_lines[hit]->checked = !m_lines[hit]->checked;
            SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_CHECKED, hit, m_currentCol);
            RefreshLine(hit);
        }
        if (m_lastOnSame && hit == m_current && m_currentCol >= 0 &&
            m_columns[m_currentCol].kind == wxEXTLIST_KIND_EDIT) {
            m_renameTimer.StartOnce(100);
        }
        m_lastOnSame = false;
        return;
    }
    if (event.RightDown()) {
        if (!SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_RIGHT_CLICK, hit, -1, event.GetPosition())) return;
        m_lastClicked = hit;
        if (!IsHighlighted(hit)) {
            HighlightAll(false);
            const long old = m_current;
            ChangeCurrent(hit);
            if (old >= 0) RefreshLine(old);
            HighlightLine(hit, true);
        }
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), ClientToScreen(event.GetPosition()));
        menu.SetEventObject(this);
        GetEventHandler()->ProcessEvent(menu);
        return;
    }
    if (event.MiddleDown()) {
        SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_MIDDLE_CLICK, hit, -1);
        return;
    }
    if (!leftClick) return;
    m_prevClicked = m_lastClicked;
    m_lastClicked = hit;
    m_lastOnSame = hit == m_current && IsHighlighted(hit);
    const long old = m_current;
    const bool single = m_owner->HasExtFlag(wxLC_SINGLE_SEL);
    if (single || !(event.ControlDown() || event.ShiftDown())) {
        if (!single && IsHighlighted(hit) && GetSelectedItemCount() > 1) {
            m_selectOnRelease = hit;
        } else {
            for (long r = 0; r < count; ++r)
                if (r != hit) HighlightLine(r, false);
            HighlightLine(hit, true);
        }
        if (old != hit) ChangeCurrent(hit);
    } else if (event.ControlDown()) {
        if (old != hit) ChangeCurrent(hit);
        HighlightLine(hit, !IsHighlighted(hit));
    } else {
        const long from = old < 0 ? hit : old;
        ChangeCurrent(hit);
        for (long r = 0; r < count; ++r) HighlightLine(r, r >= std::min(from, hit) && r <= std::max(from, hit));
    }
    if (old >= 0 && old != hit) RefreshLine(old);
    RefreshLine(hit);
    if (m_owner->HasAllExtFlags(wxLC_EXT_HOVER_SELECT | wxLC_EXT_HOVER_NOSELEVENTS | wxLC_EXT_HOVER_ITEMCLICK))
        SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_CLICK, hit, -1, event.GetPosition());
}

void wxExtListMainWindow::OnKeyDown(wxKeyEvent& event)
{
    wxKeyEvent copy(event);
    copy.SetEventObject(m_owner);
    copy.SetId(m_owner->GetId());
    if (m_owner->GetEventHandler()->ProcessEvent(copy)) return;
    event.Skip();
}

void wxExtListMainWindow::MoveCurrent(long row, const wxKeyEvent& key)
{
    const long count = GetItemCount();
    row = std::max(0L, std::min(count - 1, row));
    const long old = m_current;
    if (row == old) return;
    const bool single = m_owner->HasExtFlag(wxLC_SINGLE_SEL);
    if (!key.ShiftDown() || single) {
        if (!key.ControlDown()) HighlightAll(false);
        ChangeCurrent(row);
        if (old >= 0) RefreshLine(old);
        if (!key.ControlDown()) HighlightLine(row, true);
    } else {
        ChangeCurrent(row);
        for (long r = std::min(old, row); r <= std::max(old, row); ++r) HighlightLine(r, true);
    }
    Refresh(false);
    EnsureVisible(row);
}

void wxExtListMainWindow::OnChar(wxKeyEvent& event)
{
    if (m_current >= 0) {
        wxExtListEvent le(wxEVT_COMMAND_EXTLIST_KEY_DOWN, m_owner->GetId());
        le.SetEventObject(m_owner);
        le.m_itemIndex = m_current;
        le.m_code = event.GetKeyCode();
        if (!IsVirtual()) {
            le.m_item.m_itemId = m_current;
            GetItem(le.m_item);
        }
        m_owner->GetEventHandler()->ProcessEvent(le);
    }
    wxKeyEvent copy(event);
    copy.SetEventObject(m_owner);
    if (m_owner->GetEventHandler()->ProcessEvent(copy)) return;
    if (event.GetKeyCode() == WXK_TAB) {
        wxNavigationKeyEvent nav;
        nav.SetWindowChange(event.ControlDown());
        nav.SetDirection(!event.ShiftDown());
        nav.SetEventObject(GetParent());
        nav.SetCurrentFocus(m_owner);
        if (GetParent()->GetParent()) GetParent()->GetParent()->GetEventHandler()->ProcessEvent(nav);
        return;
    }
    if (m_current < 0) {
        event.Skip();
        return;
    }
    const int lh = GetLineHeight();
    const long page = std::max(1L, (long)(GetClientSize().y / lh) - 1);
    switch (event.GetKeyCode()) {
    case WXK_UP: MoveCurrent(m_current - 1, event); break;
    case WXK_DOWN: MoveCurrent(m_current + 1, event); break;
    case WXK_HOME: MoveCurrent(0, event); break;
    case WXK_END: MoveCurrent(GetItemCount() - 1, event); break;
    case WXK_PAGEUP: MoveCurrent(m_current - page, event); break;
    case WXK_PAGEDOWN: MoveCurrent(m_current + page, event); break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_EXECUTE: SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, m_current, m_currentCol); break;
    default: event.Skip();
    }
}

void wxExtListMainWindow::OnSetFocus(wxFocusEvent& event)
{
    wxFocusEvent copy(event);
    copy.SetEventObject(m_owner);
    m_owner->GetEventHandler()->ProcessEvent(copy);
    m_hasFocus = true;
    if (m_current >= 0) RefreshLine(m_current);
}

void wxExtListMainWindow::OnKillFocus(wxFocusEvent& event)
{
    wxFocusEvent copy(event);
    copy.SetEventObject(m_owner);
    m_owner->GetEventHandler()->ProcessEvent(copy);
    m_hasFocus = false;
    if (m_current >= 0) RefreshLine(m_current);
}

// --- editing ---

void wxExtListMainWindow::OnRenameTimer()
{
    if (m_current >= 0) EditLabel(m_current, m_currentCol);
}

void wxExtListMainWindow::EditLabel(long row, int col)
{
    if (IsVirtual() || row < 0 || row >= (long)m_lines.size() || col < 0 || col >= (int)m_columns.size()) return;
    if (m_editor) m_editor->Finish(true);
    if (m_dirty) RecalculatePositions();
    const wxRect cell = ToClient(GetCellRect(row, col));
    m_editor = new wxExtListTextCtrl(this, row, col, wxRect(cell.x, cell.y, cell.width, GetLineHeight()),
                                     m_lines[row]->cells[col].text);
    if (m_editMaxLength > 0) m_editor->SetMaxLength(m_editMaxLength);
    if (!SendNotify(wxEVT_COMMAND_EXTLIST_BEGIN_LABEL_EDIT, row, col)) {
        m_editor->Finish(false);
        return;
    }
    int vx0 = 0, vy0 = 0;
    GetViewStart(&vx0, &vy0);
    m_editor->SetFocus();
    m_editor->SelectAll();
    int vx1 = 0, vy1 = 0;
    GetViewStart(&vx1, &vy1);
    if (vx0 != vx1 && m_owner->GetHeaderWindow()) {
        m_owner->GetHeaderWindow()->Refresh();
        m_owner->GetHeaderWindow()->Update();
    }
}

bool wxExtListMainWindow::OnEditorDone(long row, int col, const wxString& text, bool accepted, bool cancelled)
{
    if (row < 0 || row >= (long)m_lines.size()) return false;
    if (cancelled) {
        wxExtListEvent le(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, m_owner->GetId());
        le.SetEventObject(m_owner);
        le.m_itemIndex = row;
        le.m_item.m_itemId = row;
        GetItem(le.m_item);
        le.m_editCancelled = true;
        m_owner->GetEventHandler()->ProcessEvent(le);
        return false;
    }
    if (!accepted) return false;
    wxExtListEvent le(wxEVT_COMMAND_EXTLIST_END_LABEL_EDIT, m_owner->GetId());
    le.SetEventObject(m_owner);
    le.m_itemIndex = row;
    le.m_col = col;
    le.m_item.m_itemId = row;
    le.m_item.m_col = col;
    GetItem(le.m_item);
    le.m_item.m_text = text;
    m_owner->GetEventHandler()->ProcessEvent(le);
    if (!le.IsAllowed()) return false;
    wxExtListItem it;
    it.m_itemId = row;
    it.m_col = col;
    it.SetText(text);
    SetItem(it);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Header

wxExtListHeaderWindow::wxExtListHeaderWindow(wxExtGenericListCtrl* owner, wxExtListMainWindow* main, long style)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxBORDER_NONE, "wxExtListCtrlcolumntitles"),
      m_bgColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)), m_owner(owner), m_main(main)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &wxExtListHeaderWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_UP, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_MOTION, &wxExtListHeaderWindow::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_resizing = false; });
    Bind(wxEVT_SET_FOCUS, &wxExtListHeaderWindow::OnSetFocus, this);
}

int wxExtListHeaderWindow::ComputeHeight() const
{
    wxClientDC dc(const_cast<wxExtListHeaderWindow*>(this));
    dc.SetFont(GetFont());
    int w = 0, h = 0, descent = 0;
    dc.GetTextExtent("Hg", &w, &h, &descent);
    return h + descent + 6;
}

void wxExtListHeaderWindow::OnSetFocus(wxFocusEvent&) { m_main->SetFocus(); }

void wxExtListHeaderWindow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    int vx = 0, vy = 0, ux = 0, uy = 0;
    m_main->GetViewStart(&vx, &vy);
    m_main->GetScrollPixelsPerUnit(&ux, &uy);
    const int dx = vx * ux;
    dc.SetDeviceOrigin(-dx, 0);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(GetForegroundColour());
    const wxSize cs = GetClientSize();
    const int w = cs.x + dx, h = cs.y;
    const wxColour bg = m_bgColour;
    auto darker = [](unsigned char c) { return (unsigned char)(c <= 35 ? 0 : c - 35); };
    const wxColour dark(darker(bg.Red()), darker(bg.Green()), darker(bg.Blue()));
    dc.GradientFillLinear(wxRect(0, 0, w, h - 3), bg, bg, wxSOUTH);
    dc.GradientFillLinear(wxRect(0, h - 3, w, h), bg, dark, wxSOUTH);
    const bool sortStyle = m_owner->HasSortStyle();
    wxImageList* images = m_main->m_smallImages;
    int x = 1;
    for (int col = 0; col < m_main->GetColumnCount() && x < w; ++col) {
        const wxExtListHeaderData& c = *m_main->GetColumnData(col);
        const int cw = c.width;
        {
            const wxPen old = dc.GetPen();
            dc.SetPen(wxPen(GetForegroundColour(), 1, wxPENSTYLE_SOLID));
            dc.DrawLine(x + cw, 3, x + cw, h - 6);
            dc.SetPen(old);
        }
        int usable = cw;
        if (sortStyle && m_sortActive && col == m_sortColumn) {
            // Points up when ascending, down when descending.
            const int cx = x + cw - 6, cy = 1 + (h - 2) / 2;
            const wxPoint down[] = {wxPoint(cx - 4, cy - 2), wxPoint(cx + 4, cy - 2), wxPoint(cx, cy + 2)};
            const wxPoint up[] = {wxPoint(cx - 4, cy + 2), wxPoint(cx + 4, cy + 2), wxPoint(cx, cy - 2)};
            dc.SetPen(wxPen(GetForegroundColour()));
            dc.SetBrush(wxBrush(GetForegroundColour()));
            dc.DrawPolygon(3, m_sortAscending ? up : down);
            usable -= 12;
        }
        int iw = 0, ih = 0;
        const bool hasImage = c.image >= 0 && images && c.image < images->GetImageCount();
        if (hasImage) images->GetSize(c.image, iw, ih);
        int tw = 0, th = 0;
        dc.GetTextExtent(c.text, &tw, &th);
        int label = tw + 8 + (hasImage ? iw + 2 : 0);
        int start = x;
        if (label < usable) {
            if (c.format == wxLIST_FORMAT_RIGHT) start = x + usable - label;
            else if (c.format == wxLIST_FORMAT_CENTRE) start = x + (usable - label) / 2;
        }
        if (usable - 4 > 0) {
            wxDCClipper clip(dc, wxRect(x, 1, usable - 4, h - 4));
            if (hasImage) {
                images->Draw(c.image, dc, start + label - iw - 2, 1 + (h - 4 - ih) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
                usable -= iw + 2;
            }
            dc.DrawText(c.text, start + 4, h / 2 - th / 2);
        }
        x += cw;
    }
}

int wxExtListHeaderWindow::ColumnAt(int x, int y, bool* onBorder) const
{
    *onBorder = false;
    int right = 1;
    for (int col = 0; col < m_main->GetColumnCount(); ++col) {
        right += m_main->GetColumnData(col)->width;
        if (std::abs(x - right) < 3 && y < 22) {
            *onBorder = true;
            return col;
        }
        if (x < right) return col;
    }
    return -1;
}

bool wxExtListHeaderWindow::SendColumnEvent(wxEventType type, const wxPoint& pos, int col)
{
    wxExtListEvent le(type, m_owner->GetId());
    le.SetEventObject(m_owner);
    le.m_pointDrag = wxPoint(pos.x, pos.y - GetSize().y);
    le.m_col = col;
    le.m_itemIndex = -1;
    le.m_sortAscending = m_sortAscending ? 1 : 0;
    const bool processed = m_owner->GetEventHandler()->ProcessEvent(le);
    return !processed || le.IsAllowed();
}

void wxExtListHeaderWindow::PressColumn(int col)
{
    if (col != m_sortColumn) {
        m_sortColumn = col;
        m_sortActive = true;
        m_sortAscending = false;
    } else if (!m_sortActive) {
        m_sortActive = true;
        m_sortAscending = false;
    } else if (!m_sortAscending) {
        m_sortAscending = true;
    } else {
        m_sortActive = false;
    }
}

void wxExtListHeaderWindow::OnMouse(wxMouseEvent& event)
{
    int vx = 0, vy = 0, ux = 0, uy = 0;
    m_main->GetViewStart(&vx, &vy);
    m_main->GetScrollPixelsPerUnit(&ux, &uy);
    const int x = event.GetX() + vx * ux, y = event.GetY();
    if (m_resizing) {
        SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_DRAGGING, event.GetPosition(), m_resizeColumn);
        if (event.LeftUp()) {
            if (HasCapture()) ReleaseMouse();
            m_resizing = false;
            const int oldWidth = m_main->GetColumnData(m_resizeColumn) ? m_main->GetColumnData(m_resizeColumn)->width : 0;
            m_main->SetColumnWidth(m_resizeColumn, std::max(x, m_resizeLeft + 7) - m_resizeLeft);
            if (m_main->m_editor) {
                const int col = m_main->m_editor->Column();
                const int delta = m_main->GetColumnData(m_resizeColumn)->width - oldWidth;
                if (col > m_resizeColumn) m_main->m_editor->Move(m_main->m_editor->GetPosition() + wxPoint(delta, 0));
                else if (col == m_resizeColumn) m_main->m_editor->SetSize(m_main->GetColumnData(col)->width, -1);
            }
            m_main->RecalculatePositions();
            Refresh();
            SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, event.GetPosition(), m_resizeColumn);
        }
        return;
    }
    bool onBorder = false;
    const int col = ColumnAt(x, y, &onBorder);
    if (event.LeftDown() || event.LeftDClick()) {
        if (onBorder) {
            if (SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_BEGIN_DRAG, event.GetPosition(), col)) {
                m_resizing = true;
                m_resizeColumn = col;
                m_resizeLeft = 1;
                for (int c = 0; c < col; ++c) m_resizeLeft += m_main->GetColumnData(c)->width;
                CaptureMouse();
            }
            return;
        }
        if (col >= 0) {
            PressColumn(col);
            if (m_owner->HasSortStyle() && m_sortActive) {
                wxBusyCursor busy;
                m_main->SortLines(m_sortColumn, m_sortAscending);
            }
            Refresh();
        }
        SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_CLICK, event.GetPosition(), col);
        return;
    }
    if (event.RightDown()) return;  // the column event comes with the release
    if (event.RightUp()) {
        m_owner->SendContextMenuRequest(0);
        SendColumnEvent(wxEVT_COMMAND_EXTLIST_COL_RIGHT_CLICK, event.GetPosition(), col);
        return;
    }
    if (event.Moving()) {
        if (onBorder != m_resizeCursor) {
            m_resizeCursor = onBorder;
            SetCursor(onBorder ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
        }
    }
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
    if (m_ownsImageListNormal) delete m_imageListNormal;
    if (m_ownsImageListSmall) delete m_imageListSmall;
    if (m_ownsImageListState) delete m_imageListState;
}

bool wxExtGenericListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                  long style, const wxValidator& validator, const wxString& name)
{
    if (!(style & 0x3C)) style |= wxLC_LIST;
    if (!(style & wxLC_EXT_BORDER_MASK)) style |= wxLC_EXT_NO_BORDER;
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
    if (GetColumnCount() == 0) top = 0;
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
    wxContextMenuEvent e(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, id, wxDefaultPosition);
    e.SetEventObject(this);
    GetEventHandler()->ProcessEvent(e);
}

void wxExtGenericListCtrl::OnInternalIdle()
{
    wxControl::OnInternalIdle();
    if (m_main && m_main->IsDirty() && !IsFrozen()) m_main->RecalculatePositions();
}

void wxExtGenericListCtrl::DoThaw()
{
    wxControl::DoThaw();
    if (m_main) {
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
    if (!GetItem(it)) return 0;
    return it.m_data;
}

bool wxExtGenericListCtrl::SetItemData(long item, long data)
{
    wxExtListItem it;
    it.m_itemId = item;
    it.SetData(data);
    if (m_main) m_main->SetItem(it);
    return true;
}

bool wxExtGenericListCtrl::SetItemState(long item, long state, long mask)
{
    if (!m_main) return false;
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

bool wxExtGenericListCtrl::GetItemRect(long item, wxRect& rect) const
{
    if (!m_main || item < 0 || item >= GetItemCount()) return false;
    if (m_main->IsDirty()) m_main->RecalculatePositions();
    const wxRect r = m_main->GetLineRect(item);
    rect = wxRect(m_main->CalcScrolledPosition(r.GetPosition()), r.GetSize());
    return true;
}

int wxExtGenericListCtrl::GetCountPerPage() const
{
    return m_main ? m_main->GetClientSize().y / m_main->GetLineHeight() : 0;
}

long wxExtGenericListCtrl::GetTopItem() const
{
    if (!m_main) return 0;
    int x = 0, y = 0;
    m_main->CalcUnscrolledPosition(0, 0, &x, &y);
    return y / m_main->GetLineHeight();
}

long wxExtGenericListCtrl::InsertColumn(long col, wxExtListItem& item)
{
    if (!m_header || !m_main) return -1;
    wxExtListHeaderData data;
    data.mask = item.m_mask;
    data.columnId = item.m_columnId;
    if (item.m_mask & wxLIST_MASK_TEXT) data.text = item.m_text;
    if (item.m_mask & wxLIST_MASK_IMAGE) data.image = item.m_image;
    if (item.m_mask & wxLIST_MASK_FORMAT) data.format = item.m_format;
    if (item.m_mask & wxLIST_MASK_EXT_KIND) data.kind = item.m_kind;
    if (item.m_mask & wxLIST_MASK_WIDTH) {
        int w = item.m_width;
        if (w == wxLIST_AUTOSIZE_USEHEADER) {
            wxClientDC dc(m_main);
            dc.SetFont(GetFont());
            w = dc.GetTextExtent(data.text).x + 10;
        }
        data.SetWidth(w);
    }
    const int count = GetColumnCount();
    if (col < 0 || col >= count) col = count;
    const bool first = count == 0;
    m_main->InsertColumn((int)col, data);
    if (m_header->m_sortColumn >= col) ++m_header->m_sortColumn;
    if (first && m_header->IsShown()) LayoutChildren();
    m_header->Refresh();
    return 0;
}

long wxExtGenericListCtrl::InsertColumn(long col, const wxString& heading, int format, int width)
{
    wxExtListItem item;
    item.m_mask = wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT;
    item.m_text = heading;
    item.m_format = format;
    if (width >= -2) {
        item.m_mask |= wxLIST_MASK_WIDTH;
        item.m_width = width;
    }
    item.m_columnId = -1;
    return InsertColumn(col, item);
}

bool wxExtGenericListCtrl::DeleteColumn(int col)
{
    if (!m_main || col < 0 || col >= GetColumnCount()) return false;
    m_main->DeleteColumn(col);
    if (m_header) {
        if (m_header->m_sortColumn == col) {
            m_header->m_sortActive = false;
            m_header->m_sortColumn = -1;
        } else if (m_header->m_sortColumn > col) {
            --m_header->m_sortColumn;
        }
        m_header->Refresh();
    }
    if (GetColumnCount() == 0) LayoutChildren();
    return true;
}

bool wxExtGenericListCtrl::DeleteAllColumns()
{
    while (GetColumnCount() > 0) DeleteColumn(0);
    if (m_header) {
        m_header->m_sortActive = false;
        m_header->m_sortColumn = -1;
    }
    return true;
}

bool wxExtGenericListCtrl::GetColumn(int col, wxExtListItem& item) const
{
    const wxExtListHeaderData* c = m_main ? m_main->GetColumnData(col) : nullptr;
    if (!c) return true;
    item.m_mask = c->mask;
    item.m_text = c->text;
    item.m_image = c->image;
    item.m_format = c->format;
    item.m_width = c->width;
    item.m_columnId = c->columnId;
    return true;
}

bool wxExtGenericListCtrl::SetColumn(int col, wxExtListItem& item)
{
    if (!m_main || !HasExtFlag(wxLC_REPORT)) return false;
    m_main->SetColumn(col, item);
    if (m_header) m_header->Refresh();
    return true;
}

int wxExtGenericListCtrl::GetColumnWidth(int col) const
{
    const wxExtListHeaderData* c = m_main ? m_main->GetColumnData(col) : nullptr;
    return c ? c->width : 0;
}

bool wxExtGenericListCtrl::SetColumnWidth(int col, int width)
{
    if (!m_main || !HasExtFlag(wxLC_REPORT)) return false;
    m_main->SetColumnWidth(col, width);
    if (m_header) m_header->Refresh();
    return true;
}

void wxExtGenericListCtrl::AutoAdjustColumnWidth()
{
    if (!m_main) return;
    wxClientDC dc(m_main);
    dc.SetFont(GetFont());
    for (int col = 0; col < GetColumnCount(); ++col)
        SetColumnWidth(col, dc.GetTextExtent(GetLongestColumnText(col)).x + 20);
}

int wxExtGenericListCtrl::GetSortColumn() const
{
    if (!HasSortStyle() || !m_header || !m_header->m_sortActive) return -1;
    const int col = m_header->m_sortColumn;
    return col >= 0 && col < GetColumnCount() ? col : -1;
}

void wxExtGenericListCtrl::ResortByHeader()
{
    const int col = GetSortColumn();
    if (col >= 0) m_main->SortLines(col, m_header->m_sortAscending);
}

void wxExtGenericListCtrl::ClearSortIndicator()
{
    if (!HasSortStyle() || !m_header) return;
    m_header->m_sortActive = false;
    m_header->Refresh();
    m_header->Update();
}

void wxExtGenericListCtrl::RefreshHeader()
{
    if (!m_header) return;
    m_header->Refresh();
    m_header->Update();
}

void wxExtGenericListCtrl::SetImageList(wxImageList* list)
{
    if (m_ownsImageListSmall) delete m_imageListSmall;
    m_imageListSmall = list;
    m_ownsImageListSmall = false;
    if (m_main) {
        m_main->m_smallImages = list;
        m_main->ResetLineHeight();
        m_main->MarkDirty();
    }
}

bool wxExtGenericListCtrl::SetBackgroundColour(const wxColour& c)
{
    if (m_main) {
        m_main->SetBackgroundColour(c);
        m_main->MarkDirty();
    }
    return wxControl::SetBackgroundColour(c);
}

bool wxExtGenericListCtrl::SetForegroundColour(const wxColour& c)
{
    if (m_main) {
        m_main->SetForegroundColour(c);
        m_main->MarkDirty();
    }
    return wxControl::SetForegroundColour(c);
}

bool wxExtGenericListCtrl::SetFont(const wxFont& font)
{
    if (!wxControl::SetFont(font)) return false;
    if (m_main) {
        m_main->SetFont(font);
        m_main->ResetLineHeight();
        m_main->MarkDirty();
    }
    if (m_header) {
        m_header->SetFont(font);
        m_headerHeight = m_header->ComputeHeight();
        LayoutChildren();
    }
    return true;
}

bool wxExtGenericListCtrl::SetHeadTextColour(const wxColour& c)
{
    if (m_header) m_header->SetForegroundColour(c);
    return true;
}

wxColour wxExtGenericListCtrl::GetForegroundColour() const
{
    return m_main ? m_main->GetForegroundColour() : wxColour();
}

wxColour wxExtGenericListCtrl::GetHeadTextColour() const
{
    return m_header ? m_header->GetForegroundColour() : wxColour();
}

wxColour wxExtGenericListCtrl::GetBackgroundColour() const
{
    return m_main ? m_main->GetBackgroundColour() : wxColour();
}

void wxExtGenericListCtrl::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (!rect) {
        wxControl::Refresh(eraseBackground, nullptr);
        if (m_main) m_main->Refresh(eraseBackground);
        if (m_header) m_header->Refresh(eraseBackground);
        return;
    }
    wxControl::Refresh(eraseBackground, rect);
    for (wxWindow* w : {(wxWindow*)m_header, (wxWindow*)m_main}) {
        if (!w) continue;
        wxRect r = rect->Intersect(w->GetRect());
        if (!r.IsEmpty()) {
            r.Offset(-w->GetPosition());
            w->Refresh(eraseBackground, &r);
        }
    }
}

void wxExtGenericListCtrl::Update()
{
    if (m_main) {
        if (m_main->IsDirty()) m_main->RecalculatePositions();
        m_main->Update();
    }
    if (m_header) m_header->Update();
    wxControl::Update();
}

bool wxExtGenericListCtrl::SetCursor(const wxCursor& cursor)
{
    if (m_main) m_main->SetCursor(cursor);
    return wxControl::SetCursor(cursor);
}

void wxExtGenericListCtrl::SetFocus()
{
    if (m_main && FindFocus() != this) m_main->SetFocus();
    else wxControl::SetFocus();
}
