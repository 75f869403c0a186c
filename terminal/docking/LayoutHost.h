// The layout host of the main window: a tree of splitters whose leaves are notebooks of module
// windows or single module windows, built from "layout.xml" or the default layout, kept in
// proportion when the main window is resized, and written back to the layout file.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/panel.h>
#include <wx/minifram.h>
#include <wx/splitter.h>
#include <wx/weakref.h>

class TiXmlElement;

namespace qm_layout {
constexpr long kNotebookStyle = 0x200161;        // tabs on top, tab move, external move, scroll buttons, no border
constexpr long kLockedNotebookStyle = 0x200141;  // the same without tab move
constexpr long kTabMoveBit = 0x20;
constexpr long kSplitterStyle = 0x200300;        // 3D sash, 3D border, no outer border
constexpr long kPanelStyle = 0x280000;           // no border, tab traversal
constexpr int kOrderInsertModule = 8101;
constexpr int kFundsModule = 8110;
constexpr int kMinPaneSize = 42;
constexpr int kCaptionSize = 64;                 // caption bytes with the terminating zero
constexpr int kMaxTreeDepth = 32;                // nested splitters a layout may hold
constexpr size_t kMaxLayoutBytes = 1 << 20;      // larger layout files are not read
} // namespace qm_layout

// (module id, out window, out caption) → true when the module has a window.
using ModuleWindowProvider = std::function<bool(int moduleId, wxWindow*& window, wxString& caption)>;
// The main window's menu rebuild, kept for it with a reason code.
using MenuRebuildCallback = std::function<void(int reason)>;

// A placed module window and the caption of its tab (GBK, at most 63 bytes).
struct PageEntry {
    wxWindow* window;
    char caption[qm_layout::kCaptionSize];
};

// Panel base of module windows and plug-in panels; the first child fills it on every resize.
class ybPanel : public wxPanel {
public:
    explicit ybPanel(wxWindow* parent);
    void SetAppId(const std::string& id) { m_appId = id; }
    const std::string& GetAppId() const { return m_appId; }

    // A window of another process shown in the panel, moved and sized with it.
    bool EmbedForeignWindow(unsigned long foreign);
    // The embedded window; 0 when there is none or it is gone.
    unsigned long GetForeignWindow();

    void OnSize(wxSizeEvent& event);

private:
    std::string m_appId;
    unsigned long m_foreign = 0;
    wxDECLARE_EVENT_TABLE();
};

class MySplitterWindow : public wxSplitterWindow {
public:
    MySplitterWindow(wxWindow* parent, const wxSize& size);

    // The proportion the sash returns to whenever ratios are re-applied.
    float GetRatio() const { return m_ratio; }
    void SetRatio(float ratio) { m_ratio = ratio; }

    // Marks the layout modified; refuses to move the sash of the funds panel shown alone.
    bool OnSashPositionChange(int newSashPosition) override;

private:
    // A pane's repaint reaches the splitter with the pane's area, where the splitter has
    // nothing to draw: its sash and border are drawn only for an area outside both panes.
    void OnPaint(wxPaintEvent& event);

    float m_ratio = 0.5f;
};

// What the layout host needs of the quotation window for the plug-in of its quote area.
class IQuotePluginArea {
public:
    virtual ~IQuotePluginArea() = default;
    virtual bool IsPluginAttached() const = 0;
    virtual void SetPluginAttached(bool attached) = 0;
    // The time-chart container the plug-in's window goes into.
    virtual wxWindow* GetPluginContainer() = 0;
    virtual bool IsShowingPluginContainer() const = 0;
    virtual void ShowQuoteList() = 0;
    // Shows the container in place of the list and pushes the plug-in its instruments.
    virtual void ShowPluginContainer() {}
};

class ybAuiNotebook : public wxPanel {
public:
    explicit ybAuiNotebook(wxWindow* parent);
    ~ybAuiNotebook() override;

    void SetModuleProvider(ModuleWindowProvider provider) { m_provider = std::move(provider); }
    bool HasModuleProvider() const { return static_cast<bool>(m_provider); }
    void SetMenuRebuildCallback(MenuRebuildCallback callback) { m_menuRebuild = std::move(callback); }
    const MenuRebuildCallback& GetMenuRebuildCallback() const { return m_menuRebuild; }

    // Building. LoadLayout falls back to the default layout for a missing or invalid file.
    void LoadLayout(const wxString& path);
    void BuildDefaultLayout();
    void ClearLayout();
    // False when the document is not a valid layout; fills the id set.
    bool ParseLayout(const std::string& text);
    // Builds a document that ParseLayout accepted.
    void ApplyLayout(const std::string& text);

    // Writing. SaveLayout answers whether the file was written; the modified flag is cleared
    // only then.
    std::string LayoutToXml();
    bool SaveLayout(const wxString& path);

    // The tree.
    wxSplitterWindow* FindRootSplitter() const;
    // Root first, then each first subtree before the second.
    void CollectSplitters(std::vector<wxSplitterWindow*>& out) const;

    // Pages.
    wxString RegisterPage(wxWindow* window, const wxString& caption);
    int FindPageIndex(wxWindow* window) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    wxWindow* GetPageWindow(int index) const;
    wxString GetPageCaption(int index) const;
    void SetPageCaption(int index, const wxString& text);
    const std::vector<PageEntry>& GetPages() const { return m_pages; }
    wxWindow* FindFocusedPage() const;

    // State.
    int GetLayoutStyle() const { return m_layoutStyle; }
    wxString GetLayoutName() const { return m_layoutName; }
    void SetLayoutName(const wxString& name) { m_layoutName = name; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    bool IsSidePaneShown() const { return m_sidePaneShown; }
    bool NeedsRatios() const { return m_reapplyRatios; }
    // The main window restored its saved size.
    bool IsSizeRestored() const { return m_sizeRestored; }
    void SetSizeRestored(bool restored) { m_sizeRestored = restored; }

    // Temporary placements. FloatPage answers false and leaves the page where it was when it
    // cannot float it.
    bool FloatPage(wxWindow* page, int x, int y, int width, int height);
    bool HasSidePaneShape() const;
    bool ShowInSidePane(wxWindow* panel);
    bool RestoreSidePane();
    // Plug-in positions: 1 a tab, 2 to 5 a new notebook at the left, right, top or bottom, 6 the
    // quotation window's plug-in area. Answers the window the plug-in's window goes into.
    wxWindow* EmbedQuotePlugin(int position, const wxString& title, const std::string& appId);
    bool RemoveQuotePlugin(int position, const std::string& appId);
    wxWindow* AttachPluginToQuoteArea();
    bool DetachPluginFromQuoteArea();

    // Tab lock, shared by every host of the process.
    void LockTabs(bool lock);
    static bool IsTabsLocked();

    // Handlers (public so that the main window and tests can drive them).
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnTabDragDone(wxAuiNotebookEvent& event);
    void OnTabAllowDrop(wxAuiNotebookEvent& event);
    // Applies the stored ratios now when they are due.
    void ApplyRatios();

protected:
    // Whether the main window is maximised now (read on every size event).
    virtual bool IsMainWindowMaximized() const;

private:
    bool ValidateSplitter(const TiXmlElement* element, int depth);
    bool ValidatePage(const TiXmlElement* element);
    wxWindow* BuildSplitter(wxWindow* parent, const TiXmlElement* element);
    wxWindow* ParsePage(const TiXmlElement* element, wxWindow* parent);
    bool SaveSplitter(wxSplitterWindow* splitter, TiXmlElement* parent);
    void FillDefaultPanes(const std::vector<wxWindow*>& panes, std::vector<wxWindow*>& singles);
    // In the run modes that trade options, a loaded layout that does not name the option board
    // (one saved in another run mode, or a built-in one) gets its page as the default layout has
    // it: the last of the lists' notebook.
    void AddOptionBoardPage();
    // Asks the provider; null when there is none or it has no window.
    wxWindow* ProvideModule(int moduleId, wxString& caption);
    // Puts a provided window into a notebook as its last page, not selected.
    void AddNotebookPage(wxAuiNotebook* notebook, wxWindow* window, const wxString& caption);
    MySplitterWindow* NewRootSplitter();
    IQuotePluginArea* QuoteArea();
    void PlacePluginPanel(wxSplitterWindow* root, int position, wxWindow* panel, const wxString& caption);

    int m_layoutStyle = 3;
    wxString m_layoutName;
    std::vector<PageEntry> m_pages;
    bool m_sidePaneShown = false;
    ModuleWindowProvider m_provider;
    std::set<int> m_idSet;
    std::vector<wxSplitterWindow*> m_splitters;
    bool m_modified = false;
    // A layout file that could not be read nor set aside: never written over.
    std::string m_unwritableLayout;
    bool m_reapplyRatios = true;
    MenuRebuildCallback m_menuRebuild;
    bool m_sizeRestored = false;
    bool m_maximizedSampled = false;
    bool m_wasMaximized = false;

    wxDECLARE_EVENT_TABLE();
};

// Selects the window's tab when it is a notebook page.
void ActivatePageOf(wxWindow* window);
// True when the focus window is the window or one of its descendants.
bool IsFocusWithin(wxWindow* window);
// Takes an emptied notebook out of the tree: the remaining pane takes its splitter's place.
void CollapseEmptyNotebook(wxAuiNotebook* notebook);

// The small tool frame a page floats in; closing it docks the page back.
class MyMiniFrame : public wxMiniFrame {
public:
    MyMiniFrame(wxSplitterWindow* origin, const wxString& title, const wxPoint& pos, const wxSize& size);

    int pane = -1;            // 1 first pane, 0 second pane, -1 the splitter had one pane
    int sash = 0;             // the origin splitter's sash when the page floated
    int pageIndex = 0;        // the page's index in its notebook (0 when the notebook emptied)
    int widthAdjustment = 0;  // the last change AdjustSplitterForPanel made to sash
    wxWeakRef<wxSplitterWindow> origin;
    wxWeakRef<wxWindow> page;
    wxWeakRef<ybAuiNotebook> host;

    void OnClose(wxCloseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

// Sends the frame the window floats in a close event, docking it back; false when it does not
// float.
bool CloseFloatingFrame(wxWindow* window);
// Keeps room beside the origin splitter's sash for a floating page that grew to width; grow
// false takes the last change back.
void AdjustSplitterForPanel(wxWindow* frame, int width, bool grow);
