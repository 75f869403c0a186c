// The pages of the main window in both layouts: the account pages the menus put into the side
// pane, each form of the order entry and the tabs of the lower notebook show every label, radio
// button, check box and button whole (the terminal checks each page it shows in its fonts and
// logs what it shows whole or cut off), and standard error holds no toolkit complaint.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/ToolkitComplaints.h"

using namespace std::chrono_literals;

namespace {

struct PageEntry {
    const char* page;  // the page's class, as the module log names it
    int menu, entry;   // the menu entry that opens it (0-based)
};

// Menus of the demo: 1 account services, 3 query, 4 transfer.
const PageEntry kAccountPages[] = {
    {"J_ZiXuanHeYueDlg", 1, 0},     {"J_WeiTuoCanShuDlg", 1, 1}, {"J_XiTongCanShuDlg", 1, 2},
    {"CJ_ModifyPwdDlg", 1, 3},      {"J_ShuZiKuaiJieJianDlg", 1, 4}, {"CJ_ChuRuJinDlg", 3, 0},
    {"CJ_JieSuanDlg", 3, 1},        {"CBankTransferDlg", 4, 0},
};

struct FormEntry {
    const char* name;
    int x;  // the order entry form's button on the tool bar, from the main window's left
};

const FormEntry kForms[] = {{"Batch", 183}, {"Condition", 243}, {"StopLimit", 318}, {"FakFok", 406}, {"Standard", 123}};

// The tabs of the lower left notebook in the main window 1100 wide: orders, trades, working
// orders, positions, funds, instruments, local orders, option quotes.
const int kLowerTabs[] = {119, 163, 205, 257, 328, 390, 462, 40};

// What the module log says of the page's last check: "whole", "cut" or "" when it was not checked.
std::string LastCheck(const std::string& log, const std::string& page)
{
    const std::string key = "[" + page + "] ";
    std::string verdict;
    for (size_t p = log.find(key); p != std::string::npos; p = log.find(key, p + 1)) {
        const std::string rest = log.substr(p + key.size(), log.find('\n', p) - p - key.size());
        if (rest.find("texts whole") != std::string::npos) verdict = "whole";
        if (rest.find("texts cut off") != std::string::npos) verdict = "cut";
    }
    return verdict;
}


// The main window as wide as the screen (the status bar's fields then have their room), then
// closed: the module log names no text cut off in any page the run showed.
void WideAndClosed(ProgramRun& run, unsigned long window, const std::string& layout)
{
    xdrive::MoveResize(window, wxRect(0, 0, xdrive::ScreenSize().x, 1000));
    wxRect main;
    xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == xdrive::ScreenSize().x; }, 60s);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "PageRound_Wide" + layout);
    // The order entry's page is checked once shown, on a slow terminal maybe after the resize.
    const bool checked = xdrive::WaitUntil(
        [&] { return run.ReadAll("log_quillmarsh").find("[OrderInsertPanel] ") != std::string::npos; }, 60s);
    EXPECT_TRUE(checked) << "the order entry's page was not checked";
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    const std::string log = run.ReadAll("log_quillmarsh");
    for (const std::string& line : CutOffLines(log)) ADD_FAILURE() << line;
    EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr()));
}

} // namespace

TEST(PageRound, EveryPageOfTheMainWindowShowsItsTextsWhole)
{
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);

    for (const PageEntry& p : kAccountPages) {
        SCOPED_TRACE(p.page);
        const wxPoint page = OpenPage(window, main, p.menu, p.entry);
        EXPECT_GE(page.x, 0) << p.page << " not in the side pane";
        xdrive::Screenshot(main, std::string("PageRound_") + p.page);
        std::string verdict;
        xdrive::WaitUntil([&] { return !(verdict = LastCheck(run.ReadAll("log_quillmarsh"), p.page)).empty(); }, 60s);
        EXPECT_EQ("whole", verdict) << p.page << " was not checked or shows texts cut off";
        if (&p == &kAccountPages[std::size(kAccountPages) - 1]) {
            xdrive::Click(page + wxPoint(271, 27));  // its return button
            xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
        }
    }
    for (const FormEntry& f : kForms) {
        SCOPED_TRACE(f.name);
        xdrive::Click(main.GetTopLeft() + wxPoint(f.x, 49));
        xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
        xdrive::Screenshot(main, std::string("PageRound_OrderEntry") + f.name);
    }

    for (int x : kLowerTabs) {
        xdrive::Click(main.GetTopLeft() + wxPoint(x, 474));
        xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
        xdrive::Screenshot(main, "PageRound_LowerTab" + std::to_string(x));
    }
    WideAndClosed(run, window, "Standard");
}

TEST(PageRound, TheClassicLayoutsPagesShowTheirTextsWhole)
{
    ProgramRun run;
    std::ofstream(run.Dir() + "/layout.xml") << Slurp(std::string(QM_BIN_DIR) + "/layout/2.layout");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(AboveStatusBar(EnlargeMain(window)), 500ms, 20s);
    WideAndClosed(run, window, "Classic");
}
