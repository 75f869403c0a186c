// Changing a working order and cancelling all orders in the built program against ctpfront: a
// resting buy placed from the order entry window, changed from the orders list's menu (the
// cancel first, the new order only after the front reported the cancel), then the cancel-all
// warning answered Yes with its box ticked, after which cancel-all asks no more; the contract
// chooser with the front's products.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <wx/defs.h>
#include <wx/image.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

const std::string kChangePrefix = "\xE6\x94\xB9\xE5\x8D\x95 ";                            // "改单 "
const std::string kCancelAllTitle = "\xE6\x92\xA4\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4";    // 撤单确认

// The first mapped title that starts with the prefix; empty when none.
std::string TitleStartingWith(const std::string& prefix)
{
    const std::string titles = xdrive::MappedTitles();
    const size_t at = titles.find("[" + prefix);
    if (at == std::string::npos) return std::string();
    return titles.substr(at + 1, titles.find("] ", at) - at - 1);
}

const std::string kCancelledNotice = "\xE6\x92\xA4\xE5\x8D\x95\xE6\x88\x90\xE5\x8A\x9F";  // 撤单成功

// The trade-information pop-up comes centred on the screen, over the order entry, with the
// cancel notice of each order that the front cancelled; it comes as late as the terminal takes
// in the order's return. Waits until it holds the notices of that many orders (its title the
// notice's for one, "(n/n) 撤单成功" for n; the run shows no other notices), a screenshot of
// the main window under shot when one is named, then closes it as a window manager would and
// waits until it is gone. False when the notices did not all come or the pop-up stayed.
bool CloseCancelNotices(int orders, const wxRect& main, const std::string& shot = "")
{
    const std::string title =
        orders == 1 ? kCancelledNotice : "(" + std::to_string(orders) + "/" + std::to_string(orders) + ") " + kCancelledNotice;
    unsigned long popup = 0;
    if (xdrive::WaitForWindow(title, 60s).IsEmpty()) return false;
    if (!shot.empty()) {
        xdrive::WaitWindowSettled(title, 10s);
        xdrive::Screenshot(main, shot);
    }
    xdrive::FindWindowRect(title, &popup);
    xdrive::SendCloseRequest(popup);
    return xdrive::WaitUntil([&] { return xdrive::FindWindowRect(title).IsEmpty(); }, 30s);
}

// The orders list shows that many orders: the row band of the last (the newest, rows of 19 pixels
// down from the first) holds text. The front enters an order before the terminal lists it, and
// the list's commands work on the rows it shows.
bool WaitListRows(const wxRect& main, int rows)
{
    const wxRect band(main.x + 2, main.y + main.height / 2 + 83 + 19 * (rows - 1), 438, 19);
    return xdrive::WaitUntil([&] { return xdrive::DarkPixels(band) > 100; }, 60s);
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Types a buy of the volume at the price into the panel and sends it through the confirm dialog;
// false when the dialog did not come.
bool PlaceBuy(const wxRect& panel, const std::string& contract, const std::string& price, const std::string& volume)
{
    // Each key waits for the panel to finish redrawing: a loaded machine moves the focus late.
    auto settle = [&panel] { xdrive::WaitScreenStable(panel, 200ms, 3s); };
    xdrive::Click(wxPoint(panel.x + 100, panel.y + 13));
    settle();
    xdrive::Key(WXK_END);
    for (int i = 0; i < 8; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(contract);
    xdrive::Key(WXK_RETURN);
    // The contract's first quote fills an empty price field (the panel's one-second timer):
    // it comes before the price is typed.
    xdrive::WaitScreenStable(panel, 1500ms, 10s);
    xdrive::Type("1");  // buy
    settle();
    xdrive::Key(WXK_RETURN);
    settle();
    xdrive::Type("1");  // open
    settle();
    xdrive::Key(WXK_RETURN);
    settle();
    xdrive::Key(WXK_END);
    for (int i = 0; i < 10; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(price);
    xdrive::Key(WXK_RETURN);
    settle();
    xdrive::Key(WXK_END);
    for (int i = 0; i < 6; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(volume);
    xdrive::Click(wxPoint(panel.x + 42, panel.y + 145));
    unsigned long dlg = 0;
    if (xdrive::WaitForWindow(kConfirmOrderTitle, 10s).IsEmpty()) return false;
    xdrive::WaitWindowSettled(kConfirmOrderTitle, 10s, &dlg);
    xdrive::Focus(dlg);
    xdrive::Type("y");
    return true;
}

// Right click on the list's first row and the menu entry (0-based) by keys.
void RowMenu(const wxPoint& row, int entry)
{
    xdrive::Click(row);
    if (!RightClickForMenu(row)) return;
    for (int i = 0; i <= entry; ++i) xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
}

} // namespace

TEST(OrderChangeRoad, ChangeCancelsFirstAndCancelAllAsksUntilTheBoxIsTicked)
{
    ProgramRun run;
    run.SetModalAnswers("yes");
    run.Edit("syscfg.xml", "<size width=\"0\" height=\"0\"/>", "<size width=\"1260\" height=\"700\"/>");
    // The contract chooser with product buttons whatever the input style.
    run.Edit("syscfg.xml", "<ContractListStyle>0<", "<ContractListStyle>1<");
    // No pop-up for an accepted order (which may also come for an order being cancelled): the
    // pop-ups the run shows are the cancel notices, each awaited.
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1<", "<bOrderSuccessDlg>0<");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s));
    const wxPoint firstRow(main.x + 120, main.y + main.height / 2 + 83);
    // The orders list's cancel-all button, in its bottom row.
    const wxPoint cancelAll(main.x + 547, main.y + main.height - 35);

    // A resting buy of 5 well below the market.
    ASSERT_TRUE(PlaceBuy(panel, "rb2511", "3050", "5")) << "no confirm dialog for the first order";
    const bool placed =
        xdrive::WaitUntil([&] { return CountOf(run.Read("front.err"), "of rb2511 entered") == 1; }, 60s);
    if (!placed) xdrive::Screenshot(main, "OrderChangeRoad_NotPlaced");
    ASSERT_TRUE(placed) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(WaitListRows(main, 1)) << "the order list did not show the first order";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "OrderChangeRoad_Resting");

    // The change command of the orders list: the dialog with the remaining volume.
    RowMenu(firstRow, 2);
    std::string title;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(title = TitleStartingWith(kChangePrefix)).empty(); }, 60s))
        << xdrive::MappedTitles();
    unsigned long dlg = 0;
    const wxRect change = xdrive::FindWindowRect(title, &dlg);
    xdrive::WaitScreenStable(change, 300ms, 5s);
    xdrive::Screenshot(change, "OrderChangeRoad_ChangeDialog");
    xdrive::Focus(dlg);
    // Price one tick up (Right in the price field), volume 3, OK.
    xdrive::Key(WXK_RIGHT);
    xdrive::Key(WXK_TAB);
    xdrive::Key(WXK_END);
    for (int i = 0; i < 5; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("3");
    xdrive::Key(WXK_TAB);
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return CountOf(run.Read("front.err"), "of rb2511 entered") == 2; }, 60s))
        << run.Read("front.err") << run.Stderr();
    const std::string log = run.Read("front.err");
    const size_t cancelled = log.find("of rb2511 cancelled");
    const size_t second = log.find("of rb2511 entered", log.find("of rb2511 entered") + 1);
    ASSERT_NE(std::string::npos, cancelled) << log;
    EXPECT_LT(cancelled, second) << log;
    const std::string line = log.substr(second, log.find('\n', second) - second);
    EXPECT_NE(std::string::npos, line.find("price 3051.0000 volume 3")) << line;
    EXPECT_NE(std::string::npos, line.find("direction 0 offset 0")) << line;
    // The change was confirmed by the question (answered Yes by the run).
    EXPECT_NE(std::string::npos, run.Stderr().find("MODALBOX")) << run.Stderr();

    ASSERT_TRUE(CloseCancelNotices(1, main)) << "the changed order's cancel notice did not come or go; "
                                             << xdrive::MappedTitles();

    // Cancel-all from the list's menu: the warning; Yes with the box ticked cancels.
    ASSERT_TRUE(PlaceBuy(panel, "rb2511", "3040", "1")) << "no confirm dialog for the third order";
    ASSERT_TRUE(xdrive::WaitUntil([&] { return CountOf(run.Read("front.err"), "of rb2511 entered") == 3; }, 60s));
    ASSERT_TRUE(WaitListRows(main, 3)) << "the order list did not show the third order";
    xdrive::Click(cancelAll);
    const wxRect warn = xdrive::WaitForWindow(kCancelAllTitle, 10s);
    ASSERT_FALSE(warn.IsEmpty()) << xdrive::MappedTitles();
    unsigned long warnWindow = 0;
    xdrive::FindWindowRect(kCancelAllTitle, &warnWindow);
    xdrive::WaitScreenStable(warn, 300ms, 5s);
    xdrive::Click(wxPoint(warn.x + 500 - 235 + 8, warn.y + 320 - 30 + 8));  // the box
    xdrive::WaitScreenStable(warn, 300ms, 5s);
    xdrive::Screenshot(warn, "OrderChangeRoad_CancelAll");
    xdrive::Focus(warnWindow);
    xdrive::Key(WXK_RETURN);  // ignored
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(xdrive::FindWindowRect(kCancelAllTitle).IsEmpty());
    xdrive::Type("y");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return CountOf(run.Read("front.err"), "of rb2511 cancelled") == 3; }, 60s))
        << run.Read("front.err");
    // The notices of both orders come over the order entry; the next order waits for them.
    ASSERT_TRUE(CloseCancelNotices(2, main, "OrderChangeRoad_CancelNotices"))
        << "the cancel notices of both orders did not come or go; " << xdrive::MappedTitles();
    // The next cancel-all asks nothing.
    ASSERT_TRUE(PlaceBuy(panel, "rb2511", "3030", "1")) << "no confirm dialog for the fourth order";
    ASSERT_TRUE(xdrive::WaitUntil([&] { return CountOf(run.Read("front.err"), "of rb2511 entered") == 4; }, 60s))
        << run.Read("front.err") << run.Stderr();
    ASSERT_TRUE(WaitListRows(main, 4)) << "the order list did not show the fourth order";
    xdrive::Click(cancelAll);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return CountOf(run.Read("front.err"), "of rb2511 cancelled") == 4; }, 60s))
        << run.Read("front.err") << xdrive::MappedTitles();
    EXPECT_TRUE(xdrive::FindWindowRect(kCancelAllTitle).IsEmpty());
    ASSERT_TRUE(CloseCancelNotices(1, main)) << "the last order's cancel notice did not come or go; "
                                             << xdrive::MappedTitles();
    // Every click and key reached what it was meant for: 全撤 never found nothing to cancel.
    EXPECT_EQ(std::string::npos, run.Stderr().find("\xE8\xAF\xB7\xE5\x85\x88\xE9\x80\x89\xE6\x8B\xA9"))  // 请先选择
        << run.Stderr();

    // A click on the contract field opens the chooser with the front's product buttons, banded
    // grey by exchange.
    const wxRect below(panel.x, panel.y + 20, 520, 320);
    xdrive::Click(wxPoint(panel.x + 100, panel.y + 13));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::ColourShare(xdrive::GrabScreen(below), 201, 201, 201) > 0.05; },
                                  60s));
    xdrive::WaitScreenStable(below, 300ms, 5s);
    xdrive::Screenshot(below, "OrderChangeRoad_ContractChooser");

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
