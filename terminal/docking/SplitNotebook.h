// The notebook of the layout: a tab dropped near an edge of a notebook's page area splits that
// notebook's cell, with a new notebook on the hinted side holding the page.
#pragma once
#include <wx/aui/auibook.h>

#include "terminal/docking/DockHint.h"

// The drop zone of a screen point over a notebook whose client rectangle (screen coordinates)
// and tab bar height are given: the direction (0 none) and, in a zone, the hint rectangle.
int DropZoneOf(const wxRect& client, int tabHeight, const wxPoint& point, wxRect* hint);

class ybSplitNotebook : public wxAuiNotebook {
public:
    ybSplitNotebook(wxWindow* parent, long style);

    DockHint& GetDockHint() { return m_hint; }

    // Puts the page (already out of its notebook) beside the target notebook by the direction:
    // the target's cell is split with a new notebook holding the page. A target whose parent is
    // not a splitter takes the page as its selected tab. Answers the notebook that holds it.
    static wxAuiNotebook* SplitCell(wxAuiNotebook* target, wxWindow* page, const wxString& caption, int direction);

private:
    void OnTabBeginDrag(wxAuiNotebookEvent& event);
    void OnTabDragMotion(wxAuiNotebookEvent& event);
    void OnTabEndDrag(wxAuiNotebookEvent& event);
    void SendDragDone(const wxAuiNotebookEvent& drag);

    DockHint m_hint;
    wxDECLARE_EVENT_TABLE();
};
