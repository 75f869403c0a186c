// Every dialog the menus of the shipped demo open: it comes centred where it belongs, shows its
// texts whole (the terminal logs the labels it could not fit), closes with Esc alone and draws
// without a toolkit complaint on standard error; so do the windows a row menu, a key and a tool
// bar button open.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/ToolkitComplaints.h"
#include "tests/orderentry/road/RoadPanel.h"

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
    // The move and swap dialogs' price spins and every check box have the room they are drawn in.
    EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr()));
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
    // The last item of the server choice (the third) opens the proxy dialog, chosen once its list
    // is up.
    unsigned long loginWindow = 0;
    xdrive::FindWindowRect(kLoginTitle, &loginWindow);
    xdrive::Focus(loginWindow);
    const std::vector<xdrive::MappedWindow> before = xdrive::MappedWindows();
    ASSERT_TRUE(ChooseListEntry(login.GetTopLeft() + wxPoint(325, 143), 2)) << "the server list did not come";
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
    EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr()));
}

namespace {

const std::string kAddPosiPLTitle = "\xE6\x96\xB0\xE5\xA2\x9E\xE6\x8C\x81\xE4\xBB\x93\xE6\xAD\xA2\xE7\x9B\x88\xE6\xAD\xA2\xE6\x8D\x9F";  // 新增持仓止盈止损
const std::string kFundsQueryTitle = "\xE8\xB5\x84\xE9\x87\x91\xE8\xB4\xA6\xE6\x88\xB7\xE6\x9F\xA5\xE8\xAF\xA2";  // 资金账户查询
const std::string kBatchTitle = "\xE6\x89\xB9\xE9\x87\x8F\xE4\xB8\x8B\xE5\x8D\x95";  // 批量下单

// Waits for the window of the title, still, and takes its screenshot; its X id, 0 when it did
// not come.
unsigned long ShownStill(const std::string& title, const std::string& shot)
{
    unsigned long id = 0;
    if (xdrive::WaitForWindow(title, 60s).IsEmpty()) return 0;
    xdrive::WaitScreenStable(xdrive::FindWindowRect(title, &id), 300ms, 10s);
    xdrive::Screenshot(xdrive::FindWindowRect(title), shot);
    return id;
}

// Closes the window with Esc; false when it stayed.
bool ClosedByEsc(unsigned long id)
{
    xdrive::Focus(id);
    xdrive::Key(WXK_ESCAPE);
    return xdrive::WaitUntil([&] { return !Mapped(id); }, 20s);
}

// The same while the terminal stands still (stopped until both are sent): it takes the focus and
// the key in one go, as a program that has fallen behind on a loaded machine does.
bool ClosedByEscWhileBehind(const ProgramRun& run, unsigned long id)
{
    EXPECT_TRUE(WhileTerminalStopped(run, [&] {
        xdrive::Focus(id);
        xdrive::Key(WXK_ESCAPE);
    })) << "the terminal did not stop";
    return xdrive::WaitUntil([&] { return !Mapped(id); }, 20s);
}

// The run mode, pop-ups and input the row-menu, key and tool-bar windows are opened with; the main
// window at 0,0 in 1280 by 1000, still. Its X id, 0 when it did not come.
unsigned long StartForToolWindows(ProgramRun& run, wxRect& main)
{
    // The stop-profit/stop-loss entry is a futures run mode's.
    run.Edit("platform.xml", "<RunMode>2</RunMode>", "<RunMode>1</RunMode>");
    run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
    KeyboardOnlyInput(run);
    run.SetModalAnswers("yes");
    const unsigned long window = StartAndLogIn(run);
    if (!window) return 0;
    xdrive::MoveResize(window, wxRect(0, 0, 1280, 1000));
    if (!xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == 1280; }, 60s)) return 0;
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    return window;
}

// The order entry's batch form (tool bar), rb2510 3 lots one a batch every interval seconds, sent:
// the batch window's X id once it shows, 0 when it did not come.
unsigned long SendBatch(const wxRect& main, const std::string& interval, const std::string& shot)
{
    xdrive::Click(wxPoint(main.x + 183, main.y + 49));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 5s);
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    if (!xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 20s)) return 0;
    TypeBatchOrder(panel, interval);
    xdrive::Click(wxPoint(panel.x + 40, panel.y + 212));
    return ShownStill(kBatchTitle, shot);
}

// What the batch window shows of its own state (its client area starts at its corner: Xvfb has no
// frame). The first batch sent: the first row of its list chosen (the toolkit's blue). All sent:
// the pause button's caption grey, the cancel button's (now 关闭) dark.
bool BatchFirstSent(const wxRect& batch)
{
    const wxImage band = xdrive::GrabScreen(wxRect(batch.x + 8, batch.y + 153, 270, 20));
    return band.IsOk() && xdrive::ColourShare(band, 53, 132, 228) > 0.5;
}
bool BatchAllSent(const wxRect& batch)
{
    return xdrive::DarkPixels(wxRect(batch.x + 155, batch.y + 81, 76, 16)) == 0 &&
           xdrive::DarkPixels(wxRect(batch.x + 155, batch.y + 117, 76, 16)) > 10;
}

// The user's operation log's line of the batch window's close box, from its start ("" none).
std::string BatchCloseLine(const ProgramRun& run)
{
    const std::string log = UserOperations(run);
    const size_t at = log.find("\xE6\x89\xB9\xE9\x87\x8F\xE4\xB8\x8B\xE5\x8D\x95\xE7\xAA\x97\xE5\x8F\xA3\xE4\xB8\xAD[\xE5\x85\xB3\xE9\x97\xAD]");  // 批量下单窗口中[关闭]
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', log.find('\n', at) + 1) - at);
}

} // namespace

// The windows no menu opens: the position list's stop-profit/stop-loss dialog (its row menu), the
// question before a quote row is deleted (Delete), the funds statement (the funds page's button)
// and the batch order window (the order entry's
// batch form, from its tool bar button), which Esc closes as its close box does. Standard error
// holds no toolkit complaint after each.
TEST(DialogRound, RowMenuKeyAndToolbarWindowsLeaveNoToolkitComplaint)
{
    ProgramRun run;
    wxRect main;
    const unsigned long window = StartForToolWindows(run, main);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles();
    std::string complained;
    size_t complaints = 0;
    const auto check = [&](const std::string& what) {
        const size_t now = qmtest::ToolkitComplaints(run.Stderr()).size();
        if (now != complaints) complained += "[" + what + "] ";
        complaints = now;
    };
    check("logged in");

    // The first position's menu: stop-profit/stop-loss, the third entry after reverse and lock.
    ASSERT_TRUE(SelectPositionRow(0));
    RowMenuEntry(wxPoint(40, 592), 3);
    const unsigned long add = ShownStill(kAddPosiPLTitle, "DialogRound_AddPosiPL");
    ASSERT_NE(0ul, add) << xdrive::MappedTitles();
    check("add stop-profit/stop-loss");
    EXPECT_TRUE(ClosedByEsc(add));

    // Delete on the first quote row asks first (its 不再提示 box); No keeps the row.
    ASSERT_TRUE(ClickQuoteRow(main, 30));
    xdrive::Key(WXK_DELETE);
    const unsigned long ask = ShownStill(kDeleteTitle, "DialogRound_DeleteInstrument");
    ASSERT_NE(0ul, ask) << xdrive::MappedTitles();
    check("delete question");
    xdrive::Focus(ask);
    xdrive::Type("n");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return !Mapped(ask); }, 20s));

    // The funds page's 查询资金 (the page's button below its list): the statement's window.
    ASSERT_TRUE(ShowTab(wxPoint(257, 544)));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    ASSERT_FALSE(ClickForWindow(wxPoint(60, 703), kFundsQueryTitle).IsEmpty()) << xdrive::MappedTitles();
    const unsigned long funds = ShownStill(kFundsQueryTitle, "DialogRound_FundsQuery");
    ASSERT_NE(0ul, funds);
    // The statement replaces the waiting line once the query is answered (it may have come
    // already): its lines fill the text box down to its lower part.
    const wxRect statement = xdrive::FindWindowRect(kFundsQueryTitle);
    const wxRect lowerText(statement.x + 10, statement.y + statement.height / 2, statement.width - 20,
                           statement.height * 3 / 10);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(lowerText) > 200; }, 60s)) << "no statement came";
    xdrive::WaitScreenStable(statement, 300ms, 10s);
    xdrive::Screenshot(statement, "DialogRound_FundsStatement");
    check("funds query");
    EXPECT_TRUE(ClosedByEsc(funds));

    // The batch form (tool bar), three lots one a second, sent: the batch window, waited for
    // until it shows every batch sent.
    const unsigned long batch = SendBatch(main, "1", "DialogRound_Batch");
    ASSERT_NE(0ul, batch) << xdrive::MappedTitles() << run.Stderr();
    check("batch shown");
    const wxRect batchRect = xdrive::FindWindowRect(kBatchTitle);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return BatchAllSent(batchRect); }, 60s)) << "the batch window did not finish";
    xdrive::WaitScreenStable(batchRect, 300ms, 10s);
    xdrive::Screenshot(batchRect, "DialogRound_BatchDone");
    check("batch sent");
    // Esc closes it as its close box does.
    EXPECT_TRUE(ClosedByEsc(batch)) << "Esc left the batch window open";
    EXPECT_TRUE(xdrive::WaitUntil([&] { return !BatchCloseLine(run).empty(); }, 20s)) << UserOperations(run);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "of rb2510 entered") == 3; }, 60s))
        << run.Read("front.err");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    check("batch closed, exit");
    EXPECT_EQ("", complained) << qmtest::ToolkitComplaints(run.Stderr());
}

namespace {

// A moment of a batch run of three: the interval typed, the window's state Esc comes in, and the
// least and most batches sent by then (the window is seen in that state with the least sent).
struct BatchMoment {
    const char* name;
    const char* interval;
    bool (*reached)(const wxRect& batch);
    int fewest, most;
};

const BatchMoment kBatchMoments[] = {
    // The first batch goes at once, the others 100 s apart: a slow machine may see the second go.
    {"WhileSending", "100", BatchFirstSent, 1, 2},
    {"AllSent", "1", BatchAllSent, 3, 3},
};

void PrintTo(const BatchMoment& m, std::ostream* os) { *os << m.name; }

class BatchWindowEsc : public testing::TestWithParam<BatchMoment> {};

} // namespace

// Esc closes the batch window as its close box does whatever it is doing, also when it comes
// together with the focus (a program behind on a loaded machine): what was sent stays sent, the
// rest is not sent.
TEST_P(BatchWindowEsc, ClosesItAsItsCloseBox)
{
    const BatchMoment& m = GetParam();
    ProgramRun run;
    wxRect main;
    const unsigned long window = StartForToolWindows(run, main);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles();
    const unsigned long batch = SendBatch(main, m.interval, std::string("DialogRound_Batch") + m.name);
    ASSERT_NE(0ul, batch) << xdrive::MappedTitles() << run.Stderr();
    const wxRect batchRect = xdrive::FindWindowRect(kBatchTitle);
    // The window shows the moment while the front holds the batches sent by then: while sending,
    // the first batch's row chosen on top of the list while it is the only one sent (a list
    // scrolled away from it shows the second's row there only once that one goes).
    const auto frontHolds = [&] { return static_cast<int>(Count(run.Read("front.err"), "of rb2510 entered")); };
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            const int before = frontHolds();
            return before == m.fewest && m.reached(batchRect) && frontHolds() == before;
        },
        60s))
        << "the batch window did not come to " << m.name << " while the front held " << m.fewest << " ("
        << frontHolds() << " now)";
    xdrive::WaitScreenStable(batchRect, 300ms, 10s);
    xdrive::Screenshot(batchRect, std::string("DialogRound_BatchAt") + m.name);

    EXPECT_TRUE(ClosedByEscWhileBehind(run, batch)) << "Esc left the batch window open";
    EXPECT_TRUE(xdrive::WaitUntil([&] { return !BatchCloseLine(run).empty(); }, 20s)) << UserOperations(run);
    // The close line names the batches sent (已发送n批), and the front holds just those.
    int sent = -1;
    for (int n = m.fewest; n <= m.most; ++n) {
        const std::string text = "\xE5\xB7\xB2\xE5\x8F\x91\xE9\x80\x81" + std::to_string(n) + "\xE6\x89\xB9";
        if (BatchCloseLine(run).find(text) != std::string::npos) sent = n;
    }
    EXPECT_NE(-1, sent) << BatchCloseLine(run);

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return Count(run.Read("front.err"), "of rb2510 entered") == static_cast<size_t>(sent); }, 20s))
        << run.Read("front.err");
    EXPECT_EQ("", qmtest::ToolkitComplaints(run.Stderr()));
}

INSTANTIATE_TEST_SUITE_P(DialogRound, BatchWindowEsc, testing::ValuesIn(kBatchMoments),
                         [](const testing::TestParamInfo<BatchMoment>& i) { return std::string(i.param.name); });
