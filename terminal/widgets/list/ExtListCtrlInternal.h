// What the list control's source files share among themselves; no user of the list needs it.
#pragma once
#include <wx/string.h>
#include <wx/textctrl.h>

#include "terminal/widgets/list/ExtListCtrl.h"

namespace extlist_detail {

// A cell's text as drawn and measured: cut to the longest drawn length, line breaks as spaces.
wxString OneLine(const wxString& text);

} // namespace extlist_detail

// The in-place editor of one cell; it finishes once and then destroys itself.
class wxExtListTextCtrl : public wxTextCtrl {
public:
    wxExtListTextCtrl(wxExtListMainWindow* owner, long row, int col, const wxRect& rect, const wxString& text);
    long Row() const { return m_row; }
    int Column() const { return m_col; }
    // focusLost: a refused acceptance is reported as a cancelled edit.
    void Finish(bool accept, bool focusLost = false);

private:
    void OnKeyDown(wxKeyEvent& e);
    void OnKillFocus(wxFocusEvent& e);
    void OnText(wxCommandEvent& e);

    wxExtListMainWindow* m_owner;
    long m_row;
    int m_col;
    wxString m_start;
    bool m_finished = false;
};
