// The program ended by SIGTERM (a session's end, as 系统 → 退出 without the question) while a
// modal dialog or a pop-up menu is up, under a window manager: whatever the dialog's parent, it
// ends as its Cancel or No would end it, and the program exits 0 within seconds, without a crash
// report or a toolkit line on standard error; nothing the dialog would have done reaches the
// front.
#include <csignal>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/ToolkitComplaints.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

const std::string kOwnPasswordTitle = "\xE4\xBF\xAE\xE6\x94\xB9\xE5\xAF\x86\xE7\xA0\x81";  // 修改密码
const std::string kSmallWindowTitle = "\xE4\xB8\x8B\xE5\x8D\x95\xE6\x9D\xBF";  // 下单板
const std::string kDefaultsTitle = "\xE6\x8F\x90\xE7\xA4\xBA";  // 提示
// The risk page's row in the settings tree (the group and order nodes open).
constexpr int kRiskRow = 13;

// The main window's rectangle once it stands still.
wxRect StillMainWindow() {
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    return xdrive::FindWindowRect(kMainTitle);
}

// The order entry's standard panel (the buy colour) in the main window's lower right quarter.
wxRect StandardEntryPanel() {
    wxRect panel;
    xdrive::WaitUntil(
        [&] {
            const wxRect main = xdrive::FindWindowRect(kMainTitle);
            const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
            return !(panel = BuyColourRect(lowerRight)).IsEmpty();
        },
        60s);
    return panel;
}

struct DialogUp {
    const char* name;
    std::string title;
    // Brings the dialog up from the logged-in main window.
    std::function<void(unsigned long window)> open;
    // Fills it in as far as its OK would go (the dialog's client rectangle).
    std::function<void(const wxRect& dialog)> fill = [](const wxRect&) {};
    // A file the dialog's OK would change, written so before the start: after the exit it
    // holds kept, not changed.
    const char* savedFile = nullptr;
    const char* before = "";
    const char* kept = "";
    const char* changed = "";
};

void PrintTo(const DialogUp& d, std::ostream* os) { *os << d.name; }

const DialogUp kDialogsUp[] = {
    // The close box pressed, the question not answered.
    {"CloseQuestion", kQuitTitle, [](unsigned long window) { xdrive::SendCloseRequest(window); }},
    // 选项 → 设置, the user's volume limit of 20 made 50 on the risk page (OK keeps it for the
    // user file the exit writes).
    {"Settings", kSettingsTitle, [](unsigned long window) { OpenSettings(window, kDemoOptionsMenu); },
     [](const wxRect& dialog) {
         xdrive::WaitScreenStable(dialog, 300ms, 10s);
         ShowSettingsPage(dialog, kRiskRow);
         // The page area is bare until a page shows: the row again while a click was lost.
         const wxRect page(PageAt(dialog, 0, 0), wxSize(dialog.width - 180, 330));
         EXPECT_TRUE(xdrive::WaitUntil(
             [&] {
                 if (DarkPixels(xdrive::GrabScreen(page)) > 0) return true;
                 xdrive::Click(TreeRow(dialog, kRiskRow));
                 return false;
             },
             60s))
             << "no risk page";
         xdrive::WaitScreenStable(page, 300ms, 10s);
         xdrive::Click(PageAt(dialog, 65, 48));
         xdrive::KeyWith('A', wxMOD_CONTROL);
         xdrive::Type("50");
         xdrive::WaitScreenStable(dialog, 300ms, 5s);
     },
     "usercfg.xml", "<GuiCfgInfo><Order><VolumeLimit>20</VolumeLimit></Order></GuiCfgInfo>",
     "<VolumeLimit>20</VolumeLimit>", "<VolumeLimit>50</VolumeLimit>"},
    // The order entry floats as the small window; the password page then opens in a dialog of
    // its own.
    {"PasswordInItsOwnWindow", kOwnPasswordTitle,
     [](unsigned long window) {
         const wxRect main = StillMainWindow();
         for (int attempt = 0; attempt < 3 && xdrive::FindWindowRect(kSmallWindowTitle).IsEmpty(); ++attempt) {
             xdrive::Click(wxPoint(main.x + 40, main.y + 49));
             xdrive::WaitForWindow(kSmallWindowTitle, 10s);
         }
         xdrive::WaitWindowSettled(kSmallWindowTitle, 10s);
         MenuCommand(window, kConfigMenu, 3);
     },
     [](const wxRect& dialog) {
         xdrive::Click(dialog.GetTopLeft() + wxPoint(183, 110));
         xdrive::Type("qm888888");
         xdrive::Key(WXK_TAB);
         xdrive::Type("qm999999");
         xdrive::Key(WXK_TAB);
         xdrive::Type("qm999999");
         xdrive::WaitScreenStable(dialog, 300ms, 10s);
     }},
    // An order typed into the panel and sent: the confirm dialog, which has no parent.
    {"OrderConfirm", kConfirmOrderTitle,
     [](unsigned long) {
         const wxRect panel = StandardEntryPanel();
         if (panel.IsEmpty()) return;
         TypeInto(wxPoint(panel.x + 100, panel.y + 13), "cu2508");
         xdrive::Key(WXK_RETURN);
         xdrive::Type("1");
         xdrive::Key(WXK_RETURN);
         xdrive::Type("1");
         xdrive::WaitScreenStable(panel, 300ms, 5s);
         for (int attempt = 0; attempt < 3 && xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty(); ++attempt) {
             xdrive::Click(wxPoint(panel.x + 42, panel.y + 145));
             xdrive::WaitForWindow(kConfirmOrderTitle, 10s);
         }
     }},
    // 选项 → 恢复默认版面 asks in a box shown without a parent.
    {"BoxWithoutParent", kDefaultsTitle, [](unsigned long window) { MenuCommand(window, kDemoOptionsMenu, 3); }},
    // The quotation list's menu (a pop-up menu runs the toolkit's loop until it goes; no title).
    {"QuoteListMenu", "",
     [](unsigned long) {
         const wxRect main = StillMainWindow();
         RightClickForMenu(wxPoint(main.x + 100, main.y + 104));
     }},
};

class EndedWithDialogUp : public testing::TestWithParam<DialogUp> {};

} // namespace

TEST_P(EndedWithDialogUp, ExitsCleanlyAndSendsNothing) {
    const DialogUp& up = GetParam();
    ProgramRun run;
    // Boxes show as windows, the close question among them.
    run.SetModalAnswers("show");
    KeyboardOnlyInput(run);
    if (up.savedFile) std::ofstream(run.Dir() + "/" + up.savedFile) << up.before;
    run.Edit("syscfg.xml", "<size width=\"0\" height=\"0\"/>", "<size width=\"1260\" height=\"700\"/>");
    WindowManager wm(run.Dir() + "/metacity.err");
    ASSERT_TRUE(wm.WaitRunning(30s)) << Slurp(run.Dir() + "/metacity.err");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    StillMainWindow();

    up.open(window);
    const std::string shot = std::string("CloseOnRequestRoad_") + up.name;
    wxRect shown;
    if (up.title.empty()) {
        ASSERT_FALSE((shown = xdrive::WaitForMenuDrawn(60s)).IsEmpty()) << xdrive::MappedTitles();
        xdrive::Screenshot(shown, shot);
    } else {
        unsigned long dialog = 0;
        ASSERT_FALSE(xdrive::WaitForWindow(up.title, 60s).IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
        shown = xdrive::WaitWindowSettled(up.title, 10s, &dialog);
        up.fill(shown);
        xdrive::Screenshot(xdrive::FrameRect(dialog), shot);
    }
    const std::string before = run.Stderr();

    ASSERT_EQ(0, ::kill(run.TerminalPid(), SIGTERM));
    EXPECT_EQ(0, run.WaitExit(30s)) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_FALSE(run.Exists("Exception.dmp")) << run.Read("Exception.dmp");
    const std::string after = run.Stderr().substr(before.size());
    EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr()));
    EXPECT_EQ("", after);
    const std::string front = run.Read("front.err");
    EXPECT_EQ(0u, Count(front, " entered:")) << front;
    EXPECT_EQ(0u, Count(front, "password update")) << front;
    if (up.savedFile) {
        const std::string saved = run.Read(up.savedFile);
        EXPECT_NE(std::string::npos, saved.find(up.kept)) << saved;
        EXPECT_EQ(std::string::npos, saved.find(up.changed)) << saved;
    }
    EXPECT_FALSE(shown.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(CloseOnRequestRoad, EndedWithDialogUp, testing::ValuesIn(kDialogsUp),
                         [](const testing::TestParamInfo<DialogUp>& info) { return std::string(info.param.name); });
