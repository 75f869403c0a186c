/*
 * Turns the dragging of a notebook tab into a split of the layout. While the mouse moves, the
 * motion handler asks DropZoneOf which side of a notebook it is over and shows that side as a
 * hint; the end handler takes the direction from the hint instead of working it out again. The
 * page then leaves its old notebook, and SplitCell divides the target's splitter pane. Drops onto
 * another notebook's tab bar are left to the base class.
 */
#include "terminal/docking/SplitNotebook.h"

#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/utils.h>

#include "terminal/docking/LayoutHost.h"
#include "terminal/docking/TabArt.h"

using namespace qm_dock;

namespace {

// Starts with the window itself and climbs through its parents. A null start gives null, so the
// end handler can pass the result of a window search unchecked.
template <class T>
T* FindUp(wxWindow* w)
{
    for (; w; w = w->GetParent())
        if (auto* found = dynamic_cast<T*>(w)) return found;
    return nullptr;
}

} // namespace

int DropZoneOf(const wxRect& client, int tabHeight, const wxPoint& point, wxRect* hint)
{
    const int x = client.x, y = client.y, w = client.width, h = client.height, t = tabHeight;
    const int pageHeight = h - t;
    // An empty page area is refused before its size becomes a divisor.
    if (w <= 0 || pageHeight <= 0) return kDirNone;
    // Fractions are taken over the page area below the tab bar. For a client of 400 × 330 at (0,
    // 0) and a tab height of 30, the point (40, 180) gives fx 0.1 and fy 0.5: direction left, hint
    // (0, 30, 200, 300).
    const double fx = static_cast<double>(point.x - x) / w;
    const double fy = static_cast<double>(point.y - (y + t)) / pageHeight;
    // Both ends are exclusive, so the corners, the centre and the exact lines between zones have
    // no direction. Over a tab bar at the top fy is negative, which matches nothing either.
    auto inside = [](double f, double lo, double hi) { return lo < f && f < hi; };
    int direction = kDirNone;
    wxRect r;
    if (inside(fx, 0, 0.25) && inside(fy, 0.25, 0.75)) {
        direction = kDirLeft;
        r = wxRect(x, y + t, w / 2, pageHeight);
    } else if (inside(fx, 0.25, 0.75) && inside(fy, 0, 0.25)) {
        direction = kDirTop;
        r = wxRect(x, y + t, w, pageHeight / 2);
    } else if (inside(fx, 0.75, 1) && inside(fy, 0.25, 0.75)) {
        direction = kDirRight;
        r = wxRect(x + w / 2, y + t, w / 2, pageHeight);
    } else if (inside(fx, 0.25, 0.75) && inside(fy, 0.75, 1)) {
        direction = kDirBottom;
        r = wxRect(x, y + t + pageHeight / 2, w, pageHeight / 2);
    }
    if (direction != kDirNone && hint) *hint = r;
    return direction;
}

wxBEGIN_EVENT_TABLE(ybSplitNotebook, wxAuiNotebook)
    EVT_AUINOTEBOOK_BEGIN_DRAG(wxID_ANY, ybSplitNotebook::OnTabBeginDrag)
    EVT_AUINOTEBOOK_DRAG_MOTION(wxID_ANY, ybSplitNotebook::OnTabDragMotion)
    EVT_AUINOTEBOOK_END_DRAG(wxID_ANY, ybSplitNotebook::OnTabEndDrag)
wxEND_EVENT_TABLE()

ybSplitNotebook::ybSplitNotebook(wxWindow* parent, long style)
    : wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style), m_hint(m_mgr)
{
    SetArtProvider(new ybTabArt);
}

void ybSplitNotebook::OnTabBeginDrag(wxAuiNotebookEvent& event)
{
    // A drop acts only on a hint shown during its own drag.
    auto* source = dynamic_cast<wxAuiTabCtrl*>(event.GetEventObject());
    // Tab events are command events and travel up the parents, so a notebook nested in a page can
    // send its own here. The parent test tells them apart.
    if (source && source->GetParent() == this) m_hint.ForgetDirection();
    event.Skip();
}

void ybSplitNotebook::OnTabDragMotion(wxAuiNotebookEvent& event)
{
    auto* source = dynamic_cast<wxAuiTabCtrl*>(event.GetEventObject());
    if (!source || source->GetParent() != this) {
        event.Skip();
        return;
    }
    auto library = [&] { m_hint.RunLibrary([&] { wxAuiNotebook::OnTabDragMotion(event); }); };
    const wxPoint p = ::wxGetMousePosition();
    wxAuiTabCtrl* under = GetTabCtrlFromPoint(ScreenToClient(p));
    if (under == source || !HasFlag(wxAUI_NB_TAB_EXTERNAL_MOVE)) return library();

    wxWindow* w = ::wxFindWindowAtPoint(p);
    if (!w) return;
    if (dynamic_cast<wxFrame*>(w)) {
        if (under) library();
        return;
    }
    wxAuiTabCtrl* bar = FindUp<wxAuiTabCtrl>(w);
    if (bar && bar->GetParent() != this) {
        wxRect r = bar->GetClientRect();
        bar->ClientToScreen(&r.x, &r.y);
        // The whole foreign tab bar is marked, without a direction: a release there moves the tab
        // and splits nothing.
        m_hint.ShowHint(r, kDirNone);
        return;
    }
    wxAuiNotebook* target = FindUp<wxAuiNotebook>(w);
    // Within its own notebook a bar's only page has nothing to be split from; over another
    // notebook one page is enough.
    if (!target || (target == this && source->GetPageCount() < 2)) return library();
    wxRect client = target->GetClientRect();
    target->ClientToScreen(&client.x, &client.y);
    wxRect hint;
    const int direction = DropZoneOf(client, target->GetTabCtrlHeight(), p, &hint);
    // Outside the zones the hint shown last stays, and so does its direction.
    if (direction != kDirNone) m_hint.ShowHint(hint, direction);
}

void ybSplitNotebook::OnTabEndDrag(wxAuiNotebookEvent& event)
{
    auto* source = dynamic_cast<wxAuiTabCtrl*>(event.GetEventObject());
    if (!source || source->GetParent() != this) {
        event.Skip();
        return;
    }
    m_hint.HideHint();
    source->SetCursor(wxCursor(wxCURSOR_ARROW));
    const wxPoint p = ::wxGetMousePosition();
    if (!HasFlag(wxAUI_NB_TAB_EXTERNAL_MOVE)) return SendDragDone(event);

    wxWindow* w = ::wxFindWindowAtPoint(p);
    wxAuiTabCtrl* bar = FindUp<wxAuiTabCtrl>(w);
    if (bar && dynamic_cast<wxAuiNotebook*>(bar->GetParent()) && bar->GetParent() != this) {
        // Onto another tab bar: the library's external move.
        m_hint.RunLibrary([&] { wxAuiNotebook::OnTabEndDrag(event); });
        return;
    }
    wxAuiNotebook* target = FindUp<wxAuiNotebook>(w);
    if (!target || (target == this && source->GetPageCount() < 2)) return SendDragDone(event);
    // Back onto its own tab bar: the library's reordering, never a split.
    if (bar && bar->GetParent() == this) return;

    const int direction = m_hint.GetDockDirection();
    if (direction == kDirNone) return m_hint.HideHint();

    wxAuiNotebookEvent ask(wxEVT_AUINOTEBOOK_ALLOW_DND, GetId());
    ask.SetSelection(event.GetSelection());
    ask.SetOldSelection(event.GetSelection());
    ask.SetEventObject(this);
    ask.SetDragSource(this);
    // Vetoed in advance: the drop goes on only if a handler calls Allow, so silence is a refusal.
    ask.Veto();
    target->GetEventHandler()->ProcessEvent(ask);
    if (!ask.IsAllowed()) return m_hint.HideHint();

    // This index counts the tabs of the dragged bar, while RemovePage wants one in the whole
    // notebook. They can differ when the notebook has several tab bars, so the page window links
    // them.
    const int dragIndex = event.GetSelection();
    if (dragIndex < 0 || dragIndex >= static_cast<int>(source->GetPageCount())) return;
    wxWindow* page = source->GetWindowFromIdx(dragIndex);
    // A page that contains the target cannot move into it, or it would become its own ancestor.
    for (wxWindow* q = target; q && !q->IsTopLevel(); q = q->GetParent())
        if (q == page) return;
    const int index = m_tabs.GetIdxFromWindow(page);
    if (index == wxNOT_FOUND) return;
    // Copied before RemovePage drops the page's entry. RemovePage detaches the window without
    // destroying it.
    const wxString caption = m_tabs.GetPage(index).caption;
    RemovePage(index);
    page->Reparent(target);
    SplitCell(target, page, caption, direction);
    SendDragDone(event);
}

void ybSplitNotebook::SendDragDone(const wxAuiNotebookEvent& drag)
{
    wxAuiNotebookEvent done(wxEVT_AUINOTEBOOK_DRAG_DONE, GetId());
    done.SetSelection(drag.GetSelection());
    done.SetOldSelection(drag.GetSelection());
    done.SetEventObject(this);
    GetEventHandler()->ProcessEvent(done);
}

wxAuiNotebook* ybSplitNotebook::SplitCell(wxAuiNotebook* target, wxWindow* page, const wxString& caption, int direction)
{
    auto* cell = dynamic_cast<wxSplitterWindow*>(target->GetParent());
    if (!cell || direction < kDirTop || direction > kDirLeft) {
        // Outside the tree's rule: the page becomes a tab of the target.
        target->AddPage(page, caption, true);
        return target;
    }
    // A splitter holds two panes at most. When both are taken, a nested splitter replaces the
    // target in its pane and the target moves inside, so the neighbour keeps its place.
    if (cell->IsSplit()) {
        auto* inner = new MySplitterWindow(cell, wxDefaultSize);
        cell->ReplaceWindow(target, inner);
        target->Reparent(inner);
        cell = inner;
    }
    auto* added = new ybSplitNotebook(cell, qm_layout::kNotebookStyle);
    // The first argument becomes the top or left pane, so the new notebook comes first for those
    // two directions and second for the others.
    switch (direction) {
    case kDirTop: cell->SplitHorizontally(added, target); break;
    case kDirRight: cell->SplitVertically(target, added); break;
    case kDirBottom: cell->SplitHorizontally(target, added); break;
    default: cell->SplitVertically(added, target); break;
    }
    added->InsertPage(added->GetPageCount(), page, caption, false);
    return added;
}
