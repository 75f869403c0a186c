/*
 * Draws the program's small pictures at run time instead of loading them. TapdealPicture looks up
 * size, colours and word by resource number in LookOf, then paints background, frame or padlock,
 * and centred text into a new bitmap. TapdealIcon paints its ladder directly and converts the
 * bitmap to an icon. Nothing is cached, so each call draws afresh.
 */
#include "tapdeal/TapdealPictures.h"

#include <wx/dcmemory.h>

namespace tapdeal {

namespace {

struct Look {
    wxSize size;
    wxColour back, fore;
    const char* text;
};

// The words are UTF-8 bytes and have to be read with FromUTF8. A number not listed gets a question
// mark, so the caller still receives a valid bitmap.
Look LookOf(int resource) {
    const wxColour light(7, 62, 130), dark(23, 72, 123), white(255, 255, 255), red(220, 40, 40), grey(150, 150, 150);
    switch (resource) {
    case 162: return {wxSize(24, 24), light, white, "\xC3\x97"};  // ×
    case 163: return {wxSize(24, 24), dark, white, "\xC3\x97"};
    case 164: return {wxSize(16, 17), red, white, "\xE9\xA1\xB6"};  // 顶, on
    case 165: return {wxSize(16, 17), light, grey, "\xE9\xA1\xB6"};
    case 166: return {wxSize(16, 17), red, white, "\xE9\xA1\xB6"};
    case 167: return {wxSize(16, 17), dark, grey, "\xE9\xA1\xB6"};
    case 168: return {wxSize(62, 23), red, white, "\xE5\xB7\xB2\xE6\xBF\x80\xE6\xB4\xBB"};  // 已激活
    case 169: return {wxSize(62, 23), wxColour(224, 224, 225), wxColour(60, 60, 60), "\xE4\xB8\x80\xE9\x94\xAE\xE4\xB8\x8B\xE5\x8D\x95"};  // 一键下单
    case 170: return {wxSize(62, 23), red, white, "\xE5\xB7\xB2\xE6\xBF\x80\xE6\xB4\xBB"};
    case 171: return {wxSize(62, 23), wxColour(90, 90, 90), white, "\xE4\xB8\x80\xE9\x94\xAE\xE4\xB8\x8B\xE5\x8D\x95"};
    case 172: return {wxSize(32, 21), wxColour(224, 224, 225), wxColour(60, 60, 60), "\xE8\xAE\xBE\xE7\xBD\xAE"};  // 设置
    case 173: return {wxSize(32, 21), wxColour(90, 90, 90), white, "\xE8\xAE\xBE\xE7\xBD\xAE"};
    // The ladder lock: free and locked, light and dark.
    case 175: return {wxSize(57, 21), wxColour(255, 255, 255), wxColour(0, 128, 0), "\xE9\x94\x81\xE5\xAE\x9A"};  // 锁定
    case 176: return {wxSize(57, 21), wxColour(255, 255, 255), wxColour(90, 90, 90), "\xE8\xA7\xA3\xE9\x94\x81"};  // 解锁
    case 177: return {wxSize(57, 21), wxColour(255, 255, 255), wxColour(255, 200, 0), "\xE9\x94\x81\xE5\xAE\x9A"};
    case 178: return {wxSize(57, 21), wxColour(255, 255, 255), wxColour(200, 200, 200), "\xE8\xA7\xA3\xE9\x94\x81"};
    default: return {wxSize(16, 16), light, white, "?"};
    }
}

} // namespace

wxBitmap TapdealPicture(int resource) {
    const Look look = LookOf(resource);
    wxBitmap bmp(look.size, 24);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(look.back));
    dc.Clear();
    dc.SetPen(wxPen(look.fore));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Numbers from 175 up take the padlock layout, so a new caption button needs a number below
    // that.
    if (resource >= 175) {
        // A padlock beside the word, on white (the transparent colour).
        dc.SetBrush(wxBrush(look.fore));
        dc.DrawRectangle(4, 9, 11, 9);
        // The arc would otherwise be filled with the brush of the body.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The arc runs counter-clockwise around (10, 9), so it bows above the body. It starts at x
        // 14, or at 13 for 176 and 178, which makes the radius 4 or 3.
        dc.DrawArc(resource == 176 || resource == 178 ? 13 : 14, 9, 6, 9, 10, 9);
    } else {
        dc.DrawRectangle(0, 0, look.size.x, look.size.y);
    }
    dc.SetFont(wxFont(resource == 162 || resource == 163 ? 12 : 8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                      wxFONTWEIGHT_BOLD));
    dc.SetTextForeground(look.fore);
    const wxString text = wxString::FromUTF8(look.text);
    const wxSize t = dc.GetTextExtent(text);
    // The padlock takes the left 19 of 57 pixels and the word is centred in the other 38: a word
    // 24 wide starts at 19 + 7 = 26. On a 62 wide button a word 40 wide starts at 11.
    const int left = resource >= 175 ? 19 + (38 - t.x) / 2 : (look.size.x - t.x) / 2;
    dc.DrawText(text, left, (look.size.y - t.y) / 2);
    // The bitmap has to leave the device context before it is handed out.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

wxIcon TapdealIcon() {
    wxBitmap bmp(32, 32, 24);
    {
        // The inner block ends the device context, and so releases the bitmap, before the icon is
        // copied from it.
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(wxColour(7, 62, 130)));
        dc.Clear();
        // A ladder: rails and rungs, one rung red.
        dc.SetPen(wxPen(wxColour(255, 255, 255), 2));
        dc.DrawLine(9, 3, 9, 29);
        dc.DrawLine(23, 3, 23, 29);
        // Rungs fall at 7, 13, 19 and 25; the one at 13 is red.
        for (int y = 7; y < 29; y += 6) {
            dc.SetPen(wxPen(y == 13 ? wxColour(230, 50, 50) : wxColour(255, 255, 255), 2));
            dc.DrawLine(9, y, 23, y);
        }
    }
    wxIcon icon;
    icon.CopyFromBitmap(bmp);
    return icon;
}

} // namespace tapdeal
