// The engine's core: the instance, start after login, the data center's callbacks and the
// listeners. The other parts live in LocalOrder*.cpp beside it.
#include "terminal/localorder/LocalOrderService.h"

#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/PackageEvent.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <wx/window.h>

#include "terminal/localorder/LocalOrderInternal.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "shared/SharedRecords.h"

// The first five types go to the registered listeners. Most carry a record's id in the event's
// int, or -1 when no single record is meant.
wxDEFINE_EVENT(wxEVT_LOCALORDER_PARKED_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_CONDITION_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_PL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_PLDETAIL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_SERVCOND_FAIL, wxCommandEvent);
// These three are posted by the data center callbacks to the engine itself and carry a copy of the
// package.
wxDEFINE_EVENT(wxEVT_LOCALORDER_RSPUSERLOGIN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_DEPTHMARKET, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_TRADELINK, wxCommandEvent);

namespace localorder {

// Formats into a fixed buffer and hands the text to the current batch or, when there is none, to
// the daily log. While logging is off it returns before formatting, so such calls cost little.
void LogLine(const char* format, ...) {
    if (!g_LogLines.load(std::memory_order_relaxed))
        return;
    char text[1024];
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n < 0)
        return;
    if (LogBatch* batch = LogBatch::Current()) {
        // vsnprintf returns the length the full text would have had, so it is capped: for 1500
        // characters n is 1500, while the buffer holds 1023 and the terminator.
        batch->Add(text, std::min(static_cast<size_t>(n), sizeof text - 1));
        return;
    }
    // The finished text goes through "%s", so a percent sign in a logged value is not taken for a
    // format again.
    if (CFileOpr* log = CFileOpr::GetInstance())
        log->FormatDailyLog("CondOrder", "ConditionOrder", "%s", text);
}

} // namespace localorder

using namespace localorder;

namespace {

// QuoteCallback tests for the same 696 bytes, and OnRtnDepthMarketData then reads the record at
// its offset without another size check.
static_assert(sizeof(BusinessQuotPackage<PlatformStru_DepthMarketData>) == 696, "quote package");

// The instance GetInstance hands out. It is not owned through this pointer, and SetInstance may
// replace it.
CLocalOrderService* g_pLocalOrderService = nullptr;
// The engine that subscribed at the data center; its callbacks post to it.
std::atomic<CLocalOrderService*> g_pSubscribedEngine{nullptr};

// Business ids of the engine's subscriptions, in the order they are made and removed.
const int kSubscribedBIDs[] = {BID_RspUserLogin, BID_RtnInstrumentStatus, BID_RtnDepthMarketData, BID_RtnTrade,
                               BID_RspOrderInsert, BID_ErrRtnOrderInsert, BID_RtnOrder, BID_RspOrderAction,
                               BID_ErrRtnOrderAction, BID_FrontDisconnected, BID_RspQrySettlementInfoConfirm};

// Copies the package to the heap and posts it to the subscribed engine.
void PostCopy(const char* pkg, wxEventType type) {
    // Loaded once, so the test and the use see the same pointer even if the engine stops in
    // between. Without a subscribed engine the package is dropped.
    CLocalOrderService* engine = g_pSubscribedEngine.load();
    if (!engine)
        return;
    // The event takes its own copy, since the handler runs after the callback has returned.
    // QueueEvent takes ownership of the event.
    engine->QueueEvent(new PackageEvent(type, -1, pkg, static_cast<size_t>(PackageSize(pkg))));
}

// The size must match exactly, because handlers such as OnRspUserLogin read at fixed offsets
// without testing the length again.
bool Accept(const char* pkg, int32_t bid, int32_t size) {
    return pkg && PackageBID(pkg) == bid && PackageSize(pkg) == size;
}

// Takes exactly eight digits, so the atoi calls that follow cannot overflow or stop halfway. The
// calendar is not checked.
bool IsTradingDayText(const std::string& day) {
    return day.size() == 8 && std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

CLocalOrderService* CLocalOrderService::GetInstance() {
    // Built at the first call, even when SetInstance has already named another engine. After
    // SetInstance with null, the next call goes back to this one.
    static CLocalOrderService engine;
    if (!g_pLocalOrderService)
        g_pLocalOrderService = &engine;
    return g_pLocalOrderService;
}

void CLocalOrderService::SetInstance(CLocalOrderService* engine) { g_pLocalOrderService = engine; }

// Ties each event type to its handler, so packages from the data center are worked on when the
// engine's queued events are processed rather than inside the callback.
CLocalOrderService::CLocalOrderService() {
    Bind(wxEVT_LOCALORDER_RSPUSERLOGIN, &CLocalOrderService::OnRspUserLogin, this);
    Bind(wxEVT_LOCALORDER_TRADELINK, &CLocalOrderService::OnTradeLink, this);
    Bind(wxEVT_PLATFORM_INSTRUMENTSTATUS, &CLocalOrderService::OnRtnInstrumentStatus, this);
    Bind(wxEVT_LOCALORDER_DEPTHMARKET, &CLocalOrderService::OnRtnDepthMarketData, this);
    Bind(wxEVT_PLATFORM_RTNORDER, &CLocalOrderService::OnRcvOrder, this);
    Bind(wxEVT_PLATFORM_RTNTRADE, &CLocalOrderService::OnRcvTrade, this);
    Bind(wxEVT_LOCALORDER_SAVEANDSTOP, &CLocalOrderService::OnSaveAndStop, this);
}

CLocalOrderService::~CLocalOrderService() {
    // compare_exchange needs a variable it can overwrite on a mismatch, and clears the target only
    // if it is still this engine.
    CLocalOrderService* self = this;
    g_pSubscribedEngine.compare_exchange_strong(self, nullptr);
}

// Clears the holds, loads the user's records, removes those of other days and only then
// subscribes, so no return meets half-loaded tables. The result is 1 in every case.
int CLocalOrderService::Init() {
    m_strUserID.clear();
    // Started after a login whose statement is confirmed.
    m_bLinkHeld = m_bDayHeld = false;
    m_mapHeldConditions.clear();
    m_setHeldParked.clear();
    IPlatformSingleSvr* svc = CurrentService();
    if (svc) {
        std::string user, broker;
        svc->GetBrokerIDUserID(user, broker, 0);
        // Must be set before LoadDataFile, which works for the current user.
        m_strUserID = user;
    }
    LoadDataFile();
    // Without a service the loaded records stay as they are, and there is neither a trading day
    // nor a subscription.
    if (!svc)
        return 1;
    const std::string day = svc->GetTradingDay();
    if (IsTradingDayText(day)) {
        m_nTradingDay = std::atoi(day.c_str());
        // The start follows a confirmed statement, so the day counts as confirmed and OnTradeLink
        // will not hold sends for it.
        m_nConfirmedDay = m_nTradingDay;
        ClearOtherDayOrders();
    } else {
        LogLine("Init: trading day \"%s\" is not a day, records kept", day.c_str());
    }
    // Comes before the subscriptions, because PostCopy drops whatever arrives while no engine is
    // set.
    MakeCallbackTarget();
    for (int bid : kSubscribedBIDs) {
        // The five order ids that no test names fall through to OrderCallback.
        GuiCallBackFunc cb = bid == BID_RspUserLogin          ? &CLocalOrderService::LoginCallback
                             : bid == BID_RtnInstrumentStatus ? &CLocalOrderService::InstrumentStatusCallback
                             : bid == BID_RtnDepthMarketData  ? &CLocalOrderService::QuoteCallback
                             : bid == BID_RtnTrade            ? &CLocalOrderService::TradeCallback
                             : bid == BID_FrontDisconnected || bid == BID_RspQrySettlementInfoConfirm
                                 ? &CLocalOrderService::TradeLinkCallback
                                                              : &CLocalOrderService::OrderCallback;
        svc->SubscribeBusinessData(bid, kSubscriberID, cb, false);
    }
    LogLine("Init: user %s, trading day %d", m_strUserID.c_str(), m_nTradingDay);
    return 1;
}

void CLocalOrderService::MakeCallbackTarget() { g_pSubscribedEngine.store(this); }

int CLocalOrderService::LoginCallback(int32_t, char* pkg) {
    if (Accept(pkg, BID_RspUserLogin, 272))
        PostCopy(pkg, wxEVT_LOCALORDER_RSPUSERLOGIN);
    return 0;
}

int CLocalOrderService::TradeLinkCallback(int32_t, char* pkg) {
    if (Accept(pkg, BID_FrontDisconnected, sizeof(Package_FrontDisconnected)) ||
        Accept(pkg, BID_RspQrySettlementInfoConfirm, sizeof(Package_RspQrySettlementInfoConfirm)))
        PostCopy(pkg, wxEVT_LOCALORDER_TRADELINK);
    return 0;
}

int CLocalOrderService::InstrumentStatusCallback(int32_t, char* pkg) {
    if (Accept(pkg, BID_RtnInstrumentStatus, 120))
        PostCopy(pkg, wxEVT_PLATFORM_INSTRUMENTSTATUS);
    return 0;
}

int CLocalOrderService::QuoteCallback(int32_t, char* pkg) {
    if (Accept(pkg, BID_RtnDepthMarketData, 696))
        PostCopy(pkg, wxEVT_LOCALORDER_DEPTHMARKET);
    return 0;
}

// Each id is paired with its own size, so a package of one kind with another kind's length is
// refused.
int CLocalOrderService::OrderCallback(int32_t, char* pkg) {
    if (Accept(pkg, BID_RspOrderInsert, 384) || Accept(pkg, BID_ErrRtnOrderInsert, 384) ||
        Accept(pkg, BID_RtnOrder, 936) || Accept(pkg, BID_RspOrderAction, 320) ||
        Accept(pkg, BID_ErrRtnOrderAction, 512))
        PostCopy(pkg, wxEVT_PLATFORM_RTNORDER);
    return 0;
}

int CLocalOrderService::TradeCallback(int32_t, char* pkg) {
    if (Accept(pkg, BID_RtnTrade, 416))
        PostCopy(pkg, wxEVT_PLATFORM_RTNTRADE);
    return 0;
}

// Takes the trading day from a successful login answer and moves the records to it. The fixed
// offsets rely on LoginCallback having let only packages of 272 bytes through.
void CLocalOrderService::OnRspUserLogin(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    int32_t errorId = 0;
    std::memcpy(&errorId, pkg.get() + 184, 4);
    if (pkg[20] == 0 || errorId != 0)
        return;
    // strnlen stops at 9 bytes, so a day field without a terminator is not read past.
    const std::string day(pkg.get() + 28, strnlen(pkg.get() + 28, 9));
    // Only a real day that the trading service agrees with may erase records.
    IPlatformSingleSvr* svc = CurrentService();
    // Without a service only the form of the day is tested. With one, both must name the same day.
    if (!IsTradingDayText(day) || (svc && svc->GetTradingDay() != day)) {
        LogLine("OnRspUserLogin: trading day \"%s\" ignored", day.c_str());
        return;
    }
    CCritSecGuard guard(m_Mutex);
    const int newDay = std::atoi(day.c_str());
    // A login after the link dropped holds on until its confirmation's answer (a late answer of
    // the login before the start holds nothing).
    m_nConfirmedDay = 0;
    // The day rolled over while logged in: what still waits goes on under the new day, and is
    // sent once the new statement is confirmed.
    if (m_nTradingDay > 0 && newDay != m_nTradingDay) {
        // Has to run before ClearOtherDayOrders below, which would otherwise remove the waiting
        // orders along with the rest of the old day.
        CarryWaitingOrders(newDay);
        m_bDayHeld = true;
        LogLine("OnRspUserLogin: trading day %d begins; sends held until its statement is confirmed", newDay);
    }
    m_nTradingDay = newDay;
    ClearOtherDayOrders();
}

// Keeps m_bLinkHeld in step with the trade link: a disconnect sets it, and the settlement
// confirmation's answer after the next login clears it and lets the held orders go.
void CLocalOrderService::OnTradeLink(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    CCritSecGuard guard(m_Mutex);
    if (PackageBID(pkg.get()) == BID_FrontDisconnected) {
        Package_FrontDisconnected p;
        std::memcpy(static_cast<void*>(&p), pkg.get(), sizeof p);
        if (p.bTrader && !m_bLinkHeld)
            LogLine("OnTradeLink: trade link down; sends held");
        // Only the trading front counts. Losing the other link holds no sends.
        if (p.bTrader)
            m_bLinkHeld = true;
        return;
    }
    // The confirmation's answer that ends a login: the link takes orders again, unless the
    // statement still waits for its confirmation.
    if (!m_bLinkHeld)
        return;
    // The link is free again, but the day may still hold the sends: SendHeldOrders goes on only
    // when neither hold is left.
    m_bLinkHeld = false;
    IPlatformSingleSvr* svc = CurrentService();
    // The day is held unless the service reports the statement as confirmed or TradingDayConfirmed
    // has already recorded this day. The second test covers a confirmation that came before this
    // answer.
    if ((!svc || !svc->IsSettlementInfoConfirmed()) && m_nConfirmedDay != m_nTradingDay)
        m_bDayHeld = true;
    LogLine("OnTradeLink: logged in, statement %s", m_bDayHeld ? "awaits its confirmation" : "confirmed");
    SendHeldOrders();
}

// Lifts the day hold, but only for the engine's own trading day: a late confirmation of an earlier
// day must not release orders carried into the new one.
void CLocalOrderService::TradingDayConfirmed(const std::string& day) {
    CCritSecGuard guard(m_Mutex);
    if (!IsTradingDayText(day) || std::atoi(day.c_str()) != m_nTradingDay) {
        LogLine("TradingDayConfirmed: trading day \"%s\" is not the engine's %d", day.c_str(), m_nTradingDay);
        return;
    }
    m_bDayHeld = false;
    m_nConfirmedDay = m_nTradingDay;
    LogLine("TradingDayConfirmed: statement of trading day %d confirmed", m_nTradingDay);
    // Sends nothing while the link is still held. OnTradeLink then calls it again once the link is
    // back.
    SendHeldOrders();
}

// Sends what was kept back while sends were held, conditions first and parked orders after them.
// Both callers hold m_Mutex and call it after lifting their own hold.
void CLocalOrderService::SendHeldOrders() {
    if (SendsHeld() || (m_mapHeldConditions.empty() && m_setHeldParked.empty()))
        return;
    LogBatch batch;
    // The tables are emptied before anything is sent, so an order held again meanwhile lands in
    // the member tables and not in the loops below. The clear calls follow because a moved-from
    // container has no guaranteed content.
    const std::map<int, HeldCondition> conditions = std::move(m_mapHeldConditions);
    const std::set<int> parked = std::move(m_setHeldParked);
    m_mapHeldConditions.clear();
    m_setHeldParked.clear();
    std::map<int, int> mapChangePLDetail;
    bool sent = false;
    for (const auto& h : conditions) {
        auto it = m_mapConditionOrder.find(h.first);
        // Paused, deleted or sent meanwhile: nothing goes.
        if (it == m_mapConditionOrder.end() || it->second.nStatus != 1)
            continue;
        LocalConditionOrder& o = it->second;
        double price = 0;
        if (h.second.runNow) {
            // Run by hand, so no quote has to meet it.
            LogLine("SendHeldOrders: condition QMID=%d run now", o.QMID);
            OrderConditionRunNow(o.QMID);
            NotifyConditionChanged(o.QMID);
        } else if (ConditionMetBy(o, h.second.quote, price)) {
            // Changed meanwhile, it goes only when the quote that met it meets it still.
            LogLine("SendHeldOrders: condition QMID=%d met", o.QMID);
            FireCondition(o, h.second.quote, price, mapChangePLDetail);
        } else {
            continue;
        }
        sent = true;
    }
    // FireCondition notes the details its orders end, and they are completed together once the
    // loop is done with the condition table.
    CompleteFiredDetails(mapChangePLDetail);
    for (int id : parked) {
        auto it = m_mapParkedOrder.find(id);
        // The order may have been paused, deleted or sent since it was held. Only one still in
        // status 1 with send state 0 goes out.
        if (it == m_mapParkedOrder.end() || it->second.nStatus != 1 || it->second.nSendState != 0)
            continue;
        LogLine("SendHeldOrders: parked QMID=%d", id);
        SendParkedOrder(it->second);
        sent = true;
    }
    if (sent)
        SaveAfterChange();
}

// Copies the quote before taking the lock, so m_Mutex is held only for testing and firing
// conditions.
void CLocalOrderService::OnRtnDepthMarketData(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    PlatformStru_DepthMarketData quote;
    std::memcpy(static_cast<void*>(&quote), pkg.get() + offsetof(BusinessQuotPackage<PlatformStru_DepthMarketData>, Record), sizeof quote);
    CCritSecGuard guard(m_Mutex);
    DoConditionOrder(quote);
}

// Unsubscribes first and clears the target next, so no new packages are posted, then drops the
// listeners and saves last, when the tables are no longer fed by the data center.
void CLocalOrderService::OnSaveAndStop(wxCommandEvent&) {
    if (IPlatformSingleSvr* svc = CurrentService()) {
        for (int bid : kSubscribedBIDs)
            svc->UnSubscribeBusinessData(bid, kSubscriberID);
    }
    CLocalOrderService* self = this;
    g_pSubscribedEngine.compare_exchange_strong(self, nullptr);
    m_setListeners.clear();
    SaveDataFile();
}

// True when at least one order may still act: a PL order in status 1, 3 or 4, or a parked or
// condition order up to status 1. Condition orders already sent do not count.
bool CLocalOrderService::HasActiveLocalOrder() {
    for (const auto& e : m_mapPLOrder) {
        const int s = e.second.nStatus;
        if (s == 1 || s == 3 || s == 4)
            return true;
    }
    for (const auto& e : m_mapParkedOrder)
        if (e.second.nStatus <= 1)
            return true;
    for (const auto& e : m_mapConditionOrder)
        if (e.second.nStatus <= 1)
            return true;
    return false;
}

// Tells listeners of a refused server condition in two forms under one event type. Leg 1 or 2
// sends the instrument, detail and leg to each listener; leg 0 sends the whole record to the
// condition page. Receivers must tell the two apart.
void CLocalOrderService::NotifyServCondInsertFail(const void* inputOrderField, int detailId, int leg) {
    const char* field = static_cast<const char*>(inputOrderField);
    for (wxEvtHandler* listener : m_setListeners) {
        if (!listener)
            continue;
        if (leg == 1 || leg == 2) {
            wxCommandEvent* evt = new wxCommandEvent(wxEVT_LOCALORDER_SERVCOND_FAIL, 0);
            // The instrument text is read at offset 24 for at most 31 bytes, as it may lack a
            // terminator.
            evt->SetString(wxString::FromAscii(field + 24, strnlen(field + 24, 31)));
            evt->SetInt(detailId);
            evt->SetExtraLong(leg);
            listener->QueueEvent(evt);
        } else if (leg == 0) {
            // Listeners are plain event handlers, so the cast finds those that are windows, and
            // the id then picks the condition page.
            wxWindow* win = dynamic_cast<wxWindow*>(listener);
            if (!win || win->GetId() != kConditionPageID)
                continue;
            // The event owns the copy: freed after the page's handler, or with the queue of a
            // page destroyed before it ran.
            listener->QueueEvent(new CarrierEvent<std::string>(wxEVT_LOCALORDER_SERVCOND_FAIL, 0, std::string(field, 272)));
        }
    }
}

// Null while there is no manager or no current service, so callers test the result before use.
IPlatformSingleSvr* CLocalOrderService::CurrentService() {
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetCurrentSvr() : nullptr;
}

// Sets the two values only. Nothing is loaded, removed or released by it.
void CLocalOrderService::SetUserAndTradingDay(const std::string& userId, int tradingDay) {
    m_strUserID = userId;
    m_nTradingDay = tradingDay;
}

void CLocalOrderService::SetSaveFailBox(std::function<void(const std::string&, const std::string&)> box) {
    m_SaveFailBox = std::move(box);
}

// The listener is borrowed and not owned. It must be removed before it is destroyed, since Notify
// uses the stored pointer.
void CLocalOrderService::AddListener(wxEvtHandler* listener) {
    if (listener)
        m_setListeners.insert(listener);
}

void CLocalOrderService::RemoveListener(wxEvtHandler* listener) { m_setListeners.erase(listener); }

// Each listener gets an event of its own, because QueueEvent takes ownership and deletes it after
// handling. Listeners run later, not inside this call, and so read the tables as they are by then.
void CLocalOrderService::Notify(wxEventType type, int id, long extra) {
    for (wxEvtHandler* listener : m_setListeners) {
        if (!listener)
            continue;
        wxCommandEvent* evt = new wxCommandEvent(type, 0);
        evt->SetInt(id);
        evt->SetExtraLong(extra);
        listener->QueueEvent(evt);
    }
}

void CLocalOrderService::NotifyParkedChanged(int id) { Notify(wxEVT_LOCALORDER_PARKED_CHANGED, id, 0); }
void CLocalOrderService::NotifyConditionChanged(int id) { Notify(wxEVT_LOCALORDER_CONDITION_CHANGED, id, 0); }
void CLocalOrderService::NotifyPLChanged(int id) { Notify(wxEVT_LOCALORDER_PL_CHANGED, id, 0); }
// The second value travels in the event's extra long: callers pass the PL number where they
// complete a detail, and 0 or -1 elsewhere.
void CLocalOrderService::NotifyPLDetailChanged(int id, int second) {
    Notify(wxEVT_LOCALORDER_PLDETAIL_CHANGED, id, second);
}

void CLocalOrderService::SetLogLines(bool on) { g_LogLines.store(on); }
