#include "terminal/localorder/LocalOrderService.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <memory>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/msgdlg.h>
#include <wx/window.h>

#include "platform/win/Clock.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/OrderHelpers.h"

#include "terminal/config/CfgMgr.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/trading/PlatformStru_Positions.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "shared/SharedRecords.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/LogSupport.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"

wxDEFINE_EVENT(wxEVT_LOCALORDER_PARKED_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_CONDITION_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_PL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_PLDETAIL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_SERVCOND_FAIL, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_RSPUSERLOGIN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_LOCALORDER_DEPTHMARKET, wxCommandEvent);

namespace {

static_assert(sizeof(BusinessQuotPackage<PlatformStru_DepthMarketData>) == 696, "quote package");

constexpr off_t kMaxDataFileBytes = 512L * 1024 * 1024;

// Lines of one pass over the tables, written in order with as few appends as whole lines allow.
class LogBatch {
public:
    LogBatch() : m_Outer(t_pBatch) { t_pBatch = this; }
    ~LogBatch() {
        Flush();
        t_pBatch = m_Outer;
    }
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

    // The batch of the running pass on this thread, or null.
    static LogBatch* Current() { return t_pBatch; }

    void Add(const char* line, size_t len) {
        if (!m_Text.empty() && m_Text.size() + len + 32 >= static_cast<size_t>(CFileOpr::kTextSize))
            Flush();
        if (!m_Text.empty()) {
            if (!m_Stamp[0]) {
                const qm_log::LocalStamp t = qm_log::LocalStampOf(qm::Clock().WallMs());
                std::snprintf(m_Stamp, sizeof m_Stamp, "\r\n%02d:%02d:%02d.%03d , ", t.hour, t.minute, t.second,
                              t.millisecond);
            }
            m_Text += m_Stamp;
        }
        m_Text.append(line, len);
    }
    void Flush() {
        if (m_Text.empty())
            return;
        if (CFileOpr* log = CFileOpr::GetInstance())
            log->FormatDailyLog("CondOrder", "ConditionOrder", "%s", m_Text.c_str());
        m_Text.clear();
    }

private:
    static thread_local LogBatch* t_pBatch;
    LogBatch* m_Outer;
    std::string m_Text;
    char m_Stamp[32] = {};
};
thread_local LogBatch* LogBatch::t_pBatch = nullptr;

std::atomic<bool> g_LogLines{true};

void LogLine(const char* format, ...) QM_PRINTF_LIKE(1, 2);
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
        batch->Add(text, std::min(static_cast<size_t>(n), sizeof text - 1));
        return;
    }
    if (CFileOpr* log = CFileOpr::GetInstance())
        log->FormatDailyLog("CondOrder", "ConditionOrder", "%s", text);
}

template <size_t N>
void CopyText(char (&dst)[N], const char* src, size_t srcSize) {
    const size_t n = std::min(N, srcSize);
    size_t len = strnlen(src, n);
    if (len >= N)
        len = N - 1;
    std::memcpy(dst, src, len);
    std::memset(dst + len, 0, N - len);
}

template <size_t N>
bool Terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

bool ValidDay(int32_t day) {
    if (day == 0)
        return true;
    const int y = day / 10000, m = day / 100 % 100, d = day % 100;
    return y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

bool ValidRef(const LocalOrderRef& r) {
    return Terminated(r.OrderRef) && Terminated(r.ExchangeID) && Terminated(r.OrderSysID) &&
           Terminated(r.TradeID) && Terminated(r.Account);
}

bool ValidInput(const PlatformStru_InputOrder& o) {
    return Terminated(o.BrokerID) && Terminated(o.InvestorID) && Terminated(o.InstrumentID) &&
           Terminated(o.OrderRef) && Terminated(o.UserID);
}

bool ValidRecord(const LocalParkedOrder& r) {
    return r.QMID > 0 && InRange(r.nStatus, 0, 3) && InRange(r.nSendState, 0, 2) && ValidDay(r.nTradingDay) &&
           ValidInput(r.req) && Terminated(r.ExchangeID) && Terminated(r.szResult);
}

bool ValidRecord(const LocalConditionOrder& r) {
    return r.QMID > 0 && InRange(r.nStatus, 0, 5) && InRange(r.nSendState, 0, 6) && ValidDay(r.nTradingDay) &&
           Terminated(r.InstrumentID) && Terminated(r.orderSrc.InstrumentID) && ValidRef(r.ref) &&
           Terminated(r.szResult);
}

bool ValidRecord(const LocalPLOrder& r) {
    return r.QMID > 0 && InRange(r.nStatus, 0, 8) && InRange(r.nSendState, 0, 6) && ValidDay(r.nTradingDay) &&
           Terminated(r.InstrumentID) && Terminated(r.orderSrc.InstrumentID) && ValidRef(r.ref);
}

bool ValidLegState(int32_t s) { return s == 0 || InRange(s, 3, 5); }

bool ValidRecord(const LocalPLDetail& r) {
    return r.QMID > 0 && InRange(r.nStatus, 0, 5) && ValidDay(r.nTradingDay) && Terminated(r.InstrumentID) &&
           Terminated(r.orderSrc.InstrumentID) && ValidRef(r.ref) && ValidRef(r.refGain) && ValidRef(r.refLose) &&
           ValidLegState(r.nGainLegState) && ValidLegState(r.nLoseLegState);
}

bool ValidRecord(const LocalBatchOrder& r) {
    return r.QMID > 0 && InRange(r.nSendState, 0, 2) && ValidInput(r.req);
}

// The array fits the file: offset at or after the header, count × size within the length.
bool ArrayFits(const LocalOrderDataFileArray& a, size_t recSize, int64_t fileLen) {
    if (a.nCount < 0 || a.nOffset < static_cast<int32_t>(sizeof(LocalOrderDataFileHeader)))
        return a.nCount == 0 && a.nOffset >= 0;
    return static_cast<int64_t>(a.nOffset) + static_cast<int64_t>(a.nCount) * static_cast<int64_t>(recSize) <=
           fileLen;
}

// Reads the array's records into the table (a later record replaces one of the same QMID);
// returns the highest QMID stored.
template <typename Rec>
int32_t LoadArray(const std::vector<unsigned char>& data, const LocalOrderDataFileArray& a, const char* name,
                  std::map<int, Rec>& table) {
    int32_t highest = 0;
    for (int32_t i = 0; i < a.nCount; ++i) {
        Rec rec;
        std::memcpy(&rec, data.data() + a.nOffset + static_cast<size_t>(i) * sizeof(Rec), sizeof(Rec));
        if (!ValidRecord(rec)) {
            LogLine("LoadDataFile: %s record %d skipped (QMID=%d)", name, i, rec.QMID);
            continue;
        }
        table[rec.QMID] = rec;
        highest = std::max(highest, rec.QMID);
    }
    return highest;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

template <typename Rec>
bool WriteArray(int fd, const std::map<int, Rec>& table, int32_t& pos, LocalOrderDataFileArray& a) {
    a.nCount = 0;
    a.nOffset = pos;
    a.nBytes = 0;
    for (const auto& e : table) {
        if (!WriteAll(fd, &e.second, sizeof(Rec)))
            return false;
        ++a.nCount;
        a.nBytes += static_cast<int32_t>(sizeof(Rec));
    }
    pos += a.nBytes;
    return true;
}

// "userdata/" beside the program, private to the user; empty when it cannot be made so.
std::string PrivateUserDataDir() {
    std::string dir = "userdata/";
    PrependProgramDir(dir);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return std::string();
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return std::string();
    return dir;
}

CLocalOrderService* g_pLocalOrderService = nullptr;
// The engine that subscribed at the data center; its callbacks post to it.
std::atomic<CLocalOrderService*> g_pSubscribedEngine{nullptr};

// Business ids of the engine's subscriptions, in the order they are made and removed.
const int kSubscribedBIDs[] = {BID_RspUserLogin, BID_RtnInstrumentStatus, BID_RtnDepthMarketData, BID_RtnTrade,
                               BID_RspOrderInsert, BID_ErrRtnOrderInsert, BID_RtnOrder, BID_RspOrderAction,
                               BID_ErrRtnOrderAction};

int32_t PackageBID(const char* pkg) {
    int32_t v;
    std::memcpy(&v, pkg, 4);
    return v;
}

int32_t PackageSize(const char* pkg) {
    int32_t v;
    std::memcpy(&v, pkg + 8, 4);
    return v;
}

// Copies the package to the heap and posts it to the subscribed engine.
void PostCopy(const char* pkg, wxEventType type) {
    CLocalOrderService* engine = g_pSubscribedEngine.load();
    if (!engine)
        return;
    const int32_t size = PackageSize(pkg);
    char* copy = new char[size];
    std::memcpy(copy, pkg, size);
    wxCommandEvent* evt = new wxCommandEvent(type, -1);
    evt->SetClientData(copy);
    engine->QueueEvent(evt);
}

bool Accept(const char* pkg, int32_t bid, int32_t size) {
    return pkg && PackageBID(pkg) == bid && PackageSize(pkg) == size;
}

// Takes the package copy out of the event; it is freed when the holder goes.
std::unique_ptr<char[]> TakeCopy(wxCommandEvent& evt) {
    std::unique_ptr<char[]> copy(static_cast<char*>(evt.GetClientData()));
    evt.SetClientData(nullptr);
    return copy;
}

bool IsTradingDayText(const std::string& day) {
    return day.size() == 8 && std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t NowSeconds() { return static_cast<int32_t>(qm::WallSeconds()); }

// The result text of a send: "SENT_SERVER_SUCCESS" or the text of the service's code.
template <size_t N>
void SetSendResult(char (&result)[N], int code) {
    std::string text;
    if (code == 0) {
        CfgMgr* cfg = CfgMgr::GetInstance();
        text = cfg ? cfg->GetText("SENT_SERVER_SUCCESS") : "SENT_SERVER_SUCCESS";
    } else {
        text = CFieldValueTool::ErrorCode2String(code);
    }
    CopyText(result, text.c_str(), text.size() + 1);
}

// A GBK form of a UTF-8 literal, for log lines written in the records' encoding.
std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

// Contingent conditions by price type (1 last, 2 bid, 3 ask) and comparison (1 "<=", 2 ">=",
// 3 "<", 4 ">").
const char kContingent[3][4] = {{'8', '6', '7', '5'}, {'H', 'E', 'F', 'D'}, {'C', 'A', 'B', '9'}};

bool UsablePrice(double p) { return std::isfinite(p) && !IsInvalidDouble(p); }

// A limit price that an order can carry.
bool UsableLimit(double p) { return UsablePrice(p) && p > 0; }

// The comparison of a condition order; another comparison value never fires.
bool ConditionMet(int type, double price, double trigger) {
    const bool equal = IsDoubleEqual(price, trigger);
    switch (type) {
    case 1: return equal || price < trigger;
    case 2: return equal || price > trigger;
    case 3: return !equal && price < trigger;
    case 4: return !equal && price > trigger;
    default: return false;
    }
}

double QuotePrice(const PlatformStru_DepthMarketData& q, int priceType, bool& known) {
    known = true;
    switch (priceType) {
    case 1: return q.LastPrice;
    case 2: return q.BidPrice1;
    case 3: return q.AskPrice1;
    default: known = false; return 0;
    }
}

template <size_t N, size_t M>
bool SameText(const char (&a)[N], const char (&b)[M]) {
    return std::strncmp(a, b, std::min(N, M)) == 0;
}

// Stores a new record under the next id of its counter, for the given trading day.
template <typename Rec>
int StoreNew(std::map<int, Rec>& table, int32_t& counter, Rec& rec, int32_t day) {
    ++rec.nChangeCount;
    rec.QMID = ++counter;
    rec.nTradingDay = day;
    table[rec.QMID] = rec;
    return rec.QMID;
}

// Replaces (or inserts) the record under id, one change past the stored one.
template <typename Rec>
void StoreModified(std::map<int, Rec>& table, int id, Rec& rec) {
    auto it = table.find(id);
    rec.nChangeCount = (it != table.end() ? it->second.nChangeCount : rec.nChangeCount) + 1;
    table[id] = rec;
}

} // namespace

int FillOrderRef(const PlatformStru_OrderInfo& order, LocalOrderRef& ref) {
    ref.FrontID = order.FrontID;
    ref.SessionID = order.SessionID;
    ref.OrderSubmitStatus = order.OrderSubmitStatus;
    ref.OrderStatus = order.OrderStatus;
    CopyText(ref.OrderRef, order.OrderRef, sizeof order.OrderRef);
    CopyText(ref.ExchangeID, order.ExchangeID, sizeof order.ExchangeID);
    CopyText(ref.OrderSysID, order.OrderSysID, sizeof order.OrderSysID);
    CopyText(ref.Account, order.Account, sizeof order.Account);
    return 1;
}

CLocalOrderService* CLocalOrderService::GetInstance() {
    static CLocalOrderService engine;
    if (!g_pLocalOrderService)
        g_pLocalOrderService = &engine;
    return g_pLocalOrderService;
}

CLocalOrderService::CLocalOrderService() {
    Bind(wxEVT_LOCALORDER_RSPUSERLOGIN, &CLocalOrderService::OnRspUserLogin, this);
    Bind(wxEVT_PLATFORM_INSTRUMENTSTATUS, &CLocalOrderService::OnRtnInstrumentStatus, this);
    Bind(wxEVT_LOCALORDER_DEPTHMARKET, &CLocalOrderService::OnRtnDepthMarketData, this);
    Bind(wxEVT_PLATFORM_RTNORDER, &CLocalOrderService::OnRcvOrder, this);
    Bind(wxEVT_PLATFORM_RTNTRADE, &CLocalOrderService::OnRcvTrade, this);
    Bind(wxEVT_LOCALORDER_SAVEANDSTOP, &CLocalOrderService::OnSaveAndStop, this);
}

CLocalOrderService::~CLocalOrderService() {
    CLocalOrderService* self = this;
    g_pSubscribedEngine.compare_exchange_strong(self, nullptr);
}

int CLocalOrderService::Init() {
    m_strUserID.clear();
    IPlatformSingleSvr* svc = CurrentService();
    if (svc) {
        std::string user, broker;
        svc->GetBrokerIDUserID(user, broker, 0);
        m_strUserID = user;
    }
    LoadDataFile();
    if (!svc)
        return 1;
    const std::string day = svc->GetTradingDay();
    if (IsTradingDayText(day)) {
        m_nTradingDay = std::atoi(day.c_str());
        ClearOtherDayOrders();
    } else {
        LogLine("Init: trading day \"%s\" is not a day, records kept", day.c_str());
    }
    MakeCallbackTarget();
    for (int bid : kSubscribedBIDs) {
        GuiCallBackFunc cb = bid == BID_RspUserLogin          ? &CLocalOrderService::LoginCallback
                             : bid == BID_RtnInstrumentStatus ? &CLocalOrderService::InstrumentStatusCallback
                             : bid == BID_RtnDepthMarketData  ? &CLocalOrderService::QuoteCallback
                             : bid == BID_RtnTrade            ? &CLocalOrderService::TradeCallback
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

void CLocalOrderService::OnRspUserLogin(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    int32_t errorId = 0;
    std::memcpy(&errorId, pkg.get() + 184, 4);
    if (pkg[20] == 0 || errorId != 0)
        return;
    const std::string day(pkg.get() + 28, strnlen(pkg.get() + 28, 9));
    // Only a real day that the trading service agrees with may erase records.
    IPlatformSingleSvr* svc = CurrentService();
    if (!IsTradingDayText(day) || (svc && svc->GetTradingDay() != day)) {
        LogLine("OnRspUserLogin: trading day \"%s\" ignored", day.c_str());
        return;
    }
    CCritSecGuard guard(m_Mutex);
    m_nTradingDay = std::atoi(day.c_str());
    ClearOtherDayOrders();
}

void CLocalOrderService::OnRtnDepthMarketData(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    PlatformStru_DepthMarketData quote;
    std::memcpy(static_cast<void*>(&quote), pkg.get() + offsetof(BusinessQuotPackage<PlatformStru_DepthMarketData>, Record), sizeof quote);
    CCritSecGuard guard(m_Mutex);
    DoConditionOrder(quote);
}
namespace {

using RtnOrderPackage = BusinessRtnPackage<PlatformStru_OrderInfo>;
using RtnTradePackage = BusinessRtnPackage<PlatformStru_TradeInfo>;
static_assert(sizeof(RtnOrderPackage) == 936, "order return package");
static_assert(sizeof(RtnTradePackage) == 416, "trade return package");

// The two legs of a PL detail: take-profit, then stop-loss.
struct PLLeg {
    LocalOrderRef& ref;
    int32_t& state;
    int32_t serv;
    bool lose;
};
std::array<PLLeg, 2> LegsOf(LocalPLDetail& d) {
    return {{{d.refGain, d.nGainLegState, d.bGainIsServ, false}, {d.refLose, d.nLoseLegState, d.bLoseIsServ, true}}};
}

// A condition from '5' on is held by the server.
bool IsServerCondition(char contingent) { return contingent >= '5'; }

void LogRef(const char* what, const LocalOrderRef& r) {
    LogLine("CLocalOrderService::OnRcvOrder() --> %s(RequestID[%d],OrderRef[%.13s],ExchangeID[%.9s],"
            "OrderSysID[%.21s],TradeID[%.21s],Account[%.32s])",
            what, r.RequestID, r.OrderRef, r.ExchangeID, r.OrderSysID, r.TradeID, r.Account);
}

} // namespace

void CLocalOrderService::OnRcvOrder(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    CCritSecGuard guard(m_Mutex);
    LogBatch batch;
    const int32_t bid = PackageBID(pkg.get());
    if (bid == BID_RspOrderInsert || bid == BID_ErrRtnOrderInsert) {
        if (PackageSize(pkg.get()) == sizeof(Package_RspOrderInsert)) {
            Package_RspOrderInsert p;
            std::memcpy(static_cast<void*>(&p), pkg.get(), sizeof p);
            OnOrderInsertError(bid, p.Record.RequestID, p.Record.ContingentCondition, p.RspInfo.ErrorID,
                               pkg.get() + offsetof(Package_RspOrderInsert, Record));
        }
    } else if (bid == BID_RtnOrder && PackageSize(pkg.get()) == sizeof(RtnOrderPackage)) {
        PlatformStru_OrderInfo order;
        std::memcpy(static_cast<void*>(&order), pkg.get() + offsetof(RtnOrderPackage, Record), sizeof order);
        OnOrderReturn(order);
    }
}

void CLocalOrderService::OnOrderInsertError(int bid, int requestId, char contingent, int errorId,
                                            const void* inputOrderField) {
    bool changed = false;
    for (auto& e : m_mapConditionOrder) {
        LocalConditionOrder& o = e.second;
        if (o.nStatus != 3 || o.ref.RequestID != requestId)
            continue;
        ++o.nChangeCount;
        o.nSendState = 4;
        o.nStatus = 4;
        changed = true;
        NotifyConditionChanged(o.QMID);
    }
    const bool overBand = bid == BID_RspOrderInsert && errorId == 53 && IsServerCondition(contingent);
    bool legMatched = false;
    for (auto& e : m_mapPLDetailOrder) {
        LocalPLDetail& d = e.second;
        if (d.nStatus != 1)
            continue;
        for (PLLeg& leg : LegsOf(d)) {
            if (leg.ref.RequestID != requestId)
                continue;
            legMatched = true;
            ++d.nChangeCount;
            leg.state = 4;
            changed = true;
            if (!leg.serv)
                NotifyConditionChanged(leg.ref.QMID);
            else if (overBand)
                NotifyServCondInsertFail(inputOrderField, d.QMID, leg.lose ? 2 : 1);
        }
    }
    if (!legMatched && overBand)
        NotifyServCondInsertFail(inputOrderField, 0, 0);
    for (auto& e : m_mapPLOrder) {
        LocalPLOrder& o = e.second;
        if (o.nStatus != 1 || o.ref.RequestID != requestId)
            continue;
        ++o.nChangeCount;
        o.nSendState = 4;
        o.nStatus = 8;
        changed = true;
        NotifyPLChanged(o.QMID);
    }
    if (changed)
        SaveAfterChange();
}

void CLocalOrderService::OnOrderReturn(const PlatformStru_OrderInfo& order) {
    if (!IsOwnSession(order.FrontID, order.SessionID)) {
        LogLine("CLocalOrderService::OnRcvOrder() --> HasOwner(%u,%u) == FALSE", static_cast<unsigned>(order.FrontID),
                static_cast<unsigned>(order.SessionID));
        return;
    }
    bool changed = false;
    // Details whose leg ended, completed after the scans: detail QMID -> leg QMID.
    std::map<int, int> mapChangePLDetail;
    // Replacements of resized server legs that could not be sent: (detail, stop-loss leg).
    std::vector<std::pair<int, bool>> failedReplacements;

    if (order.OrderStatus == '5') {
        // The old leg of a resize is cancelled: send its replacement and await its acceptance.
        for (auto it = m_mapWaitDelServCond.begin(); it != m_mapWaitDelServCond.end(); ++it) {
            const LocalOrderRef& old = it->second.oldRef;
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitDelServCond->it(%.32s,%.9s,%.21s)", old.Account,
                    old.ExchangeID, old.OrderSysID);
            if (!SameText(old.Account, order.Account) || !SameText(old.ExchangeID, order.ExchangeID) ||
                !SameText(old.OrderSysID, order.OrderSysID))
                continue;
            LocalServCondWait wait = it->second;
            LocalConditionOrder cond;
            std::memset(&cond, 0, sizeof cond);
            ConvertPLD2Cond(wait.orderSrc, wait.bIsLose, wait.plparam, cond);
            // Sent for the old leg's account.
            std::memcpy(cond.ref.Account, old.Account, sizeof cond.ref.Account);
            LogLine("CLocalOrderService::OnRcvOrder() --> ConvertPLD2Cond() then OrderCondition(TRUE)");
            if (wait.plparam.nOrderPriceMode == 1 && !UsableLimit(cond.orderSrc.fPrice)) {
                LogLine("CLocalOrderService::OnRcvOrder() --> no limit price, replacement not sent");
                failedReplacements.emplace_back(wait.nPosiPLNum, wait.bIsLose != 0);
            } else {
                OrderCondition(cond, true);
                wait.newCondRef = cond.ref;
                if (cond.nSendState == 2) {
                    failedReplacements.emplace_back(wait.nPosiPLNum, wait.bIsLose != 0);
                } else {
                    LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitNewServCond->insert(%ld)", it->first);
                    m_mapWaitNewServCond[it->first] = wait;
                }
            }
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitDelServCond->erase(%ld)", it->first);
            m_mapWaitDelServCond.erase(it);
            NotifyPLDetailChanged(-1, -1);
            break;
        }
    }

    if (order.OrderStatus == 'b') {
        for (auto it = m_mapWaitNewServCond.begin(); it != m_mapWaitNewServCond.end(); ++it) {
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitNewServCond->it.newCondRef.RequestID(%d)",
                    it->second.newCondRef.RequestID);
            if (it->second.newCondRef.RequestID != order.RequestID)
                continue;
            const LocalServCondWait& w = it->second;
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitNewServCond->it.nPosiPLNum[%d],bIsLose[%d]",
                    w.nPosiPLNum, w.bIsLose);
            auto itPLD = m_mapPLDetailOrder.find(w.nPosiPLNum);
            if (itPLD != m_mapPLDetailOrder.end()) {
                LocalPLDetail& d = itPLD->second;
                LocalOrderRef& ref = w.bIsLose ? d.refLose : d.refGain;
                FillOrderRef(order, ref);
                LogRef(w.bIsLose ? "m_mapPLDetailOrder->itPLD->second.refLose"
                                 : "m_mapPLDetailOrder->itPLD->second.refGain",
                       ref);
                ++d.nChangeCount;
                changed = true;
            }
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapWaitNewServCond->erase(%ld)", it->first);
            m_mapWaitNewServCond.erase(it);
            NotifyPLDetailChanged(-1, -1);
            break;
        }
    }

    for (auto& e : m_mapConditionOrder) {
        LocalConditionOrder& o = e.second;
        LogLine("CLocalOrderService::OnRcvOrder() --> m_mapConditionOrder->it.ref.RequestID(%d)", o.ref.RequestID);
        if (o.nStatus == 0 || o.nStatus == 2 || o.nStatus == 4 || o.nStatus == 5 ||
            o.ref.RequestID != order.RequestID)
            continue;
        FillOrderRef(order, o.ref);
        LogRef("m_mapConditionOrder->it.ref", o.ref);
        switch (order.OrderStatus) {
        case '0':
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapConditionOrder->it conReqDealClose,conCondCompleted");
            o.nSendState = 6;
            o.nStatus = 5;
            if (o.bIsPLLeg == 1)
                mapChangePLDetail[o.nPLDetailNum] = o.QMID;
            break;
        case '1':
        case '3':
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapConditionOrder->it conReqEntrustOk,conCondConfirm");
            o.nSendState = 3;
            o.nStatus = 3;
            break;
        case '5':
            LogLine("CLocalOrderService::OnRcvOrder() --> m_mapConditionOrder->it conReqEntrustFail,conCondCancel");
            o.nSendState = 4;
            o.nStatus = 4;
            break;
        default: continue;
        }
        ++o.nChangeCount;
        o.nChangeTime = NowSeconds();
        changed = true;
        NotifyConditionChanged(o.QMID);
        if (o.nPLDetailNum > 0)
            NotifyPLDetailChanged(o.nPLDetailNum, 0);
    }

    for (auto& e : m_mapPLDetailOrder) {
        LocalPLDetail& d = e.second;
        for (PLLeg& leg : LegsOf(d)) {
            if (leg.lose)
                LogLine("CLocalOrderService::OnRcvOrder() --> m_mapPLDetailOrder->it(bLoseIsServ[%d],"
                        "refLose.RequestID[%d],refLose.OrderStatus[%c])",
                        leg.serv, leg.ref.RequestID, leg.ref.OrderStatus);
            else
                LogLine("CLocalOrderService::OnRcvOrder() --> m_mapPLDetailOrder->it[bGainIsServ[%d],"
                        "refGain.RequestID[%d],refGain.OrderStatus[%c])",
                        leg.serv, leg.ref.RequestID, leg.ref.OrderStatus);
            if (!leg.serv || leg.ref.RequestID != order.RequestID || leg.ref.OrderStatus == 'c')
                continue;
            FillOrderRef(order, leg.ref);
            LogRef(leg.lose ? "m_mapPLDetailOrder->it.refLose" : "m_mapPLDetailOrder->it.refGain", leg.ref);
            if (order.OrderStatus == '5') {
                ++d.nChangeCount;
                leg.state = 5;
                mapChangePLDetail[d.QMID] = leg.ref.QMID;
            } else if (order.OrderStatus == 'b') {
                if (order.OrderSubmitStatus == '0') {
                    ++d.nChangeCount;
                    leg.state = 3;
                }
            } else if (order.OrderStatus == 'c') {
                if (leg.lose)
                    LogLine("CLocalOrderService::OnRcvOrder() --> ServerConditionOrder Has Touched "
                            "(tPLDOrder.QMID[%ld],tPLDOrder.refLose.QMID[%d]) to mapChangePLDetail",
                            static_cast<long>(d.QMID), leg.ref.QMID);
                else
                    LogLine("CLocalOrderService::OnRcvOrder() --> ServerConditionOrder Has Touched "
                            "[tPLDOrder.QMID[%ld],tPLDOrder.refGain.QMID[%d]) to mapChangePLDetail",
                            static_cast<long>(d.QMID), leg.ref.QMID);
                mapChangePLDetail[d.QMID] = leg.ref.QMID;
            }
            changed = true;
            NotifyPLDetailChanged(d.QMID, -1);
        }
    }

    for (const auto& c : mapChangePLDetail) {
        auto it = m_mapPLDetailOrder.find(c.first);
        if (it == m_mapPLDetailOrder.end())
            continue;
        LocalPLDetail& d = it->second;
        LogLine("CLocalOrderService::OnRcvOrder() --> mapChangePLDetail to m_mapPLDetailOrder "
                "OrderPLDetailDelete(QMID[%d])",
                d.QMID);
        ++d.nChangeCount;
        d.nStatus = 5;
        changed = true;
        NotifyPLDetailChanged(d.QMID, d.nPLNum);
        NotifyPLChanged(d.QMID);
    }
    for (const auto& f : failedReplacements) {
        auto it = m_mapPLDetailOrder.find(f.first);
        if (it == m_mapPLDetailOrder.end())
            continue;
        (f.second ? it->second.nLoseLegState : it->second.nGainLegState) = 4;
        ++it->second.nChangeCount;
        changed = true;
        NotifyPLDetailChanged(it->first, it->second.nPLNum);
    }

    for (auto& e : m_mapPLOrder) {
        LocalPLOrder& o = e.second;
        LogLine("CLocalOrderService::OnRcvOrder() --> m_mapPLOrder->tPLOrder.ref.RequestID[%d]", o.ref.RequestID);
        if ((o.nStatus != 1 && o.nStatus != 3 && o.nStatus != 4) || o.ref.RequestID != order.RequestID)
            continue;
        FillOrderRef(order, o.ref);
        LogRef("m_mapPLDetailOrder->it.ref", o.ref);
        switch (order.OrderStatus) {
        case '0': o.nStatus = 5; o.nSendState = 6; break;
        case '1': o.nStatus = 4; o.nSendState = 3; break;
        case '3': o.nStatus = 3; o.nSendState = 3; break;
        case '5': {
            const int status = o.nStatus == 3 ? 6 : o.nStatus == 4 ? 7 : 8;
            o.nSendState = 4;
            LogLine("CLocalOrderService::OnRcvOrder() --> OrderPLDelete(%d)", o.QMID);
            // Counted once here and once more by the status change, as that change does.
            ++o.nChangeCount;
            o.nStatus = status;
            break;
        }
        default: continue;
        }
        ++o.nChangeCount;
        changed = true;
        NotifyPLChanged(o.QMID);
    }
    if (changed)
        SaveAfterChange();
}

int CLocalOrderService::ConvertPLD2Cond(const LocalOrderSource& src, int bIsLose, const LocalPLParam& param,
                                        LocalConditionOrder& cond) {
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    if (IPlatformSingleSvr* svc = CurrentService())
        svc->GetQuotInfo(std::string(src.InstrumentID, strnlen(src.InstrumentID, sizeof src.InstrumentID)), quote);
    cond.orderSrc = src;
    const bool buy = src.bIsBuy != 0;
    const double p = src.fPrice;
    cond.nPriceType = param.nTriggerPriceType == 1 ? 1 : buy ? 3 : 2;
    if (buy) {
        cond.nConditionType = bIsLose ? 2 : 1;
        cond.fConditionPrice = bIsLose ? p + param.fStopLoseOffset : p - param.fStopGainOffset;
    } else {
        cond.nConditionType = bIsLose ? 1 : 2;
        cond.fConditionPrice = bIsLose ? p - param.fStopLoseOffset : p + param.fStopGainOffset;
    }
    if (param.nOrderPriceMode == 1)
        cond.orderSrc.fPrice = buy ? quote.UpperLimitPrice : quote.LowerLimitPrice;
    else
        cond.orderSrc.fPrice = buy ? cond.fConditionPrice + param.fOrderPriceOffset
                                   : cond.fConditionPrice - param.fOrderPriceOffset;
    return 1;
}

void CLocalOrderService::OnRcvTrade(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg || PackageBID(pkg.get()) != BID_RtnTrade || PackageSize(pkg.get()) != sizeof(RtnTradePackage))
        return;
    PlatformStru_TradeInfo trade;
    std::memcpy(static_cast<void*>(&trade), pkg.get() + offsetof(RtnTradePackage, Record), sizeof trade);
    CCritSecGuard guard(m_Mutex);
    LogBatch batch;
    OnTrade(trade);
}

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

void CLocalOrderService::CheckWaitServCondTimeout() {
    CCritSecGuard guard(m_Mutex);
    const uint32_t now = GetTickCount();
    for (auto* waits : {&m_mapWaitDelServCond, &m_mapWaitNewServCond}) {
        for (auto it = waits->begin(); it != waits->end();) {
            if (static_cast<uint32_t>(now - it->second.nTick) > kServCondWaitMs)
                it = waits->erase(it);
            else
                ++it;
        }
    }
}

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

int CLocalOrderService::OrderParkedAdd(LocalParkedOrder& order) {
    order.QMID = ++m_Counters.nParkedID;
    order.nTradingDay = m_nTradingDay;
    order.nCreateTime = NowSeconds();
    m_mapParkedOrder[order.QMID] = order;
    SaveAfterChange();
    return order.QMID;
}

int CLocalOrderService::OrderParkedModify(int id, const LocalParkedOrder& order) {
    m_mapParkedOrder[id] = order;
    SaveAfterChange();
    return 1;
}

int CLocalOrderService::OrderParkedDelete(int id) {
    auto it = m_mapParkedOrder.find(id);
    if (it == m_mapParkedOrder.end())
        return 0;
    it->second.nStatus = 2;
    it->second.nChangeTime = NowSeconds();
    SaveAfterChange();
    return 1;
}

int CLocalOrderService::OrderParkedRunNow(int id) {
    auto it = m_mapParkedOrder.find(id);
    if (it == m_mapParkedOrder.end() || it->second.nStatus != 1)
        return 0;
    LocalParkedOrder copy = it->second;
    SendParkedOrder(copy);
    m_mapParkedOrder[id] = copy;
    SaveAfterChange();
    return 1;
}

void CLocalOrderService::SendParkedOrder(LocalParkedOrder& order) {
    PlatformStru_InputOrder req = order.req;
    const int code = InsertOrderByAccount(req);
    order.RequestID = req.RequestID;
    order.nStatus = 3;
    order.nSendState = code == 0 ? 1 : 2;
    SetSendResult(order.szResult, code);
    LogLine("SendParkedOrder: QMID=%d InstrumentID=%.64s RequestID=%d code=%d", order.QMID,
            order.req.InstrumentID, order.RequestID, code);
    NotifyParkedChanged(order.QMID);
}

int CLocalOrderService::OrderBatchAdd(LocalBatchOrder& order) {
    order.QMID = ++m_Counters.nBatchID;
    m_mapBatchOrder[order.QMID] = order;
    SaveAfterChange();
    return order.QMID;
}

void CLocalOrderService::OnRtnInstrumentStatus(wxCommandEvent& evt) {
    std::unique_ptr<char[]> pkg = TakeCopy(evt);
    if (!pkg)
        return;
    const std::string exchange(pkg.get() + 20, strnlen(pkg.get() + 20, 9));
    const char status = pkg[100];
    {
        CCritSecGuard guard(m_Mutex);
        auto it = m_mapExchangeStatus.find(exchange);
        if (it != m_mapExchangeStatus.end() && it->second == status)
            return;
        m_mapExchangeStatus[exchange] = status;
    }
    if ((status != '2' && status != '3') || exchange.empty())
        return;
    CCritSecGuard guard(m_Mutex);
    bool sent = false;
    for (auto& e : m_mapParkedOrder) {
        LocalParkedOrder& o = e.second;
        if (!o.bAutoSend || o.nStatus != 1 || strnlen(o.ExchangeID, sizeof o.ExchangeID) != exchange.size() ||
            std::memcmp(o.ExchangeID, exchange.data(), exchange.size()) != 0)
            continue;
        LocalParkedOrder copy = o;
        SendParkedOrder(copy);
        o = copy;
        sent = true;
    }
    if (sent)
        SaveAfterChange();
}

void CLocalOrderService::NotifyServCondInsertFail(const void* inputOrderField, int detailId, int leg) {
    const char* field = static_cast<const char*>(inputOrderField);
    for (wxEvtHandler* listener : m_setListeners) {
        if (!listener)
            continue;
        if (leg == 1 || leg == 2) {
            wxCommandEvent* evt = new wxCommandEvent(wxEVT_LOCALORDER_SERVCOND_FAIL, 0);
            evt->SetString(wxString::FromAscii(field + 24, strnlen(field + 24, 31)));
            evt->SetInt(detailId);
            evt->SetExtraLong(leg);
            listener->QueueEvent(evt);
        } else if (leg == 0) {
            wxWindow* win = dynamic_cast<wxWindow*>(listener);
            if (!win || win->GetId() != kConditionPageID)
                continue;
            char* copy = new char[272];
            std::memcpy(copy, field, 272);
            wxCommandEvent* evt = new wxCommandEvent(wxEVT_LOCALORDER_SERVCOND_FAIL, 0);
            evt->SetClientData(copy);
            listener->QueueEvent(evt);
        }
    }
}

IPlatformSingleSvr* CLocalOrderService::CurrentService() {
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetCurrentSvr() : nullptr;
}

void CLocalOrderService::SetUserAndTradingDay(const std::string& userId, int tradingDay) {
    m_strUserID = userId;
    m_nTradingDay = tradingDay;
}

void CLocalOrderService::SetSaveFailBox(std::function<void(const std::string&, const std::string&)> box) {
    m_SaveFailBox = std::move(box);
}

std::string CLocalOrderService::DataFilePath() {
    std::string day;
    if (IPlatformSingleSvr* svc = CurrentService())
        day = svc->GetTradingDay();
    else if (m_nTradingDay > 0)
        day = std::to_string(m_nTradingDay);
    if (day.size() != 8 || !std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string();
    std::string path = "userdata/";
    PrependProgramDir(path);
    return path + SessionFileNameOf(m_strUserID) + "_" + day + ".Dat";
}

int CLocalOrderService::LoadDataFile() {
    const std::string path = DataFilePath();
    if (path.empty())
        return 0;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022) != 0 ||
        st.st_size > kMaxDataFileBytes) {
        LogLine("LoadDataFile: %s refused (owner, rights or size)", path.c_str());
        close(fd);
        return 0;
    }
    std::vector<unsigned char> data(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    data.resize(got);
    if (data.empty())
        return 0; // left by a save of empty tables
    LocalOrderDataFileHeader h;
    const int64_t len = static_cast<int64_t>(data.size());
    if (data.size() < sizeof h) {
        LogLine("LoadDataFile: %s shorter than its header, ignored", path.c_str());
        return 0;
    }
    std::memcpy(&h, data.data(), sizeof h);
    if (!ArrayFits(h.Parked, sizeof(LocalParkedOrder), len) ||
        !ArrayFits(h.Condition, sizeof(LocalConditionOrder), len) || !ArrayFits(h.PL, sizeof(LocalPLOrder), len) ||
        !ArrayFits(h.PLDetail, sizeof(LocalPLDetail), len) || !ArrayFits(h.Batch, sizeof(LocalBatchOrder), len)) {
        LogLine("LoadDataFile: %s counts or offsets do not fit the file, ignored", path.c_str());
        return 0;
    }
    // Counters never go back: ids handed out in this process stay unique.
    const int32_t parked = LoadArray(data, h.Parked, "parked", m_mapParkedOrder);
    const int32_t cond = LoadArray(data, h.Condition, "condition", m_mapConditionOrder);
    const int32_t pl = LoadArray(data, h.PL, "PL", m_mapPLOrder);
    const int32_t detail = LoadArray(data, h.PLDetail, "PL detail", m_mapPLDetailOrder);
    const int32_t batch = LoadArray(data, h.Batch, "batch", m_mapBatchOrder);
    m_Counters.nBatchNumID = std::max(m_Counters.nBatchNumID, h.nBatchNumID);
    m_Counters.nBatchID = std::max({m_Counters.nBatchID, h.nBatchID, batch});
    m_Counters.nParkedID = std::max({m_Counters.nParkedID, h.nParkedID, parked});
    m_Counters.nConditionID = std::max({m_Counters.nConditionID, h.nConditionID, cond});
    m_Counters.nPLID = std::max({m_Counters.nPLID, h.nPLID, pl});
    m_Counters.nPLDetailID = std::max({m_Counters.nPLDetailID, h.nPLDetailID, detail});
    if (IPlatformSingleSvr* svc = CurrentService()) {
        if (h.nRequestID > svc->GetRequestID())
            svc->SetRequestID(h.nRequestID);
    }
    LogLine("LoadDataFile: %s parked=%d condition=%d PL=%d PLDetail=%d batch=%d", path.c_str(), h.Parked.nCount,
            h.Condition.nCount, h.PL.nCount, h.PLDetail.nCount, h.Batch.nCount);
    return 1;
}

int CLocalOrderService::SaveDataFile() { return SaveDataFileImpl(true); }

void CLocalOrderService::SaveAfterChange() { SaveDataFileImpl(false); }

int CLocalOrderService::SaveDataFileImpl(bool showFailure) {
    const std::string path = DataFilePath();
    const std::string dir = PrivateUserDataDir();
    if (path.empty() || dir.empty()) {
        LogLine("SaveDataFile: no file name or no private \"userdata\" folder");
        if (showFailure)
            ShowSaveFail();
        return 0;
    }
    // Written beside the file and renamed over it, so a failure keeps the old file.
    const std::string tmp = path + ".tmp";
    unlink(tmp.c_str());
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogLine("SaveDataFile: %s cannot be created (errno %d)", tmp.c_str(), errno);
        if (showFailure)
            ShowSaveFail();
        return 0;
    }
    bool ok = fchmod(fd, 0600) == 0;
    bool empty = false;
    {
        CCritSecGuard guard(m_Mutex);
        empty = m_mapParkedOrder.empty() && m_mapConditionOrder.empty() && m_mapPLOrder.empty() &&
                m_mapPLDetailOrder.empty() && m_mapBatchOrder.empty();
        if (!empty) {
            LocalOrderDataFileHeader h;
            std::memset(&h, 0, sizeof h);
            if (IPlatformSingleSvr* svc = CurrentService())
                h.nRequestID = svc->GetRequestID();
            h.nBatchNumID = m_Counters.nBatchNumID;
            h.nBatchID = m_Counters.nBatchID;
            h.nParkedID = m_Counters.nParkedID;
            h.nConditionID = m_Counters.nConditionID;
            h.nPLID = m_Counters.nPLID;
            h.nPLDetailID = m_Counters.nPLDetailID;
            int32_t pos = static_cast<int32_t>(sizeof h);
            ok = ok && WriteAll(fd, &h, sizeof h);
            ok = ok && WriteArray(fd, m_mapParkedOrder, pos, h.Parked);
            ok = ok && WriteArray(fd, m_mapConditionOrder, pos, h.Condition);
            ok = ok && WriteArray(fd, m_mapPLOrder, pos, h.PL);
            ok = ok && WriteArray(fd, m_mapPLDetailOrder, pos, h.PLDetail);
            ok = ok && WriteArray(fd, m_mapBatchOrder, pos, h.Batch);
            ok = ok && pwrite(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
        }
    }
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        LogLine("SaveDataFile: %s not written (errno %d), the old file kept", path.c_str(), errno);
        unlink(tmp.c_str());
        if (showFailure)
            ShowSaveFail();
        return 0;
    }
    return empty ? 0 : 1;
}

void CLocalOrderService::ShowSaveFail() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string text = cfg ? cfg->GetText("SaveFail_DataFile_MESSAGE") : "SaveFail_DataFile_MESSAGE";
    const std::string title = cfg ? cfg->GetText("SaveFail_Title") : "SaveFail_Title";
    if (m_SaveFailBox) {
        m_SaveFailBox(text, title);
        return;
    }
    wxMessageBox(qm::GbkToWx(text), qm::GbkToWx(title), wxOK | wxICON_ERROR);
}

int CLocalOrderService::ClearOtherDayOrders() {
    auto clear = [this](auto& table) {
        for (auto it = table.begin(); it != table.end();) {
            if (it->second.nTradingDay != m_nTradingDay)
                it = table.erase(it);
            else
                ++it;
        }
    };
    clear(m_mapParkedOrder);
    clear(m_mapConditionOrder);
    clear(m_mapPLOrder);
    clear(m_mapPLDetailOrder);
    NotifyParkedChanged(-1);
    NotifyConditionChanged(-1);
    NotifyPLChanged(-1);
    NotifyPLDetailChanged(-1, -1);
    return 1;
}

void CLocalOrderService::AddListener(wxEvtHandler* listener) {
    if (listener)
        m_setListeners.insert(listener);
}

void CLocalOrderService::RemoveListener(wxEvtHandler* listener) { m_setListeners.erase(listener); }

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
void CLocalOrderService::NotifyPLDetailChanged(int id, int second) {
    Notify(wxEVT_LOCALORDER_PLDETAIL_CHANGED, id, second);
}

int CLocalOrderService::OrderConditionAdd(LocalConditionOrder& order) {
    order.nCreateTime = NowSeconds();
    StoreNew(m_mapConditionOrder, m_Counters.nConditionID, order, m_nTradingDay);
    SaveAfterChange();
    NotifyConditionChanged(order.QMID);
    return order.QMID;
}

int CLocalOrderService::OrderConditionModify(int id, LocalConditionOrder& order) {
    StoreModified(m_mapConditionOrder, id, order);
    SaveAfterChange();
    NotifyConditionChanged(id);
    return 1;
}

int CLocalOrderService::OrderConditionSetStatus(int id, int status, bool notify) {
    auto it = m_mapConditionOrder.find(id);
    if (it == m_mapConditionOrder.end())
        return 0;
    LocalConditionOrder& o = it->second;
    if (status == 2 && o.nStatus != 0 && o.nStatus != 1)
        return 0;
    o.nStatus = status;
    o.nChangeTime = NowSeconds();
    ++o.nChangeCount;
    SaveAfterChange();
    if (notify)
        NotifyConditionChanged(id);
    return 1;
}

int CLocalOrderService::OrderConditionRunNow(int id) {
    auto it = m_mapConditionOrder.find(id);
    if (it == m_mapConditionOrder.end() || it->second.nStatus != 1)
        return 0;
    // On the stored record, so that its reference keeps the request id of the send.
    OrderCondition(it->second, false);
    OrderConditionSetStatus(id, 3, false);
    return 1;
}

void CLocalOrderService::OrderCondition(LocalConditionOrder& order, bool server) {
    LogLine("CLocalOrderService::OrderCondition()");
    PlatformStru_InputOrder req;
    std::memset(&req, 0, sizeof req);
    if (server)
        MakeServCondInputOrder(order, req);
    else
        MakeInputOrder(order, req);
    // The account picks the service in multi-account mode: the reference's, else the current one.
    std::string account(order.ref.Account, strnlen(order.ref.Account, sizeof order.ref.Account));
    if (account.empty()) {
        if (IPlatformSingleSvr* svc = CurrentService())
            account = svc->GetUserID();
    }
    CopyText(req.InvestorID, account.c_str(), account.size() + 1);
    std::memset(InputOrderAccount(req), 0, kInputOrderAccountSize);
    std::memcpy(InputOrderAccount(req), account.data(), std::min(account.size(), kInputOrderAccountSize - 1));
    const int code = InsertOrderByAccount(req);
    order.ref.RequestID = req.RequestID;
    order.nStatus = 3;
    order.nSendState = code == 0 ? 1 : 2;
    SetSendResult(order.szResult, code);
    LogLine("OrderCondition: QMID=%d InstrumentID=%.64s RequestID=%d server=%d code=%d", order.QMID,
            order.orderSrc.InstrumentID, order.ref.RequestID, server ? 1 : 0, code);
}

void CLocalOrderService::MakeInputOrder(const LocalConditionOrder& order, PlatformStru_InputOrder& input) {
    OrderInsertParam p;
    std::memset(&p, 0, sizeof p);
    CopyText(p.InstrumentID, order.orderSrc.InstrumentID, sizeof order.orderSrc.InstrumentID);
    p.Buy = order.orderSrc.bIsBuy;
    p.OffsetChoice = order.orderSrc.nOffsetKind;
    p.Volume = order.orderSrc.nVolume;
    p.LimitPrice = order.orderSrc.fPrice;
    p.TriggerPrice = 0;
    p.HedgeChoice = order.orderSrc.nHedgeStatus;
    p.Market = order.orderSrc.bIsMarket;
    p.Mark = 0;
    p.MinVolume = 1;
    p.Swap = 0;
    BuildInputOrderField(p, input, 1);
}

int CLocalOrderService::MakeServCondInputOrder(const LocalConditionOrder& order, PlatformStru_InputOrder& input) {
    MakeInputOrder(order, input);
    input.StopPrice = order.fConditionPrice;
    if (InRange(order.nPriceType, 1, 3) && InRange(order.nConditionType, 1, 4))
        input.ContingentCondition = kContingent[order.nPriceType - 1][order.nConditionType - 1];
    return 1;
}

int CLocalOrderService::ConvertServCondToLocalCond(LocalConditionOrder& order, const PlatformStru_OrderInfo& server) {
    int priceType = 0, conditionType = 0;
    for (int p = 0; p < 3 && !priceType; ++p)
        for (int c = 0; c < 4; ++c)
            if (kContingent[p][c] == server.ContingentCondition) {
                priceType = p + 1;
                conditionType = c + 1;
                break;
            }
    if (!priceType)
        return 0;
    order.nPriceType = priceType;
    order.nConditionType = conditionType;
    order.fConditionPrice = server.StopPrice;
    order.nStatus = 1;
    order.nCreateTime = NowSeconds();
    CopyText(order.InstrumentID, server.InstrumentID, std::min<size_t>(sizeof server.InstrumentID, 63));
    CopyText(order.orderSrc.InstrumentID, server.InstrumentID, std::min<size_t>(sizeof server.InstrumentID, 63));
    order.orderSrc.nSourceKind = 1;
    switch (server.CombOffsetFlag[0]) {
    case '0': order.orderSrc.nOffsetKind = 0; break;
    case '3': order.orderSrc.nOffsetKind = 1; break;
    case '1': order.orderSrc.nOffsetKind = 2; break;
    default: order.orderSrc.nOffsetKind = -1; break;
    }
    order.orderSrc.bIsBuy = server.Direction == '0';
    order.orderSrc.bIsMarket = server.OrderPriceType == '1';
    order.orderSrc.fPrice = server.LimitPrice;
    order.orderSrc.nVolume = server.VolumeTotalOriginal;
    order.orderSrc.nHedgeStatus = server.CombHedgeFlag[0] - '1';
    return 1;
}

void CLocalOrderService::LogConditionTouched(const LocalConditionOrder& order,
                                             const PlatformStru_DepthMarketData& quote, double price) {
    static const std::string kBuy = Gbk("买入"), kSell = Gbk("卖出");
    static const std::string kOpen = Gbk("开仓"), kCloseToday = Gbk("平今"), kClose = Gbk("平仓");
    static const std::string kPriceTypes[3] = {Gbk("最新价"), Gbk("买一价"), Gbk("卖一价")};
    static const char* const kCompare[4] = {"<=", ">=", "<", ">"};
    static const std::string kUserFormat =
        Gbk("条件单行情触发，编号[%d], 合约[%s]，方向[%s]，开平[%s], 触发价格[%0.3f]，触发类型[%s]，比较方式[%s]，"
            "行情触发价格[%0.3f], 最新价[%0.3f], 买一价[%0.3f], 卖一价[%0.3f]\n");
    static const std::string kLogFormat =
        Gbk("Local Condition Order Has Touched, QMID[%d], 合约[%s]，方向[%s]，开平[%s], 触发价格[%0.3f]，"
            "触发类型[%s]，比较方式[%s]，行情触发价格[%0.3f], 最新价[%0.3f], 买一价[%0.3f], 卖一价[%0.3f]\n");
    const std::string instrument(order.orderSrc.InstrumentID,
                                 strnlen(order.orderSrc.InstrumentID, sizeof order.orderSrc.InstrumentID));
    const std::string& direction = order.orderSrc.bIsBuy ? kBuy : kSell;
    const std::string& offset = order.orderSrc.nOffsetKind == 0   ? kOpen
                                : order.orderSrc.nOffsetKind == 1 ? kCloseToday
                                                                  : kClose;
    const char* priceType = InRange(order.nPriceType, 1, 3) ? kPriceTypes[order.nPriceType - 1].c_str() : "";
    const char* compare = InRange(order.nConditionType, 1, 4) ? kCompare[order.nConditionType - 1] : "";
    // After the lines of the pass so far, in order.
    if (LogBatch* batch = LogBatch::Current())
        batch->Flush();
    if (!g_LogLines.load(std::memory_order_relaxed))
        return;
    char line[2048];
    for (int pass = 0; pass < 2; ++pass) {
        const std::string& format = pass == 0 ? kUserFormat : kLogFormat;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(line, sizeof line, format.c_str(), order.QMID, instrument.c_str(), direction.c_str(),
                      offset.c_str(), order.fConditionPrice, priceType, compare, price, quote.LastPrice,
                      quote.BidPrice1, quote.AskPrice1);
#pragma GCC diagnostic pop
        if (CFileOpr* log = CFileOpr::GetInstance()) {
            if (pass == 0)
                log->FormatDailyLogEx(true, "UserOper", "UserOperate", "%s", line);
            else
                log->FormatDailyLog("CondOrder", "ConditionOrder", "%s", line);
        }
    }
}

void CLocalOrderService::DoConditionOrder(const PlatformStru_DepthMarketData& quote) {
    LogBatch batch;
    // Step 1: trailing stop of PL details.
    const double last = quote.LastPrice;
    if (UsablePrice(last)) {
        for (auto& e : m_mapPLDetailOrder) {
            LocalPLDetail& d = e.second;
            if (!d.plparam.bDynamicStopLose || d.nStatus != 1 || !SameText(d.orderSrc.InstrumentID, quote.InstrumentID) ||
                IsDoubleEqual(last, d.fExtremePrice))
                continue;
            const bool selling = !d.orderSrc.bIsBuy;
            if (selling ? !(d.fExtremePrice < last) : !(d.fExtremePrice > last))
                continue;
            const double sign = selling ? -1.0 : 1.0;
            d.fExtremePrice = last;
            d.fStopLoseTriggerPrice = last + sign * d.plparam.fStopLoseOffset;
            if (d.plparam.nOrderPriceMode == 2)
                d.fStopLoseOrderPrice = d.fStopLoseTriggerPrice + sign * d.plparam.fOrderPriceOffset;
            auto leg = m_mapConditionOrder.find(d.refLose.QMID);
            if (leg != m_mapConditionOrder.end() && d.refLose.QMID != 0) {
                leg->second.fConditionPrice = last + sign * d.plparam.fStopLoseOffset;
                if (d.plparam.nOrderPriceMode == 2)
                    leg->second.orderSrc.fPrice = leg->second.fConditionPrice + sign * d.plparam.fOrderPriceOffset;
            }
            NotifyPLDetailChanged(d.QMID, d.nPLNum);
        }
    }

    // Step 2: evaluation.
    std::map<int, int> mapChangePLDetail;
    bool fired = false;
    if (!m_mapConditionOrder.empty())
        LogLine("CLocalOrderService::DoConditionOrder() --> DepthMarket(InstrumentID[%.64s],ExchangeID[%.9s],"
                "LastPrice[%g],BidPrice1[%g],AskPrice1[%g])",
                quote.InstrumentID, quote.ExchangeID, quote.LastPrice, quote.BidPrice1, quote.AskPrice1);
    for (auto& e : m_mapConditionOrder) {
        LocalConditionOrder& o = e.second;
        if (o.nStatus != 1)
            continue;
        LogLine("CLocalOrderService::DoConditionOrder() --> m_mapConditionOrder.it(conCondActive)(orderSrc."
                "InstrumentID[%.64s], cond.nPriceType[%d], cond.nConditionType[%d], cond.fConditionPrice[%g])",
                o.orderSrc.InstrumentID, o.nPriceType, o.nConditionType, o.fConditionPrice);
        if (!SameText(o.orderSrc.InstrumentID, quote.InstrumentID))
            continue;
        bool known = false;
        const double price = QuotePrice(quote, o.nPriceType, known);
        if (!known || !UsablePrice(price) || !ConditionMet(o.nConditionType, price, o.fConditionPrice))
            continue;
        LogConditionTouched(o, quote, price);
        if (o.bIsPLLeg == 1)
            TakeLegLimitPrice(o, quote);
        OrderCondition(o, false);
        ++o.nChangeCount;
        o.nStatus = 3;
        fired = true;
        NotifyConditionChanged(o.QMID);
        if (o.nPLDetailNum > 0)
            NotifyPLDetailChanged(o.nPLDetailNum, 0);
        if (o.bIsPLLeg == 1)
            mapChangePLDetail.emplace(o.nPLDetailNum, o.QMID);
    }

    // Step 3: the partner of each fired PL leg.
    for (const auto& change : mapChangePLDetail) {
        LogLine("CLocalOrderService::DoConditionOrder() --> mapChangePLDetail.it(first[%d], second[%d])", change.first,
                change.second);
        auto pos = m_mapPLDetailOrder.find(change.first);
        if (pos == m_mapPLDetailOrder.end())
            continue;
        LocalPLDetail& d = pos->second;
        const int partner = d.refGain.QMID == change.second ? d.refLose.QMID : d.refGain.QMID;
        LogLine("CLocalOrderService::DoConditionOrder() --> m_mapPLDetailOrder.itPos(refGain.QMID[%d], "
                "refLose.QMID[%d],nNum[%d])",
                d.refGain.QMID, d.refLose.QMID, partner);
        auto leg = m_mapConditionOrder.find(partner);
        if (leg != m_mapConditionOrder.end() && leg->second.bIsPLLeg == 1) {
            LogLine("CLocalOrderService::DoConditionOrder() --> OrderConditionDeletes(nNum[%d], conCondDelete, TRUE)",
                    partner);
            LocalConditionOrder& p = leg->second;
            if (p.nStatus == 0 || p.nStatus == 1) {
                p.nStatus = 2;
                p.nChangeTime = NowSeconds();
                ++p.nChangeCount;
                NotifyConditionChanged(partner);
            }
        }
        LogLine("CLocalOrderService::DoConditionOrder() --> OrderPLDetailDelete(tPosOrder.QMID[%d], "
                "conPLDetailConfirm)",
                change.first);
        ++d.nChangeCount;
        d.nStatus = 3;
        NotifyPLChanged(d.QMID);
    }
    // Saved after every send, so a restart never sends a fired order again.
    if (fired)
        SaveAfterChange();
}

// ---- Profit-and-loss orders and details ----

namespace {

// Trigger price and comparison of a leg from its basis: a buying leg takes profit below and
// stops loss above, a selling leg the other way round.
void LegTrigger(bool buy, bool lose, double basis, const LocalPLParam& p, double& trigger, int& compare) {
    if (lose) {
        trigger = buy ? basis + p.fStopLoseOffset : basis - p.fStopLoseOffset;
        compare = buy ? 2 : 1;
    } else {
        trigger = buy ? basis - p.fStopGainOffset : basis + p.fStopGainOffset;
        compare = buy ? 1 : 2;
    }
}

int LegPriceType(int triggerPriceType, bool buy) {
    if (triggerPriceType == 1)
        return 1;
    if (triggerPriceType == 2)
        return buy ? 3 : 2;
    return triggerPriceType - 1;
}

double LimitPriceFor(bool buy, const PlatformStru_DepthMarketData& q) {
    return buy ? q.UpperLimitPrice : q.LowerLimitPrice;
}

double LegOrderPrice(bool buy, double trigger, const LocalPLParam& p, const PlatformStru_DepthMarketData& q) {
    if (p.nOrderPriceMode == 1)
        return LimitPriceFor(buy, q);
    return buy ? trigger + p.fOrderPriceOffset : trigger - p.fOrderPriceOffset;
}

template <size_t N>
std::string TextOf(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

// The key under which the trading service keeps the server order of a reference.
OrderKey RefOrderKey(const LocalOrderRef& ref, const char* instrument, size_t instrumentSize) {
    PlatformStru_OrderInfo o;
    CopyText(o.Account, ref.Account, sizeof ref.Account);
    CopyText(o.InstrumentID, instrument, instrumentSize);
    o.FrontID = ref.FrontID;
    o.SessionID = ref.SessionID;
    CopyText(o.OrderRef, ref.OrderRef, sizeof ref.OrderRef);
    return OrderKey(o);
}

std::string RefKeyText(const LocalOrderRef& ref, const char* instrument, size_t instrumentSize) {
    char text[1024];
    std::snprintf(text, sizeof text, "%.32s,%.*s,FrontID=[%d],SessionID=[%d],OrderRef=[%.13s]", ref.Account,
                  static_cast<int>(strnlen(instrument, instrumentSize)), instrument, ref.FrontID, ref.SessionID,
                  ref.OrderRef);
    return text;
}

} // namespace

int CLocalOrderService::OrderPLAdd(LocalPLOrder& order) {
    StoreNew(m_mapPLOrder, m_Counters.nPLID, order, m_nTradingDay);
    SaveAfterChange();
    NotifyPLChanged(order.QMID);
    return order.QMID;
}

int CLocalOrderService::OrderPLModify(int id, LocalPLOrder& order) {
    StoreModified(m_mapPLOrder, id, order);
    SaveAfterChange();
    NotifyPLChanged(id);
    return 1;
}

int CLocalOrderService::OrderPLSetStatus(int id, int status) {
    auto it = m_mapPLOrder.find(id);
    if (it == m_mapPLOrder.end())
        return 0;
    LocalPLOrder& o = it->second;
    if (status == 2 && o.nStatus != 0 && o.nStatus != 1)
        return 0;
    ++o.nChangeCount;
    o.nStatus = status;
    SaveAfterChange();
    NotifyPLChanged(id);
    return 1;
}

int CLocalOrderService::OrderPLDetailAdd(LocalPLDetail& detail) {
    StoreNew(m_mapPLDetailOrder, m_Counters.nPLDetailID, detail, m_nTradingDay);
    SaveAfterChange();
    NotifyPLDetailChanged(detail.QMID, detail.nPLNum);
    return detail.QMID;
}

int CLocalOrderService::OrderPLDetailModify(int id, LocalPLDetail& detail) {
    StoreModified(m_mapPLDetailOrder, id, detail);
    SaveAfterChange();
    NotifyPLDetailChanged(id, detail.nPLNum);
    return 1;
}

int CLocalOrderService::OrderPLDetailSetStatus(int id, int status, bool notify) {
    auto it = m_mapPLDetailOrder.find(id);
    if (it == m_mapPLDetailOrder.end())
        return 0;
    const bool working = it->second.nStatus == 0 || it->second.nStatus == 1;
    if (status == 2) {
        if (!working)
            return 0;
        const LocalPLDetail copy = it->second;
        if (!copy.bGainIsServ)
            OrderConditionSetStatus(copy.refGain.QMID, 2, notify);
        if (!copy.bLoseIsServ)
            OrderConditionSetStatus(copy.refLose.QMID, 2, notify);
        if (copy.bGainIsServ || copy.bLoseIsServ)
            OrderCondServDelete_PLDetail(copy);
        it = m_mapPLDetailOrder.find(id);
        if (it == m_mapPLDetailOrder.end())
            return 0;
    }
    LocalPLDetail& d = it->second;
    ++d.nChangeCount;
    d.nStatus = status;
    SaveAfterChange();
    if (notify)
        NotifyPLDetailChanged(id, d.nPLNum);
    return 1;
}

int CLocalOrderService::MakeLocalCondOrder_PLDetail(LocalPLDetail& detail, LocalConditionOrder& gain,
                                                    LocalConditionOrder& lose) {
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    if (IPlatformSingleSvr* svc = CurrentService())
        svc->GetQuotInfo(TextOf(detail.InstrumentID), quote);
    const bool buy = detail.orderSrc.bIsBuy != 0;
    const LocalPLParam& p = detail.plparam;
    const double basis = p.nPriceBase != 2 ? detail.orderSrc.fPrice + detail.fFillPriceDiff : detail.orderSrc.fPrice;
    detail.fStopGainOrderPrice = DBL_MAX;
    detail.fStopLoseOrderPrice = DBL_MAX;
    for (int isLose = 0; isLose < 2; ++isLose) {
        if (!(isLose ? p.bDoStopLose : p.bDoStopGain))
            continue;
        LocalConditionOrder& c = isLose ? lose : gain;
        c.nStatus = 1;
        c.bIsPLLeg = 1;
        c.nPLNum = detail.nPLNum;
        c.nPLDetailNum = detail.QMID;
        std::memcpy(c.InstrumentID, detail.InstrumentID, sizeof c.InstrumentID);
        c.orderSrc = detail.orderSrc;
        // A leg closes the position of its detail's account.
        std::memcpy(c.ref.Account, detail.ref.Account, sizeof c.ref.Account);
        c.nPriceType = LegPriceType(p.nTriggerPriceType, buy);
        LegTrigger(buy, isLose != 0, basis, p, c.fConditionPrice, c.nConditionType);
        c.orderSrc.fPrice = LegOrderPrice(buy, c.fConditionPrice, p, quote);
        c.nCreateTime = NowSeconds();
        (isLose ? detail.fStopLoseOrderPrice : detail.fStopGainOrderPrice) = c.orderSrc.fPrice;
    }
    return 1;
}

bool CLocalOrderService::PlaceLeg(LocalPLDetail& detail, LocalConditionOrder& cond, bool lose, bool log) {
    const bool serv = lose ? detail.bLoseIsServ != 0 : detail.bGainIsServ != 0;
    LocalOrderRef& ref = lose ? detail.refLose : detail.refGain;
    int32_t& state = lose ? detail.nLoseLegState : detail.nGainLegState;
    if (!serv) {
        OrderConditionAdd(cond);
        ref.QMID = cond.QMID;
        if (log)
            LogLine(lose ? "CLocalOrderService::MakePLDetailAndRun() --> OrderConditionAdd(Lose.QMID[%d], "
                           "Lose.nPLDetailNum[%d])"
                         : "CLocalOrderService::MakePLDetailAndRun() --> OrderConditionAdd(Gain.QMID[%d], "
                           "Gain.nPLDetailNum[%d])",
                    cond.QMID, cond.nPLDetailNum);
        return true;
    }
    // CTP would hold an order without a price until it fires; such a leg is not sent.
    if (detail.plparam.nOrderPriceMode == 1 && !UsableLimit(cond.orderSrc.fPrice)) {
        LogLine("CLocalOrderService::PlaceLeg() --> QMID[%d] bIsLose[%d]: no limit price, server leg not sent",
                detail.QMID, lose ? 1 : 0);
        state = 4;
        return false;
    }
    OrderCondition(cond, true);
    ref.RequestID = cond.ref.RequestID;
    std::memcpy(ref.Account, cond.ref.Account, sizeof ref.Account);
    if (log)
        LogLine(lose ? "CLocalOrderService::MakePLDetailAndRun() --> IsDoStopLose QMID[%d], refLose.RequestID[%d]"
                     : "CLocalOrderService::MakePLDetailAndRun() --> IsGainIsServ QMID[%d], refGain.RequestID[%d]",
                detail.QMID, ref.RequestID);
    if (cond.nSendState == 2) {
        // Refused by the service: nothing reached the front.
        state = 4;
        return false;
    }
    return true;
}

int CLocalOrderService::MakePLDetailAndRun(const LocalPLOrder& order, const PlatformStru_TradeInfo& trade) {
    LogLine("CLocalOrderService::MakePLDetailAndRun()");
    LocalPLDetail d;
    std::memset(&d, 0, sizeof d);
    d.bIsRunInServer = d.bGainIsServ = d.bLoseIsServ = order.bIsRunInServer;
    d.nStatus = 1;
    d.nPLNum = order.QMID;
    CopyText(d.InstrumentID, trade.InstrumentID, sizeof trade.InstrumentID);
    d.ref = order.ref;
    CopyText(d.ref.TradeID, trade.TradeID, sizeof trade.TradeID);
    d.plparam = order.plparam;
    d.orderSrc = order.orderSrc;
    if (d.orderSrc.nOffsetKind == 0) {
        d.orderSrc.nOffsetKind = 1;
        d.orderSrc.bIsBuy = order.orderSrc.bIsBuy ? 0 : 1;
    }
    d.orderSrc.nVolume = trade.Volume;
    d.fExtremePrice = d.plparam.bDynamicStopLose ? trade.Price : DBL_MAX;
    if (d.orderSrc.bIsMarket)
        d.orderSrc.fPrice = trade.Price;
    d.fFillPriceDiff = trade.Price - d.orderSrc.fPrice;
    const bool buy = d.orderSrc.bIsBuy != 0;
    const double basis = d.plparam.nPriceBase != 2 ? trade.Price : d.orderSrc.fPrice;
    int compare = 0;
    if (d.plparam.bDoStopGain)
        LegTrigger(buy, false, basis, d.plparam, d.fStopGainTriggerPrice, compare);
    if (d.plparam.bDoStopLose)
        LegTrigger(buy, true, basis, d.plparam, d.fStopLoseTriggerPrice, compare);
    OrderPLDetailAdd(d);
    LogLine("CLocalOrderService::MakePLDetailAndRun() --> OrderPLDetailAdd(tPLDetail.QMID[%d], tPLDetail.nPLNum[%d])",
            d.QMID, d.nPLNum);
    LocalConditionOrder gain, lose;
    std::memset(&gain, 0, sizeof gain);
    std::memset(&lose, 0, sizeof lose);
    LogLine("CLocalOrderService::MakePLDetailAndRun() --> MakeLocalCondOrder_PLDetail(tPLDetail, tCondGain, "
            "tCondLose)");
    MakeLocalCondOrder_PLDetail(d, gain, lose);
    if (d.plparam.bDoStopGain)
        PlaceLeg(d, gain, false, true);
    if (d.plparam.bDoStopLose)
        PlaceLeg(d, lose, true, true);
    OrderPLDetailModify(d.QMID, d);
    return 1;
}

int CLocalOrderService::MakePosiPLDetailAndRun(LocalPLDetail& detail) {
    detail.nStatus = 1;
    OrderPLDetailAdd(detail);
    LocalConditionOrder gain, lose;
    std::memset(&gain, 0, sizeof gain);
    std::memset(&lose, 0, sizeof lose);
    MakeLocalCondOrder_PLDetail(detail, gain, lose);
    if (detail.plparam.bDoStopGain)
        PlaceLeg(detail, gain, false, false);
    if (detail.plparam.bDoStopLose)
        PlaceLeg(detail, lose, true, false);
    OrderPLDetailModify(detail.QMID, detail);
    return 1;
}

int CLocalOrderService::ConvertPLDetailLegToLocal(int id, int bIsLose) {
    auto it = m_mapPLDetailOrder.find(id);
    if (it == m_mapPLDetailOrder.end() || (it->second.nStatus != 0 && it->second.nStatus != 1))
        return 0;
    LocalPLDetail& d = it->second;
    if (bIsLose == 0 ? !d.bGainIsServ : bIsLose == 1 ? !d.bLoseIsServ : true)
        return 0;
    LocalConditionOrder gain, lose;
    std::memset(&gain, 0, sizeof gain);
    std::memset(&lose, 0, sizeof lose);
    MakeLocalCondOrder_PLDetail(d, gain, lose);
    if (bIsLose == 0) {
        d.bGainIsServ = 0;
        d.refGain.QMID = OrderConditionAdd(gain);
    } else {
        d.bLoseIsServ = 0;
        d.refLose.QMID = OrderConditionAdd(lose);
    }
    SaveAfterChange();
    return 1;
}

int CLocalOrderService::OrderCondServDelete_PLDetail(LocalPLDetail detail) {
    LogLine("CLocalOrderService::OrderCondServDelete_PLDetail[QMID,bIsRunInServer,plparam.bDoStopGain,"
            "plparam.bDoStopLose](%d,%d,%d,%d)",
            detail.QMID, detail.bIsRunInServer, detail.plparam.bDoStopGain, detail.plparam.bDoStopLose);
    if (!detail.bIsRunInServer)
        return 0;
    IPlatformSingleSvr* svc = CurrentService();
    for (int isLose = 0; isLose < 2; ++isLose) {
        if (!(isLose ? detail.plparam.bDoStopLose : detail.plparam.bDoStopGain))
            continue;
        const LocalOrderRef& ref = isLose ? detail.refLose : detail.refGain;
        const char* leg = isLose ? "StopLose" : "StopGain";
        const std::string key = RefKeyText(ref, detail.InstrumentID, sizeof detail.InstrumentID);
        LogLine("CLocalOrderService::OrderCondServDelete_PLDetail %s orderKey(%s)", leg, key.c_str());
        PlatformStru_OrderInfo order;
        if (!svc || !svc->GetOrder(RefOrderKey(ref, detail.InstrumentID, sizeof detail.InstrumentID), order))
            continue;
        LogLine("CLocalOrderService::OrderCondServDelete_PLDetail DEFAULT_SVR()->GetOrder(%s) TRUE", key.c_str());
        if (order.OrderStatus != 'b')
            continue;
        LogLine("CLocalOrderService::OrderCondServDelete_PLDetail %s CancelCondServer(%s)", leg, key.c_str());
        CancelCondServer(ref, TextOf(detail.InstrumentID));
    }
    return 1;
}

int CLocalOrderService::CancelCondServer(const LocalOrderRef& ref, const std::string& instrumentId) {
    CThostFtdcInputOrderActionField action;
    std::memset(&action, 0, sizeof action);
    CopyText(action.OrderRef, ref.OrderRef, sizeof ref.OrderRef);
    action.FrontID = ref.FrontID;
    action.SessionID = ref.SessionID;
    CopyText(action.ExchangeID, ref.ExchangeID, sizeof ref.ExchangeID);
    CopyText(action.OrderSysID, ref.OrderSysID, sizeof ref.OrderSysID);
    CopyText(action.InstrumentID, instrumentId.c_str(), instrumentId.size() + 1);
    int result = -1;
    if (IPlatformSingleSvr* svc = CurrentService())
        result = svc->ReqOrderAction(action, svc->GetNextRequestID());
    LogLine("CLocalOrderService::CancelCondServer[FrontID,SessionID,OrderRef,OrderSysID,ExchangeID,InstrumentID]"
            "(%d,%d,%.13s,%.21s,%.9s,%s) = %d",
            ref.FrontID, ref.SessionID, ref.OrderRef, ref.OrderSysID, ref.ExchangeID, instrumentId.c_str(), result);
    return result;
}

// ---- Trades, the login pass and position coverage ----

void CLocalOrderService::OnTrade(const PlatformStru_TradeInfo& trade) {
    if (trade.OffsetFlag != '0') {
        const char direction = trade.Direction == '0' ? '3' : '2';
        const PositionKey key(trade.Account, trade.InstrumentID, direction, trade.HedgeFlag);
        LogLine("CLocalOrderService::OnRcvTrade() --> Trade to PositionKey[%.32s,%.31s,Direct%d,Hedge%d]",
                trade.Account, trade.InstrumentID, direction, trade.HedgeFlag);
        PlatformStru_Position position;
        IPlatformSingleSvr* svc = CurrentService();
        if (!svc || svc->GetPositionByKey(key, position) != 0) {
            position = PlatformStru_Position();
            CopyText(position.InvestorID, trade.InvestorID, sizeof trade.InvestorID);
            CopyText(position.Account, trade.Account, sizeof trade.Account);
            CopyText(position.InstrumentID, trade.InstrumentID, sizeof trade.InstrumentID);
            position.PosiDirection = direction;
            position.HedgeFlag = trade.HedgeFlag;
            position.Position = position.TodayPosition = position.YdPosition = 0;
            position.CanCloseVolume = position.CanCloseTodayVolume = position.CanCloseYdVolume = 0;
            LogLine("CLocalOrderService::OnRcvTrade() --> Position(PosiDirection[%c], Position[%d], "
                    "CanCloseVolume[%d]",
                    position.PosiDirection, position.Position, position.CanCloseVolume);
        } else {
            LogLine("CLocalOrderService::OnRcvTrade() --> DEFAULT_SVR()->GetPositionInfo(key, posiInfo)==0");
        }
        if (AsyncVolumePosiAndPL(position)) {
            NotifyPLDetailChanged(-1, -1);
            NotifyConditionChanged(-1);
        }
        return;
    }
    if (!IsOwnOrder(trade)) {
        LogLine("CLocalOrderService::OnRcvTrade() --> HasOwnerTrade() == FALSE");
        return;
    }
    for (auto& e : m_mapPLOrder) {
        const LocalPLOrder& o = e.second;
        if ((o.nStatus < 3 || o.nStatus > 5) || !o.ref.OrderSysID[0] || !SameText(o.ref.OrderSysID, trade.OrderSysID) ||
            !SameText(o.ref.ExchangeID, trade.ExchangeID))
            continue;
        MakePLDetailAndRun(o, trade);
    }
}

void CLocalOrderService::SyncWithServerOrders() {
    IPlatformSingleSvr* svc = CurrentService();
    if (!svc)
        return;
    bool changed = false;
    std::map<int, int> mapChangePLDetail;
    PlatformStru_OrderInfo order;

    for (auto it = m_mapPLOrder.begin(); it != m_mapPLOrder.end();) {
        LocalPLOrder& o = it->second;
        if (!svc->GetOrder(RefOrderKey(o.ref, o.InstrumentID, sizeof o.InstrumentID), order)) {
            it = m_mapPLOrder.erase(it);
            changed = true;
            continue;
        }
        if (order.RequestID == o.ref.RequestID) {
            FillOrderRef(order, o.ref);
            switch (order.OrderStatus) {
            case '0': o.nStatus = 5; o.nSendState = 6; ++o.nChangeCount; break;
            case '1': o.nStatus = 4; o.nSendState = 3; ++o.nChangeCount; break;
            case '3': o.nStatus = 3; o.nSendState = 3; ++o.nChangeCount; break;
            case '5':
                o.nStatus = o.nStatus == 3 ? 6 : o.nStatus == 4 ? 7 : 8;
                o.nSendState = 4;
                o.nChangeCount += 2;
                break;
            default: break;
            }
            changed = true;
        }
        ++it;
    }

    for (auto it = m_mapConditionOrder.begin(); it != m_mapConditionOrder.end();) {
        LocalConditionOrder& o = it->second;
        if (!svc->GetOrder(RefOrderKey(o.ref, o.InstrumentID, sizeof o.InstrumentID), order)) {
            if (o.nStatus >= 3) {
                it = m_mapConditionOrder.erase(it);
                changed = true;
                continue;
            }
            ++it;
            continue;
        }
        if (order.RequestID == o.ref.RequestID) {
            FillOrderRef(order, o.ref);
            bool set = true;
            switch (order.OrderStatus) {
            case '0':
                o.nSendState = 6;
                o.nStatus = 5;
                if (o.bIsPLLeg == 1)
                    mapChangePLDetail[o.nPLDetailNum] = o.QMID;
                break;
            case '1':
            case '3': o.nSendState = 3; o.nStatus = 3; break;
            case '5': o.nSendState = 4; o.nStatus = 4; break;
            default: set = false; break;
            }
            if (set) {
                ++o.nChangeCount;
                NotifyConditionChanged(o.QMID);
            }
            changed = true;
        }
        ++it;
    }

    for (auto it = m_mapPLDetailOrder.begin(); it != m_mapPLDetailOrder.end();) {
        LocalPLDetail& d = it->second;
        bool gone = false;
        for (PLLeg& leg : LegsOf(d)) {
            const bool wanted = leg.lose ? d.plparam.bDoStopLose : d.plparam.bDoStopGain;
            if (!leg.serv || !wanted)
                continue;
            if (!svc->GetOrder(RefOrderKey(leg.ref, d.InstrumentID, sizeof d.InstrumentID), order)) {
                gone = true;
                break;
            }
            if (order.RequestID != leg.ref.RequestID)
                continue;
            FillOrderRef(order, leg.ref);
            changed = true;
            if (order.OrderStatus == '5') {
                ++d.nChangeCount;
                leg.state = 5;
                mapChangePLDetail[d.QMID] = leg.ref.QMID;
            } else if (order.OrderStatus == 'b' && order.OrderSubmitStatus == '0') {
                ++d.nChangeCount;
                leg.state = 3;
            } else if (order.OrderStatus == 'c') {
                mapChangePLDetail[d.QMID] = leg.ref.QMID;
            }
        }
        if (gone) {
            it = m_mapPLDetailOrder.erase(it);
            changed = true;
            continue;
        }
        ++it;
    }

    for (const auto& c : mapChangePLDetail) {
        auto it = m_mapPLDetailOrder.find(c.first);
        if (it == m_mapPLDetailOrder.end())
            continue;
        ++it->second.nChangeCount;
        it->second.nStatus = 5;
        NotifyPLDetailChanged(it->second.QMID, it->second.nPLNum);
    }
    NotifyPLChanged(-1);
    NotifyConditionChanged(-1);
    NotifyPLDetailChanged(-1, -1);
    if (changed)
        SaveAfterChange();
}

int CLocalOrderService::GetPLDetailLegVolume(const LocalOrderRef& ref, const std::string& instrumentId, bool server) {
    if (!server) {
        auto it = m_mapConditionOrder.find(ref.QMID);
        if (ref.QMID == 0 || it == m_mapConditionOrder.end() || (it->second.nStatus != 0 && it->second.nStatus != 1))
            return 0;
        return std::max(0, it->second.orderSrc.nVolume);
    }
    IPlatformSingleSvr* svc = CurrentService();
    PlatformStru_OrderInfo order;
    if (!svc || !svc->GetOrder(RefOrderKey(ref, instrumentId.c_str(), instrumentId.size() + 1), order) ||
        order.OrderStatus != 'b')
        return 0;
    return std::max(0, order.VolumeTotalOriginal);
}

int CLocalOrderService::GetPLDetailVolume(const LocalPLDetail& d) {
    const std::string instrument = TextOf(d.orderSrc.InstrumentID);
    const int gain = d.plparam.bDoStopGain ? GetPLDetailLegVolume(d.refGain, instrument, d.bGainIsServ != 0) : 0;
    const int lose = d.plparam.bDoStopLose ? GetPLDetailLegVolume(d.refLose, instrument, d.bLoseIsServ != 0) : 0;
    return std::max({gain, lose, 0});
}

int CLocalOrderService::GetPosiPLVolume(const std::string&, const std::string& instrumentId, int bIsBuy, int hedge,
                                        int offsetFilter) {
    int total = 0;
    for (const auto& e : m_mapPLDetailOrder) {
        const LocalPLDetail& d = e.second;
        if (TextOf(d.InstrumentID) != instrumentId || (d.orderSrc.bIsBuy != 0) != (bIsBuy != 0) ||
            d.orderSrc.nHedgeStatus != hedge)
            continue;
        if (offsetFilter != 0 && d.orderSrc.nOffsetKind != offsetFilter)
            continue;
        total += GetPLDetailVolume(d);
    }
    return total;
}

int CLocalOrderService::OrderPLDetailChange(int id, int volume) {
    auto it = m_mapPLDetailOrder.find(id);
    if (it == m_mapPLDetailOrder.end() || volume >= it->second.orderSrc.nVolume)
        return 0;
    LocalPLDetail& d = it->second;
    d.orderSrc.nVolume -= volume;
    IPlatformSingleSvr* svc = CurrentService();
    for (PLLeg& leg : LegsOf(d)) {
        if (!(leg.lose ? d.plparam.bDoStopLose : d.plparam.bDoStopGain))
            continue;
        if (!leg.serv) {
            auto c = m_mapConditionOrder.find(leg.ref.QMID);
            if (leg.ref.QMID == 0 || c == m_mapConditionOrder.end())
                continue;
            if (volume < c->second.orderSrc.nVolume)
                c->second.orderSrc.nVolume -= volume;
            else
                OrderConditionSetStatus(leg.ref.QMID, 2, false);
            continue;
        }
        PlatformStru_OrderInfo order;
        if (!svc || !svc->GetOrder(RefOrderKey(leg.ref, d.orderSrc.InstrumentID, sizeof d.orderSrc.InstrumentID), order) ||
            order.OrderStatus != 'b')
            continue;
        if (volume < order.VolumeTotalOriginal) {
            const long key = static_cast<long>(d.QMID) * 2 + (leg.lose ? 1 : 0);
            if (m_mapWaitDelServCond.find(key) == m_mapWaitDelServCond.end()) {
                LocalServCondWait w;
                std::memset(&w, 0, sizeof w);
                w.nPosiPLNum = d.QMID;
                w.bIsLose = leg.lose ? 1 : 0;
                w.nTick = GetTickCount();
                w.oldRef = leg.ref;
                w.plparam = d.plparam;
                w.orderSrc = d.orderSrc;
                w.orderSrc.nVolume = order.VolumeTotalOriginal - volume;
                m_mapWaitDelServCond[key] = w;
            }
        }
        CancelCondServer(leg.ref, TextOf(d.InstrumentID));
    }
    return 1;
}

int CLocalOrderService::AsyncVolumePosiAndPL(const PlatformStru_Position& position) {
    LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> position(PosiDirection[%c],InstrumentID[%.31s],"
            "Position[%d],CanCloseVolume[%d])",
            position.PosiDirection, position.InstrumentID, position.Position, position.CanCloseVolume);
    if (static_cast<uint32_t>(position.CanCloseVolume) == 0xFEEEFEEEu)
        return 0;
    const std::string instrument = TextOf(position.InstrumentID);
    const int bIsBuy = position.PosiDirection != '2' ? 1 : 0;
    const int hedge = position.HedgeFlag - '1';
    const int covered = GetPosiPLVolume(TextOf(position.InvestorID), instrument, bIsBuy, hedge, 0);
    LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> GetPosiPLVolume() = %d", covered);
    if (covered <= position.CanCloseVolume)
        return 0;
    int nRemainVol = covered - position.CanCloseVolume;
    std::vector<int> toDelete;
    std::vector<std::pair<int, int>> toShrink;
    for (const auto& e : m_mapPLDetailOrder) {
        if (nRemainVol <= 0)
            break;
        const LocalPLDetail& d = e.second;
        LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> (nRemainVol[%d], bIsBuy[%d], nHedgeStatus[%c]) to "
                "m_mapPLDetailOrder.it(InstrumentID[%.64s], orderSrc.bIsBuy[%d], orderSrc.nHedgeStatus[%c])",
                nRemainVol, bIsBuy, static_cast<char>('0' + hedge), d.InstrumentID, d.orderSrc.bIsBuy,
                static_cast<char>('0' + d.orderSrc.nHedgeStatus));
        if (TextOf(d.InstrumentID) != instrument || (d.orderSrc.bIsBuy != 0) != (bIsBuy != 0) ||
            d.orderSrc.nHedgeStatus != hedge)
            continue;
        const int v = GetPLDetailVolume(d);
        if (v <= nRemainVol) {
            LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> Delete(QMID[%d]) because (nVol[%d]<=nRemainVol[%d])",
                    d.QMID, v, nRemainVol);
            toDelete.push_back(d.QMID);
            nRemainVol -= v;
            LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> new nRemainVol[%d]", nRemainVol);
        } else {
            LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> mayby change(QMID[%d], nRemainVol[%d])", d.QMID,
                    nRemainVol);
            toShrink.emplace_back(d.QMID, nRemainVol);
            nRemainVol = 0;
        }
    }
    for (int id : toDelete)
        OrderPLDetailSetStatus(id, 2, true);
    for (const auto& s : toShrink) {
        LogLine("CLocalOrderService::AsyncVolumePosiAndPL() --> OrderPLDetailChange(%d,%d)", s.first, s.second);
        OrderPLDetailChange(s.first, s.second);
    }
    if (!toShrink.empty())
        SaveAfterChange();
    return toShrink.empty() ? 0 : 1;
}

void CLocalOrderService::AsyncVolumeAllPositions() {
    IPlatformSingleSvr* svc = CurrentService();
    if (!svc)
        return;
    std::vector<int> ids;
    if (svc->GetAllPositionIDs(ids) == 0)
        return;
    bool changed = false;
    for (int id : ids) {
        PlatformStru_Position position;
        if (svc->GetPositionByID(id, position) == 0 && AsyncVolumePosiAndPL(position))
            changed = true;
    }
    if (changed) {
        NotifyPLDetailChanged(-1, -1);
        NotifyConditionChanged(-1);
    }
}

void CLocalOrderService::SetLogLines(bool on) { g_LogLines.store(on); }

void CLocalOrderService::TakeLegLimitPrice(LocalConditionOrder& leg, const PlatformStru_DepthMarketData& quote) {
    auto it = m_mapPLDetailOrder.find(leg.nPLDetailNum);
    if (it == m_mapPLDetailOrder.end() || it->second.plparam.nOrderPriceMode != 1)
        return;
    const double limit = LimitPriceFor(leg.orderSrc.bIsBuy != 0, quote);
    if (UsableLimit(limit))
        leg.orderSrc.fPrice = limit;
}
