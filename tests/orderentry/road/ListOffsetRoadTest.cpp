// The trade and order lists of the built program against ctpfront: opens and closes of two
// contracts by a second session of the account, the lists sorted by a click on a heading, each
// row exported as it shows; every row reads its own trade's or order's offset, also after a
// settlement while logged in and after the front was killed and restarted from its state; and
// opens and closes sent from the order entry's own panel, each row found by its own number.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <wx/defs.h>

#include "tests/app/FrontSession.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/orderentry/road/RoadLists.h"
#include "tests/orderentry/road/RoadPanel.h"

using namespace std::chrono_literals;

namespace {

// Places in the default layout with the main window at 0,0 in 1280 x 1000.
const wxPoint kOrdersTab(42, 545);
const wxPoint kFirstHeading(30, 571);  // the first column's heading of the lower left lists

// Exports the shown list through its menu into the run's folder under the name.
std::string ExportList(ProgramRun& run, const wxRect& main, const std::string& name)
{
    return ::ExportList(run, main.GetTopLeft() + kListInside, name);
}

struct Fill {
    const char* contract;
    char direction;
    char offset;
    double price;
    int volume;
    const char* offsetText;  // as the lists show it
};

// The trade and order lists of the lower left quarter. A row is told apart by contract and
// lots: an order's lots, or the lots of all trades of the row's order (an order may fill in parts).
struct ListCase {
    const char* name;
    wxPoint tab;
    const char* keyHeading;    // the row's lots
    const char* groupHeading;  // the order the row's lots add up over, nullptr: the row's own
};
const ListCase kLists[] = {
    {"trades", kTradesTab, "成交量", "报单编号"},
    {"orders", kOrdersTab, "报单手数", nullptr},
};

// Sends each fill through the second session and waits until it traded whole.
void Trade(FrontSession& front, const std::vector<Fill>& fills)
{
    for (const Fill& f : fills) {
        CThostFtdcInputOrderField order = front.client.Order(f.contract, f.direction, f.offset, f.price, f.volume);
        ASSERT_EQ(0, front.client.api->ReqOrderInsert(&order, ++front.client.reqId));
        ASSERT_TRUE(front.client.WaitOrderStatus(order.OrderRef, CtpOrderStatus::AllTraded))
            << f.contract << " " << f.volume;
    }
}

// Each exported row's fill, by contract and lots: its index in fills, -1 for none.
std::vector<int> RowFills(const std::vector<std::map<std::string, std::string>>& rows, const std::vector<Fill>& fills,
                          const ListCase& l)
{
    auto cell = [](const std::map<std::string, std::string>& row, const char* heading) {
        auto it = row.find(heading);
        return it == row.end() ? std::string() : it->second;
    };
    std::map<std::string, int> lots;  // contract and group -> lots
    for (const auto& row : rows)
        lots[cell(row, "合约") + "/" + (l.groupHeading ? cell(row, l.groupHeading) : "")] +=
            std::atoi(cell(row, l.keyHeading).c_str());
    std::vector<int> out;
    for (const auto& row : rows) {
        const std::string contract = cell(row, "合约");
        const int key = l.groupHeading ? lots[contract + "/" + cell(row, l.groupHeading)]
                                       : std::atoi(cell(row, l.keyHeading).c_str());
        int found = -1;
        for (size_t i = 0; i < fills.size(); ++i)
            if (contract == fills[i].contract && key == fills[i].volume) found = (int)i;
        out.push_back(found);
    }
    return out;
}

// The list's export holds the fills and nothing else, each row with its own fill's offset.
void ExpectOwnOffsets(const std::string& text, const std::vector<Fill>& fills, const ListCase& l)
{
    const auto rows = ReadExport(text);
    const std::vector<int> own = RowFills(rows, fills, l);
    std::vector<int> seen(fills.size(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_GE(own[r], 0) << "row " << r << " is none of the fills\n" << text;
        ++seen[own[r]];
        auto offset = rows[r].find("开平");
        ASSERT_TRUE(offset != rows[r].end()) << text;
        EXPECT_EQ(fills[own[r]].offsetText, offset->second) << "row " << r << "\n" << text;
    }
    for (size_t i = 0; i < fills.size(); ++i)
        EXPECT_GE(seen[i], 1) << fills[i].contract << " " << fills[i].volume << " lots missing\n" << text;
}

// Whether the export holds exactly the fills (each at least once, nothing else).
bool HoldsJust(const std::string& text, const std::vector<Fill>& fills, const ListCase& l)
{
    const auto rows = ReadExport(text);
    const std::vector<int> own = RowFills(rows, fills, l);
    std::set<int> seen(own.begin(), own.end());
    return !seen.count(-1) && seen.size() == fills.size();
}

// Each list shows just the fills, each row with its own offset, unsorted and then sorted by a
// click on each of its first headings in turn, the last one twice; after each click the rows are
// exported.
void CheckLists(ProgramRun& run, const wxRect& main, const std::vector<Fill>& fills, const std::string& day)
{
    const int headings[] = {30, 140, 240, 450, 450};
    for (const ListCase& l : kLists) {
        SCOPED_TRACE(day + " " + l.name);
        ASSERT_TRUE(ShowTab(main.GetTopLeft() + l.tab));
        const wxRect list(main.x + 4, main.y + 580, 600, 300);
        // The list shows the day's rows (and no other day's) before it is sorted.
        std::string text;
        int attempt = 0;
        ASSERT_TRUE(xdrive::WaitUntil(
            [&] {
                text = ExportList(run, main, day + "_" + l.name + "_" + std::to_string(++attempt) + "_unsorted.csv");
                return HoldsJust(text, fills, l);
            },
            120s))
            << text;
        ExpectOwnOffsets(text, fills, l);
        int click = 0;
        for (int x : headings) {
            SCOPED_TRACE("heading at " + std::to_string(x) + ", click " + std::to_string(++click));
            xdrive::Click(wxPoint(main.x + x, main.y + kFirstHeading.y));
            xdrive::WaitScreenStable(list, 500ms, 20s);
            if (click == 1 || click == (int)std::size(headings))
                xdrive::Screenshot(main, "ListOffsetRoad_" + day + "_" + l.name + "_" + std::to_string(click));
            text = ExportList(run, main, day + "_" + l.name + "_" + std::to_string(click) + ".csv");
            ASSERT_FALSE(text.empty()) << "no export";
            ExpectOwnOffsets(text, fills, l);
        }
    }
}

// StartAtFullSize without the order and trade notices, which would stand over the lists.
unsigned long StartWithoutNotices(ProgramRun& run, wxRect& main, const std::vector<std::string>& frontArgs = {})
{
    run.Edit("syscfg.xml", "<bTradeDlg>1</bTradeDlg>", "<bTradeDlg>0</bTradeDlg>");
    run.Edit("syscfg.xml", "<bOrderSuccessDlg>1</bOrderSuccessDlg>", "<bOrderSuccessDlg>0</bOrderSuccessDlg>");
    return StartAtFullSize(run, main, frontArgs);
}

// The front of the run keeps its state in a folder of the run; the folder's path.
std::string FrontStateDir(ProgramRun& run)
{
    const std::string state = run.Dir() + "/frontstate";
    return ::mkdir(state.c_str(), 0700) == 0 ? state : std::string();
}

// Kills the front and starts it again from its state; true once the terminal has logged in
// again and asked for the day's trades.
bool KillAndRestartFront(ProgramRun& run, const std::string& state)
{
    if (::kill(run.FrontPid(), SIGKILL) != 0) return false;
    run.StopFront();
    if (!run.StartFront({"--state", state})) return false;
    return xdrive::WaitUntil([&] { return run.Read("front.err").find("query ReqQryTrade\n") != std::string::npos; },
                             120s);
}

} // namespace

TEST(ListOffsetRoad, EveryRowReadsItsOwnOffsetAfterAHeadingClick)
{
    ProgramRun run;
    wxRect main;
    const unsigned long window = StartWithoutNotices(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    FrontSession front(run.FrontPort());

    // The account holds 5 long rb2510 from yesterday.
    const Fill fills[] = {
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Open, 3000, 1, "开仓"},
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3000, 2, "平仓"},
        {"cu2508", CtpDirection::Buy, CtpOffsetFlag::Open, 79500, 3, "开仓"},
        {"cu2508", CtpDirection::Sell, CtpOffsetFlag::CloseToday, 77000, 1, "平今"},
    };
    for (const Fill& f : fills) {
        CThostFtdcInputOrderField order = front.client.Order(f.contract, f.direction, f.offset, f.price, f.volume);
        ASSERT_EQ(0, front.client.api->ReqOrderInsert(&order, ++front.client.reqId));
        ASSERT_TRUE(front.client.WaitOrderStatus(order.OrderRef, CtpOrderStatus::AllTraded)) << f.contract;
    }

    struct ListCase {
        const char* name;
        wxPoint tab;
        const char* keyHeading;     // the cell that names the row's record
        const char* offsetHeading;  // its offset
    };
    const ListCase lists[] = {
        {"trades", kTradesTab, "成交量", "开平"},
        {"orders", kOrdersTab, "报单手数", "开平"},
    };
    for (const ListCase& l : lists) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(ShowTab(main.GetTopLeft() + l.tab));
        const wxRect list(main.x + 4, main.y + 580, 600, 300);
        xdrive::WaitScreenStable(list, 500ms, 20s);
        // The first heading clicked once: the rows in descending order of its cells.
        xdrive::Click(main.GetTopLeft() + kFirstHeading);
        xdrive::WaitScreenStable(list, 500ms, 20s);
        xdrive::Screenshot(main, std::string("ListOffsetRoad_") + l.name);
        const std::string text = ExportList(run, main, std::string(l.name) + ".csv");
        ASSERT_FALSE(text.empty()) << "no export of the " << l.name;
        int checked = 0;
        for (const auto& row : ReadExport(text)) {
            auto contract = row.find("合约"), key = row.find(l.keyHeading), offset = row.find(l.offsetHeading);
            ASSERT_TRUE(contract != row.end() && key != row.end() && offset != row.end()) << text;
            for (const Fill& f : fills)
                if (contract->second == f.contract && key->second == std::to_string(f.volume)) {
                    EXPECT_EQ(f.offsetText, offset->second) << f.contract << " " << f.volume << " lots\n" << text;
                    ++checked;
                }
        }
        EXPECT_GE(checked, 4) << text;
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

TEST(ListOffsetRoad, EveryRowReadsItsOwnOffsetAfterASettlementWhileLoggedIn)
{
    ProgramRun run;
    wxRect main;
    const unsigned long window = StartWithoutNotices(run, main);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();

    // The account holds 5 long and 2 short rb2510 and 2 short cu2508 from yesterday. Each list
    // tells its rows apart by contract and lots.
    const std::vector<Fill> firstDay = {
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Open, 3000, 1, "开仓"},
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3000, 2, "平仓"},
        {"cu2508", CtpDirection::Buy, CtpOffsetFlag::Open, 79500, 3, "开仓"},
        {"cu2508", CtpDirection::Sell, CtpOffsetFlag::CloseToday, 77000, 1, "平今"},
    };
    const std::vector<Fill> nextDay = {
        {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3000, 3, "平仓"},
        {"rb2510", CtpDirection::Buy, CtpOffsetFlag::Open, 3300, 4, "开仓"},
        {"cu2508", CtpDirection::Buy, CtpOffsetFlag::Close, 79500, 1, "平仓"},
        {"cu2508", CtpDirection::Sell, CtpOffsetFlag::Open, 77000, 4, "开仓"},
        {"cu2508", CtpDirection::Buy, CtpOffsetFlag::CloseToday, 79500, 2, "平今"},
    };
    {
        FrontSession front(run.FrontPort());
        Trade(front, firstDay);
        CheckLists(run, main, firstDay, "first");
    }

    // The day settles; the terminal logs in to the next day and confirms its statement.
    std::string why;
    const std::string next = SettleAndConfirm(run, why);
    ASSERT_FALSE(next.empty()) << why;

    {
        FrontSession front(run.FrontPort());
        Trade(front, nextDay);
        CheckLists(run, main, nextDay, "next");
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

TEST(ListOffsetRoad, EveryRowReadsItsOwnOffsetAfterTheFrontIsKilledAndRestartedFromItsState)
{
    ProgramRun run;
    const std::string state = FrontStateDir(run);
    ASSERT_FALSE(state.empty());
    wxRect main;
    const unsigned long window = StartWithoutNotices(run, main, {"--state", state});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();

    // A sell open, and the front killed right after it, before its next save of the day.
    const Fill open = {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Open, 3000, 1, "开仓"};
    {
        FrontSession front(run.FrontPort());
        Trade(front, {open});
    }

    // Restarted from its state: the terminal logs in again and asks for the day's trades.
    ASSERT_TRUE(KillAndRestartFront(run, state)) << run.Read("front.err");

    // The account held 5 long rb2510 from yesterday.
    const std::vector<Fill> fills = {open, {"rb2510", CtpDirection::Sell, CtpOffsetFlag::Close, 3000, 2, "平仓"}};
    {
        FrontSession front(run.FrontPort());
        Trade(front, {fills[1]});
        CheckLists(run, main, fills, "restarted");
    }
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

namespace {

// The lists' words for the offsets.
std::string OffsetWord(char flag)
{
    switch (flag) {
    case CtpOffsetFlag::Open: return "开仓";
    case CtpOffsetFlag::Close: return "平仓";
    case CtpOffsetFlag::CloseToday: return "平今";
    case CtpOffsetFlag::CloseYesterday: return "平昨";
    default: return std::string(1, flag);
    }
}

std::string TrimmedId(const char* s)
{
    std::string t(s);
    const size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// What the front told the account's sessions: each order's offset by its 报单编号, each trade's
// by its 成交编号, and the orders that traded whole. A number told with two offsets is a conflict.
struct FrontTruth {
    std::map<std::string, std::string> orders, trades;
    std::set<std::string> filled, conflicts;

    void Take(FrontSession& front)
    {
        std::lock_guard<std::mutex> lk(front.client.m);
        for (const CThostFtdcOrderField& o : front.client.orders) {
            const std::string id = TrimmedId(o.OrderSysID);
            if (id.empty()) continue;
            Note(orders, "报单编号 " + id, id, OffsetWord(o.CombOffsetFlag[0]));
            if (o.OrderStatus == CtpOrderStatus::AllTraded) filled.insert(id);
        }
        for (const CThostFtdcTradeField& t : front.client.trades)
            Note(trades, "成交编号 " + TrimmedId(t.TradeID), TrimmedId(t.TradeID), OffsetWord(t.OffsetFlag));
    }

private:
    void Note(std::map<std::string, std::string>& told, const std::string& name, const std::string& id,
              const std::string& word)
    {
        auto it = told.emplace(id, word).first;
        if (it->second != word) conflicts.insert(name + ": " + it->second + " and " + word);
    }
};

// The two lists, each row found by its own number.
struct IdList {
    const char* name;
    wxPoint tab;
    const char* idHeading;
};
const IdList kIdLists[] = {{"orders", kOrdersTab, "报单编号"}, {"trades", kTradesTab, "成交编号"}};

// Exports each list, once it shows every number the front gave, until the time is over (at
// least once); every row the front numbered reads its own offset. A screenshot of each list at
// the first round under the tag.
void ExpectOwnOffsetsFor(ProgramRun& run, const wxRect& main, const FrontTruth& truth, const std::string& tag,
                         std::chrono::seconds over)
{
    const auto end = std::chrono::steady_clock::now() + over;
    int round = 0;
    do {
        ++round;
        for (const IdList& l : kIdLists) {
            SCOPED_TRACE(tag + " " + l.name + " round " + std::to_string(round));
            const std::map<std::string, std::string>& want = std::string(l.name) == "orders" ? truth.orders : truth.trades;
            std::string text;
            int attempt = 0;
            const auto holdsAll = [&] {
                std::set<std::string> shown;
                for (const auto& row : ReadExport(text)) {
                    auto id = row.find(l.idHeading);
                    if (id != row.end()) shown.insert(id->second);
                }
                for (const auto& w : want)
                    if (!shown.count(w.first)) return false;
                return true;
            };
            // The tab is clicked again while the export shows the other list.
            const bool held = xdrive::WaitUntil(
                [&] {
                    CloseInfoPopups();
                    if (!ShowTab(main.GetTopLeft() + l.tab)) return false;
                    text = ExportList(run, main, tag + "_" + l.name + "_" + std::to_string(round) + "_" +
                                                     std::to_string(++attempt) + ".csv");
                    return holdsAll();
                },
                120s);
            if (!held) xdrive::Screenshot(main, "ListOffsetRoad_Entry_" + tag + "_" + l.name + "_Missing");
            ASSERT_TRUE(held) << text;
            if (round == 1) {
                xdrive::WaitScreenStable(wxRect(main.x + 4, main.y + 580, 600, 300), 500ms, 20s);
                xdrive::Screenshot(main, "ListOffsetRoad_Entry_" + tag + "_" + l.name);
            }
            for (const auto& row : ReadExport(text)) {
                auto id = row.find(l.idHeading), offset = row.find("开平");
                ASSERT_TRUE(id != row.end() && offset != row.end()) << text;
                auto w = want.find(id->second);
                if (w == want.end()) continue;
                EXPECT_EQ(w->second, offset->second) << l.idHeading << " " << id->second << "\n" << text;
            }
            if (::testing::Test::HasFailure()) {
                xdrive::Screenshot(main, "ListOffsetRoad_Entry_" + tag + "_" + l.name + "_Wrong");
                return;
            }
        }
    } while (std::chrono::steady_clock::now() < end);
}

// Sends a sell of the contract from the order entry's panel, its open/close picked by the hot
// key, as a market order through the confirm dialog; false when no dialog came.
bool SellFromEntry(const wxRect& main, const wxRect& panel, const char* contract, const char* offsetKey,
                   const std::string& shot)
{
    TypeContract(panel, contract);
    xdrive::Key(WXK_RETURN);
    xdrive::Type("3");  // sell
    xdrive::Key(WXK_RETURN);
    xdrive::Type(offsetKey);
    xdrive::WaitScreenStable(panel, 300ms, 5s);
    xdrive::Screenshot(main, shot);
    return SendFromButton(wxPoint(panel.x + 152, panel.y + 156));  // the market button
}

// A day of the order entry's sells, each seen through a second session of the account.
struct EntryDay {
    ProgramRun& run;
    const wxRect main, panel;
    const std::string name;
    FrontSession front;
    FrontTruth truth;
    int sent = 0;

    EntryDay(ProgramRun& r, const wxRect& m, const wxRect& p, const std::string& n)
        : run(r), main(m), panel(p), name(n), front(r.FrontPort())
    {
    }
    // A sell of m2509 from the panel (open/close by the hot key), until the front tells it
    // traded whole with the offset the panel sent.
    void Sell(const char* offsetKey, const std::string& word)
    {
        const std::set<std::string> before = truth.filled;
        ASSERT_TRUE(SellFromEntry(main, panel, "m2509", offsetKey,
                                  "ListOffsetRoad_Entry_" + name + "_Panel_" + std::to_string(++sent)))
            << xdrive::MappedTitles();
        ASSERT_TRUE(xdrive::WaitUntil(
            [&] {
                truth.Take(front);
                return (int)truth.filled.size() == sent && (int)truth.trades.size() == sent;
            },
            60s))
            << run.Read("front.err");
        for (const std::string& id : truth.filled) {
            if (before.count(id)) continue;
            EXPECT_EQ(word, truth.orders[id]) << "报单编号 " << id;
        }
        EXPECT_TRUE(truth.conflicts.empty()) << *truth.conflicts.begin();
    }
};

} // namespace

// m2509 (DCE) held long from yesterday: a sell open, a sell close and a sell open of one lot
// each, sent from the order entry's own panel; each row of both lists, found by its own number,
// reads its own order's or trade's offset as the list shows it: after each order, again and
// again for a minute after the close, for a minute after the front was killed and restarted from
// its state, and on the next day after a settlement while logged in.
TEST(ListOffsetRoad, OpensAndClosesFromTheOrderEntryReadTheirOwnOffsets)
{
    ProgramRun run;
    const std::string state = FrontStateDir(run);
    ASSERT_FALSE(state.empty());
    wxRect main;
    const unsigned long window = StartAtFullSize(run, main, {"--state", state});
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect lowerRight(main.x + main.width / 2, main.y + main.height / 2, main.width / 2, main.height / 2);
    wxRect panel;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(panel = BuyColourRect(lowerRight)).IsEmpty(); }, 60s));

    EntryDay first(run, main, panel, "first");
    const struct {
        const char* offsetKey;
        const char* word;
        const char* tag;
        std::chrono::seconds over;
    } steps[] = {{"1", "开仓", "open", 0s}, {"3", "平仓", "closed", 60s}, {"1", "开仓", "opened", 0s}};
    for (const auto& step : steps) {
        first.Sell(step.offsetKey, step.word);
        if (HasFailure()) return;
        ExpectOwnOffsetsFor(run, main, first.truth, step.tag, step.over);
        if (HasFailure()) return;
    }

    ASSERT_TRUE(KillAndRestartFront(run, state)) << run.Read("front.err");
    ExpectOwnOffsetsFor(run, main, first.truth, "restarted", 60s);
    if (HasFailure()) return;

    // The next day: yesterday's lots of both sides held, the same pair again.
    std::string why;
    ASSERT_FALSE(SettleAndConfirm(run, why).empty()) << why;
    {
        EntryDay next(run, main, panel, "next");
        for (const auto& sell : {std::make_pair("1", "开仓"), std::make_pair("3", "平仓")}) {
            next.Sell(sell.first, sell.second);
            if (HasFailure()) return;
        }
        ExpectOwnOffsetsFor(run, main, next.truth, "nextday", 60s);
        if (HasFailure()) return;
    }

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}
