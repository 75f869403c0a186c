/*
 * Ties one account's parts together: the package bridge m_DataCenter, the data manager with its
 * stores, the routing object that sits between them as the bridge's sink, and the link through
 * which the query layer sees them. Packages enter by way of the bridge and its sink, while reads
 * from callers go straight to the stores of the data manager. Requests to the server take a third
 * path, through the proxy that owns the account's service, and are dropped if there is none.
 * Before a query refills a store, a marker is published into the package cache so that the store
 * is prepared in turn with the packages. Construction only wires the parts; Start sets the bridge
 * going, and the destructor stops it before the rates are saved.
 */
#include "terminal/datacenter/AccountDataCenter.h"

#include <cstring>

#include "terminal/config/PlatformConfig.h"
#include "terminal/util/Tools.h"
#include "terminal/datacenter/TradingInfo.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/ServiceProxy.h"

#include "terminal/refdata/ProductInfoText.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/datamgr/PlatformDataMgr_Orders.h"
#include "terminal/datamgr/PlatformDataMgr_PositionCombs.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/datamgr/PlatformDataMgr_TradeTotals.h"
#include "terminal/datamgr/PlatformDataMgr_Trades.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"

namespace {

// The query layer's view of the account's data center.
class CQryDataCenterLink : public IQryDataCenter {
public:
    // Keeps bare references to both objects and owns neither, so the link must not be used after
    // the data center that created it has gone.
    CQryDataCenterLink(CAccountDataCenter& dc, CPlatformDataMgr& mgr) : m_DC(dc), m_Mgr(mgr) {}
    bool IsInitQrySucc() override { return m_DC.IsInitQrySucc(); }
    // The pending state is the data manager's InstrumentsArrived flag under another name.
    // SetInstrumentInfo raises it when an instrument is stored, and the query layer can lower it
    // through SetRatesPending.
    bool GetRatesPending() override { return m_Mgr.InstrumentsArrived().load(); }
    void SetRatesPending(bool pending) override { m_Mgr.InstrumentsArrived() = pending; }
    void GetInstrumentList(std::set<std::string>& out, const std::string& exchangeId) override {
        m_DC.GetInstrumentList(out, exchangeId);
    }
    void GetUnderlyingInstrumentIDs(std::set<std::string>& out) override { m_DC.GetUnderlyingInstrumentIDs(out); }
    char GetProductClassType(const std::string& id) override { return m_DC.GetProductClassType(id); }
    std::string GetProductID(const std::string& id) override { return m_DC.GetProductID(id); }
    bool IsCommissionRateExist(const std::string& id) override { return m_DC.IsCommissionRateExist(id); }
    bool IsMarginRateExist(const std::string& id) override { return m_DC.IsMarginRateExist(id); }
    // The rate record is a throwaway the store needs to write into; the caller gets just the
    // result code. GetMarginRate does the same.
    int32_t GetCommissionRate(const std::string& id) override {
        PlatformStru_InstrumentCommissionRate rate;
        return m_DC.GetCommissionRate(id, rate);
    }
    int32_t GetMarginRate(const std::string& id) override {
        PlatformStru_InstrumentMarginRate rate;
        return m_DC.GetMarginRate(id, rate);
    }
    void SetQryCommissionRateInstrumentID(const std::string& id) override { m_Mgr.SetQryCommissionRateInstrumentID(id); }
    // Fails only when both IDs are empty, and then leaves the two outputs untouched. With a broker
    // ID filled in and no user ID it still returns true, with userId empty, so a caller that needs
    // both has to check.
    bool GetLoginBrokerUser(std::string& brokerId, std::string& userId) override {
        const CThostFtdcRspUserLoginField* login = m_Mgr.GetLoginAnswer();
        if (!login->BrokerID[0] && !login->UserID[0]) return false;
        // The login fields are fixed-size char arrays. Bounding the length by the array size keeps
        // the read inside the field even if the text fills it with no terminator.
        brokerId.assign(login->BrokerID, strnlen(login->BrokerID, sizeof login->BrokerID));
        userId.assign(login->UserID, strnlen(login->UserID, sizeof login->UserID));
        return true;
    }
    // These five clears do not empty a store on the spot; they go through PostPrepareMarker, so
    // old records can still be read for a while after the call returns.
    void ClearOrders() override { m_DC.ClearOrders(); }
    void ClearTrades() override { m_DC.ClearTrades(); }
    void ClearPositions(const std::string& id) override { m_DC.ClearPositions(id); }
    void ClearPositionDetails(const std::string& id) override { m_DC.ClearPositionDetails(id); }
    void ClearPositionDetailCombs(const std::string& id) override { m_DC.ClearPositionDetailCombs(id); }

private:
    CAccountDataCenter& m_DC;
    CPlatformDataMgr& m_Mgr;
};

}  // namespace

// The same accountIndex and maxServices go to the bridge and to the data manager's parameters, so
// both sides are set up for the same account and number of services.
CAccountDataCenter::CAccountDataCenter(CPackageCache* cache, CPlatFormService* service, int32_t accountIndex,
                                       int32_t maxServices)
    : m_pCache(cache),
      m_pService(service),
      m_DataCenter(cache, accountIndex, maxServices),
      m_pDataMgr(new CPlatformDataMgr(PlatformDataMgrParams::FromPlatformConfig(accountIndex, maxServices))) {
    // The routing object takes references to the data manager and to this object, plus the
    // bridge's address, so it can work only while all three exist.
    m_pRouting.reset(new CDataCenterRouting(*m_pDataMgr, *this, DataCenterRoutingParams::FromPlatformConfig(),
                                            &m_DataCenter));
    // The bridge gets a raw pointer; ownership stays with m_pRouting. It is set here, before
    // anyone can call Start, so packages find their sink from the beginning.
    m_DataCenter.SetSink(m_pRouting.get());
    m_pQryLink.reset(new CQryDataCenterLink(*this, *m_pDataMgr));
    m_DataCenter.SetLogPeekPackage(PlatformCfg::Log::CDataCenterpeekpackage);
    // The group is looked up at each call rather than stored, so a later change of server is seen.
    // -1 stands for no current group. The callback captures this and must not be called after the
    // object is destroyed.
    m_DataCenter.SetServerGroupSource([this]() -> int32_t {
        return m_ServerParam.CurrentGroup() ? m_ServerParam.current : -1;
    });
}

// With no current server group the answer is false, so an account without a chosen server counts
// as a live one.
bool CAccountDataCenter::IsSimulation() {
    const ServerGroup* group = m_ServerParam.CurrentGroup();
    return group && group->CTPSimulate == 1;
}

// The order counts: the bridge is stopped first, then loses its sink, and the routing object does
// its last work while the data manager it refers to is still there.
CAccountDataCenter::~CAccountDataCenter() {
    m_DataCenter.Stop();
    // The sink is a raw pointer into m_pRouting, which is about to be destroyed with the other
    // members. Clearing it leaves the bridge without a dangling pointer, whichever of the two
    // members goes first.
    m_DataCenter.SetSink(nullptr);
    // The day's rates go into the reference-data cache for the next login of the day.
    m_pRouting->SaveRatesToDayCache();
}

// ---------------------------------------------------------------------------
// Bridge side.

void CAccountDataCenter::Start() { m_DataCenter.Start(); }
// The destructor stops the bridge as well, so an owner that calls Stop and then deletes the object
// stops it twice.
void CAccountDataCenter::Stop() { m_DataCenter.Stop(); }
void CAccountDataCenter::SetAccount(const std::string& account) { m_DataCenter.SetAccount(account); }

// Asks for a store to be made ready for fresh query answers. The request travels as a package
// through the same cache as the data, so it keeps its place among packages already waiting there;
// preparing the store directly would let older waiting packages land in it afterwards.
void CAccountDataCenter::PostPrepareMarker(QryStoreKind kind, const std::string& filter) {
    Package_PrepareQuery pkg;
    InitPrepareQueryPackage(pkg, static_cast<int32_t>(kind), filter);
    // If the marker cannot be published, the store is prepared at once on the calling thread. That
    // gives up the ordering with waiting packages, but the query still starts from a prepared
    // store.
    if (!PublishPackage(m_pCache, &pkg)) m_pDataMgr->PrepareQuery(kind, filter);
}

// Orders and trades are prepared without a filter. The three position kinds below pass the
// caller's id on as the filter.
void CAccountDataCenter::ClearOrders() { PostPrepareMarker(QryStoreKind::Orders, std::string()); }
void CAccountDataCenter::ClearTrades() { PostPrepareMarker(QryStoreKind::Trades, std::string()); }
void CAccountDataCenter::ClearPositions(const std::string& id) { PostPrepareMarker(QryStoreKind::Positions, id); }
void CAccountDataCenter::ClearPositionDetails(const std::string& id) {
    PostPrepareMarker(QryStoreKind::PositionDetails, id);
}
void CAccountDataCenter::ClearPositionDetailCombs(const std::string& id) {
    PostPrepareMarker(QryStoreKind::PositionDetailCombs, id);
}

// ---------------------------------------------------------------------------
// Requests through the account's proxy.

namespace {
// Returns null both for a missing service and for a service without an owner, so one test covers
// both cases. The request methods below return void, which means that a request dropped for lack
// of a proxy is not reported to the caller.
CServiceProxy* ProxyOf(CPlatFormService* service) { return service ? service->GetOwner() : nullptr; }
}  // namespace

void CAccountDataCenter::CheckRates(const std::string& InstrumentID) {
    if (CServiceProxy* proxy = ProxyOf(m_pService)) {
        proxy->CheckCommissionRate(InstrumentID);
        proxy->CheckMarginRate(InstrumentID);
    }
}

void CAccountDataCenter::ReqQuot(const std::string& InstrumentID) {
    CServiceProxy* proxy = ProxyOf(m_pService);
    if (!proxy) return;
    CThostFtdcQryDepthMarketDataField field;
    std::memset(&field, 0, sizeof field);
    // Copies at most 30 characters, and fewer if the field is smaller, with one byte kept free. In
    // a 31-byte field that is min(30, 30) = 30, and the last byte stays zero from the memset,
    // which matters because strncpy adds no terminator when it copies its full count.
    std::strncpy(field.InstrumentID, InstrumentID.c_str(), std::min<size_t>(30, sizeof field.InstrumentID - 1));
    proxy->ReqQryDepthMarketData(field, 0);
}

// The group is fixed to CDataCenter::kQuotGID; a caller cannot subscribe under a group of its own
// this way.
void CAccountDataCenter::SubscribeQuot(const std::string& InstrumentID) {
    if (CServiceProxy* proxy = ProxyOf(m_pService)) proxy->SetSubscribeStatus(InstrumentID, CDataCenter::kQuotGID, 0);
}

void CAccountDataCenter::ReqQryBrokerTradingParams() {
    if (CServiceProxy* proxy = ProxyOf(m_pService)) proxy->ReqQryBrokerTradingParams(0);
}

// Sends no query itself. It tells the proxy's follow-up list that a trade came in, and the
// decision on what to query again, and when, is left to that list. NoteExecOrder and NoteAccount
// work the same way; NoteAccount adds a delay in seconds.
void CAccountDataCenter::NoteTrade(const std::string& BrokerID, const std::string& InvestorID,
                                   const std::string& InstrumentID, bool combination, int32_t detailCount) {
    if (CServiceProxy* proxy = ProxyOf(m_pService))
        proxy->GetFollowUpQry().AddFollowUpQryOnTrade(BrokerID, InvestorID, InstrumentID, combination, detailCount);
}

void CAccountDataCenter::NoteExecOrder(const std::string& BrokerID, const std::string& InvestorID,
                                       const std::string& InstrumentID) {
    if (CServiceProxy* proxy = ProxyOf(m_pService))
        proxy->GetFollowUpQry().AddFollowUpQryOnExecOrder(BrokerID, InvestorID, InstrumentID);
}

void CAccountDataCenter::NoteAccount(const std::string& BrokerID, const std::string& InvestorID,
                                     uint32_t delaySeconds) {
    if (CServiceProxy* proxy = ProxyOf(m_pService))
        proxy->GetFollowUpQry().AddFollowUpFundQry(BrokerID, InvestorID, delaySeconds);
}

// ---------------------------------------------------------------------------
// Subscriber table, initial-query state and the data manager's own stores.

int CAccountDataCenter::SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool replay) {
    return m_DataCenter.SubscribeBusinessData(BID, GID, callback, replay);
}
int CAccountDataCenter::UnSubscribeBusinessData(int BID, int GID) {
    return m_DataCenter.UnSubscribeBusinessData(BID, GID);
}
void CAccountDataCenter::NotifyInitQryStart() { m_DataCenter.NotifyInitQryStart(); }
void CAccountDataCenter::NotifyInitQrySucc() { m_DataCenter.NotifyInitQrySucc(); }
void CAccountDataCenter::NotifyInitQryFail() { m_DataCenter.NotifyInitQryFail(); }
// Unlike the three notifications above, which go to the bridge alone, this one logs through the
// bridge and then has the data manager recalculate its stores.
void CAccountDataCenter::ReCalcu_AsInitQrySucc() {
    m_DataCenter.LogReCalcuAsInitQrySucc();
    m_pDataMgr->ReCalcu_AsInitQrySucc();
}
bool CAccountDataCenter::IsInitQrySucc() { return m_DataCenter.IsInitQrySucc(); }
bool CAccountDataCenter::GetSettlementConfirmInfo(int64_t& seconds) {
    return m_DataCenter.GetSettlementConfirmInfo(seconds);
}

int CAccountDataCenter::GetSettlementInfo(std::string& out) { return m_pDataMgr->GetSettlementInfo(out); }
std::vector<std::string> CAccountDataCenter::GetCurrencyList(bool addUSD, bool addCNY) {
    return m_pDataMgr->GetCurrencyList(addUSD, addCNY);
}
std::vector<std::string> CAccountDataCenter::GetCurrencyListByBank(const std::string& bank, bool addUSD,
                                                                   bool addCNY) {
    return m_pDataMgr->GetCurrencyListByBank(bank, addUSD, addCNY);
}
int CAccountDataCenter::GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) {
    return m_pDataMgr->GetAccountregisterList(out);
}
// Hands on the data manager's own pointer, not a copy. Copy the fields if they have to outlast
// this object.
const CThostFtdcRspUserLoginField* CAccountDataCenter::GetLoginAnswer() { return m_pDataMgr->GetLoginAnswer(); }
bool CAccountDataCenter::GetLegInstrumentID(const std::string& combID, std::string& leg1, std::string& leg2) {
    return m_pDataMgr->GetLegInstrumentID(combID, leg1, leg2);
}

// ---------------------------------------------------------------------------
// Reads that reach the stores.


#define QM_INSTRUMENTS m_pDataMgr->Instruments()
// These shorthands expand to an access through m_pDataMgr, so they work only inside members of
// CAccountDataCenter. Each use asks the data manager for the store afresh.
#define QM_RATES m_pDataMgr->Rates()
#define QM_QUOTS m_pDataMgr->Quots()
#define QM_ORDERS m_pDataMgr->Orders()
#define QM_TRADES m_pDataMgr->Trades()
#define QM_TOTALS m_pDataMgr->TradeTotals()

std::string CAccountDataCenter::GetExchangeID(const std::string& id) { return QM_INSTRUMENTS.GetExchangeID(id); }
bool CAccountDataCenter::GetCombInstrumentIDsByLeg(const std::string& leg, std::vector<std::string>& out) {
    return QM_INSTRUMENTS.GetCombInstrumentIDsByLeg(leg, out);
}
int CAccountDataCenter::GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out) {
    QM_INSTRUMENTS.GetInstrumentsGroupByExchange(out);
    // The result is the number of exchange groups in out, not a status code: three exchanges give
    // 3, none gives 0.
    return static_cast<int>(out.size());
}
int CAccountDataCenter::GetInstrumentVector(std::vector<std::string>& out, const std::string& ExchangeID) {
    return QM_INSTRUMENTS.GetInstrumentVector(out, ExchangeID);
}
int CAccountDataCenter::GetInstrumentList(std::set<std::string>& out, const std::string& ExchangeID) {
    return QM_INSTRUMENTS.GetInstrumentList(out, ExchangeID);
}
void CAccountDataCenter::AddInstrumentIDToList(const std::string& id) { QM_INSTRUMENTS.AddInstrumentIDToList(id); }
int CAccountDataCenter::GetAllInstrumentList(std::set<std::string>& out) {
    return QM_INSTRUMENTS.GetAllInstrumentList(out);
}
void CAccountDataCenter::SetInstrumentIDList(const std::set<std::string>& ids) {
    QM_INSTRUMENTS.SetInstrumentIDList(ids);
}
void CAccountDataCenter::GetInstrumentIDList(std::set<std::string>& out) { QM_INSTRUMENTS.GetInstrumentIDList(out); }
bool CAccountDataCenter::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) {
    return QM_INSTRUMENTS.GetInstrumentInfo(id, out);
}
void CAccountDataCenter::SetInstrumentInfo(const std::string& id, const PlatformStru_InstrumentInfo& info,
                                           int flag) {
    // Whether the server is a simulation is worked out at this moment from the current group and
    // passed along with the record. Any nonzero flag counts as true, so 2 acts like 1.
    QM_INSTRUMENTS.SetInstrumentInfo(id, info, IsSimulation(), flag != 0);
    // Raised after the record is stored, so that a query layer which sees the flag through
    // GetRatesPending can already find the instrument. The other way round, it could look for
    // rates before the instrument is there.
    m_pDataMgr->InstrumentsArrived() = true;
}
char CAccountDataCenter::GetProductClassType(const std::string& id) { return QM_INSTRUMENTS.GetProductClassType(id); }
std::string CAccountDataCenter::GetProductID(const std::string& id) { return QM_INSTRUMENTS.GetProductID(id); }
void CAccountDataCenter::SetProductInfo(const std::string& id, const PlatformStru_ProductInfo& info) {
    QM_INSTRUMENTS.SetProductInfo(id, info);
}
int CAccountDataCenter::GetProductIDList(std::vector<std::string>& out, const std::string& ExchangeID) {
    return QM_INSTRUMENTS.GetProductIDList(out, ExchangeID);
}
bool CAccountDataCenter::HasProductClassInExchange(const std::string& ExchangeID, char ProductClass) {
    return QM_INSTRUMENTS.HasProductClassInExchange(ExchangeID, ProductClass);
}
int CAccountDataCenter::GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                                        const std::string& ExchangeID) {
    return QM_INSTRUMENTS.GetProductInstrumentsByExchange(out, ExchangeID);
}
void CAccountDataCenter::GetExchangeProductIDGroups(std::vector<ExchangeProductIDGroup>& out) {
    QM_INSTRUMENTS.GetExchangeProductIDGroups(out);
}
void CAccountDataCenter::GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) {
    QM_INSTRUMENTS.GetExchangeProductInfoGroups(out);
}
// Builds the text anew on each call from the groups the store holds then, and replaces whatever
// out contained.
void CAccountDataCenter::GetProductInfoText(std::string& out) {
    std::vector<ExchangeProductInfoGroup> groups;
    QM_INSTRUMENTS.GetExchangeProductInfoGroups(groups);
    out = BuildProductInfoText(groups);
}
bool CAccountDataCenter::GetProductInfoByInstrument(const std::string& id, PlatformStru_ProductInfo& out) {
    return QM_INSTRUMENTS.GetProductInfoByInstrument(id, out);
}
bool CAccountDataCenter::GetProductInfo(const std::string& id, PlatformStru_ProductInfo& out) {
    return QM_INSTRUMENTS.GetProductInfo(id, out);
}
int CAccountDataCenter::GetOptionUnderlyingProductIDs(const std::string& ExchangeID, std::vector<std::string>& out) {
    return QM_INSTRUMENTS.GetOptionUnderlyingProductIDs(ExchangeID, out);
}
void CAccountDataCenter::GetCallPutOptionsByUnderlying(const std::string& id, std::vector<std::string>& calls,
                                                       std::vector<std::string>& puts) {
    QM_INSTRUMENTS.GetCallPutOptionsByUnderlying(id, calls, puts);
}
int CAccountDataCenter::GetOptionsByUnderlying(const std::string& id, std::vector<std::string>& out) {
    return QM_INSTRUMENTS.GetOptionsByUnderlying(id, out);
}
int CAccountDataCenter::GetUnderlyingInstrumentIDs(std::set<std::string>& out) {
    return QM_INSTRUMENTS.GetUnderlyingInstrumentIDs(out);
}
int CAccountDataCenter::GetUnderlyingInstrumentIDList(std::vector<std::string>& out) {
    return QM_INSTRUMENTS.GetUnderlyingInstrumentIDList(out);
}
bool CAccountDataCenter::IsUnderlyingInstrument(const std::string& id) {
    return QM_INSTRUMENTS.IsUnderlyingInstrument(id);
}
int CAccountDataCenter::GetInstrumentMultiple(const std::string& id) { return QM_INSTRUMENTS.GetInstrumentMultiple(id); }
void CAccountDataCenter::GetInstrumentListByProductID(const std::string& id, std::vector<std::string>& out) {
    QM_INSTRUMENTS.GetInstrumentListByProductID(id, out);
}
void CAccountDataCenter::GetInstrumentSetByProductID(const std::string& id, std::set<std::string>& out) {
    QM_INSTRUMENTS.GetInstrumentSetByProductID(id, out);
}
std::string CAccountDataCenter::GetTradingDay() { return QM_INSTRUMENTS.GetTradingDay(); }
bool CAccountDataCenter::IsCurrentTradingDay(const char* day) { return QM_INSTRUMENTS.IsCurrentTradingDay(day); }
int CAccountDataCenter::GetExchangeTime(const std::string& ExchangeID, std::string& time) {
    return static_cast<int>(QM_INSTRUMENTS.GetExchangeTime(ExchangeID, time));
}
int CAccountDataCenter::GetExchangeIDList(std::vector<std::string>& out) {
    return QM_INSTRUMENTS.GetExchangeIDList(out);
}

// The int is the store's own result code. Use IsCommissionRateExist when all you need is a yes or
// no; the margin calls below are paired in the same way.
int CAccountDataCenter::GetCommissionRate(const std::string& id, PlatformStru_InstrumentCommissionRate& out) {
    return QM_RATES.GetCommissionRate(id, out);
}
bool CAccountDataCenter::IsCommissionRateExist(const std::string& id) { return QM_RATES.IsCommissionRateExist(id); }
void CAccountDataCenter::SetCommissionRate(const std::string& id, const PlatformStru_InstrumentCommissionRate& r) {
    QM_RATES.SetCommissionRate(id, r);
}
int CAccountDataCenter::GetMarginRate(const std::string& id, PlatformStru_InstrumentMarginRate& out) {
    return QM_RATES.GetMarginRate(id, out);
}
bool CAccountDataCenter::IsMarginRateExist(const std::string& id) { return QM_RATES.IsMarginRateExist(id); }
void CAccountDataCenter::SetMarginRate(const std::string& id, const PlatformStru_InstrumentMarginRate& r) {
    QM_RATES.SetMarginRate(id, r);
}

bool CAccountDataCenter::GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) {
    return QM_QUOTS.GetQuotInfo(id, out);
}
bool CAccountDataCenter::GetOldQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) {
    return QM_QUOTS.GetOldQuotInfo(id, out);
}

// Three macros cover the three shapes of order read: a whole list, a list for one instrument, and
// a single order by key. The name serves both as the member defined here and as the store method
// it calls, so the two must be spelled alike. Lists return int, single reads bool.
#define QM_ORDERS_LIST(name)                                                                          \
    int CAccountDataCenter::name(std::vector<PlatformStru_OrderInfo>& out) { return QM_ORDERS.name(out); }
#define QM_ORDERS_OF(name)                                                                              \
    int CAccountDataCenter::name(const std::string& id, std::vector<PlatformStru_OrderInfo>& out) {   \
        return QM_ORDERS.name(id, out);                                                               \
    }
#define QM_ORDERS_ONE(name)                                                                             \
    bool CAccountDataCenter::name(const OrderKey& key, PlatformStru_OrderInfo& out) { return QM_ORDERS.name(key, out); }

// Each line expands to a complete function definition, which is why there are no semicolons. A new
// line also needs its declaration in the class and a method of the same name in the order store.
// The names ending in OfInstrument and ByInstrument call separate store methods, so do not merge
// them on the strength of their names.
QM_ORDERS_LIST(GetAllOrders)
QM_ORDERS_OF(GetOrdersOfInstrument)
QM_ORDERS_ONE(GetOrder)
QM_ORDERS_LIST(GetNormalOrders)
QM_ORDERS_OF(GetNormalOrdersByInstrument)
QM_ORDERS_ONE(GetNormalOrder)
QM_ORDERS_LIST(GetTradedOrders)
QM_ORDERS_OF(GetTradedOrdersByInstrument)
QM_ORDERS_ONE(GetTradedOrder)
QM_ORDERS_LIST(GetCanceledOrders)
QM_ORDERS_OF(GetCanceledOrdersByInstrument)
QM_ORDERS_ONE(GetCanceledOrder)
QM_ORDERS_LIST(GetWaitOrders)
QM_ORDERS_OF(GetWaitOrdersOfInstrument)
QM_ORDERS_OF(GetWaitOrdersByInstrument)
QM_ORDERS_ONE(GetWaitOrder)

bool CAccountDataCenter::GetOrderBySysID(const std::string& sysID, PlatformStru_OrderInfo& out) {
    return QM_ORDERS.GetOrderBySysID(sysID, out);
}
// Hedge flag '1' whatever the caller passes.
int CAccountDataCenter::GetWaitOrderVolume(const std::string& account, const std::string& id, char Direction,
                                           char OffsetFlag, char) {
    // '1' is the CTP code for speculation. A caller that passes '3', for hedging, gets exactly the
    // figure it would get with '1'.
    return QM_ORDERS.GetWaitOrderVolume(account, id, Direction, OffsetFlag, '1');
}
int CAccountDataCenter::GetCloseOrderVolume(const std::string& account, const std::string& id, char Direction,
                                            int& closeVolume, int& closeTodayVolume, int& closeYesterdayVolume,
                                            char) {
    // The three volumes come back through the reference parameters, the int result is the store's
    // code, and the unnamed last parameter has no effect here either.
    return QM_ORDERS.GetCloseOrderVolume(account, id, Direction, closeVolume, closeTodayVolume,
                                         closeYesterdayVolume, '1');
}
// The ids and the orders are fetched by separate calls with nothing held in between, so check the
// result of GetOrderByID for each id instead of assuming that the order is still there.
int CAccountDataCenter::GetAllOrderIDs(std::vector<int>& out) { return QM_ORDERS.GetAllOrderIDs(out); }
int CAccountDataCenter::GetOrderByKey(const OrderKey& key, PlatformStru_OrderInfo& out) {
    return QM_ORDERS.GetOrderByKey(key, out);
}
int CAccountDataCenter::GetOrderByID(int id, PlatformStru_OrderInfo& out) { return QM_ORDERS.GetOrderByID(id, out); }

int CAccountDataCenter::GetAllTrades(std::vector<PlatformStru_TradeInfo>& out) { return QM_TRADES.GetAllTrades(out); }
bool CAccountDataCenter::GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) {
    return QM_TRADES.GetTradeInfo(key, out);
}
int CAccountDataCenter::GetTradesOfInstrument(const std::string& id, std::vector<PlatformStru_TradeInfo>& out) {
    return QM_TRADES.GetTradesOfInstrument(id, out);
}
int CAccountDataCenter::GetTradeBriefs(const std::string& id, std::vector<TradeBrief>& out) {
    return QM_TRADES.GetTradeBriefs(id, out);
}
int CAccountDataCenter::GetAllTradeTotals(std::vector<PlatformStru_TradeTotalInfo>& out) {
    return QM_TOTALS.GetAllTradeTotals(out);
}
int CAccountDataCenter::GetTradeTotalsOfInstrument(const std::string& id,
                                                   std::vector<PlatformStru_TradeTotalInfo>& out) {
    return QM_TOTALS.GetTradeTotalsOfInstrument(id, out);
}

#define QM_FUNDS m_pDataMgr->TradingAccount()
#define QM_POSITIONS m_pDataMgr->Positions()
#define QM_DETAILS m_pDataMgr->PositionDetails()

int CAccountDataCenter::GetWithdrawQuota(double& out) { return QM_FUNDS.GetWithdrawQuota(out); }
int CAccountDataCenter::GetAvailable(double& out) { return QM_FUNDS.GetAvailable(out); }
int CAccountDataCenter::GetAccountID(char* buf, int size) { return QM_FUNDS.GetAccountID(buf, size); }
// The computed record, then the record as the brokerage answered it.
int CAccountDataCenter::GetTradingAccount(PlatformStru_TradingAccountInfo& out,
                                          PlatformStru_TradingAccountInfo& queried) {
    // The returned code belongs to the computed record alone. The outcome of the second read is
    // not passed on, so ret says nothing about queried.
    const int ret = QM_FUNDS.GetTradingAccount(out);
    QM_FUNDS.GetQryTradingAccount(queried);
    return ret;
}
int CAccountDataCenter::GetAccountStatementText(std::string& out, bool chinese, bool english) {
    return QM_FUNDS.GetAccountStatementText(out, chinese, english);
}

bool CAccountDataCenter::HasOpenPositionDetail(const std::string& id) { return QM_DETAILS.HasOpenPositionDetail(id); }
bool CAccountDataCenter::HasCombDerivedDetail() { return QM_DETAILS.HasCombDerivedDetail(); }
void CAccountDataCenter::GetPositionDetailInstruments(std::set<std::string>& out) {
    QM_DETAILS.GetPositionDetailInstruments(out);
}
// The store method, despite its name, also fills the list; its bool is returned as it stands.
bool CAccountDataCenter::GetExecOrders(std::vector<PlatformStru_ExecOrderField>& out) {
    return QM_POSITIONS.IsExecOrderExist(out);
}
// Whether the exercise order of the key is held among the submitted exercise orders.
bool CAccountDataCenter::IsExecOrderExist(const ExecOrderKey& key) {
    std::vector<PlatformStru_ExecOrderField> orders;
    if (!QM_POSITIONS.IsExecOrderExist(orders)) return false;
    for (const PlatformStru_ExecOrderField& o : orders) {
        const ExecOrderKey k(o);
        // Two keys are taken as equal when neither sorts before the other, so operator< is all
        // that the key type has to offer. This is the same notion of equality that std::set uses.
        if (!(k < key) && !(key < k)) return true;
    }
    return false;
}
// The keys of the positions that the store hands out (those with a volume).
int CAccountDataCenter::GetPositionKeysOfInstrument(const std::string& id, std::set<PositionKey>& keys,
                                                    std::vector<PlatformStru_Position>& out, int& seq) {
    // The store call demands a set of internal ids, which is dropped here; callers get the keys
    // built from the records instead.
    std::set<int> ids;
    // The store counts in long and the interface in int, so the number goes through a local copy,
    // since an int cannot bind to a long reference. It is written back whatever the result code
    // is.
    long lastSeq = seq;
    const int ret = QM_POSITIONS.GetPositionKeysOfInstrument(id, ids, out, lastSeq);
    seq = static_cast<int>(lastSeq);
    // Result 0 is the one case in which keys is rebuilt; otherwise it keeps what the caller had in
    // it. Records with equal keys collapse in the set, so three records of which two share a key
    // leave three entries in out and two in keys.
    if (ret == 0) {
        keys.clear();
        for (const PlatformStru_Position& p : out) keys.insert(PositionKey(p));
    }
    return ret;
}
int CAccountDataCenter::GetPositionsOfInstrument(const std::string& id, std::vector<PlatformStru_Position>& out,
                                                 int& seq) {
    long lastSeq = seq;
    const int ret = QM_POSITIONS.GetPositionsOfInstrument(id, out, lastSeq);
    seq = static_cast<int>(lastSeq);
    return ret;
}
// Follows the pattern of GetPositionKeysOfInstrument, with internal ids dropped and keys rebuilt
// only on result 0, but the detail store takes the int sequence number directly, so no conversion
// is needed.
int CAccountDataCenter::GetPositionDetailsOfInstrument(const std::string& id, std::set<PositionDetailKey>& keys,
                                                       std::vector<PlatformStru_PositionDetail>& out, int& seq) {
    std::set<int> ids;
    const int ret = QM_DETAILS.GetPositionDetailsOfInstrument(id, ids, out, seq);
    if (ret == 0) {
        keys.clear();
        for (const PlatformStru_PositionDetail& d : out) keys.insert(PositionDetailKey(d));
    }
    return ret;
}
int CAccountDataCenter::GetPositions(std::vector<PlatformStru_Position>& out) { return QM_POSITIONS.GetPositions(out); }
int CAccountDataCenter::GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& seq) {
    return QM_DETAILS.GetPositionDetails(out, seq);
}
int CAccountDataCenter::GetPositionKeys(std::set<PositionKey>& out) { return QM_POSITIONS.GetPositionKeys(out); }
// HedgeFlag is passed on as given, unlike in the two order-volume reads above, which fix it to
// '1'. Figures from the two sides match up only when the caller asks for '1' here.
int CAccountDataCenter::GetPositionData(const std::string& account, const std::string& id, char PosiDirection,
                                        char HedgeFlag, PlatformStru_Position& out) {
    return QM_POSITIONS.GetPositionData(account, id, PosiDirection, HedgeFlag, out);
}
int CAccountDataCenter::GetAllPositionIDs(std::vector<int>& out) { return QM_POSITIONS.GetAllPositionIDs(out); }
int CAccountDataCenter::GetPositionByKey(const PositionKey& key, PlatformStru_Position& out) {
    return QM_POSITIONS.GetPositionByKey(key, out);
}
int CAccountDataCenter::GetPositionByID(int id, PlatformStru_Position& out) {
    return QM_POSITIONS.GetPositionByID(id, out);
}
// Combination positions use the same record type as ordinary ones but live in a store of their
// own. Ids from GetAllPositionCombIDs therefore belong with GetPositionCombByID, not with
// GetPositionByID.
int CAccountDataCenter::GetPositionCombsOfInstrument(const std::string& id, std::vector<PlatformStru_Position>& out) {
    return m_pDataMgr->PositionCombs().GetPositionCombsOfInstrument(id, out);
}
int CAccountDataCenter::GetPositionCombs(std::vector<PlatformStru_Position>& out) {
    return m_pDataMgr->PositionCombs().GetPositionCombs(out);
}
int CAccountDataCenter::GetAllPositionCombIDs(std::vector<int>& out) {
    return m_pDataMgr->PositionCombs().GetAllPositionCombIDs(out);
}
int CAccountDataCenter::GetPositionCombByID(int id, PlatformStru_Position& out) {
    return m_pDataMgr->PositionCombs().GetPositionCombByID(id, out);
}


// Tells the service class how to build an account's data center, so the service code needs no
// knowledge of CAccountDataCenter. It has to run before a service asks for its data center.
void RegisterDataCenterFactory() {
    CPlatFormService::SetDataCenterFactory(
        [](CPackageCache* cache, CPlatFormService* service, int32_t accountIndex, int32_t accountCount) {
            // The new object is handed over as a raw pointer and nothing here deletes it, so
            // whoever receives it must. The count becomes maxServices: a single account gives 1,
            // while two or more give 100 whatever the exact number. The cast makes the lambda
            // return the interface pointer type instead of the concrete class.
            return static_cast<IBridgeDataCenter*>(new CAccountDataCenter(cache, service, accountIndex,
                                                                          accountCount > 1 ? 100 : 1));
        });
}
