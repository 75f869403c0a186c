// What the account stores read from the stores built before them, forwarded to the data
// manager's own stores. Each call takes only the called store's lock.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/datamgr/PlatformDataMgr_PositionCombs.h"
#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"
#include "terminal/datamgr/PositionDetailSources.h"

// Declarations are enough here because the adapters only hold pointers to these stores; the source
// file includes the full definitions it needs to call them.
class CPlatformDataMgr_Instruments;
class CPlatformDataMgr_Rates;
class CPlatformDataMgr_Quots;
class CPlatformDataMgr_Trades;
class CPlatformDataMgr_Orders;
class CPlatformDataMgr_PositionDetails;
class CPlatformDataMgr_PositionDetailCombs;

// For the position details and the combination position details.
class CPositionDetailSourcesOfStores : public IPositionDetailSources {
public:
    // The pointers are stored without a check and used without one, so each of them must be valid
    // when the first call arrives. The adapter has to be given the very stores the data manager
    // fills, since it has no data of its own to fall back on.
    CPositionDetailSourcesOfStores(CPlatformDataMgr_Instruments* instruments, CPlatformDataMgr_Rates* rates,
                                   CPlatformDataMgr_Quots* quots, CPlatformDataMgr_Trades* trades)
        : m_pInstruments(instruments), m_pRates(rates), m_pQuots(quots), m_pTrades(trades) {}

    bool GetInstrumentInfo(const std::string& instrumentID, PlatformStru_InstrumentInfo& out) override;
    bool IsCurrentTradingDay(const char* date) override;
    bool GetExchangeID(const std::string& instrumentID, std::string& exchangeID) override;
    bool FindCombinationByLegs(const std::string& legA, const std::string& legB, std::string& combID,
                               std::string& leg1, std::string& leg2) override;
    // False is passed on from the quotes store; the adapter puts no default price into out, so a
    // caller should look at the result before using it.
    bool GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) override;
    int GetMarginRate(const std::string& instrumentID, PlatformStru_InstrumentMarginRate& out) override;
    void GetTradeKeysByTradeID(const std::string& tradeID, std::vector<TradeKey>& out) override;
    bool GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) override;
    // The one call of this class that changes the shape of the answer: the store returns a map by
    // TradeID, the caller gets the keys alone as a list in that order. Earlier content of out is
    // replaced.
    void GetTradesOfSameOrder(const TradeKey& key, std::vector<TradeKey>& out) override;
    bool GetTradeVolume(const TradeKey& key, int& volume) override;
    void GetTradeIDsByInstrument(std::map<std::string, std::vector<int>>& out) override;
    bool GetTradeByID(int recordID, PlatformStru_TradeInfo& out) override;
    // commission is a reference because the trades store is given access to the caller's variable;
    // the other amounts are passed by value and cannot come back changed.
    void SetCloseInfo(int recordID, const PlatformStru_InstrumentInfo& instrument, int closeTodayVolume,
                      double closeProfitByDate, double closeProfitByTrade, double& commission) override;

private:
    // Borrowed, not owned: there is no destructor that frees them, so the stores must outlive this
    // adapter. The same holds for the pointers of the other adapters below.
    CPlatformDataMgr_Instruments* m_pInstruments;
    CPlatformDataMgr_Rates* m_pRates;
    CPlatformDataMgr_Quots* m_pQuots;
    CPlatformDataMgr_Trades* m_pTrades;
};

// For the combination positions.
class CPositionCombSourcesOfStores : public IPositionCombSources {
public:
    // Needs the combination details as well as the plain position details, so both stores must
    // exist before this adapter is built. The arguments are of different pointer types, so a wrong
    // order does not compile.
    CPositionCombSourcesOfStores(CPlatformDataMgr_Instruments* instruments, CPlatformDataMgr_PositionDetailCombs* combs,
                                 CPlatformDataMgr_PositionDetails* details)
        : m_pInstruments(instruments), m_pCombs(combs), m_pDetails(details) {}

    bool GetInstrumentInfo(const std::string& instrumentID, PlatformStru_InstrumentInfo& out) override;
    std::string GetTradingDay() override;
    void GetCombKeysOfCombPosition(const PositionKey& key, std::vector<PositionDetailCombKey>& out) override;
    bool GetPositionDetailComb(const PositionDetailCombKey& key, PlatformStru_PositionDetailComb& out) override;
    // The margins are returned per position key, because one leg instrument may belong to more
    // than one combination position.
    void GetCombPositionMarginsOfLeg(const std::string& legInstrumentID, std::map<PositionKey, double>& margins,
                                     std::map<PositionKey, double>& exchMargins) override;
    bool GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out) override;

private:
    CPlatformDataMgr_Instruments* m_pInstruments;
    CPlatformDataMgr_PositionDetailCombs* m_pCombs;
    CPlatformDataMgr_PositionDetails* m_pDetails;
};

// For the positions.
class CPositionSourcesOfStores : public IPositionSources {
public:
    // Takes the most stores of the adapters here, because a position draws on prices, rates,
    // trades, working orders and details alike. Adding a source means extending this constructor,
    // the initialiser list and the members together, in the same order.
    CPositionSourcesOfStores(CPlatformDataMgr_Instruments* instruments, CPlatformDataMgr_Rates* rates,
                             CPlatformDataMgr_Quots* quots, CPlatformDataMgr_Trades* trades,
                             CPlatformDataMgr_Orders* orders, CPlatformDataMgr_PositionDetails* details)
        : m_pInstruments(instruments),
          m_pRates(rates),
          m_pQuots(quots),
          m_pTrades(trades),
          m_pOrders(orders),
          m_pDetails(details) {}

    bool GetInstrumentInfo(const std::string& instrumentID, PlatformStru_InstrumentInfo& out) override;
    std::string GetTradingDay() override;
    // The only call of this class that reads no store; it depends on the id text alone and works
    // with any of the pointers.
    bool SplitCombInstrumentID(const std::string& id, std::string& leg1, std::string& leg2) override;
    bool GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) override;
    int GetCommissionRate(const std::string& instrumentID, PlatformStru_InstrumentCommissionRate& out) override;
    int GetMarginRate(const std::string& instrumentID, PlatformStru_InstrumentMarginRate& out) override;
    // Gives three volumes at once so that the total and its today and yesterday parts come from
    // the same look at the orders.
    int GetCloseOrderVolume(const std::string& account, const std::string& instrumentID, char direction,
                            int& closeVolume, int& closeTodayVolume, int& closeYesterdayVolume,
                            char hedgeFlag) override;
    void GetFrozenMarginCommission(const std::string& account, const std::string& instrumentID, char direction,
                                   char hedgeFlag, double& margin, double& commission) override;
    int GetTradesOfInstrument(const std::string& instrumentID, std::vector<PlatformStru_TradeInfo>& out) override;
    bool GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out) override;
    // Note the argument order: instrument before account, unlike the two order calls above.
    void GetPositionMargins(const std::string& instrumentID, const std::string& account, char direction,
                            char hedgeFlag, double& margin, double& marginEx, double& exchMargin) override;

private:
    CPlatformDataMgr_Instruments* m_pInstruments;
    CPlatformDataMgr_Rates* m_pRates;
    CPlatformDataMgr_Quots* m_pQuots;
    CPlatformDataMgr_Trades* m_pTrades;
    CPlatformDataMgr_Orders* m_pOrders;
    CPlatformDataMgr_PositionDetails* m_pDetails;
};

// For the funds, besides the positions store they hold themselves.
class CFundsSourcesOfStores : public IFundsSources {
public:
    // The positions store is not among the arguments, as the funds reach it without this adapter.
    // The combination positions store is, and is used for its total margin alone.
    CFundsSourcesOfStores(CPlatformDataMgr_Trades* trades, CPlatformDataMgr_Orders* orders,
                          CPlatformDataMgr_PositionDetails* details, CPlatformDataMgr_PositionCombs* combPositions)
        : m_pTrades(trades), m_pOrders(orders), m_pDetails(details), m_pCombPositions(combPositions) {}

    // All five results belong to one reading of the orders. Both maps are cleared before they are
    // filled, so a caller may reuse the same maps from call to call.
    void GetFrozenTotals(double& margin, double& commission, double& cash, SideGroupMap& groupMargins,
                         SideGroupMap& groupExchMargins) override;
    bool HasWaitingOrders() override;
    bool HasOpenPositionDetail(const std::string& instrumentID) override;
    double GetTotalCommission() override;
    double GetTotalPremium() override;
    bool HasTrades() override;
    double GetCombTotalMargin() override;

private:
    // As with the other adapters, these are fixed at construction; there is no way to exchange a
    // store later, so a rebuilt store needs a new adapter.
    CPlatformDataMgr_Trades* m_pTrades;
    CPlatformDataMgr_Orders* m_pOrders;
    CPlatformDataMgr_PositionDetails* m_pDetails;
    CPlatformDataMgr_PositionCombs* m_pCombPositions;
};

