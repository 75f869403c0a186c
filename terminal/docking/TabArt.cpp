/*
 * Draws notebook tabs in a fixed base colour and adds a close button to the order entry page even
 * where the library asks for none. GetTabSize reserves room for that button, DrawTab paints it and
 * records its rectangle, and the mouse handlers test the rectangle and set the state that the next
 * paint uses. Rectangle and state live in the art object, so the handlers reach them through the
 * tab bar's art provider.
 */
#include "terminal/docking/TabArt.h"

#include <set>

#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include "terminal/docking/LayoutHost.h"

namespace qm_tabart {

const wxColour kBaseColour(253, 238, 208);

wxColour BorderColour(const wxColour& face)
{
    wxColour c = face;
    // A face less than 60 from white, summed over the three channels, is darkened a little first.
    // Grey 240 is 45 away and goes to about 220, then 165; grey 230 is 75 away and goes straight
    // to about 172.
    if ((255 - c.Red()) + (255 - c.Green()) + (255 - c.Blue()) < 60) c = c.ChangeLightness(92);
    return c.ChangeLightness(75);
}

wxBitmap CloseGlyph(const wxColour& colour)
{
    // An upward triangle over a bar: (row, first column, last column).
    static const int kRuns[][3] = {{4, 7, 7}, {5, 6, 8}, {6, 5, 9}, {7, 4, 10}, {9, 4, 10}};
    wxImage image(16, 16);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Every pixel gets the colour at zero alpha, so the runs below only have to raise the
            // alpha.
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, 0);
        }
    for (const auto& run : kRuns)
        for (int x = run[1]; x <= run[2]; ++x) image.SetAlpha(x, run[0], 255);
    return wxBitmap(image);
}

bool HasOrderEntryButton(const wxWindow* page) { return page && page->GetId() == qm_layout::kOrderInsertModule; }

} // namespace qm_tabart

using namespace qm_tabart;

// Mouse handling of the order entry button, bound once on every tab bar that draws it.
class OrderButtonMouse {
public:
    static void Hook(wxWindow* wnd)
    {
        auto* bar = dynamic_cast<wxAuiTabCtrl*>(wnd);
        // The insert fails for a bar already in the set, which keeps repeated paints from binding
        // the handlers again.
        if (!bar || !Hooked().insert(bar).second) return;
        bar->Bind(wxEVT_LEFT_DOWN, &OrderButtonMouse::OnDown);
        bar->Bind(wxEVT_LEFT_UP, &OrderButtonMouse::OnUp);
        bar->Bind(wxEVT_MOTION, &OrderButtonMouse::OnMotion);
        bar->Bind(wxEVT_LEAVE_WINDOW, &OrderButtonMouse::OnLeave);
        bar->Bind(wxEVT_DESTROY, [bar](wxWindowDestroyEvent& e) {
            // Destroy events of child windows can travel up to the bar, hence the comparison.
            // Without the erase, a later bar at the same address would count as hooked and get no
            // handlers.
            if (e.GetEventObject() == bar) Hooked().erase(bar);
            e.Skip();
        });
    }

private:
    static std::set<wxWindow*>& Hooked()
    {
        static std::set<wxWindow*> hooked;
        return hooked;
    }
    static wxAuiTabCtrl* Bar(wxEvent& e) { return dynamic_cast<wxAuiTabCtrl*>(e.GetEventObject()); }
    static ybTabArt* Art(wxAuiTabCtrl* bar) { return bar ? dynamic_cast<ybTabArt*>(bar->GetArtProvider()) : nullptr; }
    static void SetState(wxAuiTabCtrl* bar, ybTabArt* art, int state)
    {
        if (art->m_orderButtonState == state) return;
        art->m_orderButtonState = state;
        bar->Refresh(false);
    }
    static void OnDown(wxMouseEvent& e)
    {
        wxAuiTabCtrl* bar = Bar(e);
        ybTabArt* art = Art(bar);
        if (!art || !art->m_orderButtonRect.Contains(e.GetPosition())) {
            e.Skip();
            return;
        }
        // There is no Skip on this path, so the library does not see the press and does not take
        // it as the start of a tab drag.
        SetState(bar, art, wxAUI_BUTTON_STATE_PRESSED);
    }
    static void OnUp(wxMouseEvent& e)
    {
        wxAuiTabCtrl* bar = Bar(e);
        ybTabArt* art = Art(bar);
        if (!art || art->m_orderButtonState != wxAUI_BUTTON_STATE_PRESSED) {
            e.Skip();
            return;
        }
        const bool inside = art->m_orderButtonRect.Contains(e.GetPosition());
        SetState(bar, art, inside ? wxAUI_BUTTON_STATE_HOVER : wxAUI_BUTTON_STATE_NORMAL);
        // A press on the button that is released elsewhere in the bar is no click.
        if (!inside) return;
        int index = -1;
        for (size_t i = 0; i < bar->GetPageCount(); ++i)
            if (HasOrderEntryButton(bar->GetPage(i).window)) index = static_cast<int>(i);
        if (index < 0) return;
        // The library's path: the tab bar's button notice, turned by the notebook into its
        // page-close request.
        wxAuiNotebookEvent notice(wxEVT_AUINOTEBOOK_BUTTON, bar->GetId());
        notice.SetInt(wxAUI_BUTTON_CLOSE);
        notice.SetSelection(index);
        notice.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(notice);
    }
    static void OnMotion(wxMouseEvent& e)
    {
        e.Skip();
        wxAuiTabCtrl* bar = Bar(e);
        ybTabArt* art = Art(bar);
        if (!art || art->m_orderButtonState == wxAUI_BUTTON_STATE_PRESSED) return;
        SetState(bar, art,
                 art->m_orderButtonRect.Contains(e.GetPosition()) ? wxAUI_BUTTON_STATE_HOVER : wxAUI_BUTTON_STATE_NORMAL);
    }
    static void OnLeave(wxMouseEvent& e)
    {
        e.Skip();
        wxAuiTabCtrl* bar = Bar(e);
        // Leaving the bar drops a press too, so a release after coming back is passed on instead
        // of closing the page.
        if (ybTabArt* art = Art(bar)) SetState(bar, art, wxAUI_BUTTON_STATE_NORMAL);
    }
};

ybTabArt::ybTabArt()
{
    // Called here as well, because a virtual call from the base constructor would not reach this
    // class's override.
    ApplyBaseColour();
    m_activeCloseBmp = wxBitmapBundle(CloseGlyph(*wxBLACK));
    m_disabledCloseBmp = wxBitmapBundle(CloseGlyph(wxColour(128, 128, 128)));
}

wxAuiTabArt* ybTabArt::Clone()
{
    auto* copy = new ybTabArt(*this);
    // The copy serves another tab bar, where the button has not been drawn or touched yet.
    copy->m_orderButtonRect = wxRect();
    copy->m_orderButtonState = wxAUI_BUTTON_STATE_NORMAL;
    return copy;
}

void ybTabArt::UpdateColoursFromSystem()
{
    wxAuiGenericTabArt::UpdateColoursFromSystem();
    // Runs after the base class, which would otherwise overwrite these colours with its own.
    ApplyBaseColour();
}

void ybTabArt::ApplyBaseColour()
{
    m_baseColour = kBaseColour;
    m_activeColour = kBaseColour;
    m_baseColourPen = wxPen(kBaseColour, 1, wxPENSTYLE_SOLID);
    m_baseColourBrush = wxBrush(kBaseColour, wxBRUSHSTYLE_SOLID);
    // The border alone follows the system's face colour; the other colours here are fixed.
    m_borderPen = wxPen(BorderColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE)), 1, wxPENSTYLE_SOLID);
}

void ybTabArt::DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect)
{
    // Every render starts here: the button rectangle is drawn afresh below.
    m_orderButtonRect = wxRect();
    // Hooked at paint time, when the art is handed the bar's window.
    OrderButtonMouse::Hook(wnd);
    const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    if (m_flags & wxAUI_NB_BOTTOM) {
        dc.GradientFillLinear(wxRect(x, y, w + 2, h), m_baseColour, *wxWHITE, wxSOUTH);
        dc.SetPen(m_borderPen);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(-1, 0, w + 2, 4);
    } else {
        dc.GradientFillLinear(wxRect(x, y, w + 2, h - 3), m_baseColour, *wxWHITE, wxSOUTH);
        dc.SetPen(m_borderPen);
        dc.SetBrush(m_baseColourBrush);
        // Starting at -1 and two wider than the bar, the rectangle keeps its side borders out of
        // sight: for a width of 200 they fall on columns -1 and 200. For a height of 30 the strip
        // covers rows 26 to 29.
        dc.DrawRectangle(-1, h - 4, w + 2, 4);
    }
}

void ybTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
                       int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent)
{
    if (closeButtonState != wxAUI_BUTTON_STATE_HIDDEN || !HasOrderEntryButton(page.window)) {
        wxAuiGenericTabArt::DrawTab(dc, wnd, page, inRect, closeButtonState, outTabRect, outButtonRect, xExtent);
        return;
    }
    wxRect button;
    // The tracked state replaces the hidden one, and the rectangle goes to the mouse handlers
    // instead of outButtonRect.
    wxAuiGenericTabArt::DrawTab(dc, wnd, page, inRect, m_orderButtonState, outTabRect, &button, xExtent);
    m_orderButtonRect = button;
}

wxSize ybTabArt::GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle& bitmap,
                            bool active, int closeButtonState, int* xExtent)
{
    // Measured by caption only: the order entry page is found in the tab bar by its caption.
    if (closeButtonState == wxAUI_BUTTON_STATE_HIDDEN)
        if (auto* bar = dynamic_cast<wxAuiTabCtrl*>(wnd))
            for (size_t i = 0; i < bar->GetPageCount(); ++i) {
                const wxAuiNotebookPage& page = bar->GetPage(i);
                if (page.caption == caption && HasOrderEntryButton(page.window)) {
                    // Measured as hidden, the tab would lack the room for the button that DrawTab
                    // adds.
                    closeButtonState = wxAUI_BUTTON_STATE_NORMAL;
                    break;
                }
            }
    return wxAuiGenericTabArt::GetTabSize(dc, wnd, caption, bitmap, active, closeButtonState, xExtent);
}
