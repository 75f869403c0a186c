/*
 * Paints two stacked arrow halves and turns each left press into a spin event, splitting the
 * height the same way for both; it keeps no value of its own.
 */
#include "terminal/util/gui/ArrowSpin.h"

#include <wx/dcclient.h>
#include <wx/spinbutt.h>

ArrowSpin::ArrowSpin(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& name)
    : wxControl(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, name)
{
    // OnPaint covers the whole client area, so no separate background erase is needed.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ArrowSpin::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ArrowSpin::OnLeftDown, this);
    // The second press of a fast pair arrives as a double click; unbound, it would be lost.
    Bind(wxEVT_LEFT_DCLICK, &ArrowSpin::OnLeftDown, this);
}

void ArrowSpin::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize s = GetClientSize();
    const int half = s.y / 2;
    dc.SetPen(wxPen(wxColour(172, 168, 153)));
    dc.SetBrush(wxBrush(wxColour(236, 233, 216)));
    dc.DrawRectangle(0, 0, s.x, half);
    dc.DrawRectangle(0, half, s.x, s.y - half);
    const wxColour arrow = IsEnabled() ? *wxBLACK : wxColour(160, 160, 160);
    dc.SetPen(wxPen(arrow));
    dc.SetBrush(wxBrush(arrow));
    const int cx = s.x / 2;
    // At 16 x 20, half is 10 and cx 8: the tip is at (8, 4), the base at y 7.
    const wxPoint up[] = {wxPoint(cx - 3, half - 3), wxPoint(cx + 3, half - 3), wxPoint(cx, half - 6)};
    const wxPoint down[] = {wxPoint(cx - 3, half + 3), wxPoint(cx + 3, half + 3), wxPoint(cx, half + 6)};
    dc.DrawPolygon(3, up);
    dc.DrawPolygon(3, down);
}

void ArrowSpin::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled()) return;
    // At height 20, y 9 sends up and y 10 down.
    wxSpinEvent spin(event.GetY() < GetClientSize().y / 2 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, GetId());
    spin.SetEventObject(this);
    GetEventHandler()->ProcessEvent(spin);
}
