// The service of one account: implements every operation of IPlatformSingleSvr by forwarding
// to the account's trading bridge, query queue and data center. It owns the account's
// market-data subscription bookkeeping and its follow-up query registry.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "terminal/trading/FollowUpQry.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/QuotSubscriptions.h"
#include "terminal/trading/ServiceDataCenter.h"

// The three classes declared here appear in this header only as pointers, so including it does not
// pull in their definitions. Code that goes through GetService() or GetQryQueue() to call a member
// needs the matching header too, as TraderSpi.cpp does with PlatFormService.h and QryQueue.h.
class CPlatFormService;
class CQryQueue;
class CQryServiceLink;

// Requests go down from here and answers come back on another path: the trading callbacks in
// CTraderSpi find this object through CPlatFormService::GetOwner(), look up the query queue on it
// and may start a further query, such as the account key query after an accepted statement
// confirmation. IQuotSubscriptionHost is a private base, so outside code cannot convert a proxy to
// it. Every overriding method is marked override, so a signature that drifts from its interface
// fails to compile rather than adding a new function beside the inherited one.
class CServiceProxy : public IPlatformSingleSvr, public IFollowUpQryTarget, private IQuotSubscriptionHost {
public:
    // Distinct from the -1 that CTraderSpi uses when there is no trader API to send through, so a
    // caller that keeps the return code can tell a request turned away before login from one that
    // could not be sent. Test for this value by name, not just for a negative number.
    static constexpr int kNotLoggedIn = -999;
    // An exclusive bound: 69 is the highest id that passes and 70 is refused.
    // SubscribeBusinessData and UnSubscribeBusinessData take the id as a signed int, so a range
    // check needs a lower limit of 0 as well, and an array indexed by business id needs kMaxBID
    // elements.
    static constexpr int kMaxBID = 70;   // business ids below this may be subscribed
    // Exclusive in the same way: 8138 is the last usable subscriber id. Raising it widens what
    // callers may pass as GID, so a table sized by subscriber id has to grow with it.
    static constexpr int kMaxGID = 8139; // subscriber ids below this

    // The account index, count and kind have no default initialisers, so this constructor has to
    // set all three. The pointer members start null and both state flags start false through their
    // own initialisers. The query queue does not exist yet after construction: it is there from
    // Init on, so GetQryQueue() has to be expected to return null before that.
    CServiceProxy(const std::string& account, int index, int count, int kind);
    // Virtual through the base classes. The pointer members are raw, so destroying them frees
    // nothing they point to; the query queue has to go through Release, not through member
    // destruction.
    ~CServiceProxy() override;
    // A copy would hold the same raw queue, link and service pointers as the original, and two
    // objects would then believe they run the same account. Declaring the copy operations also
    // keeps the compiler from generating move operations, so a proxy cannot be moved either: hand
    // it around by pointer or reference.
    CServiceProxy(const CServiceProxy&) = delete;
    CServiceProxy& operator=(const CServiceProxy&) = delete;

    // Returns a reference to the member, not a copy. A caller that keeps the reference sees the
    // new name after SetAccount, and the reference dies with the proxy; copy the string if the old
    // value must survive either event.
    const std::string& GetAccount() const { return m_Account; }
    // Changes the name alone: index, count, kind, data center and service stay as they are. The
    // string has no lock of its own here, unlike the atomic flags below, so set it while no other
    // thread is reading GetAccount().
    void SetAccount(const std::string& account) { m_Account = account; }
    // No setter is declared for the index, the count or the kind, so a holder of the proxy can
    // read them but cannot change them. If the set of accounts changes, these two numbers describe
    // the set as it was when they were stored.
    int GetAccountIndex() const { return m_AccountIndex; }
    int GetAccountCount() const { return m_AccountCount; }
    // CreateServiceProxy builds a proxy for kind 1 and returns null for other kinds, so an object
    // obtained from that factory should report 1 here.
    int GetKind() const { return m_Kind; }
    // Atomic, so a worker or callback thread may poll it without a lock. The answer may be out of
    // date as soon as it returns: use it to leave a loop early, not to prove that a later call
    // will still find the proxy running.
    bool IsStopping() const { return m_bStopping.load(); }
    // This flag is separate from the trade status that CTraderSpi moves through connected, logged
    // in and ready. That status is kept in the login information of the service, and the callbacks
    // in TraderSpi.cpp do not write this flag, so neither can be read in place of the other.
    bool IsLoggedIn() const { return m_bLoggedIn.load(); }

    // Queued broker-trading-parameters query for the data center: -999 when not logged in,
    // else the queue's code.
    int ReqQryBrokerTradingParams(int requestId);
    // The front's answers to this login's statement confirmations: whether it accepted one on a
    // login of the trading day (YYYYMMDD), and whether one sent still waits for its answer.
    bool IsConfirmAcceptedFor(const std::string& tradingDay) const;
    // CTraderSpi reports an answer from two places, OnRspSettlementInfoConfirm and OnRspError, and
    // OnFrontDisconnected drops the wait by resetting the pending id to -1. A false result
    // therefore does not mean the statement was accepted: it may have been refused, or the link
    // may have been lost. Ask IsConfirmAcceptedFor for the outcome.
    bool IsConfirmAnswerPending() const;

    // The bridge also knows its proxy, through GetOwner(), so each can reach the other. The member
    // starts null, so test the result before use, and do not delete what it points to.
    CPlatFormService* GetService() const { return m_pService; }
    // The account's query queue: made by Init, destroyed by Release.
    CQryQueue* GetQryQueue() const { return m_pQryQueue; }
    // The account's data center; null answers as empty stores do. Init takes the one the
    // bridge made when it implements IServiceDataCenter.
    void SetDataCenter(IServiceDataCenter* dc) { m_pDataCenter = dc; }
    // Gives out the member itself, so changes made through the reference act on this account's
    // subscriptions directly. The reference is good for as long as the proxy lives; do not keep it
    // in an object that may outlive the account.
    CQuotSubscriptions& GetQuotSubscriptions() { return m_QuotSubs; }
    // Also the live member rather than a copy. The proxy takes the role of IFollowUpQryTarget
    // itself, so a follow-up query registered here concerns this one account.
    CFollowUpQry& GetFollowUpQry() { return m_FollowUpQry; }

    // The answer of GetTradeStatus for a trade state of a logged-in proxy.
    static int MapTradeStatus(int tradeState);

    /* 0 */ int Init() override;
    /* 1 */ int Release() override;
    /* 2 */ int Stop() override;
    /* 3 */ bool IsSameInvestorPW(const std::string& pw) override;
    /* 4 */ bool IsSamePassword(const std::string& pw) override;
    /* 5 */ int GetBrokerIDUserID(std::string& UserID, std::string& BrokerID, int ignored) override;
    /* 6 */ std::string GetUserID() override;
    /* 7 */ int SetTradeFrontAddrs(const std::vector<std::string>& addrs) override;
    /* 8 */ int SetQuotFrontAddrs(const std::vector<std::string>& addrs) override;
    /* 9 */ int SetLoginParam(const std::string& BrokerID, const std::string& UserID, const std::string& Password, const std::string& OneTimePassword) override;
    /* 10 */ int SetProxyParam(const ProxyParam& proxy) override;
    /* 11 */ int Login(const std::string& InvestorID, const std::string& InvestorPW, int ignored) override;
    /* 12 */ int Logout() override;
    /* 13 */ int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool replay) override;
    /* 14 */ int UnSubscribeBusinessData(int BID, int GID) override;
    /* 15 */ int GetTradeStatus(int* quotStatus, int* tradeStatus) override;
    /* 16 */ bool GetSettlementConfirmInfo(int64_t& confirmTime) override;
    /* 17 */ int GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out) override;
    /* 18 */ int GetInstrumentVector(std::vector<std::string>& out, std::string ExchangeID) override;
    /* 19 */ int GetInstrumentList(std::set<std::string>& out, std::string ExchangeID) override;
    /* 20 */ void AddInstrumentIDToList(std::string InstrumentID) override;
    /* 21 */ int GetAllInstrumentList(std::set<std::string>& out) override;
    /* 22 */ void SetInstrumentIDList(const std::set<std::string>& ids) override;
    /* 23 */ int GetInstrumentIDList(std::set<std::string>& out) override;
    /* 24 */ void SetSubscribeStatus(const std::string& InstrumentID, int GID, int action) override;
    /* 25 */ void UnSubscribeQuotByGID(int GID) override;
    /* 26 */ bool GetSubscribeStatus(const std::string& InstrumentID, int GID) override;
    /* 27 */ int GetInstrumentInfo(const std::string& InstrumentID, PlatformStru_InstrumentInfo& out) override;
    /* 28 */ bool GetLegInstrumentID(const std::string& combID, std::string& leg1, std::string& leg2) override;
    /* 29 */ void SetInstrumentInfo(const std::string& InstrumentID, const PlatformStru_InstrumentInfo& info, int flag) override;
    /* 30 */ char GetProductClassType(const std::string& InstrumentID) override;
    /* 31 */ std::string GetProductID(const std::string& InstrumentID) override;
    /* 32 */ std::string GetExchangeID(const std::string& InstrumentID) override;
    /* 33 */ void SetProductInfo(const std::string& ProductID, const PlatformStru_ProductInfo& info) override;
    /* 34 */ int GetProductIDList(std::vector<std::string>& out, const std::string& ExchangeID) override;
    /* 35 */ bool HasProductClassInExchange(const std::string& ExchangeID, char ProductClass) override;
    /* 36 */ int GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out, std::string ExchangeID) override;
    /* 37 */ void GetExchangeProductIDGroups(std::vector<ExchangeProductIDGroup>& out) override;
    /* 38 */ void GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) override;
    /* 39 */ bool GetProductInfoByInstrument(const std::string& InstrumentID, PlatformStru_ProductInfo& out) override;
    /* 40 */ bool GetProductInfo(const std::string& ProductID, PlatformStru_ProductInfo& out) override;
    /* 41 */ int GetOptionUnderlyingProductIDs(const std::string& ExchangeID, std::vector<std::string>& out) override;
    /* 42 */ void GetCallPutOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& calls, std::vector<std::string>& puts) override;
    /* 43 */ int GetOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& out) override;
    /* 44 */ int GetUnderlyingInstrumentIDs(std::set<std::string>& out) override;
    /* 45 */ int GetUnderlyingInstrumentIDList(std::vector<std::string>& out) override;
    /* 46 */ bool IsUnderlyingInstrument(const std::string& InstrumentID) override;
    /* 47 */ int GetCommissionRate(const std::string& InstrumentID, PlatformStru_InstrumentCommissionRate& out) override;
    /* 48 */ bool IsCommissionRateExist(const std::string& InstrumentID) override;
    /* 49 */ int CheckCommissionRate(const std::string& InstrumentID) override;
    /* 50 */ int SetCommissionRate(const std::string& InstrumentID, const PlatformStru_InstrumentCommissionRate& rate) override;
    /* 51 */ int GetMarginRate(const std::string& InstrumentID, PlatformStru_InstrumentMarginRate& out) override;
    /* 52 */ bool IsMarginRateExist(const std::string& InstrumentID) override;
    /* 53 */ int CheckMarginRate(const std::string& InstrumentID) override;
    /* 54 */ int SetMarginRate(const std::string& InstrumentID, const PlatformStru_InstrumentMarginRate& rate) override;
    /* 55 */ int GetInstrumentMultiple(const std::string& InstrumentID) override;
    /* 56 */ int GetInstrumentListByProductID(const std::string& ProductID, std::vector<std::string>& out) override;
    /* 57 */ int GetInstrumentSetByProductID(const std::string& ProductID, std::set<std::string>& out) override;
    /* 58 */ int GetQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) override;
    /* 59 */ int GetOldQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) override;
    /* 60 */ std::string GetTradingDay() override;
    /* 61 */ bool IsCurrentTradingDay(const char* yyyymmdd, int year, int month, int day) override;
    /* 62 */ int GetExchangeTime(const std::string& ExchangeID, std::string& time) override;
    /* 63 */ TradingTimespans GetTradingTimespan(const std::string& ExchangeID) override;
    /* 64 */ TradingTimespans GetTradingTimespanByInstrument(const std::string& InstrumentID) override;
    /* 65 */ int GetExchangeIDList(std::vector<std::string>& out) override;
    /* 66 */ int GetWithdrawQuota(double& out) override;
    /* 67 */ int GetAvailable(double& out) override;
    /* 68 */ int GetAccountID(char* buf, int size) override;
    /* 69 */ int GetTradingAccount(const std::string& ignored, PlatformStru_TradingAccountInfo& out, PlatformStru_TradingAccountInfo& queried) override;
    /* 70 */ int GetAccountStatementText(std::string& out, int mode) override;
    /* 71 */ int GetSettlementInfo(std::string& out) override;
    /* 72 */ bool HasOpenPositionDetail(const std::string& InstrumentID) override;
    /* 73 */ bool HasCombDerivedDetail() override;
    /* 74 */ void GetPositionDetailInstruments(std::set<std::string>& out) override;
    /* 75 */ bool IsExecOrderExist(const ExecOrderKey& key) override;
    // Has no slot number, and the numbering steps from 75 to 76 across it, so the numbers cannot
    // be used to count the virtual functions of the class. It returns bool where the order and
    // position list getters around it return int, so a test written for one does not carry over to
    // the other.
    bool GetExecOrders(std::vector<PlatformStru_ExecOrderField>& out) override;
    /* 76 */ int GetPositionKeysOfInstrument(const std::string& InstrumentID, std::set<PositionKey>& keys, std::vector<PlatformStru_Position>& out, int& seq) override;
    /* 77 */ int GetPositionsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out, int& seq) override;
    /* 78 */ int GetPositionDetailsOfInstrument(const std::string& InstrumentID, std::set<PositionDetailKey>& keys, std::vector<PlatformStru_PositionDetail>& out, int& seq) override;
    /* 79 */ int GetPositionCombsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out) override;
    /* 80 */ int GetPositions(std::vector<PlatformStru_Position>& out) override;
    /* 81 */ int GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& seq) override;
    /* 82 */ int GetPositionCombs(std::vector<PlatformStru_Position>& out) override;
    /* 83 */ int GetPositionKeys(std::set<PositionKey>& out) override;
    /* 84 */ int GetPositionData(const std::string& account, const std::string& InstrumentID, char PosiDirection, char HedgeFlag, PlatformStru_Position& out) override;
    /* 85 */ int GetWaitOrderVolume(const std::string& account, const std::string& InstrumentID, char Direction, char OffsetFlag, char HedgeFlag) override;
    /* 86 */ int GetCloseOrderVolume(const std::string& account, const std::string& InstrumentID, const char* Direction, int& closeVolume, int& closeTodayVolume, int& closeYesterdayVolume, char HedgeFlag) override;
    /* 87 */ int SetRateReqMode(int mode) override;
    /* 88 */ int GetAllOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    /* 89 */ int GetOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    /* 90 */ bool GetOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    /* 91 */ bool GetOrderBySysID(const std::string& OrderSysID, PlatformStru_OrderInfo& out) override;
    /* 92 */ int GetNormalOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    /* 93 */ int GetNormalOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    /* 94 */ bool GetNormalOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    /* 95 */ int GetTradedOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    /* 96 */ int GetTradedOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    /* 97 */ bool GetTradedOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    /* 98 */ int GetCanceledOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    /* 99 */ int GetCanceledOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    /* 100 */ bool GetCanceledOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    /* 101 */ int GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out) override;
    /* 102 */ int GetWaitOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    /* 103 */ int GetWaitOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) override;
    /* 104 */ bool GetWaitOrder(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    /* 105 */ int GetAllTrades(std::vector<PlatformStru_TradeInfo>& out) override;
    /* 106 */ bool GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) override;
    /* 107 */ int GetTradesOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_TradeInfo>& out) override;
    /* 108 */ int GetTradeBriefs(const std::string& InstrumentID, std::vector<TradeBrief>& out) override;
    /* 109 */ int GetAllTradeTotals(std::vector<PlatformStru_TradeTotalInfo>& out) override;
    /* 110 */ int GetTradeTotalsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_TradeTotalInfo>& out) override;
    /* 111 */ int Reserved111(int arg) override;
    /* 112 */ int Reserved112(int arg) override;
    /* 113 */ bool IsSettlementInfoConfirmed() override;
    /* 114 */ std::string GetLoginErrorMsg() override;
    /* 115 */ void GetLoginErrorID(int& errorId) override;
    /* 116 */ void SetRequestID(int id) override;
    /* 117 */ int GetRequestID() override;
    /* 118 */ int GetNextRequestID() override;
    /* 119 */ int GetAccountList(std::vector<std::string>& out) override;
    /* 120 */ void Reserved120(int a, int b, int c) override;
    /* 121 */ std::string GetExchangeName(const std::string& ExchangeID) override;
    // The Chinese name (GBK) of every exchange the terminal lists, stock exchanges too; the id
    // itself for others.
    static std::string ExchangeChineseName(const std::string& ExchangeID);
    /* 122 */ std::string GetExchangeIDByGroupName(const std::string& groupName) override;
    /* 123 */ ServerParamData* GetServerParamData() override;
    /* 124 */ bool IsColumnSupported(int moduleId, int columnId) override;
    /* 125 */ bool IsModuleSupported(int moduleId) override;
    /* 126 */ bool IsOrderTypeEnabled(int index) override;
    /* 127 */ bool Reserved127() override;
    /* 128 */ std::vector<std::string> GetCurrencyList(bool a, bool b) override;
    /* 129 */ std::vector<std::string> GetCurrencyListByBank(const std::string& bank, bool a, bool b) override;
    /* 130 */ void GetProductInfoText(std::string& out) override;
    /* 131 */ std::string GetVersionStrKey() override;
    /* 132 */ bool IsPluginsEnabled() override;
    /* 133 */ int GetTraders(std::vector<QueryTraderRecord>& out) override;
    /* 134 */ int GetExchanges(std::vector<QueryExchangeRecord>& out) override;
    /* 135 */ int GetContracts(std::vector<QueryContractRecord>& out) override;
    /* 136 */ int GetCommodities(std::vector<QueryCommodityRecord>& out) override;
    /* 137 */ int GetOrderTypes(std::vector<QueryOrderTypeRecord>& out) override;
    /* 138 */ bool GetQueryPositionByAccount(std::string account, QueryPositionValues& out) override;
    /* 139 */ bool GetQueryPositionRecord(QueryContractRecord contract, std::string account,
                                         QueryPositionValues& out) override;
    /* 140 */ bool GetQueryPositionRecord2(QueryContractRecord contract, std::string account,
                                          QueryPositionValues& out) override;
    /* 141 */ bool Reserved141() override;
    /* 142 */ bool Reserved142() override;
    /* 143 */ bool Reserved143() override;
    /* 144 */ bool Reserved144() override;
    /* 145 */ bool Reserved145() override;
    /* 146 */ bool Reserved146() override;
    /* 147 */ bool Reserved147() override;
    /* 148 */ bool Reserved148() override;
    /* 149 */ bool HasExtraLoginField() override;
    /* 150 */ bool IsSupportProductTree() override;
    /* 151 */ std::string Reserved151() override;
    /* 152 */ void GetServerConnectStatus(int* a, int* b) override;
    /* 153 */ bool IsSupportTalvenceMenu() override;
    /* 154 */ bool Reserved154() override;
    /* 155 */ bool Reserved155() override;
    /* 156 */ bool Reserved156() override;
    /* 157 */ bool IsContractCodeOnly() override;
    /* 158 */ bool Reserved158() override;
    /* 159 */ int GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) override;
    /* 160 */ int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField& field, int requestId) override;
    /* 161 */ int ReqUserPasswordUpdate_nologin(CThostFtdcUserPasswordUpdateField& field, int requestId) override;
    /* 162 */ int ReqTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField& field, int requestId) override;
    /* 163 */ int ReqOrderInsert(PlatformStru_InputOrder& order, int requestId) override;
    /* 164 */ int ReqParkedOrderInsert(CThostFtdcParkedOrderField& order, int requestId) override;
    /* 165 */ int ReqParkedOrderAction(CThostFtdcParkedOrderActionField& action, int requestId) override;
    /* 166 */ int ReqOrderAction(CThostFtdcInputOrderActionField& action, int requestId) override;
    /* 167 */ int ReqCancelOrder(const OrderKey& key, int requestId) override;
    /* 168 */ int ReqQueryMaxOrderVolume(CThostFtdcQueryMaxOrderVolumeField& field, int requestId) override;
    /* 169 */ int ReqSettlementInfoConfirm() override;
    /* 170 */ int ReqRemoveParkedOrder(CThostFtdcRemoveParkedOrderField& field, int requestId) override;
    /* 171 */ int ReqRemoveParkedOrderAction(CThostFtdcRemoveParkedOrderActionField& field, int requestId) override;
    /* 172 */ bool IsQryQueueEmpty() override;
    /* 173 */ int ReqQryOrder(CThostFtdcQryOrderField& field, int requestId) override;
    /* 174 */ int ReqQryTrade(CThostFtdcQryTradeField& field, int requestId) override;
    /* 175 */ int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField& field, int requestId) override;
    /* 176 */ int ReqQryTradingAccount(CThostFtdcQryTradingAccountField& field, int requestId) override;
    /* 177 */ void ClearReqInQryQueue(int kinds) override;
    /* 178 */ int ReqQryInvestor(CThostFtdcQryInvestorField& field, int requestId) override;
    /* 179 */ int ReqQryProduct(CThostFtdcQryProductField& field, int requestId) override;
    /* 180 */ int ReqQryInstrument(CThostFtdcQryInstrumentField& field, int requestId) override;
    /* 181 */ int ReqQryDepthMarketData(CThostFtdcQryDepthMarketDataField& field, int requestId) override;
    /* 182 */ int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField& field, int requestId) override;
    /* 183 */ int ReqQryCFMMCTradingAccountKey(CThostFtdcQryCFMMCTradingAccountKeyField& field, int requestId) override;
    /* 184 */ int ReqQryTransferBank(CThostFtdcQryTransferBankField& field, int requestId) override;
    /* 185 */ int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField& field, int requestId) override;
    /* 186 */ int ReqQryNotice(CThostFtdcQryNoticeField& field, int requestId) override;
    /* 187 */ int ReqQryTradingNotice(CThostFtdcQryTradingNoticeField& field, int requestId) override;
    /* 188 */ int ReqQrySettlementInfoConfirm(CThostFtdcQrySettlementInfoConfirmField& field, int requestId) override;
    /* 189 */ int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField& field, int requestId) override;
    /* 190 */ int ReqQryTransferSerial(CThostFtdcQryTransferSerialField& field, int requestId) override;
    /* 191 */ int ReqQryContractBank(CThostFtdcQryContractBankField& field, int requestId) override;
    /* 192 */ int ReqQryAccountregister(CThostFtdcQryAccountregisterField& field, int requestId) override;
    /* 193 */ int ReqQryExchangeRate(CThostFtdcQryExchangeRateField& field, int requestId) override;
    /* 194 */ int ReqQryParkedOrder(CThostFtdcQryParkedOrderField& field, int requestId) override;
    /* 195 */ int ReqQryParkedOrderAction(CThostFtdcQryParkedOrderActionField& field, int requestId) override;
    /* 196 */ int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField& field, int requestId) override;
    /* 197 */ int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField& field, int requestId) override;
    /* 198 */ int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField& field, int requestId) override;
    /* 199 */ int SubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs) override;
    /* 200 */ int UnSubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs) override;
    /* 201 */ int ReqForQuoteInsert(CThostFtdcInputForQuoteField& field, int requestId) override;
    /* 202 */ int ReqExecOrderInsert(CThostFtdcInputExecOrderField& field, int requestId) override;
    /* 203 */ int ReqExecOrderAction(CThostFtdcInputExecOrderActionField& field, int requestId) override;
    /* 204 */ int ReqQryExecOrder(CThostFtdcQryExecOrderField& field, int requestId) override;
    /* 205 */ int ReqQryTradingCode(CThostFtdcQryTradingCodeField& field, int requestId) override;
    /* 206 */ void ReLogin() override;
    /* 207 */ int Reserved207(QueryReportMap& out) override;
    /* 208 */ double Reserved208(const std::string& currency) override;
    /* 209 */ void NotifyInitQryStart() override;
    /* 210 */ void NotifyInitQrySucc() override;
    /* 211 */ void ReCalcuAsInitQrySucc() override;
    /* 212 */ void NotifyInitQryFail() override;
    /* 213 */ bool IsInitQrySucc() override;
    /* 214 */ int GetAllOrderIDs(std::vector<int>& out) override;
    /* 215 */ int GetOrderByKey(const OrderKey& key, PlatformStru_OrderInfo& out) override;
    /* 216 */ int GetOrderByID(int id, PlatformStru_OrderInfo& out) override;
    /* 217 */ int GetAllPositionIDs(std::vector<int>& out) override;
    /* 218 */ int GetPositionByKey(const PositionKey& key, PlatformStru_Position& out) override;
    /* 219 */ int GetPositionByID(int id, PlatformStru_Position& out) override;
    /* 220 */ int GetAllPositionCombIDs(std::vector<int>& out) override;
    /* 221 */ int GetPositionCombByID(int id, PlatformStru_Position& out) override;
    /* 222 */ const CThostFtdcRspUserLoginField* GetDataMgrBlock() override;
    /* 223 */ int GetMaxSubscribeCount() override;
    /* 224 */ bool IsSupportLoginProgress() override;
    /* 225 */ int GetPlatformType() override;
    /* 226 */ void SetProxyFlag(char flag) override;
    /* 227 */ char GetProxyFlag() override;

private:
    // IQuotSubscriptionHost
    CThostFtdcMdApi* GetQuotApi() override;
    // Private in this class but still callable through an IQuotSubscriptionHost pointer or
    // reference, because access is checked on the static type of the expression. The same holds
    // for the other host overrides here, which keeps them off the public face of the proxy.
    int32_t GetQuotStatus() override;
    // Ready is a later stage than logged in. CTraderSpi sets TradeStatus_LoggedIn once the login
    // is accepted and the confirmation query has been sent, and TradeStatus_Ready when that query
    // is answered, whatever the answer says.
    bool IsTradeReady() override;
    void GetAllOptions(std::vector<std::string>& out) override;
    // CTraderSpi creates and deletes a CWriteLog of its own, so the writer handed out here and the
    // one used by the trading callbacks have separate lifetimes.
    CWriteLog* GetLogWriter() override;

    // Yields a reference, so a forwarding operation needs no null test of its own: with no data
    // center set, the answer is that of empty stores. Go through this function rather than
    // m_pDataCenter in new operations, or they lose that behaviour. It is not a const member, so a
    // const method cannot call it.
    IServiceDataCenter& DC();
    // m_pService is null at first, so an operation that reaches through it needs a check before
    // the first dereference. The pointer may still change afterwards if another thread is tearing
    // the account down, so the check belongs close to the use.
    bool HasService() const;

    // Members are constructed in the order declared here, whatever order an initialiser list
    // gives. Keep that in mind when one member is to be initialised from another.
    std::string m_Account;
    // These three ints have no initialiser. A constructor added later must set them, since reading
    // them unset is undefined behaviour.
    int m_AccountIndex;
    int m_AccountCount;
    int m_Kind;
    // Atomic because it is meant to be seen across threads without a lock. It starts false, so a
    // proxy that has just been built does not report itself as stopping.
    std::atomic<bool> m_bStopping{false};
    // Starts false, the state in which queued requests answer kNotLoggedIn.
    std::atomic<bool> m_bLoggedIn{false};
    // Holds the number 1, not the character '1', whose code is 49. Test it against zero, and pass
    // numeric 0 or 1 when setting it. It is a plain char, without the cross-thread guarantee of
    // the two flags above.
    char m_ProxyFlag = 1;  // the 60-second quote-request rule holds until a quote failure clears it
    // Null until Init or SetDataCenter stores one. A store made by the bridge belongs with the
    // bridge, so do not delete it from here.
    IServiceDataCenter* m_pDataCenter = nullptr;
    // Valid between Init and Release. Code elsewhere should fetch it again through GetQryQueue()
    // and test it at each use, as CTraderSpi::EndRateAnswer does, rather than keep a copy that
    // dangles after Release.
    CQryQueue* m_pQryQueue = nullptr;
    // Because the queue looks at the service through this link, the order is fixed: make the link
    // before the queue, and destroy the queue before the link. In the reverse order the queue
    // could follow a freed pointer.
    CQryServiceLink* m_pQryLink = nullptr;  // the queue's view of m_pService; outlives the queue
    // The service leads back here through GetOwner(), so the two ends have to be taken down
    // together. If the proxy went first, a callback arriving late would reach a destroyed owner;
    // CTraderSpi tests the owner for null, which cannot detect a stale pointer.
    CPlatFormService* m_pService = nullptr;
    // Held by value, so it is constructed and destroyed with the proxy. Members are destroyed in
    // reverse order of declaration, which puts this one after m_FollowUpQry and before the
    // pointers above it.
    CQuotSubscriptions m_QuotSubs;
    // Declared last, so it is the first member destroyed. A new member that it depends on has to
    // be declared above it.
    CFollowUpQry m_FollowUpQry;
};

// The factory of the registry: kind 1 makes a CServiceProxy, any other kind nothing.
CServiceProxy* CreateServiceProxy(int kind, const std::string& account, int index, int count);
