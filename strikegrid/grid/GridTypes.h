// Plain types of the grid: cell addresses and ranges, state bits, text formats, colours,
// the font description, geometry in client pixels, notifications and mouse modes.
#pragma once
#include <cstdint>

#include <wx/string.h>

using COLORREF = uint32_t;  // 0x00BBGGRR
constexpr COLORREF CLR_DEFAULT = 0xFF000000;  // take the default cell's colour
constexpr COLORREF GridRGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}

// Cell state bits.
enum : uint32_t {
    CellFocused = 0x01,
    CellSelected = 0x02,
    CellDropHighlighted = 0x04,
    CellReadOnly = 0x08,
    CellFixed = 0x10,
    CellFixedRow = 0x20,
    CellFixedColumn = 0x40,
    CellModified = 0x80,
};

// Text format flags of a cell, with the values of the Windows text-drawing flags.
enum : uint32_t {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_EXPANDTABS = 0x0040,
    DT_NOCLIP = 0x0100,
    DT_CALCRECT = 0x0400,
    DT_NOPREFIX = 0x0800,
    DT_END_ELLIPSIS = 0x8000,
};
constexpr uint32_t kDefaultFormat = 0xFFFFFFFF;  // take the default cell's format
constexpr uint32_t kDefaultMargin = 0xFFFFFFFF;  // take the default cell's margin

// Owner notifications (GridNotifyInfo::code).
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int LVN_ITEMCHANGING = -100;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_BEGINLABELEDITA = -105;
constexpr int LVN_ENDLABELEDITA = -106;
constexpr int LVN_BEGINDRAG = -109;

// What the mouse (or, for one extension, the keyboard) is doing.
enum GridMouseMode {
    MouseIdle = 0,
    MouseSelectAll,
    MouseSelectColumn,
    MouseSelectRow,
    MouseSelectCells,
    MouseScrollCells,
    MouseOverRowDivider,
    MouseSizingRow,
    MouseOverColumnDivider,
    MouseSizingColumn,
    MousePrepareEdit,
    MousePrepareDrag,
    MouseDragging,
};

// Scroll bars and scroll codes, with the Windows values.
enum { SB_HORZ = 0, SB_VERT = 1, SB_BOTH = 3 };
enum {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

// Key modifiers handed to the keyboard handling.
enum { GridShift = 1, GridCtrl = 2 };

struct GridPoint {
    int x = 0, y = 0;
};
struct GridSize {
    int cx = 0, cy = 0;
};
// left/top inclusive; for a cell also right/bottom (right = left + width - 1).
struct GridRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct CCellID {
    int row = -1, col = -1;
    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
};

struct CCellBlock {
    int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
    CCellBlock() = default;
    CCellBlock(int r0, int c0, int r1, int c1) : minRow(r0), minCol(c0), maxRow(r1), maxCol(c1) {}
    void Set(int r0, int c0, int r1, int c1) { *this = CCellBlock(r0, c0, r1, c1); }
    bool IsValid() const
    {
        return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow >= minRow && maxCol >= minCol;
    }
    bool InRange(int row, int col) const { return minRow <= row && row <= maxRow && minCol <= col && col <= maxCol; }
    bool InRange(const CCellID& id) const { return InRange(id.row, id.col); }
    CCellID GetTopLeft() const { return CCellID(minRow, minCol); }
    bool operator==(const CCellBlock& o) const
    {
        return minRow == o.minRow && minCol == o.minCol && maxRow == o.maxRow && maxCol == o.maxCol;
    }
};

// A font as a cell keeps it; made into a toolkit font when drawing. escapement 900 or -900:
// vertical text.
struct GridFont {
    wxString face;
    int pointSize = 9;
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    int escapement = 0;
    bool operator==(const GridFont& o) const
    {
        return face == o.face && pointSize == o.pointSize && weight == o.weight && italic == o.italic &&
               underline == o.underline && escapement == o.escapement;
    }
};

// SetCellInfo's record; mask bits say which parts apply.
enum : uint32_t {
    GVIF_TEXT = 0x01,
    GVIF_IMAGE = 0x02,
    GVIF_PARAM = 0x04,
    GVIF_STATE = 0x08,
    GVIF_BKCLR = 0x10,
    GVIF_FGCLR = 0x20,
    GVIF_FORMAT = 0x40,
    GVIF_FONT = 0x80,
    GVIF_MARGIN = 0x100,
};
struct GridCellInfo {
    int row = 0;
    int col = 0;
    uint32_t mask = 0;
    uint32_t state = 0;
    uint32_t format = 0;
    int image = -1;
    COLORREF backColor = CLR_DEFAULT;
    COLORREF textColor = CLR_DEFAULT;
    intptr_t data = 0;
    GridFont font;
    uint32_t margin = 0;
    wxString text;
};

class CGridModel;
// What the owner is told: the grid, its id, the code and the cell.
struct GridNotifyInfo {
    CGridModel* grid = nullptr;
    int id = 0;
    int code = 0;
    int row = -1;
    int column = -1;
};

// Measures texts in a font: the screen in the program, a fixed-width stand-in in tests.
class GridTextMeasurer {
public:
    virtual ~GridTextMeasurer() = default;
    // Extent of one line (no line breaks) in the font (null: the default font).
    virtual GridSize Extent(const wxString& text, const GridFont* font) = 0;
    // The font default cells start with.
    virtual GridFont MessageFont() = 0;
};
