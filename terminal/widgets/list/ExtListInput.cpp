// The list control's selection and input: the selected and current rows, mouse clicks (check
// boxes included), keyboard navigation and focus.
#include "terminal/widgets/list/ExtListCtrl.h"

#include <algorithm>
#include <set>

// ---------------------------------------------------------------------------------------------
// Row area

// --- selection ---

bool wxExtListMainWindow::IsHighlighted(long row) const
{
    // A virtual list has no row objects, so its selection is kept as a set of row numbers.
    if (IsVirtual()) return m_virtualSelection.count(row) != 0;
    return row >= 0 && row < (long)m_lines.size() && m_lines[row]->highlighted;
}

// Returns true only if the state really changed. Rows already in the wanted state cause no repaint
// and no event, so callers can run it over whole ranges.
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
    // With both hover flags set, selection changes are silent; a click is then reported at the end
    // of OnMouse if the item click flag is set as well.
    if (!m_owner->HasAllExtFlags(wxLC_EXT_HOVER_SELECT | wxLC_EXT_HOVER_NOSELEVENTS))
        SendNotify(on ? wxEVT_COMMAND_EXTLIST_ITEM_SELECTED : wxEVT_COMMAND_EXTLIST_ITEM_DESELECTED, row, m_currentCol);
    return true;
}

void wxExtListMainWindow::HighlightAll(bool on)
{
    if (IsVirtual() && !on) {
        // HighlightLine erases from the set, so the loop must run over a copy. Going through the
        // set also keeps the cost to the selected rows instead of the whole list.
        const std::set<long> sel = m_virtualSelection;
        for (long r : sel) HighlightLine(r, false);
        return;
    }
    for (long r = 0; r < GetItemCount(); ++r) HighlightLine(r, on);
}

// Sends the focus event after m_current has changed but repaints nothing; refreshing the old and
// the new row is left to the caller.
void wxExtListMainWindow::ChangeCurrent(long row)
{
    m_current = row;
    SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_FOCUSED, row, -1);
}

// The mask names the states to change and the state gives their new values. Masking both focus and
// selection with a state of selected alone selects the row and takes the current mark off it.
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
            // Giving up the current row sends no event, unlike gaining it.
            m_current = -1;
            RefreshLine(row);
        }
    }
    if (mask & wxLIST_STATE_SELECTED) {
        const bool on = (state & wxLIST_STATE_SELECTED) != 0;
        if (on && m_owner->HasExtFlag(wxLC_SINGLE_SEL)) {
            // The other rows are cleared first, so their deselection events come before the
            // selection event and two rows are never selected together.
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

long wxExtListMainWindow::GetSelectedItemCount() const
{
    // The set knows its size; stored rows have to be counted one by one on each call.
    if (IsVirtual()) return (long)m_virtualSelection.size();
    long n = 0;
    for (const auto& l : m_lines) n += l->highlighted ? 1 : 0;
    return n;
}

// The search begins after the given row, or at row 0 for a negative one, so passing each result
// back in walks through the matches until -1. With several states asked for, one of them is
// enough.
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

// --- mouse and keyboard ---

void wxExtListMainWindow::OnMouse(wxMouseEvent& event)
{
    if (event.LeftDown()) SetFocus();
    // The wheel is left to the scrolling code and is not offered to the control's handlers here.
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
    // Without a current row, only moves, drags and button events go on. A right press gets through
    // that test, so the menu request below is for an empty list.
    if (count == 0 || (m_current == -1 && !event.ButtonDown() && !event.Moving() && !event.Dragging() &&
                       !event.ButtonUp() && !event.ButtonDClick())) {
        if (event.RightDown()) m_owner->SendContextMenuRequest(0);
        return;
    }
    // The hit test below divides by the line height and needs the current layout.
    if (m_dirty) RecalculatePositions();
    // A plain move counts only under hover selection: elsewhere it must not change the current
    // column, which a pending editor start opens on.
    const bool hover = m_owner->HasExtFlag(wxLC_EXT_HOVER_SELECT);
    if (!(event.Dragging() || event.ButtonDown() || event.LeftUp() || event.ButtonDClick() ||
          (hover && event.Moving()))) {
        event.Skip();
        return;
    }
    int x = 0, y = 0;
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
    // Stays -1 to the right of the last column. With widths 100 and 50, x 100 is still column 0
    // and x 101 is column 1.
    m_currentCol = -1;
    int right = 1;
    for (int c = 0; c < (int)m_columns.size(); ++c) {
        right += m_columns[c].width;
        if (x < right) { m_currentCol = c; break; }
    }
    const int lh = GetLineHeight();
    long hit = y / lh;
    // The sign of y is tested separately because division rounds towards zero: y -5 would
    // otherwise hit row 0.
    const bool onRow = y >= 0 && hit < count && x >= 1 && x < 1 + GetHeaderWidth();
    if (!onRow) hit = -1;

    if (event.Moving() || event.Dragging()) {
        // Hovering over a row that is already selected changes nothing, so a selection of several
        // rows survives the pointer moving across it.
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
    // A press below the rows or beside the columns leaves the selection as it is.
    if (hit < 0) {
        if (event.RightDown()) m_owner->SendContextMenuRequest(0);
        return;
    }
    bool leftClick = event.LeftDown();
    // Cancels an editor start still pending from the first click and keeps the coming release from
    // scheduling another. Two clicks on different rows do not activate; a left one goes on as a
    // plain click.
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
        // Completes a press that was put off because its row belonged to a larger selection.
        // Releasing over another row drops it and keeps the selection.
        if (m_selectOnRelease >= 0 && m_selectOnRelease == hit) {
            HighlightAll(false);
            HighlightLine(hit, true);
        }
        m_selectOnRelease = -1;
        // The whole cell toggles, not just the box, and it happens on release. The row is changed
        // before the event, so handlers read the new state.
        if (m_currentCol >= 0 && m_columns[m_currentCol].kind == wxEXTLIST_KIND_CHECKBOX && !IsVirtual()) {
            m_lines[hit]->checked = !m_lines[hit]->checked;
            SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_CHECKED, hit, m_currentCol);
            RefreshLine(hit);
        }
        // The press must have found the row already current and selected, so a first click selects
        // and a later one edits. A double click arriving within the 100 ms still stops the timer.
        if (m_lastOnSame && hit == m_current && m_currentCol >= 0 &&
            m_columns[m_currentCol].kind == wxEXTLIST_KIND_EDIT) {
            m_renameTimer.StartOnce(100);
        }
        m_lastOnSame = false;
        return;
    }
    if (event.RightDown()) {
        // A refusal stops both the selection change and the context menu.
        if (!SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_RIGHT_CLICK, hit, -1, event.GetPosition())) return;
        m_lastClicked = hit;
        // A right press on a selected row keeps the whole selection, so the menu can apply to
        // several rows; on another row it selects that row alone.
        if (!IsHighlighted(hit)) {
            HighlightAll(false);
            const long old = m_current;
            ChangeCurrent(hit);
            if (old >= 0) RefreshLine(old);
            HighlightLine(hit, true);
        }
        // Context menu events carry screen coordinates, unlike the mouse event.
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
    // Must be worked out before the selection and current row change below, since it records how
    // the press found them.
    m_lastOnSame = hit == m_current && IsHighlighted(hit);
    const long old = m_current;
    const bool single = m_owner->HasExtFlag(wxLC_SINGLE_SEL);
    if (single || !(event.ControlDown() || event.ShiftDown())) {
        // With rows 2 to 4 selected, a plain press on row 3 keeps all three until the button is
        // released.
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
        // The range runs from the old current row, and rows outside it are deselected. From row 2,
        // Shift and a click on 5 selects 2 to 5; a further one on 7 then selects 5 to 7, because
        // the current row has moved to 5.
        const long from = old < 0 ? hit : old;
        ChangeCurrent(hit);
        for (long r = 0; r < count; ++r) HighlightLine(r, r >= std::min(from, hit) && r <= std::max(from, hit));
    }
    if (old >= 0 && old != hit) RefreshLine(old);
    RefreshLine(hit);
    if (m_owner->HasAllExtFlags(wxLC_EXT_HOVER_SELECT | wxLC_EXT_HOVER_NOSELEVENTS | wxLC_EXT_HOVER_ITEMCLICK))
        SendNotify(wxEVT_COMMAND_EXTLIST_ITEM_CLICK, hit, -1, event.GetPosition());
}

// The control's handlers get the key first. If they leave it, skipping lets it go on to become the
// character event that OnChar handles.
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
    // Keeps paging and stepping inside the list. At either end the row then equals the current
    // one, so nothing changes and no event is sent.
    row = std::max(0L, std::min(count - 1, row));
    const long old = m_current;
    if (row == old) return;
    const bool single = m_owner->HasExtFlag(wxLC_SINGLE_SEL);
    // A plain key moves the selection along, Ctrl moves just the current row, and Shift extends
    // the selection unless the list is single selection.
    if (!key.ShiftDown() || single) {
        if (!key.ControlDown()) HighlightAll(false);
        ChangeCurrent(row);
        if (old >= 0) RefreshLine(old);
        if (!key.ControlDown()) HighlightLine(row, true);
    } else {
        ChangeCurrent(row);
        // Only adds rows: from row 3 in a list of 10, Shift with End selects 3 to 9 and leaves
        // other selected rows alone.
        for (long r = std::min(old, row); r <= std::max(old, row); ++r) HighlightLine(r, true);
    }
    Refresh(false);
    EnsureVisible(row);
}

void wxExtListMainWindow::OnChar(wxKeyEvent& event)
{
    // This event tells handlers the row and key, but its outcome is not checked; the key event
    // copied below is what can stop the handling. Only stored rows have item data to send along.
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
        // Sent to the window above the parent, with the control as the current focus, so Tab
        // leaves the whole list instead of moving among its inner windows. Ctrl asks for a window
        // change and Shift goes backwards.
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
    // One row less than fits, so a row of the old page stays in view, but at least 1 so the keys
    // still move in a very low window. A height of 110 with lines of 20 gives 4.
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
    // Must be set before the repaint, because DrawLine picks the brush for a selected row by it.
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

// ---------------------------------------------------------------------------------------------
// The control

void wxExtGenericListCtrl::SetFocus()
{
    // The row area handles the keys, so focus given to the control is passed on to it.
    if (m_main && FindFocus() != this) m_main->SetFocus();
    else wxControl::SetFocus();
}
