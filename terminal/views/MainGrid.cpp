#include "terminal/views/MainGrid.h"

#include <algorithm>
#include <unordered_map>

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/QuotGridTable.h"

namespace {

// The standard text cell look, drawn faster: the quote cells hold short single-line texts that
// recur on every repaint, so each text's width and its picture on the cell's colours are kept
// (per font) and the picture is copied instead of laying the text out again.
class QuotCellRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        // The colours SetTextColoursAndFont would give, without setting them and the font on the
        // DC for every cell: each such setting makes a new font for the DC's drawing context.
        wxColour fore, back;
        TextColours(grid, attr, isSelected, fore, back);
        // The background as wxGridCellRenderer::Draw fills it (its colour is the text background
        // above), with the brush and pen set only when they change: each setting makes a new
        // brush or pen for the DC's drawing context.
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        if (!dc.GetBrush().IsOk() || dc.GetBrush().GetStyle() != wxBRUSHSTYLE_SOLID || dc.GetBrush().GetColour() != back)
            dc.SetBrush(back);
        if (!dc.GetPen().IsTransparent()) dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        const wxFont font = attr.GetFont();
        // The quote table's stored text is the key as it stands; the shown text is made only
        // for a text not seen before.
        const auto* table = dynamic_cast<const QuotGridTable*>(grid.GetTable());
        const std::string* stored = table ? table->GetCellText(row, col) : nullptr;
        wxString text;
        std::string otherKey;
        if (!table) {
            text = grid.GetCellValue(row, col);
            otherKey = text.utf8_string();
            stored = &otherKey;
        }
        if (!stored || stored->empty()) return;
        if (!m_font.IsOk() || font != m_font) {
            m_font = font;
            m_texts.clear();
            m_count = 0;
            dc.GetTextExtent("g", nullptr, &m_height, nullptr, nullptr, &m_font);  // as GetCharHeight
        }
        if (m_count > 4000) {
            m_texts.clear();
            m_count = 0;
        }
        auto& texts = m_texts[(static_cast<uint64_t>(fore.GetRGBA()) << 32) | back.GetRGBA()];
        auto it = texts.find(*stored);
        if (it == texts.end()) {
            if (table) text = grid.GetCellValue(row, col);
            wxCoord textWidth = 0;
            dc.GetTextExtent(text, &textWidth, nullptr, nullptr, nullptr, &m_font);
            it = texts.emplace(*stored, Picture{textWidth, {}, text}).first;
            ++m_count;
        }
        Picture& pic = it->second;
        const wxString& shown = text.empty() ? pic.text : text;
        const int width = pic.width;
        int h = wxALIGN_LEFT, v = wxALIGN_CENTRE;
        attr.GetAlignment(&h, &v);
        wxRect inner = rect;
        inner.Deflate(1);
        int x = inner.x;
        if (h & wxALIGN_RIGHT) x = inner.GetRight() + 1 - width;
        else if (h & wxALIGN_CENTRE_HORIZONTAL) x = inner.x + (inner.width - width) / 2;
        int y = inner.y + (inner.height - m_height) / 2;
        if (v & wxALIGN_TOP) y = inner.y;
        else if (v & wxALIGN_BOTTOM) y = inner.GetBottom() + 1 - m_height;
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        if (width > inner.width || !gc || width <= 0 || m_height <= 0) {
            SetTextColoursAndFont(grid, attr, dc, isSelected);
            wxDCClipper clip(dc, rect);
            dc.DrawText(shown, x, y);
            return;
        }
        if (pic.bitmap.IsNull()) {
            wxBitmap bmp(width, m_height, 24);
            {
                wxMemoryDC mem(bmp);
                mem.SetBackground(wxBrush(back));
                mem.Clear();
                mem.SetFont(m_font);
                mem.SetTextForeground(fore);
                mem.DrawText(shown, 0, 0);
            }
            pic.bitmap = gc->CreateBitmap(bmp);
        }
        gc->DrawBitmap(pic.bitmap, x, y, width, m_height);
    }
    wxGridCellRenderer* Clone() const override { return new QuotCellRenderer; }

private:
    // The text colours of wxGridCellRenderer::SetTextColoursAndFont.
    static void TextColours(const wxGrid& grid, const wxGridCellAttr& attr, bool isSelected, wxColour& fore,
                            wxColour& back) {
        if (!grid.IsThisEnabled()) {
            back = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
            fore = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
        } else if (isSelected) {
            back = grid.HasFocus() ? grid.GetSelectionBackground() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
            fore = grid.GetSelectionForeground();
        } else {
            back = attr.GetBackgroundColour();
            fore = attr.GetTextColour();
        }
    }

    struct Picture {
        int width;
        wxGraphicsBitmap bitmap;
        wxString text;
    };
    wxFont m_font;
    int m_height = 0;
    size_t m_count = 0;
    // Foreground and background colours -> stored text -> its picture.
    std::unordered_map<uint64_t, std::unordered_map<std::string, Picture>> m_texts;
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MainGrid, wxGrid);

wxBEGIN_EVENT_TABLE(MainGrid, wxGrid)
    EVT_KEY_DOWN(MainGrid::OnKeyDown)
wxEND_EVENT_TABLE()

MainGrid::MainGrid(wxWindow* parent)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid") {
    SetColLabelSize(23);
    SetRowLabelSize(0);
    EnableDragRowSize(false);
    EnableDragGridSize(false);
    EnableEditing(false);
    EnableGridLines(false);
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    SetScrollLineY(GetDefaultRowSize());
    SetDefaultRenderer(new QuotCellRenderer);
    GetGridWindow()->Bind(wxEVT_RIGHT_UP, &MainGrid::OnGridWindowRightUp, this);
    GetGridWindow()->Bind(wxEVT_PAINT, &MainGrid::OnGridWindowPaint, this);
}

MainGrid::~MainGrid() {
    GetGridWindow()->Unbind(wxEVT_PAINT, &MainGrid::OnGridWindowPaint, this);
    GetGridWindow()->Unbind(wxEVT_RIGHT_UP, &MainGrid::OnGridWindowRightUp, this);
}

void MainGrid::OnGridWindowPaint(wxPaintEvent&) {
    wxWindow* cells = GetGridWindow();
    wxPaintDC shown(cells);  // clipped to the update region
    const wxSize size = cells->GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    // The size of the screen at once: a window growing to it (maximized) makes no new picture.
    const wxSize screen = wxGetDisplaySize();
    if (!m_buffer.IsOk() || m_buffer.GetWidth() < size.x || m_buffer.GetHeight() < size.y)
        m_buffer.Create(std::max(size.x, screen.x), std::max(size.y, screen.y), 24);
    const wxRegion region = cells->GetUpdateRegion();
    {
        // What the grid window's own painting does, on the picture.
        wxMemoryDC dc(m_buffer);
        dc.SetFont(shown.GetFont());
        // Only the region is shown: the grid's space right of the last column is not filled
        // again on the whole picture for every changed cell.
        dc.SetDeviceClippingRegion(region);
        PrepareDCFor(dc, m_gridWin);
        const wxGridCellCoordsArray exposed = CalcCellsExposed(region, m_gridWin);
        DrawGridCellArea(dc, exposed);
        DrawGridSpace(dc, m_gridWin);
        DrawAllGridWindowLines(dc, region, m_gridWin);
        DrawHighlight(dc, exposed);
    }
    wxMemoryDC picture(m_buffer);
    if (m_shared.Show(shown, picture, region)) return;
    // Each rectangle of the region by itself: cells changed in rows far apart would make the
    // bounding box most of the window, all of it sent to the display.
    for (wxRegionIterator it(region); it; ++it) {
        const wxRect r = it.GetRect();
        shown.Blit(r.x, r.y, r.width, r.height, &picture, r.x, r.y);
    }
}

void MainGrid::SetQuoteTable(wxGridTableBase* table) {
    const wxGridCellCoords old = m_currentCellCoords;
    SetTable(table, false, wxGridSelectRows);
    const int rows = GetNumberRows(), cols = GetNumberCols();
    if (old.GetRow() < rows && old.GetCol() < cols) return;
    if (rows <= 0 || cols <= 0)
        m_currentCellCoords = wxGridNoCellCoords;
    else
        m_currentCellCoords = wxGridCellCoords(std::min(old.GetRow(), rows - 1), std::min(old.GetCol(), cols - 1));
}

void MainGrid::SelectCursorRow() {
    const int row = GetGridCursorRow();
    if (row < 0 || GetNumberCols() <= 0) return;
    SelectBlock(row, 0, row, GetNumberCols() - 1, false);
    MakeCellVisible(row, std::max(GetGridCursorCol(), 0));
}

void MainGrid::OnKeyDown(wxKeyEvent& event) {
    wxGrid::OnKeyDown(event);
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (GetGridCursorRow() > 0) {
            wxCommandEvent enter(wxEVT_QUOTGRID_ENTER, 0);
            enter.SetEventObject(this);
            if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(enter);
        }
        break;
    case WXK_UP:
    case WXK_DOWN:
        SelectCursorRow();
        break;
    default:
        break;
    }
}

void MainGrid::OnGridWindowRightUp(wxMouseEvent& event) {
    wxWindow* cells = GetGridWindow();
    wxGridEvent label(cells->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, cells, -1, -1, event.GetX(), event.GetY(), false,
                      event);
    cells->GetEventHandler()->ProcessEvent(label);
}
