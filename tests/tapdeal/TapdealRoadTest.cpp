// Tapdeal with the built terminal and ctpfront under Xvfb: "一键下单" in the plug-in menu starts
// it; it registers, loads the reference data one exchange at a time, opens the window of the
// instrument selected in the quotes with its account, positions and ladder, and ends with the
// terminal, its settings written. Its ladder trades at the front: a short opened, closed in
// parts by one click, the working orders shown at their price and cancelled from there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>


#include "platform/win/ProcessList.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/tapdeal/LadderDriver.h"

using namespace std::chrono_literals;

namespace {

void Copy(const std::string& from, const std::string& to) {
    std::ofstream(to, std::ios::binary) << Slurp(from);
    ::chmod(to.c_str(), 0755);
}

// Tapdeal in the run's "plugin" folder, listed in "system.plugin" as the build ships it.
void ShipTapdeal(ProgramRun& run) {
    ::mkdir((run.Dir() + "/plugin").c_str(), 0700);
    Copy(std::string(QM_BIN_DIR) + "/plugin/Tapdeal", run.Dir() + "/plugin/Tapdeal");
    Copy(std::string(QM_BIN_DIR) + "/plugin/Tapdeal.xml", run.Dir() + "/plugin/Tapdeal.xml");
    Copy(std::string(QM_BIN_DIR) + "/system.plugin", run.Dir() + "/system.plugin");
}

// The lines of the trace that report sent commands, in order.
std::vector<std::string> Sent(const std::string& log) {
    std::vector<std::string> out;
    for (size_t at = log.find("Tapdeal: sent "); at != std::string::npos; at = log.find("Tapdeal: sent ", at + 1))
        out.push_back(log.substr(at + 14, 6));
    return out;
}


// An order the front entered, as its log says.
struct Entered {
    std::string ref;
    char direction, offset;
    double price;
    int volume;
};

std::vector<Entered> EnteredOrders(const std::string& log, const std::string& instrument) {
    static const std::regex line("order +(\\S+) of (\\S+) entered: direction (.) offset (.) price ([0-9.]+) volume ([0-9]+)");
    std::vector<Entered> out;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        if ((*it)[2] == instrument)
            out.push_back({(*it)[1], (*it)[3].str()[0], (*it)[4].str()[0], std::atof((*it)[5].str().c_str()),
                           std::atoi((*it)[6].str().c_str())});
    return out;
}

// The references of the orders the front cancelled.
std::vector<std::string> CancelledOrders(const std::string& log, const std::string& instrument) {
    static const std::regex line("order +(\\S+) of (\\S+) cancelled");
    std::vector<std::string> out;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        if ((*it)[2] == instrument) out.push_back((*it)[1]);
    return out;
}

// Logs in against a front with data and opens Tapdeal on rb2510 (the first quote row
// selected) until its ladder shows the last price; the main window's X id, 0 when a step failed. win: Tapdeal's window, moved to
// the right of the screen with room for the ladder.
unsigned long OpenOnFirstQuote(ProgramRun& run, const std::vector<std::string>& front, unsigned long& tapdeal,
                               wxRect& win) {
    ShipTapdeal(run);
    run.AddTerminalEnv("TAPDEAL_TRACE=1");
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    if (!run.StartFront(front) || !run.StartTerminal()) return 0;
    const unsigned long window = LogInToMainWindow(run);
    if (window == 0) return 0;
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(main, 500ms, 10s);
    if (!ClickQuoteRow(main, 30)) return 0;
    xdrive::WaitScreenStable(main, 300ms, 5s);
    ChoosePluginEntry(window, main, 1, "TapdealRoad_PluginMenu");
    const std::string title = "一键下单 -- rb2510";
    if (xdrive::WaitForWindow(title, 60s).IsEmpty()) return 0;
    xdrive::FindWindowRect(title, &tapdeal);
    const wxSize screen = xdrive::ScreenSize();
    win = wxRect(screen.x - 700, 0, 700, std::min(980, screen.y));
    xdrive::MoveResize(tapdeal, win);
    return xdrive::WaitUntil([&] { return !ladder::PriceCell(win).IsEmpty(); }, 60s) ? window : 0;
}

} // namespace

TEST(TapdealRoad, StartsFromTheTerminalAndOpensTheSelectedInstrument) {
    ProgramRun run;
    ShipTapdeal(run);
    run.AddTerminalEnv("TAPDEAL_TRACE=1");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(main, 500ms, 10s);

    // The first quote row selected: the terminal's current instrument.
    ASSERT_TRUE(ClickQuoteRow(main, 200)) << "no quote row within a minute";
    xdrive::WaitScreenStable(main, 300ms, 5s);
    ChoosePluginEntry(window, main, 1, "TapdealRoad_PluginMenu");
    ASSERT_TRUE(run.WaitStderr("Tapdeal: got 0x1005 status 0", 60s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("Tapdeal: sent 0x3018", 60s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("Tapdeal: got 0x6002", 60s)) << run.Stderr();
    ASSERT_TRUE(run.WaitStderr("Tapdeal: sent 0x8011", 60s)) << run.Stderr();
    wxRect first = xdrive::WaitForWindow("一键下单 -- rb2510", 20s);
    ASSERT_FALSE(first.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    // Out of the way of the quotes (Xvfb has no window manager to place it).
    unsigned long firstWindow = 0;
    xdrive::FindWindowRect("一键下单 -- rb2510", &firstWindow);
    const wxSize screen = xdrive::ScreenSize();
    first = wxRect(screen.x - first.width, 0, first.width, std::min(first.height, screen.y));
    xdrive::MoveResize(firstWindow, first);
    const std::string log = run.Stderr();
    const std::vector<std::string> sent = Sent(log);
    ASSERT_GE(sent.size(), 5u) << log;
    EXPECT_EQ("0x3005", sent[0]);
    EXPECT_EQ("0x6001", sent[1]);
    EXPECT_EQ("0x3018", sent[2]);
    // One 0x3001 per exchange, each after the reply to the one before.
    size_t asks = 0;
    for (size_t at = log.find("Tapdeal: sent 0x3001"); at != std::string::npos;
         at = log.find("Tapdeal: sent 0x3001", at + 1)) {
        ++asks;
        const size_t next = log.find("Tapdeal: sent 0x3001", at + 1);
        if (next != std::string::npos) {
            EXPECT_NE(std::string::npos, log.substr(at, next - at).find("got 0x3002"));
        }
    }
    // As many as the exchange reply named (32 bytes each).
    const size_t reply = log.find("Tapdeal: got 0x6002 status 0 id 2, ");
    ASSERT_NE(std::string::npos, reply);
    EXPECT_EQ(static_cast<size_t>(std::atoi(log.c_str() + reply + 35) / 32), asks) << log;
    EXPECT_EQ(1u, Count(log, "Tapdeal: sent 0x8011"));
    xdrive::WaitScreenStable(main, 500ms, 10s);
    xdrive::Screenshot(main.Union(first), "TapdealRoad_FirstWindow");

    // Closing the terminal ends Tapdeal; its settings file is written beside it.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ::access((run.Dir() + "/plugin/Tapdeal.INI").c_str(), F_OK) == 0; }, 60s));
    // Every new window turned the process dark; no window was closed by hand, so no size.
    EXPECT_EQ("[TapdealDlg]\r\nColorStyle=2\r\nDlgWidth=0\r\nDlgHeight=0\r\n", run.Read("plugin/Tapdeal.INI"));
}

// A short opened at the front from the ladder (a sell under the bid fills), then one buy click
// of 7 under the market: close today 2, close 3, open 2 reach the front and rest; the ladder's
// working-order column shows them at their row and a right click there cancels all three at
// the front.
TEST(TapdealRoad, ShortClosedInPartsAndItsWorkingOrdersCancelledFromTheLadder) {
    ProgramRun run;
    // 880001's only rb2510 position: a short of 3 from an earlier day.
    const std::string data =
        FrontDataWithPosition(run, "frontdata", "9999,880001,rb2510,", "9999,880001,rb2510,3,1,3,3151,20250610,   100388");
    ASSERT_FALSE(data.empty());
    // The terminal's order, trade and cancel pop-ups would stand over the ladder.
    for (const char* box : {"bOrderSuccessDlg", "bTradeDlg", "bCancelSuccessDlg"})
        run.Edit("syscfg.xml", std::string("<") + box + ">1<", std::string("<") + box + ">0<");
    unsigned long tapdeal = 0;
    wxRect win;
    // A still book: the working buys below the market stay unfilled however slow the run (with
    // quotes moving, a slow run let the market come down to them).
    const unsigned long window = OpenOnFirstQuote(run, {"--data", data, "--quote-rate", "0"}, tapdeal, win);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect price;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(price = ladder::PriceCell(win)).IsEmpty(); }, 60s)) << run.Stderr();
    ASSERT_TRUE(ladder::Arm(tapdeal, win)) << xdrive::MappedTitles();
    const auto front = [&] { return run.Read("front.err"); };

    // Sell 2, eight rows under the last price: no long to close, so one open part, filled.
    ASSERT_TRUE(ladder::TypeQuantity(tapdeal, win, "2"));
    price = ladder::PriceCell(win);
    ASSERT_FALSE(price.IsEmpty());
    xdrive::Click(ladder::Cell(win, price, 5, 8));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return EnteredOrders(front(), "rb2510").size() == 1; }, 60s)) << front();
    const Entered sell = EnteredOrders(front(), "rb2510").front();
    EXPECT_EQ('1', sell.direction);
    EXPECT_EQ('0', sell.offset);
    EXPECT_EQ(2, sell.volume);
    ASSERT_TRUE(run.WaitStderr("Tapdeal: got 0x8008", 60s)) << run.Stderr();
    // The positions asked again after the trade: short 2 today and 3 earlier.
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string log = run.Stderr();
            return log.find("Tapdeal: got 0x5107", log.find("Tapdeal: got 0x8008")) != std::string::npos;
        },
        60s));
    // The account and position part of the window settles (the ladder moves with the quotes).
    xdrive::WaitScreenStable(wxRect(win.x, win.y, win.width, 220), 500ms, 10s);
    xdrive::Screenshot(win, "TapdealRoad_ShortOpened");

    // The ladder locked (its lock cell in the header): the rows stay where they are while the
    // orders are placed and cancelled, the sell's fill having moved the price towards an edge.
    price = ladder::PriceCell(win);
    ASSERT_FALSE(price.IsEmpty());
    const wxPoint lock = ladder::LockCell(win, price);
    ASSERT_NE(wxDefaultPosition, lock);
    const wxImage unlocked = xdrive::GrabScreen(wxRect(lock.x - 30, lock.y - 8, 60, 16));
    xdrive::Click(lock);
    ASSERT_TRUE(xdrive::WaitRepaint(wxRect(lock.x - 30, lock.y - 8, 60, 16), unlocked, 300ms, 60s));
    xdrive::WaitScreenStable(win, 300ms, 10s);

    // Buy 7 eight rows under the last price: three parts that rest at the front.
    ASSERT_TRUE(ladder::TypeQuantity(tapdeal, win, "7"));
    price = ladder::PriceCell(win);
    ASSERT_FALSE(price.IsEmpty());
    const wxPoint working = ladder::Cell(win, price, 2, 8);
    const long empty = ladder::LightPixels(working);
    xdrive::Click(ladder::Cell(win, price, 3, 8));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return EnteredOrders(front(), "rb2510").size() == 4; }, 60s)) << front();
    const std::vector<Entered> all = EnteredOrders(front(), "rb2510");
    const std::vector<Entered> parts(all.begin() + 1, all.end());
    const char offsets[3] = {'3', '1', '0'};
    const int volumes[3] = {2, 3, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ('0', parts[i].direction);
        EXPECT_EQ(offsets[i], parts[i].offset);
        EXPECT_EQ(volumes[i], parts[i].volume);
        EXPECT_EQ(parts[0].price, parts[i].price);
    }
    // Their volumes stand in the buy side's working-order column of their row.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ladder::LightPixels(working) > empty + 4; }, 60s))
        << empty << " " << ladder::LightPixels(working);
    xdrive::Screenshot(win, "TapdealRoad_WorkingOrders");
    EXPECT_TRUE(CancelledOrders(front(), "rb2510").empty());

    // A right click on that cell cancels the three at the front; the column empties.
    xdrive::RightClick(working);
    if (!xdrive::WaitUntil([&] { return CancelledOrders(front(), "rb2510").size() == 3; }, 60s)) {
        xdrive::Screenshot(win, "TapdealRoad_WorkingOrdersNotCancelled");
        FAIL() << front() << run.Stderr();
    }
    std::vector<std::string> cancelled = CancelledOrders(front(), "rb2510"), sent;
    for (const Entered& e : parts) sent.push_back(e.ref);
    std::sort(cancelled.begin(), cancelled.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, cancelled);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ladder::LightPixels(working) <= empty; }, 60s));
    xdrive::Screenshot(win, "TapdealRoad_WorkingOrdersCancelled");
    EXPECT_EQ(1u, Count(run.Stderr(), "Tapdeal: sent 0x8013"));

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

// What the toolkit printed on standard error about Tapdeal: its assertion reports and GTK's
// criticals and warnings; and pixman's reports of a bad region, which name no program (Tapdeal
// and the terminal share this standard error).
std::string ToolkitComplaints(const std::string& log) {
    std::string out;
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = log.substr(start, end - start);
        const bool gtk = line.rfind("(Tapdeal:", 0) == 0 &&
                         (line.find("-CRITICAL") != std::string::npos || line.find("-WARNING") != std::string::npos);
        const bool pixman = line.find("*** BUG ***") != std::string::npos || line.find("Invalid rectangle") != std::string::npos;
        if (gtk || pixman || line.find("): assert \"") != std::string::npos) out += line + "\n";
    }
    return out;
}

// Quote pushes Tapdeal got after the given place of its trace.
size_t PushesAfter(const std::string& log, size_t from) { return Count(log.substr(std::min(from, log.size())), "Tapdeal: got 0x7003"); }

} // namespace

// The instrument shown is chosen again from the instrument list that typing it brings: its
// quotes keep coming and the ladder keeps moving.
TEST(TapdealRoad, SameInstrumentChosenFromTheListKeepsItsQuotes) {
    ProgramRun run;
    unsigned long tapdeal = 0;
    wxRect win;
    const unsigned long window = OpenOnFirstQuote(run, {}, tapdeal, win);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();

    // rb2510 typed again over itself: the list under the edit offers it.
    const wxRect edit = ladder::InputField(win, true);
    ASSERT_FALSE(edit.IsEmpty());
    xdrive::Focus(tapdeal);
    xdrive::Click(edit.GetLeftTop() + wxPoint(edit.width / 2, edit.height / 2));
    xdrive::Key(WXK_END);
    for (int i = 0; i < 6; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("rb2510");
    wxRect list;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(list = ladder::PopUpUnder(edit)).IsEmpty(); }, 10s))
        << "no instrument list under the edit";
    xdrive::WaitScreenStable(list, 300ms, 5s);
    xdrive::Screenshot(wxRect(win.x, win.y + 150, win.width, 300), "TapdealRoad_InstrumentList");
    // Its only entry chosen: the list goes, the last quote is asked again.
    const size_t before = run.Stderr().size();
    ladder::ClickInPopUp(list.GetLeftTop() + wxPoint(list.width / 2, 8));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return ladder::PopUpUnder(edit).IsEmpty(); }, 10s)) << "the list stayed";
    size_t reply = std::string::npos;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (reply = run.Stderr().find("Tapdeal: got 0x700A", before)) != std::string::npos; }, 60s))
        << "no last quote after the choice\n" << run.Stderr().substr(before);

    // Quotes keep coming after that answer, and the ladder moves with them.
    const wxRect ladderRect(win.x, win.y + 300, win.width, win.height - 300);
    const wxImage still = xdrive::GrabScreen(ladderRect);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return PushesAfter(run.Stderr(), reply) >= 3; }, 60s))
        << "no quote pushes after the choice\n" << run.Stderr().substr(reply);
    EXPECT_TRUE(xdrive::WaitScreenChange(ladderRect, still, 60s)) << "the ladder stood still";
    EXPECT_FALSE(xdrive::FindWindowRect("一键下单 -- rb2510").IsEmpty()) << xdrive::MappedTitles();
    xdrive::Screenshot(win, "TapdealRoad_SameInstrumentMoving");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// A press in the quantity edit drops the terminal's nine ready quantities, one of which sizes the
// next order at the front; a press in the instrument edit drops the product buttons. The window
// opens and does all this with nothing from the toolkit on standard error.
TEST(TapdealRoad, InputPopUpsComeAndTheirQuantityTrades) {
    ProgramRun run;
    // No rb2510 position: a sell is one open part of the whole quantity.
    const std::string data = FrontDataWithPosition(run, "frontdata", "9999,880001,rb2510,", "");
    ASSERT_FALSE(data.empty());
    // The sixth ready quantity is 13 here: the pop-up shows the terminal's own.
    run.Edit("syscfg.xml", "v6=\"10\"", "v6=\"13\"");
    for (const char* box : {"bOrderSuccessDlg", "bTradeDlg", "bCancelSuccessDlg"})
        run.Edit("syscfg.xml", std::string("<") + box + ">1<", std::string("<") + box + ">0<");
    unsigned long tapdeal = 0;
    wxRect win;
    const unsigned long window = OpenOnFirstQuote(run, {"--data", data}, tapdeal, win);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_EQ("", ToolkitComplaints(run.Stderr()));

    // The quick quantities under the quantity edit; their sixth button (three in a row of 36 x
    // 32 pixels inside a one-pixel border) writes 13 and closes them.
    const wxRect quantity = ladder::InputField(win, false);
    ASSERT_FALSE(quantity.IsEmpty());
    xdrive::Focus(tapdeal);
    xdrive::Click(quantity.GetLeftTop() + wxPoint(quantity.width / 2, quantity.height / 2));
    wxRect pop;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(pop = ladder::PopUpUnder(quantity)).IsEmpty(); }, 10s))
        << "no ready quantities under the quantity edit";
    xdrive::WaitScreenStable(pop, 300ms, 5s);
    ASSERT_FALSE(ladder::PopUpUnder(quantity).IsEmpty()) << "the ready quantities went again";
    xdrive::Screenshot(wxRect(win.x, win.y + 150, win.width, 300), "TapdealRoad_QuantityPopUp");
    ladder::ClickInPopUp(pop.GetLeftTop() + wxPoint(1 + 2 * 36 + 18, 1 + 32 + 16));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return ladder::PopUpUnder(quantity).IsEmpty(); }, 10s)) << "the pop-up stayed";

    // The product buttons under the instrument edit; they go when the pointer leaves.
    const wxRect instrument = ladder::InputField(win, true);
    ASSERT_FALSE(instrument.IsEmpty());
    xdrive::Click(instrument.GetLeftTop() + wxPoint(instrument.width / 2, instrument.height / 2));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(pop = ladder::PopUpUnder(instrument)).IsEmpty(); }, 10s))
        << "no product buttons under the instrument edit";
    xdrive::WaitScreenStable(pop, 300ms, 5s);
    ASSERT_FALSE(ladder::PopUpUnder(instrument).IsEmpty()) << "the product buttons went again";
    xdrive::Screenshot(wxRect(win.x, win.y + 150, win.width, 300), "TapdealRoad_ProductPopUp");
    xdrive::MoveTo(win.GetTopLeft() + wxPoint(win.width / 2, 30));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return ladder::PopUpUnder(instrument).IsEmpty(); }, 10s)) << "the pop-up stayed";

    // Armed, a sell eight rows under the last price: 13 reach the front.
    ASSERT_TRUE(ladder::Arm(tapdeal, win)) << xdrive::MappedTitles();
    const wxRect price = ladder::PriceCell(win);
    ASSERT_FALSE(price.IsEmpty());
    xdrive::Click(ladder::Cell(win, price, 5, 8));
    const auto front = [&] { return run.Read("front.err"); };
    ASSERT_TRUE(xdrive::WaitUntil([&] { return EnteredOrders(front(), "rb2510").size() == 1; }, 60s)) << front();
    const Entered sell = EnteredOrders(front(), "rb2510").front();
    EXPECT_EQ('1', sell.direction);
    EXPECT_EQ('0', sell.offset);
    EXPECT_EQ(13, sell.volume);
    EXPECT_EQ("", ToolkitComplaints(run.Stderr()));

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

// A point in the ladder's title row, in the column of the cell: the first dark pixel under the
// input line.
wxPoint LadderTitle(const wxRect& win, const wxPoint& cell) {
    const wxRect field = ladder::InputField(win, true);
    if (field.IsEmpty()) return wxPoint(-1, -1);
    const wxImage strip = xdrive::GrabScreen(wxRect(cell.x, field.GetBottom() + 1, 1, 100));
    for (int y = 0; y < strip.GetHeight(); ++y)
        if (strip.GetRed(0, y) < 120 && strip.GetGreen(0, y) < 120) return wxPoint(cell.x, field.GetBottom() + 1 + y + 5);
    return wxPoint(-1, -1);
}

} // namespace

// A right click on the ladder's title row brings the header menu at once, without an assertion
// of the toolkit; its "撤销全部委托单" still refuses in a window that is not armed.
TEST(TapdealRoad, HeaderMenuComesWithoutAssertionsAndKeepsItsCommands) {
    ProgramRun run;
    unsigned long tapdeal = 0;
    wxRect win;
    const unsigned long window = OpenOnFirstQuote(run, {}, tapdeal, win);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxPoint title = LadderTitle(win, ladder::Cell(win, ladder::PriceCell(win), 0, 0));
    ASSERT_GE(title.y, 0);

    xdrive::Focus(tapdeal);
    xdrive::RightClick(title);
    ASSERT_TRUE(xdrive::WaitForMenu(20s)) << "no header menu\n" << ToolkitComplaints(run.Stderr()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(wxRect(title.x, title.y, 300, 200), 300ms, 5s);
    xdrive::Screenshot(wxRect(win.x, title.y - 40, win.width, 240), "TapdealRoad_HeaderMenu");
    EXPECT_EQ("", ToolkitComplaints(run.Stderr()));

    // Its second entry cancels every working order: refused while the window is not armed.
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
    const wxRect box = xdrive::WaitForWindow("错误", 20s);
    ASSERT_FALSE(box.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(box, 300ms, 5s);
    xdrive::Screenshot(box, "TapdealRoad_HeaderMenuRefusal");
    EXPECT_TRUE(xdrive::DismissWithKey("错误", WXK_RETURN, 10s));
    EXPECT_EQ(0u, Count(run.Stderr(), "Tapdeal: sent 0x4001"));

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

const std::string kManagerTitle = "插件管理";

// Dark (text) pixels of the rectangle.
int Ink(const wxRect& rect) {
    const wxImage img = xdrive::GrabScreen(rect);
    int dark = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) < 100 && img.GetGreen(x, y) < 100 && img.GetBlue(x, y) < 100) ++dark;
    return dark;
}

} // namespace

// The plug-in manager shows Tapdeal's summary under the list when its row is chosen and its
// description as the list's tool tip: both are GBK in its descriptor.
TEST(TapdealRoad, ManagerShowsTheSummaryAndToolTipOfTapdeal) {
    ProgramRun run;
    ShipTapdeal(run);
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(main, 500ms, 10s);
    ChoosePluginEntry(window, main, 0);
    const wxRect dlg = xdrive::WaitForWindow(kManagerTitle, 20s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(dlg, 300ms, 5s);

    // Tapdeal's row chosen: its summary stands under the list.
    const wxRect summary(dlg.x + 20, dlg.y + 250, 510, 20);
    EXPECT_EQ(0, Ink(summary));
    xdrive::Click(dlg.GetTopLeft() + wxPoint(60, 90));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Ink(summary) > 20; }, 10s)) << "no summary";
    // The pointer resting on the list brings the description, white on black under it.
    const wxPoint rest = dlg.GetTopLeft() + wxPoint(260, 170);
    const wxRect under(rest.x - 150, rest.y, 300, 80);
    xdrive::MoveTo(rest - wxPoint(10, 10));
    xdrive::MoveTo(rest);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::ColourShare(xdrive::GrabScreen(under), 0, 0, 0) > 0.1; }, 20s))
        << "no tool tip";
    xdrive::WaitScreenStable(under, 300ms, 5s);
    xdrive::Screenshot(dlg, "TapdealRoad_ManagerSummary");
    EXPECT_GT(ladder::LightPixels(rest + wxPoint(0, 35)), 20);

    ASSERT_TRUE(xdrive::DismissWithKey(kManagerTitle, WXK_ESCAPE, 10s));
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

// OpenOnFirstQuote against a copy of the front's data without 880001's rb2510 positions, on the
// trading day given (the data's own when none), in continuous trading all day long that settles
// when told, without the terminal's boxes for orders, trades and cancels; 0 when a step failed.
unsigned long OpenForSettlement(ProgramRun& run, unsigned long& tapdeal, wxRect& win, const std::string& day = "",
                                const std::string& preDay = "") {
    const std::string data = FrontDataWithPosition(run, "frontdata", "9999,880001,rb2510,", "");
    if (data.empty() || (!day.empty() && !MoveFrontDay(run, "frontdata", day, preDay))) return 0;
    for (const char* box : {"bOrderSuccessDlg", "bTradeDlg", "bCancelSuccessDlg"})
        run.Edit("syscfg.xml", std::string("<") + box + ">1<", std::string("<") + box + ">0<");
    return OpenOnFirstQuote(run, {"--data", data, "--always-open", "--start", "10:00:00"}, tapdeal, win);
}

// Whether Tapdeal traced the line after the given place of its trace.
bool TracedAfter(const ProgramRun& run, size_t from, const std::string& line) {
    const std::string log = run.Stderr();
    return log.find("Tapdeal: " + line, std::min(from, log.size())) != std::string::npos;
}

} // namespace

// The day settles while the terminal and Tapdeal run: the window's position line rolls (the
// short opened today is all yesterday's), its traded columns hold the new day's trades only, and
// a trade of the new day counts from zero.
TEST(TapdealRoad, AfterTheDaySettlesTheWindowShowsTheNewDaysPositionAndTrades) {
    ProgramRun run;
    unsigned long tapdeal = 0;
    wxRect win;
    const unsigned long window = OpenForSettlement(run, tapdeal, win);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(ladder::Arm(tapdeal, win)) << xdrive::MappedTitles();
    const auto front = [&] { return run.Read("front.err"); };

    // A short of 2 opened today: a sell eight rows under the last price fills.
    ASSERT_TRUE(ladder::TypeQuantity(tapdeal, win, "2"));
    wxRect price = ladder::PriceCell(win);
    ASSERT_FALSE(price.IsEmpty());
    xdrive::Click(ladder::Cell(win, price, 5, 8));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return EnteredOrders(front(), "rb2510").size() == 1; }, 60s)) << front();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return TracedAfter(run, 0, "traded rb2510 buy 0 sell 2"); }, 60s))
        << run.Stderr();
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return TracedAfter(run, 0, "position rb2510 direction 3 position 2 yesterday 0 today 2"); }, 60s))
        << run.Stderr();
    xdrive::WaitScreenStable(wxRect(win.x, win.y, win.width, 220), 500ms, 10s);
    xdrive::Screenshot(win, "TapdealRoad_BeforeSettlement");

    // The day settles: the terminal logs in to the next one and its statement is confirmed.
    const size_t settledAt = run.Stderr().size();
    std::string why;
    const std::string next = SettleAndConfirm(run, why);
    ASSERT_FALSE(next.empty()) << why;

    // The window was told: the short is all yesterday's, no trade of the new day yet.
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return TracedAfter(run, settledAt, "position rb2510 direction 3 position 2 yesterday 2 today 0"); }, 60s))
        << run.Stderr().substr(settledAt);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return TracedAfter(run, settledAt, "traded rb2510 buy 0 sell 0"); }, 60s))
        << run.Stderr().substr(settledAt);

    // Its contract lists are those of the new day.
    const std::regex lists("Tapdeal: contracts of trading day " + next + ": ([1-9][0-9]*)\n");
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            const std::string log = run.Stderr();
            return std::regex_search(log.begin() + std::min(settledAt, log.size()), log.end(), lists);
        },
        60s))
        << run.Stderr().substr(settledAt);

    // A sell of 1 on the new day: the traded column counts it alone.
    const size_t newDayAt = run.Stderr().size();
    ASSERT_TRUE(ladder::TypeQuantity(tapdeal, win, "1"));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(price = ladder::PriceCell(win)).IsEmpty(); }, 60s));
    xdrive::Click(ladder::Cell(win, price, 5, 8));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return EnteredOrders(front(), "rb2510").size() == 2; }, 60s)) << front();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return TracedAfter(run, newDayAt, "traded rb2510 buy 0 sell 1"); }, 60s))
        << run.Stderr().substr(newDayAt);
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return TracedAfter(run, newDayAt, "position rb2510 direction 3 position 3 yesterday 2 today 1"); },
        60s))
        << run.Stderr().substr(newDayAt);
    EXPECT_FALSE(TracedAfter(run, settledAt, "traded rb2510 buy 0 sell 3")) << run.Stderr().substr(settledAt);
    xdrive::WaitScreenStable(wxRect(win.x, win.y, win.width, 220), 500ms, 10s);
    xdrive::Screenshot(win, "TapdealRoad_AfterSettlement");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

// Types the instrument over the window's own and waits until its ladder is laid out on its
// quotes; false when a step did not come.
bool TypeInstrument(ProgramRun& run, unsigned long tapdeal, const wxRect& win, const std::string& id) {
    const wxRect edit = ladder::InputField(win, true);
    if (edit.IsEmpty()) return false;
    const size_t before = run.Stderr().size();
    xdrive::Focus(tapdeal);
    xdrive::Click(edit.GetLeftTop() + wxPoint(edit.width / 2, edit.height / 2));
    xdrive::Key(WXK_END);
    for (int i = 0; i < 12; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(id);
    // The instrument list under the edit goes once the pointer has left it.
    xdrive::MoveTo(win.GetTopLeft() + wxPoint(win.width / 2, win.height - 40));
    return xdrive::WaitUntil([&] { return ladder::PopUpUnder(edit).IsEmpty(); }, 10s) &&
           !xdrive::WaitForWindow("一键下单 -- " + id, 60s).IsEmpty() &&
           xdrive::WaitUntil([&] { return TracedAfter(run, before, "ladder of " + id + " laid out"); }, 60s);
}

// The Tapdeal process the run's terminal started (0 when none runs).
int32_t TapdealPid(const ProgramRun& run) {
    const std::string exe = run.Dir() + "/plugin/Tapdeal";
    for (const qm::ProcessInfo& p : qm::ListProcesses())
        if (p.ExePath == exe && qm::IsProcessAlive(p.Pid)) return p.Pid;
    return 0;
}

// A Tapdeal left running by a failed test ends with it.
struct TapdealEndsWithTheTest {
    int32_t pid;
    ~TapdealEndsWithTheTest() {
        if (pid > 0 && qm::IsProcessAlive(pid)) ::kill(pid, SIGKILL);
    }
};

} // namespace

// A window left on rb2506, whose last trading day settles while it runs armed: at the rollover
// it says that its contract is no longer listed, its old depth goes, a click on its market
// column sends nothing and says why, until another contract is chosen, which trades again.
TEST(TapdealRoad, AContractThatExpiresAtTheSettlementIsNoLongerTradedFromItsWindow) {
    ProgramRun run;
    unsigned long tapdeal = 0;
    wxRect win;
    // rb2506's last trading day (the 15th is a Sunday).
    const unsigned long window = OpenForSettlement(run, tapdeal, win, "20250616", "20250613");
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(TypeInstrument(run, tapdeal, win, "rb2506")) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(ladder::Arm(tapdeal, win)) << xdrive::MappedTitles();
    wxRect price;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(price = ladder::PriceCell(win)).IsEmpty(); }, 60s));
    const wxPoint market = ladder::Cell(win, price, 5, 8);
    xdrive::WaitScreenStable(wxRect(win.x, win.y, win.width, 220), 500ms, 10s);
    xdrive::Screenshot(win, "TapdealRoad_BeforeExpiry");

    const size_t settledAt = run.Stderr().size();
    std::string why;
    const std::string next = SettleAndConfirm(run, why);
    ASSERT_FALSE(next.empty()) << why;
    const std::string expired = "一键下单 -- rb2506 合约已不再上市";
    ASSERT_FALSE(xdrive::WaitForWindow(expired, 120s).IsEmpty())
        << xdrive::MappedTitles() << run.Stderr().substr(settledAt);
    EXPECT_TRUE(TracedAfter(run, settledAt, "no longer listed rb2506"));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return ladder::PriceCell(win).IsEmpty(); }, 10s)) << "the old depth stayed";
    xdrive::WaitScreenStable(win, 500ms, 10s);
    xdrive::Screenshot(win, "TapdealRoad_ContractExpired");

    // A click on the market column where the old rows were: a box says why, nothing goes.
    const std::string boxTitle = "错误提示";
    xdrive::Focus(tapdeal);
    xdrive::Click(market);
    const wxRect box = xdrive::WaitForWindow(boxTitle, 30s);
    ASSERT_FALSE(box.IsEmpty()) << xdrive::MappedTitles() << run.Stderr().substr(settledAt);
    xdrive::WaitScreenStable(box, 300ms, 5s);
    xdrive::Screenshot(win.Union(box), "TapdealRoad_ContractExpiredClick");
    ASSERT_TRUE(xdrive::DismissWithKey(boxTitle, WXK_RETURN, 10s));
    EXPECT_FALSE(TracedAfter(run, settledAt, "sent 0x8001")) << run.Stderr().substr(settledAt);
    EXPECT_TRUE(EnteredOrders(run.Read("front.err"), "rb2506").empty()) << run.Read("front.err");

    // Another contract chosen: its ladder comes and trades once armed again.
    ASSERT_TRUE(TypeInstrument(run, tapdeal, win, "rb2510")) << xdrive::MappedTitles() << run.Stderr().substr(settledAt);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(price = ladder::PriceCell(win)).IsEmpty(); }, 60s));
    ASSERT_TRUE(ladder::ClickArmButton(tapdeal, win));
    xdrive::Click(ladder::Cell(win, price, 5, 8));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return EnteredOrders(run.Read("front.err"), "rb2510").size() == 1; }, 60s))
        << run.Read("front.err") << run.Stderr().substr(settledAt);

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

// The terminal ends by the signal while Tapdeal runs armed on rb2510: Tapdeal ends too, its
// settings written. SIGTERM closes it as 系统 → 退出 does; after SIGKILL it finds its terminal
// gone, says so in its window and closes by itself.
void TerminalEndsBySignal(int signal, const std::string& shot) {
    ProgramRun run;
    unsigned long tapdeal = 0;
    wxRect win;
    const unsigned long window = OpenOnFirstQuote(run, {}, tapdeal, win);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const TapdealEndsWithTheTest plugin{TapdealPid(run)};
    ASSERT_GT(plugin.pid, 0);
    ASSERT_TRUE(ladder::Arm(tapdeal, win)) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(wxRect(win.x, win.y, win.width, 220), 500ms, 10s);

    const size_t endedAt = run.Stderr().size();
    ASSERT_EQ(0, ::kill(run.TerminalPid(), signal));
    if (signal == SIGTERM) {
        EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
        EXPECT_TRUE(xdrive::WaitUntil([&] { return TracedAfter(run, endedAt, "got 0x1006"); }, 60s))
            << run.Stderr().substr(endedAt);
    } else {
        EXPECT_EQ(128 + signal, run.WaitExit(60s));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return TracedAfter(run, endedAt, "terminal gone"); }, 60s))
            << run.Stderr().substr(endedAt);
        // The window says so for a few seconds before it goes.
        const wxRect gone = xdrive::WaitForWindow("一键下单 -- rb2510 Quillmarsh已退出", 2s);
        if (!gone.IsEmpty()) xdrive::Screenshot(win, shot);
    }
    EXPECT_TRUE(xdrive::WaitUntil([&] { return !qm::IsProcessAlive(plugin.pid); }, 60s)) << "Tapdeal stayed up";
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Exists("plugin/Tapdeal.INI"); }, 10s)) << "no settings written";
    EXPECT_TRUE(xdrive::FindWindowRect("一键下单 -- rb2510").IsEmpty()) << xdrive::MappedTitles();
}

} // namespace

TEST(TapdealRoad, ATerminalEndedBySigtermClosesTapdealAsItsExitDoes) { TerminalEndsBySignal(SIGTERM, ""); }

TEST(TapdealRoad, ATerminalKilledLeavesTapdealToSaySoAndClose) {
    TerminalEndsBySignal(SIGKILL, "TapdealRoad_TerminalGone");
}
