/*
 * Lets the real detail and combination-detail stores run in tests while their questions about
 * instruments, quotes, rates and trades are answered from containers that a test fills directly.
 * DetailStores ties one fake, two counters and both stores together. Initial state goes in through
 * LoadDetails and then LoadCombs, as query answers; later changes go through ApplyTrade, which
 * passes the change maps from one store to the other. A trade must be put into the fake
 * separately, because ApplyTrade does not record it there.
 */
#pragma once
// In-memory instruments, quotes, rates and trades behind the position details' sources
// interface, and builders of details and trades for their tests.

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "terminal/datamgr/PlatformDataMgr_PositionDetailCombs.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PositionDetailCalc.h"
#include "terminal/datamgr/PositionDetailSources.h"

// The trading day of the tests and the days before it.
inline const char* const kToday = "20240305";
inline const char* const kYesterday = "20240304";
// March 1, 2024 was a Friday, so this is two trading days back with a weekend between.
inline const char* const kTwoDaysAgo = "20240301";

// The size is deduced from the array, so passing a plain pointer does not compile. Longer text is
// cut to N - 1 characters, and the bytes behind the terminator are zeroed.
template <size_t N>
inline void PdText(char (&dst)[N], const std::string& s) {
    memset(dst, 0, N);
    snprintf(dst, N, "%s", s.c_str());
}

// Lookups copy the record out and leave the output untouched when the id is unknown. The fields
// are public so that a test can change an answer between two steps.
class FakeDetailSources : public IPositionDetailSources {
public:
    // Only IsCurrentTradingDay reads this; the builders below write their own 20240305, so
    // changing it does not move the trading day of the records they make.
    std::string tradingDay = "20240305";
    std::map<std::string, PlatformStru_InstrumentInfo> instruments;
    std::map<std::string, PlatformStru_DepthMarketData> quotes;
    std::map<std::string, PlatformStru_InstrumentMarginRate> rates;
    // Kept in the order added. Growth can move the elements, so a reference from AddTrade or a
    // pointer from Find holds only until the next trade is added.
    std::vector<PlatformStru_TradeInfo> trades;
    struct Comb {
        std::string id, leg1, leg2;
    };
    std::vector<Comb> combs;
    // What the store reported for one closing trade, kept so that a test can compare it.
    struct CloseInfo {
        int recordID, closeToday;
        double byDate, byTrade;
    };
    std::vector<CloseInfo> closeInfos;

    // Replaces an earlier instrument of the same id. The returned reference stays valid while
    // others are added, so a test can adjust single fields through it.
    PlatformStru_InstrumentInfo& AddInstrument(const std::string& id, const std::string& exchange, char productClass,
                                               int multiple) {
        PlatformStru_InstrumentInfo i;
        PdText(i.InstrumentID, id);
        PdText(i.ExchangeID, exchange);
        i.ProductClass = productClass;
        i.VolumeMultiple = multiple;
        i.PriceTick = 1;
        i.LongMarginRatio = 0.1;
        i.ShortMarginRatio = 0.1;
        return instruments[id] = i;
    }
    // Builds a fresh record, so fields set by hand on an earlier quote of this id are lost.
    PlatformStru_DepthMarketData& SetQuote(const std::string& id, double preSettle, double last, int volume) {
        PlatformStru_DepthMarketData q;
        PdText(q.InstrumentID, id);
        q.PreSettlementPrice = preSettle;
        q.LastPrice = last;
        q.Volume = volume;
        return quotes[id] = q;
    }
    // Long and short get the same rates; a test that needs them to differ changes the returned
    // record.
    PlatformStru_InstrumentMarginRate& SetRate(const std::string& id, double byMoney, double byVolume = 0) {
        PlatformStru_InstrumentMarginRate r;
        PdText(r.InstrumentID, id);
        r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = byMoney;
        r.LongMarginRatioByVolume = r.ShortMarginRatioByVolume = byVolume;
        return rates[id] = r;
    }
    // Stores a trade with the next record ID.
    PlatformStru_TradeInfo& AddTrade(const PlatformStru_TradeInfo& t) {
        trades.push_back(t);
        // The size already includes this trade, so the first gets 101, the second 102. The IDs
        // stay unique because no method here removes a trade.
        trades.back().RecordID = static_cast<int>(trades.size()) + 100;
        return trades.back();
    }

    bool GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override {
        auto it = instruments.find(id);
        if (it == instruments.end()) return false;
        out = it->second;
        return true;
    }
    bool IsCurrentTradingDay(const char* date) override { return tradingDay == date; }
    bool GetExchangeID(const std::string& id, std::string& out) override {
        auto it = instruments.find(id);
        if (it == instruments.end()) return false;
        out = it->second.ExchangeID;
        return true;
    }
    bool FindCombinationByLegs(const std::string& a, const std::string& b, std::string& id, std::string& leg1,
                               std::string& leg2) override {
        // The legs may be asked for in either order, but the answer has the order of the
        // combination: asking for SR409 and SR405 still returns SR405 as leg1. The first match
        // wins.
        for (const auto& c : combs)
            if ((c.leg1 == a && c.leg2 == b) || (c.leg1 == b && c.leg2 == a)) {
                id = c.id;
                leg1 = c.leg1;
                leg2 = c.leg2;
                return true;
            }
        return false;
    }
    bool GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override {
        auto it = quotes.find(id);
        if (it == quotes.end()) return false;
        out = it->second;
        return true;
    }
    // Reports success as 0 and a missing rate as -1, unlike the bool lookups around it.
    int GetMarginRate(const std::string& id, PlatformStru_InstrumentMarginRate& out) override {
        auto it = rates.find(id);
        if (it == rates.end()) return -1;
        out = it->second;
        return 0;
    }
    const PlatformStru_TradeInfo* Find(const TradeKey& key) {
        // TradeKey is compared through its ordering alone: two keys are equal when neither is less
        // than the other.
        for (const auto& t : trades)
            if (!(TradeKey(t) < key) && !(key < TradeKey(t))) return &t;
        return nullptr;
    }
    // A trade ID alone need not be unique, so every trade carrying it is returned, in the order
    // added.
    void GetTradeKeysByTradeID(const std::string& tradeID, std::vector<TradeKey>& out) override {
        out.clear();
        for (const auto& t : trades)
            if (tradeID == t.TradeID) out.push_back(TradeKey(t));
    }
    bool GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) override {
        const PlatformStru_TradeInfo* t = Find(key);
        if (!t) return false;
        out = *t;
        return true;
    }
    // Matches on OrderSysID alone, so the asked trade itself and trades in other instruments, such
    // as the second leg of a combination, are included. An unknown key leaves the list empty.
    void GetTradesOfSameOrder(const TradeKey& key, std::vector<TradeKey>& out) override {
        out.clear();
        const PlatformStru_TradeInfo* t = Find(key);
        if (!t) return;
        std::vector<const PlatformStru_TradeInfo*> same;
        for (const auto& o : trades)
            if (!strcmp(o.OrderSysID, t->OrderSysID)) same.push_back(&o);
        // Sorted as text, so a trade ID "10" comes before "9".
        std::sort(same.begin(), same.end(), [](const PlatformStru_TradeInfo* a, const PlatformStru_TradeInfo* b) {
            return strcmp(a->TradeID, b->TradeID) < 0;
        });
        for (auto* o : same) out.push_back(TradeKey(*o));
    }
    bool GetTradeVolume(const TradeKey& key, int& volume) override {
        const PlatformStru_TradeInfo* t = Find(key);
        if (!t) return false;
        volume = t->Volume;
        return true;
    }
    // Within an instrument the IDs ascend, since the trades are walked in the order they were
    // added.
    void GetTradeIDsByInstrument(std::map<std::string, std::vector<int>>& out) override {
        out.clear();
        for (const auto& t : trades) out[t.InstrumentID].push_back(t.RecordID);
    }
    bool GetTradeByID(int recordID, PlatformStru_TradeInfo& out) override {
        for (const auto& t : trades)
            if (t.RecordID == recordID) {
                out = t;
                return true;
            }
        return false;
    }
    void SetCloseInfo(int recordID, const PlatformStru_InstrumentInfo&, int closeToday, double byDate, double byTrade,
                      double& commission) override {
        // Logs the call instead of changing the stored trade, so closing results have to be read
        // from closeInfos or from the trade passed to the store.
        closeInfos.push_back(CloseInfo{recordID, closeToday, byDate, byTrade});
        // The caller gets a real zero, not "no value", so sums that include the commission stay
        // numbers.
        commission = 0;
    }
};

inline PlatformStru_TradeInfo MakeTrade(const std::string& instrument, const std::string& exchange,
                                        const std::string& tradeID, char direction, char offset, double price,
                                        int volume, const std::string& tradeDate = "20240305",
                                        const std::string& tradeTime = "10:00:00",
                                        const std::string& tradingDay = "20240305") {
    PlatformStru_TradeInfo t;
    PdText(t.Account, "acc");
    PdText(t.InstrumentID, instrument);
    PdText(t.ExchangeID, exchange);
    PdText(t.TradeID, tradeID);
    // Every trade built here belongs to the same order until a test overwrites this, which is what
    // GetTradesOfSameOrder then returns.
    PdText(t.OrderSysID, "OS1");
    t.Direction = direction;
    t.OffsetFlag = offset;
    t.HedgeFlag = '1';
    // A leg of a combination order needs '4' instead, set by the test; ApplyTrade pairs legs only
    // for that type.
    t.TradeType = '0';
    t.Price = price;
    t.Volume = volume;
    PdText(t.TradeDate, tradeDate);
    PdText(t.TradeTime, tradeTime);
    PdText(t.TradingDay, tradingDay);
    return t;
}

// A queried detail: of today when openDate is the fake's trading day.
inline PlatformStru_PositionDetail MakeDetail(const std::string& instrument, const std::string& exchange,
                                              const std::string& openDate, const std::string& tradeID,
                                              char direction, int volume, double openPrice,
                                              double lastSettlement = DBL_MAX, char tradeType = '0') {
    // IsToday is not set here, so a test that calls the calculation functions directly must set
    // it. A last settlement left at DBL_MAX means none is known.
    PlatformStru_PositionDetail d;
    PdText(d.Account, "acc");
    PdText(d.InstrumentID, instrument);
    PdText(d.ExchangeID, exchange);
    PdText(d.OpenDate, openDate);
    PdText(d.TradeID, tradeID);
    PdText(d.TradingDay, "20240305");
    d.Direction = direction;
    d.HedgeFlag = '1';
    d.TradeType = tradeType;
    d.Volume = volume;
    d.OpenPrice = openPrice;
    d.LastSettlementPrice = lastSettlement;
    // Nothing is closed yet, so totals seen after a close come from that close alone.
    d.CloseVolume = 0;
    d.CloseAmount = 0;
    d.CloseProfitByDate = d.CloseProfitByTrade = 0;
    return d;
}

// The two legs of a unit share comTradeID and combID and differ in leg, direction and legID 0 or
// 1. With a leg multiple of 1, a totalAmt of 3 on each leg means three units. Margins are left at
// their defaults for the test to fill in.
inline PlatformStru_PositionDetailComb MakeCombDetail(const std::string& leg, const std::string& openDate,
                                                      const std::string& tradeID, const std::string& comTradeID,
                                                      const std::string& combID, char direction, int legID,
                                                      int totalAmt) {
    PlatformStru_PositionDetailComb c;
    PdText(c.Account, "acc");
    PdText(c.InstrumentID, leg);
    PdText(c.OpenDate, openDate);
    PdText(c.TradingDay, "20240305");
    PdText(c.TradeID, tradeID);
    PdText(c.ComTradeID, comTradeID);
    PdText(c.CombInstrumentID, combID);
    c.Direction = direction;
    c.HedgeFlag = '1';
    c.LegID = legID;
    c.LegMultiple = 1;
    c.TotalAmt = totalAmt;
    return c;
}

// Both stores on the fake, with their own counters.
struct DetailStores {
    // The counters and the fake are declared before the stores that hold their addresses, so they
    // are built first and destroyed last. Keep this order.
    std::atomic<int> ids{1};
    std::atomic<int> seqs{1};
    FakeDetailSources src;
    CPlatformDataMgr_PositionDetailCombs combs{&ids, &seqs, &src};
    CPlatformDataMgr_PositionDetails details;
    PlatformStru_BrokerTradingParams params;

    // Mind the order: this constructor takes the unwind settings first, while the details store
    // takes the discounts first. All four are ints, so a swap would compile unnoticed.
    explicit DetailStores(int unwindCZCE = 1, int unwindDCE = 0, int discountCZCE = 3, int discountDCE = 3)
        : details(&ids, &seqs, &src, &combs, discountCZCE, discountDCE, unwindCZCE, unwindDCE, false) {}

    // A whole-account query answered with these details.
    void LoadDetails(std::vector<PlatformStru_PositionDetail> list) {
        details.Clear("");
        // Only the last record carries the end flag. An empty list sends no answer at all and just
        // clears the store.
        for (size_t i = 0; i < list.size(); ++i) details.OnRspQryPositionDetail(list[i], 0, i + 1 == list.size(), params);
    }
    void LoadCombs(std::vector<PlatformStru_PositionDetailComb> list) {
        combs.Clear("");
        for (size_t i = 0; i < list.size(); ++i) combs.OnRspQryPositionDetailComb(list[i], 0, i + 1 == list.size());
        // Combination details reach the details store only through this hand-over, so the leg
        // details should be loaded before; otherwise there is nothing for the keys to update.
        std::vector<PositionDetailCombKey> keys;
        combs.GetAllPositionDetailCombs(keys);
        details.UpdateByPositionDetailCombs(keys);
    }
    // The data manager's steps for one trade.
    void ApplyTrade(PlatformStru_TradeInfo& trade, PositionDetailChangeMap* changesOut = nullptr,
                    CombBreakUpMap* breakUpsOut = nullptr, PositionDetailCombChangeMap* combChangesOut = nullptr) {
        // The order matters because each map is filled by one call and read by a later one: the
        // details yield changes and breakUps, the combinations turn them into combChanges, and the
        // margin steps need both results.
        PositionDetailChangeMap changes;
        CombBreakUpMap breakUps;
        PositionDetailCombChangeMap combChanges;
        ClosedVolumeMap closed;
        // An unknown instrument is inserted here with default values, and from then on
        // GetInstrumentInfo finds it. Add the instrument before applying its trades.
        PlatformStru_InstrumentInfo instrument = src.instruments[trade.InstrumentID];
        details.UpdateByTrade(trade, instrument, changes, breakUps, params);
        // For an opening trade the map stays empty, which tells the combination store that no leg
        // volume was closed.
        if (trade.OffsetFlag != '0') details.GetClosedVolumes(changes, closed);
        combs.UpdateByTrade(trade, closed, breakUps, combChanges);
        details.UpdateCombDetailMargins(changes);
        // Runs after the leg margins are refreshed, since which leg is waived can depend on
        // comparing them.
        details.ApplyCombMarginDiscount(changes, combChanges);
        // Only an opening trade of a combination order can complete new units, whose pairing is
        // then passed back to the details.
        if (trade.TradeType == '4' && trade.OffsetFlag == '0') details.UpdateCombByTrade(combChanges);
        if (changesOut) *changesOut = changes;
        if (breakUpsOut) *breakUpsOut = breakUps;
        if (combChangesOut) *combChangesOut = combChanges;
    }
    PlatformStru_PositionDetail Detail(const std::string& instrument, const std::string& openDate,
                                       const std::string& tradeID, char direction, char tradeType = '0') {
        PlatformStru_PositionDetail d;
        // The getter's result is ignored, so -1 marks a detail that was not found, as opposed to
        // one closed down to 0.
        d.Volume = -1;
        // Account "acc" and hedge flag '1' match the builders, so only details with those values
        // are found; a combination leg also needs tradeType '4'.
        details.GetPositionDetail(MakePositionDetailKey("acc", instrument.c_str(), openDate.c_str(), tradeID.c_str(),
                                                        direction, tradeType, '1'),
                                  d);
        return d;
    }
};
