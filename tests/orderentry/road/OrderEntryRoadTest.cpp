// The order entry window in the built program against ctpfront: the standard panel in the
// default layout, a contract typed and stepped with Left, an order sent through the confirm
// dialog and seen at the front and in the order list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <wx/defs.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

const std::string kConfirmOrderTitle = "\xE4\xB8\x8B\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4";  // 下单确认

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

// The trade-information pop-ups ("(n/m) 成交回报", "下单成功"...) may stand over the
// panel: closed as a window manager would, so that the clicks below reach the panel.
void CloseInfoPopups() {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string titles = xdrive::MappedTitles();
    for (size_t at = titles.find("[("); at != std::string::npos; at = titles.find("[(", at + 1)) {
        const std::string title = titles.substr(at + 1, titles.find("] ", at) - at - 1);
        if (title.find('/') == std::string::npos || title.find(") ") == std::string::npos) continue;
        unsigned long window = 0;
        if (!xdrive::FindWindowRect(title, &window).IsEmpty()) xdrive::SendCloseRequest(window);
    }
    unsigned long placed = 0;
    if (!xdrive::FindWindowRect("\xE4\xB8\x8B\xE5\x8D\x95\xE6\x88\x90\xE5\x8A\x9F", &placed).IsEmpty())  // 下单成功
        xdrive::SendCloseRequest(placed);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

TEST(OrderEntryRoad, StandardPanelSendsAnOrderThroughTheConfirmDialog) {
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.SetModalAnswers("yes");
    run.Edit("syscfg.xml", "<size width=\"0\" height=\"0\"/>", "<size width=\"1260\" height=\"700\"/>");
    ASSERT_TRUE(run.StartFront());
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(main, 300ms, 10s);
    xdrive::Screenshot(main, "OrderEntryRoad_MainWindow");

    // The standard panel in the buy colour in the lower right part of the window.
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 20s));
    EXPECT_GE(panel.width, 170);
    EXPECT_GE(panel.height, 110);
    // The order list before the order (left lower half, below its header).
    const wxRect list(main.x + 4, main.y + main.height / 2 + 75, main.width / 2 - 20, main.height / 2 - 130);

    // A double click on rb2510's bid price in the quotation window: a sell at the bid that closes
    // the account's long position of 5, confirmed in the dialog.
    unsigned long quickDialog = 0;
    const wxPoint bid(main.x + 185, main.y + 104);
    xdrive::MoveTo(bid + wxPoint(0, 100));
    xdrive::MoveTo(bid);
    wxUIActionSimulator().MouseDblClick();
    ASSERT_FALSE(xdrive::WaitForWindow(kConfirmOrderTitle, 10s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kConfirmOrderTitle, &quickDialog), 300ms, 5s);
    xdrive::Screenshot(xdrive::FindWindowRect(kConfirmOrderTitle), "OrderEntryRoad_QuickOrderConfirm");
    xdrive::Focus(quickDialog);
    xdrive::Type("y");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of rb2510 entered") != std::string::npos; },
                                  20s))
        << run.Read("front.err");
    const std::string quick = run.Read("front.err").substr(run.Read("front.err").find("of rb2510 entered"));
    EXPECT_NE(std::string::npos, quick.substr(0, quick.find('\n')).find("direction 1 offset 1")) << quick;
    EXPECT_NE(std::string::npos, quick.substr(0, quick.find('\n')).find("volume 5")) << quick;

    CloseInfoPopups();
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

    CloseInfoPopups();
    // The send button below the panel.
    xdrive::Click(wxPoint(panel.x + 42, panel.y + 145));
    const wxRect dlg = xdrive::WaitForWindow(kConfirmOrderTitle, 10s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    xdrive::Screenshot(dlg, "OrderEntryRoad_ConfirmDialog");
    unsigned long dlgWindow = 0;
    xdrive::FindWindowRect(kConfirmOrderTitle, &dlgWindow);
    xdrive::Focus(dlgWindow);
    xdrive::Type("y");

    // The front enters the order and the order list shows it.
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of cu2508 entered") != std::string::npos; },
                                  20s))
        << run.Read("front.err");
    // At the quote's price, not at 0.
    const std::string log = run.Read("front.err");
    const std::string line = log.substr(log.find("of cu2508 entered"));
    EXPECT_EQ(std::string::npos, line.substr(0, line.find('\n')).find("price 0.0000")) << line;
    EXPECT_TRUE(xdrive::WaitUntil([&] { return DarkRows(xdrive::GrabScreen(list)) > rowsBefore; }, 20s));
    xdrive::WaitScreenStable(main, 300ms, 10s);
    xdrive::Screenshot(main, "OrderEntryRoad_OrderListed");

    // The market button on a DCE contract: an any-price order that the front takes.
    CloseInfoPopups();
    xdrive::Click(wxPoint(panel.x + 100, panel.y + 13));
    xdrive::Key(WXK_END);
    for (int i = 0; i < 6; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type("m2509");
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(main, "OrderEntryRoad_MarketBefore");
    xdrive::Click(wxPoint(panel.x + 152, panel.y + 156));
    ASSERT_FALSE(xdrive::WaitForWindow(kConfirmOrderTitle, 10s).IsEmpty()) << xdrive::MappedTitles();
    xdrive::FindWindowRect(kConfirmOrderTitle, &dlgWindow);
    xdrive::Focus(dlgWindow);
    xdrive::Type("y");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("of m2509 entered") != std::string::npos; },
                                  20s))
        << run.Read("front.err");
    const std::string market = run.Read("front.err").substr(run.Read("front.err").find("of m2509 entered"));
    EXPECT_NE(std::string::npos, market.substr(0, market.find('\n')).find("price 0.0000")) << market;


    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
