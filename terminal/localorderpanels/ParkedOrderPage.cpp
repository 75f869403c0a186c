#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/ParkedOrderPage.h"

#include <cstring>
#include <ctime>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>

#include "platform/win/Clock.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/ParkedEditDialog.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/OrderTradeInfo.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/widgets/list/ExtListCtrl.h"

wxDEFINE_EVENT(wxEVT_PARKEDPAGE_PACKAGE, wxCommandEvent);

using lofields::Field;
using lofields::Put;

namespace {

LockedPointer<CQueryOrderParkedPanel> g_page;
CCritSec g_commandLock;


template <class Package>
bool Unpack(const std::string& copy, Package& out)
{
    if (copy.size() != sizeof out) return false;
    std::memcpy(static_cast<void*>(&out), copy.data(), sizeof out);
    return true;
}

std::string GbkText(const char* key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetText(key) : std::string(key);
}

// One notice to the trade-information dialog and the order log; nothing without the dialog.
void PostNotice(const char* titleKey, const char* formatKey, const char* defaultFormat,
                const std::vector<std::string>& args, const std::vector<LogParam>& params, bool success)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string format = cfg ? cfg->GetTextWithFormatCheck(formatKey, defaultFormat) : std::string(defaultFormat);
    const char* a[5] = {"", "", "", "", ""};
    for (size_t i = 0; i < args.size() && i < 5; ++i) a[i] = args[i].c_str();
    char detail[1024];
    std::snprintf(detail, sizeof detail, format.c_str(), a[0], a[1], a[2], a[3], a[4]);
    const bool popup = PageOrderSetting(success ? &OrderCfg::bOrderSuccessDlg : &OrderCfg::bOrderFailDlg, true);
    const std::string title = GbkText(titleKey);
    dlg->AddMessage(detail, title, popup);
    LogMessage log;
    log.Title = title;
    log.FormatKey = formatKey;
    log.Params = params;
    PostTradeInfo(log);
}

const char* OffsetKey(char flag) { return flag == '0' ? "OLS_OPEN" : flag == '3' ? "OLS_CLOSE_TODAY" : "OLS_CLOSE"; }

std::vector<LogParam> TextParams(const std::vector<std::string>& args)
{
    std::vector<LogParam> params;
    for (const std::string& a : args) params.push_back(MakeTextItem(a));
    return params;
}

const LocalOrderCommands kCommands = {CQueryOrderParkedPanel::ID_QUERY, CQueryOrderParkedPanel::ID_EDIT, CQueryOrderParkedPanel::ID_DELETE, CQueryOrderParkedPanel::ID_PAUSE, CQueryOrderParkedPanel::ID_ACTIVATE, CQueryOrderParkedPanel::ID_SENDNOW, CQueryOrderParkedPanel::ID_DELETEALL};

} // namespace

const std::vector<int>& CQueryOrderParkedPanel::SubscribedIds()
{
    static const std::vector<int> ids = {BID_RtnInstrumentStatus,    BID_RspParkedOrderInsert,      BID_RspParkedOrderAction,
                                         BID_RspRemoveParkedOrder,   BID_RspRemoveParkedOrderAction, BID_RspQryParkedOrder,
                                         BID_RspQryParkedOrderAction};
    return ids;
}

std::function<int(wxWindow*, double, LocalParkedOrder&)>& CQueryOrderParkedPanel::EditDialogRunner()
{
    static std::function<int(wxWindow*, double, LocalParkedOrder&)> runner = RunParkedEditDialog;
    return runner;
}

CQueryOrderParkedPanel::CQueryOrderParkedPanel(wxWindow* parent)
    : CLocalOrderPage(parent,
                      [] {
                          LocalOrderPageSetup s;
                          s.id = kId;
                          s.settingsPage = 84;
                          s.firstColumn = 0;
                          s.lastColumn = 12;
                          s.firstControl = ID_QUERY;
                          s.lastControl = ID_SHOWSENT;
                          s.leftAligned = [](int id) { return id == 3; };
                          return s;
                      }()),
      m_timer(this, ID_TIMER)
{
    new wxCheckBox(this, ID_SHOWDELETED, PageText("BTN_QP_SHOWDELETED"), wxPoint(5, 3));
    new wxCheckBox(this, ID_SHOWSENT, PageText("OIP_SENDED"), wxPoint(80, 3));
    CreateCommandButtons(kCommands, {150, 205, 260, 315, 370, 425, 510}, 83);

    Bind(wxEVT_BUTTON, &CQueryOrderParkedPanel::OnButton, this, ID_QUERY, ID_DELETEALL);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ReloadFromBoxes(); }, ID_SHOWDELETED, ID_SHOWSENT);
    Bind(wxEVT_LOCALORDER_PARKED_CHANGED, &CQueryOrderParkedPanel::OnEngineChanged, this);
    Bind(wxEVT_PARKED_ORDER_ADDED, &CQueryOrderParkedPanel::OnEngineChanged, this);
    Bind(wxEVT_PARKEDPAGE_PACKAGE, &CQueryOrderParkedPanel::OnPackageEvent, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CheckDeferredQuery(); }, ID_TIMER);
    GetList()->Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &CQueryOrderParkedPanel::OnItemSelected, this);

    m_engine = CLocalOrderService::GetInstance();
    if (m_engine) {
        CCritSecGuard guard(m_engine->GetMutex());
        m_engine->AddListener(this);
    }
    g_page.Set(this);
    // Server tracking: first list, subscriptions, the user's notice file, the first query.
    ReloadAll(BoxValue(ID_SHOWSENT, -1) ? 1 : 0, 0);
    Subscribe(true);
    if (IPlatformSingleSvr* svc = views::CurrentSvr()) {
        std::string broker;
        svc->GetBrokerIDUserID(m_userId, broker, 0);
        m_tradingDay = svc->GetTradingDay();
    }
    parkedrows::LoadNoticeFile(parkedrows::NoticeFilePath(m_userId), parkedrows::LocalDate(time(nullptr)), m_notices);
    QueryServerParkedOrders();
}

CQueryOrderParkedPanel::~CQueryOrderParkedPanel()
{
    m_timer.Stop();
    if (m_engine) {
        CCritSecGuard guard(m_engine->GetMutex());
        m_engine->RemoveListener(this);
    }
    Subscribe(false);
    g_page.Clear(this);
    if (!parkedrows::SaveNoticeFile(parkedrows::NoticeFilePath(m_userId), m_notices))
        PageBox("SaveFail_PKSFile_MESSAGE", "SaveFail_Title", kPageErrorBox, nullptr);
}

CCritSec& CQueryOrderParkedPanel::CommandLock() { return g_commandLock; }

void CQueryOrderParkedPanel::Subscribe(bool on) { SubscribePage(SubscribedIds(), kId, &CQueryOrderParkedPanel::OnPackage, on); }

int CQueryOrderParkedPanel::OnPackage(int32_t subscriberId, char* package)
{
    if (subscriberId != kId || !package) return 0;
    const int size = SubscribedPackageSize(SubscribedIds(), PackageIntAt(package, 0));
    PostPackageToPage(g_page, wxEVT_PARKEDPAGE_PACKAGE, kId, package, size);
    return 0;
}

void CQueryOrderParkedPanel::OnPackageEvent(wxCommandEvent& event)
{
    if (const std::string* copy = CarriedCopy<std::string>(event)) HandlePackage(*copy);
}

void CQueryOrderParkedPanel::HandlePackage(const std::string& copy)
{
    if (copy.size() < 12) return;
    const int bid = PackageIntAt(copy.data(), 0);
    const int size = SubscribedPackageSize(SubscribedIds(), bid);
    if (static_cast<int>(copy.size()) != size || PackageIntAt(copy.data(), 8) != size) return;
    switch (bid) {
    case BID_RtnInstrumentStatus: {
        Package_RtnInstrumentStatus pkg;
        if (!Unpack(copy, pkg)) return;
        const char status = pkg.Record.InstrumentStatus;
        if (status == '0' || status == '1' || status == '6') return;
        m_queryPending = true;
        m_pendingTick = qm::SteadyMs();
        // The timer runs only while a query waits.
        if (!m_timer.IsRunning()) m_timer.Start(1000);
        return;
    }
    case BID_RspParkedOrderInsert:
    case BID_RspQryParkedOrder: {
        Package_RspParkedOrderInsert pkg;
        if (!Unpack(copy, pkg)) return;
        if (bid == BID_RspParkedOrderInsert) OnInsertResponse(pkg);
        else OnQueryAnswer(pkg);
        return;
    }
    case BID_RspParkedOrderAction:
    case BID_RspQryParkedOrderAction: {
        Package_RspParkedOrderAction pkg;
        if (!Unpack(copy, pkg)) return;
        if (bid == BID_RspParkedOrderAction) OnActionResponse(pkg);
        else OnQueryActionAnswer(pkg);
        return;
    }
    case BID_RspRemoveParkedOrder: {
        Package_RspRemoveParkedOrder pkg;
        if (Unpack(copy, pkg)) OnRemoveResponse(pkg);
        return;
    }
    case BID_RspRemoveParkedOrderAction: {
        Package_RspRemoveParkedOrderAction pkg;
        if (Unpack(copy, pkg)) OnRemoveActionResponse(pkg);
        return;
    }
    default: return;
    }
}

// ---------------------------------------------------------------- server tracking

void CQueryOrderParkedPanel::QueryServerParkedOrders()
{
    IPlatformSingleSvr* svc = views::CurrentSvr();
    if (!svc) return;
    CThostFtdcQryParkedOrderField query;
    std::memset(&query, 0, sizeof query);
    svc->ReqQryParkedOrder(query, 0);
    CThostFtdcQryParkedOrderActionField actionQuery;
    std::memset(&actionQuery, 0, sizeof actionQuery);
    svc->ReqQryParkedOrderAction(actionQuery, 0);
}

void CQueryOrderParkedPanel::CheckDeferredQuery()
{
    if (m_queryPending && qm::SteadyMs() - m_pendingTick <= 1000) return;
    m_timer.Stop();
    if (!m_queryPending) return;
    m_queryPending = false;
    QueryServerParkedOrders();
}

void CQueryOrderParkedPanel::OnInsertResponse(const Package_RspParkedOrderInsert& pkg)
{
    if (pkg.RspInfo.ErrorID == 0) {
        const std::string id = Field(pkg.Record.ParkedOrderID);
        {
            std::lock_guard<std::mutex> lock(m_serverMutex);
            m_serverOrders[id] = pkg;
            m_notices.inserts[id] = 0;
        }
        ReloadAll(0, 0);
    }
    ShowInsertNotice(false, pkg);
}

void CQueryOrderParkedPanel::OnActionResponse(const Package_RspParkedOrderAction& pkg)
{
    if (pkg.RspInfo.ErrorID == 0) {
        const std::string id = Field(pkg.Record.ParkedOrderActionID);
        {
            std::lock_guard<std::mutex> lock(m_serverMutex);
            m_serverActions[id] = pkg;
            m_notices.actions[id] = 0;
        }
        ReloadAll(0, 0);
    }
    ShowActionNotice(false, pkg);
}

void CQueryOrderParkedPanel::OnRemoveResponse(const Package_RspRemoveParkedOrder& pkg)
{
    if (pkg.RspInfo.ErrorID == 0) {
        {
            std::lock_guard<std::mutex> lock(m_serverMutex);
            m_serverOrders.erase(Field(pkg.Record.ParkedOrderID));
        }
        ReloadAll(0, 0);
    }
    ShowRemoveNotice(Field(pkg.Record.ParkedOrderID), pkg.RspInfo);
}

void CQueryOrderParkedPanel::OnRemoveActionResponse(const Package_RspRemoveParkedOrderAction& pkg)
{
    if (pkg.RspInfo.ErrorID == 0) {
        {
            std::lock_guard<std::mutex> lock(m_serverMutex);
            m_serverActions.erase(Field(pkg.Record.ParkedOrderActionID));
        }
        ReloadAll(0, 0);
    }
    ShowRemoveNotice(Field(pkg.Record.ParkedOrderActionID), pkg.RspInfo);
}

void CQueryOrderParkedPanel::OnQueryAnswer(const Package_RspParkedOrderInsert& pkg)
{
    if (pkg.RspInfo.ErrorID != 0) return;
    const std::string id = Field(pkg.Record.ParkedOrderID);
    {
        std::lock_guard<std::mutex> lock(m_serverMutex);
        auto it = m_serverOrders.find(id);
        if (it == m_serverOrders.end()) {
            Package_RspParkedOrderInsert stored;
            std::memset(static_cast<void*>(&stored), 0, sizeof stored);
            stored.Record = pkg.Record;
            m_serverOrders[id] = stored;
        } else {
            it->second.Record = pkg.Record;
        }
        auto notice = m_notices.inserts.find(id);
        if (notice != m_notices.inserts.end() && notice->second == 0 && pkg.Record.Status == '2') {
            notice->second = 1;
            Package_RspParkedOrderInsert converted = pkg;
            converted.RspInfo.ErrorID = pkg.Record.ErrorID;
            Put(converted.RspInfo.ErrorMsg, Field(pkg.Record.ErrorMsg));
            ShowInsertNotice(true, converted);
        }
    }
    ReloadAll(BoxValue(ID_SHOWSENT, -1) ? 1 : 0, 0);
}

void CQueryOrderParkedPanel::OnQueryActionAnswer(const Package_RspParkedOrderAction& pkg)
{
    if (pkg.RspInfo.ErrorID != 0) return;
    const std::string id = Field(pkg.Record.ParkedOrderActionID);
    {
        std::lock_guard<std::mutex> lock(m_serverMutex);
        auto it = m_serverActions.find(id);
        if (it == m_serverActions.end()) {
            Package_RspParkedOrderAction stored;
            std::memset(static_cast<void*>(&stored), 0, sizeof stored);
            stored.Record = pkg.Record;
            m_serverActions[id] = stored;
        } else {
            it->second.Record = pkg.Record;
        }
        auto notice = m_notices.actions.find(id);
        if (notice != m_notices.actions.end() && notice->second == 0 && pkg.Record.Status == '2') {
            notice->second = 1;
            Package_RspParkedOrderAction converted = pkg;
            converted.RspInfo.ErrorID = pkg.Record.ErrorID;
            Put(converted.RspInfo.ErrorMsg, Field(pkg.Record.ErrorMsg));
            ShowActionNotice(true, converted);
        }
    }
    ReloadAll(BoxValue(ID_SHOWSENT, -1) ? 1 : 0, 0);
}

void CQueryOrderParkedPanel::ShowInsertNotice(bool converted, const Package_RspParkedOrderInsert& pkg)
{
    const CThostFtdcParkedOrderField& r = pkg.Record;
    if (pkg.RspInfo.ErrorID == 0) {
        const std::vector<std::string> args = {Field(r.InstrumentID), CFieldValueTool::Direction2String(r.Direction),
                                               GbkText(OffsetKey(r.CombOffsetFlag[0])), Int2String(r.VolumeTotalOriginal),
                                               Double2String(r.LimitPrice)};
        const std::vector<LogParam> params = {MakeTextItem(args[0]), MakeCharFieldItem(r.Direction, kLogDirection),
                                              MakeTextItem(OffsetKey(r.CombOffsetFlag[0]), kLogKey), MakeTextItem(args[3]),
                                              MakeTextItem(args[4])};
        PostNotice(converted ? "OIP_CHGPARKORDER" : "OIP_SENDPARKORDER", "TRADER_DLG_FORMAT", "%s%s%s%s%s", args, params,
                   true);
        return;
    }
    const std::vector<std::string> args = {Field(r.ParkedOrderID), Int2String(pkg.RspInfo.ErrorID),
                                           Field(pkg.RspInfo.ErrorMsg)};
    PostNotice(converted ? "OIP_CHGPARKORDERFAIL" : "OIP_SENDPARKORDERFAIL", "TRADER_ERROR_FORMAT", "%s%s%s", args,
               TextParams(args), false);
}

void CQueryOrderParkedPanel::ShowActionNotice(bool converted, const Package_RspParkedOrderAction& pkg)
{
    const CThostFtdcParkedOrderActionField& r = pkg.Record;
    if (pkg.RspInfo.ErrorID == 0) {
        const std::vector<std::string> args = {Field(r.OrderSysID), Field(r.InstrumentID), Int2String(r.VolumeChange)};
        PostNotice(converted ? "PARK_CONVERT_CANCEL_OK" : "PARK_SEND_CANCEL_OK", "PARK_ORDER_FORMAT", "%s%s%s", args,
                   TextParams(args), true);
        return;
    }
    const std::vector<std::string> args = {Field(r.ParkedOrderActionID), Int2String(pkg.RspInfo.ErrorID),
                                           Field(pkg.RspInfo.ErrorMsg)};
    PostNotice(converted ? "PARK_CONVERT_CANCEL_FAILED" : "PARK_SEND_CANCEL_FAILED", "TRADER_ERROR_FORMAT", "%s%s%s",
               args, TextParams(args), false);
}

void CQueryOrderParkedPanel::ShowRemoveNotice(const std::string& id, const CThostFtdcRspInfoField& info)
{
    if (info.ErrorID == 0) {
        const std::vector<std::string> args = {id};
        PostNotice("PARK_DELETE_OK", "PARK_DELETE_OK_TEXT", "%s", args, TextParams(args), true);
        return;
    }
    const std::vector<std::string> args = {Int2String(info.ErrorID), Field(info.ErrorMsg)};
    PostNotice("PARK_DELETE_FAIL", "PARK_DELETE_FAIL_TEXT", "%s%s", args, TextParams(args), false);
}

// ---------------------------------------------------------------- rows

void CQueryOrderParkedPanel::ReloadFromBoxes()
{
    ReloadAll(BoxValue(ID_SHOWSENT, -1) ? 1 : 0, BoxValue(ID_SHOWDELETED, 0) ? 1 : 0);
}

void CQueryOrderParkedPanel::ClearRows()
{
    GetList()->DeleteAllItems();
    ClearRowKeys();
    m_rowOrders.clear();
    m_rowActions.clear();
}

void CQueryOrderParkedPanel::ReloadAll(int showSent, int showDeleted)
{
    const bool sent = showSent != 0, deleted = showDeleted != 0;
    ClearRows();
    long next = 0;
    if (m_engine) {
        std::map<int, LocalParkedOrder> table;
        {
            CCritSecGuard guard(m_engine->GetMutex());
            table = m_engine->ParkedOrders();
        }
        for (const auto& entry : table) {
            if (!parkedrows::ShowLocal(entry.second, sent, deleted)) continue;
            if (ShowLocalRow(next, entry.second, true) == -1) continue;
            RememberRow(next++, parkedrows::Key(parkedrows::kLocal, std::to_string(entry.second.QMID)));
        }
    }
    for (const auto& entry : m_serverOrders) {
        if (!parkedrows::ShowServer(entry.second.Record.Status, sent, deleted)) continue;
        if (ShowServerRow(next, entry.second.Record) == -1) continue;
        RememberRow(next++, parkedrows::Key(parkedrows::kServer, entry.first));
    }
    for (const auto& entry : m_serverActions) {
        if (!parkedrows::ShowServer(entry.second.Record.Status, sent, deleted)) continue;
        if (ShowServerActionRow(next, entry.second.Record) == -1) continue;
        RememberRow(next++, parkedrows::Key(parkedrows::kAction, entry.first));
    }
}

int CQueryOrderParkedPanel::ShowLocalRow(long row, const LocalParkedOrder& order, bool isNew)
{
    wxExtListCtrl* list = GetList();
    if (list->GetColumnCount() == 0) return -1;
    if (isNew) {
        list->InsertItem(row, wxString(), 0);
        list->SetItemData(row, 0);
    }
    for (const auto& c : Behaviour().GetColumnMap()) list->SetItem(row, c.second, parkedrows::LocalCell(order, c.first));
    return 0;
}

int CQueryOrderParkedPanel::ShowServerRow(long row, const CThostFtdcParkedOrderField& order)
{
    wxExtListCtrl* list = GetList();
    if (list->GetColumnCount() == 0) return -1;
    list->InsertItem(row, wxString(), 0);
    m_rowOrders[row] = order;
    for (const auto& c : Behaviour().GetColumnMap()) list->SetItem(row, c.second, parkedrows::ServerCell(order, c.first));
    return 0;
}

int CQueryOrderParkedPanel::ShowServerActionRow(long row, const CThostFtdcParkedOrderActionField& action)
{
    wxExtListCtrl* list = GetList();
    if (list->GetColumnCount() == 0) return -1;
    list->InsertItem(row, wxString(), 0);
    m_rowActions[row] = action;
    for (const auto& c : Behaviour().GetColumnMap()) list->SetItem(row, c.second, parkedrows::ActionCell(action, c.first));
    return 0;
}

std::string CQueryOrderParkedPanel::RowInstrument(long row)
{
    int kind = 0;
    std::string id;
    if (!SplitRowKey(KeyOfRow(row), kind, id)) return std::string();
    if (kind == parkedrows::kLocal) {
        LocalParkedOrder order;
        return CopyLocal(std::atoi(id.c_str()), order) ? Field(order.req.InstrumentID) : std::string();
    }
    if (kind == parkedrows::kServer) {
        auto it = m_rowOrders.find(row);
        return it == m_rowOrders.end() ? std::string() : Field(it->second.InstrumentID);
    }
    auto it = m_rowActions.find(row);
    return it == m_rowActions.end() ? std::string() : Field(it->second.InstrumentID);
}

// ---------------------------------------------------------------- events

void CQueryOrderParkedPanel::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_QUERY: ReloadFromBoxes(); break;
    case ID_EDIT: Edit(); break;
    case ID_DELETE: Delete(); break;
    case ID_PAUSE: SetPaused(true); break;
    case ID_ACTIVATE: SetPaused(false); break;
    case ID_SENDNOW: SendNow(); break;
    case ID_DELETEALL: DeleteAll(); break;
    }
}

void CQueryOrderParkedPanel::OnEngineChanged(wxCommandEvent&)
{
    // A new trading day: the front dropped the old day's parked orders; the new day's are asked for.
    IPlatformSingleSvr* svc = views::CurrentSvr();
    const std::string day = svc ? svc->GetTradingDay() : std::string();
    if (!day.empty() && !m_tradingDay.empty() && day != m_tradingDay) {
        {
            std::lock_guard<std::mutex> lock(m_serverMutex);
            m_serverOrders.clear();
            m_serverActions.clear();
        }
        QueryServerParkedOrders();
    }
    if (!day.empty()) m_tradingDay = day;
    ReloadFromBoxes();
}

void CQueryOrderParkedPanel::OnItemSelected(wxExtListEvent& event)
{
    event.Skip();
    EnableLocalCommands(kCommands);
}

// ---------------------------------------------------------------- menu

void CQueryOrderParkedPanel::AppendOwnMenuItems(wxMenu& menu, bool onRow) { AppendCommandMenu(menu, onRow, kCommands); }

bool CQueryOrderParkedPanel::RunOwnCommand(int id)
{
    if (id < ID_QUERY || id > ID_DELETEALL) return false;
    wxCommandEvent event(wxEVT_BUTTON, id);
    OnButton(event);
    return true;
}

// ---------------------------------------------------------------- commands

bool CQueryOrderParkedPanel::CopyLocal(int id, LocalParkedOrder& out)
{
    if (!m_engine || id <= 0) return false;
    CCritSecGuard guard(m_engine->GetMutex());
    auto it = m_engine->ParkedOrders().find(id);
    if (it == m_engine->ParkedOrders().end()) return false;
    out = it->second;
    return true;
}

void CQueryOrderParkedPanel::Edit()
{
    int kind = 0;
    std::string key;
    long row = -1;
    if (!SelectedForCommand(kind, key, row) || kind != parkedrows::kLocal) return;
    const int id = std::atoi(key.c_str());
    if (id <= 0) return;
    LocalParkedOrder order;
    if (!CopyLocal(id, order) || (order.nStatus != 0 && order.nStatus != 1)) {
        PageBox("PARKED_ERROR_MESSAGE", "PARKED_ERROR_TITLE", kPageErrorBox, this);
        return;
    }
    double tick = 1.0;
    if (IPlatformSingleSvr* svc = views::CurrentSvr()) {
        PlatformStru_InstrumentInfo info;
        if (svc->GetInstrumentInfo(Field(order.req.InstrumentID), info) == 0 && info.PriceTick > 0) tick = info.PriceTick;
    }
    LocalParkedOrder edited = order;
    if (EditDialogRunner()(this, tick, edited) != wxID_OK) return;
    // The engine may have sent or changed the record while the dialog was open: only a record
    // still waiting takes the edited order and send mode.
    bool replaced = false;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->ParkedOrders().find(id);
        if (it != m_engine->ParkedOrders().end() && (it->second.nStatus == 0 || it->second.nStatus == 1) &&
            it->second.nSendState == 0) {
            LocalParkedOrder stored = it->second;
            stored.req = edited.req;
            stored.bAutoSend = edited.bAutoSend;
            replaced = m_engine->OrderParkedModify(id, stored) != 0;
            if (replaced) edited = stored;
        }
    }
    if (!replaced) {
        PageBox("PARKED_ERROR_MESSAGE", "PARKED_ERROR_TITLE", kPageErrorBox, this);
        return;
    }
    if (KeyOfRow(row) == parkedrows::Key(parkedrows::kLocal, key)) ShowLocalRow(row, edited, false);
}

void CQueryOrderParkedPanel::SendRemoval(long row, int kind)
{
    IPlatformSingleSvr* svc = views::CurrentSvr();
    if (!svc) return;
    if (kind == parkedrows::kServer) {
        auto it = m_rowOrders.find(row);
        if (it == m_rowOrders.end()) return;
        CThostFtdcRemoveParkedOrderField remove;
        std::memset(&remove, 0, sizeof remove);
        Put(remove.BrokerID, Field(it->second.BrokerID));
        Put(remove.InvestorID, Field(it->second.InvestorID));
        Put(remove.ParkedOrderID, Field(it->second.ParkedOrderID));
        svc->ReqRemoveParkedOrder(remove, 0);
    } else if (kind == parkedrows::kAction) {
        auto it = m_rowActions.find(row);
        if (it == m_rowActions.end()) return;
        CThostFtdcRemoveParkedOrderActionField remove;
        std::memset(&remove, 0, sizeof remove);
        Put(remove.BrokerID, Field(it->second.BrokerID));
        Put(remove.InvestorID, Field(it->second.InvestorID));
        Put(remove.ParkedOrderActionID, Field(it->second.ParkedOrderActionID));
        svc->ReqRemoveParkedOrderAction(remove, 0);
    }
}

void CQueryOrderParkedPanel::Delete()
{
    int kind = 0;
    std::string key;
    long row = -1;
    if (!SelectedForCommand(kind, key, row) || !m_engine) return;
    WritePageUserLine("用户单击预埋单模块按钮[撤单]", GetListRowLogText(row, GetList()));
    if (kind == parkedrows::kServer || kind == parkedrows::kAction) {
        SendRemoval(row, kind);
        return;
    }
    if (kind != parkedrows::kLocal) return;
    const int id = std::atoi(key.c_str());
    if (id <= 0) return;
    bool done = false;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->ParkedOrders().find(id);
        if (it != m_engine->ParkedOrders().end() && (it->second.nStatus == 0 || it->second.nStatus == 1))
            done = m_engine->OrderParkedDelete(id) != 0;
    }
    // The list follows at once: the row leaves it, or shows its deleted state under the box.
    if (done) ReloadFromBoxes();
    else PageBox("PARK_DELETENOTEXIST", "USERLOGINDLG_INFORMATION", kPageErrorBox, this);
}

void CQueryOrderParkedPanel::SetPaused(bool pause)
{
    int kind = 0;
    std::string key;
    long row = -1;
    if (!SelectedForCommand(kind, key, row) || kind != parkedrows::kLocal || !m_engine) return;
    const int id = std::atoi(key.c_str());
    if (id <= 0) return;
    WritePageUserLine(pause ? "用户单击预埋单模块按钮[暂停]" : "用户单击预埋单模块按钮[激活]", GetListRowLogText(row, GetList()));
    const int accepted = pause ? kParkedActive : kParkedPaused;
    LocalParkedOrder copy;
    bool done = false;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->ParkedOrders().find(id);
        if (it != m_engine->ParkedOrders().end() && it->second.nStatus == accepted) {
            copy = it->second;
            copy.nStatus = pause ? kParkedPaused : kParkedActive;
            done = m_engine->OrderParkedModify(id, copy) != 0;
        }
    }
    if (done) ShowLocalRow(row, copy, false);
    else PageBox("PARKED_ERROR_MESSAGE", "PARKED_ERROR_TITLE", kPageErrorBox, this);
}

void CQueryOrderParkedPanel::SendNow()
{
    int kind = 0;
    std::string key;
    long row = -1;
    if (!SelectedForCommand(kind, key, row)) return;
    if (kind != parkedrows::kLocal) {
        PageBox("SELECT_NOTHING", "SELECT_TITLE", kPageErrorBox, this);
        return;
    }
    if (PageOrderSetting(&OrderCfg::bOrderConfirm, true) &&
        PageBox("PARK_DONOW_LOCALINSERT", "OIP_ORDERCONF", kPageQuestion, this) != wxYES)
        return;
    const int id = std::atoi(key.c_str());
    if (id <= 0 || !m_engine) return;
    WritePageUserLine("用户单击预埋单模块按钮[立即执行]", GetListRowLogText(row, GetList()));
    const char* refusal = nullptr;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->ParkedOrders().find(id);
        if (it == m_engine->ParkedOrders().end()) refusal = "PARK_DELETE_NOTEXIST";
        else if (it->second.nStatus != 1 || it->second.nSendState != 0) refusal = "PARK_DELETE_NOTACTIVE";
        else if (!m_engine->OrderParkedRunNow(id)) refusal = "PARK_DELETE_NOTEXIST";
    }
    if (refusal) PageBox(refusal, "USERLOGINDLG_INFORMATION", kPageErrorBox, this);
}

void CQueryOrderParkedPanel::DeleteAll()
{
    if (!m_engine) return;
    bool localEmpty = true;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        localEmpty = m_engine->ParkedOrders().empty();
    }
    if (localEmpty && m_serverOrders.empty() && m_serverActions.empty()) {
        PageBox("SELECT_NOTHING", "SELECT_TITLE", kPageErrorBox, this);
        return;
    }
    if (PageBox("PARK_DELETE_ALL_ORDER", "OIP_QUILLMARSH", kPageClearQuestion, this) != wxYES) return;
    wxString rows;
    GetListAllRowsLogText(GetList(), rows);
    WritePageUserLine("用户单击预埋单模块按钮[全部撤单]并选择[是]确认", rows);
    {
        CCritSecGuard guard(m_engine->GetMutex());
        std::vector<int> ids;
        for (const auto& entry : m_engine->ParkedOrders())
            if (entry.second.nStatus == 0 || entry.second.nStatus == 1) ids.push_back(entry.first);
        for (int id : ids) m_engine->OrderParkedDelete(id);
    }
    const long count = GetList()->GetItemCount();
    for (long row = 0; row < count; ++row) {
        int kind = 0;
        std::string id;
        if (SplitRowKey(KeyOfRow(row), kind, id)) SendRemoval(row, kind);
    }
    ReloadFromBoxes();
}
