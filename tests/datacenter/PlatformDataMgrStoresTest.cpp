// The data manager driving the account stores: the end of a re-query that found nothing
// empties the store, a real error wipes nothing; the replay after the initial queries prices the
// queried trades.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/RecordText.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/datamgr/PlatformDataMgr_PositionCombs.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetailCombs.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/datamgr/PlatformDataMgr_TradeTotals.h"
#include "terminal/datamgr/PlatformDataMgr_Trades.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/util/Tools.h"

namespace {

using qmtest::Put;

struct StoresFixture : ::testing::Test {
    CPlatformDataMgr mgr{PlatformDataMgrParams()};

    void SetUp() override {
        CThostFtdcRspUserLoginField login;
        std::memset(&login, 0, sizeof login);
        Put(login.TradingDay, "20250612");
        Put(login.BrokerID, "9999");
        Put(login.UserID, "880001");
        mgr.OnTradeLogin(login, 1000);
        PlatformStru_InstrumentInfo info;
        Put(info.InstrumentID, "rb2510");
        Put(info.ExchangeID, "SHFE");
        Put(info.ProductID, "rb");
        info.ProductClass = '1';
        info.VolumeMultiple = 10;
        info.PriceTick = 1;
        mgr.OnRspQryInstrument(info, false, true);
    }

    void AnswerPosition(bool withRecord, int errorID, const char* id = "rb2510", bool isLast = true) {
        PlatformStru_Position p;
        if (withRecord) {
            Put(p.InstrumentID, id);
            Put(p.BrokerID, "9999");
            Put(p.InvestorID, "880001");
            Put(p.Account, "880001");
            Put(p.TradingDay, "20250612");
            p.PosiDirection = '2';
            p.HedgeFlag = '1';
            p.Position = 5;
            p.YdPosition = 5;
        }
        mgr.OnRspQryInvestorPosition(p, errorID, isLast);
    }
    void AnswerPositionOf(const char* id, bool isLast) { AnswerPosition(true, 0, id, isLast); }
    int Positions() {
        std::vector<PlatformStru_Position> out;
        return mgr.Positions().GetPositions(out);
    }
    int PositionCombs() {
        std::vector<PlatformStru_Position> out;
        return mgr.PositionCombs().GetPositionCombs(out);
    }

    void AnswerDetail(bool withRecord, int errorID) {
        PlatformStru_PositionDetail d;
        if (withRecord) {
            Put(d.InstrumentID, "rb2510");
            Put(d.BrokerID, "9999");
            Put(d.InvestorID, "880001");
            Put(d.Account, "880001");
            Put(d.OpenDate, "20250605");
            Put(d.TradingDay, "20250612");
            Put(d.TradeID, "100021");
            Put(d.ExchangeID, "SHFE");
            d.Direction = '0';
            d.HedgeFlag = '1';
            d.Volume = 5;
            d.OpenPrice = 3098;
            d.LastSettlementPrice = 3140;
        }
        mgr.OnRspQryInvestorPositionDetail(d, errorID, true);
    }
    int Details() {
        std::vector<PlatformStru_PositionDetail> out;
        int seq = -1;
        mgr.PositionDetails().GetPositionDetails(out, seq);
        return static_cast<int>(out.size());
    }

    void AnswerCombDetail(bool withRecord, int errorID) {
        PlatformStru_PositionDetailComb c;
        if (withRecord) {
            Put(c.InstrumentID, "rb2510");
            Put(c.CombInstrumentID, "SP rb2510&rb2601");
            Put(c.BrokerID, "9999");
            Put(c.InvestorID, "880001");
            Put(c.Account, "880001");
            Put(c.OpenDate, "20250605");
            Put(c.TradingDay, "20250612");
            Put(c.TradeID, "100021");
            Put(c.ComTradeID, "900001");
            c.Direction = '0';
            c.HedgeFlag = '1';
            c.TotalAmt = 1;
            c.LegMultiple = 1;
        }
        mgr.OnRspQryInvestorPositionCombDetail(c, errorID, true);
    }
    int CombDetails() {
        std::vector<PositionDetailCombKey> keys;
        mgr.PositionDetailCombs().GetAllPositionDetailCombs(keys);
        return static_cast<int>(keys.size());
    }
};

}  // namespace

// Each store is filled by a first query; a re-query whose only answer is the last one without a
// record empties it (the record is gone at the front); a re-query that ends in a real error
// leaves it alone.
TEST_F(StoresFixture, LastAnswerWithoutRecordEmptiesTheStoreAndARealErrorWipesNothing) {
    struct Case {
        const char* name;
        QryStoreKind kind;
        std::function<void(StoresFixture&, bool, int)> answer;
        std::function<int(StoresFixture&)> count;
    } cases[] = {
        {"positions", QryStoreKind::Positions,
         [](StoresFixture& f, bool withRecord, int errorID) { f.AnswerPosition(withRecord, errorID); },
         &StoresFixture::Positions},
        {"details", QryStoreKind::PositionDetails, &StoresFixture::AnswerDetail, &StoresFixture::Details},
        {"combination details", QryStoreKind::PositionDetailCombs, &StoresFixture::AnswerCombDetail,
         &StoresFixture::CombDetails},
    };
    for (const Case& c : cases) {
        mgr.PrepareQuery(c.kind, "");
        c.answer(*this, true, 0);
        ASSERT_EQ(c.count(*this), 1) << c.name;

        mgr.PrepareQuery(c.kind, "");
        c.answer(*this, false, 1);  // a real error: the query did not run
        EXPECT_EQ(c.count(*this), 1) << c.name << " after an error";

        mgr.PrepareQuery(c.kind, "");
        c.answer(*this, false, kNoRecordErrorID);
        EXPECT_EQ(c.count(*this), 0) << c.name << " after a query that found nothing";
    }
}


// A position answer of a "PRT " id goes to the combination positions even when unlisted; one of
// an unlisted ordinary id is dropped; the store that did not get the last answer still ends its
// query (its stale records go).
TEST_F(StoresFixture, PositionAnswersGoToTheirStore) {
    mgr.PrepareQuery(QryStoreKind::Positions, "");
    AnswerPositionOf("rb2510", false);
    AnswerPositionOf("zz999", false);
    AnswerPositionOf("PRT rb2510&rb2601", true);
    EXPECT_EQ(Positions(), 1);
    EXPECT_EQ(PositionCombs(), 1);

    mgr.PrepareQuery(QryStoreKind::Positions, "");
    AnswerPositionOf("rb2510", true);
    EXPECT_EQ(Positions(), 1);
    EXPECT_EQ(PositionCombs(), 0);
}

// A re-query of the whole account that finds nothing empties the store; a reader that asks with
// the sequence of its last read must see the change, not "unchanged".
TEST_F(StoresFixture, EmptiedByRequeryIsAChangeForReaders) {
    mgr.PrepareQuery(QryStoreKind::Positions, "");
    AnswerPosition(true, 0);
    std::vector<PlatformStru_Position> out;
    long seq = 0;
    ASSERT_EQ(mgr.Positions().GetPositionsOfInstrument("rb2510", out, seq), 0);
    ASSERT_EQ(out.size(), 1u);

    mgr.PrepareQuery(QryStoreKind::Positions, "");
    AnswerPosition(false, kNoRecordErrorID);
    EXPECT_EQ(mgr.Positions().GetPositionsOfInstrument("rb2510", out, seq), 0);
    EXPECT_TRUE(out.empty());
}

// A restart: the day's rate comes from the cache (no answer will come), the day's trades from the
// trade query without commissions. The replay after the initial queries gives each trade its
// commission and the trades' totals sum them.
TEST_F(StoresFixture, ReplayAfterTheInitialQueriesPricesQueriedTradesAndTheirTotals) {
    PlatformStru_InstrumentCommissionRate rate;
    Put(rate.InstrumentID, "rb2510");
    rate.OpenRatioByMoney = rate.CloseRatioByMoney = rate.CloseTodayRatioByMoney = 0.0001;
    rate.OpenRatioByVolume = rate.CloseRatioByVolume = rate.CloseTodayRatioByVolume = 0;
    mgr.Rates().SetCommissionRate("rb2510", rate);

    AnswerDetail(true, 0);
    struct Fill {
        const char* id;
        char direction, offset;
        double price;
        int volume;
    };
    const Fill fills[] = {{"1", '0', '0', 3100, 2}, {"2", '0', '0', 3120, 1}, {"3", '1', '1', 3150, 3}};
    mgr.PrepareQuery(QryStoreKind::Trades, "");
    for (size_t i = 0; i < std::size(fills); ++i) {
        PlatformStru_TradeInfo t;
        Put(t.InstrumentID, "rb2510");
        Put(t.ExchangeID, "SHFE");
        Put(t.BrokerID, "9999");
        Put(t.InvestorID, "880001");
        Put(t.Account, "880001");
        Put(t.TradeID, fills[i].id);
        Put(t.OrderSysID, fills[i].id);
        Put(t.TradeDate, "20250612");
        Put(t.TradingDay, "20250612");
        Put(t.TradeTime, "09:30:00");
        t.Direction = fills[i].direction;
        t.OffsetFlag = fills[i].offset;
        t.HedgeFlag = '1';
        t.TradeType = '0';
        t.Price = fills[i].price;
        t.Volume = fills[i].volume;
        mgr.OnRspQryTrade(t, 0, i + 1 == std::size(fills));
    }
    std::vector<PlatformStru_TradeTotalInfo> totals;
    ASSERT_EQ(mgr.TradeTotals().GetAllTradeTotals(totals), 2);
    for (const auto& total : totals) ASSERT_TRUE(IsInvalidDouble(total.Commission));

    mgr.ReCalcu_AsInitQrySucc();
    std::vector<PlatformStru_TradeInfo> trades;
    ASSERT_EQ(mgr.Trades().GetAllTrades(trades), 3);
    for (const auto& t : trades)
        EXPECT_DOUBLE_EQ(t.TradeCommission, t.Price * t.Volume * 10 * 0.0001) << t.TradeID;
    ASSERT_EQ(mgr.TradeTotals().GetAllTradeTotals(totals), 2);
    for (const auto& total : totals) {
        SCOPED_TRACE(total.Direction);
        const double expected = total.Direction == '0' ? (3100 * 2 + 3120 * 1) * 10 * 0.0001 : 3150 * 3 * 10 * 0.0001;
        EXPECT_DOUBLE_EQ(total.Commission, expected);
    }
}
