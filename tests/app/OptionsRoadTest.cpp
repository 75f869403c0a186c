// Options with the built program and ctpfront in option mode: exercising a long call from the
// position list, the exercise-order list of the option menu with its cancellation, a second
// exercise run by the front, and the quote-request dialog.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcscreen.h>
#include <wx/defs.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include "platform/ctp/CtpMdApi.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const std::string kExerciseTitle = "期权行权";
const std::string kExecListTitle = "期权行权查询和管理";
const std::string kQuoteTitle = "期权询价";
const std::string kExecNotice = "期权执行回报";
const std::string kErrorWord = "错误";  // in the titles of the exercise and cancel failures
constexpr int kOptionOrderMenu = kDemoOptionsMenu - 1;  // 期权: 207, 208, 209

// The front's data with one long position of an in-the-money DCE call as 880001's only one.
std::string OptionData(const ProgramRun& run)
{
    return FrontDataWithPosition(run, "optiondata", "9999,880001,", "9999,880001,m2509-C-2900,2,1,4,80,20250611,   100900");
}

// The test's own market-data session of the front: logged in as 880001, subscribed to the quote
// requests of the given options, recording the ones that come.
class QuoteRequestWatcher : public CThostFtdcMdSpi {
public:
    QuoteRequestWatcher(const std::string& flowDir, int port, std::vector<std::string> ids)
        : m_api(CThostFtdcMdApi::CreateFtdcMdApi(flowDir.c_str())), m_ids(std::move(ids))
    {
        m_api->RegisterSpi(this);
        std::string addr = "tcp://127.0.0.1:" + std::to_string(port);
        m_api->RegisterFront(&addr[0]);
        m_api->Init();
    }
    ~QuoteRequestWatcher() override { m_api->Release(); }

    bool Subscribed() const { return m_subscribed == static_cast<int>(m_ids.size()); }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    void OnFrontConnected() override
    {
        CThostFtdcReqUserLoginField f{};
        std::strcpy(f.BrokerID, "9999");
        std::strcpy(f.UserID, "880001");
        m_api->ReqUserLogin(&f, 1);
    }
    void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* info, int, bool) override
    {
        if (info && info->ErrorID != 0) return;
        std::vector<char*> ids;
        for (std::string& id : m_ids) ids.push_back(&id[0]);
        m_api->SubscribeForQuoteRsp(ids.data(), static_cast<int>(ids.size()));
    }
    void OnRspSubForQuoteRsp(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField* info, int, bool) override
    {
        if (!info || info->ErrorID == 0) ++m_subscribed;
    }
    void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* rsp) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(std::string(rsp->ExchangeID) + " " + rsp->InstrumentID);
    }

private:
    CThostFtdcMdApi* m_api;
    std::vector<std::string> m_ids;
    std::atomic<int> m_subscribed{0};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// The text lines of a picture of dark text on a light ground: each line's band of rows and the
// width from its leftmost to its rightmost dark pixel.
struct TextLine {
    int top, bottom, width;
};
std::vector<TextLine> TextLines(const wxImage& img)
{
    std::vector<TextLine> lines;
    bool inLine = false;
    int left = 0, right = 0;
    for (int y = 0; y <= img.GetHeight(); ++y) {
        int rowLeft = -1, rowRight = -1;
        for (int x = 0; y < img.GetHeight() && x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) < 100 && img.GetGreen(x, y) < 100 && img.GetBlue(x, y) < 100) {
                if (rowLeft < 0) rowLeft = x;
                rowRight = x;
            }
        if (rowLeft >= 0 && !inLine) {
            inLine = true;
            lines.push_back({y, y, 0});
            left = rowLeft;
            right = rowRight;
        } else if (rowLeft >= 0) {
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (inLine) {
            inLine = false;
            lines.back().bottom = y - 1;
            lines.back().width = right - left + 1;
        }
    }
    return lines;
}

// The width of the text in the toolkit's default face, which the pop-up's text takes.
int DefaultTextWidth(const std::string& utf8)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent(wxString::FromUTF8(utf8)).x;
}

} // namespace

// The option-expiry warning after the login counts the days from the front's trading day, not
// from this machine's clock: on 20250625 cu2508's options have 30 days left (due, at the shipped
// bound of 30), SR509's and m2509's 49 and 54 (not due), and the futures none.
TEST(OptionsRoad, ExpiryWarningCountsFromTheTradingDay)
{
    ProgramRun run;
    const std::string data = FrontDataWithPosition(
        run, "expirydata", "9999,880001,",
        "9999,880001,SR509P5900,2,1,2,60,20250611,   100901\n"
        "9999,880001,cu2508C80000,2,1,1,900,20250611,   100902\n"
        "9999,880001,m2509-C-3000,2,1,3,50,20250611,   100903\n"
        "9999,880001,rb2510,2,1,1,3100,20250611,   100904");
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(MoveFrontDay(run, "expirydata", "20250625", "20250624")) << run.Read("expirydata/front.ini");
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<RunMode>2</RunMode>"));
    ASSERT_NE(std::string::npos, run.Read("platform.xml").find("<AlertOptionPositionExpireDay>30<"));
    const unsigned long window = StartAndLogIn(run, {"--data", data});
    ASSERT_NE(0ul, window) << xdrive::MappedTitles() << run.Stderr();
    // The warning is the pop-up's only message, or its last after others.
    const std::string warning = "警告";
    xdrive::MappedWindow popup{};
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            for (const xdrive::MappedWindow& w : xdrive::MappedWindows())
                if (w.title == warning || (w.title.size() > warning.size() &&
                                           w.title.compare(w.title.size() - warning.size() - 1, std::string::npos,
                                                           " " + warning) == 0)) {
                    popup = w;
                    return true;
                }
            return false;
        },
        60s))
        << "no expiry warning within a minute of the login; windows: " << xdrive::MappedTitles();
    const wxRect textArea(popup.rect.x + 20, popup.rect.y + 20, popup.rect.width - 40, popup.rect.height - 70);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(textArea) > 20; }, 60s)) << "the warning shows no text";
    xdrive::WaitScreenStable(popup.rect, 300ms, 10s);
    xdrive::Screenshot(popup.rect, "OptionsRoad_ExpiryWarning");
    const std::vector<TextLine> lines = TextLines(xdrive::GrabScreen(textArea));
    ASSERT_EQ(1u, lines.size()) << "the warning shows " << lines.size() << " lines, one was due";
    const int due = DefaultTextWidth("持仓期权合约cu2508C80000还有30天到期");
    EXPECT_NEAR(due, lines[0].width, 4) << "the line is not the 30 days of cu2508C80000";
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

TEST(OptionsRoad, ExerciseCancelAndRunAtTheFront)
{
    ProgramRun run;
    const std::string data = OptionData(run);
    ASSERT_FALSE(data.empty());
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront({"--data", data}));
    ASSERT_TRUE(run.StartTerminal());
    unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kMainTitle), 500ms, 20s);
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    ASSERT_TRUE(ClickFirstPositionRow(main));
    xdrive::Screenshot(main, "OptionsRoad_Main");
    ASSERT_TRUE(RightClickForMenu(main.GetTopLeft() + wxPoint(120, 392))) << "no position menu";
    xdrive::Screenshot(main, "OptionsRoad_PositionMenu");
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
    unsigned long form = 0;
    wxRect dlg = xdrive::WaitForWindow(kExerciseTitle, 60s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    xdrive::FindWindowRect(kExerciseTitle, &form);
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    xdrive::Screenshot(dlg, "OptionsRoad_ExerciseForm");
    // Enter presses "执行": one exercise order of the held 4 lots with DCE's flags.
    xdrive::Focus(form);
    xdrive::Key(WXK_RETURN);
    const std::string sent = "of m2509-C-2900: action 1 volume 4 offset 1 direction 2 reserve 0 close 1";
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), sent) == 1; }, 60s)) << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kExerciseTitle).IsEmpty(); }, 60s));
    // The accepted exercise is told by its notice alone: the trade-information pop-up holds that
    // one message, no error.
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::MappedTitles().find(kExecNotice) != std::string::npos; }, 60s))
        << "no exercise notice pop-up within a minute of the front taking the exercise; windows: "
        << xdrive::MappedTitles();
    const wxRect notice = xdrive::FindWindowRect(kExecNotice);
    EXPECT_FALSE(notice.IsEmpty()) << xdrive::MappedTitles();
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find(kErrorWord)) << xdrive::MappedTitles();
    if (!notice.IsEmpty()) {
        xdrive::WaitScreenStable(notice, 300ms, 10s);
        xdrive::Screenshot(notice, "OptionsRoad_ExerciseNotice");
    }

    // 209 lists it; its context menu cancels it and the notice rewrites the row.
    MenuCommand(window, kOptionOrderMenu, 2);
    wxRect list = xdrive::WaitForWindow(kExecListTitle, 60s);
    ASSERT_FALSE(list.IsEmpty()) << xdrive::MappedTitles();
    unsigned long listWindow = 0;
    xdrive::FindWindowRect(kExecListTitle, &listWindow);
    const wxRect firstRow(list.x + 2, list.y + 61 + 22, 900, 16);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::DarkPixels(firstRow) > 100; }, 60s)) << "no exercise order listed";
    xdrive::WaitScreenStable(list, 500ms, 10s);
    xdrive::Screenshot(list, "OptionsRoad_ExerciseOrders");
    const wxImage pendingRow = xdrive::GrabScreen(firstRow);
    xdrive::Click(firstRow.GetTopLeft() + wxPoint(60, 8));
    ASSERT_TRUE(RightClickForMenu(firstRow.GetTopLeft() + wxPoint(60, 8))) << "no context menu on the exercise order";
    // Its one entry, 撤单, taken with the pointer.
    const wxRect menu = xdrive::FindMenuRect();
    ASSERT_FALSE(menu.IsEmpty()) << "the context menu went before its entry was taken";
    xdrive::Click(wxPoint(menu.x + menu.width / 2, menu.y + menu.height / 2));
    EXPECT_TRUE(xdrive::WaitUntil([] { return xdrive::FindMenuRect().IsEmpty(); }, 60s))
        << "the context menu did not take the cancel entry";
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "cancelled") == 1; }, 60s))
        << "waited a minute for the cancel in the front's log:\n" << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DifferingBytes(pendingRow, xdrive::GrabScreen(firstRow)) > 50; }, 60s))
        << "the cancelled order's row did not change";
    // The cancel too: its notice is the pop-up's second message, no error.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect("(2/2) " + kExecNotice).IsEmpty(); }, 60s))
        << "the exercise cancel's notice did not come as the pop-up's second message within a minute; windows: "
        << xdrive::MappedTitles();
    EXPECT_EQ(std::string::npos, xdrive::MappedTitles().find(kErrorWord)) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(list, 500ms, 10s);
    xdrive::Screenshot(list, "OptionsRoad_ExerciseOrderCancelled");
    ASSERT_TRUE(xdrive::SendCloseRequest(listWindow));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kExecListTitle).IsEmpty(); }, 60s));

    // A second exercise stays pending until the front runs the exercises: the lots become
    // a futures position of the underlying.
    const wxRect positions(main.x + 2, main.y + 382, 390, 40);
    xdrive::Click(main.GetTopLeft() + wxPoint(120, 392));
    ASSERT_TRUE(RightClickForMenu(main.GetTopLeft() + wxPoint(120, 392))) << "no position menu";
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
    ASSERT_FALSE(xdrive::WaitForWindow(kExerciseTitle, 60s).IsEmpty());
    xdrive::FindWindowRect(kExerciseTitle, &form);
    xdrive::WaitWindowSettled(kExerciseTitle, 10s);
    xdrive::Focus(form);
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), sent) == 2; }, 60s)) << run.Read("front.err");
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    const wxImage before = xdrive::GrabScreen(positions);
    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGUSR1));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find("executed") != std::string::npos; }, 60s))
        << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::DifferingBytes(before, xdrive::GrabScreen(positions)) > 200; }, 60s))
        << "the position list did not change";
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "OptionsRoad_Exercised");

    // 207 opens the quote-request dialog.
    MenuCommand(window, kOptionOrderMenu, 0);
    wxRect quote = xdrive::WaitForWindow(kQuoteTitle, 60s);
    ASSERT_FALSE(quote.IsEmpty()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(quote, 300ms, 10s);
    xdrive::Screenshot(quote, "OptionsRoad_QuoteRequest");
    unsigned long quoteWindow = 0;
    xdrive::FindWindowRect(kQuoteTitle, &quoteWindow);
    ASSERT_TRUE(xdrive::SendCloseRequest(quoteWindow));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kQuoteTitle).IsEmpty(); }, 60s));
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// 询价 in the quote-request dialog (207) sends one request that the front passes to every
// market-data session subscribed to the option's quote requests; the terminal says it went out,
// and a second press within the 60 seconds is refused with nothing sent. An earlier press with
// nothing chosen did not start the 60 seconds, and the account chosen last kept the option.
TEST(OptionsRoad, QuoteRequestReachesAMarketDataSession)
{
    ProgramRun run;
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    ASSERT_TRUE(run.StartFront());
    const std::string option = "m2509-C-2900";
    QuoteRequestWatcher watcher(run.Dir() + "/", run.FrontPort(), {option, "m2509-P-2900"});
    ASSERT_TRUE(xdrive::WaitUntil([&] { return watcher.Subscribed(); }, 60s));
    ASSERT_TRUE(run.StartTerminal());
    unsigned long window = LogInToMainWindow(run);
    ASSERT_NE(0ul, window) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(xdrive::FindWindowRect(kMainTitle), 500ms, 20s);

    // A press with nothing chosen sends nothing and does not start the 60 seconds, which hold
    // for the whole program: the dialog is opened again for the request.
    unsigned long quoteWindow = 0;
    MenuCommand(window, kOptionOrderMenu, 0);
    wxRect quote = xdrive::WaitForWindow(kQuoteTitle, 60s);
    ASSERT_FALSE(quote.IsEmpty()) << xdrive::MappedTitles();
    xdrive::FindWindowRect(kQuoteTitle, &quoteWindow);
    xdrive::WaitScreenStable(quote, 300ms, 10s);
    const wxPoint quoteButton = quote.GetTopLeft() + wxPoint(530, 103);
    xdrive::Click(quoteButton);
    ASSERT_TRUE(xdrive::SendCloseRequest(quoteWindow));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kQuoteTitle).IsEmpty(); }, 60s));
    MenuCommand(window, kOptionOrderMenu, 0);
    quote = xdrive::WaitForWindow(kQuoteTitle, 60s);
    ASSERT_FALSE(quote.IsEmpty()) << xdrive::MappedTitles();
    xdrive::FindWindowRect(kQuoteTitle, &quoteWindow);
    xdrive::WaitScreenStable(quote, 300ms, 10s);
    // The read-only lists pick the item that starts with what is typed: exchange, underlying
    // product, underlying contract, call (the first direction, already chosen), option, and the
    // account after it (which refills the options: the chosen one stays chosen).
    xdrive::Focus(quoteWindow);
    const std::vector<std::string> picks = {"DCE", "m", "m2509", "", option, "880001"};
    for (size_t i = 0; i < picks.size(); ++i) {
        if (i > 0) xdrive::Key(WXK_TAB);
        if (!picks[i].empty()) xdrive::Type(picks[i]);
        xdrive::WaitScreenStable(quote, 300ms, 10s);
    }
    xdrive::Screenshot(quote, "OptionsRoad_QuoteRequestFilled");
    xdrive::Click(quoteButton);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !watcher.Requests().empty(); }, 60s)) << run.Stderr();
    EXPECT_EQ(std::vector<std::string>{"DCE " + option}, watcher.Requests());
    EXPECT_TRUE(run.WaitStderr("MODALBOX\t" + kQuoteTitle + "\t询价已发出", 60s)) << run.Stderr();

    // At once again: the 60-second rule refuses it.
    xdrive::Click(quoteButton);
    EXPECT_TRUE(run.WaitStderr("MODALBOX\t提示\t两次询价最小间隔时间为60秒", 60s)) << run.Stderr();
    EXPECT_EQ(1u, watcher.Requests().size());

    ASSERT_TRUE(xdrive::SendCloseRequest(quoteWindow));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kQuoteTitle).IsEmpty(); }, 60s));
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
