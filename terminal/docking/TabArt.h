// The tab look of the layout's notebooks: a warm base colour, a tab bar fading to white, an
// upward-triangle close glyph, and a close button on the order entry page's tab whatever the
// notebook's style. Every tab bar holds its own copy (Clone), which also tracks that button.
#pragma once
#include <wx/aui/auibook.h>
#include <wx/aui/tabart.h>

namespace qm_tabart {
extern const wxColour kBaseColour;
// The library's border colour for a system face colour.
wxColour BorderColour(const wxColour& face);
// The 16 × 16 close glyph in a colour; every other pixel transparent.
wxBitmap CloseGlyph(const wxColour& colour);
// Whether the tab of this page always carries the close button.
bool HasOrderEntryButton(const wxWindow* page);
} // namespace qm_tabart

class ybTabArt : public wxAuiGenericTabArt {
public:
    ybTabArt();
    wxAuiTabArt* Clone() override;
    void UpdateColoursFromSystem() override;
    void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;
    wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap, bool active,
                      int closeButtonState, int* xExtent) override;

    const wxColour& GetBaseColour() const { return m_baseColour; }
    const wxPen& GetBorderPen() const { return m_borderPen; }
    // Where the order entry button was drawn in this tab bar; empty when it was not.
    const wxRect& GetOrderButtonRect() const { return m_orderButtonRect; }
    int GetOrderButtonState() const { return m_orderButtonState; }

private:
    friend class OrderButtonMouse;
    void ApplyBaseColour();
    wxRect m_orderButtonRect;
    int m_orderButtonState = wxAUI_BUTTON_STATE_NORMAL;
};
