// The main window's commands and key routing: the menu commands, the panel shortcuts, the key
// carriers to the side page, order lists and order entry, the keyboard orders, the small
// window, the layout choices and the hide hot key.
#include "terminal/app/MainFrame.h"

#include <algorithm>
#include <cstring>

#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/minifram.h>
#include <wx/splitter.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "platform/desktop/GlobalHotKey.h"
#include "platform/desktop/MenuBarKey.h"
#include "platform/desktop/InputActivity.h"
#include "terminal/app/MainFrameInternal.h"
#include "terminal/options/OptionDialogs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/app/ServerParamFile.h"
#include "terminal/app/MyStatusBar.h"
#include "terminal/app/Switchboard.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/docking/ImportExport.h"
#include "shared/PluginProtocol.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/shell/PluginHostLink.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

using mainframe::LayoutFilePath;
using mainframe::LoadedCfg;

// Turns menu commands, hot keys and key presses into actions on the layout host, the order entry
// and other module windows, reached mostly by events sent to a window. A key is offered to the
// side page, the order lists and the order entry in turn, and may then fire a keyboard order. The
// small window saves the main window's position and state and puts an interceptor ahead of that
// route; docking the order entry undoes both. Loading a layout is deferred, checks the file first,
// and rebuilds pages and menu bar while the window is hidden.
int OptionColorMode = 0;


namespace {
// OnHotKey ignores this id, as it is the one hot key registered here.
constexpr int kHideHotKeyId = 700;
} // namespace

// Returns the virtual key code for a key name, or 0 when there is none, and sets a modifier for
// each non-empty string among the other four. The first character is skipped and the rest read as
// a number; Windows numbers F1 as 112, hence the offset 111. "F5" with key3 filled gives 5 + 111 =
// 116 and the control modifier.
int HideHotKeyOf(const char* key1, const char* key2, const char* key3, const char* key4, const char* key5,
                 unsigned& modifiers) {
    modifiers = 0;
    // The scan stops at 32 characters even without a terminator. A name shorter than two has
    // nothing after its first character to read as a number.
    const size_t len = strnlen(key1, 32);
    if (len < 2) return 0;
    const int n = std::atoi(std::string(key1 + 1, len - 1).c_str());
    if (n + 111 <= 0) return 0;
    if (key2[0]) modifiers |= qm::HOTKEY_MOD_ALT;
    if (key3[0]) modifiers |= qm::HOTKEY_MOD_CONTROL;
    if (key4[0]) modifiers |= qm::HOTKEY_MOD_SHIFT;
    if (key5[0]) modifiers |= qm::HOTKEY_MOD_WIN;
    return n + 111;
}

// Brings the registration in line with the current layout style and settings, so it can be called
// again after either changes. The old key is released first, so a return after that point leaves
// the hot key off until the next call.
void MainFrame::RegisterHideHotKey() {
    CfgMgr* cfg = LoadedCfg();
    ybAuiNotebook* host = GetNotebook();
    if (!host || !cfg) return;
    if (m_hideHotKeyRegistered) {
        if (m_hotKey) m_hotKey->Unregister();
        m_hideHotKeyRegistered = false;
    }
    if (host->GetLayoutStyle() != 3) return;
    SystemParamCfg* sys = cfg->GetSystemParamCfg();
    if (!sys || !sys->bUse.value) return;
    unsigned mods = 0;
    const int vk = HideHotKeyOf(sys->key1.value, sys->key2.value, sys->key3.value, sys->key4.value, sys->key5.value, mods);
    if (vk <= 0) return;
    if (!m_hotKey) m_hotKey.reset(new qm::GlobalHotKey);
    // The callback captures this, so the registration must not outlive the frame.
    if (m_hotKey->Register(kHideHotKeyId, mods, vk, [this](int id) { OnHotKey(id); }))
        m_hideHotKeyRegistered = true;
    else
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "hide hot key not registered: %s%s%s%s%s",
                                                sys->key2.value[0] ? "Alt+" : "", sys->key3.value[0] ? "Ctrl+" : "",
                                                sys->key4.value[0] ? "Shift+" : "", sys->key5.value[0] ? "Window+" : "",
                                                sys->key1.value);
}

// Minimizes the window, or, when it is minimized already, passes a left click to the tray icon so
// that the icon's own handler decides what happens.
void MainFrame::OnHotKey(int) {
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "hide hot key pressed");
    if (IsIconized()) {
        if (m_taskBarIcon) {
            wxTaskBarIconEvent ev(wxEVT_TASKBAR_LEFT_DOWN, m_taskBarIcon);
            m_taskBarIcon->ProcessEvent(ev);
        }
    } else {
        Iconize(true);
    }
}

void MainFrame::OnRelogin(wxCommandEvent&) {
    // The settings are saved before Restart, or changes held only in memory would be lost with
    // this run.
    ReadWriteServerParam(false);
    if (CfgMgr* cfg = LoadedCfg()) cfg->Save();
    Restart();
}

void MainFrame::OnExit(wxCommandEvent&) { Close(); }

// Sets the tab caption of a module's page and records the module's shortcut for
// HandlePanelShortcut. The shortcut is recorded even when the module has no page at the moment.
// With ShowPanelShortKey on, the caption "Orders" and the key name "F3" give "Orders(F3)".
void MainFrame::ApplyPanelCaption(int moduleId, const wxString& caption, const std::string& keyName) {
    ybAuiNotebook* host = GetNotebook();
    CfgMgr* cfg = LoadedCfg();
    if (!host) return;
    if (cfg && !keyName.empty())
        for (const auto& k : cfg->GetKeyNameMap())
            if (k.second == keyName) {
                m_panelShortcutKeys[moduleId] = k.first;
                break;
            }
    for (int i = 0; i < host->GetPageCount(); ++i) {
        wxWindow* page = host->GetPageWindow(i);
        if (!page || page->GetId() != moduleId) continue;
        MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
        wxString text = caption;
        if (mw && mw->ShowPanelShortKey.value && !keyName.empty()) text += "(" + qm::GbkToWx(keyName) + ")";
        host->SetPageCaption(i, text);
        break;
    }
}

// Rebuilds the look-up from key name to keyboard order that OnCharHook uses; changed order
// settings have no effect on it until this runs again. When two entries share a key, the later one
// replaces the earlier.
void MainFrame::RebuildKeyOrders() {
    CfgMgr* cfg = LoadedCfg();
    if (!cfg) return;
    // The toolkit's menu-bar key gives way to a command that the settings give it to.
    qm::ReleaseMenuBarKeyWhenTaken([cfg](const std::string& name) { return cfg->IsShortcutKeyTaken(name); });
    m_keyOrders.clear();
    OrderCfg* order = cfg->GetOrderCfg();
    if (!order) return;
    // Clamps the stored count to the array: -1 becomes 0 and a count above KEY_ORDER_DATA_MAX
    // becomes that maximum, so the loop cannot read past KeyOrderData.
    const int n = std::min<int>(std::max(order->KeyOrderDataNum, 0), KEY_ORDER_DATA_MAX);
    for (int i = 0; i < n; ++i) {
        const KeyOrderItem& item = order->KeyOrderData[i];
        // ShortKey may fill its array without a terminator, so the field size bounds the length.
        m_keyOrders[std::string(item.ShortKey, strnlen(item.ShortKey, sizeof(item.ShortKey)))] = item;
    }
}

std::string MainFrame::GetSelectedQuoteInstrument() { return SelectedInstrumentOf(GetModuleWindow(GID_QUOT_TABLE)); }

// Returns true when the key belongs to a panel shortcut, even if the panel's window is not there
// to receive it. The page is activated before the event is sent, so the handler runs with its page
// in front.
bool MainFrame::HandlePanelShortcut(int keyCode) {
    int moduleId = 0;
    for (const auto& k : m_panelShortcutKeys)
        if (k.second == keyCode) {
            moduleId = k.first;
            break;
        }
    if (moduleId <= 0) return false;
    wxWindow* window = FindWindow(moduleId);
    if (!GetNotebook() || !window) return true;
    ActivatePageOf(window);
    wxCommandEvent shortcut(wxEVT_PANEL_SHORTCUT, 0);
    // Command events climb to parent windows by default. Stopping that means a parent's handler
    // cannot answer in place of the target.
    shortcut.StopPropagation();
    window->GetEventHandler()->ProcessEvent(shortcut);
    return true;
}

namespace {
enum class CarrierAnswer { NotHandled, Skipped, Taken };

// Sends the window a key carrier; the carried copy goes with the carrier when the send returns.
CarrierAnswer CarrierTo(const wxKeyEvent& event, wxWindow* window) {
    KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, event);
    carrier.StopPropagation();
    const bool handled = window->GetEventHandler()->ProcessEvent(carrier);
    // Tested before the handled result, because a handler that calls Skip makes ProcessEvent
    // return false, which would look the same as having no handler.
    if (carrier.GetSkipped()) return CarrierAnswer::Skipped;
    return handled ? CarrierAnswer::Taken : CarrierAnswer::NotHandled;
}

// Without a focused window or a target the key counts as not handled, and the caller's routing
// goes on.
CarrierAnswer SendKeyCarrier(const wxKeyEvent& event, wxWindow* window) {
    if (!wxWindow::FindFocus() || !window) return CarrierAnswer::NotHandled;
    return CarrierTo(event, window);
}

// The small window's key route: the carrier goes to the order entry even without a focus.
bool SendKeyCarrierTo(const wxKeyEvent& event, wxWindow* window) {
    return CarrierTo(event, window) == CarrierAnswer::Taken;
}
} // namespace

bool MainFrame::TransmitCharHook(const wxKeyEvent& event, wxWindow* window) {
    // A window without a carrier handler does not take the key.
    return SendKeyCarrier(event, window) == CarrierAnswer::Taken;
}

// Offers the key to one receiver after another. A list that takes it ends the routing, whereas the
// order entry taking it does not prevent the keyboard order look-up further down.
void MainFrame::OnCharHook(wxKeyEvent& event) {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    HandlePanelShortcut(event.GetKeyCode());
    // The side page ends the routing when it marks the key skipped (Tab moved its focus), and
    // when no window has the focus: no list, entry or keyboard order gets the key then, but the
    // toolkit still does (an open menu walks with it).
    if (m_sidePanel && !wxWindow::FindFocus()) {
        event.Skip();
        return;
    }
    if (m_sidePanel && SendKeyCarrier(event, m_sidePanel) == CarrierAnswer::Skipped) return;
    for (int id : {GID_OPEN_ORDER, GID_ALL_ORDER})
        if (wxWindow* list = FindWindow(id))
            if (TransmitCharHook(event, list)) return;
    wxWindow* entry = OrderEntryWindow();
    // A key nobody took goes on to the focused control.
    if (!entry || !TransmitCharHook(event, entry)) event.Skip();
    CfgMgr* cfg = LoadedCfg();
    OrderCfg* order = cfg ? cfg->GetOrderCfg() : nullptr;
    // From here the key may also fire a keyboard order: its code gives a key name, and the name
    // picks the entry stored by RebuildKeyOrders.
    if (!order || !order->bOpenQuotKeyBoardOrder.value) return;
    const std::map<int, std::string> names = cfg->GetKeyNameMap();
    const auto name = names.find(event.GetKeyCode());
    if (name == names.end()) return;
    const auto keyOrder = m_keyOrders.find(name->second);
    if (keyOrder == m_keyOrders.end()) return;
    // A non-zero ActionArea limits the order to times when the focus is inside the quote table;
    // with zero the focus does not matter.
    if (keyOrder->second.ActionArea != 0 && !IsFocusWithin(GetModuleWindow(GID_QUOT_TABLE))) return;
    const std::string instrument = GetSelectedQuoteInstrument();
    int32_t id = 0;
    // The event carries just an id, so the order and the selected instrument are put into the
    // shared data first, for the receiver to find under that id.
    PutShareData(instrument.c_str(), &keyOrder->second, id, sizeof(KeyOrderItem), 0);
    bool taken = false;
    if (entry) {
        wxCommandEvent fire(wxEVT_KEY_ORDER, 0);
        fire.SetInt(id);
        fire.StopPropagation();
        taken = entry->GetEventHandler()->ProcessEvent(fire);
    }
    // An entry that no window took goes when the send is over.
    if (!taken) RemoveShareData(id);
}

// Floats the order entry at the top right of the main window's display and locks the tabs. It does
// not save the main window's state or route keys; the callers do that.
void MainFrame::EnterSmallWindow() {
    ybAuiNotebook* host = GetNotebook();
    wxWindow* entry = OrderEntryWindow();
    if (!host || !entry) return;
    // The order entry's modes 0 to 5 fit the narrow form; any other keeps the main window's width.
    const int mode = OrderModeOf(entry);
    int width = mode >= 0 && mode <= 5 ? 355 : GetSize().GetWidth();
    CfgMgr* cfg = LoadedCfg();
    OrderCfg* order = cfg ? cfg->GetOrderCfg() : nullptr;
    // With this setting off the form is 160 narrower, so 355 becomes 195.
    if (order && !order->bMouseInputInstrumentId.value) width -= 160;
    // GetFromWindow gives -1 when the window lies on no display, as it may after the move to
    // -20000; display 0 is used then.
    const wxRect desktop = wxDisplay(wxDisplay::GetFromWindow(this) >= 0 ? wxDisplay::GetFromWindow(this) : 0).GetGeometry();
    // GetRight is the last pixel inside the display, hence the + 1. On a display spanning 0 to
    // 1919 with width 355, x is 1920 - 355 - 20 = 1545.
    host->FloatPage(entry, desktop.GetRight() + 1 - width - 20, 20, width, 320);
    host->LockTabs(true);
}

bool MainFrame::IsSmallWindowKeyRouting() const { return qm::HasKeyInterceptor(); }

// Unlike OnSmallWindow, this leaves the main window in place. Its state is saved all the same,
// because OnOrderPanelDocked restores from it after either route.
void MainFrame::OnOrderPanelFloat(wxAuiNotebookEvent& event) {
    // A tab's close button never closes a page: the order entry goes into the small window.
    EnterSmallWindow();
    m_wasMaximized = IsMaximized();
    m_savedPosition = GetPosition();
    RouteKeysToOrderEntry();
    // Without the veto the notebook would go on to close the tab itself.
    event.Veto();
}

void MainFrame::RouteKeysToOrderEntry() {
    wxWindow* entry = OrderEntryWindow();
    if (!entry) return;
    // Every key of the program goes to the floating order entry first.
    wxWeakRef<wxWindow> target(entry);
    qm::SetKeyInterceptor([target](const wxKeyEvent& key) {
        return target && SendKeyCarrierTo(key, target.get());
    });
}

// Translates a menu command into an order entry mode; 134 and 455 both select mode 2, 135 and 454
// both mode 3. The value sent also depends on the layout style, by way of OrderModeValue.
void MainFrame::OnOrderMode(wxCommandEvent& event) {
    static const std::map<int, int> kModes = {{131, 0}, {133, 1}, {134, 2}, {455, 2}, {135, 3}, {454, 3}, {136, 4}, {137, 5}};
    ybAuiNotebook* host = GetNotebook();
    const auto mode = kModes.find(event.GetId());
    wxWindow* entry = OrderEntryWindow();
    if (!host || mode == kModes.end() || !entry) return;
    wxCommandEvent set(wxEVT_SET_ORDER_MODE, 0);
    set.SetInt(OrderModeValue(host->GetLayoutStyle(), mode->second));
    set.StopPropagation();
    entry->GetEventHandler()->ProcessEvent(set);
}

void MainFrame::OnSmallWindow(wxCommandEvent&) {
    EnterSmallWindow();
    // Both are read before Restore and Move below change them; otherwise docking would put the
    // window back unmaximized at -20000.
    m_wasMaximized = IsMaximized();
    m_savedPosition = GetPosition();
    wxWindow* entry = OrderEntryWindow();
    if (entry && entry->GetParent()) {
        wxWindow* frame = entry->GetParent();
        // Without the resize border the user cannot drag the frame away from the size chosen in
        // EnterSmallWindow.
        frame->SetWindowStyleFlag(frame->GetWindowStyleFlag() & ~wxRESIZE_BORDER);
        RouteKeysToOrderEntry();
        entry->Refresh();
    }
    if (IsMaximized()) Restore();
    // Out of sight until the order entry docks back.
    Move(-20000, -20000);
}

// Passes a menu command on as a button press in another module's window: 152 becomes button 1000
// in GID_POSITIONALL. If that window does not exist, the command is dropped.
void MainFrame::OnPostToWindow(wxCommandEvent& event) {
    struct Target {
        int module, button;
        bool below;  // found below this window, else among all windows
    };
    static const std::map<int, Target> kTargets = {
        {152, {GID_POSITIONALL, 1000, true}},      {153, {GID_POSITIONALL, 1001, true}},
        {457, {GID_ALL_ORDER, 1011, false}},       {458, {GID_QUERY_ORDER_CONDITION, 1752, false}},
        {459, {GID_QUERY_ORDER_CONDITION, 1753, false}}, {460, {GID_QUERY_ORDER_CONDITION, 1754, false}},
        {461, {GID_QUERY_ORDER_CONDITION, 1751, false}},
    };
    const auto t = kTargets.find(event.GetId());
    if (t == kTargets.end()) return;
    wxWindow* w = t->second.below ? FindWindow(t->second.module) : wxWindow::FindWindowById(t->second.module);
    // wxQueueEvent takes ownership of the event and delivers it later from the event loop, not
    // inside this menu handler.
    if (w) wxQueueEvent(w->GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, t->second.button));
}

// Command 205 selects the dark scheme, any other id the light one. OptionColorMode keeps the
// choice even when no option board is there to receive the event.
void MainFrame::OnOptionColours(wxCommandEvent& event) {
    const bool dark = event.GetId() == 205;
    OptionColorMode = dark ? 1 : 0;
    if (wxWindow* board = FindWindow(GID_OPTION_TPRICE)) {
        wxCommandEvent colours(dark ? wxEVT_OPTION_BOARD_DARK : wxEVT_OPTION_BOARD_LIGHT, 0);
        colours.StopPropagation();
        board->GetEventHandler()->ProcessEvent(colours);
    }
    // Plug-ins learn the scheme too: 1 dark, 0 light.
    const int32_t scheme = dark ? 1 : 0;
    if (IPluginHostLink* host = PluginHostLink()) host->SendToPlugin(PLUSIN_CMD_PUSH_COLOR_MODE, sizeof scheme, &scheme);
}

void MainFrame::OnExecOrderHint(wxCommandEvent&) {
    ShowModalBox(wxString::FromUTF8("\xE8\xAF\xB7\xE5\x9C\xA8\xE6\x8C\x81\xE4\xBB\x93\xE7\xAA\x97\xE5\x8F\xA3\xE4\xB8\xAD\xEF\xBC\x8C"
                                  "\xE6\x9C\x9F\xE6\x9D\x83\xE5\x90\x88\xE7\xBA\xA6\xE5\xA4\x9A\xE5\xA4\xB4\xE6\x8C\x81\xE4\xBB\x93"
                                  "\xE4\xB8\x8A\xE7\x82\xB9\xE5\x87\xBB\xE9\xBC\xA0\xE6\xA0\x87\xE5\x8F\xB3\xE9\x94\xAE\xEF\xBC\x8C"
                                  "\xE6\x89\xA7\xE8\xA1\x8C\xE3\x80\x90\xE6\x9C\x9F\xE6\x9D\x83\xE8\xA1\x8C\xE6\x9D\x83\xE3\x80\x91"
                                  "\xE5\x91\xBD\xE4\xBB\xA4"),  // 请在持仓窗口中，期权合约多头持仓上点击鼠标右键，执行【期权行权】命令
                 wxString::FromUTF8("\xE6\x9C\x9F\xE6\x9D\x83\xE8\xA1\x8C\xE6\x9D\x83"),  // 期权行权
                 wxOK | wxCENTRE, nullptr);
}

void MainFrame::OnForQuoteInsert(wxCommandEvent&) { RunForQuoteDialog(this); }
void MainFrame::OnExecOrderManager(wxCommandEvent&) { RunExecOrderManagerDialog(this); }
void MainFrame::OnSubsForQuoteRsp(wxCommandEvent&) { RunSubsForQuoteDialog(this); }

void MainFrame::OnOpenLogFolder(wxCommandEvent&) {
    std::string dir;
    PrependProgramDir(dir);
    std::string name;
    GetProgramName(name);
    std::string folder = dir + "log_" + name;
    // Before any log folder exists, the program folder is opened instead.
    if (!wxDirExists(wxString::FromUTF8(folder.c_str()))) folder = dir;
    // An absolute path cannot be read as an option by xdg-open and does not depend on the current
    // directory.
    if (folder.empty() || folder[0] != '/') return;
    // The desktop's default application, started with an argument list (never a shell).
    const char* argv[] = {"xdg-open", folder.c_str(), nullptr};
    wxExecute(argv, wxEXEC_ASYNC);
}

// Adjusts the space around the order entry when its five-price list is shown or hidden. A floating
// entry has its frame resized; a docked one has the sash of the nearest splitter above its
// notebook moved. The width is the event's extra long plus 30, so 300 gives 330.
void MainFrame::OnFivePriceListToggled(wxCommandEvent& event) {
    wxWindow* entry = GetModuleWindow(GID_ORDER_INSERT_PANEL);
    if (!entry || !GetNotebook()) return;
    const int width = static_cast<int>(event.GetExtraLong()) + 30;
    const bool show = event.GetInt() == 1;
    if (wxMiniFrame* mini = dynamic_cast<wxMiniFrame*>(wxGetTopLevelParent(entry))) {
        AdjustSplitterForPanel(mini, width, show);
        mini->SetSize(width, mini->GetSize().y);
        return;
    }
    wxWindow* notebook = entry;
    while (notebook && !dynamic_cast<wxAuiNotebook*>(notebook)) notebook = notebook->GetParent();
    wxSplitterWindow* splitter = nullptr;
    for (wxWindow* w = notebook ? notebook->GetParent() : nullptr; w && !splitter; w = w->GetParent())
        splitter = dynamic_cast<wxSplitterWindow*>(w);
    // A vertical split has its panes side by side. In a stacked split the sash would change the
    // height, not the width.
    if (!splitter || !splitter->IsSplit() || splitter->GetSplitMode() != wxSPLIT_VERTICAL) return;
    // Climbs to the splitter's direct child, since that is what GetWindow1 can be compared with to
    // tell which side the order entry is on.
    wxWindow* firstSide = notebook;
    while (firstSide && firstSide->GetParent() != splitter) firstSide = firstSide->GetParent();
    const bool first = firstSide == splitter->GetWindow1();
    const FivePriceSash r = FivePriceListSash(first, splitter->GetSashPosition(), splitter->GetSize().x, width, show, m_sashDelta);
    if (r.moved) splitter->SetSashPosition(r.sash, true);
    // Kept between calls: the next toggle hands this delta back to FivePriceListSash.
    m_sashDelta = r.delta;
    const wxSize minimum = show ? wxSize(width, 200) : wxSize(200, 200);
    notebook->SetMinSize(minimum);
    splitter->SetMinSize(minimum);
}

void MainFrame::OnOptionExpireWarning(wxCommandEvent& event) {
    if (ITradeInfoPopup* popup = TradeInfoInstance())
        popup->AddMessage(event.GetString(), wxString::FromUTF8("\xE8\xAD\xA6\xE5\x91\x8A"), true);  // 警告
}

void MainFrame::OnCheckShortcutKeys(wxCommandEvent&) {
    CfgMgr* cfg = LoadedCfg();
    if (!cfg) return;
    const std::string duplicates = cfg->GetDuplicateShortcutKeys();
    if (duplicates.empty()) return;
    ShowModalBox(LangText("DUPLICATE_SHORTCUTKEY_PROMPT") + qm::GbkToWx(duplicates), "Message", wxOK | wxCENTRE, nullptr);
}

// Undoes the small window: position, maximized state, key interceptor and tab lock. Skip lets
// other handlers of the docking event run as well.
void MainFrame::OnOrderPanelDocked(wxAuiManagerEvent& event) {
    event.Skip();
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    // The window comes back from -20000 before it is maximized, so that it is on its former
    // display by then.
    Move(m_savedPosition);
    if (m_wasMaximized)
        Maximize(true);
    else
        Restore();
    qm::SetKeyInterceptor(nullptr);
    CfgMgr* cfg = LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    // The lock returns to what FixPanel says rather than simply off, as the user may keep the
    // panels fixed; without settings the tabs are unlocked.
    host->LockTabs(mw ? mw->FixPanel.value != 0 : false);
}

bool MainFrame::IsSidePageShown() const { return m_sidePanel != nullptr; }

void MainFrame::OnQryAccount(wxCommandEvent&) {
    if (wxWindow* funds = wxWindow::FindWindowById(GID_ACCOUNT))
        wxQueueEvent(funds->GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, 5100));
}

// Opens the help file with the desktop's default application, or shows a message when the file is
// missing or its path is not absolute.
void MainFrame::OnHelp(wxCommandEvent&) {
    std::string path = "help.chm";
    PrependProgramDir(path);
    if (path[0] == '/' && IsFileExist(path)) {
        const char* argv[] = {"xdg-open", path.c_str(), nullptr};
        wxExecute(argv, wxEXEC_ASYNC);
        return;
    }
    ShowModalBoxByKey("GUI_INSTRUCTION_FOR_USE", "USERLOGINDLG_INFORMATION", wxOK | wxCENTRE, this);
}

void MainFrame::RestoreNormalView() {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    CfgMgr* cfg = LoadedCfg();
    MainWindowCfg* mw = cfg ? cfg->GetMainWindowCfg() : nullptr;
    host->LockTabs(mw ? mw->FixPanel.value != 0 : false);
    host->RestoreSidePane();
    // IsSidePageShown and OnCharHook go by this pointer; a stale one would keep commands blocked
    // and keys going to the side page.
    m_sidePanel = nullptr;
    m_sidePanelName.clear();
    if (wxWindow* quote = GetModuleWindow(GID_QUOT_TABLE)) {
        wxCommandEvent changed(wxEVT_CFG_CHANGED, quote->GetId());
        changed.SetInt(0);
        changed.StopPropagation();
        quote->GetEventHandler()->ProcessEvent(changed);
        quote->Refresh();
    }
    // The hot key depends on the layout style, so it is checked again once the normal view is
    // back.
    RegisterHideHotKey();
}

void MainFrame::ApplyLayoutSelection(int menuId) {
    if (!m_importExport) return;
    // A layout file stores no window size: the window keeps its size and state.
    m_importExport->SelectLayout(menuId);
    Iconize(false);
}

void MainFrame::OnConfigLoad(wxCommandEvent& event) {
    // The entry's menu bar is replaced: not while the toolkit is still closing its menu.
    const int menuId = event.GetId();
    CallAfter([this, menuId] { LoadChosenLayout(menuId); });
}

void MainFrame::LoadChosenLayout(int menuId) {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    if (!m_importExport) m_importExport.reset(new CImportExport);
    // A layout whose file cannot be read changes nothing: it is said, not replaced by the default.
    const wxString source = m_importExport->LayoutSource(menuId);
    if (source.empty() || !wxFileName::IsFileReadable(source)) {
        ShowModalBox(wxString::FromUTF8("\xE7\x89\x88\xE9\x9D\xA2\xE6\x96\x87\xE4\xBB\xB6\xE4\xB8\x8D\xE5\x8F\xAF\xE8\xAF\xBB\xEF\xBC\x9A") +  // 版面文件不可读：
                         source,
                     LangText("USERLOGINDLG_INFORMATION"), wxOK | wxICON_ERROR, this);
        return;
    }
    // The side page and a floating order entry are put away before the current layout is offered
    // for saving and then replaced.
    if (IsSidePageShown()) RestoreNormalView();
    if (wxWindow* entry = GetModuleWindow(GID_ORDER_INSERT_PANEL))
        if (dynamic_cast<wxMiniFrame*>(wxGetTopLevelParent(entry))) CloseFloatingFrame(entry);
    OfferSaveBeforeLoad();
    const bool shown = IsShown();
    if (shown) Hide();
    if (!m_importExport) m_importExport.reset(new CImportExport);
    // LoadLayout is given layout.xml, not the chosen source, so the selection has to be applied
    // before it.
    ApplyLayoutSelection(menuId);
    host->LoadLayout(LayoutFilePath());
    RebuildMenuBar(293);
    if (!IsShown()) Show();
}

// The answer goes into the event itself. Without a layout host the sender's own value stays, and
// so acts as the default.
void MainFrame::OnQueryInputStyle(wxCommandEvent& event) {
    if (ybAuiNotebook* host = GetNotebook()) event.SetInt(host->GetLayoutStyle());
}

void MainFrame::OnQuerySidePane(wxCommandEvent& event) {
    if (GetNotebook()) event.SetInt(IsSidePageShown() ? 1 : 0);
}

void MainFrame::OnOpenConfigPage(wxCommandEvent& event) {
    if (!GetNotebook()) return;
    // The settings page is refused while the side page is shown; the user gets a message instead.
    if (IsSidePageShown()) {
        ShowModalBoxByKey("GUI_LOADCONFIGAPP", "OIP_ERROR", wxOK | wxICON_QUESTION, this);
        return;
    }
    OnConfigOption(event.GetInt());
}

void MainFrame::OnFocusQuote(wxCommandEvent&) {
    if (wxWindow* quote = FindWindow(GID_QUOT_TABLE)) quote->SetFocus();
}

// Disables the mode commands while the side page is shown. An id outside the map is enabled or
// disabled but its check mark is left alone.
void MainFrame::OnUpdateOrderModeMenu(wxUpdateUIEvent& event) {
    if (!GetNotebook()) return;
    event.Enable(!IsSidePageShown());
    static const std::map<int, int> kModes = {{131, 0}, {133, 1}, {134, 2}, {135, 3}, {136, 4}, {137, 5}};
    const auto mode = kModes.find(event.GetId());
    if (mode != kModes.end()) event.Check(OrderModeOf(OrderEntryWindow()) == mode->second);
}

void MainFrame::OnUpdateLayoutMenu(wxUpdateUIEvent& event) {
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    if (!m_importExport) m_importExport.reset(new CImportExport);
    std::vector<std::string> users;
    // User names and the current layout name are both turned into UTF-8, so LayoutMenuChecks
    // compares like with like.
    for (const wxString& name : m_importExport->GetCachedUserLayoutNames()) users.push_back(std::string(name.utf8_str()));
    for (const auto& check : LayoutMenuChecks(std::string(host->GetLayoutName().utf8_str()), users, host->GetLayoutStyle()))
        if (check.first == event.GetId()) event.Check(check.second);
}

wxWindow* MainFrame::OrderEntryWindow() {
    if (wxWindow* entry = FindWindow(GID_ORDER_INSERT_PANEL)) return entry;
    // Floating, it sits in a frame of its own: the module cache still knows it.
    return ModuleCache().Holds(GID_ORDER_INSERT_PANEL) ? GetModuleWindow(GID_ORDER_INSERT_PANEL) : nullptr;
}
