// Every dialog the menus of the shipped demo open: it comes centred where it belongs, shows its
// texts whole (the terminal logs the labels it could not fit), closes with Esc alone and draws
// without the toolkit's size assertions.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

enum class Place { Parent, Screen };

struct DialogEntry {
    const char* name;
    int menu, entry;
    Place place;
    // What the terminal says on standard error once the dialog's query is answered ("" none).
    const char* answered = "";
};

// Menus of the demo: 0 system, 5 position (for the selected position), 6 option orders,
// 7 options, 8 plug-ins, 9 help; the others show pages.
const DialogEntry kDialogs[] = {
    {"MovePosition", 5, 0, Place::Parent},
    {"SwapPosition", 5, 1, Place::Parent},  {"QuoteRequest", 6, 0, Place::Parent},
    {"ExerciseOrders", 6, 2, Place::Screen, "\xE6\x9F\xA5\xE8\xAF\xA2\xE7\xBB\x93\xE6\x9E\x9C\xE4\xB8\xBA\xE7\xA9\xBA"},  // 查询结果为空
    {"Settings", 7, 2, Place::Parent},      {"PluginManager", 8, 0, Place::Parent},
    {"About", 9, 1, Place::Parent},
};

// The window that is mapped now and was not among before; id 0 when none came.
xdrive::MappedWindow WaitNewWindow(const std::vector<xdrive::MappedWindow>& before)
{
    xdrive::MappedWindow found{0, "", wxRect()};
    xdrive::WaitUntil(
        [&] {
            for (const xdrive::MappedWindow& w : xdrive::MappedWindows()) {
                bool known = false;
                for (const xdrive::MappedWindow& b : before) known = known || b.id == w.id;
                if (!known) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        30s);
    return found;
}

bool Mapped(unsigned long id)
{
    for (const xdrive::MappedWindow& w : xdrive::MappedWindows())
        if (w.id == id) return true;
    return false;
}

void ExpectCentredOn(const wxRect& dlg, const wxRect& on, const std::string& what)
{
    const wxPoint a = dlg.GetTopLeft() + wxPoint(dlg.width / 2, dlg.height / 2);
    const wxPoint b = on.GetTopLeft() + wxPoint(on.width / 2, on.height / 2);
    EXPECT_LE(std::abs(a.x - b.x), 2) << what << " at " << dlg.x << "," << dlg.y << " " << dlg.width << "x" << dlg.height;
    EXPECT_LE(std::abs(a.y - b.y), 2) << what << " at " << dlg.x << "," << dlg.y << " " << dlg.width << "x" << dlg.height;
}

} // namespace

TEST(DialogRound, EveryMenuDialogCentredWholeAndClosedByEsc)
{
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    const wxRect screen(wxPoint(0, 0), xdrive::ScreenSize());
    // The positions page's first row (the position commands need one).
    ASSERT_TRUE(ClickFirstPositionRow(main)) << "the first position was not selected";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);

    for (const DialogEntry& d : kDialogs) {
        SCOPED_TRACE(d.name);
        const std::vector<xdrive::MappedWindow> before = xdrive::MappedWindows();
        MenuCommand(window, d.menu, d.entry);
        const xdrive::MappedWindow dlg = WaitNewWindow(before);
        EXPECT_NE(0ul, dlg.id) << "no window came for " << d.name << "; mapped: " << xdrive::MappedTitles();
        if (!dlg.id) {
            xdrive::Screenshot(main, std::string("DialogRound_Missing") + d.name);
            continue;
        }
        // Its answer's box comes and goes before keys go to the dialog.
        if (*d.answered) {
            EXPECT_TRUE(run.WaitStderr(d.answered, 60s)) << d.name << " got no answer: " << run.Stderr();
        }
        xdrive::WaitScreenStable(dlg.rect, 300ms, 10s);
        xdrive::Screenshot(dlg.rect, std::string("DialogRound_") + d.name);
        if (std::string(d.name) == "Settings")
            for (int row = 0; row < 14; ++row) {  // each page is built when its row is chosen
                xdrive::Click(TreeRow(dlg.rect, row));
                xdrive::WaitScreenStable(dlg.rect, 300ms, 10s);
                xdrive::Screenshot(dlg.rect, "DialogRound_Settings" + std::to_string(row));
            }
        ExpectCentredOn(dlg.rect, d.place == Place::Parent ? main : screen, d.name);
        xdrive::Focus(dlg.id);
        xdrive::Key(WXK_ESCAPE);
        if (!xdrive::WaitUntil([&] { return !Mapped(dlg.id); }, 20s)) {
            ADD_FAILURE() << d.name << " [" << dlg.title << "] did not close on Esc";
            xdrive::SendCloseRequest(dlg.id);
            ASSERT_TRUE(xdrive::WaitUntil([&] { return !Mapped(dlg.id); }, 20s)) << d.name << " did not close";
        }
    }

    // The lock: centred on the screen while the main window is hidden, and Esc does not end it.
    MenuCommand(window, 0, 0);
    xdrive::MappedWindow lock{0, "", wxRect()};
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            for (const xdrive::MappedWindow& w : xdrive::MappedWindows())
                if (w.id != window && w.title.rfind(kMainTitle, 0) != 0) lock = w;
            return lock.id != 0 && !Mapped(window);
        },
        30s))
        << "the lock did not come: " << xdrive::MappedTitles();
    xdrive::WaitScreenStable(lock.rect, 300ms, 10s);
    xdrive::Screenshot(lock.rect, "DialogRound_Lock");
    ExpectCentredOn(lock.rect, screen, "Lock");
    xdrive::Focus(lock.id);
    xdrive::Key(WXK_ESCAPE);
    xdrive::Type("qm888888");
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !Mapped(lock.id) && Mapped(window); }, 30s)) << xdrive::MappedTitles();

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    for (const std::string& line : CutOffLines(run.ReadAll("log_quillmarsh"))) ADD_FAILURE() << line;
    // The move and swap dialogs' price spins have the room they are drawn in.
    EXPECT_EQ(std::string::npos, run.Stderr().find("gtk_box_gadget_distribute")) << run.Stderr();
}

// The dialogs before the main window: the login dialog with the version line it paints and the
// proxy dialog its server choice opens show their texts whole.
TEST(DialogRound, LoginAndProxyDialogsShowTheirTextsWhole)
{
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront() && run.StartTerminal()) << run.Stderr();
    const wxRect login = xdrive::WaitForWindow(kLoginTitle, 60s);
    ASSERT_FALSE(login.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitForWindow(kKeyboardTitle, 30s);
    xdrive::WaitScreenStable(login, 300ms, 10s);
    xdrive::Screenshot(login, "DialogRound_Login");
    // The version line, white on the dark picture, ends inside the dialog: no light pixel in the
    // last columns of its rows.
    const wxImage top = xdrive::GrabScreen(wxRect(login.GetRight() - 3, login.y + 45, 4, 35));
    int light = 0;
    for (int y = 0; y < top.GetHeight(); ++y)
        for (int x = 0; x < top.GetWidth(); ++x)
            light += top.GetRed(x, y) > 160 && top.GetGreen(x, y) > 160 && top.GetBlue(x, y) > 160;
    EXPECT_EQ(0, light) << "the version line runs past the login dialog's edge";
    // The last item of the server choice opens the proxy dialog.
    unsigned long loginWindow = 0;
    xdrive::FindWindowRect(kLoginTitle, &loginWindow);
    xdrive::Focus(loginWindow);
    xdrive::Click(login.GetTopLeft() + wxPoint(325, 143));
    xdrive::WaitScreenStable(login, 300ms, 5s);
    const std::vector<xdrive::MappedWindow> before = xdrive::MappedWindows();
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
    const xdrive::MappedWindow proxy = WaitNewWindow(before);
    ASSERT_NE(0ul, proxy.id) << "the proxy dialog did not come: " << xdrive::MappedTitles();
    xdrive::WaitScreenStable(proxy.rect, 300ms, 10s);
    xdrive::Screenshot(proxy.rect, "DialogRound_Proxy");
    xdrive::Focus(proxy.id);
    xdrive::Key(WXK_ESCAPE);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !Mapped(proxy.id); }, 20s)) << "the proxy dialog did not close on Esc";
    ASSERT_TRUE(xdrive::SendCloseRequest(loginWindow));
    run.WaitExit(60s);
    for (const std::string& line : CutOffLines(run.ReadAll("log_quillmarsh"))) ADD_FAILURE() << line;
}
