// The plug-in host in the built terminal against ctpfront under Xvfb: the sample plug-in filed
// in "user.plugin" stands in the plug-in menu, starts when chosen with the order entry's
// contract as the current instrument, registers, is activated, comes to the front when chosen
// again, refuses a copy started by hand and ends with the terminal; the plug-in manager, opened
// from the plug-in menu, registers a plug-in chosen in its file chooser.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/ProcFile.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

void Copy(const std::string& from, const std::string& to) {
    std::ofstream(to, std::ios::binary) << Slurp(from);
    ::chmod(to.c_str(), 0755);
}

// Processes running the program, with their argument vectors.
std::vector<std::pair<pid_t, std::vector<std::string>>> Running(const std::string& exe) {
    std::vector<std::pair<pid_t, std::vector<std::string>>> out;
    DIR* d = ::opendir("/proc");
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string all = ReadProcFile(std::string("/proc/") + e->d_name + "/cmdline");
        std::vector<std::string> argv;
        size_t start = 0;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == '\0') {
                argv.push_back(all.substr(start, i - start));
                start = i + 1;
            }
        if (!argv.empty() && argv[0] == exe) out.emplace_back(std::atoi(e->d_name), argv);
    }
    ::closedir(d);
    return out;
}

// The sample plug-in and its descriptor copied to the run's "plugin" folder; its path.
std::string CopySamplePlugin(ProgramRun& run) {
    ::mkdir((run.Dir() + "/plugin").c_str(), 0700);
    const std::string exe = run.Dir() + "/plugin/SamplePlugin";
    Copy(std::string(QM_BIN_DIR) + "/plugin/SamplePlugin", exe);
    Copy(std::string(QM_BIN_DIR) + "/plugin/SamplePlugin.xml", exe + ".xml");
    return exe;
}

// The sample plug-in copied and filed in "user.plugin"; its path.
std::string FileSamplePlugin(ProgramRun& run) {
    const std::string exe = CopySamplePlugin(run);
    std::ofstream(run.Dir() + "/user.plugin", std::ios::binary) << exe << "\r\n";
    return exe;
}

// Logs in with the plug-in asking for the display position (it inherits the terminal's
// environment) and chooses its menu entry; the main window's X id (0: no main window) and rect.
unsigned long StartSampleAt(ProgramRun& run, int position, wxRect& main) {
    run.AddTerminalEnv("SAMPLE_PLUGIN_POSITION=" + std::to_string(position));
    const unsigned long window = StartAndLogIn(run);
    if (window == 0) return 0;
    main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    ChoosePluginEntry(window, main, 1);
    return window;
}

} // namespace

TEST(PluginRoad, FiledPluginStartsRegistersAndEndsWithTheTerminal) {
    ProgramRun run;
    const std::string exe = FileSamplePlugin(run);
    KeyboardOnlyInput(run);
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);

    // rb2509 (in no quotation group) typed into the order entry's contract field: the current
    // instrument the plug-in is started with.
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect entry;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(entry = BuyColourRect(lowerRight)).IsEmpty(); }, 60s));
    xdrive::Click(wxPoint(entry.x + 100, entry.y + 13));
    xdrive::Key(WXK_END);
    for (int i = 0; i < 8; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("rb2509");
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "PluginRoad_OrderEntryContract");
    // The focus out of the field (Left would step its contract): into the empty order list.
    xdrive::Click(wxPoint(main.x + main.width / 4, main.y + main.height * 3 / 4));

    // Menu entry 1 of the plug-in menu (after the manager and a separator).
    ChoosePluginEntry(window, main, 1);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Running(exe).size() == 1; }, 60s)) << run.Stderr();
    const auto started = Running(exe).front();
    ASSERT_EQ(3u, started.second.size());
    EXPECT_EQ(exe, started.second[0]);
    EXPECT_EQ("CurrentInstrumentID=rb2509", started.second[2]);
    ASSERT_TRUE(run.WaitStderr("SamplePlugin: 0x1007", 60s)) << run.Stderr();
    const std::string log = run.Stderr();
    EXPECT_LT(log.find("SamplePlugin: 0x1005 status 0"), log.find("SamplePlugin: 0x1007"));

    wxRect plugin = xdrive::WaitForWindow("SamplePlugin", 10s);
    ASSERT_FALSE(plugin.IsEmpty()) << xdrive::MappedTitles();
    // Out of the way of the menu bar (Xvfb has no window manager to place it).
    unsigned long pluginWindow = 0;
    xdrive::FindWindowRect("SamplePlugin", &pluginWindow);
    plugin = wxRect(main.x + main.width - 380, main.y + main.height - 260, 360, 240);
    xdrive::MoveResize(pluginWindow, plugin);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 5s);
    xdrive::Screenshot(main.Union(plugin), "PluginRoad_SamplePluginStarted");

    // Chosen again while it runs: only 0x1007, no second process.
    ChoosePluginEntry(window, main, 1);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Count(run.Stderr(), "SamplePlugin: 0x1007") == 2; }, 60s));
    EXPECT_EQ(1u, Running(exe).size());

    // A copy started by hand is refused as already started.
    const pid_t copy = ::fork();
    const std::string copyErr = run.Dir() + "/copy.err";
    if (copy == 0) {
        const std::string handle = started.second[1];
        const int fd = ::open(copyErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::execl(exe.c_str(), exe.c_str(), handle.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return Slurp(copyErr).find("SamplePlugin: 0x1005 status 999") != std::string::npos; }, 60s))
        << Slurp(copyErr);
    // The message by its key or its text (该插件).
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string err = run.Stderr();
            return err.find("GUI_PLUSIN_ALREADY_START") != std::string::npos ||
                   err.find("\xE8\xAF\xA5\xE6\x8F\x92\xE4\xBB\xB6") != std::string::npos;
        },
        60s))
        << "awaited the plug-in's already-started message\n" << run.Stderr();
    ::kill(copy, SIGKILL);
    ::waitpid(copy, nullptr, 0);

    // Closing the terminal sends 0x1006: the plug-in ends; "user.plugin" keeps the filed path.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(run.Stderr().find("SamplePlugin: 0x1006") != std::string::npos);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Running(exe).empty(); }, 60s));
    EXPECT_EQ(exe + "\r\n", run.Read("user.plugin"));
}

namespace {

const std::string kManagerTitle = "\xE6\x8F\x92\xE4\xBB\xB6\xE7\xAE\xA1\xE7\x90\x86";             // 插件管理
const std::string kChooseTitle = "\xE9\x80\x89\xE6\x8B\xA9\xE6\x8F\x92\xE4\xBB\xB6\xE7\xA8\x8B\xE5\xBA\x8F";  // 选择插件程序

// Dark (text) pixels of the manager's list below its header: all of it, its first row only, or
// what lies below that row.
enum class ListPart { All, FirstRow, BelowFirstRow };
int ListInk(const wxRect& dlg, ListPart part = ListPart::All) {
    const int top = part == ListPart::BelowFirstRow ? 102 : 80;
    const int bottom = part == ListPart::FirstRow ? 102 : 230;
    const wxImage img = xdrive::GrabScreen(wxRect(dlg.x + 22, dlg.y + top, 500, bottom - top));
    int dark = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) < 100 && img.GetGreen(x, y) < 100 && img.GetBlue(x, y) < 100) ++dark;
    return dark;
}

// The manager's label and list header, which no registration changes.
wxImage ManagerTop(const wxRect& dlg) { return xdrive::GrabScreen(wxRect(dlg.x, dlg.y, dlg.width, 76)); }

// The manager painted again after the file chooser above it went: until then the screen keeps
// the chooser's pixels there. Its top as before and its list holding just the first row, with
// firstRowInk dark pixels (any number above 50 when -1).
bool ManagerShowsOneRow(const wxRect& dlg, const wxImage& top, int firstRowInk) {
    if (xdrive::DifferingBytes(ManagerTop(dlg), top) != 0 || ListInk(dlg, ListPart::BelowFirstRow) != 0) return false;
    const int ink = ListInk(dlg, ListPart::FirstRow);
    return firstRowInk < 0 ? ink > 50 : ink == firstRowInk;
}

// The manager from entry 0 of the plug-in menu, painted (its label and list header drawn: a
// window just mapped is blank and stays so a while on a slow machine) and settled; its
// rectangle, empty when it did not come or was not painted.
wxRect OpenManager(unsigned long window, const wxRect& main) {
    ChoosePluginEntry(window, main, 0);
    const wxRect dlg = xdrive::WaitForWindow(kManagerTitle, 10s);
    if (dlg.IsEmpty() || !xdrive::WaitUntil([&] { return xdrive::DarkPixels(wxRect(dlg.x, dlg.y, dlg.width, 76)) > 50; }, 60s))
        return wxRect();
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    return dlg;
}

} // namespace

TEST(PluginRoad, ManagerFromTheMenuRegistersAPluginThatThenStarts) {
    ProgramRun run;
    const std::string exe = CopySamplePlugin(run);
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);

    // Nothing filed: the manager's list is empty.
    wxRect dlg = OpenManager(window, main);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return ListInk(dlg) == 0; }, 60s)) << "awaited the empty list: " << ListInk(dlg);
    xdrive::Screenshot(dlg, "PluginRoad_ManagerEmpty");
    const wxImage top = ManagerTop(dlg);

    // Register: the sample plug-in chosen in the file chooser (which opens in the program's
    // folder) gets its row.
    xdrive::Click(dlg.GetTopLeft() + wxPoint(360, 292));
    ASSERT_TRUE(AnswerFileChooser(kChooseTitle, exe, run.Dir())) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return ManagerShowsOneRow(dlg, top, -1); }, 60s))
        << "awaited the manager painted with one row: " << ListInk(dlg, ListPart::FirstRow) << " "
        << ListInk(dlg, ListPart::BelowFirstRow) << run.Stderr();
    xdrive::WaitScreenStable(dlg, 500ms, 60s);
    xdrive::Screenshot(dlg, "PluginRoad_ManagerRegistered");
    const int oneRowInk = ListInk(dlg, ListPart::FirstRow);
    ASSERT_TRUE(ManagerShowsOneRow(dlg, top, oneRowInk));
    const wxImage notStarted = xdrive::GrabScreen(wxRect(dlg.x + 372, dlg.y + 80, 150, 20));

    // The same file again adds no row and shows no box.
    const std::string titlesBefore = xdrive::MappedTitles();
    xdrive::Click(dlg.GetTopLeft() + wxPoint(360, 292));
    ASSERT_TRUE(AnswerFileChooser(kChooseTitle, exe, run.Dir())) << xdrive::MappedTitles();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ManagerShowsOneRow(dlg, top, oneRowInk); }, 60s))
        << "awaited the manager painted with its one row: " << ListInk(dlg, ListPart::FirstRow) << " "
        << ListInk(dlg, ListPart::BelowFirstRow);
    xdrive::WaitScreenStable(dlg, 500ms, 60s);
    EXPECT_TRUE(ManagerShowsOneRow(dlg, top, oneRowInk));
    EXPECT_EQ(titlesBefore, xdrive::MappedTitles());

    // Closed with its button; the plug-in menu now holds the plug-in, which starts and registers.
    xdrive::Click(dlg.GetTopLeft() + wxPoint(500, 292));
    ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kManagerTitle).IsEmpty(); }, 60s));
    ChoosePluginEntry(window, main, 1);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Running(exe).size() == 1; }, 60s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("SamplePlugin: 0x1005 status 0", 60s)) << run.Stderr();
    // Its window out of the way of the menu bar (Xvfb has no window manager to place it).
    ASSERT_FALSE(xdrive::WaitForWindow("SamplePlugin", 60s).IsEmpty()) << xdrive::MappedTitles();
    unsigned long pluginWindow = 0;
    xdrive::FindWindowRect("SamplePlugin", &pluginWindow);
    xdrive::MoveResize(pluginWindow, wxRect(main.x + main.width - 380, main.y + main.height - 260, 360, 240));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 5s);

    // The manager again: the row's status has turned to started; Escape closes it.
    dlg = OpenManager(window, main);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ManagerShowsOneRow(dlg, top, -1); }, 60s))
        << "awaited the manager's row: " << ListInk(dlg, ListPart::FirstRow) << " " << ListInk(dlg, ListPart::BelowFirstRow);
    xdrive::Screenshot(dlg, "PluginRoad_ManagerStarted");
    const wxImage started = xdrive::GrabScreen(wxRect(dlg.x + 372, dlg.y + 80, 150, 20));
    EXPECT_NE(0, std::memcmp(notStarted.GetData(), started.GetData(), 150 * 20 * 3));
    ASSERT_TRUE(xdrive::DismissWithKey(kManagerTitle, WXK_ESCAPE, 60s));

    // The registered path is filed in "user.plugin" when the terminal ends.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Running(exe).empty(); }, 60s));
    EXPECT_EQ(exe + "\r\n", run.Read("user.plugin"));
}

TEST(PluginRoad, DockedPluginIsEmbeddedAndItsPanelGoesOnceWhenItDies) {
    ProgramRun run;
    const std::string exe = FileSamplePlugin(run);
    wxRect main;
    const unsigned long window = StartSampleAt(run, 3, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("SamplePlugin: 0x1005 status 0", 60s)) << run.Stderr();
    // Embedded: no top-level window of its own any more.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect("SamplePlugin").IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "PluginRoad_DockedAtTheRight");

    const auto running = Running(exe);
    ASSERT_EQ(1u, running.size());
    ::kill(running.front().first, SIGKILL);
    EXPECT_TRUE(run.WaitStderr("of SamplePlugin dropped: its receiver is gone", 60s)) << run.Stderr();
    EXPECT_TRUE(run.WaitStderr("panel of SamplePlugin removed", 60s));
    // Later ticks remove nothing more.
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(1u, Count(run.Stderr(), "panel of SamplePlugin removed"));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "PluginRoad_DockedPanelRemoved");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// At position 6 the plug-in's window goes into the quotation window's container; its refresh
// request shows the container and brings the group's instruments and the current one.
TEST(PluginRoad, QuoteAreaPluginReceivesTheGroupOnItsRefresh) {
    ProgramRun run;
    FileSamplePlugin(run);
    wxRect main;
    const unsigned long window = StartSampleAt(run, 6, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("SamplePlugin: 0x1005 status 0", 60s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("SamplePlugin: 0x7006 status 0 id 0, ", 60s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("SamplePlugin: 0x7008 status 0 id 0, 64 bytes", 60s)) << run.Stderr();
    const std::string log = run.Stderr();
    const std::string push = "SamplePlugin: 0x7006 status 0 id 0, ";
    const size_t group = log.find(push);
    const int bytes = std::atoi(log.c_str() + group + push.size());
    EXPECT_GT(bytes, 0);
    EXPECT_EQ(0, bytes % 64);
    EXPECT_NE(std::string::npos, log.find(" group " + std::to_string(bytes / 64) + " first ", group));
    EXPECT_LT(group, log.find("SamplePlugin: 0x7008 status 0 id 0, 64 bytes"));
    // Embedded: no top-level window of its own.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect("SamplePlugin").IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "PluginRoad_QuoteAreaPlugin");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// An order the front refuses at the request (-2) comes back as 0x8002 with 0xFFFE and no
// record; one the exchange refuses (a price above the daily limit) is accepted and then comes
// only as order pushes ending in status '5' with submit status '4'. The pushes keep the front's
// order; the accepted insert's 0x8002 is queued once the request has gone out, while the front's
// notices are already on their way on the service's thread, so it may come before or after them.
TEST(PluginRoad, RefusedOrdersReachThePluginAsTheFrontAnswers) {
    struct Case {
        const char* what;
        std::vector<std::string> front;
        const char* order;
        const char* reply;
        std::vector<std::string> pushes;  // in this order
    };
    const Case cases[] = {
        {"refused at the request", {"--refuse", "ReqOrderInsert=-2"}, "rb2510,3000",
         "SamplePlugin: 0x8002 status 65534 id 95, 0 bytes", {}},
        {"refused by the exchange", {}, "rb2510,99999", "SamplePlugin: 0x8002 status 0 id 95, 352 bytes",
         {"SamplePlugin: 0x8007 status 0 id 0, 920 bytes  order rb2510 status a submit 0",
          "SamplePlugin: 0x8007 status 0 id 0, 920 bytes  order rb2510 status 5 submit 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        FileSamplePlugin(run);
        run.AddTerminalEnv(std::string("SAMPLE_PLUGIN_ORDER=") + c.order);
        run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
        ASSERT_TRUE(run.StartFront(c.front));
        ASSERT_TRUE(run.StartTerminal());
        const unsigned long window = LogInToMainWindow(run);
        ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
        wxRect main = xdrive::FindWindowRect(kMainTitle);
        xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
        ChoosePluginEntry(window, main, 1);
        EXPECT_TRUE(run.WaitStderr(c.reply, 60s)) << c.reply << "\n" << run.Stderr();
        for (const std::string& line : c.pushes) EXPECT_TRUE(run.WaitStderr(line, 60s)) << line << "\n" << run.Stderr();
        const std::string log = run.Stderr();
        size_t at = 0;
        for (const std::string& line : c.pushes) {
            const size_t next = log.find(line, at);
            EXPECT_NE(std::string::npos, next) << line << " after the push before it\n" << log;
            at = next == std::string::npos ? at : next;
        }
        if (c.pushes.empty()) { EXPECT_EQ(std::string::npos, log.find("SamplePlugin: 0x8007")) << log; }
        // Never a response push of the insert: no 0x8016 for either.
        EXPECT_EQ(std::string::npos, log.find("SamplePlugin: 0x8016"));
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    }
}

TEST(PluginRoad, WithoutPluginsInTheVersionNothingIsLoaded) {
    struct Case {
        const char* version;
        bool loaded;
    };
    for (const Case c : {Case{"demo plugins", true}, Case{"demo", false}}) {
        SCOPED_TRACE(c.version);
        ProgramRun run;
        run.Edit("ServerParam.xml", "<VersionStr>demo plugins</VersionStr>",
                 std::string("<VersionStr>") + c.version + "</VersionStr>");
        // A filed program without its descriptor: loading it shows "GUI_LOAD_FAILED".
        const std::string missing = run.Dir() + "/plugin/Nothing";
        std::ofstream(run.Dir() + "/user.plugin", std::ios::binary) << missing << "\r\n";
        const unsigned long window = StartAndLogIn(run);
        ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
        const std::string failed = "\xE5\x8A\xA0\xE8\xBD\xBD\xE6\x8F\x92\xE4\xBB\xB6\xE5\xA4\xB1\xE8\xB4\xA5";  // 加载插件失败
        if (c.loaded) { EXPECT_TRUE(run.WaitStderr(failed + "\xEF\xBC\x9A" + missing + ".xml", 60s)) << run.Stderr(); }
        ASSERT_TRUE(xdrive::SendCloseRequest(window));
        EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
        EXPECT_EQ(c.loaded, run.Stderr().find(failed) != std::string::npos);
        // Stopped, the host rewrites the list with what it filed; never started, it leaves it.
        EXPECT_EQ(c.loaded ? "" : missing + "\r\n", run.Read("user.plugin"));
    }
}

// The sample plug-in's trading script: the account id, three limit buys stamped by the
// terminal's service and resting at the front, their pending volume, one cancel request
// answered once per order, and no volume pending once the front has cancelled them; the
// front's order and trade notices pushed to the plug-in; a close of more than is held refused
// by CTP's check arrives as 0x8016.
TEST(PluginRoad, PluginTradesThroughTheTerminal) {
    ProgramRun run;
    const std::string exe = FileSamplePlugin(run);
    // A price under the last one and inside the daily limits: the orders rest; the last buy
    // is above the ask and fills.
    run.AddTerminalEnv("SAMPLE_PLUGIN_TRADE=rb2510,3000,3290,m2601");
    // Every instrument, then the quotes of two.
    run.AddTerminalEnv("SAMPLE_PLUGIN_QUOTES=rb2510,m2601");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    ChoosePluginEntry(window, main, 1);

    ASSERT_TRUE(run.WaitStderr("SamplePlugin: 0x2006 status 0 id 1, 13 bytes  account 880001", 60s)) << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Stderr(), "SamplePlugin: 0x8002 status 0") == 3; }, 60s))
        << run.Stderr();
    for (int id : {10, 11, 12})
        EXPECT_NE(std::string::npos,
                  run.Stderr().find("0x8002 status 0 id " + std::to_string(id) + ", 352 bytes  broker "))
            << id;
    // Stamped by the service: the investor and an order reference.
    EXPECT_EQ(3u, Count(run.Stderr(), " investor 880001 ref "));
    ASSERT_TRUE(run.WaitStderr("SamplePlugin: 0x4008 status 0 id 20, 120 bytes  pending 3", 60s)) << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return Count(run.Stderr(), "SamplePlugin: 0x8005 status 0 id 30, 208 bytes") == 3; }, 60s))
        << run.Stderr();
    // Cancelled at the front: the terminal's order table has none of the three pending.
    EXPECT_TRUE(run.WaitStderr("SamplePlugin: 0x4008 status 0 id 40, 120 bytes  pending 0", 60s)) << run.Stderr();
    // The front's order notices reached the plug-in as 0x8007 pushes with the whole order record.
    EXPECT_GE(Count(run.Stderr(), "SamplePlugin: 0x8007 status 0 id 0, 920 bytes"), 6u);
    // The last buy fills: its trade is pushed as 0x8008.
    EXPECT_TRUE(run.WaitStderr("SamplePlugin: 0x8002 status 0 id 50, 352 bytes", 60s)) << run.Stderr();
    EXPECT_TRUE(run.WaitStderr("SamplePlugin: 0x8008 status 0 id 0, 400 bytes", 60s)) << run.Stderr();
    // Closing more than is held (m2601, an exchange without close-today): the request is sent,
    // CTP's own check refuses it with 30.
    EXPECT_TRUE(run.WaitStderr("SamplePlugin: 0x8002 status 0 id 60, 352 bytes", 60s)) << run.Stderr();
    EXPECT_TRUE(run.WaitStderr("SamplePlugin: 0x8016 status 0 id 0, 296 bytes  error 30", 60s)) << run.Stderr();
    // After the fill the terminal holds a position of the instrument.
    EXPECT_TRUE(run.WaitStderr("SamplePlugin: 0x5107 status 0 id 80, ", 60s)) << run.Stderr();
    {
        const std::string all = run.Stderr();
        const size_t at = all.find(" positions ", all.find("SamplePlugin: 0x5107 status 0 id 80, "));
        EXPECT_GE(std::atoi(all.c_str() + at + 11), 1);
    }

    // Every instrument the front trades, in 64-byte slots; the two subscriptions answered and
    // their quotes pushed with the front's prices.
    const std::string log = run.Stderr();
    const size_t list = log.find("SamplePlugin: 0x3002 status 0 id 70, ");
    ASSERT_NE(std::string::npos, list) << log;
    const int instruments = std::atoi(log.c_str() + log.find(" instruments ", list) + 13);
    EXPECT_GT(instruments, 100);
    EXPECT_NE(std::string::npos, log.find("0x3002 status 0 id 70, " + std::to_string(instruments * 64) + " bytes"));
    for (const char* id : {"71", "72"})
        EXPECT_NE(std::string::npos, log.find(std::string("SamplePlugin: 0x7002 status 0 id ") + id + ", 0 bytes"));
    for (const char* quote : {"0x7003 status 0 id 0, 672 bytes  quote rb2510 last ", "0x7003 status 0 id 0, 672 bytes  quote m2601 last "})
        EXPECT_TRUE(run.WaitStderr(std::string("SamplePlugin: ") + quote, 60s)) << quote;
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
