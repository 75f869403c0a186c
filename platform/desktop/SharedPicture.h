// Shows parts of a picture drawn by the program on a window while the window is painted.
// Linux form (cairo on X11): the parts are copied into an image made like the window's own
// surface, which the drawing library keeps in memory shared with the display, and shown from
// there; the display copies them inside itself instead of receiving them through its connection,
// and that memory is made once instead of fresh (and filled page by page) for every paint. Where
// the toolkit offers no such image (not cairo, no shared memory), Show does nothing and says so.
#pragma once

class wxDC;
class wxRegion;

namespace qm {

class SharedPicture {
public:
    SharedPicture() = default;
    SharedPicture(const SharedPicture&) = delete;
    SharedPicture& operator=(const SharedPicture&) = delete;
    ~SharedPicture();

    // Shows the parts of the picture that drawn draws on (a memory DC) under the region on the
    // paint DC, at the same place; false when nothing was shown.
    bool Show(wxDC& paint, wxDC& drawn, const wxRegion& region);

private:
    void* m_surface = nullptr;  // cairo_surface_t, in shared memory
    int m_width = 0, m_height = 0;
};

} // namespace qm
