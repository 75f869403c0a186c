/*
 * Draws the notice marks with plain DC calls at fixed coordinates, and builds icons by running the
 * same painter over a transparent bitmap.
 */
#include "terminal/util/gui/NoticeMarks.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {
const int kSide = 32;
}

// The DC's pen, brush, text colour and font are changed and not restored.
void PaintNoticeMark(wxDC& dc, NoticeMark mark) {
    if (mark == NoticeMark::None) return;
    wxString text;
    if (mark == NoticeMark::Warning) {
        const wxPoint triangle[] = {wxPoint(16, 2), wxPoint(31, 29), wxPoint(1, 29)};
        dc.SetPen(wxPen(wxColour(176, 122, 0)));
        dc.SetBrush(wxBrush(wxColour(245, 180, 20)));
        dc.DrawPolygon(3, triangle);
        dc.SetTextForeground(*wxBLACK);
        text = "!";
    } else {
        const wxColour fill = mark == NoticeMark::Error ? wxColour(204, 36, 36) : wxColour(38, 110, 200);
        dc.SetPen(wxPen(fill.ChangeLightness(80)));
        dc.SetBrush(wxBrush(fill));
        dc.DrawEllipse(1, 1, 30, 30);
        dc.SetTextForeground(*wxWHITE);
        if (mark == NoticeMark::Error) {
            dc.SetPen(wxPen(*wxWHITE, 3));
            dc.DrawLine(10, 10, 22, 22);
            dc.DrawLine(22, 10, 10, 22);
        }
        text = mark == NoticeMark::Question ? "?" : mark == NoticeMark::Information ? "i" : "";
    }
    // The error cross is already drawn with lines, so its text is empty and painting ends here.
    if (text.empty()) return;
    dc.SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    const wxSize ext = dc.GetTextExtent(text);
    // The "!" sits lower because the triangle widens downwards: an 8 by 20 text starts at (12, 9).
    const int top = mark == NoticeMark::Warning ? 19 : 16;
    dc.DrawText(text, 16 - ext.x / 2, top - ext.y / 2);
}

wxIcon NoticeMarkIcon(NoticeMark mark) {
    wxIcon icon;
    if (mark == NoticeMark::None) return icon;
    wxImage ground(kSide, kSide);
    ground.InitAlpha();
    // Alpha starts at zero so that pixels the mark does not touch stay transparent.
    std::fill(ground.GetAlpha(), ground.GetAlpha() + kSide * kSide, static_cast<unsigned char>(0));
    wxBitmap bitmap(ground, 32);
    {
        wxMemoryDC memory(bitmap);
        wxGCDC dc(memory);
        PaintNoticeMark(dc, mark);
    }
    icon.CopyFromBitmap(bitmap);
    return icon;
}
