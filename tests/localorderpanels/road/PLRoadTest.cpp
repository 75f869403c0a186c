// Stop-profit/stop-loss in the built program against a spawned front: a long position bought at
// the front by a second session of the demo account gets its legs from the position list's menu,
// the position page of the local orders window lists, edits and cancels them, and a position
// whose close-today volume is covered already offers nothing more to cover; a profit-and-loss
// buy from the order entry window fills and its detail's legs show on the profit-and-loss page
// and in the detail dialog.
#include <cstring>
#include <filesystem>
#include <regex>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "terminal/localorder/LocalOrderRecords.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/localorderpanels/road/LocalOrderRoad.h"
#include "tests/orderentry/road/RoadPanel.h"
#include "tests/platform/ctp/CtpTestClients.h"

using namespace std::chrono_literals;
using ctptest::TraderClient;

namespace {

const std::string kAddTitle = "\xE6\x96\xB0\xE5\xA2\x9E\xE6\x8C\x81\xE4\xBB\x93\xE6\xAD\xA2\xE7\x9B\x88\xE6\xAD\xA2\xE6\x8D\x9F";  // 新增持仓止盈止损
const std::string kEditTitle = "\xE4\xBF\xAE\xE6\x94\xB9\xE6\x9D\xA1\xE4\xBB\xB6\xE5\x8D\x95";  // 修改条件单
const std::string kErrorTitle = "\xE9\x94\x99\xE8\xAF\xAF";  // 错误

// Places in the default layout with the main window at 0,0 in 1280 x 1000.
const wxPoint kLocalOrdersTab(390, 544);
// The bar's second radio button (position stop-profit/stop-loss), after 条件单: its label and
// its mark.
const wxPoint kPosiPLRadio(110, 966), kPosiPLMark(87, 967);
const int kFirstRowY = 592, kRowStep = 19;
// Fields of the add dialog (client coordinates): take-profit and stop-loss distances, OK, cancel.
const wxPoint kAddGain(136, 135), kAddLose(136, 159), kAddOk(323, 312), kAddCancel(387, 312);
// Fields of the edit dialog: the stop-loss trigger price and OK.
const wxPoint kEditLose(320, 73), kEditOk(323, 236);




// Replaces the text of the field at the point (End, then Backspace over what was there).
void Retype(const wxPoint& field, const std::string& text)
{
    xdrive::Click(field);
    xdrive::Key(WXK_END);
    for (int i = 0; i < 12; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(text);
}

std::string Legs(const std::vector<LocalConditionOrder>& conds)
{
    std::string s;
    for (const auto& c : conds) s += std::to_string(c.QMID) + ":" + std::to_string(c.nStatus) + " ";
    return s;
}

class PosiPLRoad : public ::testing::Test {
protected:
    ProgramRun run;
    unsigned long window = 0;
    wxRect main;
    std::string file;

    void SetUp() override { StartAndLogInWith({}); }
    // The front with the switches, the terminal logged in, its main window at 0,0 in 1280 x 1000.
    void StartAndLogInWith(const std::vector<std::string>& frontArgs)
    {
        // The stop-profit/stop-loss entry is a futures run mode's.
        run.Edit("platform.xml", "<RunMode>2</RunMode>", "<RunMode>1</RunMode>");
        run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
        run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
        run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
        ASSERT_TRUE(run.StartFront(frontArgs)) << run.Read("front.err");
        ASSERT_TRUE(run.StartTerminal());
        window = LogInToMainWindow(run);
        ASSERT_NE(window, 0u) << xdrive::MappedTitles() << run.Stderr();
        const std::string day = FrontTradingDay(run);
        ASSERT_EQ(8u, day.size()) << run.Read("front.err");
        file = "userdata/880001_" + day + ".Dat";
        xdrive::MoveResize(window, wxRect(0, 0, 1280, 1000));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == 1280; }, 60s));
    }
    // Buys at the front through a second session of the demo account.
    void Buy(const char* instrument, double price, int volume)
    {
        TraderClient client(run.FrontPort());
        client.Ready("880001");
        CThostFtdcInputOrderField order = client.Order(instrument, CtpDirection::Buy, CtpOffsetFlag::Open, price, volume);
        ASSERT_EQ(0, client.api->ReqOrderInsert(&order, ++client.reqId));
        ASSERT_TRUE(client.WaitOrderStatus(order.OrderRef, CtpOrderStatus::AllTraded));
    }
    // The position list's row (0-based), selected, then its menu's stop-profit/stop-loss entry
    // (third after reverse and lock); the add dialog's rectangle.
    wxRect OpenAddDialog(int row)
    {
        if (!SelectPositionRow(row)) return wxRect();
        const wxPoint at(40, kFirstRowY + row * kRowStep);
        RowMenuEntry(at, 3);
        const wxRect r = xdrive::WaitForWindow(kAddTitle, 20s);
        if (!r.IsEmpty()) xdrive::WaitScreenStable(r, 500ms, 10s);
        return r;
    }
    // The local orders tab, then the page of the bar's radio button (a screenshot of it).
    void ShowLocalPage(const wxPoint& radio, const wxPoint& mark, const std::string& shot)
    {
        ASSERT_TRUE(ShowTab(kLocalOrdersTab));
        ASSERT_TRUE(TickMark(radio, mark));
        xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
        xdrive::Screenshot(main, shot);
    }
    // The first row of the shown page selected and its menu's entry run; the rectangle of the
    // window of the title it opens (empty when none is awaited or none came).
    wxRect RowCommand(int entry, const std::string& title = "")
    {
        const wxPoint row(200, kFirstRowY);
        const wxRect band(0, kFirstRowY - 8, 600, 16);
        if (!xdrive::WaitUntil([&] { return DarkPixels(xdrive::GrabScreen(band)) > 20; }, 60s)) return wxRect();
        xdrive::WaitScreenStable(band, 500ms, 20s);
        xdrive::Click(row);
        RowMenuEntry(row, entry);
        if (title.empty()) return wxRect();
        const wxRect r = xdrive::WaitForWindow(title, 20s);
        if (!r.IsEmpty()) xdrive::WaitScreenStable(r, 500ms, 10s);
        return r;
    }
    std::vector<LocalPLDetail> Details() { return ReadRecords<LocalPLDetail>(run.Read(file), &LocalOrderDataFileHeader::PLDetail); }
    // Waits for one saved detail with both legs placed: the detail is saved, then its legs, then
    // the detail with their references.
    bool WaitOneDetailWithLegs(std::vector<LocalPLDetail>& details)
    {
        return xdrive::WaitUntil(
            [&] {
                details = Details();
                return details.size() == 1 && details[0].refGain.QMID > 0 && details[0].refLose.QMID > 0;
            },
            30s);
    }
    std::vector<LocalConditionOrder> Conditions()
    {
        return ReadRecords<LocalConditionOrder>(run.Read(file), &LocalOrderDataFileHeader::Condition);
    }
};

TEST_F(PosiPLRoad, AddedFromThePositionListListedEditedAndCancelledOnItsPage)
{
    Buy("rb2601", 3250, 5);
    // The six positions of the demo day and the new one: rb2601 is the last row.
    wxRect dlg = OpenAddDialog(6);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    // Take-profit 50 above and stop-loss 50 below the last price.
    // The trigger prices beside the fields follow on the preview's 500 ms tick.
    const wxRect triggers(dlg.x + 185, dlg.y + 122, 60, 48);
    const wxImage before = xdrive::GrabScreen(triggers);
    Retype(dlg.GetTopLeft() + kAddGain, "50");
    Retype(dlg.GetTopLeft() + kAddLose, "50");
    xdrive::WaitRepaint(triggers, before, 600ms, 20s);
    xdrive::Screenshot(dlg, "PosiPLRoad_AddDialog");
    xdrive::Click(dlg.GetTopLeft() + kAddOk);
    std::vector<LocalPLDetail> details;
    ASSERT_TRUE(WaitOneDetailWithLegs(details)) << details.size() << run.Stderr();
    LocalPLDetail d = details[0];
    EXPECT_STREQ("rb2601", d.InstrumentID);
    EXPECT_EQ(0, d.nPLNum);
    EXPECT_EQ(5, d.orderSrc.nVolume);
    EXPECT_EQ(1, d.orderSrc.nOffsetKind) << "a position of today closes today";
    EXPECT_EQ(0, d.orderSrc.bIsBuy) << "a long position closes by selling";
    const double basis = d.orderSrc.fPrice;
    EXPECT_EQ(basis + 50, d.fStopGainTriggerPrice);
    EXPECT_EQ(basis - 50, d.fStopLoseTriggerPrice);
    EXPECT_EQ(0, d.bIsRunInServer);
    std::vector<LocalConditionOrder> conds = Conditions();
    EXPECT_EQ(2u, conds.size()) << Legs(conds);

    // The position page lists the detail.
    ShowLocalPage(kPosiPLRadio, kPosiPLMark, "PosiPLRoad_Page");

    // Edit (second entry): the stop-loss trigger moves 10 up.
    const wxRect edit = RowCommand(2, kEditTitle);
    ASSERT_FALSE(edit.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    Retype(edit.GetTopLeft() + kEditLose, std::to_string(static_cast<int>(basis - 40)));
    xdrive::WaitScreenStable(edit, 300ms, 10s);
    xdrive::Screenshot(edit, "PosiPLRoad_EditDialog");
    xdrive::Click(edit.GetTopLeft() + kEditOk);
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            details = Details();
            return details.size() == 1 && details[0].fStopLoseTriggerPrice == basis - 40;
        },
        60s))
        << (details.empty() ? -1 : details[0].fStopLoseTriggerPrice) << run.Stderr();
    ASSERT_EQ(1u, details.size());
    EXPECT_EQ(basis + 50, details[0].fStopGainTriggerPrice);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "PosiPLRoad_PageEdited");

    // The whole close-today volume is covered and the position has nothing older: the dialog
    // opens on close with nothing left, and OK is refused; nothing is stored.
    dlg = OpenAddDialog(6);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "PosiPLRoad_AddDialogCovered");
    xdrive::Click(dlg.GetTopLeft() + kAddOk);
    // The refusal goes to the trade-information pop-up, titled with its caption.
    unsigned long refusal = 0;
    EXPECT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kErrorTitle, &refusal).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
    xdrive::WaitWindowSettled(kErrorTitle, 10s);
    xdrive::Screenshot(xdrive::FindWindowRect(kErrorTitle), "PosiPLRoad_CoveredRefused");
    if (refusal) xdrive::SendCloseRequest(refusal);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kErrorTitle).IsEmpty(); }, 60s));
    xdrive::Click(dlg.GetTopLeft() + kAddCancel);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kAddTitle).IsEmpty(); }, 60s));
    EXPECT_EQ(1u, Details().size());

    // Cancel (third entry): both local legs deleted.
    ASSERT_TRUE(ShowTab(kLocalOrdersTab));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    RowCommand(3);
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            conds = Conditions();
            int deleted = 0;
            for (const auto& c : conds)
                if ((c.QMID == d.refGain.QMID || c.QMID == d.refLose.QMID) && c.nStatus == 2) ++deleted;
            return deleted == 2;
        },
        60s))
        << Legs(conds) << run.Stderr();
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "PosiPLRoad_Cancelled");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}


// The same with "run in server" against a front whose copy of the accounts gives the demo
// account a quota of one held condition order: the take-profit leg goes to the front, the
// stop-loss leg is refused with 53, offered for conversion, and becomes a local leg.
class PosiPLServerRoad : public PosiPLRoad {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(run.Dir()) / "frontdata";
        fs::copy(fs::path(QM_BIN_DIR) / "ctpdata", data, fs::copy_options::recursive);
        run.Edit("frontdata/accounts.csv", "3a875f97fb73751a1379646703851c6c7a3c5fe9d87e",
                 "3a875f97fb73751a1379646703851c6c7a3c5fe9d87e,,1");
        ASSERT_NE(std::string::npos, run.Read("frontdata/accounts.csv").find("d87e,,1"));
        StartAndLogInWith({"--data", data.string()});
    }
};

const std::string kOverBandTitle = "\xE6\x9D\xA1\xE4\xBB\xB6\xE5\x8D\x95\xE4\xBB\xB7\xE6\xA0\xBC\xE8\xB6\x85\xE5\x87\xBA\xE6\xB6\xA8\xE8\xB7\x8C\xE5\x81\x9C\xE6\x9D\xBF";  // 条件单价格超出涨跌停板
// The add dialog's "run in server" box.
const wxPoint kAddServer(30, 309);
// The position page's 查询 in the bar, after the separator.
const wxPoint kPosiPLQuery(425, 964);

TEST_F(PosiPLServerRoad, ServerLegsBeyondTheQuotaBecomeLocalLegs)
{
    Buy("rb2601", 3250, 5);
    const size_t entered = Count(run.Read("front.err"), "of rb2601 entered");
    const wxRect dlg = OpenAddDialog(6);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    Retype(dlg.GetTopLeft() + kAddGain, "50");
    Retype(dlg.GetTopLeft() + kAddLose, "50");
    xdrive::Click(dlg.GetTopLeft() + kAddServer);
    xdrive::WaitScreenStable(dlg, 500ms, 10s);
    xdrive::Screenshot(dlg, "PosiPLServerRoad_AddDialog");
    xdrive::Click(dlg.GetTopLeft() + kAddOk);
    // The take-profit leg is held at the front; the stop-loss leg is refused for the quota.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "of rb2601 entered") == entered + 1; }, 60s))
        << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2601 refused: error 53") != std::string::npos; }, 60s))
        << run.Read("front.err");
    // The offer to convert it: Yes.
    unsigned long box = 0;
    const wxRect offer = xdrive::WaitForWindow(kOverBandTitle, 20s);
    ASSERT_FALSE(offer.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::FindWindowRect(kOverBandTitle, &box);
    xdrive::WaitScreenStable(offer, 500ms, 10s);
    xdrive::Screenshot(offer, "PosiPLServerRoad_Offer");
    xdrive::Focus(box);
    xdrive::Key(WXK_RETURN);
    std::vector<LocalPLDetail> details;
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            details = Details();
            return details.size() == 1 && details[0].bLoseIsServ == 0 && details[0].refLose.QMID > 0;
        },
        60s))
        << details.size() << run.Stderr();
    ASSERT_EQ(1u, details.size());
    EXPECT_EQ(1, details[0].bIsRunInServer);
    EXPECT_EQ(1, details[0].bGainIsServ);
    const std::vector<LocalConditionOrder> conds = Conditions();
    ASSERT_EQ(1u, conds.size()) << Legs(conds);
    EXPECT_EQ(details[0].refLose.QMID, conds[0].QMID);
    EXPECT_EQ(1, conds[0].nStatus);
    EXPECT_EQ(details[0].fStopLoseTriggerPrice, conds[0].fConditionPrice);
    // The conversion sends no detail notice: the bar's 查询 reloads the page, the stop-loss leg
    // then shows as a local one.
    ShowLocalPage(kPosiPLRadio, kPosiPLMark, "PosiPLServerRoad_Page");
    xdrive::Click(kPosiPLQuery);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "PosiPLServerRoad_PageReloaded");
}

const std::string kPLConfirm = "MODALBOX\t\xE7\x9B\x88\xE6\x8D\x9F\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4";  // 盈损单确认
const std::string kDetailTitle = "\xE7\x9B\x88\xE6\x8D\x9F\xE5\x8D\x95" "1\xE7\x9A\x84\xE6\xAD\xA2\xE7\x9B\x88\xE6\xAD\xA2\xE6\x8D\x9F\xE6\x98\x8E\xE7\xBB\x86";  // 盈损单1的止盈止损明细
// The bar's third radio button (profit-and-loss orders), after 条件单 and 持仓止盈止损.
const wxPoint kPLRadio(200, 966), kPLMark(195, 967);

// The profit-and-loss mode on in the order entry, against a book that stands still.
class PLOrderRoad : public PosiPLRoad {
protected:
    void SetUp() override
    {
        run.Edit("platform.xml", "<UIOT_PANE_PROFIT>0</UIOT_PANE_PROFIT>", "<UIOT_PANE_PROFIT>1</UIOT_PANE_PROFIT>");
        KeyboardOnlyInput(run);
        PosiPLRoad::SetUp();
    }
    // The order entry's standard panel (the buy colour) in the lower right quarter.
    wxRect Panel()
    {
        const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
        wxRect panel;
        xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 20s);
        return panel;
    }
    std::vector<LocalPLOrder> PLOrders() { return ReadRecords<LocalPLOrder>(run.Read(file), &LocalOrderDataFileHeader::PL); }
};

TEST_F(PLOrderRoad, BuyFromTheOrderEntryFillsAndItsLegsShowOnThePageAndInTheDetailDialog)
{
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    // The toolbar's 止盈止损 mode (after 标准, 批量 and 条件).
    xdrive::Click(wxPoint(main.x + 317, main.y + 49));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "PLOrderRoad_Mode");
    wxRect panel = Panel();
    ASSERT_FALSE(panel.IsEmpty());
    // The contract, a price above the ask (it fills at once) and 2 lots.
    Retype(wxPoint(panel.x + 100, panel.y + 13), "rb2510");
    Retype(wxPoint(panel.x + 100, panel.y + 81), "3200");
    Retype(wxPoint(panel.x + 100, panel.y + 104), "2");
    // The stop-loss/take-profit box beside the panel attaches the inputs.
    xdrive::Click(wxPoint(panel.x + 196, panel.y + 10));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    panel = Panel();
    xdrive::Screenshot(main, "PLOrderRoad_Attached");
    // Stop-loss 20 and take-profit 30 from the fill (both boxes come ticked).
    Retype(wxPoint(panel.x + 311, panel.y + 60), "20");
    Retype(wxPoint(panel.x + 311, panel.y + 84), "30");
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(wxRect(panel.x - 10, panel.y - 10, 420, 300), "PLOrderRoad_Inputs");
    // The profit-and-loss button stands where the send button was; its question answered Yes.
    xdrive::Click(wxPoint(panel.x + 42, panel.y + 145));
    ASSERT_TRUE(run.WaitStderr(kPLConfirm, 60s)) << run.Stderr();
    std::vector<LocalPLOrder> orders;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (orders = PLOrders()).size() == 1; }, 60s)) << run.Stderr();
    EXPECT_EQ(20, orders[0].plparam.fStopLoseOffset);
    EXPECT_EQ(30, orders[0].plparam.fStopGainOffset);
    // The fill makes one detail with both legs, from the fill's price.
    std::vector<LocalPLDetail> details;
    ASSERT_TRUE(WaitOneDetailWithLegs(details))
        << details.size() << run.Read("front.err").substr(run.Read("front.err").size() > 3000 ? run.Read("front.err").size() - 3000 : 0);
    EXPECT_EQ(orders[0].QMID, details[0].nPLNum);
    EXPECT_EQ(2, details[0].orderSrc.nVolume);
    const double fill = details[0].fStopGainTriggerPrice - 30;
    EXPECT_EQ(fill - 20, details[0].fStopLoseTriggerPrice);
    EXPECT_EQ(2u, Conditions().size());

    // The profit-and-loss page lists the order; its menu's detail entry (fourth) opens the
    // detail dialog with the detail.
    ShowLocalPage(kPLRadio, kPLMark, "PLOrderRoad_Page");
    const wxRect dialog = RowCommand(4, kDetailTitle);
    ASSERT_FALSE(dialog.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::Screenshot(dialog, "PLOrderRoad_DetailDialog");
    // Asked again, the same dialog comes up: no second one.
    RowCommand(4, kDetailTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    EXPECT_EQ(1u, Count(xdrive::MappedTitles(), kDetailTitle)) << xdrive::MappedTitles();
}

} // namespace
