// The quote panel and the quotation window with a service double: groups and their buttons,
// the exchange-group refill, subscriptions, the quote road, clicks, the menu, Delete, the
// plug-in pushes and the export name.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/panel.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/QuotSpi.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/MainGrid.h"
#include "terminal/views/QuotFrame.h"
#include "terminal/views/QuotPanel.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"
#include "tests/views/QuotTestSupport.h"

using namespace quottest;

namespace {

// Positions and ids differ here, and the tests use both. CfgMgr counts groups from 0 in file
// order, hidden ones included, while the panel's entries count only visible groups. B is therefore
// CfgMgr index 1, id 2 and panel entry 0; C is index 2, id 3 and entry 1. zz9999 is never added to
// the service double, which makes it the unknown instrument.
const char* const kGroups = R"(<InstrumentGroup id="0">
  <Group name="A" id="1" Visibility="0"><Instrument id="rb2510"/><Instrument id="zz9999"/></Group>
  <Group name="B" id="2" Visibility="1"><Instrument id="rb2510"/><Instrument id="cu2508"/><Instrument id="m2509"/></Group>
  <Group name="C" id="3" Visibility="1"><Instrument id="m2509"/><Instrument id="au2508"/></Group>
  <Group name="大商所合约" id="4" Visibility="1"><Instrument id="m2509"/></Group>
</InstrumentGroup>
)";

// What FakeFetch hands out. It sits at namespace scope because the fetch hook is a plain function
// without access to the fixture, so TearDown has to clear it for the next test.
std::map<std::string, std::vector<std::string>> g_download;
bool g_downloadFinished = false;
// Fills the output even when it reports an unfinished download, so a test can check that the flag
// alone keeps the list from being used.
bool FakeFetch(std::map<std::string, std::vector<std::string>>& out) {
    out = g_download;
    return g_downloadFinished;
}

// SetUp prepares the configuration and the doubles, and each test calls Open itself. That leaves
// room to change groups, downloads or service data before the window reads them.
class QuotPanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves SetUp at once, but GoogleTest still runs TearDown, which therefore
        // has to cope with a null host and a null folder.
        if (!HaveDisplay()) GTEST_SKIP() << "no display";
        folder = std::make_unique<ProgramFolder>(kGroups);
        for (const char* id : {"rb2510", "cu2508", "au2508"}) svc.Add(Instrument(id, "SHFE", 1));
        svc.Add(Instrument("m2509", "DCE", 1));
        svc.Add(Instrument("m2601", "DCE", 1));
        // The only quote known before the window opens. It is the source of the 3100 that several
        // tests expect in row 0 without having sent a package.
        svc.PutQuote(Quote("rb2510", 3100, 3050));
        SetQuotServiceOverride(&svc);
        SetQuotPluginHost(&plugins);
        SetMainInstrumentsFetch(&FakeFetch);
    }
    // Needs the doubles from SetUp in place. The windows are raw pointers because wxWidgets owns
    // them: destroying the host takes its children along.
    void Open() {
        host = new HostFrame;
        quot = new CQuotFrame(host);
        panel = quot->GetQuotPanel();
        host->Show();
        Settle(host);
    }
    // The windows go first, while the doubles they use are still registered. Only then are the
    // hooks cleared, since they point at members of this fixture that die right after the test.
    void TearDown() override {
        if (host) {
            host->Destroy();
            // A top-level window is deleted later, from the event loop. The condition never holds,
            // so this simply runs the loop for the full time and lets the deletion happen.
            WaitFor([] { return false; }, 50);
        }
        SetQuotServiceOverride(nullptr);
        SetQuotPluginHost(nullptr);
        SetMainInstrumentsFetch(nullptr);
        SetModalBoxHook(nullptr);
        // These values and the run mode outlive the fixture object; left as they are, they would
        // leak into the next test.
        g_download.clear();
        g_downloadFinished = false;
        PlatformCfg::RunMode = 0;
        folder.reset();
    }
    // Reads the table the grid shows at the moment of the call, so after a group switch the same
    // row number means another instrument. The result is null when the grid has no table.
    QuotGridTable* Table() { return dynamic_cast<QuotGridTable*>(panel->GetGrid()->GetTable()); }
    // Hands the grid event straight to the handler and returns after it was processed. No mouse
    // position is involved; row and column alone decide what the click means. Notices posted in
    // response still need the event loop.
    void Click(wxEventType type, int row, int col) {
        wxGridEvent e(panel->GetGrid()->GetId(), type, panel->GetGrid(), row, col);
        panel->GetGrid()->GetEventHandler()->ProcessEvent(e);
    }
    // Returns the package by value. Callers keep it in a named variable because the callback wants
    // a pointer to its bytes.
    Package_RtnDepthMarketData Package(const PlatformStru_DepthMarketData& q) {
        Package_RtnDepthMarketData pkg;
        InitRtnDepthMarketDataPackage(pkg, q);
        return pkg;
    }

    std::unique_ptr<ProgramFolder> folder;
    // Registered by address in SetUp, like the plug-in host below, so both have to stay alive
    // until TearDown has removed the windows and the hooks.
    FakeQuotService svc;
    FakePluginHost plugins;
    // Null means no window is open. A test that destroys the host itself must set this back to
    // null, or TearDown would destroy it a second time.
    HostFrame* host = nullptr;
    CQuotFrame* quot = nullptr;
    CQuotPanel* panel = nullptr;
};

}  // namespace

TEST_F(QuotPanelFixture, HiddenFirstGroupLoadsTheVisibleOnesAndShowsB) {
    Open();
    // Four groups in the file less the hidden A.
    ASSERT_EQ(panel->Entries().size(), 3u);
    EXPECT_EQ(panel->Entries()[0]->name, "B");
    EXPECT_EQ(panel->Entries()[1]->name, "C");
    EXPECT_EQ(panel->GetCurrentIndex(), 0);
    EXPECT_EQ(Table()->GetNumberRows(), 3);
    EXPECT_EQ(Table()->GetRowInstrument(1), "cu2508");
    EXPECT_EQ(Table()->GetValue(0, 1), "3100");  // the latest quote at the first load
    // C is not the shown group, yet its table already has its rows: all visible groups are filled
    // at load, not on first display.
    EXPECT_EQ(panel->Entries()[1]->table->GetRowInstrument(1), "au2508");
    // The unknown instrument left its hidden group.
    EXPECT_EQ(CfgMgr::GetInstance()->GetInstrumentGroup(0)->GetInstrumentCount(), 1);
    // Group buttons, 72 pixels wide, the current one painted 214, 48, 18.
    ASSERT_EQ(host->buttons.size(), 3u);
    EXPECT_EQ(host->buttons[0]->GetSize().x, 72);
    EXPECT_EQ(host->buttons[0]->GetBackgroundColour(), wxColour(214, 48, 18));
    EXPECT_NE(host->buttons[1]->GetBackgroundColour(), wxColour(214, 48, 18));
    SaveScreenshot(host, "QuotPanelGroups");
}

// The DCE list from the download belongs to the group at index 3. An unfinished download and a
// finished but empty one both leave m2509 there; the third case replaces the list and keeps the
// downloaded order, m2601 before m2509.
TEST_F(QuotPanelFixture, ExchangeGroupRefilledOnlyByAFinishedNonEmptyDownload) {
    struct {
        bool finished;
        std::vector<std::string> dce;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"m2601"}, {"m2509"}},
        {true, {}, {"m2509"}},
        {true, {"m2601", "m2509"}, {"m2601", "m2509"}},
    };
    for (const auto& c : cases) {
        // Assigning alone would construct the new folder before destroying the old one. The reset
        // makes sure the two never exist together.
        folder.reset();
        folder = std::make_unique<ProgramFolder>(kGroups);
        g_downloadFinished = c.finished;
        g_download = {{"DCE", c.dce}};
        Open();
        EXPECT_EQ(*CfgMgr::GetInstance()->GetGroupInstruments(3), c.expected);
        const bool bak = !folder->Read("InstrumentGroupBak.xml").empty();
        // The backup depends on the finished flag only: the second case has an empty list and
        // leaves the group as it was, yet the backup file is written.
        EXPECT_EQ(bak, c.finished);
        if (bak) {
            EXPECT_EQ(folder->Read("InstrumentGroupBak.xml"), folder->Read("InstrumentGroup.xml"));
        }
        // Each round needs its own window, because the refill is checked right after opening. The
        // host is gone before the next round replaces the folder.
        host->Destroy();
        host = nullptr;
        WaitFor([] { return false; }, 50);
    }
}

TEST_F(QuotPanelFixture, GroupSwitchUnsubscribesEverythingBeforeSubscribingTheNewGroup) {
    Open();
    // Drops the calls made while the window opened, so the log holds the switch alone.
    svc.subscribeLog.clear();
    wxCommandEvent group(wxEVT_TOOLBAR_GROUP_BUTTON);
    // The notice carries the button's window id, not the group's index or id.
    group.SetInt(host->buttons[1]->GetId());
    quot->GetEventHandler()->ProcessEvent(group);
    EXPECT_EQ(panel->GetCurrentIndex(), 1);
    EXPECT_EQ(host->buttons[1]->GetBackgroundColour(), wxColour(214, 48, 18));
    // This is the id attribute of C in the file, while the panel's index for the same group is 1.
    EXPECT_EQ(CfgMgr::GetInstance()->GetCurrentGroupId(), 3);
    // m2509 of both groups is removed with every instrument, then added again.
    const std::vector<std::pair<std::string, int>> tail(svc.subscribeLog.end() - 2, svc.subscribeLog.end());
    EXPECT_EQ(tail, (std::vector<std::pair<std::string, int>>{{"m2509", 0}, {"au2508", 0}}));
    int removedFirst = 0;
    // Counts the removals before the last two entries. Writing i + 2 < size() keeps the unsigned
    // arithmetic from wrapping when the log is shorter than two.
    for (size_t i = 0; i + 2 < svc.subscribeLog.size(); ++i) removedFirst += svc.subscribeLog[i].second == 1;
    EXPECT_EQ(removedFirst, static_cast<int>(svc.instruments.size()));
    std::string name;
    int id = 0;
    EXPECT_TRUE(panel->GetCurrentGroup(name, id));
    EXPECT_EQ(id, 3);
}

// What the market-data front sees of the panel: the window opens with one subscription per
// instrument of the shown group; selecting the shown group again or a configuration change that
// keeps it changes nothing; a switch to another group still takes every instrument off first.
TEST_F(QuotPanelFixture, FrontSeesEachInstrumentOnceUntilAnotherGroupIsShown) {
    // Takes the panel's index of a visible group. The host is looked up on each call, which
    // matters because it is still null when this lambda is made; the first step opens the window.
    auto select = [&](int index) {
        wxCommandEvent group(wxEVT_TOOLBAR_GROUP_BUTTON);
        group.SetInt(host->buttons[index]->GetId());
        quot->GetEventHandler()->ProcessEvent(group);
    };
    // Each step starts from the state the one before left, so their order is part of the test. The
    // front log differs from the subscribe log: leaving the first group shows three removals, only
    // for instruments that were subscribed, though the panel takes off all five. m2509 is in both
    // groups and so appears as removed and added again.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> front;
    } kSteps[] = {
        {"the window opens", [&] { Open(); }, {"+rb2510", "+cu2508", "+m2509"}},
        {"the shown group's button", [&] { select(0); }, {}},
        {"a configuration change keeping the shown group",
         [&] {
             wxCommandEvent changed(wxEVT_CFG_CHANGED);
             quot->GetEventHandler()->ProcessEvent(changed);
         },
         {}},
        {"another group", [&] { select(1); }, {"-cu2508", "-m2509", "-rb2510", "+m2509", "+au2508"}},
        {"back to the first group", [&] { select(0); }, {"-au2508", "-m2509", "+rb2510", "+cu2508", "+m2509"}},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.what);
        svc.frontLog.clear();
        step.act();
        EXPECT_EQ(svc.frontLog, step.front);
    }
}

TEST_F(QuotPanelFixture, CallbackTakesOnlyQuotePackagesAndEveryCopyIsFreed) {
    Open();
    // Later counts are compared with this starting value, so only copies made by this test matter.
    const int live = LiveViewPackageCopies();
    Package_RtnDepthMarketData pkg = Package(Quote("cu2508", 78000, 78500));
    // Both start as exact copies of a valid package, so each differs from it in a single header
    // field and a rejection can have no other cause.
    Package_RtnDepthMarketData wrongBid = pkg, wrongSize = pkg;
    wrongBid.Head.BID = BID_RtnDepthMarketData + 1;
    wrongSize.Head.Size = 672;
    EXPECT_EQ(CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&wrongBid)), 0);
    EXPECT_EQ(CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&wrongSize)), 0);
    EXPECT_EQ(LiveViewPackageCopies(), live);
    // An id that fills its field without a terminator, and an unknown one: no row changes.
    Package_RtnDepthMarketData unknown = Package(Quote("zz9999", 1, 1));
    // Filling the whole field leaves no terminating zero, so code that read the id as an ordinary
    // C string would run past its end.
    std::memset(unknown.Record.InstrumentID, 'x', sizeof unknown.Record.InstrumentID);
    CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&unknown));
    svc.PutQuote(pkg.Record);
    CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&pkg));
    // One copy for the unknown id and one for cu2508. The callback checks the header but not the
    // instrument; an id without a row is dropped only when the GUI thread handles it.
    EXPECT_EQ(LiveViewPackageCopies(), live + 2);
    ASSERT_TRUE(WaitFor([&] { return Table()->GetValue(1, 1) == "78000"; }));
    EXPECT_TRUE(WaitFor([&] { return LiveViewPackageCopies() == live; }));
    EXPECT_EQ(Table()->GetValue(0, 1), "3100");
    // Copies posted to a panel that is then destroyed are freed with their events.
    CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&pkg));
    host->Destroy();
    host = nullptr;
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(LiveViewPackageCopies(), 0);
    CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&pkg));  // no panel: nothing posted
    EXPECT_EQ(LiveViewPackageCopies(), 0);
    // With the panel gone the service double holds no entry for this package type any more.
    EXPECT_EQ(svc.subscribed.count(BID_RtnDepthMarketData), 0u);
}

// Waiting quotes are kept per instrument: a newer one replaces the one that waits, so four calls
// leave two copies, one for cu2508 with 78200 and one for m2509 with 3000. The counts hold because
// no event is handled between the calls.
TEST_F(QuotPanelFixture, QuotesWaitingForTheGuiThreadAreAppliedOnceWithTheNewest) {
    Open();
    const int live = LiveViewPackageCopies();
    // Three quotes of cu2508 and one of m2509 arrive before the GUI thread runs.
    for (double last : {78000.0, 78100.0, 78200.0}) {
        Package_RtnDepthMarketData pkg = Package(Quote("cu2508", last, 78500));
        CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&pkg));
    }
    Package_RtnDepthMarketData other = Package(Quote("m2509", 3000, 2990));
    CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&other));
    EXPECT_EQ(LiveViewPackageCopies(), live + 2);
    ASSERT_TRUE(WaitFor([&] { return LiveViewPackageCopies() == live; }));
    EXPECT_EQ(Table()->GetValue(1, 1), "78200");
    EXPECT_EQ(Table()->GetValue(2, 1), "3000");
    // Once applied, the next quote of the instrument is posted again.
    Package_RtnDepthMarketData next = Package(Quote("cu2508", 78300, 78500));
    CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&next));
    EXPECT_EQ(LiveViewPackageCopies(), live + 1);
    EXPECT_TRUE(WaitFor([&] { return Table()->GetValue(1, 1) == "78300"; }));
    EXPECT_TRUE(WaitFor([&] { return LiveViewPackageCopies() == live; }));
}

// Quotes from the feed's thread while the GUI thread takes them: none is lost, every row ends
// with the last quote of its instrument.
TEST_F(QuotPanelFixture, EveryRowEndsWithTheLastQuoteOfAFeedFromAnotherThread) {
    Open();
    const int live = LiveViewPackageCopies();
    const struct {
        const char* id;
        int base, row;
    } rows[] = {{"rb2510", 3000, 0}, {"cu2508", 70000, 1}, {"m2509", 2000, 2}};
    // Written by the feed thread and read by the GUI thread, hence atomic.
    std::atomic<bool> done{false};
    std::thread feed([&] {
        for (int i = 1; i <= 3000; ++i)
            for (const auto& r : rows) {
                // The package lives on the feed thread's stack for one round only, so the callback
                // has to copy what it needs before it returns.
                Package_RtnDepthMarketData pkg = Package(Quote(r.id, r.base + i, r.base + i + 1));
                CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&pkg));
            }
        done = true;
    });
    // The copy count can fall back to its starting value in the middle of the feed, whenever the
    // GUI thread catches up. Only after done is set can no further copy appear, so both conditions
    // together mean that everything was applied.
    EXPECT_TRUE(WaitFor([&] { return done.load() && LiveViewPackageCopies() == live; }, 60000));
    // Reached even when the wait above failed, because that is an EXPECT. Returning with the
    // thread still joinable would end the whole program, and the thread uses local variables by
    // reference.
    feed.join();
    // The last round has i = 3000, so the rows end at 6000 for rb2510, 73000 for cu2508 and 5000
    // for m2509.
    for (const auto& r : rows) EXPECT_EQ(Table()->GetValue(r.row, 1), wxString::Format("%d", r.base + 3000)) << r.id;
}

// A panel that takes the place of another (a layout made again) gets the quotes that were still
// waiting for the old one, and the old one going does not drop them.
TEST_F(QuotPanelFixture, QuotesWaitingForAReplacedPanelReachTheNewOne) {
    Open();
    const int live = LiveViewPackageCopies();
    Package_RtnDepthMarketData pkg = Package(Quote("rb2510", 3500, 3501));
    CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&pkg));  // waits: no event handled yet
    // The new frame is made while the old one still exists, so for a moment there are two panels
    // and one waiting quote.
    CQuotFrame* second = new CQuotFrame(host);
    CQuotPanel* secondPanel = second->GetQuotPanel();
    quot->Destroy();
    // Table() goes through the panel pointer, so the fixture has to follow the replacement before
    // anything is read.
    quot = second;
    panel = secondPanel;
    host->Layout();
    // The service still has 3100 for rb2510. A 3500 can only come from the package that was
    // waiting, not from the first load of the new panel.
    EXPECT_TRUE(WaitFor([&] { return Table()->GetValue(0, 1) == "3500"; }, 60000))
        << "the waiting quote of rb2510 on the new panel; it shows " << Table()->GetValue(0, 1);
    EXPECT_TRUE(WaitFor([&] { return LiveViewPackageCopies() == live; }, 60000)) << "every waiting copy taken";
}

// A click on a bid or ask cell gives two notices in a fixed order, first the selection and then
// the order. The bid column gives value 1 and direction '0', the ask column value 2 and direction
// '1'.
TEST_F(QuotPanelFixture, ClicksAnnounceAndOrderFromTheBidAndAskColumns) {
    Open();
    Click(wxEVT_GRID_CELL_LEFT_CLICK, 1, 2);  // BidPrice1 of cu2508
    ASSERT_TRUE(WaitFor([&] { return host->posted.size() >= 2; }));
    EXPECT_EQ(host->posted[0].type, wxEVT_INSTRUMENT_SELECTED);
    EXPECT_EQ(host->posted[0].name, "cu2508");
    EXPECT_EQ(host->posted[0].extra, 8100);
    EXPECT_EQ(host->posted[1].type, wxEVT_MOUSE_ORDER);
    EXPECT_EQ(host->posted[1].name, "cu2508");
    EXPECT_EQ(host->posted[1].entryValue, 1);
    EXPECT_EQ(host->posted[1].extra, '0');
    EXPECT_EQ(CQuotPanel::ClickLogText("cu2508", '0'), Gbk("报价表点击下单 合约cu2508 方向0"));
    // The log's name holds today's date. Only its presence with some content is checked, not the
    // wording.
    EXPECT_NE(folder->Read("log_Quillmarsh/UserOper/UserOperate-" + wxDateTime::Now().Format("%Y%m%d").ToStdString() + ".log"), "");
    host->posted.clear();
    Click(wxEVT_GRID_CELL_LEFT_CLICK, 1, 16);  // no order from the name column
    Click(wxEVT_GRID_CELL_LEFT_DCLICK, 0, 4);  // AskPrice1: value 2, direction '1'
    ASSERT_TRUE(WaitFor([&] { return host->posted.size() >= 2; }));
    // The order for rb2510 has to be the second notice since the list was cleared. An order from
    // the name column click would push it further back.
    EXPECT_EQ(host->posted[1].type, wxEVT_MOUSE_ORDER);
    EXPECT_EQ(host->posted[1].name, "rb2510");
    EXPECT_EQ(host->posted[1].entryValue, 2);
    EXPECT_EQ(host->posted[1].extra, '1');
}

TEST_F(QuotPanelFixture, DoubleClickSwitchesToTheAttachedPluginWithoutAnOrder) {
    Open();
    svc.plugins = true;
    // Stands in for the window of a plug-in. As a child of the container it is found there as the
    // target of the pushes and is deleted with it.
    wxPanel* chart = new wxPanel(quot->GetContainer());
    quot->SetPluginAttached(true);
    // The selection decides the second push, which names the one selected instrument.
    panel->GetGrid()->SelectRow(0);
    Click(wxEVT_GRID_CELL_LEFT_DCLICK, 0, 4);
    EXPECT_TRUE(quot->GetContainer()->IsShown());
    EXPECT_FALSE(panel->IsShown());
    // Order notices are posted, so the loop must run before their absence means anything.
    WaitFor([] { return false; }, 50);
    for (const auto& p : host->posted) EXPECT_NE(p.type, wxEVT_MOUSE_ORDER);
    // The pushes: group B's ids in 64-byte slots, then the one selected instrument.
    ASSERT_EQ(plugins.sent.size(), 2u);
    EXPECT_EQ(plugins.sent[0].command, 0x7006);
    // Three ids of 64 bytes each make 192 bytes, and the second id, cu2508, starts at byte 64.
    ASSERT_EQ(plugins.sent[0].data.size(), 3u * 64);
    EXPECT_STREQ(&plugins.sent[0].data[64], "cu2508");
    EXPECT_EQ(plugins.sent[0].window, chart);
    EXPECT_EQ(plugins.sent[1].command, 0x7008);
    EXPECT_STREQ(plugins.sent[1].data.data(), "rb2510");
    // A double-click in the container switches back.
    wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
    quot->GetContainer()->GetEventHandler()->ProcessEvent(dclick);
    EXPECT_TRUE(panel->IsShown());
}

TEST_F(QuotPanelFixture, PushesCutIdsAtSixtyThreeAndSendNothingForAnEmptyGroup) {
    const std::string longId(70, 'k');
    svc.instruments[longId] = Instrument(longId, "SHFE", 1);  // the service knows it by its whole id
    // Index 1 is group B. Adding the id before the window opens makes it the fourth row and the
    // fourth slot of the push.
    CfgMgr::GetInstance()->AddGroupInstrument(1, longId.c_str());
    Open();
    svc.plugins = true;
    new wxPanel(quot->GetContainer());
    // Two selected rows mean there is no single instrument to name, so the second push is expected
    // to be 64 zero bytes.
    panel->GetGrid()->SelectBlock(0, 0, 1, panel->GetGrid()->GetNumberCols() - 1, false);  // two rows
    quot->GetContainer()->PushGroupToPlugin();
    ASSERT_EQ(plugins.sent.size(), 2u);
    ASSERT_EQ(plugins.sent[0].data.size(), 4u * 64);
    // The fourth slot starts at byte 192. Of the 70 characters 63 remain, which leaves the last
    // byte of the slot for the terminator, so reading it as a C string stops inside the slot.
    EXPECT_EQ(std::string(&plugins.sent[0].data[3 * 64]), std::string(63, 'k'));
    EXPECT_EQ(plugins.sent[1].data, std::vector<char>(64, 0));
    plugins.sent.clear();
    // This empties the configuration's own list through the pointer. The grid still has its rows,
    // so an empty result shows that the push follows the configuration.
    CfgMgr::GetInstance()->GetCurrentGroupInstruments()->clear();
    quot->GetContainer()->PushGroupToPlugin();
    EXPECT_TRUE(plugins.sent.empty());
}

TEST_F(QuotPanelFixture, SpreadwickInTheMenuOnlyOnAnOptionUnderlyingInRunModeTwoOrThree) {
    Open();
    svc.plugins = true;
    // m2509 is row 2 of group B, the only row on which Spreadwick may appear; row 0 and the -1 for
    // no row must not offer it.
    svc.underlyings = {"m2509"};
    plugins.menuPlugins = {"Spreadwick", "Tapdeal"};
    plugins.menuNames = {{"Spreadwick", "Spread"}, {"Tapdeal", ""}};
    struct {
        int runMode;
        int row;
        bool spreadwick;
    } cases[] = {{1, 2, false}, {2, 2, true}, {3, 2, true}, {2, 0, false}, {2, -1, false}};
    for (const auto& c : cases) {
        // Joins both inputs into one number for the failure text: mode 2 on row 0 reads 20, mode 2
        // on row -1 reads 19.
        SCOPED_TRACE(c.runMode * 10 + c.row);
        PlatformCfg::RunMode = c.runMode;
        wxMenu* menu = panel->BuildContextMenu(c.row);
        EXPECT_EQ(menu->FindItem(481) != nullptr && menu->FindItem(481)->GetHelp() == "Spreadwick", c.spreadwick);
        // Menu ids are given in sequence to the plug-ins that are offered. When Spreadwick is left
        // out, Tapdeal moves up to 481, and its label follows, since an empty menu name falls back
        // to "Item" and the position.
        const int tapdeal = c.spreadwick ? 482 : 481;
        ASSERT_NE(menu->FindItem(tapdeal), nullptr);
        EXPECT_EQ(menu->FindItem(tapdeal)->GetItemLabelText(), c.spreadwick ? "Item 2" : "Item 1");
        EXPECT_NE(menu->FindItem(453), nullptr);
    }
    host->settingsOpen = true;
    EXPECT_EQ(panel->BuildContextMenu(0)->FindItem(453), nullptr);
    // The command is resolved against the menu built last. That was row 0, without Spreadwick, so
    // 481 starts Tapdeal.
    wxCommandEvent start(wxEVT_MENU, 481);
    panel->GetEventHandler()->ProcessEvent(start);
    EXPECT_EQ(plugins.started, std::vector<std::string>{"Tapdeal"});
    wxCommandEvent page(wxEVT_MENU, 451);
    panel->GetEventHandler()->ProcessEvent(page);
    EXPECT_EQ(host->configPage, 76);
}

TEST_F(QuotPanelFixture, ExportNameEndsInTheDateAndTheTextHoldsEveryCell) {
    // The single-digit month and day must be padded to two digits. The function is static and
    // needs no window.
    EXPECT_TRUE(CQuotPanel::ExportFileName("Q", 2026, 3, 3).EndsWith("20260303.csv"));
    Open();
    const std::string text = panel->ExportText();
    EXPECT_EQ(text.substr(0, text.find(',')), Gbk("合约"));
    // The leading line break proves that rb2510 starts a line, and 3100 directly after it is the
    // last price in the second column.
    EXPECT_NE(text.find("\r\nrb2510,3100,"), std::string::npos);
    // One header and three rows, each ended by a line break, the last one included.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

// The name column of the shipped settings holds the longest futures name the front ships (a
// product's name and the four digits of its month) in the grid's font, with the cell's margins:
// no name runs over the next column.
TEST_F(QuotPanelFixture, NameColumnHoldsTheLongestShippedName) {
    Open();
    wxGrid* grid = panel->GetGrid();
    int col = -1;
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        if (grid->GetColLabelValue(c) == wxString::FromUTF8("\u5408\u7EA6\u540D\u79F0")) col = c;  // 合约名称
    ASSERT_GE(col, 0);
    wxClientDC dc(grid);
    // Text is measured in the font the cells use; the device context's own font could give other
    // widths.
    dc.SetFont(grid->GetDefaultCellFont());
    std::ifstream products("ctpdata/products.csv");  // GBK, beside the built programs
    int widest = 0;
    wxString longest;
    for (std::string line; std::getline(products, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
        // The size check also protects the access to the fourth field on short lines.
        if (f.size() < 4 || f[3] != "1") continue;  // futures only
        const wxString name = qm::GbkToWx(f[2]) + "2509";
        if (dc.GetTextExtent(name).x > widest) {
            widest = dc.GetTextExtent(name).x;
            longest = name;
        }
    }
    // Without this an unreadable file would leave the width at 0, and the comparison below would
    // pass without checking any name.
    ASSERT_GT(widest, 0) << "no products read";
    EXPECT_GE(grid->GetColSize(col), widest + 4) << longest.utf8_str().data();
}

TEST_F(QuotPanelFixture, DeleteAfterTheConfirmationRemovesTheSelectedRowsAndIds) {
    Open();
    MainGrid* grid = panel->GetGrid();
    grid->SelectBlock(0, 0, 0, grid->GetNumberCols() - 1, false);
    // The last argument adds to the selection instead of replacing it. Rows 0 and 2 are not
    // adjacent, so removing the first moves the second up to 1; deletion has to allow for that to
    // leave cu2508.
    grid->SelectBlock(2, 0, 2, grid->GetNumberCols() - 1, true);
    auto press = [&] {
        wxKeyEvent del(wxEVT_KEY_DOWN);
        del.m_keyCode = WXK_DELETE;
        grid->GetEventHandler()->ProcessEvent(del);
    };
    // The confirmation is modal and would wait for a user. The hook has to be set before the key
    // press, because the press is handled synchronously.
    SetModalBoxHook([](wxDialog& box) { box.EndModal(wxID_NO); });
    press();
    EXPECT_EQ(Table()->GetNumberRows(), 3);
    SetModalBoxHook([](wxDialog& box) { box.EndModal(wxID_YES); });
    press();
    EXPECT_EQ(Table()->GetNumberRows(), 1);
    EXPECT_EQ(Table()->GetRowInstrument(0), "cu2508");
    // The ids leave the configuration as well as the grid.
    EXPECT_EQ(*CfgMgr::GetInstance()->GetGroupInstruments(1), std::vector<std::string>{"cu2508"});
    grid->ClearSelection();
    // The hook still answers yes, so an unchanged row count comes from the empty selection and not
    // from a refusal.
    press();  // nothing selected: nothing happens
    EXPECT_EQ(Table()->GetNumberRows(), 1);
}

TEST_F(QuotPanelFixture, OrderInstrumentChangeSelectsItsGroupAndRow) {
    Open();
    int32_t entry = 0;
    // The instrument's name travels through the shared store; the event carries only the entry
    // number this call hands back.
    PutShareData("au2508", nullptr, entry, 0, 0);
    wxCommandEvent changed(wxEVT_ORDER_INSTRUMENT_CHANGED, 8101);
    changed.SetInt(entry);
    quot->GetEventHandler()->ProcessEvent(changed);
    // au2508 is not in the shown group B, so the panel has to switch to C before it can select the
    // row.
    EXPECT_EQ(panel->GetCurrentIndex(), 1);
    std::string selected;
    panel->GetSelectedInstrument(selected);
    EXPECT_EQ(selected, "au2508");
    // The entry can be fetched once only. A failing second read shows that the panel has taken it.
    EXPECT_FALSE(GetShareData(entry, nullptr, nullptr, nullptr, 0, nullptr));
}

// The main window's notices carry the module id 8100 already: each reaches the panel once, and
// one the panel lets pass comes back up to the frame without being relayed again.
TEST_F(QuotPanelFixture, NoticesReachThePanelOnceWhateverTheirId) {
    Open();
    int reached = 0;
    int lastId = 0;
    panel->Bind(wxEVT_SUBSCRIBE_EVENTS, [&](wxCommandEvent& e) {
        ++reached;
        lastId = e.GetId();
        e.Skip();  // goes on to the panel's own handler, then up to the frame
    });
    // One id equal to the panel's module id, one different and zero. Relaying the notice again on
    // its way back up would make the count 2.
    for (int id : {kQuotModuleId, 8130, 0}) {
        SCOPED_TRACE(id);
        reached = 0;
        wxCommandEvent notice(wxEVT_SUBSCRIBE_EVENTS, id);
        quot->GetEventHandler()->ProcessEvent(notice);
        EXPECT_EQ(reached, 1);
        EXPECT_EQ(lastId, kQuotModuleId);
        // The panel sees the module id while the sender's event keeps its own, so the frame must
        // not leave its change in the original notice.
        EXPECT_EQ(notice.GetId(), id);
    }
}

TEST_F(QuotPanelFixture, ConfigChangeRebuildsTheVisibleGroups) {
    Open();
    CfgMgr* cfg = CfgMgr::GetInstance();
    cfg->AddInstrumentGroup("D", true, 9);
    // A new group goes to the end, so its index is the count less one; the 9 is its id and no
    // index.
    cfg->AddGroupInstrument(cfg->GetInstrumentGroupCount() - 1, "rb2510");
    wxCommandEvent changed(wxEVT_CFG_CHANGED);
    quot->GetEventHandler()->ProcessEvent(changed);
    ASSERT_EQ(panel->Entries().size(), 4u);
    EXPECT_EQ(panel->Entries()[3]->name, "D");
    // D is not the shown group, and no package was sent: the rebuild fills its row from the
    // service's latest quote.
    EXPECT_EQ(panel->Entries()[3]->table->GetValue(0, 1), "3100");
    EXPECT_EQ(host->buttons.size(), 4u);
    // Every group gone: no entries, no table on the grid.
    cfg->DeleteAllInstrumentGroups();
    quot->GetEventHandler()->ProcessEvent(changed);
    EXPECT_TRUE(panel->Entries().empty());
    EXPECT_EQ(panel->GetGrid()->GetTable(), nullptr);
}

TEST_F(QuotPanelFixture, GroupFilesWithoutVisibleGroupsGiveAnEmptyList) {
    // Two ways to end up with nothing to show: a file without groups, and one whose only group is
    // hidden.
    for (const char* xml : {"<InstrumentGroup id=\"0\"/>\n",
                            "<InstrumentGroup id=\"1\"><Group name=\"A\" id=\"1\" Visibility=\"0\">"
                            "<Instrument id=\"rb2510\"/></Group></InstrumentGroup>\n"}) {
        SCOPED_TRACE(xml);
        folder.reset();
        folder = std::make_unique<ProgramFolder>(xml);
        Open();
        EXPECT_TRUE(panel->Entries().empty());
        EXPECT_EQ(panel->GetGrid()->GetTable(), nullptr);
        EXPECT_TRUE(host->buttons.empty());
        Package_RtnDepthMarketData pkg = Package(Quote("rb2510", 3000, 3000));
        CQuotPanel::OnQuotPackage(8100, reinterpret_cast<char*>(&pkg));
        // With no table to update, the package still has to be taken and its copy freed.
        EXPECT_TRUE(WaitFor([] { return LiveViewPackageCopies() == 0; }));
        std::string name, selected;
        int id = 0;
        EXPECT_FALSE(panel->GetCurrentGroup(name, id));
        panel->GetSelectedInstrument(selected);
        EXPECT_EQ(selected, "");
        host->Destroy();
        host = nullptr;
        WaitFor([] { return false; }, 50);
    }
}

TEST_F(QuotPanelFixture, LayoutHostGivesTheQuoteAreaToOnePlugin) {
    Open();
    auto* layout = new ybAuiNotebook(host);
    // Answers for the quote module only and hands over the frame that already exists, so the
    // layout works with the same window the checks below look at.
    layout->SetModuleProvider([this](int id, wxWindow*& window, wxString& caption) {
        if (id != 8100) return false;
        window = quot;
        caption = "Q";
        return true;
    });
    layout->BuildDefaultLayout();
    EXPECT_EQ(layout->EmbedQuotePlugin(6, "Chart", "chart.app"), quot->GetContainer());
    EXPECT_TRUE(quot->IsPluginAttached());
    // The refused second plug-in must not disturb the first, which is removed further down by its
    // own name.
    EXPECT_EQ(layout->EmbedQuotePlugin(6, "Other", "other.app"), nullptr) << "one plug-in at a time";
    // Shows the plug-in's view first, so that the removal has to bring the quote panel back.
    quot->ShowTimeChartView();
    EXPECT_TRUE(layout->RemoveQuotePlugin(6, "chart.app"));
    EXPECT_FALSE(quot->IsPluginAttached());
    EXPECT_EQ(quot->GetShownView(), panel);
}
