/*
 * Feeds a positions store with hand-made market and account data, so each figure it derives can be
 * checked against known numbers. The store reads through IPositionSources, and the fake behind it
 * answers from plain maps and fields that a test may change between two calls. Volumes and trades
 * take another road: the fixture builds query records and passes them to the store itself, while
 * lots and trades are only put into the fake and the test hands them over in UpdateByTrade.
 * Sources must therefore be filled before the store call that needs them. Helper records share the
 * account "acc" and hedge flag '1', so they meet on the same position.
 */
#pragma once
// A positions store over hand-filled instruments, quotes, rates, orders, trades and details.
#include <atomic>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/util/Tools.h"

// Zeroes the whole array, then copies at most N - 1 characters, so longer text is cut but stays
// terminated. N is deduced from the array, so a plain pointer does not compile.
template <size_t N>
inline void Put(char (&dst)[N], const std::string& s) {
    memset(dst, 0, N);
    snprintf(dst, N, "%s", s.c_str());
}

class FakePositionSources : public IPositionSources {
public:
    std::map<std::string, PlatformStru_InstrumentInfo> instruments;
    std::map<std::string, PlatformStru_DepthMarketData> quotes;
    std::map<std::string, PlatformStru_InstrumentCommissionRate> commissionRates;
    std::map<std::string, PlatformStru_InstrumentMarginRate> marginRates;
    std::map<PositionDetailKey, PlatformStru_PositionDetail> details;
    std::vector<PlatformStru_TradeInfo> trades;
    // Handed out unchanged by GetCloseOrderVolume, whatever instrument, account or side is asked
    // for.
    int closeVolume[3] = {0, 0, 0};
    double frozenMargin = 0, frozenCommission = 0;  // what the orders store sums for a side

    // Adding an id again rewrites the fields set here and keeps the others. The reference stays
    // valid while more instruments are added, because map nodes do not move. The exchange is SHFE
    // for options too.
    PlatformStru_InstrumentInfo& AddInstrument(const std::string& id, char productClass, int multiple,
                                               const std::string& product = "rb", int mode = 0) {
        PlatformStru_InstrumentInfo& i = instruments[id];
        Put(i.InstrumentID, id);
        Put(i.ProductID, product);
        Put(i.ExchangeID, "SHFE");
        i.ProductClass = productClass;
        i.VolumeMultiple = multiple;
        i.PriceTick = 1;
        i.CombMarginDiscountMode = mode;
        return i;
    }
    // DBL_MAX stands for a price without value, so by default the quote has a last price but no
    // previous settlement. A second call for the same id replaces all three figures.
    void SetQuote(const std::string& id, double last, int volume = 1, double preSettlement = DBL_MAX) {
        PlatformStru_DepthMarketData& q = quotes[id];
        Put(q.InstrumentID, id);
        q.LastPrice = last;
        q.Volume = volume;
        q.PreSettlementPrice = preSettlement;
    }

    bool GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override {
        auto it = instruments.find(id);
        if (it == instruments.end()) return false;
        out = it->second;
        return true;
    }
    std::string GetTradingDay() override { return "20240105"; }
    bool SplitCombInstrumentID(const std::string& id, std::string& leg1, std::string& leg2) override {
        // The '&' is searched from the space onwards, so one in the prefix is ignored. "SP
        // rb2405&rb2410" has the space at 2 and the '&' at 9: leg1 is the 6 characters from 3,
        // "rb2405", and leg2 starts at 10, "rb2410".
        size_t b = id.find(' '), a = id.find('&', b == std::string::npos ? 0 : b);
        if (b == std::string::npos || a == std::string::npos) return false;
        leg1 = id.substr(b + 1, a - b - 1);
        leg2 = id.substr(a + 1);
        return true;
    }
    bool GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override {
        auto it = quotes.find(id);
        if (it == quotes.end()) return false;
        out = it->second;
        return true;
    }
    int GetCommissionRate(const std::string& id, PlatformStru_InstrumentCommissionRate& out) override {
        auto it = commissionRates.find(id);
        // Rates report a miss as -1 and success as 0, unlike the bool lookups above; on a miss the
        // output keeps what the caller had in it.
        if (it == commissionRates.end()) return -1;
        out = it->second;
        return 0;
    }
    int GetMarginRate(const std::string& id, PlatformStru_InstrumentMarginRate& out) override {
        auto it = marginRates.find(id);
        if (it == marginRates.end()) return -1;
        out = it->second;
        return 0;
    }
    int GetCloseOrderVolume(const std::string&, const std::string&, char, int& a, int& b, int& c, char) override {
        a = closeVolume[0];
        b = closeVolume[1];
        c = closeVolume[2];
        return 0;
    }
    void GetFrozenMarginCommission(const std::string&, const std::string&, char, char, double& m, double& c) override {
        // The side is ignored, so a test that looks at both sides gets the same sums for each.
        m = frozenMargin;
        c = frozenCommission;
    }
    int GetTradesOfInstrument(const std::string& id, std::vector<PlatformStru_TradeInfo>& out) override {
        out.clear();
        for (auto& t : trades)
            if (id == t.InstrumentID) out.push_back(t);
        return (int)out.size();
    }
    bool GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out) override {
        auto it = details.find(key);
        if (it == details.end()) return false;
        out = it->second;
        return true;
    }
    // Sums the lots afresh on each call, so a test that edits a lot through the reference from
    // Detail changes the next answer. With no matching lot all three sums are 0, not DBL_MAX.
    void GetPositionMargins(const std::string& id, const std::string& account, char direction, char hedge,
                            double& margin, double& marginEx, double& exch) override {
        margin = marginEx = exch = 0;
        for (auto& kv : details) {
            const PlatformStru_PositionDetail& d = kv.second;
            // Lots closed down to volume 0 stay in the map and are passed over here, as are lots
            // of trade type '4'.
            if (id != d.InstrumentID || account != d.Account || d.Direction != direction || d.HedgeFlag != hedge ||
                d.TradeType == '4' || d.Volume <= 0)
                continue;
            // A lot's margin may be DBL_MAX, meaning not yet known, so the sums do not use a plain
            // addition.
            margin = SaturatingAdd(margin, d.Margin);
            marginEx = SaturatingAdd(marginEx, d.MarginEx);
            exch = SaturatingAdd(exch, d.ExchMargin);
        }
    }
};

struct PositionStoreFixture {
    // The store keeps pointers to the counters and the sources, so they are declared before it:
    // built first, destroyed last. The atomics also make the fixture non-copyable, so these
    // pointers cannot end up referring to another fixture's members.
    std::atomic<int> ids{1}, seqs{1};
    FakePositionSources src;
    CPlatformDataMgr_Positions store{&ids, &seqs, &src, false};

    // A position as the query gives it: volumes, costs at 3500 and margins 700 per lot.
    void QueryPosition(const std::string& id, char side, int position, int today, bool last = true) {
        PlatformStru_Position p;
        Put(p.InstrumentID, id);
        Put(p.Account, "acc");
        Put(p.InvestorID, "acc");
        p.PosiDirection = side;
        p.HedgeFlag = '1';
        p.Position = position;
        p.TodayPosition = today;
        p.YdPosition = position - today;
        p.OpenVolume = p.CloseVolume = 0;
        // The multiplier is fixed at 10 whatever the instrument says: 2 lots cost 2 * 3500 * 10 =
        // 70000 and carry a margin of 1400.
        p.PositionCost = p.OpenCost = position * 3500.0 * 10;
        p.UseMargin = p.ExchangeMargin = position * 700.0;
        p.OpenAmount = p.CloseAmount = 0;
        p.FrozenMargin = p.FrozenCommission = p.FrozenCash = 0;
        p.Commission = p.CloseProfit = p.CloseProfitByDate = p.CloseProfitByTrade = p.PositionProfit = 0;
        p.StrikeFrozen = p.AbandonFrozen = 0;
        // With last false the store is told that more parts follow; a test must end the series
        // with last true before it reads the merged position.
        store.OnRspQryPosition(p, 0, last);
    }
    PlatformStru_Position Get(const std::string& id, char side) {
        PlatformStru_Position p;
        store.GetPositionData("acc", id, side, '1', p);
        return p;
    }
    // A detail lot as the details store holds it.
    PlatformStru_PositionDetail& Detail(const std::string& id, const std::string& tradeID, char direction, int volume,
                                        bool today, double margin, double marginEx) {
        PlatformStru_PositionDetail d;
        Put(d.InstrumentID, id);
        Put(d.Account, "acc");
        Put(d.TradeID, tradeID);
        // Today's date must equal what GetTradingDay returns, and IsToday must agree with it.
        Put(d.OpenDate, today ? "20240105" : "20240104");
        d.Direction = direction;
        d.HedgeFlag = '1';
        d.TradeType = '0';
        d.Volume = volume;
        d.OpenPrice = 3500;
        d.LastSettlementPrice = 3500;
        d.IsToday = today;
        d.Margin = margin;
        d.ExchMargin = margin;
        d.MarginEx = marginEx;
        d.CloseProfitByDate = d.CloseProfitByTrade = 0;
        // The key is taken from the record, so the identifying fields have to be filled before
        // this point.
        PositionDetailKey k(d);
        src.details[k] = d;
        // Refers to the stored lot, not a copy: tests lower its volume or margin to play a close,
        // after saving the old state as the change's snapshot.
        return src.details[k];
    }
    PlatformStru_TradeInfo Trade(const std::string& id, char direction, char offset, int volume, double price,
                                 double commission) {
        PlatformStru_TradeInfo t;
        Put(t.InstrumentID, id);
        Put(t.Account, "acc");
        Put(t.InvestorID, "acc");
        t.Direction = direction;
        t.OffsetFlag = offset;
        t.HedgeFlag = '1';
        t.Volume = volume;
        t.Price = price;
        t.TradeCommission = commission;
        // The trade is listed in the sources before the caller passes the returned copy to
        // UpdateByTrade, so a later recomputation over GetTradesOfInstrument finds it as well.
        src.trades.push_back(t);
        return t;
    }
};
