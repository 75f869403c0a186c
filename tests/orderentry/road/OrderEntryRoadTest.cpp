// The order entry window in the built program against ctpfront: the standard panel in the
// default layout, a contract typed and stepped with Left, an order sent through the confirm
// dialog and seen at the front and in the order list.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>
#include <string>
#include <cstdio>
#include <thread>

#include <wx/defs.h>
#include <wx/image.h>

#include <csignal>
#include <sys/stat.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/localorder/LocalOrderService.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/WaitBound.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

// Rows of the picture that hold dark (text) pixels.
int DarkRows(const wxImage& img)
{
    int rows = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) < 80 && img.GetGreen(x, y) < 80 && img.GetBlue(x, y) < 80) {
                ++rows;
                break;
            }
    return rows;
}

} // namespace

// The trade-information pop-ups ("(n/m) 成交回报", "下单成功"...) shown now.
std::vector<unsigned long> InfoPopups() {
    std::vector<unsigned long> popups;
    const std::string titles = xdrive::MappedTitles();
    for (size_t at = titles.find("[("); at != std::string::npos; at = titles.find("[(", at + 1)) {
        const std::string title = titles.substr(at + 1, titles.find("] ", at) - at - 1);
        if (title.find('/') == std::string::npos || title.find(") ") == std::string::npos) continue;
        unsigned long window = 0;
        if (!xdrive::FindWindowRect(title, &window).IsEmpty()) popups.push_back(window);
    }
    unsigned long placed = 0;
    if (!xdrive::FindWindowRect("\xE4\xB8\x8B\xE5\x8D\x95\xE6\x88\x90\xE5\x8A\x9F", &placed).IsEmpty())  // 下单成功
        popups.push_back(placed);
    return popups;
}

// The pop-ups may stand over the panel: closed as a window manager would, so that the clicks
// below reach the panel.
void CloseInfoPopups() {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // pop-ups of the last step still coming
    // Until none stands (on a slow run a pop-up goes well after its close request).
    for (int round = 0; round < 5; ++round) {
        const std::vector<unsigned long> popups = InfoPopups();
        if (popups.empty()) break;
        for (unsigned long window : popups) xdrive::SendCloseRequest(window);
        xdrive::WaitUntil([] { return InfoPopups().empty(); }, 10s);
    }
}

// Closes the pop-ups until none comes for two seconds (the trades of an order arrive one by
// one, and each may bring its pop-up back over the panel).
void SettleInfoPopups() {
    for (int round = 0; round < 10; ++round) {
        CloseInfoPopups();
        if (!xdrive::WaitUntil([] { return !InfoPopups().empty(); }, 2s)) return;
    }
}

// Clicks a button that opens the confirm dialog, again while a late pop-up took the click (no
// dialog means nothing was sent); the dialog's rectangle, empty when none came.
wxRect ClickForConfirm(const wxPoint& button) {
    wxRect dlg;
    for (int attempt = 0; attempt < 3 && dlg.IsEmpty(); ++attempt) {
        SettleInfoPopups();
        xdrive::Click(button);
        dlg = xdrive::WaitForWindow(kConfirmOrderTitle, 10s);
    }
    return dlg;
}

// Replaces the text of the panel's contract field (pop-ups closed first).
void TypeContract(const wxRect& panel, const std::string& contract)
{
    CloseInfoPopups();
    xdrive::Click(wxPoint(panel.x + 100, panel.y + 13));
    xdrive::Key(WXK_END);
    for (int i = 0; i < 8; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(contract);
}

// A double click on rb2510's bid in the quotation window, confirmed with y in the dialog it
// opens (screenshot of the dialog under the name); false when no dialog came.
bool DoubleClickBidAndConfirm(const wxRect& main, const std::string& shot, bool control = false)
{
    const wxPoint bid(main.x + 185, main.y + 104);
    // The quick order takes the bid the row shows: its quote has come.
    if (!xdrive::WaitUntil([&] { return QuoteCellShown(wxRect(bid.x - 35, bid.y - 7, 70, 14)); }, 60s)) return false;
    // The key is down at the server before the clicks.
    if (control) xdrive::HoldModifiers(wxMOD_CONTROL, true);
    xdrive::DoubleClick(bid);
    if (control) {
        // The terminal reads the key's state when it handles the click, maybe late: the key
        // stays down until the order it made is up for confirmation.
        xdrive::WaitForWindow(kConfirmOrderTitle, 60s);
        xdrive::HoldModifiers(wxMOD_CONTROL, false);
    }
    if (ConfirmWithYes(shot)) return true;
    xdrive::Screenshot(main, shot + "_Missing");
    return false;
}

TEST(OrderEntryRoad, StandardPanelSendsAnOrderThroughTheConfirmDialog) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    // Market orders as they are (the shipped switch sends them as limit orders at the limit on
    // every exchange but CZCE).
    run.Edit("platform.xml", "<UIOT_CMD_SIMULATEMARKET>1<", "<UIOT_CMD_SIMULATEMARKET>0<");
    run.SetModalAnswers("yes");
    KeyboardOnlyInput(run);
    run.Edit("syscfg.xml", "<size width=\"0\" height=\"0\"/>", "<size width=\"1260\" height=\"700\"/>");
    // The quick order 20 ticks under the bid: it fills though the book walked since the click.
    run.Edit("syscfg.xml", "<PositionVolume>0</PositionVolume>", "<PositionVolume>20</PositionVolume>");
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "OrderEntryRoad_MainWindow");

    // The standard panel in the buy colour in the lower right part of the window.
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s));
    EXPECT_GE(panel.width, 170);
    EXPECT_GE(panel.height, 110);
    // The order list before the order (left lower half, below its header).
    const wxRect list(main.x + 4, main.y + main.height / 2 + 75, main.width / 2 - 20, main.height / 2 - 130);

    // A double click on rb2510's bid price in the quotation window: a sell under the bid that
    // closes the account's long position of 5, confirmed in the dialog.
    ASSERT_TRUE(DoubleClickBidAndConfirm(main, "OrderEntryRoad_QuickOrderConfirm")) << xdrive::MappedTitles()
                                                                                   << UserOperations(run);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2510 entered") != std::string::npos; },
                                  60s))
        << run.Read("front.err");
    const std::string quick = run.Read("front.err").substr(run.Read("front.err").find("of rb2510 entered"));
    EXPECT_NE(std::string::npos, quick.substr(0, quick.find('\n')).find("direction 1 offset 1")) << quick;
    EXPECT_NE(std::string::npos, quick.substr(0, quick.find('\n')).find("volume 5")) << quick;

    // The sell trades; its trade notice pops up over the panel, later on a busy machine.
    EXPECT_TRUE(xdrive::WaitUntil(
        [] { return xdrive::MappedTitles().find("\xE6\x88\x90\xE4\xBA\xA4\xE5\x9B\x9E\xE6\x8A\xA5") != std::string::npos; },  // 成交回报
        60s));
    SettleInfoPopups();
    const int rowsBefore = DarkRows(xdrive::GrabScreen(list));
    // "cu" typed into the contract field: Left takes the first cu contract; with "cu2508"
    // typed, Left steps to the contract before it and Right back.
    xdrive::Click(wxPoint(panel.x + 100, panel.y + 13));
    xdrive::Key(WXK_END);
    for (int i = 0; i < 8; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("cu");
    xdrive::Key(WXK_LEFT);
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(wxRect(panel.x - 8, panel.y - 8, panel.width + 16, panel.height + 90), "OrderEntryRoad_FirstCu");
    for (int i = 0; i < 6; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("cu2508");
    xdrive::Key(WXK_LEFT);
    xdrive::Key(WXK_RIGHT);
    // Enter walks to the direction and the open/close choice, whose hot keys ('1') pick buy
    // and open (the quick order left sell and close).
    xdrive::Key(WXK_RETURN);
    xdrive::Type("1");
    xdrive::Key(WXK_RETURN);
    xdrive::Type("1");
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(wxRect(panel.x - 8, panel.y - 8, panel.width + 16, panel.height + 90), "OrderEntryRoad_Panel");

    // The send button below the panel.
    const wxRect dlg = ClickForConfirm(wxPoint(panel.x + 42, panel.y + 145));
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    xdrive::Screenshot(dlg, "OrderEntryRoad_ConfirmDialog");
    unsigned long dlgWindow = 0;
    xdrive::FindWindowRect(kConfirmOrderTitle, &dlgWindow);
    xdrive::Focus(dlgWindow);
    xdrive::Type("y");

    // The front enters the order and the order list shows it.
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of cu2508 entered") != std::string::npos; },
                                  60s))
        << run.Read("front.err");
    // At the quote's price, not at 0.
    const std::string log = run.Read("front.err");
    const std::string line = log.substr(log.find("of cu2508 entered"));
    EXPECT_EQ(std::string::npos, line.substr(0, line.find('\n')).find("price 0.0000")) << line;
    EXPECT_TRUE(xdrive::WaitUntil([&] { return DarkRows(xdrive::GrabScreen(list)) > rowsBefore; }, 60s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "OrderEntryRoad_OrderListed");

    // The market button on a DCE contract: an any-price order that the front takes. Without the
    // contract's quote the order has no price to go at: the price field shows the quote's first.
    const wxRect price(panel.x + 50, panel.y + 73, 100, 14);
    const wxImage cuPrice = xdrive::GrabScreen(price);
    // The cu order's trade pop-up may come after the pop-ups were closed and take the keys: the
    // contract is typed again (pop-ups closed first) only while such a pop-up stands.
    const auto quoted = [&] {
        return xdrive::DarkPixels(price) > 20 && xdrive::DifferingBytes(cuPrice, xdrive::GrabScreen(price)) > 0;
    };
    TypeContract(panel, "m2509");
    int typed = 1;
    bool shown = false;
    for (const auto end = std::chrono::steady_clock::now() + qmtest::Loaded(60s);
         !(shown = xdrive::WaitUntil(quoted, 5s)) && std::chrono::steady_clock::now() < end;)
        if (!InfoPopups().empty() && typed < 4) {
            TypeContract(panel, "m2509");
            ++typed;
        }
    if (typed > 1) std::printf("m2509 typed %d times: a pop-up took the keys\n", typed);
    if (!shown) xdrive::Screenshot(main, "OrderEntryRoad_MarketNoQuote");
    ASSERT_TRUE(shown) << "the price field did not show m2509's quote within a minute (typed " << typed
                       << " times)\n" << xdrive::MappedTitles();
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(main, "OrderEntryRoad_MarketBefore");
    ASSERT_FALSE(ClickForConfirm(wxPoint(panel.x + 152, panel.y + 156)).IsEmpty()) << xdrive::MappedTitles();
    xdrive::FindWindowRect(kConfirmOrderTitle, &dlgWindow);
    xdrive::Focus(dlgWindow);
    xdrive::Type("y");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of m2509 entered") != std::string::npos; },
                                  60s))
        << run.Read("front.err");
    const std::string market = run.Read("front.err").substr(run.Read("front.err").find("of m2509 entered"));
    EXPECT_NE(std::string::npos, market.substr(0, market.find('\n')).find("price 0.0000")) << market;


    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// The prices of the front's entered orders of the contract, in order.
std::vector<double> EnteredPrices(const std::string& log, const std::string& contract)
{
    std::vector<double> prices;
    const std::string key = "of " + contract + " entered";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const size_t p = log.find("price ", at);
        if (p != std::string::npos) prices.push_back(std::atof(log.c_str() + p + 6));
    }
    return prices;
}

// The program in a large window against a front whose book stands still (the clicked levels
// are the ones the orders carry), with the given edits of syscfg.xml; the main window's X id.
unsigned long StartOnStillBook(ProgramRun& run, const std::vector<std::pair<std::string, std::string>>& edits)
{
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.Edit("syscfg.xml", "<size width=\"0\" height=\"0\"/>", "<size width=\"1260\" height=\"700\"/>");
    for (const auto& e : edits) run.Edit("syscfg.xml", e.first, e.second);
    if (!run.StartFront({"--quote-rate", "0"}) || !run.StartTerminal()) return 0;
    return LogInToMainWindow(run);
}

bool FindEntry(EntryWindow& w)
{
    w.main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(w.main, 300ms, 10s);
    w.lowerRight = wxRect(w.main.x + w.main.width / 2, w.main.y + w.main.height / 2, w.main.width / 2, w.main.height / 2);
    return xdrive::WaitUntil([&] { return !(w.panel = BuyColourRect(w.lowerRight)).IsEmpty(); }, 20s);
}

// StartOnStillBook, then the entry window found; the main window's X id, 0 when a step failed.
unsigned long StartAtEntry(ProgramRun& run, EntryWindow& entry)
{
    KeyboardOnlyInput(run);
    const unsigned long window = StartOnStillBook(run, {});
    return window && FindEntry(entry) ? window : 0;
}

namespace {

// The five-level list's check below the panel shows checked: its box in the theme's blue.
bool FivePriceChecked(const wxRect& panel)
{
    return xdrive::ColourShare(xdrive::GrabScreen(wxRect(panel.x + 2, panel.y + 235, 18, 18)), 53, 132, 228) > 0.1;
}

// Clicks the five-level list's check of the panel in the window of that caption, once the window
// is still, again while the check does not show the state (a click while the window lays itself
// out is lost); false when it did not within a minute.
bool SetFivePriceCheck(const std::string& caption, bool checked)
{
    return xdrive::WaitUntil([&] {
        xdrive::WaitWindowSettled(caption, 10s);
        const wxRect panel = BuyColourRect(xdrive::FindWindowRect(caption));
        if (panel.IsEmpty()) return false;
        if (FivePriceChecked(panel) == checked) return true;
        xdrive::Click(wxPoint(panel.x + 10, panel.y + 244));
        return xdrive::WaitUntil([&] { return FivePriceChecked(panel) == checked; }, 5s);
    }, 60s);
}

} // namespace

bool SendFromPanel(const wxRect& panel) { return SendFromButton(wxPoint(panel.x + 42, panel.y + 145)); }

namespace {

// Answers the shown confirm dialog with the key (y or n) and waits until it is gone.
bool AnswerConfirm(const char* key)
{
    unsigned long dlg = 0;
    xdrive::FindWindowRect(kConfirmOrderTitle, &dlg);
    xdrive::Focus(dlg);
    xdrive::Type(key);
    return xdrive::WaitUntil([] { return xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty(); }, 10s);
}

// The value of the part "name=[value]" in the text; "(none)" when the text has no such part.
std::string LoggedPart(const std::string& text, const std::string& name)
{
    const size_t at = text.find(name + "=[");
    if (at == std::string::npos) return "(none)";
    const size_t from = at + name.size() + 2;
    return text.substr(from, text.find(']', from) - from);
}

// The lines of the text that hold any of the parts, each once with its line end; "(none)" when
// none does.
std::string LinesWith(const std::string& text, std::initializer_list<const char*> parts)
{
    std::string found;
    for (size_t from = 0; from < text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, end - from);
        for (const char* part : parts)
            if (line.find(part) != std::string::npos) {
                found += line + "\n";
                break;
            }
        from = end + 1;
    }
    return found.empty() ? "(none)\n" : found;
}

} // namespace

std::string OrderTrail(const ProgramRun& run)
{
    const std::string chose = "\xE7\x94\xA8\xE6\x88\xB7\xE9\x80\x89\xE6\x8B\xA9[";  // 用户选择[
    const std::string operations = UserOperations(run);
    const size_t at = operations.rfind(chose);
    const std::string answer =
        at == std::string::npos ? "(none)" : operations.substr(at + chose.size(), operations.find(']', at) - at - chose.size());
    return "the last answer to a confirmation: " + answer + "\nthe terminal's order requests:\n" +
           LinesWith(run.ReadAll("log_quillmarsh"), {"ReqOrderInsert(", "OnRspOrderInsert(", "OnErrRtnOrderInsert("}) +
           "the front's refusals:\n" + LinesWith(run.Read("front.err"), {" refused"});
}

bool SendFromButton(const wxPoint& button)
{
    if (ClickForConfirm(button).IsEmpty()) return false;
    return AnswerConfirm("y");
}

std::string SendTypedFromPanel(ProgramRun& run, const wxRect& panel, const TypedOrder& typed)
{
    const std::string sendClick = "\xE4\xB8\x8B\xE5\x8D\x95\xE6\x8C\x89\xE9\x92\xAE]";  // 下单按钮]
    const size_t before = Count(UserOperations(run), sendClick);
    if (ClickForConfirm(wxPoint(panel.x + 42, panel.y + 145)).IsEmpty()) return "no confirm dialog came";
    // The send logs the panel's order before it asks.
    std::string sent;
    xdrive::WaitUntil([&] {
        const std::string log = UserOperations(run);
        if (Count(log, sendClick) <= before) return false;
        sent = log.substr(log.rfind(sendClick));
        return true;
    }, 10s);
    if (sent.empty()) return "the send logged no order";
    const struct {
        const char* name;
        const std::string& want;
    } parts[] = {{"\xE5\x90\x88\xE7\xBA\xA6ID", typed.contract},     // 合约ID
                 {"\xE4\xBB\xB7\xE6\xA0\xBC", typed.price},          // 价格
                 {"\xE6\x89\x8B\xE6\x95\xB0", typed.volume}};        // 手数
    std::string wrong;
    for (const auto& p : parts)
        if (!p.want.empty() && LoggedPart(sent, p.name) != p.want)
            wrong += std::string(p.name) + " " + LoggedPart(sent, p.name) + " where " + p.want + " was typed; ";
    if (!wrong.empty()) {
        AnswerConfirm("n");
        return "the confirm dialog asked for another order than the one typed (answered no): " + wrong + "\n" + sent;
    }
    return AnswerConfirm("y") ? "" : "yes left the confirm dialog open";
}

TEST(OrderEntryRoad, FivePriceListTakesAClickedPriceAndTheLiveInformationShows) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartAtEntry(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = entry.main, lowerRight = entry.lowerRight;
    wxRect panel = entry.panel;

    // rb2510 typed into the contract field: the list beside the panel shows its book.
    TypeContract(panel, "rb2510");
    // The demo starts with the list hidden: its check shows it and moves the sash beside the
    // order entry, then the list shows the book and the live lines their funds.
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(main, "OrderEntryRoad_FivePriceListHidden");
    const wxRect hiddenPanel = panel;
    xdrive::Click(wxPoint(panel.x + 10, panel.y + 244));
    ASSERT_TRUE(xdrive::WaitUntil([&] {
        const wxRect moved = BuyColourRect(lowerRight);
        if (moved.IsEmpty() || moved.x == hiddenPanel.x) return false;
        panel = moved;
        return true;
    }, 60s)) << hiddenPanel.x;
    const wxRect list(panel.x - 163, panel.y, 160, 230);
    const wxRect shot(list.x - 4, list.y - 4, panel.x + panel.width - list.x + 8, 262);
    // Live lines follow the one-second tick once the rates have come.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return DarkRows(xdrive::GrabScreen(list)) > 100; }, 60s)) << "the book's rows";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "OrderEntryRoad_FivePriceListShown");
    xdrive::Screenshot(shot, "OrderEntryRoad_FivePriceListAndLiveInformation");
    const wxImage live = xdrive::GrabScreen(wxRect(panel.x, panel.y + 170, panel.width, 64));
    EXPECT_GT(DarkRows(live), 20) << "funds, openable and closable lines";

    // A click on the second bid, then on the first: each becomes a buy limit at that price.
    xdrive::Click(wxPoint(list.x + 50, list.y + 152));
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(shot, "OrderEntryRoad_SecondBidTaken");
    ASSERT_TRUE(SendFromPanel(panel));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return EnteredPrices(run.Read("front.err"), "rb2510").size() == 1; }, 60s))
        << run.Read("front.err");
    CloseInfoPopups();
    xdrive::Click(wxPoint(list.x + 50, list.y + 138));
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    ASSERT_TRUE(SendFromPanel(panel));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return EnteredPrices(run.Read("front.err"), "rb2510").size() == 2; }, 60s))
        << run.Read("front.err");
    const std::vector<double> prices = EnteredPrices(run.Read("front.err"), "rb2510");
    EXPECT_LT(prices[0], prices[1]) << "second bid below the first";
    EXPECT_EQ(prices[0], std::floor(prices[0])) << "on rb's tick of 1";
    EXPECT_GT(prices[0], 1000);

    // Hiding the list again moves the sash back.
    CloseInfoPopups();
    xdrive::Click(wxPoint(panel.x + 10, panel.y + 244));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return BuyColourRect(lowerRight).x == hiddenPanel.x; }, 60s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "OrderEntryRoad_FivePriceListHiddenAgain");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

TEST(OrderEntryRoad, ControlReversesAQuickOrderAndTheSmallWindowFollowsTheList) {
    ProgramRun run;
    const unsigned long window = StartOnStillBook(run, {{"<bCtrlReverse>0</bCtrlReverse>", "<bCtrlReverse>1</bCtrlReverse>"}});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);

    // Control held over a double click on rb2510's bid: the sell it means turns into a buy,
    // which closes the account's short position of 2.
    ASSERT_TRUE(DoubleClickBidAndConfirm(main, "OrderEntryRoad_ControlReversedConfirm", true))
        << xdrive::MappedTitles() << UserOperations(run);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2510 entered") != std::string::npos; },
                                  60s))
        << run.Read("front.err");
    const std::string log = run.Read("front.err");
    const std::string line = log.substr(log.find("of rb2510 entered"));
    EXPECT_NE(std::string::npos, line.substr(0, line.find('\n')).find("direction 0 offset 1")) << line;
    EXPECT_NE(std::string::npos, line.substr(0, line.find('\n')).find("volume 2")) << line;

    // The small window: the order entry floats; showing the list widens it, hiding it again
    // leaves the panel's 165 pixels and 30 more.
    const std::string caption = "\xE4\xB8\x8B\xE5\x8D\x95\xE6\x9D\xBF";  // 下单板
    // The order's pop-ups come one by one: the button is clicked again while a late one took it.
    wxRect small;
    for (int attempt = 0; attempt < 3 && small.IsEmpty(); ++attempt) {
        SettleInfoPopups();
        xdrive::Click(wxPoint(main.x + 40, main.y + 49));
        small = xdrive::WaitForWindow(caption, 10s);
    }
    ASSERT_FALSE(small.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(small, 300ms, 5s);
    wxRect panel;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(xdrive::FindWindowRect(caption))).IsEmpty(); }, 60s));
    xdrive::Screenshot(xdrive::FindWindowRect(caption), "OrderEntryRoad_SmallWindow");
    // The window may stand wider than the panel before the list shows: the list is there when
    // the panel has moved right of it.
    const int panelAlone = panel.x - xdrive::FindWindowRect(caption).x;
    ASSERT_TRUE(SetFivePriceCheck(caption, true));
    EXPECT_TRUE(xdrive::WaitUntil([&] {
        const wxRect now = xdrive::FindWindowRect(caption);
        return now.width > 300 && BuyColourRect(now).x - now.x > panelAlone + 150;
    }, 60s)) << xdrive::FindWindowRect(caption).width;
    xdrive::WaitWindowSettled(caption, 10s);
    xdrive::Screenshot(xdrive::FindWindowRect(caption), "OrderEntryRoad_SmallWindowWithList");
    ASSERT_TRUE(SetFivePriceCheck(caption, false));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(caption).width == 195; }, 60s))
        << xdrive::FindWindowRect(caption).width;
    xdrive::WaitWindowSettled(caption, 10s);
    xdrive::Screenshot(xdrive::FindWindowRect(caption), "OrderEntryRoad_SmallWindowWithoutList");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

const std::string kParkedTitle = "\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95";        // 预埋单
const std::string kBatchTitle = "\xE6\x89\xB9\xE9\x87\x8F\xE4\xB8\x8B\xE5\x8D\x95";  // 批量下单
// 还有未触发的本地单，确定要退出交易终端吗？
const std::string kHasLocalText =
    "\xE8\xBF\x98\xE6\x9C\x89\xE6\x9C\xAA\xE8\xA7\xA6\xE5\x8F\x91\xE7\x9A\x84\xE6\x9C\xAC\xE5\x9C\xB0\xE5\x8D\x95\xEF"
    "\xBC\x8C\xE7\xA1\xAE\xE5\xAE\x9A\xE8\xA6\x81\xE9\x80\x80\xE5\x87\xBA\xE4\xBA\xA4\xE6\x98\x93\xE7\xBB\x88\xE7\xAB"
    "\xAF\xE5\x90\x97\xEF\xBC\x9F";

// The trading day the front announces.
std::string FrontDay(const ProgramRun& run)
{
    const std::string err = run.Read("front.err");
    const size_t at = err.find("trading day ");
    return at == std::string::npos ? std::string() : err.substr(at + 12, 8);
}

} // namespace

TEST(OrderEntryRoad, ParkedConditionalAndBatchOrdersFromTheWindow) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartAtEntry(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = entry.main, lowerRight = entry.lowerRight;
    wxRect panel = entry.panel;
    const int enteredBefore = (int)EnteredPrices(run.Read("front.err"), "rb2510").size();

    // A parked order kept on the terminal and sent by hand: the mode question's first choice.
    TypeContract(panel, "rb2510");
    TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3000");
    CloseInfoPopups();
    xdrive::Click(wxPoint(panel.x + 107, panel.y + 156));
    unsigned long parked = 0;
    ASSERT_FALSE(xdrive::WaitForWindow(kParkedTitle, 60s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitWindowSettled(kParkedTitle, 10s, &parked);
    xdrive::Screenshot(xdrive::FindWindowRect(kParkedTitle), "OrderEntryRoad_ParkedModeQuestion");
    xdrive::Focus(parked);
    xdrive::Type("y");
    ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kParkedTitle).IsEmpty(); }, 60s));

    // A conditional order far from the market: last price <= 3000 (the book stands at 3140).
    xdrive::Click(wxPoint(main.x + 243, main.y + 49));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 5s);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s));
    TypeInto(wxPoint(panel.x + 120, panel.y + 157), "3000");
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(wxRect(panel.x - 4, panel.y - 4, panel.width + 8, 270), "OrderEntryRoad_ConditionMode");
    xdrive::Click(wxPoint(panel.x + 40, panel.y + 212));

    // Both are in the user's day file at once, private to the user.
    const std::string day = FrontDay(run);
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    const std::string file = "userdata/880001_" + day + ".Dat";
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            qm::ScopedProgramDir dir(run.Dir());
            CLocalOrderService engine;
            engine.SetUserAndTradingDay("880001", std::atoi(day.c_str()));
            CCritSecGuard guard(engine.GetMutex());
            engine.LoadDataFile();
            return engine.ParkedOrders().size() == 1 && engine.ConditionOrders().size() == 1;
        },
        60s))
        << run.ReadAll("");
    struct stat st;
    ASSERT_EQ(0, stat((run.Dir() + "/" + file).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    {
        qm::ScopedProgramDir dir(run.Dir());
        CLocalOrderService engine;
        engine.SetUserAndTradingDay("880001", std::atoi(day.c_str()));
        CCritSecGuard guard(engine.GetMutex());
        engine.LoadDataFile();
        const LocalParkedOrder& p = engine.ParkedOrders().begin()->second;
        EXPECT_EQ(0, p.bAutoSend);
        EXPECT_EQ(3000, p.req.LimitPrice);
        const LocalConditionOrder& c = engine.ConditionOrders().begin()->second;
        EXPECT_EQ(1, c.nStatus);
        EXPECT_EQ(3000, c.fConditionPrice);
    }
    EXPECT_EQ(enteredBefore, (int)EnteredPrices(run.Read("front.err"), "rb2510").size());

    // A batch of 3 lots by 1 a second: three orders at the front while the window's rows follow.
    xdrive::Click(wxPoint(main.x + 183, main.y + 49));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 5s);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s));
    TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3140");
    TypeInto(wxPoint(panel.x + 100, panel.y + 104), "3");
    TypeInto(wxPoint(panel.x + 110, panel.y + 157), "1");
    TypeInto(wxPoint(panel.x + 110, panel.y + 179), "1");
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(wxRect(panel.x - 4, panel.y - 4, panel.width + 8, 270), "OrderEntryRoad_BatchMode");
    xdrive::Click(wxPoint(panel.x + 40, panel.y + 212));
    ASSERT_FALSE(xdrive::WaitForWindow(kBatchTitle, 60s).IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return (int)EnteredPrices(run.Read("front.err"), "rb2510").size() >= enteredBefore + 3; }, 60s))
        << run.Read("front.err");
    xdrive::WaitWindowSettled(kBatchTitle, 10s);
    xdrive::Screenshot(xdrive::FindWindowRect(kBatchTitle), "OrderEntryRoad_BatchWindow");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(enteredBefore + 3, (int)EnteredPrices(run.Read("front.err"), "rb2510").size());

    // Closing asks the question of working local orders.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.Stderr().find(kHasLocalText) != std::string::npos; }, 60s))
        << run.Stderr();
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    // The forms, the mode question and the batch window showed their texts whole.
    for (const std::string& line : CutOffLines(run.ReadAll("log_quillmarsh"))) ADD_FAILURE() << line;
}

TEST(OrderEntryRoad, AnAutomaticCloseCancelsTheWorkingClosesFirst) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartAtEntry(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect panel = entry.panel, main = entry.main;
    // Two closes of the long position, 1 lot each, resting at the upper limit: sell ('3') and
    // close ('3') by the hot keys of the direction and open/close choices.
    for (int i = 0; i < 2; ++i) {
        TypeContract(panel, "rb2510");
        xdrive::Key(WXK_RETURN);
        xdrive::Type("3");
        xdrive::Key(WXK_RETURN);
        xdrive::Type("3");
        TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3359");
        TypeInto(wxPoint(panel.x + 100, panel.y + 104), "1");
        ASSERT_TRUE(SendFromPanel(panel));
        ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "direction 1 offset 1 price 3359") == (size_t)i + 1; }, 60s))
            << run.Read("front.err");
        // The order's notice (下单成功) comes up over the panel's price field, late on a busy
        // machine, and would take the click meant for the field (the digits then go to the
        // focused open/close choice and the close goes at the panel's own price): it is closed
        // before the next order is typed.
        ASSERT_TRUE(xdrive::WaitUntil([] { return !InfoPopups().empty(); }, 60s)) << xdrive::MappedTitles();
        CloseInfoPopups();
    }
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "OrderEntryRoad_TwoRestingCloses");

    // A double click on rb2510's bid closes the whole long position automatically: both working
    // closes are cancelled at the front before the new close goes out. This terminal's session
    // is the one its login recorded.
    CloseInfoPopups();
    ASSERT_TRUE(DoubleClickBidAndConfirm(main, "OrderEntryRoad_CancelThenSendConfirm")) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), " cancelled") >= 2; }, 60s))
        << run.Read("front.err");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "direction 1 offset 1") >= 3; }, 60s))
        << run.Read("front.err");
    const std::string log = run.Read("front.err");
    const size_t secondCancel = log.find(" cancelled", log.find(" cancelled") + 1);
    const size_t close = log.rfind("direction 1 offset 1");
    EXPECT_LT(secondCancel, close) << log;
    const std::string line = log.substr(close, log.find('\n', close) - close);
    EXPECT_NE(std::string::npos, line.find("volume 5")) << line;
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "OrderEntryRoad_CancelThenSend");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// The hedge label cycles 投机 → 套利 → 套保: the confirm dialog names each, so the dialog of the
// arbitrage order differs from both others (it showed 套保 for it).
TEST(OrderEntryRoad, TheConfirmDialogNamesEveryHedge) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartAtEntry(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect panel = entry.panel;
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), "rb2511");
    xdrive::WaitScreenStable(panel, 1500ms, 10s);
    TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3050");
    const wxPoint hedge(panel.x + 150, panel.y + 36);
    std::vector<wxImage> shown;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            const wxImage before = xdrive::GrabScreen(panel);
            xdrive::Click(hedge);
            ASSERT_TRUE(xdrive::WaitScreenChange(panel, before, 10s)) << "the hedge label did not change";
        }
        xdrive::Screenshot(entry.main, "OrderEntryRoad_Hedge" + std::to_string(i) + "_Panel");
        ASSERT_FALSE(ClickForConfirm(wxPoint(panel.x + 42, panel.y + 145)).IsEmpty()) << xdrive::MappedTitles();
        unsigned long dlgWindow = 0;
        // The rectangle once the dialog has taken its place and shows its texts.
        const wxRect dlg = xdrive::WaitWindowSettled(kConfirmOrderTitle, 10s, &dlgWindow);
        ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
        shown.push_back(xdrive::GrabScreen(dlg));
        xdrive::Screenshot(dlg, "OrderEntryRoad_Hedge" + std::to_string(i));
        xdrive::Focus(dlgWindow);
        xdrive::Type("n");
        ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kConfirmOrderTitle).IsEmpty(); }, 10s));
    }
    EXPECT_GT(xdrive::DifferingBytes(shown[1], shown[0]), 0) << "套利 shown as 投机";
    EXPECT_GT(xdrive::DifferingBytes(shown[1], shown[2]), 0) << "套利 shown as 套保";
    EXPECT_GT(xdrive::DifferingBytes(shown[0], shown[2]), 0) << "投机 shown as 套保";
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

// The front's log line from the first place that holds the text on, once it came; "" when it
// did not within a minute.
std::string WaitFrontLine(const ProgramRun& run, const std::string& text)
{
    std::string line;
    xdrive::WaitUntil(
        [&] {
            const std::string log = run.Read("front.err");
            const size_t at = log.find(text);
            if (at != std::string::npos) line = log.substr(at, log.find('\n', at) - at);
            return !line.empty();
        },
        60s);
    return line;
}

} // namespace

// A price typed while the contract has no quote yet goes out as typed when the first quote
// comes (it was replaced by the quote's price under the caret).
TEST(OrderEntryRoad, ATypedPriceStaysWhenTheFirstQuoteComes) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.Edit("syscfg.xml", "<size width=\"0\" height=\"0\"/>", "<size width=\"1260\" height=\"700\"/>");
    // The five-level list shows the first quote: it is fed by the same tick that fills the price.
    run.Edit("syscfg.xml", "<bBuy5Sell5>0</bBuy5Sell5>", "<bBuy5Sell5>1</bBuy5Sell5>");
    KeyboardOnlyInput(run);
    ASSERT_TRUE(run.StartFront({"--no-quotes"}) && run.StartTerminal()) << run.Stderr();
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    EntryWindow entry;
    ASSERT_TRUE(FindEntry(entry)) << xdrive::MappedTitles();
    const wxRect panel = entry.panel;
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), "cu2601");
    TypeInto(wxPoint(panel.x + 100, panel.y + 81), "77000");
    const wxRect list(panel.x - 164, panel.y, 160, 240);
    xdrive::WaitScreenStable(entry.main, 300ms, 10s);
    const wxImage empty = xdrive::GrabScreen(list);
    xdrive::Screenshot(entry.main, "OrderEntryRoad_TypedPriceBeforeQuote");
    ASSERT_EQ(0, kill(run.FrontPid(), SIGRTMIN + 1));
    ASSERT_TRUE(xdrive::WaitScreenChange(list, empty, 60s)) << "the first quote did not show within a minute";
    xdrive::WaitScreenStable(entry.main, 300ms, 10s);
    xdrive::Screenshot(entry.main, "OrderEntryRoad_TypedPriceAfterQuote");
    ASSERT_TRUE(SendFromPanel(panel)) << xdrive::MappedTitles();
    const std::string line = WaitFrontLine(run, "of cu2601 entered");
    ASSERT_FALSE(line.empty()) << run.Read("front.err");
    EXPECT_NE(std::string::npos, line.find("price 77000.0000")) << line;
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// cu2508 typed and stepped with Left before the terminal got round to the quotation window's
// following of the typed contract (the terminal stopped meanwhile), then Right: the order goes
// out for cu2508, where the steps led. The selections the quotation window made to follow it
// (its group's cursor row rb2510, then cu2508), handled after Left, put their contracts into the
// field, and Right went on from cu2508 to the option after it.
TEST(OrderEntryRoad, AStepTakenBeforeTheQuotesFollowStaysInTheField) {
    ProgramRun run;
    EntryWindow entry;
    const unsigned long window = StartAtEntry(run, entry);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect panel = entry.panel, main = entry.main;
    // cu2508's name cell in the quotation window (its third row); the contract before it, which
    // Left gives, is not listed there.
    const wxRect cuName(main.x + 4, main.y + 97 + 23 * 2, 60, 14);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return QuoteCellShown(cuName); }, 60s)) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    const wxImage unselected = xdrive::GrabScreen(cuName);
    CloseInfoPopups();
    EXPECT_TRUE(WhileTerminalStopped(run, [&] {
        TypeInto(wxPoint(panel.x + 100, panel.y + 13), "cu2508");
        xdrive::Key(WXK_LEFT);
    })) << "the terminal did not stop";
    // The quotation window selects cu2508's row; its selection comes back in the same round.
    ASSERT_TRUE(xdrive::WaitScreenChange(cuName, unselected, 60s)) << "the quotation window did not follow cu2508";
    xdrive::WaitScreenStable(panel, 300ms, 10s);
    xdrive::Screenshot(wxRect(panel.x - 8, panel.y - 8, panel.width + 16, panel.height + 90), "OrderEntryRoad_StepBeforeTheQuotes");
    xdrive::Key(WXK_RIGHT);
    xdrive::WaitScreenStable(panel, 300ms, 10s);
    xdrive::Screenshot(wxRect(panel.x - 8, panel.y - 8, panel.width + 16, panel.height + 90), "OrderEntryRoad_StepBackAfterTheQuotes");
    ASSERT_TRUE(SendFromPanel(panel)) << xdrive::MappedTitles();
    const std::string line = WaitFrontLine(run, "of cu25");
    ASSERT_FALSE(line.empty()) << run.Read("front.err");
    EXPECT_EQ(0u, line.find("of cu2508 entered")) << line;
    // The send button's line names the contract sent (合约ID).
    EXPECT_NE(std::string::npos, UserOperations(run).find("\xE5\x90\x88\xE7\xBA\xA6ID=[cu2508]")) << UserOperations(run);
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
