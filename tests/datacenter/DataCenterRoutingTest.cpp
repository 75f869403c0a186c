/*
 * Feeds hand-built answer packages to CDataCenterRouting::UpdateStores and checks which data
 * manager entry points and which follow-up requests come out. Two recording doubles stand in for
 * the data manager and the request sender; each appends one text line per call, and the tests
 * compare those lists, so the order of calls counts as well as their content. The fixture joins a
 * router to both doubles. The lists grow until a test clears them, so a test that routes several
 * packages clears between its checks.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/RecordText.h"
#include "terminal/datacenter/DataCenterRouting.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/trading/BusinessData.h"

namespace {

using qmtest::Put;

// Records which entry point took which answer.
class RecordingDataMgr : public CPlatformDataMgr {
public:
    RecordingDataMgr() : CPlatformDataMgr(PlatformDataMgrParams()) {}
    std::vector<std::string> calls;
    // GetInstrumentInfo finds just these ids; "zz9999" is left out on purpose for the
    // unknown-order check.
    std::set<std::string> known = {"rb2410", "m2409", "m2501", "SP m2409&m2501", "c2409", "c2411", "c2501"};
    // A std::set iterates in sorted order, which is why the product-wide rate is expected for
    // c2409, c2411 and c2501 in that order.
    std::set<std::string> productC = {"c2409", "c2411", "c2501"};
    std::string positionsFilter = "rb2410";

    // An empty id still leaves its separating spaces, so a no-record answer reads "orders
    // 123456789 last" with two spaces.
    void Note(const char* what, const char* id, int err, bool last) {
        calls.push_back(std::string(what) + " " + id + " " + std::to_string(err) + (last ? " last" : ""));
    }
    void OnRspQryOrder(PlatformStru_OrderInfo& r, int e, bool l) override { Note("orders", r.InstrumentID, e, l); }
    void OnRspQryTrade(PlatformStru_TradeInfo& r, int e, bool l) override { Note("trades", r.InstrumentID, e, l); }
    void OnRspQryInvestorPosition(PlatformStru_Position& r, int e, bool l) override {
        Note("positions", r.InstrumentID, e, l);
    }
    void OnRspQryInvestorPositionDetail(PlatformStru_PositionDetail& r, int e, bool l) override {
        Note("details", r.InstrumentID, e, l);
    }
    void OnRspQryInvestorPositionCombDetail(PlatformStru_PositionDetailComb& r, int e, bool l) override {
        Note("combdetails", r.InstrumentID, e, l);
    }
    // This entry point gets no last flag, so its lines never end in " last", even when the package
    // had the flag set.
    void OnRspQryInstrumentCommissionRate(const PlatformStru_InstrumentCommissionRate& r, int e) override {
        Note("commission", r.InstrumentID, e, false);
    }
    void OnRtnOrder(PlatformStru_OrderInfo& r) override { Note("rtnorder", r.InstrumentID, 0, false); }
    bool GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override {
        // An unknown id returns before out is touched.
        if (!known.count(id)) return false;
        out = PlatformStru_InstrumentInfo();
        Put(out.InstrumentID, id);
        // The product is the text before the first digit: "rb2410" gives "rb" and "SP m2409&m2501"
        // gives "SP m".
        Put(out.ProductID, id.rfind("c2", 0) == 0 ? "c" : id.substr(0, id.find_first_of("0123456789")));
        out.ProductClass = id.rfind("SP ", 0) == 0 ? '3' : '1';
        return true;
    }
    void GetInstrumentSetByProductID(const std::string& p, std::set<std::string>& out) override {
        // The out set is replaced, not added to; a product other than "c" has no instruments.
        out = p == "c" ? productC : std::set<std::string>();
    }
    std::string GetPositionsQryKeyText() override { return positionsFilter; }
    // Every order counts as waiting, so the order test depends only on whether the instrument is
    // known and has legs.
    bool IsWaitingOrder(const PlatformStru_OrderInfo&) override { return true; }
    bool GetLegInstrumentID(const std::string& id, std::string& a, std::string& b) override {
        // One id alone has legs; for others a and b stay as the caller set them.
        if (id != "SP m2409&m2501") return false;
        a = "m2409";
        b = "m2501";
        return true;
    }
    // The middle id of productC, so a router that merely took the first or last instrument would
    // fail the test.
    std::string GetQryCommissionRateInstrumentID() override { return "c2411"; }
};

// Keeps its own list, so the order between store calls and requests is not checked, only the order
// within each.
class RecordingRequests : public IDataCenterRequests {
public:
    std::vector<std::string> calls;
    void CheckRates(const std::string& id) override { calls.push_back("rates " + id); }
    void ReqQuot(const std::string& id) override { calls.push_back("quot " + id); }
    void SubscribeQuot(const std::string& id) override { calls.push_back("sub " + id); }
    void ReqQryBrokerTradingParams() override { calls.push_back("params"); }
    void NoteTrade(const std::string&, const std::string&, const std::string& id, bool, int32_t) override {
        calls.push_back("notetrade " + id);
    }
    void NoteExecOrder(const std::string&, const std::string&, const std::string& id) override {
        calls.push_back("noteexec " + id);
    }
    void NoteAccount(const std::string&, const std::string&, uint32_t) override { calls.push_back("noteaccount"); }
};

// A response package of the id with its record's InstrumentID, ErrorID and last flag.
std::vector<char> Answer(int32_t bid, const char* instrument, int32_t errorID, bool last) {
    // The bid must be one the package table knows, since its size and offsets shape the whole
    // buffer.
    const BusinessPackageInfo* info = GetBusinessPackageInfo(bid);
    std::vector<char> pkg(info->Size, 0);
    InitBusinessHead(pkg.data(), bid, info->Size);
    pkg[16] = last ? 1 : 0;
    // For the other bids used here (22, 27, 34) the id is written at the very start of the record,
    // so the offset stays 0.
    size_t idOffset = 0;
    if (bid == 20) idOffset = offsetof(PlatformStru_OrderInfo, InstrumentID);
    if (bid == 21) idOffset = offsetof(PlatformStru_TradeInfo, InstrumentID);
    if (bid == 37) idOffset = offsetof(PlatformStru_PositionDetailComb, InstrumentID);
    std::strncpy(&pkg[info->RecordOffset + idOffset], instrument, 30);
    // Copied bytewise because an offset into a char buffer need not be aligned for an int32_t.
    std::memcpy(&pkg[info->RspInfoOffset], &errorID, sizeof errorID);
    return pkg;
}

struct RoutingFixture : ::testing::Test {
    RecordingDataMgr mgr;
    RecordingRequests req;
    DataCenterRoutingParams params;
    // Declared last and so destroyed first, while the two doubles it was given still exist.
    std::unique_ptr<CDataCenterRouting> routing;
    void SetUp() override { routing.reset(new CDataCenterRouting(mgr, req, params)); }
    // The package is not const: routing may write into it, as the position filter test shows.
    void Route(std::vector<char>& pkg) { routing->UpdateStores(pkg.data(), static_cast<int32_t>(pkg.size())); }
};

}  // namespace

// Which answers of the order, trade, position, detail and combination-detail queries reach their
// entry point: answers with a record and the no-record answer always; a real error only where
// its last answer must end the query (trades, positions), never for orders and details.
TEST_F(RoutingFixture, NoRecordAndErrorRoutingOfQueryAnswers) {
    struct Case {
        int32_t bid;
        const char* id;
        int32_t err;
        bool last;
        const char* expected;  // "" when no entry point is called
    };
    // Rows with 123456789 are no-record answers and rows with 90 are real errors. Bid 21 with 90
    // is passed on when last and dropped otherwise; bid 20 with 90 is dropped even when last.
    const Case cases[] = {
        {20, "rb2410", 0, false, "orders rb2410 0"},
        {20, "", 123456789, true, "orders  123456789 last"},
        {20, "", 90, true, ""},
        {21, "rb2410", 0, true, "trades rb2410 0 last"},
        {21, "", 123456789, true, "trades  123456789 last"},
        {21, "", 90, true, "trades  90 last"},
        {21, "", 90, false, ""},
        {22, "rb2410", 0, false, "positions rb2410 0"},
        {22, "", 123456789, true, "positions  123456789 last"},
        {22, "", 90, true, "positions  90 last"},
        {22, "", 90, false, ""},
        {34, "rb2410", 0, true, "details rb2410 0 last"},
        {34, "", 123456789, true, "details  123456789 last"},
        {34, "", 90, true, ""},
        {37, "SP m2409&m2501", 0, false, "combdetails SP m2409&m2501 0"},
        {37, "", 123456789, true, "combdetails  123456789 last"},
        {37, "", 90, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "BID " << c.bid << " err " << c.err << " last " << c.last);
        // Without this the lines of earlier rows would remain and the size check below would fail.
        mgr.calls.clear();
        std::vector<char> pkg = Answer(c.bid, c.id, c.err, c.last);
        Route(pkg);
        if (*c.expected) {
            // Must be an ASSERT, as the next line reads element 0.
            ASSERT_EQ(mgr.calls.size(), 1u);
            EXPECT_EQ(mgr.calls[0], c.expected);
        } else {
            EXPECT_TRUE(mgr.calls.empty());
        }
    }
}

TEST_F(RoutingFixture, PositionAnswerCarriesTheQueryFilter) {
    std::vector<char> pkg = Answer(22, "rb2410", 0, true);
    Route(pkg);
    // The text comes from GetPositionsQryKeyText and is written into the caller's own package
    // during routing.
    EXPECT_STREQ(&pkg[704], "rb2410");
}

TEST_F(RoutingFixture, ProductWideCommissionRateIsFiledForEachInstrument) {
    std::vector<char> pkg = Answer(27, "c", 0, true);
    Route(pkg);
    EXPECT_EQ(mgr.calls, (std::vector<std::string>{"commission c2409 0", "commission c2411 0", "commission c2501 0"}));

    // With StillQryOtherAsRtnProductRate only the asked instrument takes it.
    params.StillQryOtherAsRtnProductRate = true;
    // Builds a new router with the changed option; the doubles live on, so the earlier lines have
    // to be cleared too.
    SetUp();
    mgr.calls.clear();
    Route(pkg);
    EXPECT_EQ(mgr.calls, (std::vector<std::string>{"commission c2411 0"}));

    // An ordinary instrument rate and an error pass as they are; an empty id goes nowhere.
    mgr.calls.clear();
    pkg = Answer(27, "rb2410", 0, true);
    Route(pkg);
    pkg = Answer(27, "", 0, true);
    Route(pkg);
    pkg = Answer(27, "", 123456789, true);
    Route(pkg);
    // Three packages give two lines: the empty id without an error is dropped, the one with an
    // error is passed on.
    EXPECT_EQ(mgr.calls, (std::vector<std::string>{"commission rb2410 0", "commission  123456789"}));
}

TEST_F(RoutingFixture, WaitingCombinationOrderAsksRatesAndQuotesOfItsLegs) {
    std::vector<char> pkg(GetBusinessPackageSize(BID_RtnOrder), 0);
    InitBusinessHead(pkg.data(), BID_RtnOrder, static_cast<int32_t>(pkg.size()));
    // In this notification the record starts at byte 16, where the query answers hold their last
    // flag.
    auto* order = reinterpret_cast<PlatformStru_OrderInfo*>(&pkg[16]);
    Put(order->InstrumentID, "SP m2409&m2501");
    order->freezeMargin = DBL_MAX;
    Route(pkg);
    EXPECT_EQ(mgr.calls, (std::vector<std::string>{"rtnorder SP m2409&m2501 0"}));
    // The combination is quoted first, then come the rates and quotes of both legs, then the
    // subscriptions of all three. No rates are asked for the combination itself.
    EXPECT_EQ(req.calls, (std::vector<std::string>{"quot SP m2409&m2501", "rates m2409", "rates m2501", "quot m2409",
                                                   "quot m2501", "sub SP m2409&m2501", "sub m2409", "sub m2501"}));

    // An order of an unknown instrument reaches no store and asks nothing.
    mgr.calls.clear();
    req.calls.clear();
    Put(order->InstrumentID, "zz9999");
    Route(pkg);
    EXPECT_TRUE(mgr.calls.empty());
    EXPECT_TRUE(req.calls.empty());
}

TEST_F(RoutingFixture, PrepareMarkerReachesTheStoreAndNoSubscriber) {
    // The shared recorder does not note PrepareQuery, so this test adds its own override.
    struct PrepMgr : RecordingDataMgr {
        void PrepareQuery(QryStoreKind k, const std::string& f) override {
            calls.push_back("prepare " + std::to_string(static_cast<int>(k)) + " " + f);
        }
    } prep;
    // The fixture's router is bound to mgr, so prep needs a router of its own.
    CDataCenterRouting r(prep, req, params);
    Package_PrepareQuery pkg;
    InitPrepareQueryPackage(pkg, static_cast<int32_t>(QryStoreKind::Positions), "rb2410");
    // A negative result is taken here as the sign that the package goes to no subscriber.
    EXPECT_LT(r.UpdateStores(reinterpret_cast<char*>(&pkg), sizeof pkg), 0);
    EXPECT_EQ(prep.calls, (std::vector<std::string>{"prepare 3 rb2410"}));
}
