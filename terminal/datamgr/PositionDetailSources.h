#pragma once
// What the position details and the combination position details read from the stores
// below them: instruments, quotes, margin rates and trades. The data manager hands in an
// object that forwards to its own stores; tests hand in a small fake. Every call takes the
// called store's own lock.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/trading/PlatformStru.h"

class IPositionDetailSources {
public:
    virtual ~IPositionDetailSources() {}

    // Instruments.
    virtual bool GetInstrumentInfo(const std::string& instrumentID, PlatformStru_InstrumentInfo& out) = 0;
    virtual bool IsCurrentTradingDay(const char* date) = 0;
    virtual bool GetExchangeID(const std::string& instrumentID, std::string& exchangeID) = 0;
    // The combination of the two legs (either order): its id and its legs in its own order.
    virtual bool FindCombinationByLegs(const std::string& legA, const std::string& legB, std::string& combID,
                                       std::string& leg1, std::string& leg2) = 0;

    // Quotes and margin rates.
    virtual bool GetQuotInfo(const std::string& instrumentID, PlatformStru_DepthMarketData& out) = 0;
    // 0 when the rate is known.
    virtual int GetMarginRate(const std::string& instrumentID, PlatformStru_InstrumentMarginRate& out) = 0;

    // Trades.
    virtual void GetTradeKeysByTradeID(const std::string& tradeID, std::vector<TradeKey>& out) = 0;
    virtual bool GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) = 0;
    // The trades of the order of the given trade, in ascending TradeID text order.
    virtual void GetTradesOfSameOrder(const TradeKey& key, std::vector<TradeKey>& out) = 0;
    virtual bool GetTradeVolume(const TradeKey& key, int& volume) = 0;
    // Record IDs of the trades per instrument, ascending.
    virtual void GetTradeIDsByInstrument(std::map<std::string, std::vector<int>>& out) = 0;
    virtual bool GetTradeByID(int recordID, PlatformStru_TradeInfo& out) = 0;
    // Writes the close information into the stored trade; gives the trade's commission.
    virtual void SetCloseInfo(int recordID, const PlatformStru_InstrumentInfo& instrument, int closeTodayVolume,
                              double closeProfitByDate, double closeProfitByTrade, double& commission) = 0;
};
