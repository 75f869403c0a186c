// Notices while the trader types, in the built program against ctpfront: a trade of a second
// session of the account pops its notice up while a parked order is typed into the order entry;
// the keys typed after it still go to the entry, the parked order's question shows the order it
// keeps, and the pop-ups leave no toolkit complaint on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <wx/defs.h>

#include "tests/app/FrontSession.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

const std::string kParkedQuestionTitle = "\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95";           // 预埋单
const std::string kFillNoticeTitle = "\xE6\x88\x90\xE4\xBA\xA4\xE5\x9B\x9E\xE6\x8A\xA5";  // 成交回报

// Clears the focused field of the entry and types the text, keys only.
void RetypeFocused(const std::string& text)
{
    xdrive::Key(WXK_END);
    for (int i = 0; i < 8; ++i) xdrive::Key(WXK_BACK);
    xdrive::Type(text);
}

} // namespace

TEST(PopupFocusRoad, KeysStayInTheEntryWhileATradeNoticeComesAndTheParkedQuestionShowsTheOrder)
{
    ProgramRun run;
    KeyboardOnlyInput(run);
    wxRect main;
    const unsigned long window = StartAtFullSize(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s));
    FrontSession front(run.FrontPort());

    // The trader starts a parked sell-close order of rb2510 into the entry...
    xdrive::Click(wxPoint(panel.x + 100, panel.y + 13));
    RetypeFocused("rb25");
    // ... when a trade of the account's other session pops its notice up over the screen.
    ASSERT_TRUE(front.Trade("rb2510", CtpDirection::Buy, 3300, 1));
    ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::MappedTitles().find(kFillNoticeTitle) != std::string::npos; }, 60s))
        << xdrive::MappedTitles();
    xdrive::WaitScreenStable(main, 300ms, 10s);
    xdrive::Screenshot(main, "PopupFocusRoad_NoticeWhileTyping");
    // The rest of the order, keys only: the contract's end, buy, open, price and volume.
    xdrive::Type("10");
    xdrive::Key(WXK_RETURN);
    xdrive::Type("1");
    xdrive::Key(WXK_RETURN);
    xdrive::Type("1");
    xdrive::Key(WXK_RETURN);
    RetypeFocused("3200");
    xdrive::Key(WXK_RETURN);
    RetypeFocused("3");
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(wxRect(panel.x - 8, panel.y - 8, panel.width + 16, panel.height + 90), "PopupFocusRoad_Typed");

    // The parked button: its question names the order typed, which the entry holds whole.
    const size_t before = UserOperations(run).size();
    const wxRect question = ClickForWindow(wxPoint(panel.x + 119, panel.y + 153), kParkedQuestionTitle);
    ASSERT_FALSE(question.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(question, 300ms, 5s);
    xdrive::Screenshot(question, "PopupFocusRoad_ParkedQuestion");
    const std::string typed = UserOperations(run).substr(before);
    for (const char* field : {"合约ID=[rb2510]", "买卖方向=[买入]", "开平=[开仓]", "价格=[3200]", "手数=[3]"})
        EXPECT_NE(std::string::npos, typed.find(field)) << field << " in\n" << typed;
    // The question's first line, dark text on its light ground, as wide as the order's fields.
    const wxRect fieldsLine(question.x + 15, question.y + 7, question.width - 30, 14);
    EXPECT_GT(xdrive::DarkPixels(fieldsLine), 200) << "no order line on the question";
    unsigned long questionWindow = 0;
    xdrive::FindWindowRect(kParkedQuestionTitle, &questionWindow);
    xdrive::Focus(questionWindow);
    xdrive::Type("n");
    ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kParkedQuestionTitle).IsEmpty(); }, 10s));

    // An order of the entry through its confirmation, whose trade and order notices pop up too.
    const size_t entered = Count(run.Read("front.err"), "of rb2510 entered");
    const wxRect confirm = ClickForConfirm(wxPoint(panel.x + 42, panel.y + 145));
    ASSERT_FALSE(confirm.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(confirm, 300ms, 5s);
    xdrive::Screenshot(confirm, "PopupFocusRoad_OrderConfirm");
    unsigned long confirmWindow = 0;
    xdrive::FindWindowRect(kConfirmOrderTitle, &confirmWindow);
    xdrive::Focus(confirmWindow);
    xdrive::Type("y");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "of rb2510 entered") > entered; }, 60s))
        << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil([] { return !InfoPopups().empty(); }, 60s)) << xdrive::MappedTitles();
    SettleInfoPopups();

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    EXPECT_EQ(std::string::npos, run.Stderr().find("for_size smaller than min-size")) << run.Stderr();
}
