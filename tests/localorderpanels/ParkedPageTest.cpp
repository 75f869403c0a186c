// The parked order page over the in-process front: local rows and the front's parked orders
// under the boxes, the commands with their boxes, the responses and the once-only conversion
// notice, the deferred query on status changes, and a page destroyed while packages are posted.
#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/radiobut.h>

#include "LocalOrderPanelsFixture.h"
#include "terminal/localorderpanels/ParkedEditDialog.h"
#include "terminal/localorderpanels/ParkedOrderPage.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/views/OrderTradeInfo.h"

using namespace lopanels;

namespace {

// The trade-information dialog: the titles it was given, in order (UTF-8).
struct TradeInfoDouble : ITradeInfoDlg {
    std::vector<std::string> titles;
    // Titles arrive in GBK and are kept as UTF-8, the form in which Count compares them.
    void AddMessage(const std::string&, const std::string& title, bool) override { titles.push_back(Utf8(qm::GbkToWx(title))); }
    void AddMessageWithKey(const std::string& m, const std::string& t, bool p, const std::string&) override
    {
        // Passed on so that a title is recorded alike whichever of the two calls delivers it.
        AddMessage(m, t, p);
    }
    static std::string Utf8(const wxString& s) { return s.ToStdString(wxConvUTF8); }
    // Counts the titles equal to the key's text in the loaded language, so the tests name keys and
    // not wording.
    int Count(const char* key) const
    {
        const std::string text = Utf8(LangText(key));
        int n = 0;
        for (const std::string& t : titles) n += t == text;
        return n;
    }
};

// Answers to the parked-order queries the data center published, counted by a subscriber of its own.
std::atomic<int> g_queryAnswers{0};
// Only the package marked last counts, so an answer spread over several packages adds one. The
// counter is atomic because the delivering thread need not be the test's.
int CountQueryAnswer(int32_t, char* package)
{
    Package_RspParkedOrderInsert* pkg = reinterpret_cast<Package_RspParkedOrderInsert*>(package);
    if (pkg->Head.BID == BID_RspQryParkedOrder && pkg->bIsLast) ++g_queryAnswers;
    return 0;
}

// Returns a status notice as raw bytes, the form HandlePackage takes. The memset leaves unused
// fields and padding at zero, and the string gets an explicit length because the bytes contain
// zeros.
std::string StatusPackage(char status)
{
    Package_RtnInstrumentStatus pkg;
    std::memset(static_cast<void*>(&pkg), 0, sizeof pkg);
    InitRtnInstrumentStatusPackage(pkg);
    std::strcpy(pkg.Record.ExchangeID, "SHFE");
    pkg.Record.InstrumentStatus = status;
    return std::string(reinterpret_cast<const char*>(&pkg), sizeof pkg);
}

// One layout serves the insert response and the query answer; bid tells them apart. A non-zero
// errorId makes it a refusal. bIsLast is set, so each package is a complete answer by itself.
std::string ParkedPackage(int bid, const char* id, char status, int errorId = 0)
{
    Package_RspParkedOrderInsert pkg;
    std::memset(static_cast<void*>(&pkg), 0, sizeof pkg);
    pkg.Head.BID = bid;
    pkg.Head.Size = sizeof pkg;
    pkg.bIsLast = 1;
    std::strcpy(pkg.Record.ParkedOrderID, id);
    std::strcpy(pkg.Record.InstrumentID, kInstrument);
    pkg.Record.Status = status;
    pkg.Record.Direction = '0';
    pkg.Record.VolumeTotalOriginal = 1;
    pkg.RspInfo.ErrorID = errorId;
    return std::string(reinterpret_cast<const char*>(&pkg), sizeof pkg);
}

// Adds to the shared window fixture a recorder for the trade-information titles and the parked
// page itself. page is null until Show has run, so ParkOnFront and RunDeferredQuery can be used
// only after it; AddParked and Stored need just the engine.
struct ParkedPage : LocalOrderWindows {
    TradeInfoDouble info;
    CQueryOrderParkedPanel* page = nullptr;

    void SetUp() override
    {
        LocalOrderWindows::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        SetTradeInfoDlg(&info);
    }
    void TearDown() override
    {
        // Tests put lambdas here that refer to their own locals. Restoring the real dialog keeps
        // anything later from calling one whose locals are gone.
        CQueryOrderParkedPanel::EditDialogRunner() = RunParkedEditDialog;
        // info dies with the fixture, so the global pointer to it is cleared first.
        SetTradeInfoDlg(nullptr);
        LocalOrderWindows::TearDown();
    }
    void Show()
    {
        ShowWindow();
        // 1603 is the container's number for the parked page; kId below is the page's own window
        // id. The assertion that follows leaves only this function, which is why callers wrap Show
        // in ASSERT_NO_FATAL_FAILURE.
        container->ShowPage(1603);
        page = dynamic_cast<CQueryOrderParkedPanel*>(container->FindWindow(CQueryOrderParkedPanel::kId));
        ASSERT_NE(nullptr, page);
    }
    // Stores a local order to buy and open one lot at 3000 and returns its id, used in the row key
    // "0,id". The tests use status 0 for paused, 1 active, 2 deleted and 3 sent. The engine is
    // changed under its mutex.
    int AddParked(int status, int sendState = 0, int autoSend = 0)
    {
        LocalParkedOrder o;
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        std::strcpy(o.req.InstrumentID, kInstrument);
        std::strcpy(o.ExchangeID, "SHFE");
        o.req.Direction = '0';
        o.req.CombOffsetFlag[0] = '0';
        o.req.CombHedgeFlag[0] = '1';
        o.req.OrderPriceType = '2';
        o.req.LimitPrice = 3000;
        o.req.VolumeTotalOriginal = 1;
        o.nStatus = status;
        o.nSendState = sendState;
        o.bAutoSend = autoSend;
        CCritSecGuard guard(engine->GetMutex());
        return engine->OrderParkedAdd(o);
    }
    // Returns a copy made under the engine's mutex, so it can be examined after the lock is
    // released and does not follow later changes.
    LocalParkedOrder Stored(int id)
    {
        CCritSecGuard guard(engine->GetMutex());
        return engine->ParkedOrders().at(id);
    }
    // A parked order kept on the front (the instrument closed so that it stays); its id.
    std::string ParkOnFront()
    {
        // Counted before the request, so the wait below looks for one more entry and a second call
        // works on top of the first order.
        const size_t before = page->ServerOrders().size();
        CThostFtdcParkedOrderField f;
        std::memset(&f, 0, sizeof f);
        std::strcpy(f.BrokerID, simfront::kBroker);
        std::strcpy(f.InvestorID, simfront::kUser);
        std::strcpy(f.InstrumentID, kInstrument);
        f.Direction = '0';
        f.CombOffsetFlag[0] = '0';
        f.CombHedgeFlag[0] = '1';
        f.OrderPriceType = '2';
        f.LimitPrice = 3000;
        f.VolumeTotalOriginal = 1;
        f.TimeCondition = '3';
        f.VolumeCondition = '1';
        f.ContingentCondition = '1';
        f.MinVolume = 1;
        EXPECT_EQ(0, proxy->ReqParkedOrderInsert(f, proxy->GetNextRequestID()));
        // The call's result covers only the sending; the order's id comes with the front's
        // response. On a timeout the empty string goes back, which callers check.
        if (!wxtest::WaitFor([&] { return page->ServerOrders().size() == before + 1; }, 10000)) return std::string();
        std::string id;
        // Takes an entry not yet marked as converted. With several of these the last in the map's
        // order wins, so a test that needs the exact id parks just one.
        for (const auto& e : page->ServerOrders())
            if (!page->GetNotices().inserts.count(e.first) || page->GetNotices().inserts.at(e.first) == 0) id = e.first;
        return id;
    }
    // Lets the deferred query go: the clock past a second, the timer's step, the answers in.
    void RunDeferredQuery()
    {
        Advance(1100);
        // Called directly instead of waiting for a real timer. The clock must have moved first, or
        // the query would stay pending.
        page->CheckDeferredQuery();
        // An empty queue means that the requests have gone out; the extra 200 ms let the posted
        // answers reach the page.
        Drive([&] { return proxy->IsQryQueueEmpty(); });
        wxtest::WaitFor([] { return false; }, 200);
    }
};

} // namespace

TEST_F(ParkedPage, LocalRowsUnderTheBoxesAndTheCommands)
{
    // One order in each state. With both boxes clear only the paused and the active one are
    // listed, hence 2 rows.
    const int paused = AddParked(0), active = AddParked(1), deleted = AddParked(2), sent = AddParked(3, 1);
    ASSERT_NO_FATAL_FAILURE(Show());
    wxExtListCtrl* list = page->GetList();
    EXPECT_EQ(2, list->GetItemCount());
    EXPECT_EQ(0, page->RowOfKey("0," + std::to_string(paused)));
    EXPECT_EQ(1, page->RowOfKey("0," + std::to_string(active)));
    Click(container->FindWindow(1622));  // sent, through the bar
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemCount() == 3; }));
    EXPECT_EQ(2, page->RowOfKey("0," + std::to_string(sent)));
    Click(container->FindWindow(1621));  // deleted
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemCount() == 4; }));
    // The deleted order comes in at row 2, ahead of the sent one, because rows follow the order of
    // adding: paused, active, deleted, sent.
    EXPECT_EQ(2, page->RowOfKey("0," + std::to_string(deleted)));
    wxtest::SaveScreenshot(frame, "ParkedPage_LocalRows");

    // Send now on the sent order, and with two rows selected only the first counts.
    Select(list, page->RowOfKey("0," + std::to_string(sent)));
    boxes.clear();
    Press(page, CQueryOrderParkedPanel::ID_SENDNOW);
    EXPECT_EQ(Box("USERLOGINDLG_INFORMATION", "PARK_DELETE_NOTACTIVE"), LastBox());
    Select(list, 0);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Press(page, CQueryOrderParkedPanel::ID_ACTIVATE);
    EXPECT_EQ(1, Stored(paused).nStatus);
    EXPECT_EQ(1, Stored(active).nStatus);
    // After activating, both orders stand at 1, which says nothing about the second row. Pausing
    // does: the first goes to 0 and the second must stay at 1.
    Press(page, CQueryOrderParkedPanel::ID_PAUSE);
    EXPECT_EQ(0, Stored(paused).nStatus);
    EXPECT_EQ(1, Stored(active).nStatus);

    // Delete marks the first selected one deleted at once; a second delete is refused.
    Select(list, 1);
    Press(page, CQueryOrderParkedPanel::ID_DELETE);
    EXPECT_EQ(2, Stored(active).nStatus);
    // The row is looked up again by its key, since the deletion may have rebuilt the list.
    const long deletedRow = page->RowOfKey("0," + std::to_string(active));
    ASSERT_GE(deletedRow, 0);
    EXPECT_EQ(LangUtf8("OIP_DELETEED"), Utf8(list->GetItemText(deletedRow, page->ColumnIndex(2))));
    Select(list, deletedRow);
    boxes.clear();
    Press(page, CQueryOrderParkedPanel::ID_DELETE);
    EXPECT_EQ(Box("USERLOGINDLG_INFORMATION", "PARK_DELETENOTEXIST"), LastBox());

    // Nothing selected.
    for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    // The boxes are cleared before each press; otherwise a command that stayed silent would pass
    // on the box of the one before.
    for (int id : {CQueryOrderParkedPanel::ID_EDIT, CQueryOrderParkedPanel::ID_DELETE, CQueryOrderParkedPanel::ID_SENDNOW}) {
        boxes.clear();
        Press(page, id);
        EXPECT_EQ(Box("SELECT_TITLE", "SELECT_NOTHING"), LastBox()) << id;
    }
}

// A deleted local order on the condition and parked pages: with 显示已删除 off its row leaves the
// list at once; with it on the row stays and shows its deleted state (it kept 激活 as its state
// and showed 已删除 as its number until the box was clicked).
TEST_F(ParkedPage, ADeletedLocalOrderLeavesTheListOrShowsItsDeletedState)
{
    struct Case {
        const char* name;
        int radio;       // the container's page
        int pageId;
        int showBox;     // the page's 显示已删除, set through the container's bar
        int barBox;      // 0: left off
        int deleteButton;
        bool parked;
    };
    // For each page the hidden case comes before the shown one, because the loop only ever
    // switches the box on: a case with barBox 0 needs it still clear.
    const Case cases[] = {
        {"condition, deleted hidden", 1600, CQueryOrderConditionPanel::kId, CQueryOrderConditionPanel::ID_SHOWDELETED, 0,
         CQueryOrderConditionPanel::ID_CANCEL, false},
        {"condition, deleted shown", 1600, CQueryOrderConditionPanel::kId, CQueryOrderConditionPanel::ID_SHOWDELETED,
         1608, CQueryOrderConditionPanel::ID_CANCEL, false},
        {"parked, deleted hidden", 1603, CQueryOrderParkedPanel::kId, CQueryOrderParkedPanel::ID_SHOWDELETED, 0,
         CQueryOrderParkedPanel::ID_DELETE, true},
        {"parked, deleted shown", 1603, CQueryOrderParkedPanel::kId, CQueryOrderParkedPanel::ID_SHOWDELETED, 1621,
         CQueryOrderParkedPanel::ID_DELETE, true},
    };
    std::vector<int> ids;
    // Added in table order before the window exists, so ids[i] belongs to cases[i] and the first
    // filling of the lists already has them.
    for (const Case& c : cases) ids.push_back(c.parked ? AddParked(1) : AddCondition(1));
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        container->ShowPage(c.radio);
        CLocalOrderPage* shown = dynamic_cast<CLocalOrderPage*>(container->FindWindow(c.pageId));
        ASSERT_NE(nullptr, shown);
        // This is the page's own box, while the click goes to the one in the container's bar. The
        // wait below is for the page's box to follow.
        wxCheckBox* box = static_cast<wxCheckBox*>(shown->FindWindow(c.showBox));
        if (c.barBox && !box->GetValue()) Click(container->FindWindow(c.barBox));
        ASSERT_TRUE(wxtest::WaitFor([&] { return box->GetValue() == (c.barBox != 0); }));
        const std::string key = "0," + std::to_string(ids[i]);
        ASSERT_TRUE(wxtest::WaitFor([&] { return shown->RowOfKey(key) >= 0; }));
        wxExtListCtrl* list = shown->GetList();
        Select(list, shown->RowOfKey(key));
        boxes.clear();
        Press(shown, c.deleteButton);
        EXPECT_EQ(std::vector<std::string>{}, boxes);
        // Condition and parked orders are stored separately, and the base's Stored has to be
        // qualified because the fixture's own hides it. Both use 2 for deleted.
        EXPECT_EQ(2, c.parked ? Stored(ids[i]).nStatus : LocalOrderWindows::Stored(ids[i]).nStatus);
        const long row = shown->RowOfKey(key);
        if (!c.barBox) {
            EXPECT_EQ(-1, row);
            for (long r = 0; r < list->GetItemCount(); ++r)
                EXPECT_NE(LangUtf8("OIP_DELETEED"), Utf8(list->GetItemText(r, 0))) << r;
            continue;
        }
        ASSERT_GE(row, 0);
        const int statusCol = shown->ColumnIndex(2);
        // Above 0, not merely found: the two checks below want the deleted text in the status
        // column and not in column 0, so these must be different columns.
        ASSERT_GT(statusCol, 0);
        EXPECT_EQ(LangUtf8("OIP_DELETEED"), Utf8(list->GetItemText(row, statusCol)));
        EXPECT_NE(LangUtf8("OIP_DELETEED"), Utf8(list->GetItemText(row, 0)));
        wxtest::Settle(frame);
        wxtest::SaveScreenshot(frame, std::string("LocalOrderPages_DeletedRow_") + (c.parked ? "Parked" : "Condition"));
    }
}

TEST_F(ParkedPage, SendNowSendsAnActiveOrderOnce)
{
    // Both orders have status 1 and differ only in nSendState, so that field alone must decide the
    // refusal.
    const int id = AddParked(1);
    // Active still, but already sent once: refused after the confirmation, nothing sent.
    const int sentOnce = AddParked(1, 1);
    ASSERT_NO_FATAL_FAILURE(Show());
    Select(page->GetList(), page->RowOfKey("0," + std::to_string(sentOnce)));
    boxes.clear();
    Press(page, CQueryOrderParkedPanel::ID_SENDNOW);
    EXPECT_EQ(Box("USERLOGINDLG_INFORMATION", "PARK_DELETE_NOTACTIVE"), LastBox());
    EXPECT_EQ(1, Stored(sentOnce).nStatus);
    Select(page->GetList(), page->RowOfKey("0," + std::to_string(id)));
    boxes.clear();
    Press(page, CQueryOrderParkedPanel::ID_SENDNOW);
    // The confirmation being the last box also shows that no refusal followed it. Sending then
    // moves the status from 1 to 3 and the send state from 0 to 1.
    EXPECT_EQ(Box("OIP_ORDERCONF", "PARK_DONOW_LOCALINSERT"), LastBox());
    EXPECT_EQ(3, Stored(id).nStatus);
    EXPECT_EQ(1, Stored(id).nSendState);
    // The engine's notice reloads the page: the sent order leaves the list with the box clear.
    EXPECT_TRUE(wxtest::WaitFor([&] { return page->GetList()->GetItemCount() == 1; }));
}

TEST_F(ParkedPage, EditStoresOnlyAWaitingOrdersEditedFields)
{
    const int id = AddParked(1);
    ASSERT_NO_FATAL_FAILURE(Show());
    Select(page->GetList(), 0);
    int runs = 0;
    // Takes the place of the modal dialog, which would block the test: it edits the record it is
    // handed and returns the user's answer.
    CQueryOrderParkedPanel::EditDialogRunner() = [&](wxWindow*, double tick, LocalParkedOrder& o) {
        ++runs;
        EXPECT_EQ(1.0, tick);
        o.req.LimitPrice = 3010;
        o.bAutoSend = 1;
        o.nStatus = 0;  // fields the dialog does not edit stay as stored
        return static_cast<int>(wxID_OK);
    };
    Press(page, CQueryOrderParkedPanel::ID_EDIT);
    EXPECT_EQ(1, runs);
    EXPECT_EQ(3010, Stored(id).req.LimitPrice);
    EXPECT_EQ(1, Stored(id).bAutoSend);
    EXPECT_EQ(1, Stored(id).nStatus);
    EXPECT_NE(wxString::npos, page->GetList()->GetItemText(0, page->ColumnIndex(8)).find("3010"));

    // The engine sends the order while the dialog is open: the edit is refused, the record kept.
    CQueryOrderParkedPanel::EditDialogRunner() = [&](wxWindow*, double, LocalParkedOrder& o) {
        {
            // The block ends before the runner returns, so the mutex is held just for the engine
            // call and is free when the page stores the answer.
            CCritSecGuard guard(engine->GetMutex());
            engine->OrderParkedRunNow(id);
        }
        o.req.LimitPrice = 2990;
        return static_cast<int>(wxID_OK);
    };
    boxes.clear();
    Press(page, CQueryOrderParkedPanel::ID_EDIT);
    EXPECT_EQ(Box("PARKED_ERROR_TITLE", "PARKED_ERROR_MESSAGE"), LastBox());
    // 3010 is left from the first edit. The 2990 is dropped because the status went from 1 to 3
    // between opening the dialog and storing its result.
    EXPECT_EQ(3010, Stored(id).req.LimitPrice);
    EXPECT_EQ(3, Stored(id).nStatus);
}

TEST_F(ParkedPage, ServerRowsTheirRemovalAndTheOnceOnlyConversionNotice)
{
    // Status '6' keeps the instrument closed, so the order stays parked on the front until '2'
    // opens it further down.
    ASSERT_TRUE(front.SetInstrumentStatus(kInstrument, '6'));
    const int local = AddParked(1);
    ASSERT_NO_FATAL_FAILURE(Show());
    const std::string first = ParkOnFront();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(1, info.Count("OIP_SENDPARKORDER"));
    // Local orders come first, so the front's order follows at row 1. The key's first part tells
    // the kinds apart: 0 for local, 1 for the front's.
    EXPECT_EQ(1, page->RowOfKey("1," + first));
    // A server row: edit does nothing, the local-only buttons go off; a local row turns them on.
    int runs = 0;
    // The comma expression counts the run and then returns 0, so a dialog opened by mistake shows
    // up in runs.
    CQueryOrderParkedPanel::EditDialogRunner() = [&](wxWindow*, double, LocalParkedOrder&) { return ++runs, 0; };
    ClickRow(page->GetList(), 1);
    EXPECT_TRUE(wxtest::WaitFor([&] { return !page->FindWindow(CQueryOrderParkedPanel::ID_EDIT)->IsEnabled(); }));
    for (int id : {2103, 2104, 2105}) EXPECT_FALSE(page->FindWindow(id)->IsEnabled()) << id;
    boxes.clear();
    // The command itself has to pass over a server row, not only its button: no dialog and no box.
    Press(page, CQueryOrderParkedPanel::ID_EDIT);
    EXPECT_EQ(0, runs);
    EXPECT_TRUE(boxes.empty());
    ClickRow(page->GetList(), 0);
    EXPECT_TRUE(wxtest::WaitFor([&] { return page->FindWindow(CQueryOrderParkedPanel::ID_EDIT)->IsEnabled(); }));
    wxtest::SaveScreenshot(frame, "ParkedPage_ServerRow");

    // Another terminal's order known from a query answer: listed, never reported as converted.
    page->HandlePackage(ParkedPackage(BID_RspQryParkedOrder, "       99999", '2'));
    // Status '2' counts as sent, so the row appears only with the sent box on. Its key keeps the
    // id's leading blanks.
    Click(container->FindWindow(1622));
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->RowOfKey("1,       99999") >= 0; }));

    // The front opens the instrument: the parked order goes in; the deferred query reports it once.
    ASSERT_TRUE(front.SetInstrumentStatus(kInstrument, '2'));
    // A status change only marks a query as wanted; it goes out after a quiet second, which
    // RunDeferredQuery supplies.
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->QueryPending(); }));
    RunDeferredQuery();
    EXPECT_TRUE(wxtest::WaitFor([&] { return info.Count("OIP_CHGPARKORDER") == 1; })) << info.titles.size();
    EXPECT_EQ('2', page->ServerOrders().at(first).Record.Status);
    // 1 marks the conversion as reported. The next answer brings the same status '2' again and
    // must add no second title.
    EXPECT_EQ(1, page->GetNotices().inserts.at(first));
    // Asks at once, without the delay, to get the already reported order a second time.
    page->QueryServerParkedOrders();
    Drive([&] { return proxy->IsQryQueueEmpty(); });
    wxtest::WaitFor([] { return false; }, 300);
    EXPECT_EQ(1, info.Count("OIP_CHGPARKORDER"));
    // The order from the other terminal has a row but no entry among the notices, so there is
    // nothing to report for it.
    EXPECT_EQ(0, page->GetNotices().inserts.count("       99999"));
    (void)local;
}

// A page closed with nothing to report still makes the user's folder; no failure is shown.
TEST_F(ParkedPage, ClosingWithNoNoticesMakesTheUserFolder)
{
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_TRUE(page->GetNotices().Empty());
    const std::string folder = root + "/userdata";
    // Removed while the page is still open, so it can come back only through the closing.
    std::system(("rm -rf '" + folder + "'").c_str());
    frame->Destroy();
    // Cleared so that the fixture does not use the destroyed frame again in its tear-down.
    frame = nullptr;
    ASSERT_TRUE(wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }));
    struct stat st;
    ASSERT_EQ(0, stat(folder.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // With nothing to record, the folder is made but no notice file is written into it.
    EXPECT_FALSE(wxFileExists(folder + "/" + simfront::kUser + ".pks"));
    EXPECT_TRUE(boxes.empty()) << LastBox();
}

// The day settles while the page is open: the old day's sent server row goes, the new day's rows
// are asked for; the waiting local order stays.
TEST_F(ParkedPage, NewTradingDayDropsTheOldDaysServerRows)
{
    ASSERT_TRUE(front.SetInstrumentStatus(kInstrument, '6'));
    const int local = AddParked(1);
    ASSERT_NO_FATAL_FAILURE(Show());
    const std::string parked = ParkOnFront();
    ASSERT_FALSE(parked.empty());
    // The instrument opens: the parked order goes in and is listed as sent.
    ASSERT_TRUE(front.SetInstrumentStatus(kInstrument, '2'));
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->QueryPending(); }));
    RunDeferredQuery();
    ASSERT_EQ('2', page->ServerOrders().at(parked).Record.Status);
    // Read before the settlement, because the wait below compares against it.
    const std::string oldDay = proxy->GetTradingDay();
    ASSERT_TRUE(front.Settle());
    // Proxy and engine each hold a trading day, so both must have left the old one before the
    // results are checked.
    ASSERT_TRUE(Drive([&] { return proxy->GetTradingDay() != oldDay && engine->GetTradingDay() != std::atoi(oldDay.c_str()); }));
    EXPECT_TRUE(Drive([&] { return page->ServerOrders().empty() && proxy->IsQryQueueEmpty(); }));
    EXPECT_EQ(-1, page->RowOfKey("1," + parked));
    EXPECT_EQ(1, Stored(local).nStatus);
    // The local order is carried over: it keeps status 1 and its trading day is moved to the new
    // one.
    EXPECT_EQ(std::atoi(proxy->GetTradingDay().c_str()), Stored(local).nTradingDay);
}

TEST_F(ParkedPage, DeleteAllRemovesEveryServerRowShown)
{
    ASSERT_TRUE(front.SetInstrumentStatus(kInstrument, '6'));
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_FALSE(ParkOnFront().empty());
    ASSERT_FALSE(ParkOnFront().empty());
    const int local = AddParked(1);
    // The local order went straight into the engine, so the reload brings in its row: two from the
    // front and one local make 3.
    page->ReloadFromBoxes();
    ASSERT_EQ(3, page->GetList()->GetItemCount());
    boxes.clear();
    Press(page, CQueryOrderParkedPanel::ID_DELETEALL);
    EXPECT_EQ(Box("OIP_QUILLMARSH", "PARK_DELETE_ALL_ORDER"), LastBox());
    EXPECT_EQ(2, Stored(local).nStatus);
    // The local order is marked deleted at once, but the server rows go only when the front has
    // answered each removal, so this has to wait.
    EXPECT_TRUE(wxtest::WaitFor([&] { return page->ServerOrders().empty(); }, 10000));
    EXPECT_EQ(2, info.Count("PARK_DELETE_OK"));
    // The local order still exists with status 2; its row is missing because the box for deleted
    // orders is clear.
    EXPECT_EQ(0, page->GetList()->GetItemCount());

    // Only deleted local orders left: still asked, then nothing sent or changed.
    boxes.clear();
    info.titles.clear();
    Press(page, CQueryOrderParkedPanel::ID_DELETEALL);
    EXPECT_EQ(Box("OIP_QUILLMARSH", "PARK_DELETE_ALL_ORDER"), LastBox());
    wxtest::WaitFor([] { return false; }, 300);
    EXPECT_TRUE(info.titles.empty());
}

TEST_F(ParkedPage, ResponsesRebuildWithoutSentAndDeletedEntries)
{
    AddParked(1);
    AddParked(2);
    AddParked(3, 1);
    ASSERT_NO_FATAL_FAILURE(Show());
    Click(container->FindWindow(1621));
    Click(container->FindWindow(1622));
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->GetList()->GetItemCount() == 3; }));
    // A refused insert: reported with the response's id, no row added, the list as it was.
    page->HandlePackage(ParkedPackage(BID_RspParkedOrderInsert, "          41", '1', 31));
    EXPECT_EQ(1, info.Count("OIP_SENDPARKORDERFAIL"));
    EXPECT_EQ(3, page->GetList()->GetItemCount());
    EXPECT_TRUE(page->ServerOrders().empty());
    // A stored one: the list shows neither sent nor deleted entries whatever the boxes say.
    page->HandlePackage(ParkedPackage(BID_RspParkedOrderInsert, "          42", '1'));
    // The active local order and the new server row 42 make 2; the deleted and the sent order are
    // left out although both boxes are on.
    EXPECT_EQ(2, page->GetList()->GetItemCount());
    page->ReloadFromBoxes();
    // Loading by the boxes brings those two back: three local rows and one from the front.
    EXPECT_EQ(4, page->GetList()->GetItemCount());
    // Packages of the wrong size or for unknown ids change nothing.
    std::string bad = ParkedPackage(BID_RspParkedOrderInsert, "43", '1');
    // The length no longer matches the package, so it must be dropped before its record is used;
    // otherwise order 43 would be stored.
    bad.resize(400);
    page->HandlePackage(bad);
    Package_RspRemoveParkedOrder remove;
    std::memset(static_cast<void*>(&remove), 0, sizeof remove);
    remove.Head.BID = BID_RspRemoveParkedOrder;
    remove.Head.Size = sizeof remove;
    std::strcpy(remove.Record.ParkedOrderID, "unknown");
    page->HandlePackage(std::string(reinterpret_cast<const char*>(&remove), sizeof remove));
    // Still order 42 alone: 43 was not added, and removing an unknown id took nothing away.
    EXPECT_EQ(1u, page->ServerOrders().size());
}

TEST_F(ParkedPage, StatusChangesWithinASecondGiveOneQuery)
{
    ASSERT_NO_FATAL_FAILURE(Show());
    // A second subscription under an id of its own lets the test count the published answers
    // independently of the page.
    proxy->SubscribeBusinessData(BID_RspQryParkedOrder, 8138, &CountQueryAnswer, false);
    Drive([&] { return proxy->IsQryQueueEmpty(); });
    wxtest::WaitFor([] { return false; }, 300);
    // Showing the page may have caused queries too. They are drained first, so the count covers
    // only what the status changes cause.
    g_queryAnswers = 0;
    // Closed: nothing.
    page->HandlePackage(StatusPackage('6'));
    EXPECT_FALSE(page->QueryPending());
    // The changes come at 0, 150 and 300 ms, and the loop ends at 450. Adding 800 gives 1250 ms
    // since the first change but 950 since the last, so a query still pending there shows that
    // each change restarts the second.
    for (char status : {'2', '3', '2'}) {
        page->HandlePackage(StatusPackage(status));
        clock.Advance(150);
    }
    EXPECT_TRUE(page->QueryPending());
    clock.Advance(800);  // 950 ms after the last change: not yet
    page->CheckDeferredQuery();
    EXPECT_TRUE(page->QueryPending());
    RunDeferredQuery();
    EXPECT_FALSE(page->QueryPending());
    EXPECT_TRUE(wxtest::WaitFor([&] { return g_queryAnswers == 1; }));
    // With nothing pending any more, another step must not send a second query.
    page->CheckDeferredQuery();
    Drive([&] { return proxy->IsQryQueueEmpty(); });
    wxtest::WaitFor([] { return false; }, 300);
    EXPECT_EQ(1, g_queryAnswers.load());
    // Ends the test's own subscription, so answers in later tests do not reach the counter.
    proxy->UnSubscribeBusinessData(BID_RspQryParkedOrder, 8138);
}

TEST_F(ParkedPage, DestroyedWhilePackagesArePostedReceivesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Show());
    // Each post carries a copy; those still queued when the page goes are freed with its queue.
    const std::string pkg = StatusPackage('2');
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        std::string copy = pkg;
        while (!stop) {
            // The page is named by its id and not by a pointer, so the thread can go on calling
            // after the window is gone.
            CQueryOrderParkedPanel::OnPackage(CQueryOrderParkedPanel::kId, &copy[0]);
            ++posted;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // More than 200 posts before the page goes make it likely that some are still queued at that
    // moment.
    ASSERT_TRUE(wxtest::WaitFor([&] { return posted > 200; }));
    container->Destroy();
    container = nullptr;
    wxtest::WaitFor([] { return false; }, 100);
    const int after = posted;
    // Another 200 posts must go through with the page gone, which covers calls that find no
    // window.
    EXPECT_TRUE(wxtest::WaitFor([&] { return posted > after + 200; }));
    stop = true;
    // The thread uses locals of this test by reference, so it must have ended before they do; stop
    // is set first, or join would wait forever.
    poster.join();
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(CQueryOrderParkedPanel::kId));
    wxtest::WaitFor([] { return false; }, 200);
}

namespace {

// The parked edit dialog shown (not modal) over a record: buy open 1 lot at 3000, hedge '3'.
struct ParkedEditDialog : LocalOrderWindows {
    // Destroyed in TearDown if still set. A test that destroys a dialog itself sets this to null,
    // so that it is not destroyed twice.
    CEditOrderParkedDailog* dialog = nullptr;
    bool simulateMarket = false;

    void SetUp() override
    {
        LocalOrderWindows::SetUp();
        // The switch is global and the tests change it, so its value is kept here and put back in
        // TearDown.
        simulateMarket = PlatformCfg::UIOT_CMD_SIMULATEMARKET;
    }
    void TearDown() override
    {
        PlatformCfg::UIOT_CMD_SIMULATEMARKET = simulateMarket;
        if (dialog) dialog->Destroy();
        dialog = nullptr;
        LocalOrderWindows::TearDown();
    }
    // The record is filled after the constructor and before Show, because the dialog takes its
    // field values from m_Order. QMID 6, the order reference and the request id are there for the
    // tests to find again.
    void Open(const char* instrument, int autoSend = 0)
    {
        dialog = new CEditOrderParkedDailog(nullptr, "edit", wxSize(310, 250), "dialog");
        LocalParkedOrder& o = dialog->m_Order;
        o.QMID = 6;
        o.nStatus = 1;
        o.bAutoSend = autoSend;
        std::strcpy(o.req.InstrumentID, instrument);
        std::strcpy(o.req.OrderRef, "        1234");
        o.req.RequestID = 88;
        o.req.Direction = '0';
        o.req.CombOffsetFlag[0] = '0';
        o.req.CombHedgeFlag[0] = '3';
        o.req.OrderPriceType = '2';
        o.req.LimitPrice = 3000;
        o.req.VolumeTotalOriginal = 1;
        dialog->m_PriceTick = 1;
        dialog->Show();
        wxtest::Settle(dialog);
    }
    // The return code is set to 0 first, so afterwards 0 means refused and wxID_OK accepted. The
    // click is handled before ProcessEvent returns, so the boxes handed back are those of this
    // press.
    std::vector<std::string> PressOK()
    {
        boxes.clear();
        dialog->SetReturnCode(0);
        wxCommandEvent click(wxEVT_BUTTON, CEditOrderDialogFrame::ID_OK);
        dialog->FindWindow(CEditOrderDialogFrame::ID_OK)->GetEventHandler()->ProcessEvent(click);
        return boxes;
    }
    // The zeroed record gives 0 for a contract whose quote has not come, and the wait for quotes
    // relies on that.
    double UpperLimit(const char* instrument)
    {
        PlatformStru_DepthMarketData q;
        std::memset(static_cast<void*>(&q), 0, sizeof q);
        proxy->GetQuotInfo(instrument, q);
        return q.UpperLimitPrice;
    }
};

} // namespace

TEST_F(ParkedEditDialog, MarketWordByTheSwitchAndTheExchange)
{
    // SHFE and CZCE contracts with their quotes.
    for (const char* id : {kInstrument, "SR509"}) {
        // Converting the market word needs the limit prices, so the quotes are asked for and
        // awaited before a dialog opens.
        CThostFtdcQryDepthMarketDataField q{};
        std::strcpy(q.InstrumentID, id);
        proxy->ReqQryDepthMarketData(q, proxy->GetNextRequestID());
    }
    ASSERT_TRUE(Drive([&] { return UpperLimit(kInstrument) > 0 && UpperLimit("SR509") > 0; }));
    // Only the SHFE contract with the switch on becomes type '2' at the upper limit, the record
    // being a buy. With the switch off, or for the CZCE contract, the type is '1' and the price 0.
    const struct {
        const char* instrument;
        bool simulate;
        char priceType;
        bool atUpperLimit;
    } cases[] = {
        {kInstrument, true, '2', true},
        {kInstrument, false, '1', false},
        {"SR509", true, '1', false},
    };
    for (const auto& c : cases) {
        PlatformCfg::UIOT_CMD_SIMULATEMARKET = c.simulate;
        Open(c.instrument);
        dialog->InputPanel()->SetPriceText(LangText("OLS_MARKET"));
        EXPECT_TRUE(PressOK().empty()) << c.instrument << c.simulate;
        EXPECT_EQ(wxID_OK, dialog->GetReturnCode());
        const PlatformStru_InputOrder& r = dialog->m_Order.req;
        EXPECT_EQ(c.priceType, r.OrderPriceType) << c.instrument << c.simulate;
        // Open had set 3000, so the price must have been replaced in every case, by the limit or
        // by 0.
        EXPECT_EQ(c.atUpperLimit ? UpperLimit(c.instrument) : 0.0, r.LimitPrice) << c.instrument << c.simulate;
        // What identifies the order, and its hedge flag, stay.
        EXPECT_STREQ("        1234", r.OrderRef);
        EXPECT_EQ(88, r.RequestID);
        EXPECT_EQ('3', r.CombHedgeFlag[0]);
        dialog->Destroy();
        dialog = nullptr;
    }
    // Destroy leaves the deletion to the event loop, which runs here so that the dialogs are
    // really gone.
    wxtest::WaitFor([] { return false; }, 100);
}

TEST_F(ParkedEditDialog, RefusalsComeBeforeTheConversion)
{
    PlatformStru_DepthMarketData q;
    PlatformCfg::UIOT_CMD_SIMULATEMARKET = true;
    // Volume 0 with the market word: the volume's refusal, nothing converted.
    Open(kInstrument);
    dialog->InputPanel()->SetPriceText(LangText("OLS_MARKET"));
    dialog->InputPanel()->SetVolume(0);
    // A single box shows that checking stops at the volume, and the price of 3000 below that the
    // conversion had not begun.
    EXPECT_EQ(std::vector<std::string>{Box("OIP_ERROR", "OIP_QTYBIGZERO")}, PressOK());
    EXPECT_EQ(0, dialog->GetReturnCode());
    EXPECT_EQ(3000, dialog->m_Order.req.LimitPrice);
    // A price off the tick.
    dialog->InputPanel()->SetVolume(1);
    // With a tick of 1, 3000.5 falls between two valid prices. The volume is back at 1, since its
    // refusal would come first.
    dialog->InputPanel()->SetPriceText("3000.5");
    EXPECT_EQ(std::vector<std::string>{Box("OIP_ERROR", "CHECKSUM_PRICE_NORMAL")}, PressOK());
    dialog->Destroy();
    dialog = nullptr;
    // A contract without a quote has no limit prices to convert at: refused, not stored at 0.
    ASSERT_NE(0, proxy->GetQuotInfo("zz0000", q));
    Open("zz0000");
    dialog->InputPanel()->SetPriceText(LangText("OLS_MARKET"));
    // Without this refusal the order would be stored at the 0 of the empty quote.
    EXPECT_EQ(std::vector<std::string>{Box("OIP_ERROR", "PARK_NOLIMITPRICE")}, PressOK());
    EXPECT_EQ(0, dialog->GetReturnCode());
}

TEST_F(ParkedEditDialog, SendModeAndNewPrice)
{
    Open(kInstrument);
    EXPECT_TRUE(static_cast<wxRadioButton*>(dialog->FindWindow(CEditOrderParkedDailog::ID_MANUAL))->GetValue());
    // The record's hedge flag '3' has to show as the hedge text, although the input panel is one
    // that order entry uses too.
    EXPECT_EQ(LangUtf8("OLS_HEDGE"), Utf8(dialog->InputPanel()->FindWindow(ID_OIP_HEDGE_LABEL)->GetLabel()));
    EXPECT_FALSE(dialog->InputPanel()->FindWindow(ID_OIP_CONTRACT)->IsEnabled());
    const wxString title = dialog->GetTitle();
    // The title ends with the order's QMID, which Open sets to 6.
    EXPECT_TRUE(title.EndsWith("6")) << title;
    wxtest::SaveScreenshot(dialog, "ParkedEditDialog");
    // SetValue sends no event, so the send mode has to be read from the radios when OK is pressed.
    static_cast<wxRadioButton*>(dialog->FindWindow(CEditOrderParkedDailog::ID_AUTO))->SetValue(true);
    dialog->InputPanel()->SetPriceText("3012");
    EXPECT_TRUE(PressOK().empty());
    EXPECT_EQ(1, dialog->m_Order.bAutoSend);
    EXPECT_EQ(3012, dialog->m_Order.req.LimitPrice);
    EXPECT_EQ('2', dialog->m_Order.req.OrderPriceType);
    dialog->Destroy();
    dialog = nullptr;
    // Automatic stays automatic, and back to manual.
    Open(kInstrument, 1);
    EXPECT_TRUE(static_cast<wxRadioButton*>(dialog->FindWindow(CEditOrderParkedDailog::ID_AUTO))->GetValue());
    // Setting one radio clears the other of its group, so OK finds manual chosen and stores 0.
    static_cast<wxRadioButton*>(dialog->FindWindow(CEditOrderParkedDailog::ID_MANUAL))->SetValue(true);
    EXPECT_TRUE(PressOK().empty());
    EXPECT_EQ(0, dialog->m_Order.bAutoSend);
}

TEST_F(ParkedEditDialog, KeysWalkTheOrderFieldsAndButtonsAndReachTheFields)
{
    Open(kInstrument);
    const std::vector<int>& order = dialog->FocusOrder();
    ASSERT_GE(order.size(), 6u);
    // OK and Cancel take the last two places, so the third from the end is the last input field;
    // with 8 entries that is index 5.
    const int lastField = order[order.size() - 3];
    // The send radios are no stop of the walk: the fields, then OK and Cancel.
    EXPECT_EQ(std::vector<int>({CEditOrderDialogFrame::ID_OK, CEditOrderDialogFrame::ID_CANCEL}),
              std::vector<int>(order.end() - 2, order.end()));
    EXPECT_EQ(ID_OIP_DIRECTION, order.front());
    // The focus may sit in an inner window of a combined control, so this climbs the parents to
    // the first id that is in the walk or is one of the radios. It gives 0 if there is none below
    // the dialog.
    auto focusedId = [&] {
        for (wxWindow* f = wxWindow::FindFocus(); f && f != dialog; f = f->GetParent())
            if (std::find(order.begin(), order.end(), f->GetId()) != order.end() ||
                f->GetId() == CEditOrderParkedDailog::ID_MANUAL || f->GetId() == CEditOrderParkedDailog::ID_AUTO)
                return f->GetId();
        return 0;
    };
    // Hands the key to the dialog as wxEVT_CHAR_HOOK, the event wx sends before the focused
    // control gets the key. Handling is finished on return, but a focus change may show later.
    auto press = [&](int code, bool shift = false) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = code;
        key.m_shiftDown = shift;
        key.SetEventObject(wxWindow::FindFocus());
        dialog->GetEventHandler()->ProcessEvent(key);
    };
    // Covers both ends of the walk: Tab on Cancel wraps to the direction and Shift+Tab goes back,
    // while Enter on Cancel moves nothing.
    const struct {
        int from;
        int key;
        bool shift;
        int to;
    } cases[] = {
        {lastField, WXK_TAB, false, CEditOrderDialogFrame::ID_OK},
        {CEditOrderDialogFrame::ID_OK, WXK_TAB, true, lastField},
        {CEditOrderDialogFrame::ID_CANCEL, WXK_TAB, false, ID_OIP_DIRECTION},
        {ID_OIP_DIRECTION, WXK_TAB, true, CEditOrderDialogFrame::ID_CANCEL},
        {CEditOrderDialogFrame::ID_CANCEL, WXK_RETURN, false, CEditOrderDialogFrame::ID_CANCEL},
        // A radio is not in the walk: the key does nothing there.
        {CEditOrderParkedDailog::ID_AUTO, WXK_TAB, false, CEditOrderParkedDailog::ID_AUTO},
    };
    for (const auto& c : cases) {
        dialog->FindWindow(c.from)->SetFocus();
        // Focus can arrive some time after SetFocus, and a key sent too early would be judged from
        // the field before.
        ASSERT_TRUE(wxtest::WaitFor([&] { return focusedId() == c.from; }, 1000)) << c.from;
        press(c.key, c.shift);
        wxtest::WaitFor([&] { return focusedId() == c.to; }, 1000);
        EXPECT_EQ(c.to, focusedId()) << "key " << c.key << " from " << c.from;
    }
    // The order settings' direction keys and the price steps reach the input panel.
    const OrderCfg* cfg = CfgMgr::GetInstance() ? CfgMgr::GetInstance()->GetOrderCfg() : nullptr;
    ASSERT_TRUE(cfg);
    dialog->FindWindow(ID_OIP_DIRECTION)->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return focusedId() == ID_OIP_DIRECTION; }, 1000));
    // The cast keeps a character above 127 from turning into a negative key code. Sell comes first
    // because the record starts as a buy, so each key has a change to make.
    press(static_cast<unsigned char>(cfg->SellHotKey.value));
    EXPECT_FALSE(dialog->InputPanel()->IsBuy());
    press(static_cast<unsigned char>(cfg->BuyHotKey.value));
    EXPECT_TRUE(dialog->InputPanel()->IsBuy());
    dialog->FindWindow(ID_OIP_PRICE)->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return focusedId() == ID_OIP_PRICE; }, 1000));
    // Right raises the price by one tick, from 3000 to 3001.
    press(WXK_RIGHT);
    PlatformStru_DepthMarketData q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    proxy->GetQuotInfo(kInstrument, q);
    EXPECT_TRUE(PressOK().empty());
    // The dialog holds the price within the day's limits, so the expected value goes through the
    // same helper: 3001 if it lies inside the band, else the nearer limit.
    EXPECT_EQ(LimitPriceToBand(3001, q.UpperLimitPrice, q.LowerLimitPrice), dialog->m_Order.req.LimitPrice);
    EXPECT_EQ('0', dialog->m_Order.req.Direction);
}
