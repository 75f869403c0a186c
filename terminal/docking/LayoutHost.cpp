/*
 * Builds and maintains the tree of splitters and notebooks in which a host panel shows module
 * windows. A provider callback supplies the window for a module id; it is placed in a notebook or
 * straight in a splitter and entered in the page list, which lookups, captions and clearing work
 * from. A new tree starts hidden with a flag raised, and the idle handler places the sashes and
 * shows it once the host has a size. A notebook emptied by a tab drag leaves the tree only after
 * the drag code has returned.
 */
#include "terminal/docking/LayoutHost.h"
#include "terminal/docking/SplitNotebook.h"

#include <algorithm>
#include <cstring>

#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "platform/embed/ForeignWindow.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/util/gui/GbkText.h"

using namespace qm_layout;

namespace {

// One flag for the whole process: it sets the style of new default notebooks and decides whether a
// drop from another notebook is allowed.
bool g_tabsLocked = false;

// The default page table: 0 moves on to the next pane.
const int kSingleAccountTable[19] = {8100, 0, 8114, 8102, 8113, 8128, 8110, 8106, 8129, 0, 8101, 0, 0, 0, 0, 0, 0, 0, 0};
// The panes are counted from 0 in the order BuildDefaultLayout lists them: 8100 goes to pane 0,
// the ids after the first 0 to pane 1, and 8101 to pane 2. The trailing zeros add nothing.
const int kMultiAccountTable[19] = {8100, 0, 8114, 8102, 8113, 8128, 8106, 8129, 8131, 0, 8101, 0, 0, 0, 0, 0, 0, 0, 0};
// In the run modes that trade options the option board is the last page of the lists' notebook.
const int kOptionBoardModule = 8138;
const size_t kListsPane = 1;

bool OptionRunMode() { return PlatformCfg::RunMode == 2 || PlatformCfg::RunMode == 3; }

// The ids of the lists' pane of the default page table.
std::vector<int> ListModules()
{
    const int* table = PlatformCfg::NetVersion || PlatformCfg::LocalVersion ? kMultiAccountTable : kSingleAccountTable;
    std::vector<int> ids;
    // Counts the zeros passed so far. In the single-account table the first 0 moves to pane 1 and
    // the second to pane 2, so 8114 through 8129 are collected, but not 8100 or 8101.
    size_t pane = 0;
    for (int i = 0; i < 19; ++i) {
        if (table[i] < 1)
            ++pane;
        else if (pane == kListsPane)
            ids.push_back(table[i]);
    }
    return ids;
}

// Copies at most 63 bytes of GBK, never splitting a double-byte character.
void CopyCaption(char (&dst)[kCaptionSize], const wxString& text)
{
    const std::string gbk = qm::WxToGbk(text);
    size_t n = 0;
    while (n < gbk.size()) {
        // A byte of 0x81 or above starts a two-byte character. With 62 bytes taken, such a
        // character would need 64, more than the 63 allowed, so the copy stops at 62.
        const size_t step = (static_cast<unsigned char>(gbk[n]) >= 0x81 && n + 1 < gbk.size()) ? 2 : 1;
        if (n + step > kCaptionSize - 1) break;
        n += step;
    }
    // Clearing the whole buffer first also provides the terminating zero.
    std::memset(dst, 0, sizeof(dst));
    std::memcpy(dst, gbk.data(), n);
}

// Walks up from the given window to the nearest host and marks its layout as changed; does nothing
// when there is no host above.
void MarkHostModified(wxWindow* from)
{
    for (wxWindow* w = from; w; w = w->GetParent()) {
        if (auto* host = dynamic_cast<ybAuiNotebook*>(w)) {
            host->SetModified(true);
            return;
        }
    }
}

// Adds a splitter to the list before the splitters inside it. ApplyRatios depends on that order.
// The first pane is followed by recursion, the second by the loop.
void CollectBelow(wxSplitterWindow* s, std::vector<wxSplitterWindow*>& out)
{
    while (s) {
        if (auto* first = dynamic_cast<wxSplitterWindow*>(s->GetWindow1())) {
            out.push_back(first);
            CollectBelow(first, out);
        }
        auto* second = dynamic_cast<wxSplitterWindow*>(s->GetWindow2());
        if (!second) break;
        out.push_back(second);
        s = second;
    }
}

// Removes an empty pane from its splitter; the remaining pane takes the splitter's place. A
// splitter left without any pane is itself removed from its parent the same way; the root
// keeps a lone pane.
void CollapseEmptyPane(wxWindow* pane)
{
    auto* s = dynamic_cast<wxSplitterWindow*>(pane->GetParent());
    if (!s) return;
    auto* grand = dynamic_cast<wxSplitterWindow*>(s->GetParent());
    if (!s->IsSplit()) {
        // The pane was the only one, so the splitter is now the empty pane of its own parent.
        if (grand) CollapseEmptyPane(s);
        return;
    }
    wxWindow* other = s->GetWindow1() == pane ? s->GetWindow2() : s->GetWindow1();
    if (!grand) {
        // Unsplit only hides the pane it removes, so the pane is destroyed separately.
        s->Unsplit(pane);
        pane->Destroy();
        s->Refresh();
        return;
    }
    // The pane moves up into the splitter's rectangle, so it is never drawn elsewhere.
    const wxRect place = s->GetRect();
    // The remaining pane has to move out before the splitter is destroyed, because destroying a
    // window destroys its children. The empty pane is still a child and goes with it.
    other->Reparent(grand);
    other->SetSize(place);
    grand->ReplaceWindow(s, other);
    other->Show();
    s->Destroy();
    grand->Refresh();
}

} // namespace

// ---------------------------------------------------------------- ybPanel

wxBEGIN_EVENT_TABLE(ybPanel, wxPanel)
    EVT_SIZE(ybPanel::OnSize)
wxEND_EVENT_TABLE()

ybPanel::ybPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel") {}

// Fits the first child to the whole client area; further children are left as they are.
void ybPanel::OnSize(wxSizeEvent& event)
{
    const wxWindowList& children = GetChildren();
    if (!children.empty()) {
        wxWindow* child = children.front();
        const wxSize size = GetClientSize();
        child->SetSize(0, 0, size.x, size.y);
        child->Refresh();
    }
    if (m_foreign) {
        const wxSize size = GetClientSize();
        // A failed fit drops the handle, so later size events no longer touch that window.
        if (!qm_embed::FitForeignWindow(m_foreign, size.x, size.y)) m_foreign = 0;
    }
    event.Skip();
}

bool ybPanel::EmbedForeignWindow(unsigned long foreign)
{
    if (!qm_embed::EmbedForeignWindow(this, foreign)) return false;
    // Stored only after embedding succeeded; on failure the earlier handle stays.
    m_foreign = foreign;
    return true;
}

unsigned long ybPanel::GetForeignWindow()
{
    // The window can disappear without notice to this panel, so it is checked at each request and
    // a dead handle is forgotten.
    if (m_foreign && !qm_embed::IsForeignWindowAlive(m_foreign)) m_foreign = 0;
    return m_foreign;
}

// ---------------------------------------------------------------- MySplitterWindow

MySplitterWindow::MySplitterWindow(wxWindow* parent, const wxSize& size)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, size, kSplitterStyle, "splitter")
{
    // Shares a change of size equally between both panes until a layout sets another gravity.
    SetSashGravity(0.5);
    SetMinimumPaneSize(kMinPaneSize);
    // A size given at creation would also become the minimum size, which an enclosing
    // splitter then keeps its sash away from.
    SetMinSize(wxDefaultSize);
    Bind(wxEVT_PAINT, &MySplitterWindow::OnPaint, this);
}

void MySplitterWindow::OnPaint(wxPaintEvent& event)
{
    // Takes the visible panes out of the area to repaint. What remains is the splitter's own part,
    // such as the sash, and only then is the event passed on to the library's painting.
    wxRegion rest(GetUpdateRegion());
    for (wxWindow* pane : {GetWindow1(), GetWindow2()})
        if (pane && pane->IsShown()) rest.Subtract(pane->GetRect());
    if (!rest.IsEmpty()) event.Skip();  // else nothing of the splitter's own: GTK needs no paint DC
}

bool MySplitterWindow::OnSashPositionChange(int newSashPosition)
{
    MarkHostModified(GetParent());
    wxWindow* first = GetWindow1();
    // Returning false refuses the move: the sash stays put when the funds window sits directly in
    // the first pane. Inside a notebook or a nested splitter it does not block the sash.
    if (first && !dynamic_cast<wxAuiNotebook*>(first) && !dynamic_cast<wxSplitterWindow*>(first) &&
        first->GetId() == kFundsModule)
        return false;
    return true;
}

// ---------------------------------------------------------------- ybAuiNotebook

wxBEGIN_EVENT_TABLE(ybAuiNotebook, wxPanel)
    EVT_SIZE(ybAuiNotebook::OnSize)
    EVT_IDLE(ybAuiNotebook::OnIdle)
    EVT_AUINOTEBOOK_DRAG_DONE(wxID_ANY, ybAuiNotebook::OnTabDragDone)
    EVT_AUINOTEBOOK_ALLOW_DND(wxID_ANY, ybAuiNotebook::OnTabAllowDrop)
wxEND_EVENT_TABLE()

ybAuiNotebook::ybAuiNotebook(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel")
{
    // Its idle handler applies the ratios also where only windows that ask get idle events.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
}

ybAuiNotebook::~ybAuiNotebook() = default;

bool ybAuiNotebook::IsTabsLocked() { return g_tabsLocked; }

bool ybAuiNotebook::IsMainWindowMaximized() const
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(const_cast<ybAuiNotebook*>(this)));
    return top && top->IsMaximized();
}

wxSplitterWindow* ybAuiNotebook::FindRootSplitter() const
{
    wxSplitterWindow* root = nullptr;
    // The host's children also include module windows parked by ClearLayout, so the type is
    // tested. With several splitters the last one counts.
    for (wxWindow* child : GetChildren())
        if (auto* s = dynamic_cast<wxSplitterWindow*>(child)) root = s;
    return root;
}

void ybAuiNotebook::CollectSplitters(std::vector<wxSplitterWindow*>& out) const
{
    out.clear();
    wxSplitterWindow* root = FindRootSplitter();
    if (!root) return;
    out.push_back(root);
    CollectBelow(root, out);
}

// Keeps one entry for each window id. For a known id the stored caption is returned and the given
// one ignored, so a caption set by SetPageCaption survives a change of layout.
wxString ybAuiNotebook::RegisterPage(wxWindow* window, const wxString& caption)
{
    if (!window) return caption;
    for (const PageEntry& e : m_pages)
        if (e.window->GetId() == window->GetId()) return qm::GbkToWx(e.caption);
    PageEntry entry{};
    entry.window = window;
    CopyCaption(entry.caption, caption);
    m_pages.push_back(entry);
    return caption;
}

// Gives -1 for a window that was never registered; GetPageWindow and GetPageCaption answer that
// index with null and an empty text.
int ybAuiNotebook::FindPageIndex(wxWindow* window) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].window == window) return static_cast<int>(i);
    return -1;
}

wxWindow* ybAuiNotebook::GetPageWindow(int index) const
{
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return m_pages[index].window;
}

wxString ybAuiNotebook::GetPageCaption(int index) const
{
    if (index < 0 || index >= GetPageCount()) return wxString();
    return qm::GbkToWx(m_pages[index].caption);
}

void ybAuiNotebook::SetPageCaption(int index, const wxString& text)
{
    if (index < 0 || index >= GetPageCount()) return;
    PageEntry& e = m_pages[index];
    CopyCaption(e.caption, text);
    if (auto* nb = dynamic_cast<wxAuiNotebook*>(e.window->GetParent())) {
        const int page = nb->GetPageIndex(e.window);
        // The tab gets the full text, while the entry keeps at most 63 bytes of it.
        if (page != wxNOT_FOUND) nb->SetPageText(page, text);
    }
}

// Climbs from the focused window through its parents, so focus in a control deep inside a page
// still finds that page. Null when the focus is outside the registered pages.
wxWindow* ybAuiNotebook::FindFocusedPage() const
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) return nullptr;
    for (const PageEntry& e : m_pages)
        for (wxWindow* w = focus; w; w = w->GetParent())
            if (w == e.window) return e.window;
    return nullptr;
}

void ybAuiNotebook::LockTabs(bool lock)
{
    g_tabsLocked = lock;
    for (const PageEntry& e : m_pages) {
        auto* nb = dynamic_cast<wxAuiNotebook*>(e.window->GetParent());
        if (!nb) continue;
        long style = nb->GetWindowStyleFlag();
        style = lock ? (style & ~kTabMoveBit) : (style | kTabMoveBit);
        // Pages of one notebook lead here repeatedly; the comparison sets the style just once for
        // each notebook.
        if (style != nb->GetWindowStyleFlag()) nb->SetWindowStyleFlag(style);
    }
}

wxWindow* ybAuiNotebook::ProvideModule(int moduleId, wxString& caption)
{
    if (!m_provider || moduleId <= 0) return nullptr;
    wxWindow* window = nullptr;
    caption.clear();
    // A provider that returns true may still leave the window null, so callers test the window and
    // not the caption.
    if (!m_provider(moduleId, window, caption)) return nullptr;
    return window;
}

// Moves the window into the notebook and adds it without selecting it. The tab shows the caption
// RegisterPage returns, which for a known id is the stored one.
void ybAuiNotebook::AddNotebookPage(wxAuiNotebook* notebook, wxWindow* window, const wxString& caption)
{
    if (window->GetParent() != notebook) window->Reparent(notebook);
    notebook->AddPage(window, RegisterPage(window, caption), false);
    if (window->GetId() == kOrderInsertModule) {
        // Keeps the order entry at a usable size. OnTabDragDone takes this minimum from the old
        // notebook and gives it to the new one when the page is dragged away.
        notebook->SetMinSize(wxSize(200, 220));
        window->SetMinSize(wxSize(200, 220));
    }
}

MySplitterWindow* ybAuiNotebook::NewRootSplitter()
{
    auto* root = new MySplitterWindow(this, GetClientSize());
    // Stays hidden until ApplyRatios has placed the sashes, so a half-built tree is not seen.
    root->Hide();
    return root;
}

// Parks the module windows on the host, hidden, and destroys the tree around them. The page list
// is kept, so the windows and their captions can be used again by the next layout.
void ybAuiNotebook::ClearLayout()
{
    for (const PageEntry& e : m_pages) {
        wxWindow* w = e.window;
        if (auto* nb = dynamic_cast<wxAuiNotebook*>(w->GetParent())) {
            const int page = nb->GetPageIndex(w);
            // RemovePage detaches the window without deleting it.
            if (page != wxNOT_FOUND) nb->RemovePage(page);
        }
        if (w->GetParent() != this) w->Reparent(this);
        w->Hide();
    }
    // Has to follow the loop: a page still below the root would be destroyed along with it.
    if (wxSplitterWindow* root = FindRootSplitter()) root->Destroy();
    m_splitters.clear();
    m_layoutName.clear();
}

// Hands the modules of the default table to the panes. A notebook pane takes all the modules
// available for it; any other pane takes the first one, returned in singles, which must have as
// many null entries as there are panes.
void ybAuiNotebook::FillDefaultPanes(const std::vector<wxWindow*>& panes, std::vector<wxWindow*>& singles)
{
    const bool multi = PlatformCfg::NetVersion || PlatformCfg::LocalVersion;
    const int* table = multi ? kMultiAccountTable : kSingleAccountTable;
    std::vector<int> ids(table, table + 19);
    if (OptionRunMode()) {
        // Before the separator that ends the lists' pane.
        size_t pane = 0, at = 0;
        while (at < ids.size() && !(ids[at] < 1 && pane == kListsPane)) pane += ids[at++] < 1;
        // In both tables the search stops at index 9, the second 0, so 8138 lands after the last
        // list and still in pane 1.
        ids.insert(ids.begin() + at, kOptionBoardModule);
    }
    size_t p = 0;
    for (const int id : ids) {
        if (id < 1) {
            ++p;
            continue;
        }
        if (p >= panes.size()) break;
        wxString caption;
        wxWindow* w = ProvideModule(id, caption);
        if (!w) continue;
        if (auto* nb = dynamic_cast<wxAuiNotebook*>(panes[p])) {
            AddNotebookPage(nb, w, caption);
        } else if (!singles[p]) {
            if (w->GetParent() != panes[p]) w->Reparent(panes[p]);
            RegisterPage(w, caption);
            w->Show();
            singles[p] = w;
        }
    }
}

// Adds the option board to a loaded layout that does not name it. m_idSet must hold the ids of
// that layout; the default layout gets the board from FillDefaultPanes.
void ybAuiNotebook::AddOptionBoardPage()
{
    if (!OptionRunMode() || m_idSet.count(kOptionBoardModule)) return;
    // The notebook of the first of the default lists that the layout shows, else its first notebook.
    wxAuiNotebook* lists = nullptr;
    for (const int id : ListModules()) {
        // A list the layout does not show is parked on the host or sits straight in a splitter.
        // Its parent is then no notebook, the cast gives null and the next id is tried.
        for (const PageEntry& e : m_pages)
            if (e.window->GetId() == id) lists = dynamic_cast<wxAuiNotebook*>(e.window->GetParent());
        if (lists) break;
    }
    if (!lists) {
        std::vector<wxSplitterWindow*> splitters;
        CollectSplitters(splitters);
        for (size_t i = 0; i < splitters.size() && !lists; ++i)
            for (wxWindow* pane : {splitters[i]->GetWindow1(), splitters[i]->GetWindow2()})
                if (!lists) lists = dynamic_cast<wxAuiNotebook*>(pane);
    }
    if (!lists) return;
    wxString caption;
    if (wxWindow* board = ProvideModule(kOptionBoardModule, caption)) AddNotebookPage(lists, board, caption);
}

void ybAuiNotebook::BuildDefaultLayout()
{
    m_layoutStyle = 3;
    ClearLayout();
    m_sidePaneShown = false;
    const long nbStyle = g_tabsLocked ? kLockedNotebookStyle : kNotebookStyle;

    MySplitterWindow* root = NewRootSplitter();
    auto* lower = new MySplitterWindow(root, wxDefaultSize);
    auto* left = new ybSplitNotebook(lower, nbStyle);
    auto* right = new ybSplitNotebook(lower, nbStyle);

    // The order matches the pane numbers of the default table: the root takes a single window, the
    // two notebooks take the lists.
    std::vector<wxWindow*> panes{root, left, right};
    std::vector<wxWindow*> singles(panes.size(), nullptr);
    FillDefaultPanes(panes, singles);

    // Without a quotation window the lower splitter fills the root alone.
    if (singles[0])
        root->SplitHorizontally(singles[0], lower);
    else
        root->Initialize(lower);
    lower->SplitVertically(left, right);
    root->SetSize(GetClientSize());
    // The sashes get their final place in ApplyRatios, which also shows the root.
    m_reapplyRatios = true;
}

void ybAuiNotebook::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const bool maximized = IsMainWindowMaximized();
    if (!m_maximizedSampled) {
        m_maximizedSampled = true;
        // The first size event only records the state, so a window that starts maximized does not
        // count as changed.
        m_wasMaximized = maximized;
    }
    const wxSize size = GetClientSize();
    wxSplitterWindow* root = FindRootSplitter();
    // Returning here leaves m_wasMaximized alone, so a change that arrives with an empty size is
    // still noticed at the next real one.
    if (!root || size.x == 0 || size.y == 0) return;
    root->SetSize(wxRect(root->GetPosition(), size));
    if (maximized != m_wasMaximized) {
        // Maximizing or restoring puts the sashes back to their ratios at once; for other size
        // changes the library moves them by gravity.
        m_reapplyRatios = true;
        ApplyRatios();
        m_wasMaximized = maximized;
    }
}

void ybAuiNotebook::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    ApplyRatios();
}

// Puts every sash at its ratio once after a layout is built or the window is maximized or
// restored. The flag makes the idle calls cheap: without it the method returns at once.
void ybAuiNotebook::ApplyRatios()
{
    if (!m_reapplyRatios) return;
    wxSplitterWindow* root = FindRootSplitter();
    if (!root) {
        m_reapplyRatios = false;
        return;
    }
    // A host not laid out yet would put every sash at 0: wait until it has a size.
    const wxSize hostSize = GetClientSize();
    // The flag stays raised, so the next idle event tries again.
    if (hostSize.x <= 0 || hostSize.y <= 0) return;
    m_reapplyRatios = false;
    if (root->GetSize() != hostSize) root->SetSize(wxRect(root->GetPosition(), hostSize));
    std::vector<wxSplitterWindow*> splitters;
    CollectSplitters(splitters);
    // Outer splitters come first: an inner one has its right client size only after the outer sash
    // is set and SizeWindows has run.
    for (wxSplitterWindow* s : splitters) {
        auto* my = dynamic_cast<MySplitterWindow*>(s);
        const float ratio = my ? my->GetRatio() : 0.5f;
        const wxSize client = s->GetClientSize();
        const int extent = s->GetSplitMode() == wxSPLIT_HORIZONTAL ? client.y : client.x;
        // A ratio of 0.25 in a client height of 600 puts a horizontal sash at 150.
        if (s->IsSplit()) s->SetSashPosition(static_cast<int>(ratio * extent), true);
        s->SizeWindows();
    }
    root->Show();
}

void ybAuiNotebook::OnTabAllowDrop(wxAuiNotebookEvent& event)
{
    // The notebook refuses a page from another notebook unless the event is allowed.
    if (!g_tabsLocked) event.Allow();
}

void ybAuiNotebook::OnTabDragDone(wxAuiNotebookEvent& event)
{
    auto* source = dynamic_cast<wxAuiNotebook*>(event.GetEventObject());
    if (!source) return;
    // The dragged page is taken to be the one holding the focus; without such a page nothing is
    // recorded.
    wxWindow* page = FindFocusedPage();
    if (!page) return;
    m_modified = true;
    int sel = event.GetSelection();
    // The index may no longer exist once the page has left: 2 with only two pages remaining
    // becomes 0.
    if (sel < 0 || sel >= static_cast<int>(source->GetPageCount())) sel = 0;
    if (source->GetPageCount() > 0) source->SetSelection(sel);
    const bool orderEntry = page->GetId() == kOrderInsertModule;
    if (orderEntry) {
        // The old notebook and its splitter give up the minimum size that was there for the order
        // entry.
        source->SetMinSize(wxSize(0, 0));
        if (auto* s = dynamic_cast<wxSplitterWindow*>(source->GetParent())) {
            s->SetMinSize(wxSize(0, 0));
            s->SetMinimumPaneSize(kMinPaneSize);
        }
    }
    // The notice comes from inside the source notebook's own drag handling: the emptied
    // notebook leaves the tree once that has returned.
    wxWeakRef<wxAuiNotebook> from(source);
    // Weak references turn null if either window is destroyed before the postponed call runs.
    wxWeakRef<wxWindow> moved(page);
    CallAfter([from, moved, orderEntry] {
        if (from && from->GetPageCount() == 0) CollapseEmptyNotebook(from.get());
        if (!orderEntry || !moved) return;
        // By now the parent is the notebook the page was dropped into, so the minimum size follows
        // the page.
        if (auto* nb = dynamic_cast<wxAuiNotebook*>(moved->GetParent())) {
            nb->SetMinSize(wxSize(200, 220));
            if (auto* s = dynamic_cast<wxSplitterWindow*>(nb->GetParent())) s->SetMinSize(wxSize(200, 220));
        }
    });
}

// ---------------------------------------------------------------- free functions

void ActivatePageOf(wxWindow* window)
{
    if (!window) return;
    auto* nb = dynamic_cast<wxAuiNotebook*>(window->GetParent());
    // A window placed straight in a splitter has no tab to select.
    if (!nb) return;
    const int page = nb->GetPageIndex(window);
    if (page != wxNOT_FOUND) nb->SetSelection(page);
}

// True also when the window itself has the focus, since the climb starts at the focused window.
bool IsFocusWithin(wxWindow* window)
{
    if (!window) return false;
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == window) return true;
    return false;
}

// Call it only for a notebook without pages: it is destroyed here without a check of its page
// count. One that is not in a splitter is left alone.
void CollapseEmptyNotebook(wxAuiNotebook* notebook)
{
    if (!notebook || !dynamic_cast<wxSplitterWindow*>(notebook->GetParent())) return;
    CollapseEmptyPane(notebook);
}
