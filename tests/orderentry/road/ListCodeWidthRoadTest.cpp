// The contract column of the trade and position lists in the built program against ctpfront:
// the longest option code the front lists shows whole, not cut with an ellipsis.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>

#include <wx/dcscreen.h>
#include <wx/font.h>

#include "tests/app/FrontSession.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadLists.h"

using namespace std::chrono_literals;

namespace {

// The lists' face in the shipped settings.
wxFont ListFont()
{
    wxFont font;
    font.SetNativeFontInfoUserDesc("Sans 9");
    return font;
}

int TextWidth(const wxString& text)
{
    wxScreenDC dc;
    dc.SetFont(ListFont());
    return dc.GetTextExtent(text).x;
}

// The width of the leftmost run of dark pixels of the picture, the run ending at a gap of six
// pixels or more (the gap between two cells is at least eight).
int FirstCellTextWidth(const wxImage& img)
{
    int left = -1, right = -1;
    for (int x = 0; x < img.GetWidth(); ++x) {
        bool dark = false;
        for (int y = 0; y < img.GetHeight() && !dark; ++y)
            dark = img.GetRed(x, y) < 100 && img.GetGreen(x, y) < 100 && img.GetBlue(x, y) < 100;
        if (!dark) {
            if (right >= 0 && x - right > 6) break;
            continue;
        }
        if (left < 0) left = x;
        right = x;
    }
    return left < 0 ? 0 : right - left + 1;
}

} // namespace

// One lot of the widest option code of the day bought by a second session: its trade (成交记录)
// and its position (持仓) show the code whole in their first column, 合约.
TEST(ListCodeWidthRoad, TheLongestOptionCodeShowsWhole)
{
    ProgramRun run;
    const std::string data = FrontDataWithPosition(run, "frontdata", "9999,880001,", "");
    ASSERT_FALSE(data.empty());
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    // The test's own session asks twice in a row: no pace of one query a second.
    ASSERT_TRUE(run.StartFront({"--data", data, "--relaxed-flow"}));
    std::string longest;
    double upper = 0;
    {
        FrontSession front(run.FrontPort());
        CThostFtdcQryInstrumentField q{};
        ASSERT_EQ(0, front.client.api->ReqQryInstrument(&q, ++front.client.reqId));
        ASSERT_TRUE(front.client.WaitLast(front.client.instrumentAnswers, front.client.reqId));
        {
            std::lock_guard<std::mutex> lk(front.client.m);
            int widest = 0;
            for (const CThostFtdcInstrumentField& ins : front.client.instruments)
                if (ins.ProductClass == CtpProductClass::Options && TextWidth(ins.InstrumentID) > widest) {
                    widest = TextWidth(ins.InstrumentID);
                    longest = ins.InstrumentID;
                }
        }
        ASSERT_FALSE(longest.empty()) << "the front lists no option";
        CThostFtdcQryDepthMarketDataField d{};
        std::snprintf(d.InstrumentID, sizeof d.InstrumentID, "%s", longest.c_str());
        ASSERT_EQ(0, front.client.api->ReqQryDepthMarketData(&d, ++front.client.reqId));
        ASSERT_TRUE(front.client.WaitLast(front.client.depthAnswers, front.client.reqId));
        {
            std::lock_guard<std::mutex> lk(front.client.m);
            ASSERT_FALSE(front.client.depth.empty());
            upper = front.client.depth.back().UpperLimitPrice;
        }
        ASSERT_TRUE(front.Trade(longest.c_str(), CtpDirection::Buy, upper, 1)) << longest << " at " << upper;
    }
    const int whole = TextWidth(longest);

    ASSERT_TRUE(run.StartTerminal());
    const unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles();
    xdrive::MoveResize(window, wxRect(0, 0, 1280, 1000));
    wxRect main;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == 1280; }, 10s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    struct ListCase {
        const char* name;
        wxPoint tab;
    };
    for (const ListCase& l : {ListCase{"trades", kTradesTab}, ListCase{"positions", wxPoint(205, 544)}}) {
        const wxRect row(main.x, main.y + 584, 380, 16);
        ASSERT_TRUE(ShowTab(main.GetTopLeft() + l.tab)) << l.name;
        ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(row) > 20; }, 60s)) << l.name << ": no row";
        xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
        xdrive::Screenshot(wxRect(main.x, main.y + 530, 640, 120), std::string("ListCodeWidthRoad_") + l.name);
        EXPECT_GE(FirstCellTextWidth(xdrive::GrabScreen(row)), whole - 2)
            << l.name << ": " << longest << " is cut (its whole text is " << whole << " pixels wide)";
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
