/*
 * Builds the main window's menu bars and order toolbar, keeps the two caption check controls in
 * step with the configuration, and restarts the program. Installing a menu bar also creates or
 * relabels the toolbar, so the caption entries have to exist before the first menu bar for their
 * check boxes to appear. The toolbar row is order tools, caption controls, group strip and spacer;
 * a change to it requests a layout that runs after the current events. A restart passes this
 * window's channel handle to the new process and remembers its process id, which later decides
 * whether a close request over the channel is accepted.
 */
#include "terminal/app/FrameBase.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/process.h>
#include <wx/settings.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "platform/desktop/InputActivity.h"
#include "platform/desktop/PeerWindows.h"
#include "platform/desktop/ToolBarItems.h"
#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/app/GroupButtonStrip.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/docking/ImportExport.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/WriteLog.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/StaticTexts.h"

namespace {

// Number of tools on the row once the strip and spacer are in. Later calls to CreateOrderToolBar
// delete from this position on, so the fixed controls survive.
int g_fixedToolCount = 0;
constexpr int kSpacerWidth = 4;

// Watches the instance started by the restart and forgets it when it ends.
class cProcess : public wxProcess {
public:
    // Registers itself in the frame's slot, so that the frame's destructor can reach it while the
    // process still runs.
    cProcess(wxEvtHandler* frame, int32_t* instanceId, wxProcess** slot)
        : wxProcess(frame), m_instanceId(instanceId), m_slot(slot) {
        *m_slot = this;
    }
    // The override replaces the base handling, so the object has to delete itself here; the slot
    // is cleared first so that the frame keeps no dangling pointer.
    void OnTerminate(int pid, int status) override {
        // The id may already belong to a later restart. If 4321 ends while the frame remembers
        // 5000, the 5000 stays.
        if (m_instanceId && *m_instanceId == pid) *m_instanceId = 0;
        if (m_slot) *m_slot = nullptr;
        delete this;
    }
    // The frame goes first: the watcher stays until the process ends and touches nothing.
    void Forget() {
        m_instanceId = nullptr;
        m_slot = nullptr;
        Detach();
    }

private:
    int32_t* m_instanceId;
    wxProcess** m_slot;
};

bool HaveService() { return CPlatformSvrMgr::GetInstance() && CurrentSvr(); }

// A literal key is shown as it stands, read as UTF-8; any other key is looked up in the language
// texts.
wxString LabelOf(const std::string& key, bool literal) {
    return literal ? wxString::FromUTF8(key.c_str()) : LangText(key.c_str());
}

// The caller owns the returned menu until it is appended to a bar. The layouts submenu comes
// through a member pointer to a virtual method, so a derived frame's version is the one called.
wxMenu* MakeMenu(const MenuTable& spec, FrameBase* frame, wxMenu* (FrameBase::*layouts)()) {
    wxMenu* menu = new wxMenu;
    for (const MenuTableEntry& e : spec.entries) {
        switch (e.kind) {
        case MENU_SEPARATOR: menu->AppendSeparator(); break;
        case MENU_CHECK: menu->AppendCheckItem(e.id, LabelOf(e.key, e.literal), e.help); break;
        case MENU_LAYOUTS: menu->AppendSubMenu((frame->*layouts)(), LabelOf(e.key, e.literal)); break;
        default: menu->Append(e.id, LabelOf(e.key, e.literal), wxString::FromUTF8(e.help.c_str())); break;
        }
    }
    return menu;
}

// GetMetric gives -1 where the platform does not know the value; counting that as 0 keeps it from
// widening the strip.
int FrameBorder() {
    const int b = wxSystemSettings::GetMetric(wxSYS_FRAMESIZE_X);
    return b > 0 ? b : 0;
}

} // namespace

int64_t ActivityTimeStamp() { return qm::LastInputTick(); }
// The tick is cut to 32 bits, so 4294967296 is stored as 0.
void SetActivityTimeStamp(int64_t tick) { qm::SetLastInputTick(static_cast<uint32_t>(tick)); }

FrameBase::FrameBase() : wxFrame() {
    m_log = new CWriteLog();
    Bind(wxEVT_SIZE, &FrameBase::OnSize, this);
    // Button clicks travel up from child windows, so this one binding also receives those of the
    // group buttons inside the toolbar.
    Bind(wxEVT_BUTTON, &FrameBase::OnToolButton, this);
}

FrameBase::~FrameBase() {
    // The channel goes first because its handler calls back into this frame.
    m_peer.reset();
    if (m_watcher) static_cast<cProcess*>(m_watcher)->Forget();
    // The check boxes are children of the toolbar and are destroyed with it, so the pointers are
    // dropped beforehand.
    for (auto it = m_captionButtons.rbegin(); it != m_captionButtons.rend(); ++it) it->control = nullptr;
    m_captionButtons.clear();
    if (wxToolBar* tb = GetToolBar()) {
        tb->ClearTools();
        SetToolBar(nullptr);
        tb->Destroy();
    }
    m_extraButtons.clear();
    m_groupStrip = nullptr;
    m_spacer = nullptr;
    m_importExport.reset();
    delete m_log;
    m_log = nullptr;
}

int FrameBase::FixedToolCount() { return g_fixedToolCount; }

wxMenu* FrameBase::BuildLayoutMenu() { return new wxMenu; }

wxMenuBar* FrameBase::MakeMenuBar(const std::vector<MenuTable>& menus) {
    wxMenuBar* bar = new wxMenuBar;
    for (const MenuTable& spec : menus) bar->Append(MakeMenu(spec, this, &FrameBase::BuildLayoutMenu), LangText(spec.titleKey.c_str()));
    return bar;
}

// SetMenuBar only detaches the previous bar, so it is deleted here, after its open menus are
// closed and the new bar is in place.
bool FrameBase::InstallMenuBar(const std::vector<MenuTable>& menus) {
    wxMenuBar* bar = MakeMenuBar(menus);
    wxMenuBar* old = GetMenuBar();
    if (old) qm::CloseOpenMenus(old);
    SetMenuBar(bar);
    delete old;
    RefreshOrderToolBar();
    return true;
}

bool FrameBase::CreateMenuBar_Talvence() {
    if (!HaveService()) return false;
    return InstallMenuBar(TalvenceMenus(MenuCapsOf(CurrentSvr())));
}

bool FrameBase::CreateMenuBar_J4() {
    if (!HaveService()) return false;
    return InstallMenuBar(J4Menus(MenuCapsOf(CurrentSvr())));
}

// Replaces the menu at the position, or appends when the position is out of range. With 5 menus,
// position 2 replaces the third, while -1 or 5 appends. An empty title key means there is no
// plug-in menu to show.
void FrameBase::AddPluginMenu(wxMenuBar* bar, int position) {
    if (!bar || !HaveService()) return;
    const MenuTable spec = PluginMenu(MenuCapsOf(CurrentSvr()));
    if (spec.titleKey.empty()) return;
    wxMenu* menu = MakeMenu(spec, this, &FrameBase::BuildLayoutMenu);
    const wxString title = LangText(spec.titleKey.c_str());
    if (position < 0 || position >= static_cast<int>(bar->GetMenuCount())) {
        bar->Append(menu, title);
    } else {
        // Remove hands the old menu back to the caller, which must delete it.
        delete bar->Remove(position);
        bar->Insert(position, menu, title);
    }
}

// Creates the row on the first call; later calls return the same toolbar with its group buttons
// cleared. The caller has to pass the result to RealizeOrderToolBar for the tools to be laid out.
wxToolBar* FrameBase::CreateOrderToolBar() {
    if (wxToolBar* tb = GetToolBar()) {
        // Runs from the end down, because deleting a tool shifts the positions behind it.
        for (int i = static_cast<int>(tb->GetToolsCount()) - 1; i >= g_fixedToolCount; --i)
            tb->DeleteToolByPos(static_cast<size_t>(i));
        if (m_groupStrip) m_groupStrip->Clear();
        m_extraButtons.clear();
        return tb;
    }
    wxToolBar* tb = CreateToolBar(wxTB_FLAT | wxTB_NOICONS | wxTB_TEXT, wxID_ANY, "toolbar");
    if (!tb) return nullptr;
    const MenuCaps caps = MenuCapsOf(CurrentSvr());
    for (const ToolSpec& t : OrderTools(caps)) {
        if (t.separator)
            tb->AddSeparator();
        else
            tb->AddTool(t.id, LabelOf(t.key, t.literal), wxNullBitmap, wxNullBitmap,
                        t.check ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    // The caption check controls follow the order tools: GTK gives each text tool a wide cell,
    // and at the right end of an 800-pixel row they would fall off it.
    for (CaptionCheckButton& b : m_captionButtons) {
        // The control's id is the caption command (103 or 104), which the handler passes on to
        // OnCaptionCommand.
        b.control = new wxCheckBox(tb, b.command, b.text);
        b.control->SetValue(b.ticked);
        b.control->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { OnCaptionCommand(e.GetId()); });
        tb->AddControl(b.control);
    }
    // The group buttons' area, then the spacer ends the row (a control after the transparent
    // spacer is not drawn on GTK). The strip's buttons come and go with the quote list's groups.
    m_groupStrip = new GroupButtonStrip(tb);
    tb->AddControl(m_groupStrip);
    m_spacer = new ybStaticText(tb, 5105, wxEmptyString, wxDefaultPosition, wxSize(kSpacerWidth, -1),
                                wxTRANSPARENT_WINDOW, "TransparentStaticTextControl");
    tb->AddControl(m_spacer);
    // Taken after the strip and the spacer are added, so that both count as fixed.
    g_fixedToolCount = static_cast<int>(tb->GetToolsCount());
    m_extraButtons.clear();
    return tb;
}

wxToolBar* FrameBase::RealizeOrderToolBar(wxToolBar* toolbar) {
    if (!toolbar) return nullptr;
    toolbar->Realize();
    qm::CompactTextTools(toolbar);
    if (!GetToolBar()) SetToolBar(toolbar);
    LayoutOrderToolBar();
    return toolbar;
}

// Builds the toolbar when there is none; otherwise renews the labels in place, which keeps the
// group buttons.
void FrameBase::RefreshOrderToolBar() {
    if (!HaveService()) return;
    wxToolBar* tb = GetToolBar();
    if (!tb) {
        RealizeOrderToolBar(CreateOrderToolBar());
        return;
    }
    // Runs parallel to kOrderToolIds: entry i labels tool id i, so both lists must keep the same
    // order. Tools that are not on the row are skipped.
    static const char* const keys[7] = {"ID_ORDER_TALVENCE_SMALLWIN_T", "ID_ORDER_TALVENCE_STANDARD_T",
                                        "ID_ORDER_TALVENCE_BATCH_T",    "ID_ORDER_TALVENCE_CONDITION_T",
                                        "ID_ORDER_TALVENCE_STOP_T",     "ID_ORDER_STOPLIMIT_T",
                                        "ID_ORDER_FAKFOK_T"};
    for (int i = 0; i < 7; ++i)
        if (wxToolBarToolBase* tool = tb->FindById(kOrderToolIds[i])) tool->SetLabel(LangText(keys[i]));
    for (CaptionCheckButton& b : m_captionButtons)
        if (b.control) b.control->SetLabel(b.text);
    tb->Realize();
    qm::CompactTextTools(tb);
    LayoutOrderToolBar();
}

// Returns null unless the strip belongs to the given toolbar. The button is recorded in
// m_extraButtons, since OnToolButton recognises group clicks by that list.
wxWindow* FrameBase::AddToolButton(wxToolBar* toolbar, const wxString& label, const wxSize& size, const wxString& name) {
    if (!toolbar || !m_groupStrip || m_groupStrip->GetParent() != toolbar) return nullptr;
    wxWindow* b = m_groupStrip->AddButton(label, size, name);
    m_extraButtons.push_back(b);
    LayoutOrderToolBar();
    return b;
}

// Adds all labels in one go and requests a single layout; the result is empty when the strip is
// not on this toolbar.
std::vector<wxWindow*> FrameBase::AddToolButtons(wxToolBar* toolbar, const std::vector<wxString>& labels,
                                                const wxSize& size, const wxString& name) {
    std::vector<wxWindow*> out;
    if (!toolbar || !m_groupStrip || m_groupStrip->GetParent() != toolbar) return out;
    for (GroupToolButton* b : m_groupStrip->AddButtons(labels, size, name)) out.push_back(b);
    m_extraButtons.insert(m_extraButtons.end(), out.begin(), out.end());
    LayoutOrderToolBar();
    return out;
}

void FrameBase::OnSize(wxSizeEvent& event) {
    // Lets the frame's own size handling run as well, which places the toolbar.
    event.Skip();
    LayoutOrderToolBar();
}

// Many requests within one round of events collapse into one pass. The flag is cleared before
// arranging, so a request raised during the pass is queued again rather than lost.
void FrameBase::LayoutOrderToolBar() {
    if (m_groupLayoutPending || !m_groupStrip) return;
    m_groupLayoutPending = true;
    CallAfter([this]() {
        m_groupLayoutPending = false;
        ArrangeGroupButtons();
    });
}

void FrameBase::ArrangeGroupButtons() {
    wxToolBar* tb = GetToolBar();
    if (!tb || !m_spacer || !m_groupStrip) return;
    // The strip starts where the tools before it end (the last caption control's right edge,
    // which stays put while the strip itself may be pushed off a narrow row) and reaches the
    // spacer at the row's right end, short of the frame border.
    wxWindow* before = m_captionButtons.empty() ? nullptr : m_captionButtons.back().control;
    const int start = before ? before->GetScreenPosition().x + before->GetSize().x - tb->GetScreenPosition().x
                             : m_groupStrip->GetScreenPosition().x - tb->GetScreenPosition().x;
    // For example, a client width of 800, a start at 500, a spacer of 4 and a border of 4 leave
    // 800 - 500 - 4 - 8 = 288. On a narrow row the result may be negative, and kGroupMoreWidth is
    // then the least width.
    const int width =
        std::max(kGroupMoreWidth, tb->GetClientSize().x - start - m_spacer->GetSize().x - 2 * FrameBorder());
    const wxSize now = m_groupStrip->GetSize();
    // Realizing only on a changed width lets a repeated pass settle instead of laying out the
    // toolbar again.
    if (now.x != width) {
        m_groupStrip->SetMinSize(wxSize(width, m_groupStrip->GetMinSize().y));
        m_groupStrip->SetSize(width, now.y);
        tb->Realize();
        qm::CompactTextTools(tb);
    }
    m_groupStrip->Arrange();
    tb->Refresh();
}

// Forwards a group button's click to the quote table, with the button's id as the event's integer.
// Such a click ends here even when no quote table is open; other buttons are passed on.
void FrameBase::OnToolButton(wxCommandEvent& event) {
    for (wxWindow* b : m_extraButtons) {
        if (b->GetId() != event.GetId()) continue;
        if (wxWindow* quote = FindWindow(GID_QUOT_TABLE)) {
            wxCommandEvent ev(wxEVT_TOOLBAR_GROUP_BUTTON, GID_QUOT_TABLE);
            ev.SetInt(event.GetId());
            ev.SetEventObject(this);
            quote->GetEventHandler()->ProcessEvent(ev);
        }
        return;
    }
    event.Skip();
}

void FrameBase::CreateLockTopMenu() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!HaveService() || !cfg) return;
    m_tickedBitmap = LoadResourceBitmap("ybBMP_CHECKBOX", "BMP");
    m_untickedBitmap = LoadResourceBitmap("ybBMP_UNCHECKBOX", "BMP");
    CaptionCheckButton lock, top;
    lock.width = 100;
    lock.command = 103;
    lock.text = LangText("DELAYLOCKED");
    top.width = 80;
    top.command = 104;
    top.text = LangText("TOPMOST");
    m_captionButtons = {lock, top};
    int sum = 0;
    // Offsets add up from the right: the last entry (width 80) gets 80, the one before it (width
    // 100) gets 180.
    for (auto it = m_captionButtons.rbegin(); it != m_captionButtons.rend(); ++it) {
        sum += it->width;
        it->rightOffset = sum;
    }
    if (!m_importExport) m_importExport.reset(new CImportExport);
    if (MainWindowCfg* mw = cfg->GetMainWindowCfg()) {
        m_captionButtons[0].ticked = mw->AutoLock.value;
        m_captionButtons[1].ticked = mw->Top.value;
        // Starts the idle time afresh, so that the automatic lock counts from now.
        if (mw->AutoLock.value) SetActivityTimeStamp(GetTickCount());
    }
}

// Flips the stored tick, brings the check box in line, then applies and saves the setting. After a
// user's click the box already shows the new value. SetValue raises no event, so this does not
// call itself again.
void FrameBase::OnCaptionCommand(int command) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    for (CaptionCheckButton& b : m_captionButtons) {
        if (b.command != command) continue;
        if (b.toggles) b.ticked = !b.ticked;
        if (b.control && b.control->GetValue() != b.ticked) b.control->SetValue(b.ticked);
        if (command == 103) {
            if (b.ticked) SetActivityTimeStamp(GetTickCount());
            if (mw) mw->AutoLock.Set(b.ticked);
        } else if (command == 104) {
            long style = GetWindowStyleFlag();
            style = b.ticked ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP);
            SetWindowStyleFlag(style);
            if (mw) mw->Top.Set(b.ticked);
        }
    }
}

wxWindow* FrameBase::GetModuleWindow(int id) { return m_moduleCache.Get(id, m_layoutHost, this); }

int32_t FrameBase::PeerHandle() const { return m_peer ? m_peer->Handle() : 0; }

void FrameBase::OpenPeerChannel() {
    if (m_peer) return;
    m_peer.reset(new qm::PeerWindow([this](const qm::PeerMessage& m) { return OnPeerMessage(m); },
                                    [](std::function<void()> job) {
                                        // Hands the channel's jobs to the GUI thread; without an
                                        // application object the job is dropped.
                                        if (wxTheApp) wxTheApp->CallAfter(job);
                                    },
                                    qm::kPeerSendLimitMs));
    // A channel without a handle is discarded, so PeerHandle gives 0 and a later call may try
    // again.
    if (m_peer->Handle() == 0) m_peer.reset();
}

// The flag is set at once so that the close handling can see it; the deferred Close lets the
// requester get its answer first.
void FrameBase::CloseOnRequest() {
    m_closingOnRequest = true;
    CallAfter([this]() { Close(); });
}

int64_t FrameBase::OnPeerMessage(const qm::PeerMessage& msg) {
    switch (msg.message) {
    case qm::PEER_WM_CLOSE:
        // Only the instance this one started by its restart may close it without the question.
        if (m_restartedInstanceId != 0 && msg.senderPid == m_restartedInstanceId) {
            CloseOnRequest();
            return 1;
        }
        std::fprintf(stderr, "close request of process %d refused\n", static_cast<int>(msg.senderPid));
        return 0;
    case qm::PEER_QUERY_TOPMOST:
        return HasFlag(wxSTAY_ON_TOP) ? 1 : 0;
    case qm::PEER_WM_COPYDATA:
        return OnPeerCopyData(msg);
    default:
        return 0;
    }
}

// Default answer for data messages; a derived window overrides it to handle them.
int64_t FrameBase::OnPeerCopyData(const qm::PeerMessage&) { return 0; }

// Starts a second instance and leaves this one running; it closes when the new one asks for it
// through the handle passed on the command line.
void FrameBase::Restart() {
    char path[4096];
    if (qm::ModuleFilePath(path, sizeof(path)) == 0 || path[0] != '/') return;
    const std::string handle = std::to_string(PeerHandle());
    const char* argv[] = {path, "KillOldAfterStartup", handle.c_str(), nullptr};
    // An earlier instance is still remembered, and the watcher slot may still hold its watcher.
    // The new process starts without one, and its id takes over as the one allowed to close this
    // window.
    if (m_restartedInstanceId != 0) {
        const long pid = wxExecute(argv, wxEXEC_ASYNC);
        m_restartedInstanceId = pid > 0 ? static_cast<int32_t>(pid) : 0;
        return;
    }
    cProcess* watcher = new cProcess(this, &m_restartedInstanceId, &m_watcher);
    const long pid = wxExecute(argv, wxEXEC_ASYNC, watcher);
    // No process means no OnTerminate, so the watcher is deleted by hand and the slot cleared.
    if (pid <= 0) {
        m_watcher = nullptr;
        delete watcher;
        m_restartedInstanceId = 0;
        return;
    }
    m_restartedInstanceId = static_cast<int32_t>(pid);
}
