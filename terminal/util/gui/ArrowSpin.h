// A narrow up/down arrow pair drawn by the program (the toolkit's spin button does not fit
// 16 x 20 pixels): a click on the upper half sends wxEVT_SPIN_UP, on the lower wxEVT_SPIN_DOWN.
#pragma once
#include <wx/control.h>

class ArrowSpin : public wxControl {
public:
    ArrowSpin(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& name);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    wxSize DoGetBestSize() const override { return wxSize(16, 20); }
    bool AcceptsFocus() const override { return false; }
};
