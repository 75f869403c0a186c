// The user's own files in the built program: damaged ones are kept aside under names no save
// takes (never over an earlier copy), the user is told once after the login which files were
// set aside and where, a relogin's two saves leave the user's groups in the copy, and groups
// sharing one id each keep their own changes.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const std::string kSetAsideTitle = "\xE6\x96\x87\xE4\xBB\xB6\xE6\x97\xA0\xE6\xB3\x95\xE8\xAF\xBB\xE5\x8F\x96";  // 文件无法读取
const std::string kSetAsideBox = "MODALBOX\t" + kSetAsideTitle + "\t";

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The standard error line of the set-aside message ("" when none).
std::string SetAsideLine(const std::string& err) {
    const size_t at = err.find(kSetAsideBox);
    return at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) - at);
}

// The demo user's file of the day holding one parked order for the open, then cut short as a
// failed disk leaves it; its bytes.
std::string WriteDamagedLocalOrders(const ProgramRun& run, const std::string& day, std::string& path) {
    path = WritePausedParkedOrder(run, day);
    std::string bytes = run.Read(path.substr(run.Dir().size() + 1));
    bytes.resize(bytes.size() - 100);
    WriteText(path, bytes);
    return bytes;
}

// Relogin from the system menu (lock, separator, relogin); the replacement's main window, 0 when
// it did not come. The first instance ends with 0.
unsigned long Relogin(ProgramRun& run, unsigned long window) {
    StartRelogin(window);
    if (!xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kLoginTitle).IsEmpty(); }, 60s)) return 0;
    LogInToMainWindow(run);
    if (run.WaitExit(120s) != 0) return 0;
    unsigned long replacement = 0;
    xdrive::WaitUntil(
        [&] { return !xdrive::FindWindowRect(kMainTitle, &replacement).IsEmpty() && replacement != window; }, 60s);
    return replacement == window ? 0 : replacement;
}

}  // namespace

// A user file damaged a second time: the copy of the first time stays, the new one goes beside
// it; layout, groups and the day's local orders are kept aside too, and one message after the
// login names each file, what is used instead and where the copy is.
TEST(UserFilesRoad, DamagedFilesAreKeptAsideAndNamedInOneMessageAfterTheLogin) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront());
    const std::string day = FrontTradingDay(run);
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    std::string orders;
    const std::string orderBytes = WriteDamagedLocalOrders(run, day, orders);

    const std::string earlier = "<GuiCfgInfo>" + std::string(13000, 'e');
    const std::string user = "<GuiCfgInfo><MainWindow Top=\"1\"/>" + std::string(9000, 'u');
    const std::string layout = "<splitterlayout><splitter dir=\"vertical\">";
    const std::string groups = "<InstrumentGroup id=\"1\"><Group name=\"mine\" id=\"1\" Visibility=\"1\">"
                               "<Instrument id=\"rb2510\"/>";
    WriteText(run.Dir() + "/usercfg.xml.bad", earlier);
    WriteText(run.Dir() + "/usercfg.xml", user);
    WriteText(run.Dir() + "/layout.xml", layout);
    WriteText(run.Dir() + "/InstrumentGroup.xml", groups);

    run.SetModalAnswers("show");
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect box = xdrive::WaitForWindow(kSetAsideTitle, 60s);
    ASSERT_FALSE(box.IsEmpty()) << "awaited the set-aside message\n" << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(box, 300ms, 10s);
    xdrive::Screenshot(box, "UserFilesRoad_SetAsideMessage");

    const std::string line = SetAsideLine(run.Stderr());
    for (const std::string& part :
         {std::string("usercfg.xml"), run.Dir() + "/usercfg.xml.bad1", std::string("layout.xml"),
          run.Dir() + "/layout.xml.bad", std::string("InstrumentGroup.xml"), run.Dir() + "/InstrumentGroup.xml.bad",
          orders.substr(orders.rfind('/') + 1), orders + ".bad"})
        EXPECT_NE(std::string::npos, line.find(part)) << part << "\n" << line;
    unsigned long boxWindow = 0;
    xdrive::FindWindowRect(kSetAsideTitle, &boxWindow);
    xdrive::Focus(boxWindow);
    xdrive::Key(WXK_RETURN);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSetAsideTitle).IsEmpty(); }, 60s));

    // The files as they were, beside the program's new ones; the earlier copy untouched.
    EXPECT_EQ(earlier, run.Read("usercfg.xml.bad"));
    EXPECT_EQ(user, run.Read("usercfg.xml.bad1"));
    EXPECT_EQ(layout, run.Read("layout.xml.bad"));
    EXPECT_EQ(groups, run.Read("InstrumentGroup.xml.bad"));
    EXPECT_EQ(orderBytes, run.Read(orders.substr(run.Dir().size() + 1) + ".bad"));
    struct stat st;
    ASSERT_EQ(0, ::stat((run.Dir() + "/usercfg.xml.bad1").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    unsigned long quit = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kQuitTitle, &quit).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
    xdrive::Focus(quit);
    xdrive::Key(WXK_RETURN);
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();

    // The exit's save wrote new files beside the copies and replaced none of them.
    EXPECT_EQ(earlier, run.Read("usercfg.xml.bad"));
    EXPECT_EQ(user, run.Read("usercfg.xml.bad1"));
    EXPECT_EQ(layout, run.Read("layout.xml.bad"));
    EXPECT_EQ(groups, run.Read("InstrumentGroup.xml.bad"));
    EXPECT_FALSE(run.Exists("usercfg.xml.bad2"));
    EXPECT_FALSE(run.Exists("InstrumentGroup.xml.bad1"));
    EXPECT_NE(std::string::npos, run.Read("usercfg.xml").find("<GuiCfgInfo"));
    EXPECT_EQ(1u, Count(run.Stderr(), kSetAsideBox)) << run.Stderr();
}

// Relogin saves twice (the relogin's save, then the first instance's exit): the copy of a damaged
// group file still holds the user's groups afterwards, and the new instance is told nothing.
TEST(UserFilesRoad, ARestartAfterADamagedGroupFileKeepsTheUsersGroups) {
    ProgramRun run;
    const std::string groups = "<InstrumentGroup id=\"1\"><Group name=\"mine\" id=\"1\" Visibility=\"1\">"
                               "<Instrument id=\"rb2510\"/><Instrument id=\"cu2508\"/></Group><Group name=\"cut";
    WriteText(run.Dir() + "/InstrumentGroup.xml", groups);
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(run.WaitStderr(kSetAsideBox, 60s)) << run.Stderr();
    xdrive::WaitScreenStable(AboveStatusBar(xdrive::FindWindowRect(kMainTitle)), 500ms, 10s);

    const unsigned long replacement = Relogin(run, window);
    ASSERT_NE(0u, replacement) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_EQ(groups, run.Read("InstrumentGroup.xml.bad"));
    EXPECT_FALSE(run.Exists("InstrumentGroup.xml.bad1"));

    ASSERT_TRUE(xdrive::SendCloseRequest(replacement));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kMainTitle).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
    EXPECT_EQ(groups, run.Read("InstrumentGroup.xml.bad"));
    EXPECT_FALSE(run.Exists("InstrumentGroup.xml.bad1"));
    EXPECT_NE(std::string::npos, run.Read("InstrumentGroup.xml").find("<InstrumentGroup"));
}

// Two groups the file gives one id: a row deleted in the second group's tab leaves that group,
// and the first keeps its rows, in the file the exit writes.
TEST(UserFilesRoad, DeletingInTheSecondOfTwoGroupsWithOneIdIsSaved) {
    ProgramRun run;
    WriteText(run.Dir() + "/InstrumentGroup.xml",
              "<InstrumentGroup id=\"1\">"
              "<Group name=\"A\" id=\"1\" Visibility=\"1\"><Instrument id=\"rb2510\"/><Instrument id=\"hc2510\"/></Group>"
              "<Group name=\"B\" id=\"1\" Visibility=\"1\"><Instrument id=\"cu2508\"/><Instrument id=\"al2508\"/></Group>"
              "</InstrumentGroup>");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::MoveTo(wxPoint(0, 0));
    GroupButtons b;
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            b = FindGroupButtons(main);
            return b.buttons.size() == 2 && b.redButtons == 1;
        },
        60s))
        << "awaited two group buttons";
    const wxRect rows(main.x + 4, main.y + 90, 200, 60);
    const wxImage before = xdrive::GrabScreen(rows);
    xdrive::Click(wxPoint(b.buttons[1] + 36, b.y + 10));
    EXPECT_TRUE(xdrive::WaitScreenChange(rows, before, 60s)) << "the second group not shown";
    ASSERT_TRUE(ClickQuoteRow(main, 30));
    xdrive::Screenshot(main, "UserFilesRoad_SecondGroupRowSelected");
    const wxImage selected = xdrive::GrabScreen(rows);
    xdrive::Key(WXK_DELETE);
    // The question before the deletion: its yes button.
    const wxRect ask = xdrive::WaitForWindow(kDeleteTitle, 60s);
    ASSERT_FALSE(ask.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(ask, 300ms, 10s);
    xdrive::Click(ask.GetTopLeft() + wxPoint(145, 77));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kDeleteTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(xdrive::WaitScreenChange(rows, selected, 60s)) << "the row not taken out";
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "UserFilesRoad_SecondGroupRowDeleted");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    const std::string file = run.Read("InstrumentGroup.xml");
    const size_t a = file.find("name=\"A\""), bAt = file.find("name=\"B\"");
    ASSERT_NE(std::string::npos, a) << file;
    ASSERT_NE(std::string::npos, bAt) << file;
    const std::string groupA = file.substr(a, file.find("</Group>", a) - a);
    const std::string groupB = file.substr(bAt, file.find("</Group>", bAt) - bAt);
    EXPECT_NE(std::string::npos, groupA.find("rb2510")) << file;
    EXPECT_NE(std::string::npos, groupA.find("hc2510")) << file;
    EXPECT_EQ(std::string::npos, groupB.find("cu2508")) << file;
    EXPECT_NE(std::string::npos, groupB.find("al2508")) << file;
}

// Groups the file gives without an id, without a name or with a repeated name beside the user's
// own numbered one: after a start each has a button and the exit's file keeps every group with
// its instrument under its own id and name; a restart reads that file as it is.
TEST(UserFilesRoad, GroupsWithoutAnIdOrANameComeBackAfterARestart) {
    ProgramRun run;
    WriteText(run.Dir() + "/InstrumentGroup.xml",
              "<InstrumentGroup id=\"1\">"
              "<Group name=\"first\" id=\"1\" Visibility=\"1\"><Instrument id=\"rb2510\"/></Group>"
              "<Group name=\"first\" id=\"2\" Visibility=\"1\"><Instrument id=\"cu2508\"/></Group>"
              "<Group name=\"first(2)\" id=\"3\" Visibility=\"1\"><Instrument id=\"al2508\"/></Group>"
              "<Group name=\"no id\" Visibility=\"1\"><Instrument id=\"hc2510\"/></Group>"
              "<Group name=\"\" id=\"4\" Visibility=\"1\"><Instrument id=\"m2509\"/></Group>"
              "</InstrumentGroup>");
    const std::string unnamed = "\xCE\xB4\xC3\xFC\xC3\xFB";  // 未命名 (GBK)
    // name, id and instrument of each group in the file the exit writes.
    const std::vector<std::string> kept = {
        "name=\"first\" id=\"1\" Visibility=\"1\"><Instrument id=\"rb2510\"",
        "name=\"first(3)\" id=\"2\" Visibility=\"1\"><Instrument id=\"cu2508\"",
        "name=\"first(2)\" id=\"3\" Visibility=\"1\"><Instrument id=\"al2508\"",
        "name=\"no id\" id=\"5\" Visibility=\"1\"><Instrument id=\"hc2510\"",
        "name=\"" + unnamed + "\" id=\"4\" Visibility=\"1\"><Instrument id=\"m2509\"",
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "restart");
        unsigned long window = 0;
        if (start == 0) {
            window = StartAndLogIn(run);
        } else {
            ASSERT_TRUE(run.StartTerminal()) << run.Stderr();
            window = LogInToMainWindow(run);
        }
        ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
        // Wide enough for every group's button beside the order modes.
        xdrive::MoveResize(window, wxRect(0, 0, 1280, 800));
        wxRect main;
        ASSERT_TRUE(xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == 1280; }, 10s));
        xdrive::MoveTo(wxPoint(0, 0));
        GroupButtons b;
        EXPECT_TRUE(xdrive::WaitUntil(
            [&] {
                b = FindGroupButtons(main);
                return b.buttons.size() == kept.size();
            },
            60s))
            << "awaited a button for each group, saw " << b.buttons.size();
        xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
        xdrive::Screenshot(main, start == 0 ? "UserFilesRoad_RepairedGroups" : "UserFilesRoad_RepairedGroupsRestarted");
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
        std::string file = run.Read("InstrumentGroup.xml");
        for (char& ch : file)
            if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
        std::string flat;
        for (size_t i = 0; i < file.size(); ++i)
            if (!(file[i] == ' ' && i + 1 < file.size() && (file[i + 1] == '<' || file[i + 1] == ' '))) flat += file[i];
        for (const std::string& g : kept) EXPECT_NE(std::string::npos, flat.find(g)) << g << "\n" << flat;
    }
}
