// The quote grid window: no row labels, no grid lines, no cursor frame, read-only. Enter below
// the first row asks the quotation window to switch views; up and down select the whole
// cursor row; a right-button release in the cells arrives as a column-label right-click.
#pragma once
#include <wx/grid.h>

#include "platform/desktop/SharedPicture.h"

class MainGrid : public wxGrid {
public:
    explicit MainGrid(wxWindow* parent);
    ~MainGrid() override;

    void OnKeyDown(wxKeyEvent& event);
    void OnGridWindowRightUp(wxMouseEvent& event);
    // The cells are drawn into a picture of the window kept on this side of the display
    // connection, then shown in one copy: one request to the display instead of several a cell.
    // Where the toolkit offers it, the copy goes through memory shared with the display and kept
    // (a whole window shown after a scroll or a resize is then neither sent through the
    // connection nor copied into fresh memory each time).
    void OnGridWindowPaint(wxPaintEvent& event);
    // Shows the table (not owned) in row selection mode; a cursor left beyond the new table's
    // rows or columns moves to its last row and column, or to none when it is empty.
    void SetQuoteTable(wxGridTableBase* table);
    // Selects the cursor's whole row and scrolls the cursor cell into view.
    void SelectCursorRow();

private:
    wxBitmap m_buffer;  // the picture, at least the window's size
    qm::SharedPicture m_shared;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(MainGrid);
    wxDECLARE_EVENT_TABLE();
    MainGrid() = default;
};
