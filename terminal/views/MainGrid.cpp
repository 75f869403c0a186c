#include "terminal/views/MainGrid.h"

#include <algorithm>

#include "terminal/util/gui/ShellEvents.h"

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
