// Shared pieces of the local order engine's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/localorder/LocalOrderService.h"
#include "tests/config/ConfigTestUtil.h"

namespace localordertest {

using cfgtest::MakeTempDir;
using cfgtest::ReadFile;
using cfgtest::RemoveTree;

// True when the tests run with a display (windows can be made).
bool HaveDisplay();

// Handles every event queued so far (the engine's carriers and the listener notices).
inline void Pump() {
    // Without a wxApp object the call does nothing, and posted notices stay undelivered.
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

// Receives the engine's notices in the order they were posted.
class NoticeSink : public wxEvtHandler {
public:
    // One handler takes all five event types, so got keeps a single sequence across them. An event
    // type not bound here leaves no entry.
    NoticeSink() {
        Bind(wxEVT_LOCALORDER_PARKED_CHANGED, &NoticeSink::OnNotice, this);
        Bind(wxEVT_LOCALORDER_CONDITION_CHANGED, &NoticeSink::OnNotice, this);
        Bind(wxEVT_LOCALORDER_PL_CHANGED, &NoticeSink::OnNotice, this);
        Bind(wxEVT_LOCALORDER_PLDETAIL_CHANGED, &NoticeSink::OnNotice, this);
        Bind(wxEVT_LOCALORDER_SERVCOND_FAIL, &NoticeSink::OnNotice, this);
    }
    // The values are copied out because the event object does not outlive its dispatch.
    void OnNotice(wxCommandEvent& e) {
        got.push_back({e.GetEventType(), e.GetInt(), e.GetExtraLong(), e.GetString().ToStdString()});
    }
    struct Notice {
        wxEventType type;
        int id;
        long extra;
        std::string text;
    };
    std::vector<Notice> got;
};

// Both legs wanted on the last price, priced at the trigger plus the offset.
inline LocalPLParam PLParam(double gain, double lose, int priceBase, double orderOffset) {
    // Fields not set here stay zero. The order offset works against the leg's side: with (20, 10,
    // 2, 2), a buy limit at 3105 filled at 3100 gets a take-profit trigger of 3125 and a selling
    // price of 3123. Price base 1 starts from the fill instead, giving 3120 and 3118.
    LocalPLParam p;
    std::memset(&p, 0, sizeof p);
    p.nPriceBase = priceBase;
    p.bDoStopGain = 1;
    p.fStopGainOffset = gain;
    p.bDoStopLose = 1;
    p.fStopLoseOffset = lose;
    p.nTriggerPriceType = 1;
    p.nOrderPriceMode = 2;
    p.fOrderPriceOffset = orderOffset;
    return p;
}

class LocalOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        // Set before the engine is made and released after it is gone, so the engine lives wholly
        // under the temporary folder.
        progDir = std::make_unique<qm::ScopedProgramDir>(dir);
        engine = NewEngine();
    }
    void TearDown() override {
        engine.reset();
        progDir.reset();
        RemoveTree(dir);
    }
    // Assigning the result to engine in mid-test starts again with empty tables and ids from 1.
    // The object is really an Access, which A() depends on.
    std::unique_ptr<CLocalOrderService> NewEngine(const std::string& user = "880001", int day = 20240105) {
        std::unique_ptr<CLocalOrderService> e = std::make_unique<Access>();
        e->SetUserAndTradingDay(user, day);
        // The callback counts instead of showing a box. It captures the fixture, so the engine
        // must not outlive it.
        e->SetSaveFailBox([this](const std::string&, const std::string&) { ++failBoxes; });
        return e;
    }
    // Matches only the default user and day of NewEngine.
    std::string FilePath() const { return dir + "/userdata/880001_20240105.Dat"; }

    static LocalParkedOrder Parked(int id, int day) {
        LocalParkedOrder r;
        std::memset(&r, 0, sizeof r);
        r.QMID = id;
        r.nStatus = 1;
        r.bAutoSend = 1;
        r.nTradingDay = day;
        std::strcpy(r.req.InstrumentID, "cu2402");
        std::strcpy(r.ExchangeID, "SHFE");
        return r;
    }
    // Waits for the last price to reach 70000 plus the id or more: id 3 gives 70003. Different ids
    // thus have different prices, which tells records apart.
    static LocalConditionOrder Condition(int id, int day) {
        LocalConditionOrder r;
        std::memset(&r, 0, sizeof r);
        r.QMID = id;
        r.nStatus = 1;
        r.nTradingDay = day;
        r.nPriceType = 1;
        r.nConditionType = 2;
        r.fConditionPrice = 70000 + id;
        std::strcpy(r.InstrumentID, "cu2402");
        std::strcpy(r.orderSrc.InstrumentID, "cu2402");
        return r;
    }
    // A zeroed PL order or detail with an id and a trading day.
    template <typename Rec>
    static Rec Blank(int id, int day) {
        // Zeroing the bytes needs a plain record type. The status stays 0, so a test that wants a
        // working record must set it.
        Rec r;
        std::memset(&r, 0, sizeof r);
        r.QMID = id;
        r.nTradingDay = day;
        return r;
    }
    static LocalBatchOrder BlankBatch(int id) {
        LocalBatchOrder r;
        std::memset(&r, 0, sizeof r);
        r.QMID = id;
        return r;
    }
    // Engine tables are protected; a test subclass reaches them.
    struct Access : CLocalOrderService {
        using CLocalOrderService::m_Counters;
        using CLocalOrderService::m_mapBatchOrder;
        using CLocalOrderService::m_mapConditionOrder;
        using CLocalOrderService::m_mapParkedOrder;
        using CLocalOrderService::m_mapPLDetailOrder;
        using CLocalOrderService::m_mapPLOrder;
        using CLocalOrderService::m_mapWaitDelServCond;
        using CLocalOrderService::m_mapWaitNewServCond;
        using CLocalOrderService::OnOrderInsertError;
        using CLocalOrderService::OnOrderReturn;
        using CLocalOrderService::OnTrade;
    };
    // The downcast holds only for engines built by NewEngine; one created directly as
    // CLocalOrderService must not be passed.
    static Access& A(CLocalOrderService& e) { return static_cast<Access&>(e); }

    std::string dir;
    std::unique_ptr<qm::ScopedProgramDir> progDir;
    std::unique_ptr<CLocalOrderService> engine;
    // Adds up over every engine a test makes, and starts at 0 for each test.
    int failBoxes = 0;
};

} // namespace localordertest
