/*
 * Supplies check-box pictures by name through one replaceable function pointer, which starts with
 * a loader that draws them in code.
 */
#include "terminal/widgets/list/CheckBoxBitmaps.h"

#include <cstring>

#include <wx/dcmemory.h>

namespace {

wxBitmap DrawCheckBox(bool ticked)
{
    wxBitmap bmp(13, 13, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(28, 81, 128)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, 13, 13);
    if (ticked) {
        dc.SetPen(wxPen(wxColour(33, 161, 33), 2));
        dc.DrawLine(3, 6, 5, 9);
        dc.DrawLine(5, 9, 10, 3);
    }
    // Releases the bitmap from the drawing context before it is handed out.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

wxBitmap DrawnLoader(const char* name)
{
    if (!name) return wxBitmap();
    if (std::strcmp(name, "ybBMP_CHECKBOX") == 0) return DrawCheckBox(true);
    if (std::strcmp(name, "ybBMP_UNCHECKBOX") == 0) return DrawCheckBox(false);
    return wxBitmap();
}

// Never null, since the setter swaps null for DrawnLoader; LoadCheckBoxBitmap can therefore call
// it unchecked.
CheckBoxBitmapLoader g_loader = &DrawnLoader;

} // namespace

wxBitmap LoadCheckBoxBitmap(const char* name) { return g_loader(name); }

void SetCheckBoxBitmapLoader(CheckBoxBitmapLoader loader) { g_loader = loader ? loader : &DrawnLoader; }
