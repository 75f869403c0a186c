#include "terminal/views/MainGrid.h"

#include <algorithm>
#include <unordered_map>

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "terminal/util/gui/ShellEvents.h"

namespace {

// The standard text cell look, drawn faster: the quote cells hold short single-line texts that
// recur on every repaint, so each text's width and its picture on the cell's colours are kept
// (per font) and the picture is copied instead of laying the text out again.
class QuotCellRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);  // background
        SetTextColoursAndFont(grid, attr, dc, isSelected);
        const wxString text = grid.GetCellValue(row, col);
        if (text.empty()) return;
        if (!m_font.IsOk() || dc.GetFont() != m_font) {
            m_font = dc.GetFont();
            m_texts.clear();
            m_height = dc.GetCharHeight();
        }
        if (m_texts.size() > 4000) m_texts.clear();
        const Key key{text, dc.GetTextForeground().GetRGBA(), dc.GetTextBackground().GetRGBA()};
        auto it = m_texts.find(key);
        if (it == m_texts.end()) it = m_texts.emplace(key, Picture{dc.GetTextExtent(text).x, {}}).first;
        Picture& pic = it->second;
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
            wxDCClipper clip(dc, rect);
            dc.DrawText(text, x, y);
            return;
        }
        if (pic.bitmap.IsNull()) {
            wxBitmap bmp(width, m_height, 24);
            {
                wxMemoryDC mem(bmp);
                mem.SetBackground(wxBrush(dc.GetTextBackground()));
                mem.Clear();
                mem.SetFont(m_font);
                mem.SetTextForeground(dc.GetTextForeground());
                mem.DrawText(text, 0, 0);
            }
            pic.bitmap = gc->CreateBitmap(bmp);
        }
        gc->DrawBitmap(pic.bitmap, x, y, width, m_height);
    }
    wxGridCellRenderer* Clone() const override { return new QuotCellRenderer; }

private:
    struct Key {
        wxString text;
        uint32_t fg, bg;
        bool operator==(const Key& o) const { return fg == o.fg && bg == o.bg && text == o.text; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<wxString>()(k.text) ^ (k.fg * 31u) ^ (k.bg * 131u); }
    };
    struct Picture {
        int width;
        wxGraphicsBitmap bitmap;
    };
    wxFont m_font;
    int m_height = 0;
    std::unordered_map<Key, Picture, KeyHash> m_texts;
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
}

MainGrid::~MainGrid() { GetGridWindow()->Unbind(wxEVT_RIGHT_UP, &MainGrid::OnGridWindowRightUp, this); }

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
