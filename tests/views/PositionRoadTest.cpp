// The positions window against the in-process simulated front: a filled buy shows as a long
// position with the data manager's figures, quotes move its profit, quick close hands it to the
// order entry view, a closing trade removes the row and refreshes the details, and the radios
// switch the lists and the service's rate mode.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "PositionTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/views/PositionItemText.h"
#include "terminal/widgets/list/ExtListItem.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OrderItemText.h"
#include "terminal/views/PositionLists.h"
#include "terminal/views/PositionPanel.h"
#include "tests/datacenter/SimFrontFixture.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

using namespace simfront;

// The test buys one lot of this instrument and then expects a position of exactly 1, so the front
// must not start with a long position in it.
const char* const kId = "ag2512";

// Scans from the top and returns the first matching row, or -1 when nothing matches or the list is
// empty. Callers test for >= 0 or < 0.
long FindRow(wxExtGenericListCtrl* list, const std::function<bool(long)>& match)
{
    for (long r = 0; r < list->GetItemCount(); ++r)
        if (match(r)) return r;
    return -1;
}

// Matches on instrument and direction together, so a long and a short row of one instrument stay
// apart. Row numbers shift as the list changes, so the test looks the row up again instead of
// keeping it.
long PositionRow(CPositionInfoList* list, const std::string& id, char side)
{
    return FindRow(list, [&](long r) {
        PlatformStru_Position p;
        return list->GetValueByRow((int)r, p) && id == p.InstrumentID && p.PosiDirection == side;
    });
}

// Direction is not compared here, so a result of -1 means that no detail of the instrument is left
// on either side.
long DetailRow(CPositionDetailInfoList* list, const std::string& id)
{
    return FindRow(list, [&](long r) {
        PlatformStru_PositionDetail d;
        return list->GetValueByRow((int)r, d) && id == d.InstrumentID;
    });
}

// Maps a configured column id to its place among the visible columns, which is the index the list
// control uses. A hidden or unknown column gives "?", which matches none of the expected figures,
// so a comparison fails instead of reading a neighbouring column.
std::string ColumnText(wxExtGenericListCtrl* list, long row, int listId, int columnId)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    for (int i = 0; i < cfg->GetListVisibleColumnCount(listId); ++i)
        if (cfg->GetListVisibleColumn(listId, i)->id == columnId) return list->GetItemText(row, i).ToStdString();
    return "?";
}

// Moves the real pointer in screen coordinates, so the window must be visible and uncovered. The
// condition of the wait is never true; it only gives the move 50 ms to arrive before the click.
void ClickCentre(wxWindow* w)
{
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    wxtest::WaitFor([] { return false; }, 50);
    sim.MouseClick();
}

// Moves the pointer off the window and lets it repaint, for a picture without hover marks.
void SettleAway(wxWindow* top)
{
    wxUIActionSimulator sim;
    sim.MouseMove(top->GetScreenRect().GetRight() + 40, top->GetScreenRect().GetBottom() + 40);
    wxtest::WaitFor([] { return false; }, 100);
    wxtest::Settle(top);
}

// Order matters in this fixture: SetUp loads the configuration, the test logs in, StartUp runs the
// opening queries, and only then is the panel built. TearDown takes it apart in reverse, window
// before service and configuration.
class PositionRoad : public SimFrontFixture {
protected:
    positiontest::PositionTop* top = nullptr;
    PositionPanel* panel = nullptr;
    // UseComb is a global that outlives the test, so its old value is kept here and put back in
    // TearDown.
    bool savedComb = false;

    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        MakeProgramFolder("qm_positionroad");
        // The sources are relative paths, so the test has to run from the folder holding these
        // three files. They must be in place before CfgMgr loads.
        for (const char* f : {"syscfg.xml", "language.csv", "platform.xml"})
            ASSERT_EQ(std::system(("cp " + std::string(f) + " '" + root + "/'").c_str()), 0) << f;
        ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
        savedComb = PlatformCfg::UseComb;
        PlatformCfg::UseComb = true;
    }

    void TearDown() override
    {
        // panel is still null when a test stops before building its window. ProcessEvent handles
        // the event at once, while the panel is still alive.
        if (panel) {
            wxCommandEvent off(wxEVT_SUBSCRIBE_EVENTS);
            off.SetInt(0);
            panel->GetEventHandler()->ProcessEvent(off);
        }
        if (top) top->Destroy();
        // wxWidgets defers the destruction of a top level window, so this waits until the frame is
        // really gone before the base fixture and the configuration are torn down beneath it.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        SimFrontFixture::TearDown();
        CfgMgr::DestroyInstance();
        PlatformCfg::UseComb = savedComb;
    }

    void StartUp()
    {
        ASSERT_EQ(proxy->ReqSettlementInfoConfirm(), 0);
        proxy->NotifyInitQryStart();
        CThostFtdcQryInstrumentField qi{};
        CThostFtdcQryTradingAccountField qa{};
        CThostFtdcQryOrderField qo{};
        CThostFtdcQryInvestorPositionDetailField qd{};
        CThostFtdcQryInvestorPositionField qp{};
        ASSERT_EQ(proxy->ReqQryInstrument(qi, 1), 0);
        ASSERT_EQ(proxy->ReqQryTradingAccount(qa, 2), 0);
        ASSERT_EQ(proxy->ReqQryOrder(qo, 3), 0);
        ASSERT_EQ(proxy->ReqQryInvestorPositionDetail(qd, 4), 0);
        ASSERT_EQ(proxy->ReqQryInvestorPosition(qp, 5), 0);
        std::vector<PlatformStru_Position> positions;
        // An empty queue alone is not enough: the wait also needs at least one position, since the
        // test relies on rows that exist before its first order.
        ASSERT_TRUE(PumpUntil([&] { return proxy->IsQryQueueEmpty() && proxy->GetPositions(positions) > 0; }));
        proxy->NotifyInitQrySucc();
        proxy->ReCalcuAsInitQrySucc();
    }

    // Fetches the service's own figures for the long side of kId, against which the list is
    // compared. When there is no such position, out keeps its previous contents.
    bool Held(PlatformStru_Position& out)
    {
        std::vector<PlatformStru_Position> all;
        proxy->GetPositions(all);
        for (const auto& p : all)
            if (std::string(kId) == p.InstrumentID && p.PosiDirection == '2') {
                out = p;
                return true;
            }
        return false;
    }
};

TEST_F(PositionRoad, FillQuoteQuickCloseCloseAndRadios)
{
    LogIn("ctpdata", [](CServiceProxy&) {});
    StartUp();
    front.SetQuote(kId, 8850, 10, 8851, 10);

    top = new positiontest::PositionTop();
    panel = new PositionPanel(top);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    top->SetSizer(sizer);
    top->Show();
    top->Raise();
    wxtest::Settle(top);
    CPositionInfoList* list = panel->GetPositionList();
    CPositionDetailInfoList* details = panel->GetDetailList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(details, nullptr);
    ASSERT_NE(panel->GetCombList(), nullptr);
    // The mode is the index of the shown list plus one: 1 here for list 0, then 2 and 3 after the
    // radio clicks below.
    EXPECT_EQ(proxy->GetFollowUpQry().GetFollowUpQryMode(), 1);
    ASSERT_GE(PositionRow(list, "rb2510", '2'), 0) << "yesterday's positions are listed";

    // A buy filled at the front: a long row in red with the data manager's figures.
    PlatformStru_InputOrder buy = BuyOpenOne(kId, 8851);
    ASSERT_EQ(proxy->ReqOrderInsert(buy, proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(wxtest::WaitFor([&] { return PositionRow(list, kId, '2') >= 0; }, 15000));
    PlatformStru_Position held;
    // Each call refreshes held as well as comparing, so later lines can read the figures of the
    // latest check. Both sides are compared as formatted text, and a missing row ends the check
    // before any column is read.
    auto agrees = [&] {
        const long row = PositionRow(list, kId, '2');
        return row >= 0 && Held(held) && ColumnText(list, row, 8104, 3) == ordertext::IntText(held.Position) &&
               ColumnText(list, row, 8104, 6) == Price2String(held.AveragePositionPrice, held.PriceTick) &&
               ColumnText(list, row, 8104, 11) == ordertext::AmountText(held.UseMargin) &&
               ColumnText(list, row, 8104, 8) == ordertext::AmountText(held.PositionProfit);
    };
    // The margin follows once the instrument's margin rate has been queried and answered.
    ASSERT_TRUE(PumpUntil([&] { return wxtest::WaitFor([&] { return agrees() && held.UseMargin != DBL_MAX; }, 30); }))
        << held.UseMargin;
    EXPECT_EQ(held.Position, 1);
    {
        const long row = PositionRow(list, kId, '2');
        PlatformStru_Position shown;
        ASSERT_TRUE(list->GetValueByRow((int)row, shown));
        wxExtListItem direction;
        // The colour is taken from PositionItemText, fed with the row's own data, and not from the
        // screen.
        ASSERT_TRUE(PositionItemText(&shown, nullptr, 0, 1, 1, (int)row, true, &direction));
        EXPECT_EQ(direction.GetTextColour(), wxColour(255, 0, 0));
    }
    wxtest::SaveScreenshot(top, "PositionRoad_positions");

    // Quotes of the held instrument (flagged: it has open details) move the profit.
    proxy->SetSubscribeStatus(kId, 8100, 0);
    // Profits follow the last price once the instrument has traded at the front today.
    front.SetQuoteRate(100);
    ASSERT_TRUE(wxtest::WaitFor([&] {
        clock.Advance(20);
        front.Poke();
        PlatformStru_DepthMarketData q;
        return proxy->GetQuotInfo(kId, q) == 0 && q.Volume > 0 && q.Volume != (int)0xFEEEFEEE;
    }, 15000));
    // The rate returns to 0 before the profit baseline is read, so the rise measured below comes
    // from the SetQuote calls.
    front.SetQuoteRate(0);
    ASSERT_TRUE(wxtest::WaitFor([&] { return agrees(); }, 15000));
    const double profitBefore = held.PositionProfit;
    // Each pass quotes 40 above the latest known price, because agrees() refreshes held.CurPrice.
    // With 8850 the next bid is 8890 and the ask 8891; a long position gains as the price rises.
    ASSERT_TRUE(wxtest::WaitFor([&] {
        front.SetQuote(kId, held.CurPrice + 40, 10, held.CurPrice + 41, 10);
        return agrees() && held.PositionProfit > profitBefore;
    }, 15000)) << held.PositionProfit << " shown "
                 << ColumnText(list, PositionRow(list, kId, '2'), 8104, 8) << " quote state "
                 << proxy->GetService()->GetQuotStatus() << " cur " << held.CurPrice << " quote "
                 << [&] { PlatformStru_DepthMarketData q; proxy->GetQuotInfo(kId, q); return std::to_string(q.LastPrice) + " vol " + std::to_string(q.Volume); }();

    // Quick close from the menu: the instrument selection first, then the position with 3.
    const long row = PositionRow(list, kId, '2');
    // Every row is deselected first, so that the held row is the only one selected when the menu
    // command runs.
    for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxtest::WaitFor([] { return false; }, 50);
    // Selecting a row may itself cause a hand-over. The short wait lets such events arrive, and
    // clearing afterwards leaves just those of the menu command to count.
    top->handovers.clear();
    list->RunMenuCommand(positionlist::MENU_QUICK_CLOSE);
    // There is no wait before this check, so both hand-overs must be recorded before
    // RunMenuCommand returns.
    ASSERT_EQ(top->handovers.size(), 2u);
    EXPECT_EQ(top->handovers[0].kind, "select");
    EXPECT_EQ(top->handovers[0].name, kId);
    EXPECT_EQ(top->handovers[1].kind, "position");
    EXPECT_EQ(top->handovers[1].value, 3);
    EXPECT_EQ(top->handovers[1].name, kId);

    // A closing trade through the service removes the row and the details of the instrument.
    ASSERT_GE(DetailRow(details, kId), 0);
    // The buy order is reused as a template: direction '1' turns it into a sell and offset '3'
    // closes a position opened today.
    PlatformStru_InputOrder sell = BuyOpenOne(kId, 8850);
    sell.Direction = '1';
    sell.CombOffsetFlag[0] = '3';
    // The bid is brought back to the sell's limit of 8850 before the order goes in, so the two
    // prices meet.
    front.SetQuote(kId, 8850, 10, 8851, 10);
    ASSERT_EQ(proxy->ReqOrderInsert(sell, proxy->GetNextRequestID()), 0);
    ASSERT_TRUE(wxtest::WaitFor([&] { return PositionRow(list, kId, '2') < 0; }, 15000));
    // The details get a wait of their own, because they may refresh later than the position row.
    ASSERT_TRUE(wxtest::WaitFor([&] { return DetailRow(details, kId) < 0; }, 15000));
    EXPECT_GE(PositionRow(list, "rb2510", '2'), 0) << "other rows stay";

    // The radios show the details, then the combinations; the rate mode follows.
    ClickCentre(panel->GetRadio(1));
    ASSERT_TRUE(wxtest::WaitFor([&] { return panel->GetCurrentList() == 1; }));
    EXPECT_EQ(proxy->GetFollowUpQry().GetFollowUpQryMode(), 2);
    EXPECT_TRUE(details->IsShown());
    // The pointer still rests on the radio after the click, and hover colours could disturb the
    // pixel check and the picture.
    SettleAway(top);
    EXPECT_TRUE(panel->GetRadio(1)->GetValue());
    // GetValue tells the control's state, while this looks at the pixels, so a radio that is set
    // but not repainted is caught too.
    EXPECT_TRUE(positiontest::RadioDrawnChecked(panel->GetRadio(1)));
    wxtest::SaveScreenshot(top, "PositionRoad_details");
    ClickCentre(panel->GetRadio(2));
    ASSERT_TRUE(wxtest::WaitFor([&] { return panel->GetCurrentList() == 2; }));
    EXPECT_EQ(proxy->GetFollowUpQry().GetFollowUpQryMode(), 3);
    SettleAway(top);
    EXPECT_TRUE(panel->GetRadio(2)->GetValue());
    EXPECT_TRUE(positiontest::RadioDrawnChecked(panel->GetRadio(2)));
    wxtest::SaveScreenshot(top, "PositionRoad_combinations");

    // The radio labels are drawn with a face that has the Chinese glyphs.
    wxClientDC dc(panel->GetRadio(0));
    dc.SetFont(panel->GetRadio(0)->GetFont());
    const int han = dc.GetTextExtent(panel->GetRadio(0)->GetLabel().Left(1)).x;
    // U+E000 is a private use code point that fonts normally leave without a glyph. If the label's
    // first character were missing as well, both would be drawn as the same placeholder and have
    // equal widths.
    const int missing = dc.GetTextExtent(wxString(wchar_t(0xE000))).x;
    EXPECT_NE(han, missing);
}

} // namespace
