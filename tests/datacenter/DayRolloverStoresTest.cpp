// The data manager across a new trading day while the account stays logged in: nothing of the
// old day decides what the new day shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/RecordText.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PlatformDataMgr_Trades.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"

namespace {

using qmtest::Put;

// The two days must differ: a lot whose OpenDate is the first while its TradingDay is the second
// counts as not opened today.
const char kOldDay[] = "20250612";
const char kNewDay[] = "20250613";

// One row of test input, filled in member order by brace initialisation. The money ratios apply to
// price times multiple, the volume ratios are an amount per lot.
struct Contract {
    const char* id;
    const char* exchange;
    const char* product;
    int multiple;
    double closeByMoney, closeByVolume, closeTodayByMoney, closeTodayByVolume;
};

// Drives the data manager directly, with no front or queue: each helper builds one answer or
// notice and hands it to the manager, and the tests read the stores back.
struct DayRolloverStores : ::testing::Test {
    CPlatformDataMgr mgr{PlatformDataMgrParams()};
    // Trade() increments this before use, so after a reset to 0 the next trade is number "1", the
    // TradeID that AnswerOldLot() gives the lot.
    int tradeNumber = 0;

    void LogIn(const char* day) {
        CThostFtdcRspUserLoginField login;
        // The login record is a plain C struct, so its unset fields hold garbage until cleared.
        std::memset(&login, 0, sizeof login);
        Put(login.TradingDay, day);
        Put(login.BrokerID, "9999");
        Put(login.UserID, "880001");
        mgr.OnTradeLogin(login, 1000);
    }
    // isLast marks the final record of an instrument answer. After a rollover, contracts that the
    // answer did not name are dropped only at that record, so a list of several needs false on all
    // but the last.
    void List(const Contract& c, bool isLast = true) {
        PlatformStru_InstrumentInfo info;
        Put(info.InstrumentID, c.id);
        Put(info.ExchangeID, c.exchange);
        Put(info.ProductID, c.product);
        info.ProductClass = '1';
        info.VolumeMultiple = c.multiple;
        info.PriceTick = 1;
        mgr.OnRspQryInstrument(info, false, isLast);
    }
    void Rate(const Contract& c) {
        PlatformStru_InstrumentCommissionRate rate;
        Put(rate.InstrumentID, c.id);
        // The open ratios reuse the close ones; the tests check only the commission of closes.
        rate.OpenRatioByMoney = c.closeByMoney;
        rate.OpenRatioByVolume = c.closeByVolume;
        rate.CloseRatioByMoney = c.closeByMoney;
        rate.CloseRatioByVolume = c.closeByVolume;
        rate.CloseTodayRatioByMoney = c.closeTodayByMoney;
        rate.CloseTodayRatioByVolume = c.closeTodayByVolume;
        mgr.OnRspQryInstrumentCommissionRate(rate, 0);
    }
    // Delivers a one-lot trade notice and returns the record, whose key Stored() uses to find what
    // the manager made of it.
    PlatformStru_TradeInfo Trade(const Contract& c, const char* day, char direction, char offset, double price) {
        PlatformStru_TradeInfo t;
        Put(t.BrokerID, "9999");
        Put(t.InvestorID, "880001");
        Put(t.Account, "880001");
        Put(t.InstrumentID, c.id);
        Put(t.ExchangeID, c.exchange);
        Put(t.TradeID, std::to_string(++tradeNumber));
        Put(t.OrderSysID, std::to_string(tradeNumber));
        Put(t.TradeDate, day);
        Put(t.TradingDay, day);
        Put(t.TradeTime, "21:05:00");
        t.Direction = direction;
        t.OffsetFlag = offset;
        t.HedgeFlag = '1';
        t.Price = price;
        t.Volume = 1;
        // A close arrives without its close-today share, so the manager has to work it out from
        // the lots it holds. An open has none by definition.
        t.CloseTodayVolume = offset == '0' ? 0 : UNSET_INT;
        mgr.OnRtnTrade(t);
        return t;
    }
    // The old day's lot as the new day's position detail answer has it.
    void AnswerOldLot(const Contract& c, double openPrice) {
        mgr.PrepareQuery(QryStoreKind::PositionDetails, "");
        PlatformStru_PositionDetail d;
        Put(d.InstrumentID, c.id);
        Put(d.BrokerID, "9999");
        Put(d.InvestorID, "880001");
        Put(d.Account, "880001");
        Put(d.ExchangeID, c.exchange);
        Put(d.OpenDate, kOldDay);
        Put(d.TradingDay, kNewDay);
        // Matches the old day's opening trade, which was number 1 of its case.
        Put(d.TradeID, "1");
        d.Direction = '0';
        d.HedgeFlag = '1';
        d.Volume = 1;
        d.OpenPrice = openPrice;
        d.LastSettlementPrice = openPrice;
        mgr.OnRspQryInvestorPositionDetail(d, 0, true);
    }
    // Reads the trade back with the commission and close-today volume the store holds. A missing
    // trade fails the test but does not stop it, since a function returning a value cannot use
    // ASSERT.
    PlatformStru_TradeInfo Stored(const PlatformStru_TradeInfo& t) {
        PlatformStru_TradeInfo out;
        EXPECT_TRUE(mgr.Trades().GetTradeInfo(TradeKey(t), out));
        return out;
    }
};

// The expected charge for one lot. IF2507 closed at 3010 gives 3010 * 300 * 0.000023 = 20.769 at
// the close ratio and ten times that, 207.69, at the close-today ratio.
double Commission(const Contract& c, double price, bool closeToday) {
    return closeToday ? price * c.multiple * c.closeTodayByMoney + c.closeTodayByVolume
                      : price * c.multiple * c.closeByMoney + c.closeByVolume;
}

}  // namespace

// A lot bought in the old day's night session is closed ('1') in the new day's: it is charged at
// the close ratios, as the front charges it; a lot opened and closed within the new day still
// gets the close-today ratios on the exchanges that grant them by the day's opens.
TEST_F(DayRolloverStores, CloseOfAnOldDaysLotIsNotChargedAsCloseToday) {
    // Each contract's close-today charge differs from its close charge, by volume (MA509: 2
    // against 6) or by money, so a wrong choice of ratio shows in the commission.
    const Contract cases[] = {
        {"MA509", "CZCE", "MA", 10, 0, 2, 0, 6},
        {"IF2507", "CFFEX", "IF", 300, 0.000023, 0, 0.00023, 0},
        {"m2509", "DCE", "m", 10, 0, 1.5, 0, 3},
    };
    for (const Contract& c : cases) {
        SCOPED_TRACE(c.id);
        tradeNumber = 0;
        LogIn(kOldDay);
        List(c);
        Rate(c);
        Trade(c, kOldDay, '0', '0', 3000);

        // The reset comes before the new day's login. Rate() is not called again, so the
        // commissions below also need the rates to survive the rollover.
        mgr.StartNewTradingDay();
        LogIn(kNewDay);
        List(c);
        AnswerOldLot(c, 3000);
        std::vector<PlatformStru_PositionDetail> details;
        int seq = -1;
        ASSERT_EQ(mgr.PositionDetails().GetPositionDetails(details, seq), 1);
        EXPECT_EQ(details[0].IsToday, 0);

        // Sells to close while the old lot is the only one held, so no part of the close may count
        // as close-today.
        const PlatformStru_TradeInfo close = Stored(Trade(c, kNewDay, '1', '1', 3010));
        EXPECT_EQ(close.CloseTodayVolume, 0);
        EXPECT_NEAR(close.TradeCommission, Commission(c, 3010, false), 1e-9);

        // The old lot is gone by now, so the next close can only take this one. For MA509 it costs
        // 6, where the close before it cost 2.
        Trade(c, kNewDay, '0', '0', 3020);
        const PlatformStru_TradeInfo today = Stored(Trade(c, kNewDay, '1', '1', 3030));
        EXPECT_NEAR(today.TradeCommission, Commission(c, 3030, true), 1e-9) << "the new day's own open";
        // The next contract uses the same manager and restarts its trade numbers at 1, so this
        // case's trades and lots must not stay behind.
        mgr.StartNewTradingDay();
    }
}

// The new day's instrument answer lacks the contracts that expired with the old day: they leave
// the instruments, their lists, the quotes and the rates once the answer is complete; an answer
// of the same day that lists fewer (one at a time) takes nothing away.
TEST_F(DayRolloverStores, ContractsTheNewDayDoesNotListLeaveEveryStore) {
    // All three share exchange and product, so the lists by exchange and by product must tell them
    // apart by contract alone.
    const Contract expired{"rb2506", "SHFE", "rb", 10, 0.0001, 0, 0.0001, 0};
    const Contract kept{"rb2510", "SHFE", "rb", 10, 0.0001, 0, 0.0001, 0};
    const Contract listed{"rb2607", "SHFE", "rb", 10, 0.0001, 0, 0.0001, 0};
    auto quote = [&](const Contract& c) {
        PlatformStru_DepthMarketData q;
        // The cast to void* tells the compiler that clearing a class type bytewise is intended.
        std::memset(static_cast<void*>(&q), 0, sizeof q);
        Put(q.InstrumentID, c.id);
        q.LastPrice = 3100;
        mgr.OnRtnDepthMarketData(q);
    };
    LogIn(kOldDay);
    List(expired, false);
    List(kept, true);
    for (const Contract* c : {&expired, &kept}) {
        Rate(*c);
        PlatformStru_InstrumentMarginRate margin;
        Put(margin.InstrumentID, c->id);
        margin.HedgeFlag = '1';
        margin.LongMarginRatioByMoney = margin.ShortMarginRatioByMoney = 0.1;
        bool changed = false;
        mgr.OnRspQryInstrumentMarginRate(margin, 0, changed);
        quote(*c);
    }

    mgr.StartNewTradingDay();
    LogIn(kNewDay);
    // The answer stays open after this record, so a contract not named yet may still follow and
    // nothing can be removed.
    List(kept, false);
    PlatformStru_InstrumentInfo info;
    EXPECT_TRUE(mgr.Instruments().GetInstrumentInfo("rb2506", info)) << "before the answer is complete";
    List(listed, true);

    struct Expect {
        const char* id;
        bool there;
    } const expects[] = {{"rb2506", false}, {"rb2510", true}, {"rb2607", true}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.id);
        PlatformStru_DepthMarketData q;
        PlatformStru_InstrumentCommissionRate commission;
        PlatformStru_InstrumentMarginRate margin;
        EXPECT_EQ(mgr.Instruments().GetInstrumentInfo(e.id, info), e.there);
        EXPECT_EQ(mgr.Instruments().HasInstrument(e.id), e.there);
        if (std::string(e.id) == "rb2607") continue;  // no quote nor rate yet
        EXPECT_EQ(mgr.Quots().GetQuotInfo(e.id, q), e.there);
        // The rate getters return 0 when a rate is found, unlike the bool getters above.
        EXPECT_EQ(mgr.Rates().GetCommissionRate(e.id, commission) == 0, e.there);
        EXPECT_EQ(mgr.Rates().GetMarginRate(e.id, margin) == 0, e.there);
    }
    const std::set<std::string> day = {"rb2510", "rb2607"};
    std::set<std::string> ids;
    mgr.Instruments().GetAllInstrumentList(ids);
    EXPECT_EQ(ids, day);
    mgr.Instruments().GetInstrumentList(ids, "SHFE");
    EXPECT_EQ(ids, day);
    mgr.Instruments().GetInstrumentSetByProductID("rb", ids);
    EXPECT_EQ(ids, day);
    std::vector<PlatformStru_InstrumentInfo> infos;
    EXPECT_EQ(mgr.Instruments().GetInstrumentInfoList(infos, ""), 2);
    std::vector<PlatformStru_DepthMarketData> quotes;
    mgr.GetVisibleQuots(quotes);
    // rb2506 lost its quote with its listing and rb2607 never had one, which leaves one. The check
    // must stop the test here because the next line indexes the vector.
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_STREQ(quotes[0].InstrumentID, "rb2510");

    // Later answers of the same day add; they take nothing away.
    List(kept, true);
    // The answer just given was complete and named only rb2510. If every complete answer removed
    // what it lacks, rather than the first of the day, rb2607 would be gone.
    EXPECT_TRUE(mgr.Instruments().HasInstrument("rb2607"));
}
