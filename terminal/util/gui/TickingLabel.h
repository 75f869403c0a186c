// A one-line label whose text changes often (a clock, a row of dots), painted by the program at
// its top left; a new text keeps its size (wxST_NO_AUTORESIZE): it repaints the label alone,
// without a layout of the window, and a paint neither measures the text nor asks the toolkit's
// theme for the font and colours (they are the label's own; the background is its parent's at
// creation, so the parent sets its colour first).
#pragma once
#include <wx/stattext.h>
#include <wx/generic/stattextg.h>

class TickingLabel : public wxGenericStaticText {
public:
    TickingLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                 const wxString& name = wxASCII_STR(wxStaticTextNameStr));

private:
    void OnPaint(wxPaintEvent& event);
};
