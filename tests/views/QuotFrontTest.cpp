// The main road of the quotation window against the in-process simulated front: the account
// logs in, the shipped groups stand as buttons, quotes stream into their rows with the tick's
// decimals and the up/down colours, a group switch changes what the front sends, a click on
// BidPrice1 orders and Delete removes rows after the confirmation.
#include <gtest/gtest.h>

#include <regex>

#include <wx/button.h>
#include <wx/uiaction.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/MainGrid.h"
#include "terminal/views/QuotCellTexts.h"
#include "terminal/views/QuotFrame.h"
#include "terminal/views/QuotPanel.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"
#include "tests/datacenter/SimFrontFixture.h"
#include "tests/views/QuotTestSupport.h"

using namespace quottest;

namespace {

class QuotFront : public simfront::SimFrontFixture {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display";
        MakeProgramFolder("qm_quotfront");
        LoadConfigIn(root);
        LogIn("ctpdata", [](CServiceProxy&) {});
        ASSERT_EQ(proxy->ReqSettlementInfoConfirm(), 0);
        proxy->NotifyInitQryStart();
        CThostFtdcQryInstrumentField qi{};
        ASSERT_EQ(proxy->ReqQryInstrument(qi, 1), 0);
        PlatformStru_InstrumentInfo info;
        ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && proxy->GetInstrumentInfo("bc2507", info) == 0; }));
        proxy->NotifyInitQrySucc();
        CPlatformSvrMgr::GetInstance()->ChooseDefaultSvr();
        ASSERT_EQ(QuotService(), proxy);
        front.SetQuoteRate(20);
    }
    void TearDown() override {
        if (host) {
            host->Destroy();
            WaitFor([] { return false; }, 50);
        }
        SetModalBoxHook(nullptr);
        SimFrontFixture::TearDown();
        CfgMgr::DestroyInstance();
    }
    QuotGridTable* Table() { return dynamic_cast<QuotGridTable*>(panel->GetGrid()->GetTable()); }
    // The screen point in the middle of a cell.
    wxPoint CellCentre(int row, int col) {
        MainGrid* grid = panel->GetGrid();
        const wxRect r = grid->CellToRect(row, col);
        int x = 0, y = 0;
        grid->CalcScrolledPosition(r.x + r.width / 2, r.y + r.height / 2, &x, &y);
        return grid->GetGridWindow()->ClientToScreen(wxPoint(x, y));
    }
    void ClickAt(const wxPoint& screen) {
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        WaitFor([] { return false; }, 50);
        sim.MouseClick();
    }
    // Pixels of the cell's text in the window picture: how many are pure red and pure green.
    std::pair<int, int> RedGreen(const wxImage& img, int row, int col) {
        MainGrid* grid = panel->GetGrid();
        const wxRect r = grid->CellToRect(row, col);
        const wxPoint origin = grid->GetGridWindow()->ClientToScreen(wxPoint(0, 0)) - host->ClientToScreen(wxPoint(0, 0));
        int red = 0, green = 0;
        for (int y = r.y; y < r.GetBottom(); ++y)
            for (int x = r.x; x < r.GetRight(); ++x) {
                const int px = origin.x + x, py = origin.y + y;
                if (px < 0 || py < 0 || px >= img.GetWidth() || py >= img.GetHeight()) continue;
                const int R = img.GetRed(px, py), G = img.GetGreen(px, py), B = img.GetBlue(px, py);
                red += R > 200 && G < 60 && B < 60;
                green += G > 200 && R < 60 && B < 60;
            }
        return {red, green};
    }

    HostFrame* host = nullptr;
    CQuotPanel* panel = nullptr;
    CQuotFrame* quot = nullptr;
};

}  // namespace

TEST_F(QuotFront, QuotesStreamIntoTheShippedGroupsAndTheWindowOrdersAndEdits) {
    host = new HostFrame;
    host->SetSize(1200, 500);
    quot = new CQuotFrame(host);
    panel = quot->GetQuotPanel();
    host->Show();
    host->Raise();
    Settle(host);

    // The visible groups as buttons, the first one painted 214, 48, 18.
    ASSERT_EQ(host->buttons.size(), 6u);
    EXPECT_EQ(host->buttons[0]->GetLabel(), wxString::FromUTF8("上期所合约"));
    EXPECT_EQ(host->buttons[0]->GetBackgroundColour(), wxColour(214, 48, 18));
    const wxImage button = Grab(host->buttons[0]);
    ASSERT_TRUE(button.IsOk());
    int painted = 0;
    for (int x = 0; x < button.GetWidth(); ++x)
        painted += button.GetRed(x, 2) == 214 && button.GetGreen(x, 2) == 48 && button.GetBlue(x, 2) == 18;
    EXPECT_GT(painted, button.GetWidth() / 2);
    SaveScreenshot(host->GetToolBar(), "QuotFrontToolbar");

    // Quotes arrive; every row shows its instrument's quote with the tick's decimals.
    ASSERT_EQ(Table()->GetRowInstrument(4), "au2508");
    ASSERT_TRUE(WaitFor([&] {
        for (int r = 0; r < Table()->GetNumberRows(); ++r)
            if (Table()->GetValue(r, 1) == "-") return false;
        return true;
    }, 15000));
    EXPECT_TRUE(std::regex_match(Table()->GetValue(4, 1).ToStdString(), std::regex("[0-9]+\\.[0-9]{2}")))
        << Table()->GetValue(4, 1);  // gold: tick 0.02
    EXPECT_TRUE(std::regex_match(Table()->GetValue(0, 1).ToStdString(), std::regex("[0-9]+")));  // rebar: tick 1

    // Only the quoted instrument's row changes.
    front.SetQuoteRate(0);
    WaitFor([] { return false; }, 300);
    const wxString hcBefore = Table()->GetValue(1, 2);
    ASSERT_TRUE(front.SetQuote("rb2510", 3001, 11, 3003, 12));
    ASSERT_TRUE(WaitFor([&] { return Table()->GetValue(0, 2) == "3001"; }));
    EXPECT_EQ(Table()->GetValue(0, 3), "11");
    EXPECT_EQ(Table()->GetValue(1, 2), hcBefore);

    // A rising and a falling row: last price and change in red and in green.
    int rising = -1, falling = -1;
    for (int r = 0; r < Table()->GetNumberRows(); ++r) {
        PlatformStru_DepthMarketData q;
        if (proxy->GetQuotInfo(Table()->GetRowInstrument(r), q) != 0) continue;
        (IsQuotRising(q) ? rising : falling) = r;
    }
    if (rising < 0 || falling < 0) {  // the walk left every price on one side: move one
        const int r = rising < 0 ? 0 : 1;
        PlatformStru_DepthMarketData q;
        proxy->GetQuotInfo(Table()->GetRowInstrument(r), q);
        const double target = rising < 0 ? q.PreSettlementPrice + 10 : q.PreSettlementPrice - 10;
        front.SetQuote(Table()->GetRowInstrument(r), target - 1, 1, target + 1, 1);
        ASSERT_TRUE(WaitFor([&] {
            proxy->GetQuotInfo(Table()->GetRowInstrument(r), q);
            return IsQuotRising(q) == (rising < 0);
        }));
        (rising < 0 ? rising : falling) = r;
    }
    Settle(host);
    const wxImage shot = Grab(host);
    SaveScreenshot(host, "QuotFrontMainRoad");
    for (int col : {1, 6}) {
        EXPECT_GT(RedGreen(shot, rising, col).first, 0) << "row " << rising << " col " << col;
        EXPECT_EQ(RedGreen(shot, rising, col).second, 0) << "row " << rising << " col " << col;
        EXPECT_GT(RedGreen(shot, falling, col).second, 0) << "row " << falling << " col " << col;
        EXPECT_EQ(RedGreen(shot, falling, col).first, 0) << "row " << falling << " col " << col;
    }

    // A click on the own group's button: the front stops sending what only the first group
    // held and keeps sending the instrument both groups hold.
    ClickAt(host->buttons[5]->ClientToScreen(wxPoint(20, 8)));
    ASSERT_TRUE(WaitFor([&] { return panel->GetCurrentIndex() == 5; }));
    EXPECT_EQ(host->buttons[5]->GetBackgroundColour(), wxColour(214, 48, 18));
    QuotGridTable* first = panel->Entries()[0]->table.get();
    const wxString hcBid = first->GetValue(1, 2);
    ASSERT_TRUE(front.SetQuote("hc2510", 2990, 7, 2992, 8));
    ASSERT_TRUE(front.SetQuote("rb2510", 3005, 9, 3007, 9));
    ASSERT_TRUE(WaitFor([&] { return Table()->GetValue(0, 2) == "3005"; }));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(first->GetValue(1, 2), hcBid);
    EXPECT_EQ(first->GetValue(0, 2), "3005");  // every group's rows follow the quotes

    // A click on BidPrice1 of m2509: the instrument selection and a buy click order.
    host->posted.clear();
    ClickAt(CellCentre(1, 2));
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& p : host->posted)
            if (p.type == wxEVT_MOUSE_ORDER) return true;
        return false;
    }));
    bool selected = false, ordered = false;
    for (const auto& p : host->posted) {
        selected = selected || (p.type == wxEVT_INSTRUMENT_SELECTED && p.name == "m2509" && p.extra == 8100);
        ordered = ordered || (p.type == wxEVT_MOUSE_ORDER && p.name == "m2509" && p.entryValue == 1 && p.extra == '0');
    }
    EXPECT_TRUE(selected);
    EXPECT_TRUE(ordered);

    // Delete after the confirmation removes the selected row and its id from the group.
    ClickAt(CellCentre(2, 0));
    ASSERT_TRUE(WaitFor([&] {
        std::string s;
        panel->GetSelectedInstrument(s);
        return s == "IF2506";
    }));
    SetModalBoxHook([](wxDialog& box) { box.EndModal(wxID_YES); });
    wxUIActionSimulator sim;
    sim.Char(WXK_DELETE);
    ASSERT_TRUE(WaitFor([&] { return Table()->GetNumberRows() == 2; }));
    EXPECT_EQ(*CfgMgr::GetInstance()->GetGroupInstruments(5), (std::vector<std::string>{"rb2510", "m2509"}));
    Settle(host);
    SaveScreenshot(host, "QuotFrontAfterDelete");
}
