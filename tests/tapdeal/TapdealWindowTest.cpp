// The one-click window in process, the terminal played by a link double: what it shows, what
// its clicks send, its host messages and timers, and the cancel dialogs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/renderer.h>
#include <wx/uiaction.h>

#include "platform/desktop/PeerWindows.h"
#include "shared/RecordFill.h"
#include "tapdeal/CancelDialogs.h"
#include "tapdeal/ConditionalOrders.h"
#include "tapdeal/InstrumentPicker.h"
#include "tapdeal/MainFrame.h"
#include "tapdeal/TapdealBoxes.h"
#include "tapdeal/TapdealDialog.h"
#include "tapdeal/TapdealState.h"
#include "tests/tapdeal/FakeLink.h"
#include "tests/tapdeal/IdSlots.h"
#include "strikegrid/grid/GridCell.h"
#include "tests/widgets/WxTestSupport.h"

using namespace tapdeal;

namespace {

template <typename T>
std::string Bytes(const T& t) {
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

PlatformStru_DepthMarketData Quote(const char* id, double last, int volume = 100) {
    PlatformStru_DepthMarketData q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "%s", id);
    q.LastPrice = last;
    q.PreSettlementPrice = 3700;
    q.OpenPrice = 3705;
    q.Volume = volume;
    q.UpperLimitPrice = 4000;
    q.LowerLimitPrice = 3400;
    double* bids[5] = {&q.BidPrice1, &q.BidPrice2, &q.BidPrice3, &q.BidPrice4, &q.BidPrice5};
    double* asks[5] = {&q.AskPrice1, &q.AskPrice2, &q.AskPrice3, &q.AskPrice4, &q.AskPrice5};
    int* bidVols[5] = {&q.BidVolume1, &q.BidVolume2, &q.BidVolume3, &q.BidVolume4, &q.BidVolume5};
    int* askVols[5] = {&q.AskVolume1, &q.AskVolume2, &q.AskVolume3, &q.AskVolume4, &q.AskVolume5};
    for (int i = 0; i < 5; ++i) {
        *bids[i] = last - 1 - i;
        *asks[i] = last + 1 + i;
        *bidVols[i] = 10 + i;
        *askVols[i] = 20 + i;
    }
    return q;
}

PlatformStru_Position Position(char direction, int today, int earlier) {
    PlatformStru_Position p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    std::snprintf(p.InstrumentID, sizeof p.InstrumentID, "rb2510");
    p.PosiDirection = direction;
    p.CanCloseTodayVolume = today;
    p.CanCloseYdVolume = earlier;
    p.Position = today + earlier;
    p.AveragePositionPrice = 3720;
    return p;
}

bool NoKeys(int) { return false; }
bool ShiftKey(int key) { return key == WXK_SHIFT; }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wxtest::HaveDisplay());
        ResetStateForTest();
        ResetConditionalOrdersForTest();
        ProcessClickSettings() = OrderClickSettings();
        SetLink(&link);
        SetModifierReaderForTest(NoKeys);
        SetBoxHookForTest([this](const wxString& text, const wxString& caption, long) {
            boxes.push_back((caption + ": " + text).utf8_str().data());
            return wxID_OK;
        });
        frame = new CMainFrame();
        ASSERT_TRUE(frame->OnCreate(false));
        State().instrumentIds = {"rb2510", "cu2105"};
    }
    void TearDown() override {
        CloseAllWindows();
        if (MainFrame()) frame->Destroy();
        wxtest::WaitFor([] { return false; }, 50);
        SetLink(nullptr);
        SetBoxHookForTest(nullptr);
        SetModifierReaderForTest(nullptr);
    }
    // A window of rb2510 with its account, instrument (tick 1), quote at 3712 and a short
    // position of 2 today and 3 earlier.
    CTapdealDialog* Ready() {
        OpenInstrumentWindow("rb2510");
        if (State().windows.size() != 1) return nullptr;
        CTapdealDialog* w = *State().windows.begin();
        w->SetSize(700, 900);
        w->LayoutForClientSize();
        w->OnApiMessage(PLUSIN_CMD_RSP_ACCOUNT_ID, 13, "880001\0\0\0\0\0\0", 0, 0);
        w->OnApiMessage(PLUSIN_CMD_RSP_ACCOUNT_ID2, 13, "880001\0\0\0\0\0\0", 0, 0);
        PlatformStru_InstrumentInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        std::snprintf(info.InstrumentID, sizeof info.InstrumentID, "rb2510");
        info.PriceTick = 1;
        info.VolumeMultiple = 10;
        Reply(w, PLUSIN_CMD_RSP_INSTRUMENT_INFO, Bytes(info));
        const PlatformStru_Position pos[1] = {Position('3', 2, 3)};
        Reply(w, PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT, std::string(reinterpret_cast<const char*>(pos), sizeof pos));
        Reply(w, PLUSIN_CMD_RSP_QUOTE, Bytes(Quote("rb2510", 3712)));
        PlatformStru_TradingAccountInfo a;
        std::memset(static_cast<void*>(&a), 0, sizeof a);
        a.DynamicProfit = 1234567;
        a.Available = 1000000;
        a.CloseProfit = 100;
        a.PositionProfit = -100;
        Reply(w, PLUSIN_CMD_RSP_TRADING_ACCOUNT, Bytes(a));
        return w;
    }
    void Reply(CTapdealDialog* w, int command, const std::string& payload, int status = 0, int requestId = 0) {
        w->OnApiMessage(command, static_cast<int>(payload.size()), payload.data(), status, requestId);
    }
    // The ladder's data row of a price.
    int RowOf(CTapdealDialog* w, double price) { return RowOfPrice(w->m_layout, price) + kLadderFixedRows; }
    std::string Cell(CGridCtrl* g, int row, int col) { return g->GetCellText(row, col).utf8_str().data(); }
    FakeLink link;
    std::vector<std::string> boxes;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(WindowTest, ShowsAccountPositionsAndTheLadderInBothStyles) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    CGridCtrl* g = w->m_gridLadder;
    ASSERT_GT(w->m_layout.rows, 11);
    const int r = RowOf(w, 3712);
    EXPECT_EQ(w->m_layout.centre + kLadderFixedRows, r);
    EXPECT_EQ("@3712 ", Cell(g, r, 4));
    EXPECT_EQ("3713", Cell(g, r - 1, 4));
    // Five bid and ask levels; the totals row.
    EXPECT_EQ("10", Cell(g, RowOf(w, 3711), 3));
    EXPECT_EQ("14", Cell(g, RowOf(w, 3707), 3));
    EXPECT_EQ("20", Cell(g, RowOf(w, 3713), 5));
    EXPECT_EQ("", Cell(g, RowOf(w, 3713), 3));
    EXPECT_EQ("60", Cell(g, 1, 3));
    EXPECT_EQ("110", Cell(g, 1, 5));
    EXPECT_EQ("0", Cell(g, 1, 0));
    // Prices above the reference red, at or below it green.
    EXPECT_EQ(0x0000FFu, g->GetCell(RowOf(w, 3701), 4)->GetTextColor());
    EXPECT_EQ(0x00FF00u, g->GetCell(RowOf(w, 3700), 4)->GetTextColor());
    // The account and the position.
    EXPECT_EQ("1,234,567.00", Cell(w->m_gridAccount, 1, 0));
    EXPECT_EQ("0.00", Cell(w->m_gridAccount, 1, 3));
    EXPECT_EQ(0x000000u, w->m_gridAccount->GetCell(1, 3)->GetTextColor());
    ASSERT_EQ(2, w->m_gridPositions->GetRowCount());
    EXPECT_EQ("  卖", Cell(w->m_gridPositions, 1, 1));
    EXPECT_EQ("5", Cell(w->m_gridPositions, 1, 2));
    // The position profit follows the quote pushes: short 5 at 3720, last 3712, 10 a point.
    Reply(w, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, Bytes(Quote("rb2510", 3712)));
    EXPECT_EQ("400.00", Cell(w->m_gridPositions, 1, 6));
    // Every new window is dark.
    EXPECT_EQ(2, w->m_nColorStyle);
    EXPECT_EQ(2, State().colorStyle);
    w->Show();
    wxtest::Settle(w);
    wxtest::SaveScreenshot(w, "TapdealWindow_Dark");
    // The terminal's colour mode 0: the light style.
    int32_t mode = 0;
    Reply(w, PLUSIN_CMD_PUSH_COLOR_MODE, Bytes(mode));
    EXPECT_EQ(1, w->m_nColorStyle);
    EXPECT_EQ(0xE2FBD5u, g->GetCell(RowOf(w, 3713), 5)->GetBackColor());
    wxtest::Settle(w);
    wxtest::SaveScreenshot(w, "TapdealWindow_Light");
}

TEST_F(WindowTest, ArmedClicksSendOrdersAndConditionalOrders) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    const int row = RowOf(w, 3712);
    link.Clear();
    // Disarmed: nothing.
    w->OnLadderClick(row, 3);
    EXPECT_TRUE(link.Orders().empty());
    w->OnArmButton();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("一键下单 提示: 一键下单功能已激活"));
    w->m_editQuantity->SetValue("7");
    w->OnLadderClick(row, 3);
    const std::vector<PlatformStru_InputOrder> orders = link.Orders();
    ASSERT_EQ(3u, orders.size());
    const char* flags[3] = {"3", "1", "0"};
    const int volumes[3] = {2, 3, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(flags[i], orders[i].CombOffsetFlag) << i;
        EXPECT_EQ(volumes[i], orders[i].VolumeTotalOriginal) << i;
        EXPECT_EQ('0', orders[i].Direction);
        EXPECT_EQ(3712, orders[i].LimitPrice);
        EXPECT_EQ('2', orders[i].OrderPriceType);
        EXPECT_STREQ("rb2510", orders[i].InstrumentID);
        EXPECT_STREQ("880001", orders[i].OrderEntryData + 1);
    }
    // Columns without a left-click action, two modifiers, bad quantities.
    link.Clear();
    for (int c : {0, 2, 4, 6, 8}) w->OnLadderClick(row, c);
    w->OnLadderClickWith(row, 3, true, true, false);
    EXPECT_TRUE(link.sent.empty());
    // A bad quantity shows its box on every column, also where a click sends nothing; two
    // modifiers ignore the click before the quantity is read.
    for (const char* q : {"0", "", "10000"})
        for (int c : {5, 0, 1, 2, 4, 6, 8}) {
            boxes.clear();
            w->m_editQuantity->SetValue(q);
            w->OnLadderClick(row, c);
            EXPECT_EQ((std::vector<std::string>{"错误提示: 鼠标左键手数错误(需>0,<=9999)"}), boxes)
                << "quantity '" << q << "' column " << c;
        }
    boxes.clear();
    w->OnLadderClickWith(row, 4, true, true, false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(link.sent.empty());
    const ConditionalOrders* filed = ConditionalOrdersOf("rb2510");
    EXPECT_TRUE(!filed || filed->empty());
    // Shift with the default settings: a close of everything, selling.
    w->m_editQuantity->SetValue("4");
    SetModifierReaderForTest(ShiftKey);
    w->OnLadderClick(row - 1, 5);
    ASSERT_EQ(1u, link.Orders().size());
    EXPECT_STREQ("1", link.Orders()[0].CombOffsetFlag);
    EXPECT_EQ('1', link.Orders()[0].Direction);
    EXPECT_EQ(3713, link.Orders()[0].LimitPrice);
    SetModifierReaderForTest(NoKeys);
    // A conditional buy on column 1 at 3710: filed, shown, and sent when the quote gets there.
    link.Clear();
    w->m_editQuantity->SetValue("1");
    w->OnLadderClick(RowOf(w, 3710), 1);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ("1", Cell(w->m_gridLadder, RowOf(w, 3710), 1));
    EXPECT_EQ("1", Cell(w->m_gridLadder, 1, 1));
    const std::string q = Bytes(Quote("rb2510", 3710, 120));
    frame->OnApiMsgArrive(0, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, q.data(), static_cast<int>(q.size()), 0);
    ASSERT_EQ(1u, link.Orders().size());
    EXPECT_EQ(3710, link.Orders()[0].LimitPrice);
    // A plain click on a conditional column opens, although a short position could be closed.
    EXPECT_STREQ("0", link.Orders()[0].CombOffsetFlag);
    EXPECT_EQ("", Cell(w->m_gridLadder, RowOf(w, 3710), 1));
    // The price header toggles the lock and its image.
    EXPECT_EQ(0, w->m_bLocked);
    w->OnLadderClick(1, 4);
    EXPECT_EQ(1, w->m_bLocked);
    EXPECT_EQ(3, w->m_gridLadder->GetCell(1, 4)->GetImage());  // dark and locked
    w->OnLadderClick(1, 3);
    EXPECT_EQ(1, w->m_bLocked);
    // A second window arms without a warning.
    boxes.clear();
    OpenInstrumentWindow("cu2105");
    ASSERT_EQ(2u, State().windows.size());
    for (CTapdealDialog* other : State().windows)
        if (other != w) other->OnArmButton();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowTest, RightClicksCancelOncePerMark) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    w->OnArmButton();
    // A pending buy of 3 at 3710, answered for one of the window's pending requests.
    ASSERT_FALSE(w->m_mapPendingRequests.empty());
    int requestId = 0;
    for (const auto& p : w->m_mapPendingRequests)
        if (p.second == "3710") requestId = p.first;
    ASSERT_NE(0, requestId);
    PluginDirectionPriceRequest req = MakePriceRequest("880001", "880001", "rb2510", '0', 3710);
    std::string reply = Bytes(req);
    int32_t sum = 3;
    reply += std::string(reinterpret_cast<const char*>(&sum), 4) + std::string(4, '\0');
    Reply(w, PLUSIN_CMD_RSP_WAIT_VOLUME, reply, 0, requestId);
    const int row = RowOf(w, 3710);
    EXPECT_EQ("3", Cell(w->m_gridLadder, row, 2));
    link.Clear();
    w->OnLadderRightClick(row, 2);
    w->OnLadderRightClick(row, 2);
    ASSERT_EQ(1u, link.sent.size());
    EXPECT_EQ(PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION, link.sent[0].command);
    PluginDirectionPriceRequest sent;
    std::memcpy(&sent, link.sent[0].payload.data(), sizeof sent);
    EXPECT_EQ('0', sent.Direction);
    EXPECT_EQ(3710, sent.Price);
    // The sell side has nothing pending there: nothing.
    w->OnLadderRightClick(row, 6);
    EXPECT_EQ(1u, link.sent.size());
    // A reply with sum 0 removes the mark.
    EXPECT_EQ(1u, w->m_mapCancelMarks.count("3710"));
    sum = 0;
    reply = Bytes(req) + std::string(reinterpret_cast<const char*>(&sum), 4) + std::string(4, '\0');
    Reply(w, PLUSIN_CMD_RSP_WAIT_VOLUME, reply, 0, 99999);
    EXPECT_EQ(0u, w->m_mapCancelMarks.count("3710"));
    // Disarmed, the order commands refuse and the conditional ones work.
    w->OnArmButton();
    boxes.clear();
    w->OnCancelAllOrders();
    w->OnBatchCancelOrders();
    EXPECT_EQ((std::vector<std::string>{"错误: 当前状态禁止撤单", "错误: 当前状态禁止撤单"}), boxes);
    ConditionalOrder c{};
    std::snprintf(c.instrument, sizeof c.instrument, "rb2510");
    c.triggerPrice = 3600;
    c.volume = 2;
    c.buy = 1;
    AddConditionalOrder(c);
    w->OnCancelAllConditional();
    EXPECT_TRUE(ConditionalOrdersOf("rb2510")->empty());
}

TEST_F(WindowTest, HostMessages) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    // A push of another instrument never arrives; a later push of ours sets the current volume.
    const std::string other = Bytes(Quote("cu2105", 70000, 5));
    frame->OnApiMsgArrive(0, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, other.data(), static_cast<int>(other.size()), 0);
    EXPECT_EQ(3712, w->m_lastQuote.LastPrice);
    EXPECT_EQ(-1, w->m_nCurrentVolume);
    Reply(w, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, Bytes(Quote("rb2510", 3713, 130)));
    EXPECT_EQ(30, w->m_nCurrentVolume);
    EXPECT_EQ("@3713 30", Cell(w->m_gridLadder, RowOf(w, 3713), 4));
    // Three positions keep two; an account record of the wrong size changes nothing.
    const PlatformStru_Position three[3] = {Position('2', 1, 1), Position('3', 1, 1), Position('2', 5, 5)};
    Reply(w, PLUSIN_CMD_RSP_POSITIONS_OF_INSTRUMENT, std::string(reinterpret_cast<const char*>(three), sizeof three));
    EXPECT_EQ(2, w->m_nPositions);
    EXPECT_EQ(3, w->m_gridPositions->GetRowCount());
    PlatformStru_TradingAccountInfo a;
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    Reply(w, PLUSIN_CMD_RSP_TRADING_ACCOUNT, Bytes(a).substr(1));
    Reply(w, PLUSIN_CMD_RSP_TRADING_ACCOUNT, Bytes(a), 999);
    EXPECT_EQ("1,234,567.00", Cell(w->m_gridAccount, 1, 0));
    // Funds the terminal cannot work out yet carry the "no value" mark: shown as "-".
    a.DynamicProfit = 1000;
    a.Available = UNSET_DOUBLE;
    a.PositionProfit = UNSET_DOUBLE;
    a.CloseProfit = 20;
    Reply(w, PLUSIN_CMD_RSP_TRADING_ACCOUNT, Bytes(a));
    EXPECT_EQ("1,000.00", Cell(w->m_gridAccount, 1, 0));
    EXPECT_EQ("-", Cell(w->m_gridAccount, 1, 1));
    EXPECT_EQ("0.00", Cell(w->m_gridAccount, 1, 2));
    EXPECT_EQ("-", Cell(w->m_gridAccount, 1, 3));
    // Trades: keyed by the instrument's tick, shown in the traded columns and the totals.
    PlatformStru_TradeInfo t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    std::snprintf(t.InstrumentID, sizeof t.InstrumentID, "rb2510");
    t.Direction = '1';
    t.Price = 3714;
    t.Volume = 4;
    Reply(w, PLUSIN_CMD_PUSH_TRADE, Bytes(t));
    EXPECT_EQ("4", Cell(w->m_gridLadder, RowOf(w, 3714), 8));
    EXPECT_EQ("4", Cell(w->m_gridLadder, 1, 8));
    // The settings replies.
    Reply(w, PLUSIN_CMD_RSP_SETTING_FLAG1, std::string(1, '\0'));
    EXPECT_FALSE(w->m_bShowInstrumentList);
    Reply(w, PLUSIN_CMD_RSP_SETTING_FLAG2, std::string(2, '\0'));
    EXPECT_TRUE(w->m_bShowQuantityList);
    // A typed unknown id starts no time-out; a typed known one does, and warns once.
    link.Clear();
    w->m_editInstrument->SetValue("zz9999");
    EXPECT_FALSE(w->m_quoteTimer.IsRunning());
    EXPECT_EQ("一键下单 -- zz9999", std::string(w->GetTitle().utf8_str()));
    EXPECT_EQ((std::vector<int>{PLUSIN_CMD_QRY_INSTRUMENT_INFO, PLUSIN_CMD_SUBSCRIBE_QUOTE, PLUSIN_CMD_QRY_QUOTE,
                                PLUSIN_CMD_UNSUBSCRIBE_QUOTE}),
              link.Commands());
    w->m_editInstrument->SetValue("cu2105");
    EXPECT_TRUE(w->m_quoteTimer.IsRunning());
    // The same instrument again keeps its subscription.
    link.Clear();
    w->OnInstrumentChanged();
    const std::vector<int> again = link.Commands();
    EXPECT_EQ(1, std::count(again.begin(), again.end(), PLUSIN_CMD_SUBSCRIBE_QUOTE));
    EXPECT_EQ(0, std::count(again.begin(), again.end(), PLUSIN_CMD_UNSUBSCRIBE_QUOTE));
    boxes.clear();
    w->OnQuoteTimeout();
    EXPECT_EQ((std::vector<std::string>{"警告: 行情初始化超时，请手动刷新价格"}), boxes);
    EXPECT_FALSE(w->m_quoteTimer.IsRunning());
    // A binding by the frame starts none and sends no unsubscription.
    link.Clear();
    BindWindowToInstrument(w, "rb2510");
    EXPECT_FALSE(w->m_quoteTimer.IsRunning());
    EXPECT_EQ((std::vector<int>{PLUSIN_CMD_QRY_INSTRUMENT_INFO, PLUSIN_CMD_SUBSCRIBE_QUOTE, PLUSIN_CMD_QRY_QUOTE}),
              link.Commands());
}

namespace {

PlatformStru_OrderInfo Order(int id, char priceType, double price, char direction) {
    PlatformStru_OrderInfo o;
    std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "rb2510");
    std::snprintf(o.OrderSysID, sizeof o.OrderSysID, "  %6d", 1000 + id);
    o.RecordID = id;
    o.OrderPriceType = priceType;
    o.LimitPrice = price;
    o.Direction = direction;
    o.CombOffsetFlag[0] = '0';
    o.VolumeTotal = id;
    o.OrderStatus = '3';
    return o;
}

} // namespace

TEST_F(WindowTest, CancelDialogs) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    struct Case {
        int orders, rows, priceWidth;
    };
    for (const Case& c : {Case{3, 5, 74}, Case{12, 10, 54}}) {
        CCancelConfirmDialog dlg(w);
        for (int i = 1; i <= c.orders; ++i) dlg.m_mapOfferedOrders[i] = Order(i, i == 2 ? '1' : '2', 3700 + i, i % 2 ? '0' : '1');
        dlg.m_dPriceTick = 1;
        dlg.m_sender = w;
        dlg.OnInitDialog();
        EXPECT_EQ(c.rows, dlg.VisibleRows());
        EXPECT_EQ(c.priceWidth, dlg.ColumnWidth(6));
        EXPECT_EQ(static_cast<size_t>(c.orders), dlg.CheckedIds().size());
        if (c.orders == 3) {
            dlg.Show();
            wxtest::Settle(&dlg);
            wxtest::SaveScreenshot(&dlg, "TapdealWindow_BatchCancel");
            // Only column 4 is coloured: red for a buy, green for a sell; the rest is black.
            CCancelList* list = dlg.m_list;
            ASSERT_NE(nullptr, list->RowsWindow());
            const wxImage rows = wxtest::Grab(list);  // cell rectangles are in the list's coordinates
            ASSERT_TRUE(rows.IsOk());
            for (long r = 0; r < list->GetItemCount(); ++r) {
                const bool buy = list->GetItemText(r, 4).CmpNoCase(wxString::FromUTF8("买  ")) == 0;
                for (int c = 1; c < list->GetColumnCount(); ++c) {
                    wxRect cell;
                    ASSERT_TRUE(list->GetSubItemRect(r, c, cell));
                    int red = 0, green = 0;
                    for (int y = std::max(cell.y, 0); y < std::min(cell.GetBottom(), rows.GetHeight()); ++y)
                        for (int x = std::max(cell.x, 0); x < std::min(cell.GetRight(), rows.GetWidth()); ++x) {
                            const int R = rows.GetRed(x, y), G = rows.GetGreen(x, y), B = rows.GetBlue(x, y);
                            red += R > 180 && G < 90 && B < 90;
                            green += G > 90 && R < 60 && B < 60;
                        }
                    SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
                    EXPECT_EQ(c == 4 && buy, red > 0);
                    EXPECT_EQ(c == 4 && !buy, green > 0);
                }
            }
            // A click on the check box drawn in the first row toggles that row.
            const bool was = list->IsItemChecked(0);
            wxRect first;
            ASSERT_TRUE(list->GetSubItemRect(0, 0, first));
            const wxSize box = wxRendererNative::Get().GetCheckBoxSize(list->RowsWindow());
            wxUIActionSimulator sim;
            sim.MouseMove(list->ClientToScreen(wxPoint(first.x + 5 + box.x / 2, first.y + first.height / 2)));
            sim.MouseClick();
            EXPECT_TRUE(wxtest::WaitFor([&] { return list->IsItemChecked(0) != was; }));
        }
    }
    // Sorting: the price header ascending, then descending; another header descending; remembered.
    CCancelConfirmDialog::Remembered() = CCancelConfirmDialog::SortMemory();
    CCancelConfirmDialog dlg(w);
    for (int i = 1; i <= 3; ++i) dlg.m_mapOfferedOrders[i] = Order(i, i == 2 ? '1' : '2', 3700 + i, '0');
    dlg.m_dPriceTick = 1;
    dlg.OnInitDialog();
    auto column = [&](int col) {
        std::vector<std::string> v;
        for (long i = 0; i < dlg.m_list->GetItemCount(); ++i) v.push_back(dlg.m_list->GetItemText(i, col).utf8_str().data());
        return v;
    };
    EXPECT_EQ((std::vector<std::string>{"市价", "3703", "3701"}), column(6));  // first sort: descending
    dlg.SortOrderList(6, true);
    EXPECT_EQ((std::vector<std::string>{"3701", "3703", "市价"}), column(6));
    wxListItem head;
    head.SetMask(wxLIST_MASK_TEXT);
    dlg.m_list->GetColumn(6, head);
    EXPECT_EQ("↑价格", std::string(head.GetText().utf8_str()));
    dlg.SortOrderList(6, true);
    EXPECT_EQ((std::vector<std::string>{"市价", "3703", "3701"}), column(6));
    dlg.SortOrderList(5, true);
    EXPECT_EQ((std::vector<std::string>{"3", "2", "1"}), column(5));
    CCancelConfirmDialog again(w);
    for (int i = 1; i <= 3; ++i) again.m_mapOfferedOrders[i] = Order(i, '2', 3700 + i, '0');
    again.OnInitDialog();
    EXPECT_EQ("3", std::string(again.m_list->GetItemText(0, 5).utf8_str()));
    // A row's text clicked twice toggles once; another row between makes it toggle again.
    again.OnRowClick(0, 2);
    again.OnRowClick(0, 2);
    EXPECT_EQ(2u, again.CheckedIds().size());
    again.OnRowClick(1, 2);
    again.OnRowClick(0, 2);
    EXPECT_EQ(2u, again.CheckedIds().size());
    // OK with nothing checked sends nothing; with one checked, its cancel.
    link.Clear();
    again.CheckAll(false);
    again.OnOK();
    EXPECT_TRUE(link.sent.empty());
    again.m_list->CheckItem(0, true);
    again.m_sender = w;
    again.OnOK();
    ASSERT_EQ(1u, link.sent.size());
    EXPECT_EQ(PLUSIN_CMD_ORDER_ACTION, link.sent[0].command);
    EXPECT_EQ(208u, link.sent[0].payload.size());
    EXPECT_EQ(w, FindRequestWindow(link.sent[0].requestId));
    // Conditional orders: market shown as such; one triggered meanwhile is simply not found.
    ConditionalOrder a{}, b{};
    std::snprintf(a.instrument, sizeof a.instrument, "rb2510");
    b = a;
    a.priceType = 0;
    a.triggerPrice = 3600;
    a.buy = 1;
    b.priceType = 1;
    b.triggerPrice = 3800;
    AddConditionalOrder(a);
    AddConditionalOrder(b);
    CCancelCondConfimDialog cond(nullptr);
    cond.m_mapOfferedConditional = *ConditionalOrdersOf("rb2510");
    cond.m_dPriceTick = 1;
    cond.OnInitDialog();
    bool market = false;
    for (long i = 0; i < cond.m_list->GetItemCount(); ++i) market = market || cond.m_list->GetItemText(i, 6) == wxString::FromUTF8("市价");
    EXPECT_TRUE(market);
    RemoveConditionalOrder("rb2510", a.id);
    cond.OnOK();
    EXPECT_TRUE(ConditionalOrdersOf("rb2510")->empty());
}

TEST_F(WindowTest, PopUpsUnderTheEditsAndEscapeCloses) {
    State().productText = "\xCD\xAD,cu,CU,1\r\n\xC2\xDD\xCE\xC6\xB8\xD6,rb,RB,1\r\n";  // 铜, 螺纹钢
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    // The picker was built with the window: build it again from the product text now present.
    w->m_pInstrumentList->OnInitDialog();
    w->Show();
    w->Raise();
    wxtest::Settle(w);
    wxUIActionSimulator sim;
    // The pop-up timer held while the pointer travels from an edit to its pop-up.
    w->m_popupTimer.Stop();
    // A press in the quantity edit: the quick quantities below it.
    sim.MouseMove(w->m_editQuantity->GetScreenRect().GetPosition() + wxPoint(5, 5));
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return w->m_pQtyList->IsShown(); }));
    EXPECT_EQ(w->m_editQuantity->GetScreenRect().GetBottom() + 1, w->m_pQtyList->GetScreenPosition().y);
    wxtest::Settle(w->m_pQtyList);
    // Its "5" button writes 5 into the edit.
    sim.MouseMove(w->m_pQtyList->m_buttons[4]->GetScreenRect().GetPosition() + wxPoint(10, 10));
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return !w->m_pQtyList->IsShown(); }));
    EXPECT_EQ("5", w->m_editQuantity->GetValue());
    // A press in the instrument edit: the product buttons; a product lists its instruments.
    sim.MouseMove(w->m_editInstrument->GetScreenRect().GetPosition() + wxPoint(5, 5));
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return w->m_pInstrumentList->IsShown(); }));
    ASSERT_EQ(2u, w->m_pInstrumentList->m_apButtons.size());
    wxtest::Settle(w);
    wxtest::SaveScreenshot(w->m_pInstrumentList, "TapdealWindow_InstrumentPicker");
    // Moving away hides the pop-up at the next tick of the pop-up timer.
    w->m_popupTimer.Start(50);
    sim.MouseMove(w->GetScreenRect().GetPosition() + wxPoint(300, 600));
    EXPECT_TRUE(wxtest::WaitFor([&] { return !w->m_pInstrumentList->IsShown(); }));
    // Escape closes the window: the unsubscription goes out and the frame forgets it.
    link.Clear();
    w->SetFocus();
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(wxtest::WaitFor([] { return State().windows.empty(); }));
    const std::vector<int> sent = link.Commands();
    EXPECT_EQ(1, std::count(sent.begin(), sent.end(), PLUSIN_CMD_UNSUBSCRIBE_QUOTE));
}

// A trade that arrives before the first quote is keyed by the instrument's tick, so it meets its
// row once the ladder is laid out (the ladder's own step is 0 until then).
TEST_F(WindowTest, TradeBeforeTheFirstQuoteMeetsItsRow) {
    OpenInstrumentWindow("rb2510");
    ASSERT_EQ(1u, State().windows.size());
    CTapdealDialog* w = *State().windows.begin();
    w->SetSize(700, 900);
    w->LayoutForClientSize();
    PlatformStru_InstrumentInfo info;
    std::memset(static_cast<void*>(&info), 0, sizeof info);
    std::snprintf(info.InstrumentID, sizeof info.InstrumentID, "rb2510");
    info.PriceTick = 0.5;
    info.VolumeMultiple = 10;
    Reply(w, PLUSIN_CMD_RSP_INSTRUMENT_INFO, Bytes(info));
    PlatformStru_TradeInfo t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    std::snprintf(t.InstrumentID, sizeof t.InstrumentID, "rb2510");
    t.Direction = '0';
    t.Price = 3711.5;
    t.Volume = 6;
    Reply(w, PLUSIN_CMD_PUSH_TRADE, Bytes(t));
    EXPECT_EQ(0, w->m_layout.step);
    Reply(w, PLUSIN_CMD_RSP_QUOTE, Bytes(Quote("rb2510", 3712)));
    EXPECT_EQ(0.5, w->m_layout.step);
    EXPECT_EQ("6", Cell(w->m_gridLadder, RowOf(w, 3711.5), 0));
    EXPECT_EQ("3711.5", Cell(w->m_gridLadder, RowOf(w, 3711.5), 4));
    // A tick of 0 gives no rows, and a click there sends nothing.
    info.PriceTick = 0;
    Reply(w, PLUSIN_CMD_RSP_INSTRUMENT_INFO, Bytes(info));
    Reply(w, PLUSIN_CMD_RSP_QUOTE, Bytes(Quote("rb2510", 3712)));
    EXPECT_EQ(0, w->m_layout.rows);
    w->OnArmButton();
    link.Clear();
    w->OnLadderClick(5, 3);
    EXPECT_TRUE(link.Orders().empty());
}

namespace {

// The trade-brief answer for an instrument: the query text, then the briefs.
std::string Briefs(const char* instrument, const std::vector<std::pair<char, std::pair<double, int>>>& trades) {
    std::string out(32, '\0');
    std::memcpy(&out[0], instrument, std::strlen(instrument));
    for (const auto& t : trades) {
        TradeBrief b;
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        std::snprintf(b.InstrumentID, sizeof b.InstrumentID, "%s", instrument);
        b.Direction = t.first;
        b.Price = t.second.first;
        b.Volume = t.second.second;
        out += Bytes(b);
    }
    return out;
}

size_t CountSent(const FakeLink& link, int command) {
    const std::vector<int> sent = link.Commands();
    return static_cast<size_t>(std::count(sent.begin(), sent.end(), command));
}

} // namespace

// The terminal's pushes after it asked the account's figures again (as at a new trading day's
// login) bring the window the new funds, positions, working volumes and trades; the trade answer
// replaces what the traded columns added up.
TEST_F(WindowTest, ReadyPushesAskTheNewDaysFiguresAndTheTradesReplaceTheColumns) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    // The old day's trades in the columns.
    Reply(w, PLUSIN_CMD_RSP_TRADE_BRIEFS, Briefs("rb2510", {{'0', {3710, 2}}, {'1', {3714, 4}}}));
    EXPECT_EQ("2", Cell(w->m_gridLadder, RowOf(w, 3710), 0));
    EXPECT_EQ("4", Cell(w->m_gridLadder, RowOf(w, 3714), 8));
    // Each push, through the frame, asks what it announces.
    const struct {
        int push;
        std::vector<int> asked;
    } cases[] = {
        {PLUSIN_CMD_NTF_TRADING_ACCOUNT_READY, {PLUSIN_CMD_QRY_TRADING_ACCOUNT}},
        {PLUSIN_CMD_NTF_POSITION_READY, {PLUSIN_CMD_QRY_POSITIONS_OF_INSTRUMENT}},
        {PLUSIN_CMD_NTF_ORDER_READY, {PLUSIN_CMD_QRY_WAIT_VOLUME, PLUSIN_CMD_QRY_TRADE_BRIEFS}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.push);
        link.Clear();
        frame->OnApiMsgArrive(0, c.push, nullptr, 0, 0);
        for (int asked : c.asked) EXPECT_GE(CountSent(link, asked), 1u) << asked;
        if (c.push == PLUSIN_CMD_NTF_ORDER_READY) {
            // Both sides of every ladder row.
            EXPECT_EQ(static_cast<size_t>(2 * w->m_layout.rows), CountSent(link, PLUSIN_CMD_QRY_WAIT_VOLUME));
            EXPECT_EQ("rb2510", std::string(link.sent.back().payload.c_str()));
        }
    }
    // A trade pushed while the question was on its way is in the answer too: counted once.
    PlatformStru_TradeInfo t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    std::snprintf(t.InstrumentID, sizeof t.InstrumentID, "rb2510");
    t.Direction = '0';
    t.Price = 3711;
    t.Volume = 1;
    Reply(w, PLUSIN_CMD_PUSH_TRADE, Bytes(t));
    Reply(w, PLUSIN_CMD_RSP_TRADE_BRIEFS, Briefs("rb2510", {{'0', {3711, 1}}}));
    EXPECT_EQ("1", Cell(w->m_gridLadder, RowOf(w, 3711), 0));
    EXPECT_EQ("", Cell(w->m_gridLadder, RowOf(w, 3710), 0));
    EXPECT_EQ("", Cell(w->m_gridLadder, RowOf(w, 3714), 8));
    EXPECT_EQ("1", Cell(w->m_gridLadder, 1, 0));
    // An answer for another instrument leaves the columns alone; an empty one empties them.
    Reply(w, PLUSIN_CMD_RSP_TRADE_BRIEFS, Briefs("cu2105", {{'1', {3712, 9}}}));
    EXPECT_EQ("1", Cell(w->m_gridLadder, RowOf(w, 3711), 0));
    EXPECT_EQ("", Cell(w->m_gridLadder, RowOf(w, 3712), 8));
    Reply(w, PLUSIN_CMD_RSP_TRADE_BRIEFS, Briefs("RB2510", {}));
    EXPECT_EQ("", Cell(w->m_gridLadder, RowOf(w, 3711), 0));
    // A window without an instrument asks no trades of every instrument.
    link.Clear();
    w->m_bEditReaction = false;
    w->SetInstrumentText("");
    frame->OnApiMsgArrive(0, PLUSIN_CMD_NTF_ORDER_READY, nullptr, 0, 0);
    EXPECT_EQ(0u, CountSent(link, PLUSIN_CMD_QRY_TRADE_BRIEFS));
}

// The first quote of a new trading day lays the ladder out around the day's prices and shows its
// own volume as the current volume, not one counted from the old day's total; the working
// volumes are asked for the new rows.
TEST_F(WindowTest, TheNewDaysFirstQuoteLaysTheLadderOutAgain) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    PlatformStru_DepthMarketData q = Quote("rb2510", 3712, 5000);
    std::snprintf(q.TradingDay, sizeof q.TradingDay, "20250612");
    Reply(w, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, Bytes(q));
    Reply(w, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, Bytes(q));
    EXPECT_EQ(0, w->m_nCurrentVolume);
    // The next day opens near the old price, settled 200 lower, with a small volume.
    PlatformStru_DepthMarketData next = Quote("rb2510", 3714, 3);
    std::snprintf(next.TradingDay, sizeof next.TradingDay, "20250613");
    next.PreSettlementPrice = 3500;
    link.Clear();
    Reply(w, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, Bytes(next));
    EXPECT_EQ(3, w->m_nCurrentVolume);
    EXPECT_EQ("@3714 3", Cell(w->m_gridLadder, RowOf(w, 3714), 4));
    EXPECT_EQ(RowOf(w, 3714), w->m_layout.centre + kLadderFixedRows);
    EXPECT_EQ(3500, w->m_layout.reference);
    EXPECT_EQ(static_cast<size_t>(2 * w->m_layout.rows), CountSent(link, PLUSIN_CMD_QRY_WAIT_VOLUME));
    // Later quotes of that day count their volume again.
    next.Volume = 10;
    Reply(w, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, Bytes(next));
    EXPECT_EQ(7, w->m_nCurrentVolume);
}

// The working volumes are kept for the ladder's prices only, however far the market moves.
TEST_F(WindowTest, WorkingVolumesAreKeptForTheLaddersPricesOnly) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    for (int step = 0; step < 60; ++step) {
        link.Clear();
        Reply(w, PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, Bytes(Quote("rb2510", 3712 + 10 * step, 100 + step)));
        // Every question answered with a volume of 1.
        for (const FakeLink::Sent& s : link.sent) {
            if (s.command != PLUSIN_CMD_QRY_WAIT_VOLUME) continue;
            std::string answer = s.payload;
            const int32_t one = 1;
            answer.append(reinterpret_cast<const char*>(&one), 4);
            answer.append(4, '\0');
            Reply(w, PLUSIN_CMD_RSP_WAIT_VOLUME, answer, 0, s.requestId);
        }
        ASSERT_GT(w->m_layout.rows, 0);
        EXPECT_LE(w->m_mapPendingVolumes.size(), static_cast<size_t>(w->m_layout.rows)) << step;
    }
    EXPECT_EQ("1", Cell(w->m_gridLadder, RowOf(w, 3712 + 590), 2));
}

namespace {

// A process that has ended and been reaped.
int32_t EndedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return static_cast<int32_t>(pid);
}

} // namespace

// The new day's lists no longer hold the window's contract: the window says so, its old depth
// goes, it is disarmed and sends nothing, and every click says why, until another contract is
// chosen. A window whose contract is still listed goes on.
TEST_F(WindowTest, AContractNoLongerListedSendsNothingUntilAnotherIsChosen) {
    auto frameMsg = [&](int command, const std::string& payload) {
        frame->OnApiMsgArrive(0, command, payload.empty() ? nullptr : payload.data(), static_cast<int>(payload.size()), 0);
    };
    State().instrumentIds.clear();
    frameMsg(PLUSIN_CMD_RSP_EXCHANGE_IDS, IdSlots({"SHFE"}, 32));
    frameMsg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, IdSlots({"rb2510", "cu2105"}, 64));
    ASSERT_TRUE(g_bInstrumentsLoaded);
    frameMsg(PLUSIN_CMD_RSP_TRADING_DAY, IdSlots({"20250612"}, 32));
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    OpenInstrumentWindow("cu2105");
    ASSERT_EQ(2u, State().windows.size());
    CTapdealDialog* other = *std::find_if(State().windows.begin(), State().windows.end(),
                                          [&](CTapdealDialog* d) { return d != w; });
    w->OnArmButton();
    ASSERT_TRUE(w->m_bArmed);
    const int row = RowOf(w, 3712);
    ASSERT_EQ(0u, Cell(w->m_gridLadder, row, 4).find("@3712"));
    // A conditional buy at 3720 of each contract.
    for (const char* id : {"rb2510", "cu2105"}) {
        ConditionalOrder c{};
        std::snprintf(c.instrument, sizeof c.instrument, "%s", id);
        c.triggerPrice = 3720;
        c.volume = 1;
        c.buy = 1;
        AddConditionalOrder(c);
    }

    // The next day lists cu2105 and no rb2510.
    frameMsg(PLUSIN_CMD_RSP_TRADING_DAY, IdSlots({"20250613"}, 32));
    frameMsg(PLUSIN_CMD_RSP_EXCHANGE_IDS, IdSlots({"SHFE"}, 32));
    frameMsg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, IdSlots({"cu2105", "cu2106"}, 64));
    ASSERT_EQ((std::set<std::string>{"cu2105", "cu2106"}), State().instrumentIds);
    EXPECT_EQ("一键下单 -- rb2510 合约已不再上市", std::string(w->CaptionText().utf8_str()));
    EXPECT_EQ(w->CaptionText(), w->GetTitle());
    EXPECT_FALSE(w->m_bArmed);
    EXPECT_EQ("", Cell(w->m_gridLadder, row, 4));
    EXPECT_EQ("", Cell(w->m_gridLadder, RowOf(w, 3713), 5));
    // Nor the depth's totals, nor the current-price row's mark.
    EXPECT_EQ("", Cell(w->m_gridLadder, 1, 3));
    EXPECT_EQ("", Cell(w->m_gridLadder, 1, 5));
    for (int r = kLadderFixedRows; r < w->m_gridLadder->GetRowCount(); ++r)
        EXPECT_NE(static_cast<uint32_t>(w->m_scheme.entries[52]), w->m_gridLadder->GetCell(r, 4)->GetBackColor()) << r;
    EXPECT_EQ("一键下单 -- cu2105", std::string(other->CaptionText().utf8_str()));
    other->Hide();
    w->Show();
    wxtest::Settle(w);
    wxtest::SaveScreenshot(w, "TapdealWindow_NoLongerListed");

    // Clicks and the arm button: a box each; a late quote reaching its conditional order: nothing
    // sent, nothing shown. The listed contract's conditional order stays.
    link.Clear();
    boxes.clear();
    w->OnLadderClick(row, 5);
    w->OnLadderClick(row, 1);
    w->OnLadderRightClick(row, 2);
    w->OnArmButton();
    frameMsg(PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, Bytes(Quote("rb2510", 3720)));
    EXPECT_EQ(std::vector<std::string>(4, "错误提示: 合约rb2510已不再上市，请选择其他合约"), boxes);
    EXPECT_FALSE(w->m_bArmed);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ("", Cell(w->m_gridLadder, row, 4));
    const ConditionalOrders* filed = ConditionalOrdersOf("rb2510");
    EXPECT_TRUE(!filed || filed->empty());
    ASSERT_NE(nullptr, ConditionalOrdersOf("cu2105"));
    EXPECT_EQ(1u, ConditionalOrdersOf("cu2105")->size());

    // Another contract typed: the window is itself again.
    w->m_editInstrument->SetValue("cu2105");
    EXPECT_EQ("一键下单 -- cu2105", std::string(w->CaptionText().utf8_str()));
    boxes.clear();
    w->OnArmButton();
    EXPECT_TRUE(w->m_bArmed);
    for (const std::string& b : boxes) EXPECT_EQ(std::string::npos, b.find("已不再上市")) << b;

    // The expired contract typed again, in any case, or a new window opened on it: still no
    // longer listed, disarmed, nothing sent.
    const auto refused = [&](CTapdealDialog* d, const std::string& id) {
        EXPECT_EQ("一键下单 -- " + id + " 合约已不再上市", std::string(d->CaptionText().utf8_str()));
        EXPECT_FALSE(d->m_bArmed);
        link.Clear();
        boxes.clear();
        d->OnArmButton();
        d->OnLadderClick(row, 5);
        EXPECT_FALSE(d->m_bArmed);
        EXPECT_EQ(std::vector<std::string>(2, "错误提示: 合约" + id + "已不再上市，请选择其他合约"), boxes);
        EXPECT_TRUE(link.Orders().empty());
    };
    for (const char* id : {"rb2510", "RB2510"}) {
        SCOPED_TRACE(id);
        w->m_editInstrument->SetValue("cu2106");
        ASSERT_FALSE(w->m_bDelisted);
        if (!w->m_bArmed) w->OnArmButton();
        ASSERT_TRUE(w->m_bArmed);
        w->m_editInstrument->SetValue(id);
        refused(w, id);
    }
    w->m_editInstrument->SetValue("cu2106");
    OpenInstrumentWindow("rb2510");
    ASSERT_EQ(3u, State().windows.size());
    CTapdealDialog* fresh = nullptr;
    for (CTapdealDialog* d : State().windows)
        if (d->m_strInstrumentID == "rb2510") fresh = d;
    ASSERT_TRUE(fresh);
    refused(fresh, "rb2510");
}

// The terminal's process ends: every window is disarmed and says so, a click says why nothing
// goes, and the program closes a few seconds later.
TEST_F(WindowTest, TheTerminalGoneStopsTheWindowsAndClosesTheProgram) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    w->OnArmButton();
    ASSERT_TRUE(w->m_bArmed);
    frame->WatchTerminal(static_cast<int32_t>(::getpid()));
    EXPECT_TRUE(frame->CheckTerminal());

    frame->WatchTerminal(EndedProcess());
    link.Clear();
    boxes.clear();
    // Found at the click, before the next look of the watch.
    w->OnLadderClick(RowOf(w, 3712), 5);
    EXPECT_EQ((std::vector<std::string>{"错误提示: Quillmarsh已退出，一键下单即将关闭"}), boxes);
    EXPECT_TRUE(link.Orders().empty());
    EXPECT_TRUE(State().terminalGone);
    EXPECT_FALSE(w->m_bArmed);
    EXPECT_EQ("一键下单 -- rb2510 Quillmarsh已退出", std::string(w->CaptionText().utf8_str()));
    w->Show();
    wxtest::Settle(w);
    wxtest::SaveScreenshot(w, "TapdealWindow_TerminalGone");
    w->OnArmButton();
    EXPECT_FALSE(w->m_bArmed);
    EXPECT_EQ(2u, boxes.size());
    // Another contract typed meanwhile: the caption stays, nothing is asked, no quote time-out.
    link.Clear();
    w->m_editInstrument->SetValue("cu2105");
    EXPECT_EQ("一键下单 -- rb2510 Quillmarsh已退出", std::string(w->CaptionText().utf8_str()));
    EXPECT_TRUE(link.sent.empty());
    EXPECT_FALSE(w->m_quoteTimer.IsRunning());
    EXPECT_TRUE(wxtest::WaitFor([] { return MainFrame() == nullptr; }, 30000)) << "the program stayed";
    EXPECT_TRUE(State().windows.empty());
}

// Without the terminal's process the watch looks for its window: while it listens the terminal
// is there; once it has gone the windows say so.
TEST_F(WindowTest, WithoutItsProcessTheTerminalsWindowIsWatched) {
    CTapdealDialog* w = Ready();
    ASSERT_TRUE(w);
    auto host = std::make_unique<qm::PeerWindow>([](const qm::PeerMessage&) { return int64_t{0}; }, qm::PeerQueue{});
    ASSERT_NE(0, host->Handle());
    State().hostWindow = host->Handle();
    frame->WatchTerminal(0);
    EXPECT_TRUE(frame->CheckTerminal());
    host.reset();
    EXPECT_FALSE(frame->CheckTerminal());
    EXPECT_TRUE(State().terminalGone);
    EXPECT_EQ("一键下单 -- rb2510 Quillmarsh已退出", std::string(w->CaptionText().utf8_str()));
}

// A click already queued when the program quits reaches a window that awaits its deletion: it
// opens no box (whose parent would go during the box) and sends nothing.
TEST_F(WindowTest, AClickAfterTheQuitOpensNoBox) {
    const std::vector<std::pair<const char*, std::function<void(CTapdealDialog*)>>> cases = {
        {"terminal gone",
         [&](CTapdealDialog*) {
             frame->WatchTerminal(EndedProcess());
             frame->CheckTerminal();
         }},
        {"contract no longer listed",
         [](CTapdealDialog* w) {
             State().delistedIds = {"rb2510"};
             w->MarkIfDelisted();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        if (!MainFrame()) {
            frame = new CMainFrame();
            ASSERT_TRUE(frame->OnCreate(false));
        }
        ResetStateForTest();
        State().instrumentIds = {"rb2510", "cu2105"};
        CTapdealDialog* w = Ready();
        ASSERT_TRUE(w);
        const int row = RowOf(w, 3712);
        c.second(w);
        boxes.clear();
        w->OnArmButton();
        ASSERT_EQ(1u, boxes.size());
        frame->OnSessionMessage(PLUSIN_CMD_QUIT, 0);
        ASSERT_TRUE(frame->Closing());
        link.Clear();
        boxes.clear();
        w->OnLadderClick(row, 5);
        w->OnLadderRightClick(row, 2);
        w->OnArmButton();
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(link.sent.empty());
        ASSERT_TRUE(wxtest::WaitFor([] { return MainFrame() == nullptr; }, 30000)) << "the program stayed";
    }
}
