// The quotation window in the built program against ctpfront: after the login the shipped
// groups stand as buttons on the toolbar with the first one painted, quotes stream in red and
// green, and a click on another group button changes what the front is subscribed to; after a
// settlement the new day's first quote shows its own volume as 现手.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include <wx/image.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadLists.h"
#include "tests/orderentry/road/RoadPanel.h"
#include "tests/ToolkitComplaints.h"

using namespace std::chrono_literals;

namespace {

bool IsSelectedButton(const wxImage& img, int x, int y) {
    return img.GetRed(x, y) == 214 && img.GetGreen(x, y) == 48 && img.GetBlue(x, y) == 18;
}

// The columns of the selected group button's colour in the toolbar row: first and last x.
std::pair<int, int> SelectedButtonSpan(const wxImage& bar) {
    int first = -1, last = -1;
    for (int x = 0; x < bar.GetWidth(); ++x)
        for (int y = 0; y < bar.GetHeight(); ++y)
            if (IsSelectedButton(bar, x, y)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Rows of the picture holding pure red and pure green pixels (prices above and below the
// pre-settlement price).
std::pair<int, int> RedGreenRows(const wxImage& img) {
    int red = 0, green = 0;
    for (int y = 0; y < img.GetHeight(); ++y) {
        bool r = false, g = false;
        for (int x = 0; x < img.GetWidth(); ++x) {
            const int R = img.GetRed(x, y), G = img.GetGreen(x, y), B = img.GetBlue(x, y);
            r = r || (R > 200 && G < 60 && B < 60);
            g = g || (G > 200 && R < 60 && B < 60);
        }
        red += r;
        green += g;
    }
    return {red, green};
}

}  // namespace

TEST(QuotRoad, GroupButtonsQuotesInColourAndAGroupSwitchSeenAtTheFront) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.SetModalAnswers("yes");  // the close question
    // A window wide enough for the order tools and the six group buttons.
    run.Edit("syscfg.xml", "<size width=\"0\" height=\"0\"/>", "<size width=\"1260\" height=\"700\"/>");
    // hc2510 in the second group too (the account holds rb2510, cu2508 and m2509: their quotes
    // stay subscribed for the positions whatever the quote list shows).
    run.Edit("InstrumentGroup.xml", "<Instrument id=\"y2509\"/>", "<Instrument id=\"y2509\"/><Instrument id=\"hc2510\"/>");
    ASSERT_TRUE(run.StartFront({"--always-open"}));
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    const wxRect toolbar(main.x, main.y + 28, main.width, 44);
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "QuotRoad_LoggedIn");

    // The first group's button is painted 214, 48, 18.
    std::pair<int, int> span;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (span = SelectedButtonSpan(xdrive::GrabScreen(toolbar))).first >= 0; },
                                  60s));
    EXPECT_GT(span.second - span.first, 50);  // a 72-pixel button

    // Quotes arrive: prices in red and green in the quote rows below the toolbar.
    const wxRect grid(main.x, main.y + 72, main.width, main.height / 2 - 72);
    std::pair<int, int> rows;
    EXPECT_TRUE(xdrive::WaitUntil([&] {
        rows = RedGreenRows(xdrive::GrabScreen(grid));
        return rows.first > 0 && rows.second > 0;
    }, 60s)) << rows.first << " red rows, " << rows.second << " green rows";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 5s);
    xdrive::Screenshot(main, "QuotRoad_MainWindow");
    EXPECT_NE(std::string::npos, run.Read("front.err").find("subscribe hc2510")) << run.Read("front.err");

    // The second group's button, just right of the first: hc2510, in both groups, leaves and
    // comes back; ag2508, only in the first group, leaves.
    const size_t before = run.Read("front.err").size();
    xdrive::Click(wxPoint(toolbar.x + span.second + 40, toolbar.y + toolbar.height / 2));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return SelectedButtonSpan(xdrive::GrabScreen(toolbar)).first > span.first; },
                                  60s));
    ASSERT_TRUE(xdrive::WaitUntil([&] {
        const std::string log = run.Read("front.err").substr(before);
        const size_t off = log.find("unsubscribe hc2510");
        return off != std::string::npos && log.find("] subscribe hc2510", off) != std::string::npos &&
               log.find("unsubscribe ag2508") != std::string::npos;
    }, 60s)) << run.Read("front.err").substr(before);
    EXPECT_EQ(std::string::npos, run.Read("front.err").substr(before).find("] subscribe ag2508"));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 5s);
    xdrive::Screenshot(main, "QuotRoad_SecondGroup");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

const std::string kContract = "\xE5\x90\x88\xE7\xBA\xA6";  // 合约

// The quote list's row of the contract as its export shows it (UTF-8 cells by heading); empty when
// the export did not come or has no such row.
std::map<std::string, std::string> ExportedQuoteRow(ProgramRun& run, const wxPoint& inList, const std::string& name,
                                                    const std::string& contract) {
    // 条件单, 自动调整列宽, 导出列表.
    for (const auto& row : ReadExport(ExportList(run, inList, name, 3)))
        if (const auto it = row.find(kContract); it != row.end() && it->second == contract) return row;
    return {};
}

const std::string kVolume = "\xE6\x88\x90\xE4\xBA\xA4\xE9\x87\x8F";  // 成交量
const std::string kSince = "\xE7\x8E\xB0\xE6\x89\x8B";                   // 现手

}  // namespace

// The day settles while the terminal is logged in: the new day's first quote of a contract has
// less volume than the old day's last, and 现手 shows the quote's own volume, not a difference.
TEST(QuotRoad, TheNewDaysFirstQuoteShowsItsOwnVolumeSinceThePrevious) {
    ProgramRun run;
    run.SetModalAnswers("yes");  // the close question
    // In the day session, quotes stepping twice a second; after the settlement the clock stands
    // hours before the night session, so no quote of the new day moves.
    wxRect main;
    const unsigned long window =
        StartAtFullSize(run, main, {"--start", "13:40:00", "--settle-at", "17:00:00", "--quote-rate", "2"});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxPoint inList(main.x + 200, main.y + 110);

    // The old day's last quote of rb2510 carries a volume.
    std::map<std::string, std::string> old;
    for (int i = 0; i < 5 && (i == 0 || (!old.empty() && std::atoi(old[kVolume].c_str()) <= 0)); ++i)
        old = ExportedQuoteRow(run, inList, "old" + std::to_string(i) + ".csv", "rb2510");
    ASSERT_FALSE(old.empty()) << run.Stderr();
    ASSERT_GT(std::atoi(old[kVolume].c_str()), 0) << old[kVolume];

    std::string why;
    ASSERT_FALSE(SettleAndConfirm(run, why).empty()) << why;

    // The new day's first quote (until it comes the list shows the old day's last): its volume
    // starts again.
    std::map<std::string, std::string> now = old;
    for (int i = 0; i < 10 && !now.empty() && now[kVolume] == old[kVolume]; ++i)
        now = ExportedQuoteRow(run, inList, "new" + std::to_string(i) + ".csv", "rb2510");
    ASSERT_FALSE(now.empty()) << run.Stderr();
    ASSERT_LT(std::atoi(now[kVolume].c_str()), std::atoi(old[kVolume].c_str()));
    EXPECT_EQ(now[kVolume], now[kSince]) << "the old day's volume " << old[kVolume];
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "QuotRoad_NewDay");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    // The file choosers and the statement left no toolkit complaint.
    EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr()));
}
