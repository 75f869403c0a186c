// A quote package through the routing into real stores: the open-detail mark it carries on to
// the subscribers, the latest and previous quote, and the funds that follow held instruments only.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terminal/datacenter/DataCenterRouting.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/trading/BusinessData.h"
#include "tests/datacenter/AccountRoadKit.h"

namespace {

using namespace roadkit;
using QuotPackage = BusinessQuotPackage<PlatformStru_DepthMarketData>;

struct QuoteStoresRouting : ::testing::Test {
    CPlatformDataMgr mgr{PlatformDataMgrParams()};
    NoRequests requests;
    std::unique_ptr<CDataCenterRouting> routing;

    // rb1000 held with an open detail, rb1001 held with its detail closed, rb1002 not held;
    // zz9999 is no listed instrument but has an open detail.
    void SetUp() override {
        Login(mgr);
        for (const char* id : {"rb1000", "rb1001", "rb1002"}) AddInstrument(mgr, id, std::strcmp(id, "rb1002") == 0);
        int n = 0;
        for (const char* id : {"rb1000", "rb1001"}) {
            PlatformStru_Position p = HeldPosition(id, true, 3000);
            mgr.OnRspQryInvestorPosition(p, 0, ++n == 2);
        }
        const char* detailIDs[] = {"rb1000", "rb1001", "zz9999"};
        for (int i = 0; i < 3; ++i) {
            PlatformStru_PositionDetail d = HeldDetail(detailIDs[i], true, 3000, std::to_string(100 + i));
            if (i == 1) d.Volume = 0;
            mgr.OnRspQryInvestorPositionDetail(d, 0, i == 2);
        }
        PutFunds(mgr, 1e6);
        routing.reset(new CDataCenterRouting(mgr, requests, DataCenterRoutingParams()));
    }

    // Routes a quote of id at last; the mark the package carries afterwards.
    int Route(const char* id, double last) {
        CThostFtdcDepthMarketDataField ctp = DayQuote(id, 3000);
        ctp.LastPrice = last;
        ctp.BidPrice1 = last - 1;
        ctp.AskPrice1 = last + 1;
        std::vector<char> pkg(sizeof(QuotPackage), 0);
        auto* p = reinterpret_cast<QuotPackage*>(pkg.data());
        InitBusinessHead(pkg.data(), BID_RtnDepthMarketData, static_cast<int32_t>(pkg.size()));
        p->Record.FromCtp(ctp);
        p->HasOpenDetail = 7;  // overwritten by the routing
        routing->UpdateStores(pkg.data(), static_cast<int32_t>(pkg.size()));
        return p->HasOpenDetail;
    }
    double PositionProfit() {
        PlatformStru_TradingAccountInfo a;
        mgr.TradingAccount().GetTradingAccount(a);
        return a.PositionProfit;
    }
};

}  // namespace

TEST_F(QuoteStoresRouting, OpenDetailMarkStoredQuotesAndFunds) {
    struct Step {
        const char* id;
        double last;
        int mark;           // HasOpenDetail carried on
        bool moves;         // the position profit of the funds changes
        bool hasPrevious;   // a previous quote is stored afterwards
    };
    const Step steps[] = {
        // The funds' position profit has no value until every held instrument has a quote.
        {"rb1000", 3010, 1, false, false},  {"rb1001", 3020, 0, false, false}, {"rb1002", 3030, 0, false, false},
        {"zz9999", 3040, 1, false, false}, {"rb1000", 3050, 1, true, true},   {"rb1002", 3060, 0, false, true},
        {"rb1000", 3050, 1, false, true},
    };
    double before = PositionProfit();
    std::map<std::string, double> latest;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.id) + " at " + std::to_string(s.last));
        EXPECT_EQ(s.mark, Route(s.id, s.last));
        const double after = PositionProfit();
        EXPECT_EQ(s.moves, after != before);
        before = after;

        PlatformStru_DepthMarketData q, old;
        const bool listed = std::strncmp(s.id, "rb", 2) == 0;
        EXPECT_EQ(listed, mgr.Quots().GetQuotInfo(s.id, q));
        EXPECT_EQ(listed ? s.last : 0.0, q.LastPrice);
        EXPECT_EQ(s.hasPrevious, mgr.Quots().GetOldQuotInfo(s.id, old));
        if (s.hasPrevious) { EXPECT_EQ(latest[s.id], old.LastPrice); }
        latest[s.id] = s.last;
    }
    // 5 lots of 10 held long of each, settled at 3000: rb1000 last at 3050, rb1001 at 3020 (its
    // quote counts once a quote of an instrument with an open detail recomputes the funds).
    EXPECT_DOUBLE_EQ(5 * 10 * 50.0 + 5 * 10 * 20.0, before);
}
