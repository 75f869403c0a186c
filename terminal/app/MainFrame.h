// The terminal's main window: created hidden before the login so that its business
// subscriptions exist when the login answers arrive; built after it with its menu bar, order
// toolbar, caption check controls, layout host, status bar and notification-area icon.
// Closing asks (unless another instance asked for the close), writes back the server list,
// the layout and the geometry, and stops and releases the service.
#pragma once
#include <list>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "terminal/app/DayRollover.h"

#include "terminal/shell/AuxDialogs.h"
#include "terminal/app/FrameBase.h"
#include "terminal/config/OrderCfgMgr.h"

class CBeepThread;
class CLocalOrderService;
class CServiceProxy;
class MainTaskBarIcon;
class ybAuiNotebook;
namespace qm {
class GlobalHotKey;
}

// The notice texts of the post-login query, by sequence label.
class NoticeList {
public:
    NoticeList() : m_entries(100) {}
    void Set(int index, const std::string& text);
    std::string JoinAll() const;
    size_t Size() const { return m_entries.size(); }
    bool pending = false;

private:
    std::vector<std::string> m_entries;
};

// The hide hot key of the system parameters: the virtual key of "F<n>" (n + 111; 0 when
// there is none) and the modifiers of the non-empty Alt, Control, Shift and Windows texts.
int HideHotKeyOf(const char* key1, const char* key2, const char* key3, const char* key4, const char* key5,
                 unsigned& modifiers);

// The option board's colours: 1 dark, 0 light (commands 205 and 206).
extern int OptionColorMode;

class MainFrame : public FrameBase {
public:
    MainFrame();
    ~MainFrame() override;

    bool Initialize(const wxSize& size, const wxString& name);
    bool CreateNotebook();
    bool CreateMyStatusBar();
    void Uninitialize();
    void CustomDefineUI();
    void RegisterHideHotKey();
    wxString BuildTitle();
    void NotifyModulesSubscribe(bool subscribe);
    void NotifyModulesRelayout(int reason);
    // After the service replayed the day's trades (IPlatformSingleSvr::ReCalcuAsInitQrySucc): the
    // trade records read their rows again.
    void NotifyTradesRecalculated();
    static void RebuildMenuBar(int reason);
    static bool CreateModuleWindowCallback(int moduleId, wxWindow*& window, wxString& caption);
    void SaveWindowGeometry();
    bool Layout() override;

    // Both halves of building the main window (false: before the login).
    static bool InitializeBefLogin(bool afterLogin, class MyApp* app);
    // The geometry step of the start-up: stored position and size, or 800 x 600 centred.
    void RestoreGeometry();

    static MainFrame* Instance();
    // The plug-in host's panel requests: a panel placed by the layout host (null when none) and
    // its removal.
    static wxWindow* EmbedPluginPanel(int position, const wxString& title, const std::string& appId);
    static bool RemovePluginPanel(int position, const std::string& appId);
    CBeepThread* GetBeepThread() const { return m_beepThread.get(); }
    bool IsInitialized() const { return m_initialized; }
    ybAuiNotebook* GetNotebook() const;
    bool IsHideHotKeyRegistered() const { return m_hideHotKeyRegistered; }
    const std::vector<PendingLogItem>& PendingLogItems() const { return m_pendingLogs; }
    const std::vector<wxString>& PendingTradingNotices() const { return m_pendingNotices; }
    NoticeList& Notices() { return *m_notices; }
    bool IsRequeryPromptOpen() const;
    // Hides the window into the notification area; false (window left as it is) when the
    // desktop has none.
    bool HideToTray();
    // Starts the notice viewer once the notice text is ready and the window initialised.
    void LoadHeraldane(bool atInitialization);
    // One message naming the user's files that could not be read and were set aside.
    void TellSetAsideFiles();
    // The notice viewer's window (0: none) and the processes of the viewers started.
    int32_t NoticeViewerWindow() const { return m_heraldaneWnd; }
    // Key routing: the panel shortcut's tab, then the side page, the order lists, the order
    // entry and the keyboard orders.
    void OnCharHook(wxKeyEvent& event);
    bool HandlePanelShortcut(int keyCode);
    // Sends the window a key carrier (the copy stays ours); true when the window took the key.
    bool TransmitCharHook(const wxKeyEvent& event, wxWindow* window);
    // Caption and shortcut key of a panel (from the settings' panel list).
    void ApplyPanelCaption(int moduleId, const wxString& caption, const std::string& keyName);
    // The key orders by key name, from the order settings.
    void RebuildKeyOrders();
    std::string GetSelectedQuoteInstrument();
    // Floats the order entry view as the small window at the desktop's top right.
    void EnterSmallWindow();
    // The side page goes, the normal layout comes back and the quotation window rereads its settings.
    void RestoreNormalView();
    // Copies the chosen layout over "layout.xml"; the window keeps its size.
    void ApplyLayoutSelection(int menuId);
    // Loads the layout of a 载入版面 entry (menu id) and puts up its menu bar.
    void LoadChosenLayout(int menuId);
    // Puts back the default settings and layout (asked first) with its menu bar.
    void ApplyDefaultConfig();
    // The settings dialog, modal, on the page (-1: none chosen).
    void OnConfigOption(int page);
    // Menu bar of the UI style, and every page window rereads its settings.
    void RebuildMenuBarAfterDefault();
    bool IsSidePageShown() const;
    // The account page of a menu command: into the side pane, or the floating host (modal).
    void OpenAccountPage(int commandId);
    wxWindow* SidePanel() const { return m_sidePanel; }
    const wxString& SidePanelName() const { return m_sidePanelName; }
    void OnAccountPage(wxCommandEvent& event);
    void OnReturnNormal(wxCommandEvent& event);
    void OnUpdateConfigPageMenu(wxUpdateUIEvent& event);
    // Command 111: a new bank-futures transfer dialog, run modally and kept until the next one.
    void OnBankFutureTransfer(wxCommandEvent& event);
    wxDialog* BankFutureTransferDialog() const { return m_bankTransferDlg; }
    void DestroyBankFutureTransferDialog();
    // The order entry view below this window or floating; null when there is none.
    wxWindow* OrderEntryWindow();
    bool IsSmallWindowKeyRouting() const;
    const std::map<int, int>& PanelShortcutKeys() const { return m_panelShortcutKeys; }
    const std::map<std::string, KeyOrderItem>& KeyOrders() const { return m_keyOrders; }
    // The log hand-off: straight to the log dialog once the status bar and it exist.
    void HandOffLog(const LogMessage& message, const std::string& typeKey, const std::string& time);

protected:
    int64_t OnPeerCopyData(const qm::PeerMessage& msg) override;

private:
    wxDialog* m_bankTransferDlg = nullptr;
    void BindAccountPages();
    void OnClose(wxCloseEvent& event);
    void OnSendIEContent(wxCommandEvent& event);
    void OnConsoleCommand(uint32_t dwData, const std::string& data);
    void OnTimer(wxTimerEvent& event);
    // Starts the 500 ms sweep when it is stopped and the window is logged in: something gave it work.
    void WakeSweep();
    void OnInstrumentStatus(wxCommandEvent& event);
    void OnFrontDisconnected(wxCommandEvent& event);
    void OnLinkLog(wxCommandEvent& event);
    void OnTradingNoticeOrAlert(wxCommandEvent& event);
    void OnNotice(wxCommandEvent& event);
    void OnSettlementConfirmQueried(wxCommandEvent& event);
    // The login after a reconnect brought a new trading day (or an unconfirmed statement): the
    // day's queries run again, then the statement is confirmed.
    void StartDayRollover();
    void FinishDayRollover(bool ok);
    // Shows the new day's statement until it is confirmed (then the day switches) or the program
    // ends: cancelled, the close question is asked, and answered 否 the statement comes again.
    void AskNewStatement();
    // The statement waiting or up is given up: its dialog ends, its answer counts for nothing.
    void DropWaitingStatement();
    // What follows the new statement's confirmation: the session works in the new day.
    void SwitchToNewDay(CServiceProxy* svr);
    // The waiting local orders of contracts the new day does not list end; the trader is told.
    void EndExpiredLocalOrders(CServiceProxy* svr, CLocalOrderService& engine);
    void OnTradeInfoLog(wxCommandEvent& event);
    void OnQueryLayoutInfo(wxCommandEvent& event);
    void OnOrderInstrumentChanged(wxCommandEvent& event);
    // The plug-in host (MainFramePlugins.cpp).
    void BindPluginHost();
    void StartPluginHost();
    void StopPluginHost();
    // True while plug-ins are left to watch.
    bool CheckPluginsAlive();
    int64_t PluginCopyData(const qm::PeerMessage& msg);
    void OnPluginMenuItem(wxCommandEvent& event);
    void OnPluginMenuChanged(wxCommandEvent& event);
    void OnInstrumentSelected(wxCommandEvent& event);
    void ForwardToOrderPanel(wxCommandEvent& event);
    void ForwardToLocalOrderPage(wxCommandEvent& event);
    void OnRequeryTradingAccount(wxCommandEvent& event);
    void OnConfigItemsChanged(wxCommandEvent& event);
    void OnColorPlanChanged(wxCommandEvent& event);
    void OnPromptSound(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnOrderPanelFloat(wxAuiNotebookEvent& event);
    void OnOrderMode(wxCommandEvent& event);
    void OnQryAccount(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnConfigLoad(wxCommandEvent& event);
    void OnQuerySidePane(wxCommandEvent& event);
    void OnQueryInputStyle(wxCommandEvent& event);
    void OnOpenConfigPage(wxCommandEvent& event);
    void OnMenuConfigOption(wxCommandEvent& event);
    void OnApplyDefaultConfig(wxCommandEvent& event);
    void OnFocusQuote(wxCommandEvent& event);
    void OnUpdateOrderModeMenu(wxUpdateUIEvent& event);
    void OnUpdateLayoutMenu(wxUpdateUIEvent& event);
    void OnSmallWindow(wxCommandEvent& event);
    void OnPostToWindow(wxCommandEvent& event);
    // Entries 152 and 153: enabled when the position panel answers that a move or swap may open.
    void OnUpdateMovePosition(wxUpdateUIEvent& event);
    void OnUpdateSwapPosition(wxUpdateUIEvent& event);
    void OnOptionColours(wxCommandEvent& event);
    void OnExecOrderHint(wxCommandEvent& event);
    // Quote requests (207), the exercise-order list (209), quote-request subscriptions (210).
    void OnForQuoteInsert(wxCommandEvent& event);
    void OnExecOrderManager(wxCommandEvent& event);
    void OnSubsForQuoteRsp(wxCommandEvent& event);
    void OnOpenLogFolder(wxCommandEvent& event);
    void OnFivePriceListToggled(wxCommandEvent& event);
    void OnOptionExpireWarning(wxCommandEvent& event);
    void OnCheckShortcutKeys(wxCommandEvent& event);
    void LockFrame(wxCommandEvent& event);
    void OnModifyPassword(wxCommandEvent& event);
    // Query commands 140 to 147: the query dialog of the command, modal.
    void OnQueryDialog(wxCommandEvent& event);
    // Command 116: the layout saved under a name asked for; the layout menu refilled.
    void OnConfigSave(wxCommandEvent& event);
    void RefillLayoutMenu();
    // Before another layout is loaded over unsaved changes: the question, and on Yes the save.
    bool OfferSaveBeforeLoad();
    // A close while modal loops run: they end, and the close comes again once the last has
    // returned. False when none runs.
    bool CloseAfterModalLoops(const wxCloseEvent& event);
    // Routes the keys of the program to the floating order entry first.
    void RouteKeysToOrderEntry();
    void OnOrderPanelDocked(wxAuiManagerEvent& event);
    void OnActivate(wxActivateEvent& event);
    // The forwarding rule: the module window of the id below this window handles the event at
    // once unless it sent it.
    void ForwardTo(int moduleId, wxCommandEvent& event);
    // A selection relayed to the window as a new event with its own share-data entry.
    void RelaySelection(wxWindow* target, const std::string& instrument, long sender);
    void OnRelogin(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnHotKey(int id);
    wxMenu* BuildLayoutMenu() override;
    void ShowTradingNoticeDlg(const wxSize& size);

    wxWindow* m_disConnPromptDlg = nullptr;
    ITradingNoticeDialog* m_tradingNoticeDlg = nullptr;
    std::map<int, int> m_panelShortcutKeys;
    int m_sashDelta = 0;
    bool m_hideHotKeyRegistered = false;
    MainTaskBarIcon* m_taskBarIcon = nullptr;
    std::vector<wxString> m_pendingNotices;
    std::unique_ptr<NoticeList> m_notices;
    std::unique_ptr<CBeepThread> m_beepThread;
    // The sweep: runs while the tray hide, the plug-ins or the local orders' waits need it.
    wxTimer m_timer;
    bool m_sweepAllowed = false;
    std::vector<PendingLogItem> m_pendingLogs;
    bool m_initialized = false;
    std::string m_sessionDay;  // the trading day the session works in
    std::unique_ptr<DayRollover> m_rollover;
    bool m_statementWaits = false;   // a rollover's statement waits for its confirmation
    bool m_statementAsking = false;  // AskNewStatement is on the stack (its dialogs are up)
    int m_statementRound = 0;        // counts the statements given up (a later rollover, a close)
    wxWeakRef<wxDialog> m_statementDlg;
    // Looks again while a confirmation sent waits for the front's answer; when the waiting began
    // (qm::SteadyMs(), -1: not waiting).
    wxTimer m_confirmAnswerWait{this};
    int64_t m_confirmAnswerSince = -1;
    std::unique_ptr<qm::GlobalHotKey> m_hotKey;
    int32_t m_heraldaneWnd = 0;
    std::set<int32_t> m_viewerPids;
    int32_t m_launcherPid = 0;
    std::map<std::string, KeyOrderItem> m_keyOrders;
    bool m_activated = false;
    uint32_t m_activationTick = 0;
    bool m_wasMaximized = false;
    wxPoint m_savedPosition;
    bool m_lockRequested = false;
    uint32_t m_lockRequestInput = 0;
    wxDialog* m_lockDlg = nullptr;  // set while the lock dialog runs
    bool m_closeDecided = false;    // a close waits for the modal loops: it asks nothing more
    bool m_closeQueued = false;     // that close is queued to come again
    bool m_closeDone = false;       // the close runs its sequence: the window goes
};
