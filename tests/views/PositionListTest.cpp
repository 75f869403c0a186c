// The position windows over fake services: cell rules of the three lists, the routing of every
// business package, refreshing by the stores' sequences, the radios and buttons, the count
// probe, and the commands of the position list.
#include "PositionFixture.h"

#include <cfloat>
#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/radiobut.h>

#include "terminal/config/FieldValueTool.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/LogSupport.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/PositionItemText.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace {

using namespace positiontest;

// Marks a whole number that was not supplied; the cells show it as a dash.
constexpr int32_t kUnsetInt = (int32_t)0xFEEEFEEE;
// The same bit pattern as kUnsetInt read as a signed number: 0xFEEEFEEE is 4277075694, and less
// 4294967296 that gives -17891602.
constexpr double kUnsetPrice = -17891602.0;
const wxColour kRed(255, 0, 0), kGreen(0, 128, 0), kBlack(0, 0, 0);

wxString Lang(const std::string& text) { return qm::LanguageTextToWx(text); }

using PositionsFixture = PositionFixture;

// ------------------------------------------------------------------------------ cell rules

TEST_F(PositionsFixture, CellRulesOfThePositionList)
{
    // Each case alters a copy of one long position of 3 lots and checks text, colour and sort key
    // of one column. Sorting uses the raw value and not the text, so sortInt tells which of the
    // item's two keys must hold it.
    struct Case {
        const char* what;
        int column;
        std::function<void(PlatformStru_Position&)> set;
        wxString text;
        wxColour colour;
        bool sortInt;
        double sortKey;
    };
    const PlatformStru_Position base = Position("880001", "rb2510", '2', 3, 1);
    // Columns 18 and 19 split one volume by side: the long base shows 3 in the first and a dash in
    // the second, which sorts by the unset mark. Columns 14 and 15 do the same for the open price.
    // The frozen sum needs both parts: 1 with an unset part is a dash, 1 and 2 give 3. Column 8
    // has thousands separators, column 30 has none.
    const std::vector<Case> cases = {
        {"long direction in red", 1, [](PlatformStru_Position&) {}, Lang(CFieldValueTool::PosiDirection2String('2')), kRed, true, '2'},
        {"short direction in green", 1, [](PlatformStru_Position& p) { p.PosiDirection = '3'; },
         Lang(CFieldValueTool::PosiDirection2String('3')), kGreen, true, '3'},
        {"profit of 0 keeps the text colour", 8, [](PlatformStru_Position& p) { p.PositionProfit = 0; }, "0.00", kBlack, false, 0},
        {"unset profit is a red dash", 8, [](PlatformStru_Position& p) { p.PositionProfit = DBL_MAX; }, "-", kRed, false, DBL_MAX},
        {"loss in green with separators", 8, [](PlatformStru_Position& p) { p.PositionProfit = -12345.5; }, "-12,345.50", kGreen, false, -12345.5},
        {"long volume split: short side dash", 19, [](PlatformStru_Position&) {}, "-", kBlack, true, (double)kUnsetInt},
        {"long volume split: long side", 18, [](PlatformStru_Position&) {}, "3", kBlack, true, 3},
        {"short open price split: long side dash", 15, [](PlatformStru_Position& p) { p.AverageOpenPrice = 3100; }, "-", kBlack, false, kUnsetPrice},
        {"long open price split", 14, [](PlatformStru_Position& p) { p.AverageOpenPrice = 3100; }, "3100.00", kBlack, false, 3100},
        {"frozen sum with an unset part", 24, [](PlatformStru_Position& p) { p.CloseTodayFrozenVolume = 1; }, "-", kBlack, true, (double)kUnsetInt},
        {"frozen sum", 24, [](PlatformStru_Position& p) { p.CloseTodayFrozenVolume = 1; p.CloseFrozenTodayPart = 2; }, "3", kBlack, true, 3},
        {"uncomputed average price", 6, [](PlatformStru_Position& p) { p.AveragePositionPrice = kUnsetPrice; }, "-", kBlack, false, kUnsetPrice},
        {"fixed amount", 30, [](PlatformStru_Position& p) { p.PositionProfit = 12345.678; }, "12345.68", kBlack, false, 12345.678},
        {"unset volume", 3, [](PlatformStru_Position& p) { p.Position = kUnsetInt; }, "-", kBlack, true, (double)kUnsetInt},
    };
    for (const Case& c : cases) {
        PlatformStru_Position p = base;
        c.set(p);
        // A new item per case, so that no colour or key is carried over from the case before.
        wxExtListItem item;
        ASSERT_TRUE(PositionItemText(&p, nullptr, 0, c.column, 2, 0, true, &item)) << c.what;
        EXPECT_EQ(item.GetText(), c.text) << c.what;
        EXPECT_EQ(item.GetTextColour(), c.colour) << c.what;
        // For the direction column the key is the character code itself, so '2' sorts before '3'.
        if (c.sortInt) EXPECT_EQ(item.m_sortInt, (int)c.sortKey) << c.what;
        else EXPECT_EQ(item.m_sortDouble, c.sortKey) << c.what;
    }
    // Creation-only and unchanged cells are not written again; a changed one is.
    PlatformStru_Position p = base, changed = base;
    // From here on an old record is passed along with the new one. Only the volume differs, 4
    // against 3, so column 3 is written for this record and not for the equal one.
    changed.Position = 4;
    wxExtListItem item;
    EXPECT_FALSE(PositionItemText(&p, &p, 0, 0, 0, 0, false, &item));
    EXPECT_FALSE(PositionItemText(&p, &p, 0, 3, 0, 0, false, &item));
    EXPECT_TRUE(PositionItemText(&changed, &p, 0, 3, 0, 0, false, &item));
    EXPECT_EQ(item.GetText(), "4");
    EXPECT_FALSE(PositionItemText(&p, &p, 0, 45, 0, 0, true, &item)) << "ids 43 to 49 have no text";
}

TEST_F(PositionsFixture, CellRulesOfTheDetailAndCombinationLists)
{
    // The blanks around the id test the trimming: column 0 must show "123".
    PlatformStru_PositionDetail d = Detail("880001", "rb2510", "  123 ", 2, 1);
    d.Margin = 12345.6;
    d.bToday = 1;
    struct Case {
        int column;
        wxString text;
        wxColour colour;
    };
    const std::vector<Case> detailCases = {
        {0, "123", kBlack},
        {2, Lang(CFieldValueTool::Direction2String('0')), kRed},
        {5, "12,345.60", kBlack},
        {6, Lang(CfgMgr::GetInstance()->GetText("TODAY_POSITION")), kBlack},
    };
    for (const Case& c : detailCases) {
        wxExtListItem item;
        ASSERT_TRUE(PositionDetailItemText(&d, nullptr, 0, c.column, 0, 0, true, &item)) << c.column;
        EXPECT_EQ(item.GetText(), c.text) << c.column;
        EXPECT_EQ(item.GetTextColour(), c.colour) << c.column;
    }
    // Volume and price use different unset marks, one whole and one floating, and both must end as
    // a dash.
    PlatformStru_PositionDetail unset = d;
    unset.Volume = kUnsetInt;
    unset.OpenPrice = kUnsetPrice;
    wxExtListItem item;
    ASSERT_TRUE(PositionDetailItemText(&unset, nullptr, 0, 3, 0, 0, true, &item));
    EXPECT_EQ(item.GetText(), "-");
    ASSERT_TRUE(PositionDetailItemText(&unset, nullptr, 0, 4, 0, 0, true, &item));
    EXPECT_EQ(item.GetText(), "-");

    // A volume of 0 leaves its cell empty while an unset price shows a dash; the two must not be
    // confused. The same 12345.6 that the detail list writes as 12,345.60 appears here without the
    // separator.
    PlatformStru_Position comb = Position("880001", "SP rb2510&rb2601", '3', 0, 9);
    comb.UseMargin = 12345.6;
    comb.AveragePositionPrice = kUnsetPrice;
    const std::vector<Case> combCases = {
        {1, Lang(CFieldValueTool::PosiDirection2String('3')), kGreen},
        {2, "", kBlack},             // no text for a volume of 0
        {4, "12345.60", kBlack},     // no thousands separators here
        {5, "-", kBlack},
    };
    for (const Case& c : combCases) {
        wxExtListItem combItem;
        ASSERT_TRUE(ComboPositionItemText(&comb, nullptr, 0, c.column, 0, 0, true, &combItem)) << c.column;
        EXPECT_EQ(combItem.GetText(), c.text) << c.column;
        EXPECT_EQ(combItem.GetTextColour(), c.colour) << c.column;
    }
    // DBL_MAX is a second mark for an unset amount, next to kUnsetPrice, and gets the same dash.
    comb.UseMargin = DBL_MAX;
    ASSERT_TRUE(ComboPositionItemText(&comb, nullptr, 0, 4, 0, 0, true, &item));
    EXPECT_EQ(item.GetText(), "-");
}

// ------------------------------------------------------------------------------ routing

TEST_F(PositionsFixture, RoutingOfEveryBusinessPackage)
{
    // The first half asks the router directly, the second sends packages through a real panel.
    const PlatformStru_Position pos = Position("880001", "rb2510", '2', 1, 1);
    const PlatformStru_PositionDetail det = Detail("880001", "rb2510", "1", 1, 1);
    PlatformStru_PositionDetailComb comb;
    PlatformStru_InstrumentMarginRate rate;
    std::memset(static_cast<void*>(&rate), 0, sizeof rate);
    PlatformStru_TradeInfo trade;
    std::memset(static_cast<void*>(&trade), 0, sizeof trade);
    PlatformStru_OrderInfo order;
    std::memset(static_cast<void*>(&order), 0, sizeof order);
    PlatformStru_ExecOrderField exec;
    std::memset(static_cast<void*>(&exec), 0, sizeof exec);
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    using PosP = BusinessRspFilterPackage<PlatformStru_Position>;
    using DetP = BusinessRspFilterPackage<PlatformStru_PositionDetail>;
    using CombP = BusinessRspFilterPackage<PlatformStru_PositionDetailComb>;
    // The three flags tell the router which lists exist. Targets are list numbers in delivery
    // order: 0 positions, 1 details, 2 combinations. A package that is not routed has a null event
    // and no targets.
    struct Case {
        const char* what;
        std::vector<char> package;
        bool pos, det, comb;
        wxEventType event;
        std::vector<int> targets;
    };
    // Buffer and head are both set to 700, so they agree with each other and only the comparison
    // with the expected size can reject the package.
    std::vector<char> shortPackage = MakePackage<PosP>(BID_RspQryInvestorPosition, pos);
    shortPackage.resize(700);
    reinterpret_cast<BusinessHead*>(shortPackage.data())->Size = 700;
    // For the position query the last flag decides: the answer before the last one is dropped. The
    // margin rate is passed on even when it is not the last. Id 37 needs the combination list:
    // without it the detail list is not told either, although it exists.
    const std::vector<Case> cases = {
        {"22 not last", MakePackage<PosP>(BID_RspQryInvestorPosition, pos, false), 1, 1, 1, wxEVT_NULL, {}},
        {"22 last", MakePackage<PosP>(BID_RspQryInvestorPosition, pos), 1, 1, 1, wxEVT_RSP_QRY_POSITION, {0}},
        {"22 without the list", MakePackage<PosP>(BID_RspQryInvestorPosition, pos), 0, 1, 1, wxEVT_NULL, {}},
        {"22 of another size", shortPackage, 1, 1, 1, wxEVT_NULL, {}},
        {"34 last", MakePackage<DetP>(BID_RspQryInvestorPositionDetail, det), 1, 1, 1, wxEVT_RSP_QRY_POSITIONDETAIL, {1}},
        {"37: combinations, then details", MakePackage<CombP>(BID_RspQryInvestorPositionCombDetail, comb), 1, 1, 1,
         wxEVT_RSP_QRY_POSITIONCOMBDETAIL, {2, 1}},
        {"37 without the combination list", MakePackage<CombP>(BID_RspQryInvestorPositionCombDetail, comb), 1, 1, 0, wxEVT_NULL, {}},
        {"26 not last reaches both", MakePackage<BusinessRspPackage<PlatformStru_InstrumentMarginRate>>(BID_RspQryInstrumentMarginRate, rate, false),
         1, 1, 1, wxEVT_RSP_QRY_MARGINRATE, {1, 0}},
        {"9 to all three", MakePackage<BusinessRtnPackage<PlatformStru_TradeInfo>>(BID_RtnTrade, trade), 1, 1, 1,
         wxEVT_RTN_TRADE, {1, 0, 2}},
        {"8", MakePackage<BusinessRtnPackage<PlatformStru_OrderInfo>>(BID_RtnOrder, order), 1, 1, 1, wxEVT_RTN_ORDER, {0}},
        {"60", MakePackage<BusinessRtnPackage<PlatformStru_ExecOrderField>>(BID_RtnExecOrder, exec), 1, 1, 1,
         wxEVT_RTN_EXECORDER, {0}},
        {"10 without the flag", MakePackage<BusinessQuotPackage<PlatformStru_DepthMarketData>>(BID_RtnDepthMarketData, quote), 1, 1, 1,
         wxEVT_NULL, {}},
        {"10 with the flag", MakePackage<BusinessQuotPackage<PlatformStru_DepthMarketData>>(BID_RtnDepthMarketData, quote, true, true),
         1, 1, 1, wxEVT_RTN_DEPTHMARKETDATA, {1, 0}},
    };
    for (const Case& c : cases) {
        const PositionPackageRoute r = RoutePositionPackage(8128, c.package.data(), c.pos, c.det, c.comb);
        EXPECT_EQ(r.event, c.event) << c.what;
        // Comparing the vectors checks the order as well, so {1, 0} would not pass as {0, 1}.
        EXPECT_EQ(r.targets, c.targets) << c.what;
    }
    // This very package is accepted under 8128 above, so only the subscriber id can be the reason
    // for the refusal.
    EXPECT_TRUE(RoutePositionPackage(8100, cases[1].package.data(), 1, 1, 1).targets.empty()) << "another subscriber";

    // Through the panel: each target gets an entry of its own, each removed by its list.
    MakePanel();
    std::vector<int32_t> entries;
    // Each event carries the id of its share-data entry as its integer. Skip lets the list's own
    // handler run as well, and it is that handler which removes the entry; without Skip the check
    // for leftover entries would fail.
    auto record = [&](wxCommandEvent& e) {
        entries.push_back(e.GetInt());
        e.Skip();
    };
    panel->GetPositionList()->Bind(wxEVT_RSP_QRY_MARGINRATE, record);
    panel->GetDetailList()->Bind(wxEVT_RSP_QRY_MARGINRATE, record);
    panel->GetPositionList()->Bind(wxEVT_RSP_QRY_POSITION, record);
    // The cases are picked by index: 7 is the margin rate for two lists, 0 the position answer
    // that is not last, 1 the last one. A case inserted before them shifts these numbers.
    Deliver(cases[7].package);
    ASSERT_EQ(entries.size(), 2u);
    // Two lists must not share one entry, since the first to finish would remove it from under the
    // second.
    EXPECT_NE(entries[0], entries[1]);
    for (int32_t id : entries) EXPECT_FALSE(GetShareData(id, nullptr, nullptr, nullptr, 0, nullptr)) << "entry left";
    entries.clear();
    Deliver(cases[0].package);
    EXPECT_TRUE(entries.empty());
    Deliver(cases[1].package);
    EXPECT_EQ(entries.size(), 1u);
    // Subscribed once per business id under 8128; unsubscribed on 0.
    EXPECT_EQ(a.subscribed.size(), 8u);
    wxCommandEvent off(wxEVT_SUBSCRIBE_EVENTS);
    off.SetInt(0);
    panel->GetEventHandler()->ProcessEvent(off);
    EXPECT_TRUE(a.subscribed.empty());
}

// ------------------------------------------------------------------------------ refresh

TEST_F(PositionsFixture, RefreshFollowsTheStoresSequences)
{
    // The services are filled before the panel is built, so both lists start with two rows and
    // have already noted the first sequence.
    a.positions = {Position("880001", "rb2510", '2', 2, 1), Position("880001", "cu2601", '3', 1, 2)};
    a.details = {Detail("880001", "rb2510", "1", 2, 11), Detail("880001", "cu2601", "2", 1, 12)};
    MakePanel();
    CPositionInfoList* list = panel->GetPositionList();
    CPositionDetailInfoList* details = panel->GetDetailList();
    ASSERT_EQ(list->GetItemCount(), 2);
    ASSERT_EQ(details->GetItemCount(), 2);
    // Row 0 is read anew at each step, so it shows another instrument once the first row has been
    // deleted.
    auto volumeOfRow0 = [&] { return Cell(list, 0, 3, 8104); };

    struct Step {
        const char* what;
        std::function<void()> change;
        int rows;
        std::string volume;
    };
    // The steps build on each other. Step 2 sets the volume to 6 but leaves the store's sequence
    // at 2, so the cell stays at 5. Step 3 raises the sequence, but one key too many makes the
    // counts differ and nothing is drawn. Step 4 removes the key and 6 appears. Step 5 closes
    // rb2510, its row goes, and cu2601 with volume 1 moves up to row 0.
    const std::vector<Step> steps = {
        {"first look at a new sequence", [&] { a.positions[0].Position = 5; a.positions[0].UpdateSeq = 2; a.positionSeq = 2; }, 2, "5"},
        {"unchanged sequence does nothing", [&] { a.positions[0].Position = 6; a.positions[0].UpdateSeq = 3; }, 2, "5"},
        {"keys and records of different counts do nothing", [&] { a.positionSeq = 3; a.extraKey = true; }, 2, "5"},
        {"then the same sequence again refreshes", [&] { a.extraKey = false; a.positionSeq = 4; }, 2, "6"},
        {"closed id is deleted", [&] { a.positions[0].Position = 0; a.positionSeq = 5; }, 1, "1"},
    };
    for (const Step& s : steps) {
        s.change();
        list->RefreshInstrument("rb2510", "880001");
        EXPECT_EQ(list->GetItemCount(), s.rows) << s.what;
        EXPECT_EQ(volumeOfRow0(), s.volume) << s.what;
    }
    // The last refresh deleted a row, and its sequence is noted all the same.
    EXPECT_EQ(list->SeenSequence(0, "rb2510"), 5);
    list->RefreshInstrument("rb2510", "nobody");  // an unknown account: nothing

    // The detail list refreshes only above its mark.
    a.details[0].Volume = 1;
    // The store's 7 lies above the mark, so the change to 1 is drawn and the mark becomes 7. The
    // later change to 2 comes with sequence 3, below the mark, and the cell must keep 1.
    a.details[0].UpdateSeq = 2;
    a.detailSeq = 7;
    details->RefreshInstrument("880001", "rb2510");
    EXPECT_EQ(details->Mark(0, "rb2510"), 7);
    EXPECT_EQ(Cell(details, 0, 3, 8105), "1");
    a.details[0].Volume = 2;
    a.details[0].UpdateSeq = 3;
    a.detailSeq = 3;  // below the mark
    details->RefreshInstrument("880001", "rb2510");
    EXPECT_EQ(Cell(details, 0, 3, 8105), "1");

    // A closing trade refreshes every detail instrument of the account, an opening one its own.
    PlatformStru_TradeInfo trade;
    // Zeroing ends all text fields, so the strings copied next need no further care.
    std::memset(static_cast<void*>(&trade), 0, sizeof trade);
    std::strcpy(trade.Account, "880001");
    std::strcpy(trade.InstrumentID, "rb2510");
    // '0' opens a position and '3' further down closes one. The query logs of the fake service
    // show which instruments each of them made the lists ask for.
    trade.OffsetFlag = '0';
    a.keyQueries.clear();
    a.detailQueries.clear();
    Deliver(MakePackage<BusinessRtnPackage<PlatformStru_TradeInfo>>(BID_RtnTrade, trade));
    EXPECT_EQ(a.keyQueries, std::vector<std::string>({"rb2510"}));
    EXPECT_EQ(a.detailQueries, std::vector<std::string>({"rb2510"}));
    trade.OffsetFlag = '3';
    a.keyQueries.clear();
    a.detailQueries.clear();
    // The trade names rb2510, but the detail closed here belongs to cu2601. Its row can only
    // vanish if the closing trade refreshes the other instruments as well; sequence 9 is above the
    // mark of 7, so the change counts as new.
    a.details[1].Volume = 0;
    a.detailSeq = 9;
    Deliver(MakePackage<BusinessRtnPackage<PlatformStru_TradeInfo>>(BID_RtnTrade, trade));
    EXPECT_EQ(a.keyQueries, std::vector<std::string>({"cu2601", "rb2510"}));
    EXPECT_EQ(a.detailQueries, std::vector<std::string>({"cu2601", "rb2510"}));
    EXPECT_EQ(details->GetItemCount(), 1) << "the closed detail's row is gone";

    // An order on a combination id refreshes both legs; an id that does not split, nothing.
    PlatformStru_OrderInfo order;
    std::memset(static_cast<void*>(&order), 0, sizeof order);
    std::strcpy(order.Account, "880001");
    // The text after the blank is split at the ampersand, giving rb2510 and rb2601. "rb2510&" has
    // no second leg, so no query may follow, not even for the first.
    std::strcpy(order.InstrumentID, "SP rb2510&rb2601");
    a.keyQueries.clear();
    Deliver(MakePackage<BusinessRtnPackage<PlatformStru_OrderInfo>>(BID_RtnOrder, order));
    EXPECT_EQ(a.keyQueries, std::vector<std::string>({"rb2510", "rb2601"}));
    std::strcpy(order.InstrumentID, "rb2510&");
    a.keyQueries.clear();
    Deliver(MakePackage<BusinessRtnPackage<PlatformStru_OrderInfo>>(BID_RtnOrder, order));
    EXPECT_TRUE(a.keyQueries.empty());
    // The query log was just found empty, so it needs no clearing. The instrument is a valid one
    // this time, which leaves the account as the only reason for doing nothing.
    std::strcpy(order.Account, "nobody");
    std::strcpy(order.InstrumentID, "rb2510");
    Deliver(MakePackage<BusinessRtnPackage<PlatformStru_OrderInfo>>(BID_RtnOrder, order));
    EXPECT_TRUE(a.keyQueries.empty()) << "an unknown account";
}

TEST_F(PositionsFixture, QuotesRefreshEveryAccountAndRatesNeedNoError)
{
    // Both accounts must be registered before the panel is built, as its rows come from the
    // registry's services. They hold the same instrument on opposite sides.
    registry.services = {&a, &b};
    a.positions = {Position("880001", "rb2510", '2', 2, 1)};
    b.positions = {Position("880002", "rb2510", '3', 4, 2)};
    MakePanel();
    ASSERT_EQ(panel->GetPositionList()->GetItemCount(), 2);
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    std::strcpy(quote.InstrumentID, "rb2510");
    // A quote names an instrument but no account, so every service has to be asked. The second
    // true sets the quote flag, without which the router would drop the package.
    Deliver(MakePackage<BusinessQuotPackage<PlatformStru_DepthMarketData>>(BID_RtnDepthMarketData, quote, true, true));
    EXPECT_EQ(a.keyQueries, std::vector<std::string>({"rb2510"}));
    EXPECT_EQ(b.keyQueries, std::vector<std::string>({"rb2510"}));
    PlatformStru_InstrumentMarginRate rate;
    std::memset(static_cast<void*>(&rate), 0, sizeof rate);
    std::strcpy(rate.InstrumentID, "rb2510");
    auto package = MakePackage<BusinessRspPackage<PlatformStru_InstrumentMarginRate>>(BID_RspQryInstrumentMarginRate, rate);
    // MakePackage fills only head, record and flags, so the error number is written through the
    // typed view of the finished bytes. Any value other than 0 marks a failed answer.
    reinterpret_cast<BusinessRspPackage<PlatformStru_InstrumentMarginRate>*>(package.data())->RspInfo.ErrorID = 3;
    // The quote above left an entry in the log, which would hide the result of this check.
    a.keyQueries.clear();
    Deliver(package);
    EXPECT_TRUE(a.keyQueries.empty()) << "a rate answer with an error";
}

// ------------------------------------------------------------------------------ panel

TEST_F(PositionsFixture, RadiosSwitchListsAndTheRateMode)
{
    // The move button exists only with plugins, so this has to be set before the panel is built.
    a.plugins = true;
    MakePanel();
    // Building the panel already sets the mode for the first list. The mode is the list number
    // plus one: 1, 2 and 3 for lists 0, 1 and 2.
    EXPECT_EQ(a.rateModes, std::vector<int>({1}));
    EXPECT_TRUE(panel->GetPositionList()->IsShown());
    ASSERT_NE(panel->GetMoveButton(), nullptr);
    panel->SwitchTo(0);
    EXPECT_EQ(a.rateModes.size(), 1u) << "the list already shown";
    panel->SwitchTo(1);
    EXPECT_TRUE(panel->GetDetailList()->IsShown());
    EXPECT_FALSE(panel->GetPositionList()->IsShown());
    EXPECT_FALSE(panel->GetMoveButton()->IsShown());
    panel->SwitchTo(2);
    EXPECT_TRUE(panel->GetCombList()->IsShown());
    panel->SwitchTo(0);
    EXPECT_TRUE(panel->GetMoveButton()->IsShown());
    // One entry from the construction and three from real switches. The SwitchTo(0) made while
    // list 0 was already shown left no trace.
    EXPECT_EQ(a.rateModes, std::vector<int>({1, 2, 3, 1}));

    // Re-query while the details are shown and nothing is combination-derived.
    panel->SwitchTo(1);
    // One event object serves all three clicks. What is queried depends on the list shown at that
    // moment and on combDerived.
    wxCommandEvent click(wxEVT_BUTTON, PositionPanel::ID_REQUERY);
    panel->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(a.queries, std::vector<std::string>({"detail"}));
    a.combDerived = true;
    panel->GetEventHandler()->ProcessEvent(click);
    // The log grows: the first click gave "detail", the second adds "detail" and "comb", as
    // combination-derived records need both answers.
    EXPECT_EQ(a.queries, std::vector<std::string>({"detail", "detail", "comb"}));
    panel->SwitchTo(2);
    panel->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(a.queries.back(), "position");
    // The radio's value changes at once but its drawing only with the next paint, so the loop runs
    // before the drawn state and the screenshot are taken.
    wxtest::Settle(top);
    EXPECT_TRUE(panel->GetRadio(2)->GetValue());
    EXPECT_TRUE(RadioDrawnChecked(panel->GetRadio(2)));
    wxtest::SaveScreenshot(top, "PositionPanelRadios");

    // A settings change rebuilds every list's columns and takes the rows anew from the services.
    a.positions = {Position("880001", "rb2510", '2', 2, 1)};
    // The services held no rows when the panel was built, so the one row in each list afterwards
    // proves that they were read again.
    a.combs = {Position("880001", "SP rb2510&rb2601", '2', 1, 5)};
    wxCommandEvent changed(wxEVT_CFG_CHANGED);
    panel->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(panel->GetPositionList()->GetItemCount(), 1);
    EXPECT_EQ(panel->GetCombList()->GetItemCount(), 1);
    EXPECT_EQ(panel->GetCombList()->GetColumnCount(), CfgMgr::GetInstance()->GetListVisibleColumnCount(8109));
}

TEST_F(PositionsFixture, OnlyThePositionListAndNoPlugins)
{
    // With 8104 as the only module, just the position list is offered and there is nothing to
    // switch between.
    a.modules = {8104};
    MakePanel();
    // A radio that was never created is as good as a hidden one, so null passes.
    for (int i = 0; i < 3; ++i)
        if (wxRadioButton* r = panel->GetRadio(i)) {
            EXPECT_FALSE(r->IsShown()) << i;
        }
    // With the radios out of the way the button stands at the left margin instead of behind them.
    EXPECT_EQ(panel->GetRequeryButton()->GetPosition().x, 16);
    EXPECT_EQ(panel->GetMoveButton(), nullptr);
    EXPECT_EQ(a.rateModes, std::vector<int>({1}));
    wxCommandEvent query(wxEVT_QUERY_POSITION_COMMAND, PositionPanel::ID_MOVE);
    panel->GetEventHandler()->ProcessEvent(query);
    // The answer comes back in the event's integer, where 0 means that the command is not
    // available; without plugins there is nothing to move with.
    EXPECT_EQ(query.GetInt(), 0);
    wxCommandEvent probe(wxEVT_QUERY_RECORD_COUNT);
    // The integer 1 goes in with the request and the answer is read from the extra long: 0 rows
    // over 1 list, plus 1, gives 1.
    probe.SetInt(1);
    panel->GetEventHandler()->ProcessEvent(probe);
    EXPECT_EQ(probe.GetExtraLong(), 1) << "one list of 0 rows";
}

TEST(PositionPanelCountProbe, AverageRowsPlusOne)
{
    // The sum is 15 over 3 lists, which is 5, plus 1 gives 6. An empty list still counts in the
    // divisor.
    EXPECT_EQ(PositionPanel::CountProbe({10, 0, 5}), 6);
    EXPECT_EQ(PositionPanel::CountProbe({0}), 1);
    EXPECT_EQ(PositionPanel::CountProbe({}), 0) << "no list: no division by zero";
}

// ------------------------------------------------------------------------------ commands

std::vector<int> MenuIds(wxMenu* menu)
{
    // Turns a menu into a flat list that can be compared at once: -1 stands for a separator and -2
    // for a submenu, whose own entries are not looked into. Separators are tested first, because
    // their id says nothing.
    std::vector<int> ids;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        ids.push_back(item->IsSeparator() ? -1 : item->IsSubMenu() ? -2 : item->GetId());
    }
    return ids;
}

TEST_F(PositionsFixture, MenuByRunModeAndCommandsOnTheFirstSelectedRow)
{
    // Row 0 is a long option, row 1 a short one of the same instrument, row 2 a long future. The
    // selections below refer to these positions.
    a.positions = {Position("880001", "m2601-C-3000", '2', 2, 1), Position("880001", "m2601-C-3000", '3', 1, 2),
                   Position("880001", "rb2510", '2', 4, 3)};
    a.productClasses = {{"m2601-C-3000", '2'}, {"rb2510", '1'}};
    MakePanel();
    CPositionInfoList* list = panel->GetPositionList();
    ASSERT_EQ(list->GetItemCount(), 3);
    const int sep = -1;
    // The group submenu appears only if the settings have a visible instrument group, so the
    // expectation is derived from the loaded settings and not fixed.
    const bool hasGroups = [] {
        CfgMgr* cfg = CfgMgr::GetInstance();
        for (int i = 0; i < cfg->GetInstrumentGroupCount(); ++i)
            if (cfg->GetInstrumentGroup(i) && cfg->GetInstrumentGroup(i)->IsVisible()) return true;
        return false;
    }();
    // The separator before the submenu is there even when no submenu follows.
    const std::vector<int> tail = hasGroups ? std::vector<int>{sep, 471, 452, 451, sep, -2}
                                            : std::vector<int>{sep, 471, 452, 451, sep};

    PlatformCfg::RunMode = 1;
    // The caller owns the built menu, so each one is held by the pointer and freed when the next
    // replaces it.
    std::unique_ptr<wxMenu> menu(list->BuildContextMenu(true));
    std::vector<int> expected = {463, 468, 472, 467};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(MenuIds(menu.get()), expected);
    menu.reset(list->BuildContextMenu(false));
    EXPECT_EQ(MenuIds(menu.get()), std::vector<int>({463, 468, 472, 467, sep, 471, 452, 451})) << "below the rows";

    PlatformCfg::RunMode = 2;
    // In run mode 2 the entries depend on the first selected row. A long option adds a separator
    // and 473, the exercise entry.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    a.productClasses["m2601-C-3000"] = '2';
    menu.reset(list->BuildContextMenu(true));
    expected = {467, sep, 473};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(MenuIds(menu.get()), expected) << "a long option position";
    // Row 0 has to be deselected, or it would remain the first selected row and the menu would
    // still be that of the long option.
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    menu.reset(list->BuildContextMenu(true));
    expected = {467};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(MenuIds(menu.get()), expected) << "a short option position gets no exercise entry";

    // Quick close with rows 1 and 2 selected: the instrument first, then the first row's position.
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Only hand-overs from the command count; the selections made above may have left some of
    // their own.
    top->handovers.clear();
    list->RunMenuCommand(positionlist::MENU_QUICK_CLOSE);
    ASSERT_EQ(top->handovers.size(), 2u);
    EXPECT_EQ(top->handovers[0].kind, "select");
    EXPECT_EQ(top->handovers[0].name, "m2601-C-3000");
    // The instrument comes with the panel's module id 8128, so the receiver knows which window it
    // is from.
    EXPECT_EQ(top->handovers[0].value, 8128);
    EXPECT_EQ(top->handovers[1].kind, "position");
    EXPECT_EQ(top->handovers[1].value, 3);
    // Direction '3' shows that row 1 was taken and not row 2, which is long.
    EXPECT_EQ(top->handovers[1].direction, '3');

    // Back-hand and lock name the first selected position.
    top->handovers.clear();
    list->RunMenuCommand(positionlist::MENU_BACKHAND);
    list->RunMenuCommand(positionlist::MENU_LOCK);
    ASSERT_EQ(top->handovers.size(), 2u);
    // The text names account, instrument and direction of row 1. Back-hand and lock differ in the
    // value, 1 against 3.
    EXPECT_EQ(top->handovers[0].name, "880001,m2601-C-3000,3,1");
    EXPECT_EQ(top->handovers[0].value, 1);
    EXPECT_EQ(top->handovers[1].value, 3);

    // Exercise runs the dialog only for a long option position.
    std::vector<std::string> exercised;
    // Only the exercise callback is filled, as no other dialog is opened here. TearDown replaces
    // the factory, since this lambda refers to a local vector.
    PositionDialogFactory f;
    f.runExercise = [&](wxWindow*, const PlatformStru_Position& p) { exercised.push_back(p.InstrumentID); };
    SetPositionDialogFactory(f);
    list->RunMenuCommand(positionlist::MENU_EXERCISE);
    EXPECT_TRUE(exercised.empty()) << "the first selected row is short";
    // Both rows are deselected first, so that the long option in row 0 is the only selection.
    list->SetItemState(1, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(2, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    char folder[512];
    ASSERT_TRUE(qm_log::LogFolder(folder, sizeof folder));
    const std::string logPath = std::string(folder) + "PositionInfoList.log";
    // Opening at the end makes the position the file size; a log that does not exist yet counts as
    // 0.
    const auto logSize = [&] { std::ifstream in(logPath, std::ios::binary | std::ios::ate); return in ? static_cast<long>(in.tellg()) : 0L; };
    // The log may hold lines from earlier runs or tests, so only what is written after this mark
    // is searched.
    const long logStart = logSize();
    list->RunMenuCommand(positionlist::MENU_EXERCISE);
    EXPECT_EQ(exercised, std::vector<std::string>({"m2601-C-3000"}));
    {
        // The list's log names the dialog with the full-width colons, at the views' level 2.
        std::ifstream in(logPath, std::ios::binary);
        in.seekg(logStart);
        std::stringstream added;
        added << in.rdbuf();
        EXPECT_NE(added.str().find("CPositionInfoList,02,"), std::string::npos) << added.str();
        EXPECT_NE(added.str().find("COptionExecOrderDialog：：CreateDailog : StrikeFrozen=["), std::string::npos) << added.str();
    }

    // Selection and double click hand the row over with 1 and 2.
    top->handovers.clear();
    list->SelectRow(2);
    list->ActivateRow(2);
    ASSERT_EQ(top->handovers.size(), 2u);
    EXPECT_EQ(top->handovers[0].value, 1);
    EXPECT_EQ(top->handovers[0].name, "rb2510");
    EXPECT_EQ(top->handovers[1].value, 2);
    // In multi-account mode a row whose account has no service hands nothing over.
    PlatformCfg::NetVersion = true;
    // The account becomes one that no service has. The list holds its own rows, so it must be
    // reloaded to see the change, and the hand-overs are cleared after that so only the selection
    // is judged.
    a.positions[2].InvestorID[0] = 'X';
    list->ReloadAll();
    top->handovers.clear();
    list->SelectRow(2);
    EXPECT_TRUE(top->handovers.empty());
}

TEST_F(PositionsFixture, MoveAndSwapDialogsAndAnEmptyList)
{
    struct Move : IPositionMoveDialog {
        // Set by the factory before the dialog is handed out, because InitData writes through it.
        std::vector<std::string>* log;
        bool shown = false;
        void InitData(const PlatformStru_Position& p) override { log->push_back(p.InstrumentID); }
        // Returns at once and leaves the dialog marked as shown, like a modeless window. It is
        // never closed in this test, and the last check depends on that.
        void ShowDialog() override { shown = true; }
        bool IsDialogShown() const override { return shown; }
    };
    std::vector<std::string> moves;
    int made = 0;
    Move* last = nullptr;
    PositionDialogFactory f;
    // The panel takes ownership of the dialog. The counter shows how often it asks for one.
    f.makeMove = [&](wxWindow*) {
        ++made;
        auto m = std::unique_ptr<Move>(new Move);
        m->log = &moves;
        last = m.get();
        return std::unique_ptr<IPositionMoveDialog>(std::move(m));
    };
    SetPositionDialogFactory(f);
    a.plugins = true;
    MakePanel();
    CPositionInfoList* list = panel->GetPositionList();

    // An empty list: commands hand nothing over; move without a row asks to select one.
    for (int id : {positionlist::MENU_QUICK_CLOSE, positionlist::MENU_BACKHAND, positionlist::MENU_LOCK,
                   positionlist::MENU_EXERCISE, positionlist::MENU_STOP_PROFIT_LOSS})
        list->RunMenuCommand(id);
    EXPECT_TRUE(top->handovers.empty());
    wxCommandEvent move(wxEVT_BUTTON, PositionPanel::ID_MOVE);
    panel->GetEventHandler()->ProcessEvent(move);
    // Exactly one box: the five commands before it stayed silent and only the move button asked
    // for a selection.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::make_pair(std::string("SELECT_NOTHING"), std::string("SELECT_TITLE")));

    a.positions = {Position("880001", "rb2510", '2', 2, 1), Position("880001", "cu2601", '3', 1, 2)};
    list->ReloadAll();
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxCommandEvent query(wxEVT_QUERY_POSITION_COMMAND, PositionPanel::ID_MOVE);
    panel->GetEventHandler()->ProcessEvent(query);
    // With a row selected and no dialog open the move command is available.
    EXPECT_EQ(query.GetInt(), 1);
    panel->GetEventHandler()->ProcessEvent(move);
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The second click comes with another row selected. The dialog made by the first click is
    // given the new position, so two positions are logged but only one dialog was created.
    panel->GetEventHandler()->ProcessEvent(move);
    EXPECT_EQ(made, 1) << "one dialog, reused";
    EXPECT_EQ(moves.size(), 2u);
    wxCommandEvent again(wxEVT_QUERY_POSITION_COMMAND, PositionPanel::ID_SWAP);
    panel->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(again.GetInt(), 0) << "the move dialog is on screen";
}

TEST_F(PositionsFixture, DetailAndCombinationMenusStatisticsAndRowColours)
{
    MakePanel();
    CPositionDetailInfoList* details = panel->GetDetailList();
    std::unique_ptr<wxMenu> menu(details->BuildContextMenu(false));
    // The detail menu has an entry of its own, 480, behind a separator, and orders 451 and 452
    // differently from the combination menu.
    EXPECT_EQ(MenuIds(menu.get()), std::vector<int>({471, 451, 452, -1, 480}));
    menu.reset(panel->GetCombList()->BuildContextMenu(false));
    EXPECT_EQ(MenuIds(menu.get()), std::vector<int>({471, 452, 451}));
    menu.reset(panel->GetCombList()->BuildContextMenu(true));
    // Index 3 is the place right after the three common entries, so this fails if anything is put
    // before the separator.
    EXPECT_EQ(MenuIds(menu.get())[3], -1) << "a row request adds a separator at once";

    // The text is cut to 462 bytes before the count is added: 500 letters leave 462 and then the
    // 0.
    EXPECT_EQ(positionlist::StatisticsText(std::string(500, 'x'), 0), std::string(462, 'x') + "0");
    // A double-byte character across the limit is left out whole.
    const std::string wide = std::string(461, 'x') + "\xd6\xd0" + "yy";
    // The two-byte character would fill bytes 462 and 463, one too many, so the cut falls back to
    // 461 and the count follows directly.
    EXPECT_EQ(positionlist::StatisticsText(wide, 3), std::string(461, 'x') + "3");
    // One letter less and the character ends exactly at byte 462, so it stays and only the y is
    // dropped.
    EXPECT_EQ(positionlist::StatisticsText(std::string(460, 'x') + "\xd6\xd0" + "y", 3),
              std::string(460, 'x') + "\xd6\xd0" + "3");
    // Static, because the lambda captures nothing and can still write to it.
    static wxString shown;
    CPositionDetailInfoList::SetMessageFn([](const wxString& text, const wxString&) { shown = text; });
    // The list is empty, so the statistics must end with a count of 0.
    details->RunMenuCommand(positionlist::MENU_STATISTICS);
    CPositionDetailInfoList::SetMessageFn(nullptr);
    EXPECT_TRUE(shown.EndsWith("0")) << shown;

    // The combination list swaps the two row colours of the settings.
    ListAppearance* look = CfgMgr::GetInstance()->GetListCfg(8109);
    ASSERT_NE(look, nullptr);
    // Odd rows take the colour set for even lines and the reverse. The detail list is checked last
    // as the contrast: its odd rows keep the odd colour.
    EXPECT_EQ(panel->GetCombList()->GetMainWindow()->m_oddColour, ColourFromCfg(look->EvenLineBgColor));
    EXPECT_EQ(panel->GetCombList()->GetMainWindow()->m_evenColour, ColourFromCfg(look->OddLineBgColor));
    EXPECT_EQ(details->GetMainWindow()->m_oddColour, ColourFromCfg(CfgMgr::GetInstance()->GetListCfg(8105)->OddLineBgColor));
}

} // namespace
