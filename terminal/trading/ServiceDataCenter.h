// What the service proxy reads and writes through the account's data center. The data center
// lies above the trading layer and implements this interface; the proxy finds it on the
// bridge's data center object. Each default answers as an empty store would ("not found",
// "not ready"), so an operation whose store is not there yet fails in the documented way.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/trading/IPlatformSingleSvr.h"

// Implementers override what they can serve; whatever they leave out keeps a default that reports
// nothing found. Apart from the few defaults that clear or zero their output, a default leaves the
// out parameters as the caller passed them, so the return value must be checked before they are
// read. No default keeps state, which lets one plain instance stand in for a missing data center.
class IServiceDataCenter {
public:
    // Virtual, so an implementer can be destroyed through this interface.
    virtual ~IServiceDataCenter() = default;

    // Subscriber table: 0, -1 bad arguments, -2 the table failed to grow, -3 not registered.
    virtual int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc callback, bool replay) { return -2; }
    // With no table there is nothing registered, hence -3 rather than the -2 of the subscribe
    // default.
    virtual int UnSubscribeBusinessData(int BID, int GID) { return -3; }

    // Initial-query flags and the settlement-confirmation answer.
    virtual void NotifyInitQryStart() {}
    // Start, success and failure are separate notices; IsInitQrySucc below is the question the
    // windows ask, and it stays false by default whatever was notified.
    virtual void NotifyInitQrySucc() {}
    virtual void NotifyInitQryFail() {}
    virtual void ReCalcu_AsInitQrySucc() {}
    virtual bool IsInitQrySucc() { return false; }
    // False means no confirmation answer is known, and seconds is then 0 in this default. The
    // proxy zeroes the value beforehand as well, so an override that returns false early still
    // leaves a defined time.
    virtual bool GetSettlementConfirmInfo(int64_t& seconds) { seconds = 0; return false; }

    // Instruments and products.
    virtual int GetInstrumentsGroupByExchange(std::vector<ExchangeInstrumentGroup>& out) { return 0; }
    // Returns a count. The proxy changes a 0 from this method and from GetInstrumentList into -1,
    // so a window cannot tell an empty exchange from a missing store.
    virtual int GetInstrumentVector(std::vector<std::string>& out, const std::string& ExchangeID) { return 0; }
    virtual int GetInstrumentList(std::set<std::string>& out, const std::string& ExchangeID) { return 0; }
    virtual void AddInstrumentIDToList(const std::string& InstrumentID) {}
    virtual int GetAllInstrumentList(std::set<std::string>& out) { return 0; }
    virtual void SetInstrumentIDList(const std::set<std::string>& ids) {}
    // Has no return value; the proxy reports the size of the set after the call instead.
    virtual void GetInstrumentIDList(std::set<std::string>& out) {}
    // True only when out was filled. The proxy turns this into 0 or -1 for its callers, while
    // GetProductInfo and GetProductInfoByInstrument keep their bool all the way through.
    virtual bool GetInstrumentInfo(const std::string& InstrumentID, PlatformStru_InstrumentInfo& out) { return false; }
    // Splits a combination into its two legs; on false neither leg text can be relied on.
    virtual bool GetLegInstrumentID(const std::string& combID, std::string& leg1, std::string& leg2) { return false; }
    // The proxy forgets the instrument's quote windows just before it calls this.
    virtual void SetInstrumentInfo(const std::string& InstrumentID, const PlatformStru_InstrumentInfo& info, int flag) {}
    // The byte 255 marks an unknown class. Where char is signed it reads as -1, so compare it with
    // the same cast and not with the integer 255.
    virtual char GetProductClassType(const std::string& InstrumentID) { return static_cast<char>(255); }
    virtual std::string GetProductID(const std::string& InstrumentID) { return std::string(); }
    virtual std::string GetExchangeID(const std::string& InstrumentID) { return std::string(); }
    virtual void SetProductInfo(const std::string& ProductID, const PlatformStru_ProductInfo& info) {}
    virtual int GetProductIDList(std::vector<std::string>& out, const std::string& ExchangeID) { return 0; }
    virtual bool HasProductClassInExchange(const std::string& ExchangeID, char ProductClass) { return false; }
    // Fills a map from text to instrument sets; the default returns 0 and leaves the map as it
    // was.
    virtual int GetProductInstrumentsByExchange(std::map<std::string, std::set<std::string>>& out,
                                                const std::string& ExchangeID) { return 0; }
    virtual void GetExchangeProductIDGroups(std::vector<ExchangeProductIDGroup>& out) {}
    virtual void GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) {}
    // One "short name,product id,pinyin initials,class" line (CR LF) per product, exchange by exchange.
    virtual void GetProductInfoText(std::string& out) { out.clear(); }
    virtual bool GetProductInfoByInstrument(const std::string& InstrumentID, PlatformStru_ProductInfo& out) { return false; }
    virtual bool GetProductInfo(const std::string& ProductID, PlatformStru_ProductInfo& out) { return false; }
    virtual int GetOptionUnderlyingProductIDs(const std::string& ExchangeID, std::vector<std::string>& out) { return 0; }
    // Calls and puts go to separate lists. GetOptionsByUnderlying puts options in one list, and
    // the proxy passes it an empty underlying to ask for every option instrument.
    virtual void GetCallPutOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& calls,
                                               std::vector<std::string>& puts) {}
    virtual int GetOptionsByUnderlying(const std::string& UnderlyingID, std::vector<std::string>& out) { return 0; }
    virtual int GetUnderlyingInstrumentIDs(std::set<std::string>& out) { return 0; }
    virtual int GetUnderlyingInstrumentIDList(std::vector<std::string>& out) { return 0; }
    virtual bool IsUnderlyingInstrument(const std::string& InstrumentID) { return false; }
    // A missing multiple is -1, not 0, so a caller must test for it before using the number in a
    // price or margin calculation.
    virtual int GetInstrumentMultiple(const std::string& InstrumentID) { return -1; }
    virtual void GetInstrumentListByProductID(const std::string& ProductID, std::vector<std::string>& out) {}
    virtual void GetInstrumentSetByProductID(const std::string& ProductID, std::set<std::string>& out) {}
    virtual std::string GetTradingDay() { return std::string(); }
    // Takes a plain pointer; the proxy answers false for null itself and does not call this then.
    virtual bool IsCurrentTradingDay(const char* yyyymmdd) { return false; }
    virtual int GetExchangeTime(const std::string& ExchangeID, std::string& time) { return 0; }
    virtual int GetExchangeIDList(std::vector<std::string>& out) { return 0; }

    // Rates: 0 stored, -1 missing, 123456789 the store stopped asking.
    virtual int GetCommissionRate(const std::string& InstrumentID, PlatformStru_InstrumentCommissionRate& out) { return -1; }
    // The existence tests let the proxy decide whether to queue a rate query: only a false answer
    // leads to one.
    virtual bool IsCommissionRateExist(const std::string& InstrumentID) { return false; }
    virtual void SetCommissionRate(const std::string& InstrumentID, const PlatformStru_InstrumentCommissionRate& rate) {}
    virtual int GetMarginRate(const std::string& InstrumentID, PlatformStru_InstrumentMarginRate& out) { return -1; }
    virtual bool IsMarginRateExist(const std::string& InstrumentID) { return false; }
    virtual void SetMarginRate(const std::string& InstrumentID, const PlatformStru_InstrumentMarginRate& rate) {}

    // Quotes.
    virtual bool GetQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) { return false; }
    virtual bool GetOldQuotInfo(const std::string& InstrumentID, PlatformStru_DepthMarketData& out) { return false; }

    // Funds and the data manager's own stores.
    virtual int GetWithdrawQuota(double& out) { return -1; }
    // The fund getters return a code and hand the amount out by reference, because an amount of 0
    // is a valid answer.
    virtual int GetAvailable(double& out) { return -1; }
    // The proxy passes on only a non-null buffer with a size above 0.
    virtual int GetAccountID(char* buf, int size) { return -1; }
    // Fills two records in one call, so a caller gets both or, with -1, neither from this default.
    virtual int GetTradingAccount(PlatformStru_TradingAccountInfo& out, PlatformStru_TradingAccountInfo& queried) { return -1; }
    // The flags come in the order second form, first form. The proxy sets the first flag for mode
    // 2 and the second for mode 1; for other modes both are false.
    virtual int GetAccountStatementText(std::string& out, bool secondForm, bool firstForm) { return -1; }
    virtual int GetSettlementInfo(std::string& out) { return -1; }
    virtual std::vector<std::string> GetCurrencyList(bool a, bool b) { return {}; }
    virtual std::vector<std::string> GetCurrencyListByBank(const std::string& bank, bool a, bool b) { return {}; }
    virtual int GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) { return 0; }
    // Hands out a pointer to the store's data or null. Callers must test it; the proxy's version
    // key and plugin check both do.
    virtual ServerParamData* GetServerParamData() { return nullptr; }
    // Null until there is a login answer to show, at least in this default.
    virtual const CThostFtdcRspUserLoginField* GetLoginAnswer() { return nullptr; }

    // Positions, details and combinations.
    virtual bool HasOpenPositionDetail(const std::string& InstrumentID) { return false; }
    virtual bool HasCombDerivedDetail() { return false; }
    virtual void GetPositionDetailInstruments(std::set<std::string>& out) {}
    virtual bool IsExecOrderExist(const ExecOrderKey& key) { return false; }
    virtual bool GetExecOrders(std::vector<PlatformStru_ExecOrderField>& out) { return false; }
    // Here and in the other calls that take seq, the number is an output next to the list. With -1
    // from the default it stays unset, so it must not be compared.
    virtual int GetPositionKeysOfInstrument(const std::string& InstrumentID, std::set<PositionKey>& keys,
                                            std::vector<PlatformStru_Position>& out, int& seq) { return -1; }
    virtual int GetPositionsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out,
                                         int& seq) { return -1; }
    virtual int GetPositionDetailsOfInstrument(const std::string& InstrumentID, std::set<PositionDetailKey>& keys,
                                               std::vector<PlatformStru_PositionDetail>& out, int& seq) { return -1; }
    // Combinations have a count of 0 as their empty answer, unlike the single positions above with
    // -1.
    virtual int GetPositionCombsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_Position>& out) { return 0; }
    virtual int GetPositions(std::vector<PlatformStru_Position>& out) { return 0; }
    virtual int GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int& seq) { return -1; }
    virtual int GetPositionCombs(std::vector<PlatformStru_Position>& out) { return 0; }
    virtual int GetPositionKeys(std::set<PositionKey>& out) { return 0; }
    virtual int GetPositionData(const std::string& account, const std::string& InstrumentID, char PosiDirection,
                                char HedgeFlag, PlatformStru_Position& out) { return -1; }
    virtual int GetAllPositionIDs(std::vector<int>& out) { return 0; }
    virtual int GetPositionByKey(const PositionKey& key, PlatformStru_Position& out) { return -1; }
    // Looks a position up by the number handed out by GetAllPositionIDs. Combinations have an id
    // list and a lookup of their own, so the two kinds of id should not be mixed.
    virtual int GetPositionByID(int id, PlatformStru_Position& out) { return -1; }
    virtual int GetAllPositionCombIDs(std::vector<int>& out) { return 0; }
    virtual int GetPositionCombByID(int id, PlatformStru_Position& out) { return -1; }

    // Orders.
    virtual int GetAllOrders(std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual int GetOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual bool GetOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return false; }
    virtual bool GetOrderBySysID(const std::string& OrderSysID, PlatformStru_OrderInfo& out) { return false; }
    virtual int GetNormalOrders(std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual int GetNormalOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual bool GetNormalOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return false; }
    virtual int GetTradedOrders(std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual int GetTradedOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual bool GetTradedOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return false; }
    virtual int GetCanceledOrders(std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual int GetCanceledOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual bool GetCanceledOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return false; }
    virtual int GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual int GetWaitOrdersOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    // Differs from GetWaitOrdersOfInstrument in name only as far as this interface shows; an
    // implementer has to serve both.
    virtual int GetWaitOrdersByInstrument(const std::string& InstrumentID, std::vector<PlatformStru_OrderInfo>& out) { return 0; }
    virtual bool GetWaitOrder(const OrderKey& key, PlatformStru_OrderInfo& out) { return false; }
    virtual int GetWaitOrderVolume(const std::string& account, const std::string& InstrumentID, char Direction,
                                   char OffsetFlag, char HedgeFlag) { return 0; }
    // Reports three volumes by reference besides its return value; this default sets none of them,
    // so callers should initialise them.
    virtual int GetCloseOrderVolume(const std::string& account, const std::string& InstrumentID, char Direction,
                                    int& closeVolume, int& closeTodayVolume, int& closeYesterdayVolume,
                                    char HedgeFlag) { return 0; }
    virtual int GetAllOrderIDs(std::vector<int>& out) { return 0; }
    // The key and id lookups answer with a code, 0 or -1 in style, whereas GetOrder above answers
    // the same kind of question with a bool.
    virtual int GetOrderByKey(const OrderKey& key, PlatformStru_OrderInfo& out) { return -1; }
    virtual int GetOrderByID(int id, PlatformStru_OrderInfo& out) { return -1; }

    // Trades and trade totals.
    virtual int GetAllTrades(std::vector<PlatformStru_TradeInfo>& out) { return 0; }
    // A single trade is found by key with a bool result, while the list calls around it return
    // counts.
    virtual bool GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) { return false; }
    virtual int GetTradesOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_TradeInfo>& out) { return 0; }
    virtual int GetTradeBriefs(const std::string& InstrumentID, std::vector<TradeBrief>& out) { return 0; }
    virtual int GetAllTradeTotals(std::vector<PlatformStru_TradeTotalInfo>& out) { return 0; }
    virtual int GetTradeTotalsOfInstrument(const std::string& InstrumentID, std::vector<PlatformStru_TradeTotalInfo>& out) { return 0; }
};
