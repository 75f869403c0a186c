// The list control's in-place cell editor and the label-edit events around it.
#include "terminal/widgets/list/ExtListCtrl.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dcclient.h>

#include "terminal/widgets/list/ExtListCtrlInternal.h"

// ---------------------------------------------------------------------------------------------
// Cell editor

wxExtListTextCtrl::wxExtListTextCtrl(wxExtListMainWindow* owner, long row, int col, const wxRect& rect,
                                     const wxString& text)
    : wxTextCtrl(owner, wxID_ANY, text, rect.GetPosition(), rect.GetSize(), wxTE_PROCESS_ENTER | wxBORDER_SIMPLE),
      m_owner(owner), m_row(row), m_col(col), m_start(text)
{
    Bind(wxEVT_KEY_DOWN, &wxExtListTextCtrl::OnKeyDown, this);
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Finish(true); });
    Bind(wxEVT_KILL_FOCUS, &wxExtListTextCtrl::OnKillFocus, this);
    Bind(wxEVT_TEXT, &wxExtListTextCtrl::OnText, this);
}

void wxExtListTextCtrl::Finish(bool accept, bool focusLost)
{
    // Several paths can end the same edit: Enter, Escape, a lost focus or a new EditLabel. Only
    // the first one counts.
    if (m_finished) return;
    m_finished = true;
    const wxString text = GetValue();
    wxExtListMainWindow* owner = m_owner;
    const long row = m_row;
    const int col = m_col;
    const bool changed = text != m_start;
    // The owner must forget this editor before its handlers run, since they may start another
    // edit, and EditLabel finishes whatever m_editor still points to.
    owner->m_editor = nullptr;
    Hide();
    // Finish can run inside one of this window's own event handlers, so deleting it must wait
    // until they have returned.
    wxTheApp->ScheduleForDestruction(this);
    owner->SetFocus();
    // Accepting unchanged text sends no event at all. A changed text that is refused ends silently
    // too, except after a focus loss, when a second, cancelled event follows.
    if (!accept) {
        owner->OnEditorDone(row, col, text, false, true);
    } else if (changed && !owner->OnEditorDone(row, col, text, true, false) && focusLost) {
        owner->OnEditorDone(row, col, text, false, true);
    }
}

void wxExtListTextCtrl::OnKeyDown(wxKeyEvent& e)
{
    if (e.GetKeyCode() == WXK_ESCAPE) Finish(false);
    else if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) Finish(true);
    else e.Skip();
}

void wxExtListTextCtrl::OnKillFocus(wxFocusEvent& e)
{
    e.Skip();
    // Finish moves the focus itself, so it waits until the current focus change is over. By then
    // another path may have finished the edit, which Finish checks again.
    if (!m_finished) CallAfter([this] { Finish(true, true); });
}

void wxExtListTextCtrl::OnText(wxCommandEvent& e)
{
    e.Skip();
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // The two extra letters leave room for further typing. The editor only grows, and stops at the
    // row area's right edge: at x 200 in a window 500 wide it gets at most 300.
    int w = dc.GetTextExtent(GetValue() + "MM").x;
    const int right = m_owner->GetClientSize().x;
    w = std::min(w, right - GetPosition().x);
    if (w > GetSize().x) SetSize(w, -1);
}

// ---------------------------------------------------------------------------------------------
// Row area

// --- editing ---

void wxExtListMainWindow::OnRenameTimer()
{
    // The current row may have been cleared while the timer ran; EditLabel itself rejects a column
    // of -1.
    if (m_current >= 0) EditLabel(m_current, m_currentCol);
}

void wxExtListMainWindow::EditLabel(long row, int col)
{
    // Virtual lists keep no cell text here that an editor could start from or write back to.
    if (IsVirtual() || row < 0 || row >= (long)m_lines.size() || col < 0 || col >= (int)m_columns.size()) return;
    // An edit still open is accepted first, which stores its text and clears m_editor before the
    // new editor takes its place.
    if (m_editor) m_editor->Finish(true);
    if (m_dirty) RecalculatePositions();
    const wxRect cell = ToClient(GetCellRect(row, col));
    m_editor = new wxExtListTextCtrl(this, row, col, wxRect(cell.x, cell.y, cell.width, GetLineHeight()),
                                     m_lines[row]->cells[col].text);
    if (m_editMaxLength > 0) m_editor->SetMaxLength(m_editMaxLength);
    // The editor already exists while the handlers run. If they refuse, finishing it also sends a
    // cancelled end event, so a refused begin is followed by an end.
    if (!SendNotify(wxEVT_COMMAND_EXTLIST_BEGIN_LABEL_EDIT, row, col)) {
        m_editor->Finish(false);
        return;
    }
    // Focusing the editor can scroll the view to show it. If that moved the columns sideways, the
    // header must be redrawn to match.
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

// Returns true only when the new text was stored. Finish uses this to tell a refused text from an
// accepted one.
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
    // The event carries the stored cell with the typed text on top, so handlers judge the new text
    // while GetItem still returns the old one.
    le.m_item.m_text = text;
    m_owner->GetEventHandler()->ProcessEvent(le);
    if (!le.IsAllowed()) return false;
    wxExtListItem it;
    it.m_itemId = row;
    it.m_col = col;
    // Stores the text as typed; a change a handler makes to the event's item is not taken over.
    it.SetText(text);
    SetItem(it);
    return true;
}
