// The trade records (成交记录) in the built program against ctpfront: trades bought from the
// order entry show their fees, and after the terminal is closed and started again against the
// same front every trade of the day shows the same fee, the earlier ones included; the strip
// below the lists has the lists' menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "terminal/util/gui/GbkText.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadLists.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace tradefee {

// The terminal logged in with the trade and order notices off (they would stand over the lists),
// its main window at 0,0 in 1280 x 1000 and the input panel found; false when a step failed.
bool LogInAtFullSize(ProgramRun& run, unsigned long& window, wxRect& main, wxRect& panel)
{
    window = LogInToMainWindow(run);
    if (!window || !ToFullSize(window, main)) return false;
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    return xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s);
}

// Buys one lot of the contract with the panel's market button, through the confirm dialog, once
// the panel shows the contract's price; false when a step did not come.
bool MarketBuy(const wxRect& panel, const std::string& contract)
{
    const wxRect price(panel.x + 50, panel.y + 73, 100, 14);
    const wxImage before = xdrive::GrabScreen(price);
    // Contract, then buy ('1') and open ('1') by the hot keys of the choices Enter walks to.
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), contract);
    xdrive::Key(WXK_RETURN);
    xdrive::Type("1");
    xdrive::Key(WXK_RETURN);
    xdrive::Type("1");
    if (!xdrive::WaitUntil(
            [&] { return xdrive::DarkPixels(price) > 20 && xdrive::DifferingBytes(before, xdrive::GrabScreen(price)) > 0; },
            60s))
        return false;
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Click(wxPoint(panel.x + 152, panel.y + 156));
    return ConfirmWithYes("TradeFeeRoad_Confirm_" + contract) &&
           xdrive::WaitUntil([] { return xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty(); }, 10s);
}

// The trade list's fee cells (手续费) by trade id (成交编号), of the rows of the contracts.
using Fees = std::map<std::string, std::string>;
Fees FeesOf(const std::string& exported, std::map<std::string, std::string>& contracts)
{
    Fees fees;
    for (const auto& row : ReadExport(exported)) {
        auto id = row.find("成交编号"), fee = row.find("手续费"), contract = row.find("合约");
        if (id == row.end() || fee == row.end() || contract == row.end()) continue;
        fees[id->second] = fee->second;
        contracts[id->second] = contract->second;
    }
    return fees;
}

// The export as readable text.
std::string Utf8(const std::string& gbk) { return wxString(qm::GbkToWx(gbk)).utf8_string(); }

// Exports the trade list again until it holds count rows and each shows a fee; the rows' fees,
// with what the last export held in text.
Fees WaitFees(ProgramRun& run, const wxRect& main, size_t count, const std::string& name, std::string& text,
              std::map<std::string, std::string>& contracts)
{
    Fees fees;
    int attempt = 0;
    xdrive::WaitUntil(
        [&] {
            text = ExportList(run, main.GetTopLeft() + kListInside, name + std::to_string(++attempt) + ".csv");
            fees = FeesOf(text, contracts);
            if (fees.size() != count) return false;
            for (const auto& f : fees)
                if (f.second.empty() || f.second == "-") return false;
            return true;
        },
        150s);
    return fees;
}

// The strip below the trade lists: the lowest screen row of the lower left quarter that is
// mostly the panel's background, RGB(255, 255, 240), and the rightmost point of that colour
// in it (right of the strip's buttons); (-1, -1) when none.
wxPoint StripPoint(const wxRect& main)
{
    const wxRect area(main.x, main.y + main.height / 2, main.width / 2, main.height / 2 - 30);
    const wxImage img = xdrive::GrabScreen(area);
    for (int y = img.GetHeight() - 1; y >= 0; --y) {
        int count = 0, right = -1;
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) == 255 && img.GetGreen(x, y) == 255 && img.GetBlue(x, y) == 240) {
                ++count;
                right = x;
            }
        if (count > img.GetWidth() / 2) return wxPoint(area.x + right - 20, area.y + y);
    }
    return wxPoint(-1, -1);
}

// Chooses the list of the strip's radio button whose mark stands markX pixels from the window's
// left edge (the strip's radio buttons stand 20 pixels high above its lowest row); false when the
// mark did not show chosen.
bool ChooseList(const wxRect& main, const wxPoint& strip, int markX)
{
    const int middle = strip.y - 10;
    if (!TickMark(wxPoint(main.x + markX + 20, middle), wxPoint(main.x + markX, middle))) return false;
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    return true;
}
constexpr int kDetailMark = 20, kSummaryMark = 88;

} // namespace tradefee

using namespace tradefee;

TEST(TradeFeeRoad, TradesOfTheDayKeepTheirFeesAcrossARestart)
{
    ProgramRun run;
    run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
    KeyboardOnlyInput(run);
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    unsigned long window = 0;
    wxRect main, panel;
    ASSERT_TRUE(LogInAtFullSize(run, window, main, panel)) << xdrive::MappedTitles() << run.Stderr();

    // A lot of a SHFE and of a DCE contract, each shown with its fee once its rate has come.
    for (const char* contract : {"rb2510", "m2509"}) ASSERT_TRUE(MarketBuy(panel, contract)) << contract;
    ASSERT_TRUE(ShowTab(main.GetTopLeft() + kTradesTab));
    std::string text;
    std::map<std::string, std::string> contracts;
    const Fees before = WaitFees(run, main, 2, "before_", text, contracts);
    ASSERT_EQ(2u, before.size()) << Utf8(text);
    for (const auto& f : before) ASSERT_NE("-", f.second) << contracts[f.first] << "\n" << Utf8(text);
    xdrive::Screenshot(main, "TradeFeeRoad_BeforeRestart");

    // Closed and started again against the same front: the day's rates come from the day's cache.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    ASSERT_TRUE(run.StartTerminal());
    ASSERT_TRUE(LogInAtFullSize(run, window, main, panel)) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(MarketBuy(panel, "rb2510"));
    ASSERT_TRUE(ShowTab(main.GetTopLeft() + kTradesTab));

    // Every trade, of before the restart and after, shows its fee; the earlier ones as before.
    const Fees after = WaitFees(run, main, 3, "after_", text, contracts);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "TradeFeeRoad_AfterRestart");
    ASSERT_EQ(3u, after.size()) << Utf8(text);
    for (const auto& f : after) EXPECT_NE("-", f.second) << contracts[f.first] << " " << f.first << "\n" << Utf8(text);
    for (const auto& f : before) {
        auto it = after.find(f.first);
        ASSERT_TRUE(it != after.end()) << "trade " << f.first << " missing\n" << Utf8(text);
        EXPECT_EQ(f.second, it->second) << contracts[f.first] << " " << f.first << "\n" << Utf8(text);
    }

    // The summary list: each contract's total shows the sum of its trades' fees.
    std::map<std::string, double> sums;
    for (const auto& f : after) sums[contracts[f.first]] += std::atof(f.second.c_str());
    wxPoint strip;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (strip = StripPoint(main)).x >= 0; }, 30s));
    ASSERT_TRUE(ChooseList(main, strip, kSummaryMark));
    std::map<std::string, std::string> totals;  // contract -> fee
    int attempt = 0;
    xdrive::WaitUntil(
        [&] {
            text = ExportList(run, main.GetTopLeft() + kListInside, "summary_" + std::to_string(++attempt) + ".csv");
            totals.clear();
            for (const auto& row : ReadExport(text)) {
                auto contract = row.find("合约"), fee = row.find("手续费");
                if (contract != row.end() && fee != row.end()) totals[contract->second] = fee->second;
            }
            if (totals.size() != sums.size()) return false;
            for (const auto& t : totals)
                if (t.second == "-") return false;
            return true;
        },
        150s);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "TradeFeeRoad_SummaryAfterRestart");
    ASSERT_EQ(sums.size(), totals.size()) << Utf8(text);
    for (const auto& s : sums) {
        SCOPED_TRACE(s.first);
        ASSERT_TRUE(totals.count(s.first)) << Utf8(text);
        ASSERT_NE("-", totals[s.first]) << Utf8(text);
        EXPECT_NEAR(s.second, std::atof(totals[s.first].c_str()), 0.011) << Utf8(text);
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}


// A right click on the strip below the trade list, outside the lists, shows the list menu; its
// column settings open the settings dialog at the page of the list shown: 成交记录 with the
// detail list, 成交统计 with the summary list.
TEST(TradeRecordRoad, TheStripMenuOpensTheColumnSettingsOfTheShownList)
{
    ProgramRun run;
    run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
    wxRect main;
    const unsigned long window = StartAtFullSize(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(ShowTab(main.GetTopLeft() + kTradesTab));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    wxPoint strip;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (strip = StripPoint(main)).x >= 0; }, 30s));
    xdrive::Screenshot(main, "TradeRecordRoad_Strip");

    const struct {
        const char* shot;
        int mark;      // the list's radio button
        bool allRows;  // the page lists the 13 columns of 成交记录, not the 7 of 成交统计
    } cases[] = {{"Detail", kDetailMark, true}, {"Summary", kSummaryMark, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        ASSERT_TRUE(ChooseList(main, strip, c.mark));
        ASSERT_TRUE(RightClickForMenu(strip)) << "no menu on the strip";
        const wxRect menu = xdrive::FindMenuRect();
        xdrive::Screenshot(wxRect(main.x, menu.y - 40, menu.GetRight() - main.x + 20, menu.height + 80),
                           std::string("TradeRecordRoad_Menu") + c.shot);
        // Auto widths, export, column settings.
        for (int i = 0; i < 3; ++i) xdrive::Key(WXK_DOWN);
        xdrive::Key(WXK_RETURN);
        const wxRect dlg = xdrive::WaitForWindow(kSettingsTitle, 60s);
        ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
        xdrive::WaitScreenStable(dlg, 500ms, 20s);
        xdrive::Screenshot(dlg, std::string("TradeRecordRoad_Settings") + c.shot);
        // The page's column names from the eighth row (投保) down to the thirteenth (账号).
        const long names = xdrive::DarkPixels(wxRect(dlg.x + 190, dlg.y + 232, 90, 80));
        if (c.allRows)
            EXPECT_GT(names, 40) << "not the page of 成交记录";
        else
            EXPECT_EQ(names, 0) << "not the page of 成交统计";
        ASSERT_TRUE(xdrive::DismissWithKey(kSettingsTitle, WXK_ESCAPE, 60s));
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
