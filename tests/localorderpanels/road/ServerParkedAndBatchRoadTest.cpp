// The parked page with a parked order kept by the front, and the batch page with a batch run,
// both placed from the order entry window of the built program against a spawned front.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/localorder/LocalOrderService.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/localorderpanels/road/LocalOrderRoad.h"
#include "tests/orderentry/road/RoadPanel.h"
#include "tests/platform/ctp/CtpTestClients.h"

using namespace std::chrono_literals;

namespace {

const std::string kParkedModeTitle = "\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95";                 // 预埋单
// 预埋单确认
const std::string kConfirmParkedTitle = "\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4";
const std::string kBatchTitle = "\xE6\x89\xB9\xE9\x87\x8F\xE4\xB8\x8B\xE5\x8D\x95";         // 批量下单
// 预埋单已提交服务器
const std::string kStoredNotice =
    "\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95\xE5\xB7\xB2\xE6\x8F\x90\xE4\xBA\xA4\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8";
// 服务器预埋单已转为报单
const std::string kConvertedNotice = "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95\xE5"
                                     "\xB7\xB2\xE8\xBD\xAC\xE4\xB8\xBA\xE6\x8A\xA5\xE5\x8D\x95";

// Every mapped window title seen so far that holds the text.
class TitleWatch {
public:
    explicit TitleWatch(std::string text) : m_text(std::move(text)) {}
    void Look()
    {
        const std::string titles = xdrive::MappedTitles();
        for (size_t at = titles.find('['); at != std::string::npos; at = titles.find('[', at + 1)) {
            const size_t end = titles.find("] ", at);
            if (end == std::string::npos) break;
            const std::string title = titles.substr(at + 1, end - at - 1);
            if (title.find(m_text) != std::string::npos) m_seen.insert(title);
        }
    }
    // Looks for the whole time.
    void LookFor(std::chrono::milliseconds time)
    {
        xdrive::WaitUntil(
            [&] {
                Look();
                return false;
            },
            time);
    }
    const std::set<std::string>& Seen() const { return m_seen; }

private:
    std::string m_text;
    std::set<std::string> m_seen;
};

// The order entry's input panel (the buy colour) in the lower right quarter of the window.
wxRect EntryPanel(const wxRect& main)
{
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 20s);
    return panel;
}

// The parked order's confirmation answered with y; false when it did not come.
bool ConfirmParkedOrder()
{
    const wxRect rect = xdrive::WaitForWindow(kConfirmParkedTitle, 10s);
    if (rect.IsEmpty()) return false;
    unsigned long dlg = 0;
    xdrive::FindWindowRect(kConfirmParkedTitle, &dlg);
    xdrive::WaitScreenStable(rect, 300ms, 5s);
    xdrive::Screenshot(rect, "LocalOrderWindowRoad_ServerParkedConfirm");
    xdrive::Focus(dlg);
    xdrive::Type("y");
    return xdrive::WaitUntil([] { return xdrive::FindWindowRect(kConfirmParkedTitle).IsEmpty(); }, 10s);
}

struct NoticeRecord {
    int kind = 0, value = 0;
    std::string key;
};

// The records of a parked notice file: 32 bytes each, kind, value, then the key.
std::vector<NoticeRecord> ReadNotices(const std::string& file)
{
    std::vector<NoticeRecord> out;
    for (size_t at = 0; at + 32 <= file.size(); at += 32) {
        NoticeRecord r;
        std::memcpy(&r.kind, file.data() + at, 4);
        std::memcpy(&r.value, file.data() + at + 4, 4);
        r.key.assign(file.data() + at + 8, strnlen(file.data() + at + 8, 24));
        out.push_back(r);
    }
    return out;
}

// The id of the front's first parked order of rb2510 ("" before it is kept), as the front wrote it.
std::string KeptParkedId(const ProgramRun& run)
{
    std::smatch m;
    const std::string err = run.Read("front.err");
    return std::regex_search(err, m, std::regex("parked order ( *[0-9]+) of rb2510 kept")) ? std::string(m[1])
                                                                                          : std::string();
}

const char* const kActionQuery = "query ReqQryParkedOrderAction\n";

// The parked orders' query is answered in full before the action query after it goes out:
// looks until the front has one more of those than before.
bool LookUntilActionQuery(TitleWatch& watch, const ProgramRun& run, size_t before)
{
    return xdrive::WaitUntil(
        [&] {
            watch.Look();
            return Count(run.Read("front.err"), kActionQuery) > before;
        },
        60s);
}

class ParkingClient : public ctptest::TraderClient {
public:
    using TraderClient::TraderClient;
    ~ParkingClient() override { Stop(); }
    void OnRspParkedOrderInsert(CThostFtdcParkedOrderField* r, CThostFtdcRspInfoField* i, int, bool) override
    {
        Record([&] {
            if (r && !(i && i->ErrorID)) parked.push_back(*r);
        });
    }
    std::vector<CThostFtdcParkedOrderField> parked;
};

// A parked buy of rb2510 at 3000 placed by a session of the demo account of its own, then the
// open (SIGUSR2) that sends it; its id as the front gives it ("" when a step failed).
std::string ParkAndOpen(ProgramRun& run)
{
    std::string id;
    {
        ParkingClient client(run.FrontPort());
        client.Ready(ctptest::kDemoUser);
        CThostFtdcParkedOrderField p{};
        const CThostFtdcInputOrderField in =
            client.Order("rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3000, 1);
        std::memcpy(&p, &in, offsetof(CThostFtdcParkedOrderField, ExchangeID));
        if (client.api->ReqParkedOrderInsert(&p, ++client.reqId) != 0) return "";
        if (!client.WaitFor([&] { return !client.parked.empty(); })) return "";
        id.assign(client.parked[0].ParkedOrderID, strnlen(client.parked[0].ParkedOrderID, sizeof p.ParkedOrderID));
    }
    if (::kill(run.FrontPid(), SIGUSR2) != 0) return "";
    const bool sent = xdrive::WaitUntil(
        [&] { return run.Read("front.err").find("parked order " + id + " sent (error 0)") != std::string::npos; }, 60s);
    return sent ? id : "";
}

// The notice file as the terminal leaves it after it reported the order's conversion today.
bool WriteReportedNotice(const ProgramRun& run, const std::string& id)
{
    const std::string dir = run.Dir() + "/userdata";
    ::mkdir(dir.c_str(), 0700);
    char record[32] = {};
    const int32_t kind = 1, value = 1;
    std::memcpy(record, &kind, 4);
    std::memcpy(record + 4, &value, 4);
    std::memcpy(record + 8, id.data(), std::min<size_t>(id.size(), 23));
    std::ofstream out(dir + "/880001.pks", std::ios::binary);
    out.write(record, sizeof record);
    return out.good();
}

// Horizontal bands of dark (text) pixels in the rectangle: the rows of a list.
int TextBands(const wxRect& rect)
{
    const wxImage img = xdrive::GrabScreen(rect);
    int bands = 0;
    bool inBand = false;
    for (int y = 0; img.IsOk() && y < img.GetHeight(); ++y) {
        bool dark = false;
        for (int x = 0; x < img.GetWidth() && !dark; ++x)
            dark = img.GetRed(x, y) < 100 && img.GetGreen(x, y) < 100 && img.GetBlue(x, y) < 100;
        if (dark && !inBand) ++bands;
        inBand = dark;
    }
    return bands;
}

// The list of the local orders tab below its header, at the window's size of OpenLocalOrders.
// (left of where the pop-ups stand).
wxRect PageRows(const wxRect& main) { return wxRect(main.x + 10, main.y + 585, 420, 340); }

} // namespace

TEST(LocalOrderWindowRoad, ServerParkedOrderIsConvertedAtTheOpenAndReportedOnce)
{
    ProgramRun run;
    // Every exchange trades, and the front keeps parked orders until the test takes the
    // exchanges through a break (SIGUSR2): the open comes when the test needs it, not after a
    // clock has run up to it.
    ASSERT_EQ(8u, StartFrontForKeys(run, {}).size()) << run.Read("front.err");
    ASSERT_TRUE(run.StartTerminal());
    wxRect main;
    const unsigned long window = OpenMainWindow(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const int rowsBefore = TextBands(PageRows(main));

    // A server parked order from the order entry: the parked button, the third choice.
    const wxRect panel = EntryPanel(main);
    ASSERT_FALSE(panel.IsEmpty());
    TypeInto(wxPoint(panel.x + 100, panel.y + 13), "rb2510");
    TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3000");
    ClosePopups();
    xdrive::Click(wxPoint(panel.x + 107, panel.y + 156));
    const wxRect mode = xdrive::WaitForWindow(kParkedModeTitle, 10s);
    ASSERT_FALSE(mode.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    unsigned long modeWindow = 0;
    xdrive::FindWindowRect(kParkedModeTitle, &modeWindow);
    xdrive::WaitScreenStable(mode, 300ms, 5s);
    // The third choice stands 93 pixels above the dialog's bottom, under the order's line.
    xdrive::Click(wxPoint(mode.x + 25, mode.y + mode.height - 93));
    xdrive::WaitScreenStable(mode, 300ms, 5s);
    xdrive::Screenshot(mode, "LocalOrderWindowRoad_ServerParkedMode");
    xdrive::Focus(modeWindow);
    xdrive::Type("y");
    ASSERT_TRUE(ConfirmParkedOrder()) << xdrive::MappedTitles() << run.Stderr();

    // The front keeps it before the open and the page lists it.
    TitleWatch stored(kStoredNotice), converted(kConvertedNotice);
    const bool isKept = xdrive::WaitUntil([&] { return !KeptParkedId(run).empty(); }, 20s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ServerParkedPlaced");
    ASSERT_TRUE(isKept) << xdrive::MappedTitles() << run.Stderr();
    const std::string id = KeptParkedId(run);
    EXPECT_EQ(std::string::npos, run.Read("front.err").find("sent (error")) << "sent before the open";
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            stored.Look();
            return !stored.Seen().empty();
        },
        60s))
        << xdrive::MappedTitles();
    ClosePopups();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return TextBands(PageRows(main)) > rowsBefore; }, 60s));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ServerParkedListed");

    // The open: the front turns it into an order, and after the re-query the page says so once.
    const size_t actionQueries = Count(run.Read("front.err"), kActionQuery);
    ASSERT_EQ(0, ::kill(run.FrontPid(), SIGUSR2));
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] {
            converted.Look();
            return run.Read("front.err").find("parked order " + id + " sent (error 0)") != std::string::npos;
        },
        60s))
        << "waited a minute for the parked order to be sent at the open:\n" << run.Read("front.err");
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            converted.Look();
            return !converted.Seen().empty();
        },
        60s))
        << xdrive::MappedTitles() << run.Stderr();
    // The re-query's answers are all in once its action query follows; a second notice would
    // stand by then.
    EXPECT_TRUE(LookUntilActionQuery(converted, run, actionQueries))
        << "awaited the parked order actions' query after the re-query:\n" << run.Read("front.err");
    converted.LookFor(1s);
    EXPECT_EQ(1u, converted.Seen().size()) << xdrive::MappedTitles();
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ServerParkedConverted");
    ClosePopups();
    // Sent rows shown (the bar's box "已发送"): the converted order stays listed.
    ASSERT_TRUE(TickMark(SentBox(main), SentBox(main)));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ServerParkedSentShown");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();

    // The notice file remembers the report.
    const std::vector<NoticeRecord> notices = ReadNotices(run.Read("userdata/880001.pks"));
    ASSERT_EQ(1u, notices.size()) << run.ReadAll("userdata");
    EXPECT_EQ(1, notices[0].kind);
    EXPECT_EQ(1, notices[0].value);
    EXPECT_EQ(id, notices[0].key);
}

// The order that the terminal reported today is sent at the front before it starts again: the
// page lists it among the sent rows and reports nothing.
TEST(LocalOrderWindowRoad, ServerParkedOrderReportedTodayIsNotReportedAgain)
{
    ProgramRun run;
    ASSERT_EQ(8u, StartFrontForKeys(run, {}).size()) << run.Read("front.err");
    const std::string id = ParkAndOpen(run);
    ASSERT_FALSE(id.empty()) << run.Read("front.err");
    ASSERT_TRUE(WriteReportedNotice(run, id));

    const size_t actionQueries = Count(run.Read("front.err"), kActionQuery);
    ASSERT_TRUE(run.StartTerminal());
    wxRect main;
    const unsigned long window = OpenMainWindow(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const int rowsBefore = TextBands(PageRows(main));
    // The login's parked order query is answered before its action query goes out.
    TitleWatch second(kConvertedNotice);
    EXPECT_TRUE(LookUntilActionQuery(second, run, actionQueries))
        << "awaited the login's parked order queries:\n" << run.Read("front.err");
    ClosePopups();
    ASSERT_TRUE(TickMark(SentBox(main), SentBox(main)));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return TextBands(PageRows(main)) > rowsBefore; }, 60s))
        << "the sent order among the sent rows";
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_ServerParkedAfterRestart");
    second.LookFor(2s);
    EXPECT_TRUE(second.Seen().empty()) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    const std::vector<NoticeRecord> kept = ReadNotices(run.Read("userdata/880001.pks"));
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(1, kept[0].value);
}

TEST(LocalOrderWindowRoad, BatchPageListsEveryOrderOfABatchRun)
{
    ProgramRun run;
    const std::string day = StartFrontForKeys(run, {"--quote-rate", "0"});
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    ASSERT_TRUE(run.StartTerminal());
    wxRect main;
    const unsigned long window = OpenLocalOrders(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::Click(BatchRadio(main));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_BatchPageEmpty");
    const int rowsBefore = TextBands(PageRows(main));

    // A batch of 3 lots, 1 a second, from the order entry's batch input.
    xdrive::Click(wxPoint(main.x + 183, main.y + 49));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 5s);
    const wxRect panel = EntryPanel(main);
    ASSERT_FALSE(panel.IsEmpty());
    TypeBatchOrder(panel);
    xdrive::Screenshot(wxRect(panel.x - 4, panel.y - 4, panel.width + 8, 270), "LocalOrderWindowRoad_BatchInput");
    ClosePopups();
    xdrive::Click(wxPoint(panel.x + 40, panel.y + 212));
    ASSERT_FALSE(xdrive::WaitForWindow(kBatchTitle, 60s).IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    EXPECT_TRUE(xdrive::WaitUntil([&] { return Count(run.Read("front.err"), "of rb2510 entered") == 3; }, 60s))
        << run.Read("front.err");

    // The engine's table holds the run's three records in sending order, and the page one row each.
    std::vector<LocalBatchOrder> batch;
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            qm::ScopedProgramDir dir(run.Dir());
            CLocalOrderService engine;
            engine.SetUserAndTradingDay("880001", std::atoi(day.c_str()));
            CCritSecGuard guard(engine.GetMutex());
            engine.LoadDataFile();
            batch.clear();
            for (const auto& entry : engine.BatchOrders()) batch.push_back(entry.second);
            return batch.size() == 3;
        },
        60s));
    for (size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(static_cast<int>(i) + 1, batch[i].nSequence);
        EXPECT_EQ(1, batch[i].nSendState);
        EXPECT_EQ(1, batch[i].req.VolumeTotalOriginal);
    }
    unsigned long batchWindow = 0;
    if (!xdrive::FindWindowRect(kBatchTitle, &batchWindow).IsEmpty()) xdrive::SendCloseRequest(batchWindow);
    ClosePopups();
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            ClosePopups();
            return TextBands(PageRows(main)) == rowsBefore + 3;
        },
        60s))
        << TextBands(PageRows(main)) << " " << rowsBefore << xdrive::MappedTitles();
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_BatchPage");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// The parked button answers every click: each of three local parked orders in a row asks its
// question and is kept, and the question shows the order's whole line.
TEST(LocalOrderWindowRoad, ParkedButtonKeepsALocalOrderAtEachClick)
{
    ProgramRun run;
    const std::string day = StartFrontForKeys(run, {});
    ASSERT_EQ(8u, day.size()) << run.Read("front.err");
    ASSERT_TRUE(run.StartTerminal());
    wxRect main;
    const unsigned long window = OpenMainWindow(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect panel = EntryPanel(main);
    ASSERT_FALSE(panel.IsEmpty());
    const std::string clicked = "\xE9\xA2\x84\xE5\x9F\x8B\xE5\x8D\x95\xE6\x8C\x89\xE9\x92\xAE";  // 预埋单按钮
    const auto parkedCount = [&] {
        qm::ScopedProgramDir dir(run.Dir());
        CLocalOrderService engine;
        engine.SetUserAndTradingDay("880001", std::atoi(day.c_str()));
        CCritSecGuard guard(engine.GetMutex());
        engine.LoadDataFile();
        return engine.ParkedOrders().size();
    };
    for (size_t n = 1; n <= 3; ++n) {
        // The contract's quote fills the price first; the typed price replaces it.
        TypeInto(wxPoint(panel.x + 100, panel.y + 13), "rb2510");
        xdrive::Key(WXK_TAB);
        xdrive::WaitScreenStable(panel, 500ms, 10s);
        TypeInto(wxPoint(panel.x + 100, panel.y + 81), "3100");
        xdrive::WaitScreenStable(panel, 300ms, 5s);
        ClosePopups();
        xdrive::Click(wxPoint(panel.x + 107, panel.y + 156));
        EXPECT_TRUE(xdrive::WaitUntil(
            [&] { return Count(UserOperations(run), clicked) == n; }, 20s))
            << "click " << n << " did not arrive";
        // Looked at once it has taken its place and size and shows its texts.
        const wxRect mode = xdrive::WaitWindowSettled(kParkedModeTitle, 20s);
        ASSERT_FALSE(mode.IsEmpty()) << "click " << n << xdrive::MappedTitles() << run.Stderr();
        if (n == 1) xdrive::Screenshot(mode, "LocalOrderWindowRoad_LocalParkedMode");
        // The order's line ends short of the window's right edge.
        EXPECT_EQ(0, xdrive::DarkPixels(wxRect(mode.GetRight() - 9, mode.y + 4, 10, 22))) << "click " << n;
        // The first is sent at the open: the second choice, 115 pixels above the bottom.
        const wxPoint second(mode.x + 25, mode.y + mode.height - 115);
        if (n == 1) {
            ASSERT_TRUE(TickMark(second, second));
        }
        xdrive::WaitScreenStable(mode, 300ms, 5s);
        // 是, the dialog's left button, 49 pixels above its bottom.
        xdrive::Click(wxPoint(mode.x + 141, mode.y + mode.height - 49));
        ASSERT_TRUE(xdrive::WaitUntil([] { return xdrive::FindWindowRect(kParkedModeTitle).IsEmpty(); }, 20s))
            << "click " << n;
        EXPECT_TRUE(xdrive::WaitUntil([&] { return parkedCount() == n; }, 60s)) << "order " << n << " not kept";
    }
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "LocalOrderWindowRoad_LocalParkedThree");
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    // The question showed its texts whole.
    for (const std::string& line : CutOffLines(run.ReadAll("log_quillmarsh"))) ADD_FAILURE() << line;
}
