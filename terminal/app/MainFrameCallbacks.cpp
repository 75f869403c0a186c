// The main window's business handlers: the posted data-center packages (instrument status,
// disconnection, login, notices, alerts, settlement), the notice viewer and console channels,
// the log hand-off, and the relays of notices and selections to the module windows.
#include "terminal/app/MainFrame.h"

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <wx/utils.h>

#include "platform/desktop/PeerWindows.h"
#include "platform/win/Clock.h"
#include "terminal/app/BeepThread.h"
#include "terminal/app/CommandLine.h"
#include "terminal/app/ConfirmationDlg.h"
#include "terminal/app/ConsoleChannel.h"
#include "terminal/app/MainFrameInternal.h"
#include "terminal/app/PackageEvent.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/app/MainCallbacks.h"
#include "terminal/shell/ModalBox.h"
#include "shared/PluginProtocol.h"
#include "terminal/shell/PluginHostLink.h"
#include "terminal/app/Switchboard.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/trading/QryQueue.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/FundAccountText.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/QuotPanel.h"

using mainframe::kPeerSendWaitMs;
using mainframe::LoadedCfg;
using mainframe::PageWindows;
using mainframe::ShellLog;

void mainframe::ShellLog(const std::string& text) {
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "%s", text.c_str());
}

namespace {
bool g_requeryPromptOpen = false;

// Log texts are GBK, as every file the program writes.
std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

void SendConsoleReply(int32_t sequence, int32_t status) {
    const ConsoleReply reply{sequence, status};
    qm::SendPeerMessage(ConsoleLauncherWnd, qm::PEER_WM_COPYDATA, COPYDATA_CONSOLE, 1, &reply, sizeof(reply),
                        kPeerSendWaitMs);
}

// The statement of the service's trading day counts as confirmed: the login's query found a
// confirmation, or the front took one sent on a login of that day (also one sent from a statement
// that a later login took over).
bool StatementConfirmed(CServiceProxy* svr) {
    return svr->IsSettlementInfoConfirmed() || svr->IsConfirmAcceptedFor(svr->GetTradingDay());
}

// How often and how long a statement waits for the front's answer to a confirmation sent.
constexpr int kConfirmAnswerLookMs = 100;
constexpr int64_t kConfirmAnswerBoundMs = 10000;

} // namespace

void NoticeList::Set(int index, const std::string& text) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= m_entries.size()) m_entries.resize(index + 1);
    m_entries[index] = text;
}

std::string NoticeList::JoinAll() const {
    std::string all;
    for (const std::string& e : m_entries) all += e;
    return all;
}

bool MainFrame::IsRequeryPromptOpen() const { return g_requeryPromptOpen; }

void MainFrame::HandOffLog(const LogMessage& message, const std::string& typeKey, const std::string& time) {
    ILogDialog* dlg = LogDlgInstance();
    if (GetStatusBar() && dlg) {
        dlg->AddLogItem(message, typeKey, time);
        return;
    }
    m_pendingLogs.push_back(PendingLogItem{typeKey, message});
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "log item waits for the log dialog: %s %s",
                                            typeKey.c_str(), message.FormatKey.c_str());
}

void MainFrame::OnInstrumentStatus(wxCommandEvent& event) {
    std::unique_ptr<char[]> record(TakePackageCopy(event));
    if (!record) return;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    localtime_r(&tv.tv_sec, &t);
    char when[64];
    std::snprintf(when, sizeof(when), "%04d/%02d/%02d %02d:%02d:%02d:%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(tv.tv_usec / 1000));
    LogMessage msg;
    if (CServiceProxy* svr = CurrentSvr()) msg.Title = svr->GetExchangeName(FieldText(record.get(), 9));
    msg.FormatKey = InstrumentStatusKey(record[80]);
    HandOffLog(msg, "LOG_TYPE_GLOBAL", when);
    CfgMgr* cfg = LoadedCfg();
    SystemParamCfg* sys = cfg ? cfg->GetSystemParamCfg() : nullptr;
    if (sys && sys->TradeTimeSoundPrompt.value && m_beepThread) m_beepThread->Request(2);
}

void MainFrame::OnFrontDisconnected(wxCommandEvent& event) {
    const intptr_t reason = reinterpret_cast<intptr_t>(event.GetClientData());
    if (!GetHandle() || reason == 0) return;
    CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "disconnection prompt requested, reason %ld",
                                            static_cast<long>(reason));
    if (!m_disConnPromptDlg && AuxDialogs().DisConnPromptDlg) m_disConnPromptDlg = AuxDialogs().DisConnPromptDlg(this);
    if (!m_disConnPromptDlg) return;
    m_disConnPromptDlg->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    if (IsShown() && IsIconized()) Iconize(false);
    m_disConnPromptDlg->Show();
}

void MainFrame::OnLinkLog(wxCommandEvent& event) {
    std::string name;
    char data[kLoginPackage];
    int32_t length = 0, value = 0;
    if (!GetShareData(event.GetInt(), &name, data, &length, sizeof(data), &value)) return;
    RemoveShareData(event.GetInt());
    LogMessage msg;
    msg.FormatKey = name;
    HandOffLog(msg, "LOG_TYPE_SYSTEM", std::string());
    if (value != 2 || length != kLoginPackage) return;
    int32_t errorId;
    std::memcpy(&errorId, data + 184, sizeof(errorId));
    const std::string errorMsg = FieldText(data + 188, 81);
    if (!LoginMessageShown(errorId, errorMsg)) return;
    const char* head = data[12] != 0 ? "\xE4\xBA\xA4\xE6\x98\x93\xE7\x99\xBB\xE5\xBD\x95\xE4\xBF\xA1\xE6\x81\xAF\r\n\r\n"  // 交易登录信息
                                     : "\xE8\xA1\x8C\xE6\x83\x85\xE7\x99\xBB\xE5\xBD\x95\xE4\xBF\xA1\xE6\x81\xAF\r\n\r\n";  // 行情登录信息
    const wxString text = wxString::FromUTF8(head) + qm::GbkToWx(errorMsg);
    if (!m_tradingNoticeDlg) {
        // The first login answers before the window and its notice dialog exist: the message
        // waits with the trading notices and shows when the window is built.
        m_pendingNotices.push_back(text);
        return;
    }
    m_tradingNoticeDlg->AddNotice(text);
    ShowTradingNoticeDlg(wxSize(640, 200));
}

void MainFrame::ShowTradingNoticeDlg(const wxSize& size) {
    wxWindow* w = m_tradingNoticeDlg ? m_tradingNoticeDlg->Window() : nullptr;
    if (!w) return;
    w->SetSize(size);
    w->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    w->Show();
    w->Raise();
}

void MainFrame::OnTradingNoticeOrAlert(wxCommandEvent& event) {
    std::unique_ptr<char[]> record(TakePackageCopy(event));
    if (!record) return;
    if (event.GetInt() == 0) {
        const wxString text = qm::GbkToWx(TradingNoticeText(record.get()));
        if (GetHandle() && m_tradingNoticeDlg) {
            m_tradingNoticeDlg->AddNotice(text);
            ShowTradingNoticeDlg(wxSize(700, 400));
        } else {
            m_pendingNotices.push_back(text);
        }
        return;
    }
    ITradeInfoPopup* popup = TradeInfoInstance();
    if (!popup) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const std::string a = FieldText(record.get(), 11), b = FieldText(record.get() + 11, 501);
    const char* yesNoKey = record[512] == 'N' ? "NO_TEXT" : "YES_TEXT";
    const std::string yesNo = cfg->GetText(yesNoKey);
    const std::string format = cfg->GetTextWithFormatCheck("ALERT_MESSAGE_TEXT", "%s%s%s");
    char detail[2048];
    std::snprintf(detail, sizeof(detail), format.c_str(), a.c_str(), b.c_str(), yesNo.c_str());
    popup->AddMessage(qm::GbkToWx(detail), LangText("ALERT_MESSAGE"), true);
    LogMessage msg;
    msg.Title = "ALERT_MESSAGE";
    msg.FormatKey = "ALERT_MESSAGE_TEXT";
    msg.Params = {{a, 0}, {b, 0}, {yesNoKey, 1}};
    PostTradeInfo(msg);
}

void MainFrame::OnNotice(wxCommandEvent& event) {
    std::unique_ptr<char[]> package(TakePackageCopy(event));
    if (!package) return;
    const int index = NoticeIndexOf(package.get() + 529);
    if (index < 0 || index > 99) {
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", "notice with an unusable sequence label ignored");
    } else {
        m_notices->Set(index, FieldText(package.get() + 28, 529 - 28));
    }
    // The notice viewer takes the list when the last answer is in.
    if (package[16] != 0) LoadHeraldane(false);
}

void MainFrame::LoadHeraldane(bool atInitialization) {
    const bool ready = GetHandle() && m_notices && !m_notices->JoinAll().empty();
    if (!(ready && m_initialized && (!atInitialization || m_notices->pending))) {
        if (m_notices && !(atInitialization && m_initialized)) m_notices->pending = true;
        return;
    }
    std::string dir;
    PrependProgramDir(dir);
    const std::vector<std::string> args = NoticeViewerArgs(dir, PeerHandle());
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // An argument list: the path is never read by a shell. The child's failed exec would still
    // hand back a process id, so a program that cannot run is not started at all.
    const bool runnable = args[0][0] == '/' && ::access(args[0].c_str(), X_OK) == 0;
    const int why = runnable ? 0 : errno;
    const long pid = runnable ? wxExecute(argv.data(), wxEXEC_ASYNC) : 0;
    if (pid > 0) m_viewerPids.insert(static_cast<int32_t>(pid));
    char line[1024];
    std::snprintf(line, sizeof(line), Gbk("LoadHeraldane(%x,%d)中CreateProcess()=%d, strcmd=\"%s\" %s").c_str(),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_notices.get())), atInitialization ? 1 : 0,
                  pid > 0 ? 1 : 0, args[0].c_str(), args[1].c_str());
    ShellLog(line);
    if (pid <= 0)
        ShellLog("LoadHeraldane: the notice viewer was not started: " + args[0] + ": " +
                 (why ? std::strerror(why) : "the process could not be created"));
}

int64_t MainFrame::OnPeerCopyData(const qm::PeerMessage& msg) {
    char line[256];
    std::snprintf(line, sizeof(line), Gbk("MainFrame::MSWWindowProc：收到WM_COPYDATA wParam=0x%x, dwData=%d, cbData=0x%x").c_str(),
                  static_cast<unsigned>(msg.wParam), static_cast<int>(msg.dwData), static_cast<unsigned>(msg.data.size()));
    ShellLog(line);
    if (msg.wParam == COPYDATA_NOTICE_VIEWER) {
        if (!m_viewerPids.count(msg.senderPid)) {
            ShellLog("notice channel: message of process " + std::to_string(msg.senderPid) + " refused (not a viewer of ours)");
            return 0;
        }
        int32_t handle = 0;
        switch (NoticeMessageAction(msg.dwData, msg.data, handle)) {
        case NoticeAction::SendContent: {
            std::snprintf(line, sizeof(line), Gbk("MainFrame::MSWWindowProc：转发wxEVT_SEND_IE_CONTENT事件，SetInt(0x%x)").c_str(),
                          static_cast<unsigned>(handle));
            ShellLog(line);
            wxCommandEvent* ev = new wxCommandEvent(wxEVT_SEND_IE_CONTENT, 0);
            ev->SetInt(handle);
            wxQueueEvent(this, ev);
            break;
        }
        case NoticeAction::ViewerGone:
            m_heraldaneWnd = 0;
            break;
        case NoticeAction::Ignore:
            break;
        }
        return 0;
    }
    if (msg.wParam == COPYDATA_CONSOLE && ConsoleStartMode) {
        if (m_launcherPid <= 0 || msg.senderPid != m_launcherPid) {
            ShellLog("console channel: message of process " + std::to_string(msg.senderPid) + " refused (not the launcher)");
            return 0;
        }
        OnConsoleCommand(msg.dwData, msg.data);
        return 0;
    }
    // Every other channel belongs to the plug-in host.
    return PluginCopyData(msg);
}

void MainFrame::OnSendIEContent(wxCommandEvent& event) {
    const int32_t handle = event.GetInt();
    std::string text = m_notices ? m_notices->JoinAll() : std::string();
    if (handle == 0 || !qm::IsPeerWindow(handle)) return;
    m_heraldaneWnd = handle;
    if (text.size() > qm::kMaxPeerData) text.resize(qm::kMaxPeerData);
    std::string line = Gbk("MainFrame::OnSendIEContent：将发送WM_COPYDATA， m_heraldaneWnd=0x");
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(handle));
    ShellLog(line + hex + ",Content：[" + text + "]");
    qm::SendPeerMessage(handle, qm::PEER_WM_COPYDATA, COPYDATA_NOTICE_VIEWER, 2, text.data(),
                        static_cast<uint32_t>(text.size()), kPeerSendWaitMs);
}

void MainFrame::OnConsoleCommand(uint32_t dwData, const std::string& data) {
    // An empty block stands for a missing data pointer.
    if (data.empty()) return;
    if (dwData == 1) {
        // Quit through the normal close (no question: the closing flag is set).
        CloseOnRequest();
        return;
    }
    if (dwData != 0) return;
    if (data.size() < sizeof(ConsoleCommandRecord))
        ShellLog("console command of " + std::to_string(data.size()) + " bytes refused");
    RunConsoleCommand(data.data(), data.size(), CurrentServicePort(), SendConsoleReply, [] { return std::rand(); });
}

void MainFrame::OnSettlementConfirmQueried(wxCommandEvent&) {
    ybAuiNotebook* host = GetNotebook();
    if (!host || g_requeryPromptOpen || m_rollover) return;
    if (CServiceProxy* svr = CurrentSvr(); svr && m_initialized && !m_sessionDay.empty() &&
                                           IsDayRollover(m_sessionDay, svr->GetTradingDay(), StatementConfirmed(svr))) {
        StartDayRollover();
        return;
    }
    std::vector<long> counts;
    for (wxWindow* page : PageWindows(host)) {
        wxCommandEvent ask(wxEVT_QUERY_RECORD_COUNT, page->GetId());
        ask.SetInt(1);
        ask.SetExtraLong(0);
        page->GetEventHandler()->ProcessEvent(ask);
        counts.push_back(ask.GetExtraLong());
    }
    if (NeedsRequeryPrompt(counts, PlatformCfg::MaxItemCountForAutoResort)) {
        g_requeryPromptOpen = true;
        const int answer = ShowModalBox(
            wxString::FromUTF8("\xE9\x87\x8D\xE6\x8E\xA5\xE4\xBA\xA4\xE6\x98\x93\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE6\x88\x90"
                               "\xE5\x8A\x9F\xE3\x80\x82\xE6\x9C\x89\xE5\x85\xB3\xE6\x95\xB0\xE6\x8D\xAE\xE5\x8F\xAF\xE8\x83\xBD"
                               "\xE5\xB7\xB2\xE8\xBF\x87\xE6\x9C\x9F\xEF\xBC\x8C\xE6\x98\xAF\xE5\x90\xA6\xE9\x87\x8D\xE6\x96\xB0"
                               "\xE6\x9F\xA5\xE8\xAF\xA2\xEF\xBC\x9F"),  // 重接交易服务器成功。有关数据可能已过期，是否重新查询？
            LangText("USERLOGINDLG_INFORMATION"), wxYES_NO, this);
        g_requeryPromptOpen = false;
        if (answer != wxYES) return;
    }
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    svr->ClearReqInQryQueue(63);
    CThostFtdcQryTradingAccountField account{};
    svr->ReqQryTradingAccount(account, 0);
    CThostFtdcQryTradeField trade{};
    svr->ReqQryTrade(trade, 0);
    CThostFtdcQryOrderField order{};
    svr->ReqQryOrder(order, 0);
    CThostFtdcQryInvestorPositionDetailField detail{};
    svr->ReqQryInvestorPositionDetail(detail, 0);
    CThostFtdcQryInvestorPositionField position{};
    svr->ReqQryInvestorPosition(position, 0);
    if (PlatformCfg::UseComb) {
        CThostFtdcQryInvestorPositionCombineDetailField comb{};
        svr->ReqQryInvestorPositionCombineDetail(comb, 0);
    }
}

void MainFrame::StartDayRollover() {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    ShellLog("day rollover: trading day " + m_sessionDay + " -> " + svr->GetTradingDay() +
             (StatementConfirmed(svr) ? ", statement confirmed" : ", statement not confirmed"));
    // A statement still waiting belongs to the login before: this login's queries bring it again.
    if (m_statementWaits) DropWaitingStatement();
    svr->ClearReqInQryQueue(63);
    m_rollover.reset(new DayRollover(svr, PlatformCfg::UseComb, [this](bool ok) {
        CallAfter([this, ok] { FinishDayRollover(ok); });
    }));
    m_rollover->Start();
}

void MainFrame::NotifyTradesRecalculated() {
    if (wxWindow* trades = GetModuleWindow(GID_THRADE_RECORD))
        wxQueueEvent(trades, new wxCommandEvent(wxEVT_TRADES_RECALCULATED, GID_THRADE_RECORD));
}

void MainFrame::FinishDayRollover(bool ok) {
    m_rollover.reset();
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    if (!ok) {
        // Asked again at the next reconnect; until then the stores hold what did arrive.
        ShellLog("day rollover: the new day's queries did not all come");
        return;
    }
    ShellLog("day rollover: the new day's queries are in");
    if (!StatementConfirmed(svr)) {
        m_statementWaits = true;
        AskNewStatement();
        return;
    }
    SwitchToNewDay(svr);
}

void MainFrame::AskNewStatement() {
    // An ask already on the stack takes up the waiting statement when its dialogs return.
    if (!m_statementWaits || m_statementAsking) return;
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return;
    // A confirmation sent from a statement given up may be on its way: taken for this day, it
    // counts here. Refused, unanswered or lost with the link, the statement is asked again.
    if (svr->IsConfirmAnswerPending() && !StatementConfirmed(svr)) {
        if (m_confirmAnswerSince < 0) {
            m_confirmAnswerSince = qm::SteadyMs();
            ShellLog("day rollover: the statement waits for the answer to the confirmation sent");
        }
        if (qm::SteadyMs() - m_confirmAnswerSince < kConfirmAnswerBoundMs) {
            m_confirmAnswerWait.StartOnce(kConfirmAnswerLookMs);
            return;
        }
    }
    if (m_confirmAnswerSince >= 0 && !StatementConfirmed(svr))
        ShellLog("day rollover: the confirmation sent did not count for trading day " + svr->GetTradingDay() +
                 "; the statement is asked again");
    m_confirmAnswerSince = -1;
    m_statementAsking = true;
    const int round = m_statementRound;
    // A close without question while the statement is up may have destroyed the window.
    const wxWeakRef<MainFrame> self(this);
    const bool confirmed = StatementConfirmed(svr) ||
                           ConfirmStatement(svr, [this](wxWindow* dlg) { m_statementDlg = dynamic_cast<wxDialog*>(dlg); });
    if (!self) return;
    m_statementDlg = nullptr;
    if (round == m_statementRound) {
        if (confirmed) {
            m_statementAsking = false;
            m_statementWaits = false;
            SwitchToNewDay(svr);
            return;
        }
        // As at the start the terminal does not go on without the confirmation: the program
        // ends, or, where the trader stays, the statement comes again.
        ShellLog("day rollover: the statement was not confirmed");
        if (Close()) return;
    }
    m_statementAsking = false;
    // Posted, not nested: the close question's and the statement's loops have returned first.
    // A later login's rollover that has not finished yet asks itself.
    if (m_statementWaits) CallAfter(&MainFrame::AskNewStatement);
}

void MainFrame::DropWaitingStatement() {
    m_statementWaits = false;
    ++m_statementRound;
    m_confirmAnswerWait.Stop();
    m_confirmAnswerSince = -1;
    if (m_statementDlg && m_statementDlg->IsModal()) m_statementDlg->EndModal(wxID_CANCEL);
}

void MainFrame::SwitchToNewDay(CServiceProxy* svr) {
    m_sessionDay = svr->GetTradingDay();
    svr->ReCalcuAsInitQrySucc();
    NotifyTradesRecalculated();
    svr->NotifyInitQrySucc();
    // The lists of instruments drop the contracts that expired with the old day.
    for (int id : {GID_QUOT_TABLE, GID_INSTRUMENT})
        if (wxWindow* w = GetModuleWindow(id)) wxQueueEvent(w, new wxCommandEvent(wxEVT_TRADING_DAY_STARTED, id));
    if (CQryQueue* queue = svr->GetQryQueue()) queue->RestartRateWalk();
    // The funds were computed again after the last answer that the funds page follows.
    if (wxWindow* funds = FindWindow(GID_ACCOUNT))
        wxQueueEvent(funds, new wxCommandEvent(wxEVT_MENU, FundAccount::kCmdRefresh));
    // The pages of the local orders list the new day's server orders.
    if (CLocalOrderService* engine = CLocalOrderService::GetInstance()) {
        CCritSecGuard guard(engine->GetMutex());
        EndExpiredLocalOrders(svr, *engine);
        engine->NotifyParkedChanged(-1);
        engine->NotifyConditionChanged(-1);
        // What the local orders met while the statement waited goes now.
        engine->TradingDayConfirmed(m_sessionDay);
    }
    // The option board lists the new day's options of its underlying.
    if (wxWindow* board = FindWindow(GID_OPTION_TPRICE)) wxQueueEvent(board, new wxCommandEvent(wxEVT_TRADING_DAY_READY));
    ShellLog("day rollover: trading day " + m_sessionDay + " ready");
}

void MainFrame::EndExpiredLocalOrders(CServiceProxy* svr, CLocalOrderService& engine) {
    // Without the new day's list every contract would look expired.
    std::set<std::string> all;
    if (svr->GetAllInstrumentList(all) <= 0 || all.empty()) return;
    PlatformStru_InstrumentInfo info;
    const std::vector<CLocalOrderService::EndedOrder> ended = engine.EndOrdersOfUnlistedContracts(
        [&](const std::string& id) { return svr->GetInstrumentInfo(id, info) == 0; });
    if (ended.empty()) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    auto text = [cfg](const char* key, const char* fallback) {
        return cfg ? cfg->GetTextWithFormatCheck(key, fallback) : std::string(fallback);
    };
    std::string list;
    for (const CLocalOrderService::EndedOrder& e : ended) {
        const std::string format = e.parked ? text("LOCALORDER_EXPIRED_PARKED", "%d(%s)")
                                            : text("LOCALORDER_EXPIRED_CONDITION", "%d(%s)");
        char item[256];
        std::snprintf(item, sizeof item, format.c_str(), e.id, e.instrument.c_str());
        list += "\n" + std::string(item);  // one line each, below the reason
    }
    const std::string format = text("LOCALORDER_EXPIRED_MESSAGE", "%s");
    std::vector<char> detail(format.size() + list.size() + 1);
    std::snprintf(detail.data(), detail.size(), format.c_str(), list.c_str());
    ShellLog("day rollover: " + std::to_string(ended.size()) + " local orders of contracts not listed ended");
    // Told once: the pop-up and the order log.
    if (ITradeInfoPopup* popup = TradeInfoInstance())
        popup->AddMessage(qm::GbkToWx(detail.data()), LangText("LOCALORDER_EXPIRED_TITLE"), true);
    LogMessage msg;
    msg.Title = "LOCALORDER_EXPIRED_TITLE";
    msg.FormatKey = "LOCALORDER_EXPIRED_MESSAGE";
    msg.Params = {{list, 0}};
    PostTradeInfo(msg);
}

void MainFrame::OnTradeInfoLog(wxCommandEvent& event) {
    if (const LogMessage* msg = CarriedCopy<LogMessage>(event)) HandOffLog(*msg, "LOG_TYPE_ORDER", std::string());
}

void MainFrame::OnQueryLayoutInfo(wxCommandEvent& event) {
    // Without a layout host the question stays unanswered.
    ybAuiNotebook* host = GetNotebook();
    if (!host) return;
    event.SetInt(host->GetLayoutStyle());
    // The name goes back in the asker's carrier and is freed with it.
    AnswerCarrier(event, host->GetLayoutName());
}

void MainFrame::ForwardTo(int moduleId, wxCommandEvent& event) {
    // The order entry may float in a frame of its own, which FindWindow does not search.
    wxWindow* target = moduleId == GID_ORDER_INSERT_PANEL ? OrderEntryWindow() : FindWindow(moduleId);
    if (!target || target == this || target == event.GetEventObject()) return;
    // A clone (with its carried copy) that does not climb back up to this window when the target
    // leaves it.
    std::unique_ptr<wxEvent> copy(event.Clone());
    copy->StopPropagation();
    target->GetEventHandler()->ProcessEvent(*copy);
}

void MainFrame::ForwardToOrderPanel(wxCommandEvent& event) { ForwardTo(GID_ORDER_INSERT_PANEL, event); }

void MainFrame::ForwardToLocalOrderPage(wxCommandEvent& event) {
    const wxEventType type = event.GetEventType();
    const int target = type == wxEVT_BATCH_ORDER_ADDED    ? GID_QUERY_ORDER_BATCH
                       : type == wxEVT_PARKED_ORDER_ADDED ? GID_QUERY_ORDER_PARKED
                       : type == wxEVT_CONDITION_ORDER_ADDED ? GID_QUERY_ORDER_CONDITION
                                                             : GID_QUERY_ORDER_POSITION;
    ForwardTo(target, event);
}

void MainFrame::OnOrderInstrumentChanged(wxCommandEvent& event) {
    // The order entry's contract comes in a shared entry, which the quotation table takes.
    std::string id;
    if (GetShareData(event.GetInt(), &id, nullptr, nullptr, 0, nullptr) && !id.empty())
        if (IPluginHostLink* host = PluginHostLink()) host->SetCurrentInstrument(id);
    if (FindWindow(GID_QUOT_TABLE)) ForwardTo(GID_QUOT_TABLE, event);
    else RemoveShareData(event.GetInt());
}

void MainFrame::RelaySelection(wxWindow* target, const std::string& instrument, long sender) {
    int32_t id = 0;
    PutShareData(instrument.c_str(), nullptr, id, 0, 0);
    wxCommandEvent relay(wxEVT_INSTRUMENT_SELECTED, target->GetId());
    relay.SetInt(id);
    relay.SetExtraLong(sender);
    relay.SetEventObject(this);
    relay.StopPropagation();
    target->GetEventHandler()->ProcessEvent(relay);
}

void MainFrame::OnInstrumentSelected(wxCommandEvent& event) {
    std::string instrument;
    int32_t value = 0;
    if (GetShareData(event.GetInt(), &instrument, nullptr, nullptr, 0, &value)) RemoveShareData(event.GetInt());
    const long sender = event.GetExtraLong();
    wxWindow* board = FindWindow(GID_OPTION_TPRICE);
    wxWindow* quote = FindWindow(GID_QUOT_TABLE);
    wxWindow* entry = OrderEntryWindow();
    const SelectionRelay relay = RelayInstrumentSelection(sender, board != nullptr, quote != nullptr, entry != nullptr,
                                                          value == kSelectionFollowsOrderEntry);
    if (relay.optionBoard) RelaySelection(board, instrument, GID_QUOT_TABLE);
    if (relay.orderEntry) RelaySelection(entry, instrument, sender);
}

void MainFrame::OnRequeryTradingAccount(wxCommandEvent&) {
    if (CServiceProxy* svr = CurrentSvr()) {
        CThostFtdcQryTradingAccountField query{};
        svr->ReqQryTradingAccount(query, 0);
    }
}

void MainFrame::OnConfigItemsChanged(wxCommandEvent& event) {
    std::string name;
    if (!GetShareData(event.GetInt(), &name, nullptr, nullptr, 0, nullptr)) return;
    RemoveShareData(event.GetInt());
    const ChangedItemsPlan plan = PlanChangedItems(ChangedItemNumbers(name));
    if (plan.customDefineUI) CustomDefineUI();
    if (plan.notifyPlugins)
        if (IPluginHostLink* host = PluginHostLink()) host->SendToPlugin(PLUSIN_CMD_NTF_SETTINGS_CHANGED, 0, nullptr);
    if (plan.positionOrderPage25)
        if (wxWindow* page = FindWindow(GID_QUERY_ORDER_POSITION)) {
            wxCommandEvent* ev = new wxCommandEvent(wxEVT_CFG_CHANGED, page->GetId());
            ev->SetInt(25);
            wxQueueEvent(page->GetEventHandler(), ev);
        }
    std::vector<wxWindow*> told;
    for (int id : plan.windows) {
        wxWindow* w = GetModuleWindow(id);
        if (!w || std::find(told.begin(), told.end(), w) != told.end()) continue;
        told.push_back(w);
        wxCommandEvent* ev = new wxCommandEvent(wxEVT_CFG_CHANGED, w->GetId());
        ev->SetInt(0);
        wxQueueEvent(w->GetEventHandler(), ev);
        w->Refresh();
    }
    RebuildKeyOrders();
    Update();
}

void MainFrame::OnColorPlanChanged(wxCommandEvent& event) {
    std::vector<wxWindow*> windows;
    if (event.GetInt() == 3) {
        if (wxWindow* quote = GetModuleWindow(GID_QUOT_TABLE)) windows.push_back(quote);
    } else if (event.GetInt() == 20) {
        windows = PageWindows(GetNotebook());
    }
    for (wxWindow* w : windows) ReloadAppearance(w);
}

void MainFrame::OnPromptSound(wxCommandEvent& event) {
    const int kind = PromptSoundKind(event.GetInt());
    if (kind != 0 && m_beepThread) m_beepThread->Request(static_cast<uintptr_t>(kind));
}
