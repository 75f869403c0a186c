// Floating pages, the side pane and plug-in panels of the layout host.
#include <wx/aui/framemanager.h>
#include <wx/app.h>

#include "terminal/docking/LayoutHost.h"
#include "terminal/docking/SplitNotebook.h"

using namespace qm_layout;

namespace {

constexpr int kQuotationModule = 8100;
// The frame stays above the window it is created on and gets no taskbar button. The close box
// matters because closing the frame is what docks the page back.
constexpr long kMiniFrameStyle = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER |
                                 wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR;
static_assert(kMiniFrameStyle == 0x2040184E, "floating frame style");

// The first notebook of the tree, first subtrees before second ones.
wxAuiNotebook* FirstNotebook(wxWindow* w)
{
    // A null window is accepted: both casts give null and the search ends there, so callers need
    // not test a pane first.
    if (auto* nb = dynamic_cast<wxAuiNotebook*>(w)) return nb;
    auto* s = dynamic_cast<wxSplitterWindow*>(w);
    if (!s) return nullptr;
    if (wxAuiNotebook* nb = FirstNotebook(s->GetWindow1())) return nb;
    // An unsplit splitter has only its first window, so the second is looked at only when there is
    // one.
    return s->IsSplit() ? FirstNotebook(s->GetWindow2()) : nullptr;
}

// Puts the page back under the notebook, which becomes its parent again, and selects it. The index
// was stored earlier and the notebook may have changed since, so one that no longer fits means the
// end: with 2 pages, index 5 becomes 2.
void InsertSelected(wxAuiNotebook* nb, wxWindow* page, int index, const wxString& caption)
{
    const int count = static_cast<int>(nb->GetPageCount());
    if (index < 0 || index > count) index = count;
    nb->InsertPage(index, page, caption, true);
    page->Show();
}

// Splits s with the new window on the side a plug-in position names (2 left, 3 right, 4 top,
// 5 bottom).
void SplitByPosition(wxSplitterWindow* s, int position, wxWindow* added, wxWindow* existing, int sash)
{
    // A positive sash is the size of the first pane, a negative one that of the second. Negating
    // it for right and bottom gives the added window the same size on either side: 100 at the
    // left, -100 at the right. A sash of 0 splits in the middle in all cases.
    switch (position) {
    case 2: s->SplitVertically(added, existing, sash); break;
    case 3: s->SplitVertically(existing, added, -sash); break;
    case 4: s->SplitHorizontally(added, existing, sash); break;
    default: s->SplitHorizontally(existing, added, -sash); break;
    }
}

} // namespace

// ---------------------------------------------------------------- floating

wxBEGIN_EVENT_TABLE(MyMiniFrame, wxMiniFrame)
    EVT_CLOSE(MyMiniFrame::OnClose)
wxEND_EVENT_TABLE()

MyMiniFrame::MyMiniFrame(wxSplitterWindow* originSplitter, const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxMiniFrame(originSplitter, wxID_ANY, title, pos, size, kMiniFrameStyle, "frame"), origin(originSplitter)
{
}

// Docks the page by the state FloatPage stored. Without a pane number it returns to the single
// notebook; with the origin still split it returns to its pane's notebook; with the origin unsplit
// since, a new notebook is made and the split is rebuilt around the remaining window. The page has
// to leave the frame here, since the frame is destroyed afterwards with whatever children it still
// has.
void MyMiniFrame::OnClose(wxCloseEvent& event)
{
    Hide();
    wxWindow* floated = page.get();
    if (!floated && !GetChildren().empty()) floated = GetChildren().back();
    wxSplitterWindow* s = origin.get();
    bool docked = false;
    if (floated && s) {
        // The origin had one pane when the page floated, so there is no sash to restore.
        if (pane < 0) {
            if (auto* nb = dynamic_cast<wxAuiNotebook*>(s->GetWindow1())) {
                InsertSelected(nb, floated, pageIndex, GetTitle());
                docked = true;
            }
        } else if (s->IsSplit()) {
            if (auto* nb = dynamic_cast<wxAuiNotebook*>(pane == 1 ? s->GetWindow1() : s->GetWindow2())) {
                InsertSelected(nb, floated, pageIndex, GetTitle());
                s->SetSashPosition(sash);
                docked = true;
            }
        } else if (wxWindow* remaining = s->GetWindow1()) {
            // FloatPage took the emptied notebook out and scheduled it for destruction, so the
            // page needs a new one. The remaining window is now the first window whichever side it
            // was on; the stored pane number decides the order of the two.
            auto* nb = new ybSplitNotebook(s, kNotebookStyle);
            InsertSelected(nb, floated, 0, GetTitle());
            const bool vertical = s->GetSplitMode() == wxSPLIT_VERTICAL;
            wxWindow* first = pane == 1 ? nb : remaining;
            wxWindow* second = pane == 1 ? remaining : nb;
            if (vertical)
                s->SplitVertically(first, second, 0);
            else
                s->SplitHorizontally(first, second, 0);
            // The split was made with sash 0, the middle; the stored position, with any change
            // from AdjustSplitterForPanel, is set once both panes are in place.
            s->SetSashPosition(sash);
            s->SetMinSize(wxSize(200, 220));
            nb->SetMinSize(wxSize(200, 220));
            docked = true;
        }
    }
    // A page that found no place goes back to the host hidden, as a window out of the layout,
    // rather than being destroyed with the frame.
    if (floated && !docked && host) {
        floated->Reparent(host.get());
        floated->Hide();
    }
    wxWindow* top = s ? wxGetTopLevelParent(s) : (host ? wxGetTopLevelParent(host.get()) : nullptr);
    if (top) {
        // The top window is told synchronously, after the docking is done. The event carries
        // neither pane nor manager, so its handler must accept null for both.
        wxAuiManagerEvent closed(wxEVT_AUI_PANE_CLOSE);
        closed.SetPane(nullptr);
        closed.SetManager(nullptr);
        closed.SetCanVeto(true);
        top->GetEventHandler()->ProcessEvent(closed);
    }
    // Skipping lets the default close handling run, which destroys the frame.
    event.Skip();
}

bool ybAuiNotebook::FloatPage(wxWindow* page, int x, int y, int width, int height)
{
    // Every condition is checked before the page leaves its notebook.
    auto* nb = page ? dynamic_cast<wxAuiNotebook*>(page->GetParent()) : nullptr;
    if (!nb || dynamic_cast<wxMiniFrame*>(nb->GetParent())) return false;
    auto* s = dynamic_cast<wxSplitterWindow*>(nb->GetParent());
    if (!s) return false;
    const int index = nb->GetPageIndex(page);
    if (index == wxNOT_FOUND) return false;
    // Floating the last page also removes its notebook and unsplits the splitter.
    const bool emptied = nb->GetPageCount() < 2;
    // The last page of the only notebook of an unsplit splitter has nowhere to dock from.
    if (emptied && !s->IsSplit()) return false;

    const int registered = FindPageIndex(page);
    const wxString caption = registered >= 0 ? GetPageCaption(registered) : nb->GetPageText(index);
    // Only both values zero mean the default: x 0 with y 50 is a real position. The size follows
    // the same rule.
    const wxPoint pos = (x == 0 && y == 0) ? wxDefaultPosition : wxPoint(x, y);
    const wxSize size = (width == 0 && height == 0) ? wxDefaultSize : wxSize(width, height);
    auto* frame = new MyMiniFrame(s, caption, pos, size);
    // Pane and sash are read before the page is removed, because Unsplit moves a remaining second
    // window to the first place and drops the sash position.
    frame->pane = !s->IsSplit() ? -1 : (s->GetWindow1() == nb ? 1 : 0);
    frame->sash = s->GetSashPosition();
    frame->page = page;
    frame->host = this;

    // RemovePage takes the tab away but keeps the window, which DeletePage would destroy.
    nb->RemovePage(index);
    if (!emptied) {
        nb->SetSelection(0);
        frame->pageIndex = index;
    } else {
        s->Unsplit(nb);
        frame->pageIndex = 0;
        // The emptied notebook is out of the tree; it goes once the current notice returns.
        wxTheApp->ScheduleForDestruction(nb);
    }
    page->Reparent(frame);
    frame->Show();
    page->Show();
    return true;
}

bool CloseFloatingFrame(wxWindow* window)
{
    if (!window) return false;
    wxMiniFrame* frame = dynamic_cast<wxMiniFrame*>(window->GetParent());
    // The window may be the page itself or a direct child of the page, so two levels of parents
    // are tried.
    if (!frame && window->GetParent()) frame = dynamic_cast<wxMiniFrame*>(window->GetParent()->GetParent());
    if (!frame) return false;
    frame->Close(true);
    return true;
}

// Only the sash stored in the frame changes; the splitter itself moves when OnClose applies it. A
// frame whose pane is -1 is left alone when growing.
void AdjustSplitterForPanel(wxWindow* window, int width, bool grow)
{
    auto* frame = dynamic_cast<MyMiniFrame*>(window);
    if (!frame) return;
    if (!grow) {
        // The change is signed, so one subtraction undoes it for either pane.
        frame->sash -= frame->widthAdjustment;
        frame->widthAdjustment = 0;
        return;
    }
    wxSplitterWindow* s = frame->origin.get();
    if (!s || s->GetSplitMode() != wxSPLIT_VERTICAL) return;
    const int total = s->GetClientSize().x;
    if (frame->pane == 1 && frame->sash < width) {
        frame->widthAdjustment = width - frame->sash;
        frame->sash = width;
    } else if (frame->pane == 0 && total - frame->sash < width) {
        // For the second pane the change is negative. With a total of 800, a sash of 700 and a
        // width of 200, it is 100 - 200 = -100 and the sash becomes 600; taking it back gives 600
        // + 100 = 700.
        frame->widthAdjustment = (total - frame->sash) - width;
        frame->sash = total - width;
    }
}

// ---------------------------------------------------------------- side pane

bool ybAuiNotebook::HasSidePaneShape() const
{
    // The shape is a top pane above two panes side by side, none of them a splitter. The tree then
    // has exactly two splitters, root and lower one, which is why the side pane code can take the
    // second collected splitter as the lower half.
    wxSplitterWindow* root = FindRootSplitter();
    if (!root || !root->IsSplit() || root->GetSplitMode() != wxSPLIT_HORIZONTAL) return false;
    if (dynamic_cast<wxSplitterWindow*>(root->GetWindow1())) return false;
    auto* lower = dynamic_cast<wxSplitterWindow*>(root->GetWindow2());
    if (!lower || !lower->IsSplit() || lower->GetSplitMode() != wxSPLIT_VERTICAL) return false;
    return !dynamic_cast<wxSplitterWindow*>(lower->GetWindow1()) && !dynamic_cast<wxSplitterWindow*>(lower->GetWindow2());
}

bool ybAuiNotebook::ShowInSidePane(wxWindow* panel)
{
    wxSplitterWindow* root = FindRootSplitter();
    if (m_layoutStyle != 3 || !root || !panel) return false;
    // Only the standard shape gives up its lower half; while a side panel is shown, a new one
    // takes its place.
    if (!m_sidePaneShown) {
        if (!HasSidePaneShape()) return false;
        CollectSplitters(m_splitters);
    }
    if (m_splitters.size() < 2 || panel == root->GetWindow1()) return false;
    wxWindow* w = root->GetWindow2();
    if (!w || w == panel) return false;
    if (panel->GetParent() != root) panel->Reparent(root);
    if (!root->ReplaceWindow(w, panel)) return false;
    // The lower splitter is only hidden, since RestoreSidePane puts it back; anything else here is
    // an earlier side panel, which is no longer needed.
    if (w == m_splitters[1])
        w->Hide();
    else
        w->Destroy();
    panel->Show();
    root->SizeWindows();
    m_sidePaneShown = true;
    return true;
}

bool ybAuiNotebook::RestoreSidePane()
{
    wxSplitterWindow* root = FindRootSplitter();
    if (m_layoutStyle != 3 || !root || m_splitters.size() < 2) return false;
    wxWindow* w = root->GetWindow2();
    wxSplitterWindow* lower = m_splitters[1];
    // With the lower splitter already in place there is nothing to restore. Otherwise the second
    // window is the side panel, which is destroyed after the swap.
    if (!w || w == lower) return false;
    if (!root->ReplaceWindow(w, lower)) return false;
    w->Destroy();
    lower->Show();
    root->SetMinimumPaneSize(kMinPaneSize);
    root->SizeWindows();
    m_sidePaneShown = false;
    return true;
}

// ---------------------------------------------------------------- plug-in panels

IQuotePluginArea* ybAuiNotebook::QuoteArea()
{
    wxString caption;
    return dynamic_cast<IQuotePluginArea*>(ProvideModule(kQuotationModule, caption));
}

wxWindow* ybAuiNotebook::AttachPluginToQuoteArea()
{
    IQuotePluginArea* area = QuoteArea();
    // One plug-in at most shows in the quote area.
    if (!area || area->IsPluginAttached()) return nullptr;
    // The mark is set before the container is handed out, so a second call gets null until
    // DetachPluginFromQuoteArea clears it.
    area->SetPluginAttached(true);
    return area->GetPluginContainer();
}

bool ybAuiNotebook::DetachPluginFromQuoteArea()
{
    IQuotePluginArea* area = QuoteArea();
    if (!area) return false;
    if (area->IsShowingPluginContainer()) area->ShowQuoteList();
    area->SetPluginAttached(false);
    return true;
}

wxWindow* ybAuiNotebook::EmbedQuotePlugin(int position, const wxString& title, const std::string& appId)
{
    wxSplitterWindow* root = FindRootSplitter();
    if (!root) return nullptr;
    if (position == 6) return AttachPluginToQuoteArea();
    // The panel starts as a hidden child of the host and moves into a notebook when placed. If no
    // place is found, it stays a hidden registered page and is still returned.
    auto* panel = new ybPanel(this);
    panel->SetAppId(appId);
    const wxString caption = RegisterPage(panel, title);
    panel->Hide();
    PlacePluginPanel(root, position, panel, caption);
    return panel;
}

void ybAuiNotebook::PlacePluginPanel(wxSplitterWindow* root, int position, wxWindow* panel, const wxString& caption)
{
    if (position < 1 || position > 5) return;
    if (position == 1) {
        // A chain of first panes ending in a single panel: the first notebook of the tree.
        wxAuiNotebook* nb = root->IsSplit() ? FirstNotebook(root) : dynamic_cast<wxAuiNotebook*>(root->GetWindow1());
        if (nb) {
            AddNotebookPage(nb, panel, caption);
            panel->Show();
        }
        return;
    }
    if (root->IsSplit()) {
        // A new splitter becomes the root, with the whole existing tree as one pane and the
        // plug-in's notebook, 100 wide or high, as the other.
        auto* outer = new MySplitterWindow(this, GetClientSize());
        root->Reparent(outer);
        auto* nb = new ybSplitNotebook(outer, kNotebookStyle);
        AddNotebookPage(nb, panel, caption);
        panel->Show();
        SplitByPosition(outer, position, nb, root, 100);
    } else if (wxWindow* existing = root->GetWindow1()) {
        // An unsplit root has room for a second pane, so it is split itself, in the middle, and no
        // new root is made.
        auto* nb = new ybSplitNotebook(root, kNotebookStyle);
        AddNotebookPage(nb, panel, caption);
        panel->Show();
        SplitByPosition(root, position, nb, existing, 0);
    }
}

bool ybAuiNotebook::RemoveQuotePlugin(int position, const std::string& appId)
{
    if (position == 6) return DetachPluginFromQuoteArea();
    bool removed = false;
    // Going from the back keeps the indexes still to be visited valid while entries are erased.
    for (size_t i = m_pages.size(); i-- > 0;) {
        auto* panel = dynamic_cast<ybPanel*>(m_pages[i].window);
        if (!panel || panel->GetAppId() != appId) continue;
        // The entry goes before the window, so the page list never holds a destroyed panel.
        m_pages.erase(m_pages.begin() + static_cast<long>(i));
        removed = true;
        // Collapsing the notebook may destroy the panel with it; the weak reference then turns
        // null and the panel is not touched again.
        wxWeakRef<wxWindow> alive(panel);
        auto* nb = dynamic_cast<wxAuiNotebook*>(panel->GetParent());
        if (nb && nb->GetPageCount() < 2) CollapseEmptyNotebook(nb);
        if (!alive) continue;
        // A notebook that could not collapse (the root's only pane) just loses the page.
        if (nb && nb->GetPageIndex(panel) != wxNOT_FOUND)
            nb->DeletePage(nb->GetPageIndex(panel));
        else
            panel->Destroy();
    }
    // A root left holding one splitter gives its place to it, as before the plug-in came.
    wxSplitterWindow* root = FindRootSplitter();
    if (removed && root && !root->IsSplit())
        if (auto* inner = dynamic_cast<wxSplitterWindow*>(root->GetWindow1())) {
            // The inner splitter must move to the host before the old root is destroyed, or it
            // would be destroyed as its child. It takes over the old root's rectangle.
            const wxRect place = root->GetRect();
            inner->Reparent(this);
            inner->SetSize(place);
            root->Destroy();
            inner->Show();
        }
    return removed;
}
