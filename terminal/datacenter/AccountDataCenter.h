// The data center of one account as the trading layer sees it: the work thread and subscriber
// table (CDataCenter), the account's data manager and the routing between them. The bridge
// makes one per account through the factory that RegisterDataCenterFactory installs; the
// service proxy reads every store through it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "terminal/datacenter/DataCenter.h"
#include "terminal/datacenter/DataCenterRouting.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/QryBridge.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/trading/ServiceDataCenter.h"

// Puts one account's stores behind two interfaces: the bridge drives start, stop and account
// identity, and the service layer subscribes and reads. The data center, data manager, routing and
// query link are all owned here, so their lifetimes end with this object. IDataCenterRequests is
// inherited privately: only this class can hand itself out as the receiver of those requests, and
// outside code cannot call them on it. The unique_ptr members rule out copying, and the declared
// destructor means no move is generated either, so pointers to the object stay valid until it is
// destroyed.
class CAccountDataCenter : public IBridgeDataCenter, public IServiceDataCenter, private IDataCenterRequests {
public:
    // service may be null (no requests are sent then).
    CAccountDataCenter(CPackageCache* cache, CPlatFormService* service, int32_t accountIndex, int32_t maxServices);
    // The override shows that a base has a virtual destructor, so the object can be deleted
    // through that interface. After the body, members go in reverse order of declaration: server
    // list, query link, routing, data manager, and the data center last.
    ~CAccountDataCenter() override;

    // Hands out the member itself, so the reference is valid only as long as this object.
    CDataCenter& GetDataCenter() { return m_DataCenter; }
    // What the account's query queue reads and prepares.
    IQryDataCenter* GetQryDataCenter() override { return m_pQryLink.get(); }
    // Dereferences the owning pointer without a check, so it needs a data manager to exist. The
    // caller gets a reference and must not keep it past this object's life.
    CPlatformDataMgr& GetDataMgr() { return *m_pDataMgr; }

    // --- IBridgeDataCenter
    void Start() override;
    // Declared apart from the destructor, so the owner can end the work while the stores and the
    // pointers handed out by the getters still exist.
    void Stop() override;
    void SetAccount(const std::string& account) override;
    // The answer comes back as a string of its own, so the caller may keep it after the instrument
    // store changes.
    std::string GetExchangeID(const std::string& instrumentId) override;
    bool GetCombInstrumentIDsByLeg(const std::string& leg, std::vector<std::string>& out) override;

    // --- Preparing a store for a query. The preparation travels through the package cache as a
    // marker, so it takes effect exactly between the answers that came before and those after.
    // Called before the query is sent: an answer can then never arrive ahead of it.
    void ClearOrders();
    // Takes no filter, like ClearOrders: the trade store is prepared as a whole, while the
    // position stores below can be narrowed to one instrument.
    void ClearTrades();
    // The instrument travels with the request as its filter, so a query for one instrument need
    // not disturb the positions of the others.
    void ClearPositions(const std::string& InstrumentID);
    void ClearPositionDetails(const std::string& InstrumentID);
    // Filtered by the ID of the combination, not by that of one of its legs.
    void ClearPositionDetailCombs(const std::string& CombInstrumentID);

    // --- IServiceDataCenter
    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool replay) override;
    // Takes no callback, so BID and GID together have to name the subscription; pass the same pair
    // that was given to SubscribeBusinessData.
    int UnSubscribeBusinessData(int BID, int GID) override;
    // The start-up query reports through this call and the two after it, for start, success and
    // failure; IsInitQrySucc is the matching question for readers.
    void NotifyInitQryStart() override;
    void NotifyInitQrySucc() override;
    void NotifyInitQryFail() override;
    void ReCalcu_AsInitQrySucc() override;
    bool IsInitQrySucc() override;
    // The time comes back through seconds and the bool tells whether there is one, so test the
    // result before using the value.
    bool GetSettlementConfirmInfo(int64_t& seconds) override;
    bool GetLegInstrumentID(const std::string& combID, std::string& leg1, std::string& leg2) override;

    // The statement text goes to the caller's string; the int is a separate result and not the
    // text's length by any rule stated here.
    int GetSettlementInfo(std::string& out) override;
    // addUSD and addCNY are neighbouring bools, so swapping them compiles without a warning; the
    // same holds for the variant by bank.
    std::vector<std::string> GetCurrencyList(bool addUSD, bool addCNY) override;
    std::vector<std::string> GetCurrencyListByBank(const std::string& bank, bool addUSD, bool addCNY) override;
    int GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) override;
    // Returns a pointer to const data where the getters around it fill the caller's own object.
    // Nothing is copied for the caller, who may read through it but not write.
    const CThostFtdcRspUserLoginField* GetLoginAnswer() override;


    int GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out) override;
    // Note the order of arguments: the output comes first and the exchange second, as in
    // GetInstrumentList, whereas GetOptionUnderlyingProductIDs takes the exchange first.
    int GetInstrumentVector(std::vector<std::string>& out, const std::string& ExchangeID) override;
    int GetInstrumentList(std::set<std::string>& out, const std::string& ExchangeID) override;
    // Adds a single ID, while SetInstrumentIDList takes a complete set. The set type means that a
    // duplicate ID cannot appear twice in what GetInstrumentIDList returns.
    void AddInstrumentIDToList(const std::string& InstrumentID) override;
    int GetAllInstrumentList(std::set<std::string>& out) override;
    void SetInstrumentIDList(const std::set<std::string>& ids) override;
    void GetInstrumentIDList(std::set<std::string>& out) override;
    bool GetInstrumentInfo(const std::string& InstrumentID, PlatformStru_InstrumentInfo& out) override;
    // The record is passed by const reference, so the caller's copy is not altered; flag goes
    // along as a plain int with no type to check its value.
    void SetInstrumentInfo(const std::string& InstrumentID, const PlatformStru_InstrumentInfo& info, int flag) override;
    char GetProductClassType(const std::string& InstrumentID) override;
    std::string GetProductID(const std::string& InstrumentID) override;
    void SetProductInfo(const std::string& ProductID, const PlatformStru_ProductInfo& info) override;
    int GetProductIDList(std::vector<std::string>& out, const std::string& ExchangeID) override;
    bool HasProductClassInExchange(const std::string& ExchangeID, char ProductClass) override;
    int GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                        const std::string& ExchangeID) override;
    void GetExchangeProductIDGroups(std::vector<ExchangeProductIDGroup>& out) override;
    void GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) override;
    void GetProductInfoText(std::string& out) override;
    bool GetProductInfoByInstrument(const std::string& InstrumentID, PlatformStru_ProductInfo& out) override;
    bool GetProductInfo(const std::string& ProductID, PlatformStru_ProductInfo& out) override;
    int GetOptionUnderlyingProductIDs(const std::string& ExchangeID, std::vector<std::string>& out) override;
    // Calls and puts come back in two vectors of the same type, so only the argument order keeps
    // them apart.
    void GetCallPutOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& calls,
                                       std::vector<std::string>& puts) override;
    int GetOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& out) override;
    int GetUnderlyingInstrumentIDs(std::set<std::string>& out) override;
    int GetUnderlyingInstrumentIDList(std::vector<std::string>& out) override;
    bool IsUnderlyingInstrument(const std::string& InstrumentID) override;
    int GetInstrumentMultiple(const std::string& InstrumentID) override;
    void GetInstrumentListByProductID(const std::string& ProductID, std::vector<std::string>& out) override;
    void GetInstrumentSetByProductID(const std::string& ProductID, std::set<std::string>& out) override;
    std::string GetTradingDay() override;
    // Expects the day as text of eight characters without separators, going by the parameter's
    // name; GetTradingDay gives the current day as a string.
    bool IsCurrentTradingDay(const char* yyyymmdd) override;
    int GetExchangeTime(const std::string& ExchangeID, std::string& time) override;
    int GetExchangeIDList(std::vector<std::string>& out) override;

    // Rates follow one pattern for commission and margin: a getter that fills a record, an
    // existence test and a setter, each keyed by instrument.
    int GetCommissionRate(const std::string& InstrumentID, PlatformStru_InstrumentCommissionRate& out) override;
    bool IsCommissionRateExist(const std::string& InstrumentID) override;
    void SetCommissionRate(const std::string& InstrumentID, const PlatformStru_InstrumentCommissionRate& rate) override;
    int GetMarginRate(const std::string& InstrumentID, PlatformStru_InstrumentMarginRate& out) override;
    bool IsMarginRateExist(const std::string& InstrumentID) override;
    void SetMarginRate(const std::string& InstrumentID, const PlatformStru_InstrumentMarginRate& rate) override;

    // Has the same signature as GetOldQuotInfo, so mixing up the two compiles; the choice of name
    // alone decides which quote is read.
    bool GetQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) override;
    bool GetOldQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) override;

    // The vector holds records by value, so the caller gets a snapshot: later order changes do not
    // reach it and editing it does not change the store.
    int GetAllOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    int GetOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    bool GetOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    bool GetOrderBySysID(const std::string& OrderSysID, PlatformStru_OrderInfo& out) override;
    int GetNormalOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    int GetNormalOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    bool GetNormalOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    int GetTradedOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    int GetTradedOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    bool GetTradedOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    int GetCanceledOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    int GetCanceledOrdersByInstrument(const std::string& InstrumentID,
                                      std::vector<PlatformStru_OrderInfo>& out) override;
    bool GetCanceledOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    int GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    int GetWaitOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    // Identical in signature to GetWaitOrdersOfInstrument but a separate override, so a change to
    // one does not carry over to the other.
    int GetWaitOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    bool GetWaitOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    // Direction, OffsetFlag and HedgeFlag are all plain chars, so the compiler accepts them in any
    // order; keep to the order declared here.
    int GetWaitOrderVolume(const std::string& account, const std::string& InstrumentID, char Direction,
                           char OffsetFlag, char HedgeFlag) override;
    // Gives three volumes through references besides the int result. HedgeFlag stands after them,
    // unlike in GetWaitOrderVolume.
    int GetCloseOrderVolume(const std::string& account, const std::string& InstrumentID, char Direction,
                            int& closeVolume, int& closeTodayVolume, int& closeYesterdayVolume,
                            char HedgeFlag) override;
    // The IDs are a snapshot for use with GetOrderByID. The store can change between the two
    // calls, so each lookup needs its own result checked.
    int GetAllOrderIDs(std::vector<int>& out) override;
    int GetOrderByKey(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    int GetOrderByID(int id, PlatformStru_OrderInfo& out) override;

    int GetAllTrades(std::vector<PlatformStru_TradeInfo>& out) override;
    bool GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) override;
    int GetTradesOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_TradeInfo>& out) override;
    int GetTradeBriefs(const std::string& InstrumentID, std::vector<TradeBrief>& out) override;
    int GetAllTradeTotals(std::vector<PlatformStru_TradeTotalInfo>& out) override;
    int GetTradeTotalsOfInstrument(const std::string& InstrumentID,
                                   std::vector<PlatformStru_TradeTotalInfo>& out) override;

    int GetWithdrawQuota(double& out) override;
    int GetAvailable(double& out) override;
    // Writes into a buffer of the caller's, so size must be the real capacity of buf in bytes.
    int GetAccountID(char* buf, int size) override;
    // Fills two records of the same type, out first and queried second; swapping them compiles but
    // exchanges their meaning.
    int GetTradingAccount(PlatformStru_TradingAccountInfo& out, PlatformStru_TradingAccountInfo& queried) override;
    int GetAccountStatementText(std::string& out, bool chinese, bool english) override;

    bool HasOpenPositionDetail(const std::string& InstrumentID) override;
    bool HasCombDerivedDetail() override;
    void GetPositionDetailInstruments(std::set<std::string>& out) override;
    bool IsExecOrderExist(const ExecOrderKey& key) override;
    bool GetExecOrders(std::vector<PlatformStru_ExecOrderField>& out) override;
    // Keys come back as an ordered set and records as a vector, so the position in one says
    // nothing certain about the position in the other. Look a record up by its key.
    int GetPositionKeysOfInstrument(const std::string& InstrumentID, std::set<PositionKey>& keys,
                                    std::vector<PlatformStru_Position>& out, int& seq) override;
    int GetPositionsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out,
                                 int& seq) override;
    // Shaped like GetPositionKeysOfInstrument but with detail keys and records; seq is again a
    // reference, so the caller needs a variable to receive it.
    int GetPositionDetailsOfInstrument(const std::string& InstrumentID, std::set<PositionDetailKey>& keys,
                                       std::vector<PlatformStru_PositionDetail>& out, int& seq) override;
    int GetPositions(std::vector<PlatformStru_Position>& out) override;
    int GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& seq) override;
    int GetPositionKeys(std::set<PositionKey>& out) override;
    int GetPositionData(const std::string& account, const std::string& InstrumentID, char PosiDirection,
                        char HedgeFlag, PlatformStru_Position& out) override;
    int GetAllPositionIDs(std::vector<int>& out) override;
    int GetPositionByKey(const PositionKey& key, PlatformStru_Position& out) override;
    int GetPositionByID(int id, PlatformStru_Position& out) override;
    int GetPositionCombsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out) override;
    int GetPositionCombs(std::vector<PlatformStru_Position>& out) override;
    // Combination IDs belong with GetPositionCombByID; the plain positions have their own pair in
    // GetAllPositionIDs and GetPositionByID.
    int GetAllPositionCombIDs(std::vector<int>& out) override;
    int GetPositionCombByID(int id, PlatformStru_Position& out) override;

    // The server list read at start-up; its current group gives the server group and the
    // simulation flag of the day's cache and instruments.
    ServerParamData* GetServerParamData() override { return &m_ServerParam; }

private:
    // Private here, yet still callable through the interface that declares it, because access is
    // checked against the type used for the call.
    bool IsSimulation() override;
    // --- IDataCenterRequests, through the account's service proxy.
    void CheckRates(const std::string& InstrumentID) override;
    // These requests need the service proxy, which may be null; an account without one keeps its
    // stores but sends nothing.
    void ReqQuot(const std::string& InstrumentID) override;
    void SubscribeQuot(const std::string& InstrumentID) override;
    void ReqQryBrokerTradingParams() override;
    void NoteTrade(const std::string& BrokerID, const std::string& InvestorID, const std::string& InstrumentID,
                   bool combination, int32_t detailCount) override;
    void NoteExecOrder(const std::string& BrokerID, const std::string& InvestorID,
                       const std::string& InstrumentID) override;
    // delaySeconds is unsigned, so a negative number passed by mistake would turn into a very long
    // delay.
    void NoteAccount(const std::string& BrokerID, const std::string& InvestorID, uint32_t delaySeconds) override;

    // Carries the kind of store and the filter text in one marker, so the several Clear methods
    // can share a single way into the package cache.
    void PostPrepareMarker(QryStoreKind kind, const std::string& filter);

    CPackageCache* m_pCache;
    // May be null, so every use has to test it first.
    CPlatFormService* m_pService;
    // Declared before the data manager, routing and query link, so it is constructed before them
    // and outlives them. Keep this order when adding members.
    CDataCenter m_DataCenter;
    std::unique_ptr<CPlatformDataMgr> m_pDataMgr;
    std::unique_ptr<CDataCenterRouting> m_pRouting;
    std::unique_ptr<IQryDataCenter> m_pQryLink;
    // Held by value, which is why GetServerParamData can return its address and never gives null.
    ServerParamData m_ServerParam;
};

// Installs the factory with which every trading bridge makes its account's data center.
void RegisterDataCenterFactory();
