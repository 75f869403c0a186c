// Tapdeal's frame in process, with the terminal played by a link double: the start-up
// conversation, activations, routing of replies and pushes, the window limit and the request map.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>

#include "shared/RecordFill.h"
#include "tapdeal/ConditionalOrders.h"
#include "tapdeal/MainFrame.h"
#include "tapdeal/TapdealBoxes.h"
#include "tapdeal/TapdealDialog.h"
#include "tapdeal/TapdealState.h"
#include "tests/tapdeal/FakeLink.h"
#include "tests/tapdeal/IdSlots.h"
#include "tests/widgets/WxTestSupport.h"

using namespace tapdeal;

namespace {

std::string QuoteBytes(const char* instrument, double last) {
    PlatformStru_DepthMarketData q;
    qm::stru::ZeroFill(q);
    std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "%s", instrument);
    q.LastPrice = last;
    q.AskPrice1 = q.BidPrice1 = q.UpperLimitPrice = q.LowerLimitPrice = UNSET_DOUBLE;
    return std::string(reinterpret_cast<const char*>(&q), sizeof q);
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wxtest::HaveDisplay());
        ResetStateForTest();
        ResetConditionalOrdersForTest();
        SetLink(&link);
        SetBoxHookForTest([this](const wxString& text, const wxString& caption, long) {
            boxes.push_back((caption + ": " + text).utf8_str().data());
            return wxID_OK;
        });
        frame = new CMainFrame();
        ASSERT_TRUE(frame->OnCreate(false));
    }
    void TearDown() override {
        CloseAllWindows();
        if (MainFrame()) frame->Destroy();
        wxtest::WaitFor([] { return false; }, 50);
        SetLink(nullptr);
        SetBoxHookForTest(nullptr);
    }
    void Msg(int command, int status = 0, const std::string& payload = std::string(), int requestId = 0,
             int length = -1) {
        frame->OnApiMsgArrive(status, command, payload.empty() ? nullptr : payload.data(),
                              length >= 0 ? length : static_cast<int>(payload.size()), requestId);
    }
    int Count(int command) const {
        int n = 0;
        for (const FakeLink::Sent& s : link.sent) n += s.command == command;
        return n;
    }
    // Registered, exchanges and instrument lists loaded.
    void Loaded() {
        Msg(PLUSIN_CMD_REGISTER_RSP);
        Msg(PLUSIN_CMD_RSP_EXCHANGE_IDS, 0, IdSlots({"SHFE"}, 32));
        Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, IdSlots({"cu2105", "cu2106", "rb2510", "al2105", "zn2105", "ni2105"}, 64));
        ASSERT_TRUE(g_bInstrumentsLoaded);
    }
    CTapdealDialog* Open(const std::string& instrument) {
        Msg(PLUSIN_CMD_ACTIVATE);
        Msg(PLUSIN_CMD_RSP_CURRENT_INSTRUMENT, 0, IdSlots({instrument}, 64));
        for (CTapdealDialog* w : State().windows)
            if (strcasecmp(w->m_strInstrumentID.c_str(), instrument.c_str()) == 0) return w;
        return nullptr;
    }
    FakeLink link;
    std::vector<std::string> boxes;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(FrameTest, StartUpConversationAsksOneExchangeAtATime) {
    Msg(PLUSIN_CMD_REGISTER_RSP);
    EXPECT_EQ((std::vector<int>{PLUSIN_CMD_QRY_PRODUCT_TEXT, PLUSIN_CMD_QRY_EXCHANGE_IDS, PLUSIN_CMD_QRY_ALL_PRODUCT_INFO}),
              link.Commands());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{link.sent[0].requestId, link.sent[1].requestId,
                                                             link.sent[2].requestId}));
    // An activation before the lists are loaded waits.
    Msg(PLUSIN_CMD_ACTIVATE);
    link.Clear();
    Msg(PLUSIN_CMD_RSP_EXCHANGE_IDS, 0, IdSlots({"SHFE", "DCE", "CZCE"}, 32));
    ASSERT_EQ(1u, link.sent.size());
    EXPECT_EQ(PLUSIN_CMD_QRY_INSTRUMENT_IDS, link.sent[0].command);
    EXPECT_EQ(IdSlots({"SHFE"}, 32), link.sent[0].payload);
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, IdSlots({"cu2105", "al2105"}, 64));
    ASSERT_EQ(2u, link.sent.size());
    EXPECT_EQ(IdSlots({"DCE"}, 32), link.sent[1].payload);
    EXPECT_FALSE(g_bInstrumentsLoaded);
    // A reply that is no whole number of ids stops nothing and asks nothing.
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, std::string(65, 'x'));
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 1, IdSlots({"m2601"}, 64));
    EXPECT_EQ(2u, link.sent.size());
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, IdSlots({"m2601"}, 64));
    ASSERT_EQ(3u, link.sent.size());
    EXPECT_EQ(IdSlots({"CZCE"}, 32), link.sent[2].payload);
    EXPECT_EQ(0, Count(PLUSIN_CMD_QRY_CURRENT_INSTRUMENT));
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, std::string());
    EXPECT_TRUE(g_bInstrumentsLoaded);
    EXPECT_EQ(1, Count(PLUSIN_CMD_QRY_CURRENT_INSTRUMENT));
    EXPECT_EQ(3u, State().instrumentIds.size());
    EXPECT_EQ(3u, State().exchangeIds.size());
    // Product records: ProductID → ExchangeID, an existing entry stays; a bad length is ignored.
    std::string product(168, '\0');
    std::memcpy(&product[0], "cu", 2);
    std::memcpy(&product[52], "SHFE", 4);
    std::string second = product;
    std::memcpy(&second[52], "XXX", 4);
    Msg(PLUSIN_CMD_RSP_ALL_PRODUCT_INFO, 0, product + second);
    Msg(PLUSIN_CMD_RSP_ALL_PRODUCT_INFO, 0, product.substr(1));
    EXPECT_EQ("SHFE", State().productExchange["cu"]);
    EXPECT_EQ(1u, State().productExchange.size());
    Msg(PLUSIN_CMD_RSP_PRODUCT_TEXT, 0, std::string("铜,cu,CU,1\r\n"));
    EXPECT_EQ("铜,cu,CU,1\r\n", State().productText);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FrameTest, ANewTradingDayLoadsTheContractListsAgain) {
    Loaded();
    EXPECT_EQ(1, Count(PLUSIN_CMD_QRY_TRADING_DAY)) << "the day of the loaded lists";
    Msg(PLUSIN_CMD_RSP_TRADING_DAY, 0, IdSlots({"20250711"}, 32));
    // The figures asked again on the same day, or a day answer that names none: the lists stay.
    struct DayAnswer {
        int status;
        std::string payload;
    };
    for (const DayAnswer& a : {DayAnswer{0, IdSlots({"20250711"}, 32)}, DayAnswer{1, IdSlots({"20250714"}, 32)},
                               DayAnswer{0, IdSlots({""}, 32)}, DayAnswer{0, std::string()}}) {
        link.Clear();
        Msg(PLUSIN_CMD_NTF_TRADING_ACCOUNT_READY);
        EXPECT_EQ((std::vector<int>{PLUSIN_CMD_QRY_TRADING_DAY}), link.Commands());
        Msg(PLUSIN_CMD_RSP_TRADING_DAY, a.status, a.payload);
        EXPECT_EQ(0, Count(PLUSIN_CMD_QRY_EXCHANGE_IDS)) << a.status << " " << a.payload.size();
    }

    // A new day: the exchanges are asked again one at a time; the old lists serve until the
    // last answer, and an activation meanwhile is answered once.
    const std::set<std::string> oldIds = State().instrumentIds;
    link.Clear();
    Msg(PLUSIN_CMD_RSP_TRADING_DAY, 0, IdSlots({"20250714"}, 32));
    EXPECT_EQ((std::vector<int>{PLUSIN_CMD_QRY_EXCHANGE_IDS}), link.Commands());
    Msg(PLUSIN_CMD_RSP_EXCHANGE_IDS, 0, IdSlots({"SHFE", "DCE"}, 32));
    ASSERT_EQ(2u, link.sent.size());
    EXPECT_EQ(IdSlots({"SHFE"}, 32), link.sent[1].payload);
    Msg(PLUSIN_CMD_ACTIVATE);
    Msg(PLUSIN_CMD_RSP_TRADING_DAY, 0, IdSlots({"20250715"}, 32));  // no second reload alongside
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, IdSlots({"cu2106", "rb2601"}, 64));
    ASSERT_EQ(4u, link.sent.size());
    EXPECT_EQ(PLUSIN_CMD_QRY_INSTRUMENT_IDS, link.sent[3].command);
    EXPECT_EQ(IdSlots({"DCE"}, 32), link.sent[3].payload);
    EXPECT_EQ(oldIds, State().instrumentIds);
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, IdSlots({"a2601", "m2601"}, 64));
    EXPECT_EQ((std::set<std::string>{"a2601", "m2601", "cu2106", "rb2601"}), State().instrumentIds);
    EXPECT_EQ((std::set<std::string>{"SHFE", "DCE"}), State().exchangeIds);
    EXPECT_EQ(1, Count(PLUSIN_CMD_QRY_CURRENT_INSTRUMENT));
    EXPECT_EQ(0, Count(PLUSIN_CMD_QRY_TRADING_DAY));

    // Once more at the next answer of that day, in case the terminal was still taking in the
    // day's contracts; then no more. A failed answer drops that reload and keeps the lists.
    link.Clear();
    Msg(PLUSIN_CMD_RSP_TRADING_DAY, 0, IdSlots({"20250714"}, 32));
    EXPECT_EQ((std::vector<int>{PLUSIN_CMD_QRY_EXCHANGE_IDS}), link.Commands());
    Msg(PLUSIN_CMD_RSP_EXCHANGE_IDS, 0, IdSlots({"SHFE"}, 32));
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 1, std::string());
    EXPECT_EQ(4u, State().instrumentIds.size());
    link.Clear();
    Msg(PLUSIN_CMD_RSP_TRADING_DAY, 0, IdSlots({"20250714"}, 32));
    EXPECT_TRUE(link.sent.empty());

    // A reload of a later day that fails is asked again at the next answer of that day.
    Msg(PLUSIN_CMD_RSP_TRADING_DAY, 0, IdSlots({"20250715"}, 32));
    Msg(PLUSIN_CMD_RSP_EXCHANGE_IDS, 1, std::string());
    EXPECT_EQ(4u, State().instrumentIds.size());
    link.Clear();
    Msg(PLUSIN_CMD_RSP_TRADING_DAY, 0, IdSlots({"20250715"}, 32));
    EXPECT_EQ((std::vector<int>{PLUSIN_CMD_QRY_EXCHANGE_IDS}), link.Commands());
    Msg(PLUSIN_CMD_RSP_EXCHANGE_IDS, 0, IdSlots({"SHFE"}, 32));
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_IDS, 0, IdSlots({"rb2601"}, 64));
    EXPECT_EQ((std::set<std::string>{"rb2601"}), State().instrumentIds);
}

TEST_F(FrameTest, RefusedRegistrationShowsTheBoxAndCloses) {
    Msg(PLUSIN_CMD_REGISTER_RSP, 999);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("错误提示: 一键下单功能初始化失败，无法登录到Quillmarsh", boxes[0]);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(wxtest::WaitFor([] { return MainFrame() == nullptr; }));
}

TEST_F(FrameTest, ActivationsAndCurrentInstrumentReplies) {
    Loaded();
    link.Clear();
    Msg(PLUSIN_CMD_ACTIVATE);
    Msg(PLUSIN_CMD_ACTIVATE);
    EXPECT_EQ(2, Count(PLUSIN_CMD_QRY_CURRENT_INSTRUMENT));
    link.Clear();
    Msg(PLUSIN_CMD_RSP_CURRENT_INSTRUMENT, 0, IdSlots({"cu2105"}, 64));
    ASSERT_EQ(1u, State().windows.size());
    CTapdealDialog* w = *State().windows.begin();
    EXPECT_EQ("cu2105", w->m_strInstrumentID);
    EXPECT_EQ("一键下单 -- cu2105", std::string(w->GetTitle().utf8_str()));
    EXPECT_EQ("一键下单 -- cu2105", std::string(w->CaptionText().utf8_str()));
    EXPECT_EQ("cu2105", std::string(w->InstrumentText().utf8_str()));
    EXPECT_TRUE(w->IsShown());
    // The window's own first requests, then the binding's three, each registered for the window.
    EXPECT_EQ((std::vector<int>{PLUSIN_CMD_QRY_ACCOUNT_ID, PLUSIN_CMD_QRY_ACCOUNT_ID2, PLUSIN_CMD_QRY_SETTING_FLAG1,
                                PLUSIN_CMD_QRY_SETTING_FLAG2, PLUSIN_CMD_QRY_ORDER_SETTINGS, PLUSIN_CMD_QRY_INSTRUMENT_INFO,
                                PLUSIN_CMD_SUBSCRIBE_QUOTE, PLUSIN_CMD_QRY_QUOTE}),
              link.Commands());
    EXPECT_EQ(IdSlots({"cu2105"}, 64), link.sent[5].payload);
    for (const FakeLink::Sent& s : link.sent) EXPECT_EQ(w, FindRequestWindow(s.requestId));
    // A second reply without a new activation changes nothing.
    Msg(PLUSIN_CMD_RSP_CURRENT_INSTRUMENT, 0, IdSlots({"rb2510"}, 64));
    EXPECT_EQ(1u, State().windows.size());
    // An empty or unreadable id warns and opens an empty window once.
    struct Case {
        int status;
        std::string payload;
    };
    for (const Case& c : {Case{0, IdSlots({""}, 64)}, Case{999, std::string()}, Case{0, std::string(63, 'a')}}) {
        boxes.clear();
        Msg(PLUSIN_CMD_ACTIVATE);
        Msg(PLUSIN_CMD_RSP_CURRENT_INSTRUMENT, c.status, c.payload);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("错误提示: 未正确选择合约，相关功能暂无法生效", boxes[0]);
        EXPECT_EQ(2u, State().windows.size());
    }
}

TEST_F(FrameTest, PushesReachTheWindowsOfTheirInstrument) {
    Loaded();
    CTapdealDialog* cu = Open("CU2105");
    CTapdealDialog* rb = Open("rb2510");
    ASSERT_TRUE(cu && rb);
    struct Case {
        const char* what;
        int status;
        std::string payload;
        double cuLast, rbLast;
    };
    const std::string quote = QuoteBytes("cu2105", 70010);
    const Case cases[] = {
        {"status 1", 1, quote, 0, 0},
        {"671 bytes", 0, quote.substr(0, 671), 0, 0},
        {"673 bytes", 0, quote + "x", 0, 0},
        {"of cu, other case", 0, quote, 70010, 0},
        {"two records, the first names the instrument", 0, QuoteBytes("rb2510", 3700) + quote, 70010, 3700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Msg(PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, c.status, c.payload);
        EXPECT_EQ(c.cuLast, cu->m_lastQuote.LastPrice);
        EXPECT_EQ(c.rbLast, rb->m_lastQuote.LastPrice);
    }
    // The trigger runs before the windows see the quote.
    ConditionalOrder o{};
    std::snprintf(o.instrument, sizeof o.instrument, "rb2510");
    o.buy = 1;
    o.triggerPrice = 3690;
    o.priceType = 1;
    o.volume = 1;
    AddConditionalOrder(o);
    link.Clear();
    Msg(PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, 0, QuoteBytes("rb2510", 3690));
    EXPECT_EQ(1u, link.Orders().size());
    // Commands outside the list never reach the GUI thread.
    for (int c : {0x2002, 0x5A05, 0x7002, 0x8002, 0x8005, 0x8014, 0x8015, 0x8016, 0xB002})
        EXPECT_EQ(-1, OnPluginMessage(c, 0, nullptr, 0, 1)) << c;
    // The account's figures asked anew reach the windows (a new trading day among them).
    for (int c : {0x1005, 0x2009, 0x3002, 0x4009, 0x5A04, 0x7003, 0xB000, 0x9006, 0x700A, 0x8012})
        EXPECT_TRUE(AcceptedCommand(c)) << c;
}

TEST_F(FrameTest, RepliesGoToTheirWindowOnceAndNotAfterItClosed) {
    Loaded();
    link.Clear();
    CTapdealDialog* w = Open("cu2105");
    ASSERT_TRUE(w);
    int infoId = 0;
    for (const FakeLink::Sent& sent : link.sent)
        if (sent.command == PLUSIN_CMD_QRY_INSTRUMENT_INFO) infoId = sent.requestId;
    ASSERT_NE(0, infoId);
    PlatformStru_InstrumentInfo info;
    info = PlatformStru_InstrumentInfo{};
    std::snprintf(info.InstrumentID, sizeof info.InstrumentID, "cu2105");
    info.PriceTick = 10;
    const std::string bytes(reinterpret_cast<const char*>(&info), sizeof info);
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_INFO, 0, bytes, infoId);
    EXPECT_EQ(10, w->m_instrument.PriceTick);
    // A handled reply leaves the request map; a second one with that id reaches nobody.
    EXPECT_EQ(nullptr, FindRequestWindow(infoId));
    info.PriceTick = 20;
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_INFO, 0, std::string(reinterpret_cast<const char*>(&info), sizeof info), infoId);
    EXPECT_EQ(10, w->m_instrument.PriceTick);
    // A window that closes takes its entries with it; its later replies are dropped.
    w->ReqInstrumentInfo("cu2105");
    const int laterId = link.sent.back().requestId;
    EXPECT_EQ(w, FindRequestWindow(laterId));
    w->Close();
    ASSERT_TRUE(wxtest::WaitFor([] { return State().windows.empty(); }));
    EXPECT_TRUE(State().requests.empty());
    Msg(PLUSIN_CMD_RSP_INSTRUMENT_INFO, 0, bytes, laterId);
    // An id no window owns.
    Msg(PLUSIN_CMD_RSP_QUOTE, 0, QuoteBytes("cu2105", 1), 12345);
    wxtest::WaitFor([] { return false; }, 50);
}

TEST_F(FrameTest, AtMostFourWindowsAndAShownInstrumentComesUp) {
    Loaded();
    for (const char* id : {"cu2105", "cu2106", "al2105", "zn2105"}) ASSERT_TRUE(Open(id)) << id;
    EXPECT_TRUE(boxes.empty());
    CTapdealDialog* again = Open("CU2106");
    EXPECT_EQ("cu2106", again ? again->m_strInstrumentID : std::string());
    EXPECT_TRUE(boxes.empty());
    Open("ni2105");
    EXPECT_EQ(4u, State().windows.size());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("警告: 已打开窗口过多，请先关闭一键下单窗口后再尝试此操作", boxes[0]);
}

TEST_F(FrameTest, QuitEndsWindowsAndTheFrame) {
    Loaded();
    ASSERT_TRUE(Open("cu2105"));
    ASSERT_TRUE(Open("al2105"));
    Msg(PLUSIN_CMD_QUIT);
    EXPECT_TRUE(frame->Closing());
    EXPECT_TRUE(State().windows.empty());
    EXPECT_TRUE(State().requests.empty());
    // Nothing more is handled once closing.
    Msg(PLUSIN_CMD_ACTIVATE);
    EXPECT_TRUE(wxtest::WaitFor([] { return MainFrame() == nullptr; }));
}
