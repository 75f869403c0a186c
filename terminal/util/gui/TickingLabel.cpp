#include "terminal/util/gui/TickingLabel.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>

#include "terminal/util/gui/FontFaces.h"

TickingLabel::TickingLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, const wxString& name)
    : wxGenericStaticText(parent, id, label, pos, size, wxST_NO_AUTORESIZE, name) {
    KeepDefaultLook(this);
    SetOwnBackgroundColour(parent->GetBackgroundColour());
    Bind(wxEVT_PAINT, &TickingLabel::OnPaint, this);
}

void TickingLabel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Through the graphics context where there is one: the device context would measure the
    // text for its bounding box.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext()) {
        gc->SetFont(GetFont(), GetForegroundColour());
        gc->DrawText(GetLabelText(), 0, 0);
        return;
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(GetLabelText(), 0, 0);
}
