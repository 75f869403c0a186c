// Tapdeal's pictures, drawn by the program: the caption buttons of both colour styles (162 to
// 173), the four ladder-lock images (175 to 178, 57 x 21) and the application icon (128).
#pragma once
#include <wx/bitmap.h>
#include <wx/icon.h>

namespace tapdeal {
wxBitmap TapdealPicture(int resource);
wxIcon TapdealIcon();
} // namespace tapdeal
