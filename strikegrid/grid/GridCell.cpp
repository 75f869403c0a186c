/*
 * Values, measuring and in-place editing of grid cells. A cell stores its own text, image and
 * colours, while a format or margin left at its default mark, or an unset font, is looked up on
 * reading in one of the grid's default cells. Measuring goes through the grid's text measurer and
 * falls back to the default cell's size without one. Editing begins in BeginEdit, where the grid
 * makes the editor, and ends when OnEditEnded clears the cell's editing state.
 */
#include "strikegrid/grid/GridCell.h"

#include <algorithm>

#include <wx/tokenzr.h>

#include "strikegrid/grid/GridDraw.h"
#include "strikegrid/grid/GridModel.h"

CGridCellBase::~CGridCellBase() = default;

// The fixed bits of the state word choose the default cell, so grid and state must be set before
// inherited values come out right.
CGridDefaultCell* CGridCellBase::GetDefaultCell() const
{
    CGridModel* grid = GetGrid();
    return grid ? grid->GetDefaultCell(IsFixedRow(), IsFixedColumn()) : nullptr;
}

// GetFormat and GetMargin return resolved values, so the copy holds the source's effective format
// and margin, even where the source only inherited them. An inherited font stays inherited.
void CGridCellBase::CopyFrom(const CGridCellBase& cell)
{
    if (&cell == this) return;
    SetGrid(cell.GetGrid());
    SetText(cell.GetText());
    SetImage(cell.GetImage());
    SetData(cell.GetData());
    SetState(cell.GetState());
    SetFormat(cell.GetFormat());
    SetTextColor(cell.GetTextColor());
    SetBackColor(cell.GetBackColor());
    SetFont(cell.UsesDefaultFont() ? nullptr : cell.GetFont());
    // Comes after SetFont, because a default cell's SetFont sets the margin to 1.
    SetMargin(cell.GetMargin());
}

// Moves the left edge past the image: a 16 pixel image with margin 3 shifts it by 20. The answer
// is true even for a null rect.
bool CGridCellBase::GetTextArea(GridRect* rect) const
{
    const CGridModel* grid = GetGrid();
    if (rect && GetImage() >= 0 && grid && grid->ImageKnown(GetImage()))
        rect->left += grid->ImageSize().cx + 1 + int(GetMargin());
    return true;
}

GridSize CGridCellBase::MeasureText(const wxString& text) const
{
    CGridDefaultCell* def = GetDefaultCell();
    CGridModel* grid = GetGrid();
    GridTextMeasurer* measurer = grid ? grid->Measurer() : nullptr;
    // This path adds no margins: the default cell's size is returned as it is.
    if (text.empty() || !measurer) return def ? def->GetSize() : GridSize{};
    const GridFont* font = GetFont();
    GridSize size;
    const uint32_t format = GetFormat();
    // Text is split at its own line breaks only, not wrapped to a width. The widest line and the
    // sum of the heights count, blank lines included.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens()) {
            const GridSize line = measurer->Extent(lines.GetNextToken(), font);
            size.cx = std::max(size.cx, line.cx);
            size.cy += line.cy;
        }
    } else {
        size = measurer->Extent(text, font);
    }
    const int margin = int(GetMargin());
    size.cx += 2 * margin;
    size.cy += 2 * margin;
    // A quarter turn, in tenths of a degree. With margin 3, text of 60 x 14 grows to 66 x 20, is
    // swapped to 20 x 66 and ends as 20 x 78.
    if (font && (font->escapement == 900 || font->escapement == -900)) {
        std::swap(size.cx, size.cy);
        size.cy += 4 * margin;
    }
    return size;
}

GridSize CGridCellBase::MeasureCell() const
{
    GridSize size = MeasureText(GetText());
    const CGridModel* grid = GetGrid();
    if (GetImage() >= 0 && grid && grid->ImageKnown(GetImage())) {
        GridSize image = grid->ImageSize();
        const int margin = int(GetMargin());
        // Text of 46 x 16 (margins of 3 included) beside a 16 x 16 image gives 46 + 19 + 1 = 66
        // wide and max(16, 22) + 1 = 23 high.
        if (size.cx > 2 * margin) image.cx += margin;
        image.cy += 2 * margin;
        size.cx += image.cx + 1;
        size.cy = std::max(size.cy, image.cy) + 1;
    }
    if (IsFixed()) {
        size.cx += 1;
        size.cy += 1;
    }
    return size;
}

void CGridCell::Reset()
{
    CGridCellBase::Reset();
    m_text.clear();
    m_image = -1;
    m_data = 0;
    m_grid = nullptr;
    m_editing = false;
    m_editWnd = nullptr;
    m_format = kDefaultFormat;
    m_backClr = CLR_DEFAULT;
    m_textClr = CLR_DEFAULT;
    m_margin = kDefaultMargin;
    m_font.reset();
}

void CGridCell::SetFont(const GridFont* font)
{
    // The cell keeps its own copy, made before the old font is released, so passing the cell's own
    // font works.
    if (font)
        m_font = std::make_unique<GridFont>(*font);
    else
        m_font.reset();
}

uint32_t CGridCell::GetFormat() const
{
    if (m_format != kDefaultFormat) return m_format;
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFormat() : 0;
}

const GridFont* CGridCell::GetFont() const
{
    if (m_font) return m_font.get();
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFont() : nullptr;
}

uint32_t CGridCell::GetMargin() const
{
    if (m_margin != kDefaultMargin) return m_margin;
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetMargin() : 0;
}

bool CGridCell::BeginEdit(int row, int col, GridRect rect, GridPoint point, int id, int ch)
{
    // A second call during an edit keeps the editor that is already open.
    if (m_editing) return true;
    if (!m_grid) return false;
    m_editing = true;
    m_editWnd = m_grid->CreateInPlaceEditor(row, col, rect, GetFormat(), GetText(), ch);
    // An editor that cannot be made leaves the cell out of its editing state.
    if (!m_editWnd) m_editing = false;
    return m_editing;
}

void CGridCell::CloseEditor()
{
    // Only asks the grid to close the window; the cell's editing state is cleared in OnEditEnded.
    if (m_editWnd && m_grid) m_grid->CloseInPlaceEditor(m_editWnd);
}

CGridDefaultCell::CGridDefaultCell(GridTextMeasurer* measurer) : m_measurer(measurer)
{
    // A concrete format, so that ordinary cells that inherit find a real value here.
    m_format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    m_textClr = CLR_DEFAULT;
    m_backClr = CLR_DEFAULT;
    // Holds only until the SetFont call below replaces it.
    m_size = GridSize{30, 10};
    m_style = 0;
    GridFont font;
    if (measurer) {
        font = measurer->MessageFont();
    } else {
        font.face = wxString::FromUTF8("\xE5\xAE\x8B\xE4\xBD\x93");  // 宋体
        font.pointSize = 10;
    }
    SetFont(&font);
}

void CGridDefaultCell::SetFont(const GridFont* font)
{
    // Null is ignored, since a default cell has no further cell to inherit a font from.
    if (!font) return;
    CGridCell::SetFont(font);
    m_margin = 1;
    if (m_measurer) {
        // The sample text sets the default size: an extent of 84 x 15 gives cells of 84 x 17.
        const GridSize size = m_measurer->Extent(" XXXXXXXXXX ", font);
        m_size = GridSize{size.cx, size.cy + 2};
    } else {
        m_size = GridSize{40, 14};
    }
}
