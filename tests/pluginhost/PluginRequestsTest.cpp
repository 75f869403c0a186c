// The host's request handlers over a trading service double, called as the dispatcher calls
// them (a copy-data message of the test's own endpoint): each command's reply word and payload,
// the failures, the texts that do not fit, the quote table and the quote pushes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "shared/PlatformRecords.h"
#include "shared/PluginProtocol.h"
#include "shared/SharedRecords.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/OrderCfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/pluginhost/Plusin.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/trading/ServiceProxy.h"
#include "tests/platform/desktop/PeerCollector.h"
#include "tests/pluginhost/HostFixture.h"

namespace {

// While set, a non-throwing allocation of this many bytes fails (the configuration then cannot
// be created).
std::atomic<size_t> g_failNothrowSize{0};

} // namespace

// Replaces the nothrow form for the whole test program, so a creation elsewhere that uses new
// (std::nothrow) can be made to fail by its size. The size != 0 test matters because 0 means the
// switch is off, and a zero-byte request would otherwise match it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (size != 0 && size == g_failNothrowSize.load()) return nullptr;
    // The function is noexcept, so a bad_alloc escaping from the ordinary form would end the
    // program; it becomes the null pointer that nothrow callers test for. Taking the memory from
    // the ordinary form keeps it releasable by the ordinary delete.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Builds a fixed-width text field: the text, then zeros up to width. Text("rb", 32) is two
// characters and 30 zeros. A text of width or more characters fills the field and leaves no
// terminating zero, which Text("SHFE", 31) style cases avoid by staying shorter.
std::string Text(const std::string& t, size_t width) {
    std::string out(width, '\0');
    t.copy(&out[0], std::min(t.size(), width));
    return out;
}

// Copies the object representation as it lies in memory, padding included, so it suits the flat
// request records and keys used here and not types that own memory.
template <typename T>
std::string Bytes(const T& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Makes one working order. Status '3' is the trading API's code for an untraded order still in the
// queue. The order number with its two leading spaces serves as a marker: the cancel tests look
// for exactly this text to prove that an action was built from a stored order and that the spaces
// survive.
PlatformStru_OrderInfo WaitingOrder(const char* instrument, char direction, double price, int32_t volume,
                                    char offset = '0') {
    PlatformStru_OrderInfo o;
    o.Clear();
    std::strncpy(o.InstrumentID, instrument, sizeof o.InstrumentID - 1);
    std::strncpy(o.ExchangeID, "SHFE", sizeof o.ExchangeID - 1);
    std::strncpy(o.OrderSysID, "  1234", sizeof o.OrderSysID - 1);
    o.Direction = direction;
    o.LimitPrice = price;
    o.VolumeTotal = volume;
    o.OrderStatus = '3';
    o.CombOffsetFlag[0] = offset;
    o.FrontID = 1;
    o.SessionID = 7;
    return o;
}

// The trading service as the handlers ask it.
class FakeHostService : public CServiceProxy {
public:
    // The three rb2510 orders are chosen so that each query gives a different number: an opening
    // buy of 2 and a closing buy of 3 at 3000, and an opening sell of 4 at 3010. Changing a price,
    // side, offset or volume here changes the expected values in the request table and the cancel
    // counts.
    FakeHostService() : CServiceProxy("fake", 0, 1, 0) {
        params.groups.resize(1);
        waiting["rb2510"] = {WaitingOrder("rb2510", '0', 3000, 2), WaitingOrder("rb2510", '0', 3000, 3, '1'),
                             WaitingOrder("rb2510", '1', 3010, 4)};
    }
    std::vector<int> subscribedBids;
    std::vector<std::string> quoteCalls;  // "id:gid:action"
    std::map<std::string, std::vector<PlatformStru_OrderInfo>> waiting;
    std::vector<CThostFtdcInputOrderActionField> actions;
    ServerParamData params;
    int insertResult = 0;

    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc, bool) override {
        // Subscriptions under group 8132 are recorded in call order; those under another group are
        // accepted without a trace, so the order check sees just this group.
        if (GID == 8132) subscribedBids.push_back(BID);
        return 0;
    }
    int UnSubscribeBusinessData(int, int) override { return 0; }
    int GetAccountList(std::vector<std::string>& out) override {
        out = {"880001"};
        return 1;
    }
    int GetTradingAccount(const std::string&, PlatformStru_TradingAccountInfo& out,
                          PlatformStru_TradingAccountInfo&) override {
        std::strncpy(out.AccountID, "880001", sizeof out.AccountID - 1);
        return 0;
    }
    int GetAccountID(char* buf, int size) override {
        std::strncpy(buf, "880001", static_cast<size_t>(size) - 1);
        return 0;
    }
    int GetInstrumentList(std::set<std::string>& out, std::string exchange) override {
        out.clear();
        if (exchange.empty() || exchange == "SHFE") out.insert({"cu2508", "rb2510"});
        if (exchange.empty() || exchange == "CFFEX") out.insert("IF2509");
        return static_cast<int>(out.size());
    }
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override {
        if (id != "rb2510") return -1;
        std::strncpy(out.InstrumentID, id.c_str(), sizeof out.InstrumentID - 1);
        return 0;
    }
    // Longer than the 4096-byte reply, so the handler has to cut the text and still end it with a
    // zero.
    void GetProductInfoText(std::string& out) override { out = std::string(5000, 'p'); }
    int GetProductIDList(std::vector<std::string>& out, const std::string&) override {
        out = {"cu", "rb"};
        return 2;
    }
    bool GetProductInfoByInstrument(const std::string& id, PlatformStru_ProductInfo& out) override {
        std::strncpy(out.ProductID, "rb", sizeof out.ProductID - 1);
        return id == "rb2510";
    }
    // Two groups of unequal size, 2 and 1 products, make a flattened reply of three records; a
    // handler that took just the first group would give two.
    void GetExchangeProductInfoGroups(std::vector<ExchangeProductInfoGroup>& out) override {
        out.assign(2, ExchangeProductInfoGroup());
        out[0].Items.resize(2);
        out[1].Items.resize(1);
        std::strncpy(out[1].Items[0].ProductID, "IF", sizeof out[1].Items[0].ProductID - 1);
    }
    // The last time has six characters on purpose: the reply holds four characters for each time,
    // so "230000" must arrive as "2300".
    TradingTimespans GetTradingTimespanByInstrument(const std::string&) override {
        return {{"0900", "1015"}, {"2100", "230000"}};
    }
    std::string GetTradingDay() override { return "20150105"; }
    int GetTradeBriefs(const std::string&, std::vector<TradeBrief>& out) override {
        out.resize(1);
        std::strncpy(out[0].TradeID, "7", sizeof out[0].TradeID - 1);
        return 1;
    }
    int GetAllOrderIDs(std::vector<int>& out) override {
        out = {3, 5};
        return 2;
    }
    // The order is filled in even when the id is unknown, so a handler has to go by the return
    // code and not by the contents of out.
    int GetOrderByID(int id, PlatformStru_OrderInfo& out) override {
        out = WaitingOrder("rb2510", '0', 3000, 1);
        return id == 3 ? 0 : -1;
    }
    int GetOrderByKey(const OrderKey& key, PlatformStru_OrderInfo& out) override {
        out = WaitingOrder("rb2510", '0', 3000, 1);
        return key.FrontID == 1 ? 0 : -1;
    }
    int GetWaitOrdersOfInstrument(const std::string& id, std::vector<PlatformStru_OrderInfo>& out) override {
        // An instrument without working orders gets an empty entry from operator[], hence an empty
        // list and a count of 0 rather than an error.
        out = waiting[id];
        return static_cast<int>(out.size());
    }
    int GetAllPositionIDs(std::vector<int>& out) override {
        out = {1};
        return 1;
    }
    // Succeeds with nothing in the list, which the handler is expected to answer with the failure
    // word and not with an empty payload.
    int GetAllPositionCombIDs(std::vector<int>& out) override {
        out.clear();
        return 0;
    }
    int GetPositionByID(int id, PlatformStru_Position&) override { return id == 1 ? 0 : -1; }
    int GetPositionByKey(const PositionKey&, PlatformStru_Position&) override { return 0; }
    int GetPositionCombByID(int, PlatformStru_Position&) override { return -1; }
    int GetPositionsOfInstrument(const std::string&, std::vector<PlatformStru_Position>& out, int&) override {
        out.resize(2);
        return 2;
    }
    int GetPositions(std::vector<PlatformStru_Position>& out) override {
        out.resize(3);
        return 3;
    }
    int GetPositionDetails(std::vector<PlatformStru_PositionDetail>& out, int&) override {
        out.resize(1);
        return 1;
    }
    int GetExchangeIDList(std::vector<std::string>& out) override {
        out = {"CFFEX", "SHFE"};
        return 2;
    }
    // The return value 42 is sent as the first four bytes of the time reply (0x2a). It is the same
    // for an exchange without a time, so the empty text alone has to make the handler report a
    // failure.
    int GetExchangeTime(const std::string& exchange, std::string& time) override {
        time = exchange == "SHFE" ? "09:30:01" : "";
        return 42;
    }
    ServerParamData* GetServerParamData() override { return &params; }
    // Flattens the call into one text for easy comparing: "i0:8132:0" is a subscription of i0 in
    // group 8132, and action 1 in the last place is the end of it.
    void SetSubscribeStatus(const std::string& id, int gid, int action) override {
        quoteCalls.push_back(id + ":" + std::to_string(gid) + ":" + std::to_string(action));
    }
    int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override {
        std::strncpy(out.InstrumentID, id.c_str(), sizeof out.InstrumentID - 1);
        return id == "rb2510" ? 0 : -1;
    }
    int GetNextRequestID() override { return 77; }
    // Writes into the caller's order, so a test can tell from the broker and request number in the
    // reply that the handler sends back the order as it stands after this call.
    int ReqOrderInsert(PlatformStru_InputOrder& order, int requestId) override {
        std::strncpy(order.BrokerID, "9999", sizeof order.BrokerID - 1);
        order.RequestID = requestId;
        return insertResult;
    }
    int ReqOrderAction(CThostFtdcInputOrderActionField& action, int) override {
        actions.push_back(action);
        return 0;
    }
};

// The host started over the service double; the test's endpoint plays the plug-in.
class RequestFixture : public HostFixture {
protected:
    // The double goes in before the base set-up because the host makes its business subscriptions
    // while starting, and they have to land in svr. Sends are held from then on, so that a test
    // can count what is queued before it is delivered.
    void SetUp() override {
        OverrideCurrentSvr(&svr);
        HostFixture::SetUp();
        CPlusin::HoldSendsForTest(true);
    }
    // Undoes the set-up in reverse: the host is shut down while the double is still current, and
    // the double is taken away after that. The mode flag and the current instrument are static and
    // would otherwise leak into the next test.
    void TearDown() override {
        CPlusin::HoldSendsForTest(false);
        HostFixture::TearDown();
        OverrideCurrentSvr(nullptr);
        PlatformCfg::NetVersion = false;
        CPlusin::SetCurrentInstrument("");
    }
    // The messages queued for one request from the endpoint, as the dispatcher hands it over.
    std::vector<qm::PeerMessage> Ask(uint16_t command, const std::string& payload, int32_t requestId = 9,
                                     Collector* from = nullptr) {
        Collector& c = from ? *from : plugin;
        qm::PeerMessage m;
        m.senderPid = ::getpid();
        m.message = qm::PEER_WM_COPYDATA;
        // The sender's handle travels in wParam, which makes this endpoint the one that the reply,
        // or a later quote push, is addressed to. MakeBody puts the four-byte request id before
        // the payload.
        m.wParam = static_cast<uint64_t>(c.Handle());
        m.dwData = command;
        m.data = plugin::MakeBody(requestId, payload.data(), payload.size());
        return Deliver([&] { CPlusin::OnCopyData(m); }, c);
    }
    // What a step queued to the endpoint.
    template <typename Step>
    std::vector<qm::PeerMessage> Deliver(Step step, Collector& c) {
        // Collectors keep what they received earlier, so the count before the step marks where its
        // messages begin.
        const size_t before = c.Got().size();
        step();
        // With sends held, the queue length is the exact number of messages the step produced.
        // Waiting for that number needs no guessed delay, and "no reply" is known at once from a
        // count of 0. The count covers the whole queue, so a step run through here must queue
        // messages to endpoint c alone; the quote push to two endpoints is therefore released by
        // hand.
        const size_t queued = CPlusin::QueuedForTest();
        CPlusin::HoldSendsForTest(false);
        EXPECT_TRUE(c.WaitFor(before + queued));
        CPlusin::HoldSendsForTest(true);
        const std::vector<qm::PeerMessage> got = c.Got();
        return std::vector<qm::PeerMessage>(got.begin() + static_cast<long>(before), got.end());
    }
    FakeHostService svr;
    Collector plugin;
};

// One request with its expected answer. The word carries the reply command in its low 16 bits and
// a status above it, so a plain command means status 0. An empty head leaves the contents
// unchecked and compares the length alone.
struct Case {
    const char* what;
    uint16_t command;
    std::string payload;
    uint32_t word;     // 0: no reply
    int size;          // reply payload bytes
    std::string head;  // the reply payload starts with it
};

// Compares one answer with its case. The ASSERT macros return from this function and not from the
// calling test, so the remaining cases of a table still run.
void Check(const Case& c, const std::vector<qm::PeerMessage>& got) {
    SCOPED_TRACE(c.what);
    if (c.word == 0) {
        EXPECT_TRUE(got.empty());
        return;
    }
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(c.word, got[0].dwData) << std::hex << got[0].dwData;
    // substr(4) throws on a shorter body, so the length is settled before the id and the payload
    // are split.
    ASSERT_GE(got[0].data.size(), 4u);
    // The request id is echoed in front of the payload. The 9 is the default of Ask, so a case
    // checked here must be asked with that id.
    EXPECT_EQ(plugin::MakeBody(9, nullptr, 0), got[0].data.substr(0, 4));
    const std::string payload = got[0].data.substr(4);
    EXPECT_EQ(static_cast<size_t>(c.size), payload.size());
    EXPECT_EQ(c.head, payload.substr(0, c.head.size()));
}

// The 96-byte request that names an instrument; the braces zero the fields that are not set.
std::string InstrumentRequest(const char* id) {
    PluginInstrumentRequest r{};
    std::strncpy(r.InstrumentID, id, sizeof r.InstrumentID);
    return Bytes(r);
}

// The 112-byte request of an instrument, a side and a price, used both for pending volumes and for
// cancels.
std::string DirectionPriceRequest(const char* id, char direction, double price) {
    PluginDirectionPriceRequest r{};
    std::strncpy(r.Head.InstrumentID, id, sizeof r.Head.InstrumentID);
    r.Direction = direction;
    r.Price = price;
    return Bytes(r);
}

// The reply word of a failed query: status 999 joined to the reply command.
uint32_t FailWord(uint16_t reply) { return plugin::JoinCommand(reply, 999); }

} // namespace

TEST_F(RequestFixture, EachRequestWithItsReplyOrNone) {
    OrderKey key;
    key.FrontID = 1;
    const double both[2] = {3010, 3000};
    // DBL_MAX in both places is the answer for an instrument without working orders, as the
    // trading API marks a price that is not set.
    const double none[2] = {DBL_MAX, DBL_MAX};
    const int32_t ids[2] = {3, 5};
    // From the double's orders: the buys at 3000 are 2 + 3 = 5, whatever their offset; the opening
    // orders are 2 + 4 = 6, whatever their side.
    const int32_t sum5 = 5, open6 = 6;  // buys at 3000; opens of both sides
    const std::string volume = DirectionPriceRequest("rb2510", '0', 3000);
    const std::string rbOnly = InstrumentRequest("rb2510");
    // Payloads with zeros inside are built with an explicit length, because a plain literal would
    // end at its first zero. Text requests are tried at the edge of their field: 13 bytes without
    // a zero is refused for an account, and 31 bytes pass for a product query where 32 fail.
    // Expected sizes are header plus records, for example 32 + 2 * 8 for two trading periods, or
    // 24 + 1 + 24 = 49 for two sessions with a space between them and no closing zero.
    const Case cases[] = {
        {"account list", 0x2001, "", 0x2002, 13, Text("880001", 13)},
        {"trading account", 0x2003, "880001", 0x2004, 776, ""},
        {"account text of 13 bytes without a zero", 0x2003, std::string(13, '8'), 0, 0, ""},
        {"account text of 14 bytes", 0x2003, std::string(14, '\0'), 0, 0, ""},
        {"account id, payload ignored", 0x2005, "xyz", 0x2006, 13, Text("880001", 13)},
        {"second account id", 0x2007, "", 0x2008, 13, Text("880001", 13)},
        {"every instrument: one zero byte", 0x3001, std::string(1, '\0'), 0x3002, 3 * 64,
         Text("IF2509", 64) + Text("cu2508", 64) + Text("rb2510", 64)},
        {"instruments of an exchange, no terminator", 0x3001, "SHFE", 0x3002, 2 * 64, Text("cu2508", 64)},
        {"exchange text of 33 bytes", 0x3001, std::string(33, '\0'), 0, 0, ""},
        {"instrument info without payload", 0x3003, "", 0, 0, ""},
        {"instrument info", 0x3003, "rb2510", 0x3004, 456, ""},
        {"no such instrument", 0x3003, "zz9999", FailWord(0x3004), 0, ""},
        {"instrument text of 64 bytes without a zero", 0x3003, std::string(64, 'r'), 0, 0, ""},
        {"product text cut to 4095", 0x3005, "", 0x3006, 4096, std::string(4095, 'p') + '\0'},
        {"product ids, text of 32 bytes", 0x3010, std::string(32, 'S'), FailWord(0x3011), 0, ""},
        {"product ids, text of 31 bytes", 0x3010, Text("SHFE", 31), 0x3011, 32 + 2 * 32,
         Text("SHFE", 32) + Text("cu", 32) + Text("rb", 32)},
        {"product ids without text", 0x3010, "", FailWord(0x3011), 0, ""},
        {"product of an instrument", 0x3016, "rb2510", 0x3017, 168, "rb"},
        {"product of no instrument", 0x3016, "zz", FailWord(0x3017), 0, ""},
        {"every product, group by group", 0x3018, "", 0x3019, 3 * 168, ""},
        {"trading periods, four characters each", 0x3022, "rb2510", 0x3023, 32 + 16,
         Text("rb2510", 32) + "0900101521002300"},
        {"trading day", 0x3024, "", 0x3025, 32, Text("20150105", 32)},
        {"trade briefs of every instrument", 0x3500, "", 0x3501, 32 + 152, Text("", 32) + Text("", 31) + "7"},
        {"order ids", 0x4001, "", 0x4002, 8, std::string(reinterpret_cast<const char*>(ids), 8)},
        {"order by id, 5 bytes", 0x4003, std::string(5, '\0'), 0, 0, ""},
        {"order by id", 0x4003, std::string("\3\0\0\0", 4), 0x4005, 920, ""},
        {"no order of that id", 0x4003, std::string("\4\0\0\0", 4), FailWord(0x4005), 0, ""},
        {"order by key", 0x4004, Bytes(key), 0x4005, 920, ""},
        {"pending volume of a price and side", 0x4007, volume, 0x4008, 120,
         volume + std::string(reinterpret_cast<const char*>(&sum5), 4) + std::string(4, '\0')},
        {"price range", 0x4010, rbOnly, 0x4011, 16, std::string(reinterpret_cast<const char*>(both), 16)},
        {"price range without working orders", 0x4010, InstrumentRequest("cu2508"), 0x4011, 16,
         std::string(reinterpret_cast<const char*>(none), 16)},
        {"instrument field without a zero", 0x4010, std::string(96, 'x'), 0, 0, ""},
        {"open pending volume", 0x4012, rbOnly, 0x4013, 100,
         rbOnly + std::string(reinterpret_cast<const char*>(&open6), 4)},
        {"position ids", 0x5101, "", 0x5102, 4, std::string("\1\0\0\0", 4)},
        {"combination ids, none", 0x5501, "", FailWord(0x5502), 0, ""},
        {"position by id", 0x5103, std::string("\1\0\0\0", 4), 0x5105, 592, ""},
        {"position by key", 0x5104, std::string(66, '\0'), 0x5105, 592, ""},
        {"position key of 65 bytes", 0x5104, std::string(65, '\0'), 0, 0, ""},
        {"no combination of that id", 0x5503, std::string("\1\0\0\0", 4), FailWord(0x5504), 0, ""},
        {"positions of an instrument", 0x5106, rbOnly, 0x5107, 2 * 592, ""},
        {"positions, account text ignored", 0x5108, std::string(32, 'x'), 0x5109, 3 * 592, ""},
        {"position details", 0x510A, std::string(32, '\0'), 0x510B, 432, ""},
        {"exchange ids", 0x6001, "", 0x6002, 64, Text("CFFEX", 32) + Text("SHFE", 32)},
        {"exchange time", 0x6003, "SHFE", 0x6004, 36, std::string("\x2a\0\0\0", 4) + Text("20150105 09:30:01", 32)},
        {"exchange without a time", 0x6003, "DCE", FailWord(0x6004), 0, ""},
        {"sessions of CFFEX", 0x6005, "CFFEX", 0x6006, 49, "201501050915201501051130 201501051300201501051515"},
        {"sessions of a commodity exchange", 0x6005, "SHFE", 0x6006, 74,
         "201501050900201501051015 201501051030201501051130 201501051330201501051500"},
        {"subscribe without payload", 0x7001, "", 0, 0, ""},
        {"stored quote", 0x7009, "rb2510", 0x700A, 672, ""},
        {"no stored quote", 0x7009, "zz", plugin::JoinCommand(0x700A, 1), 0, ""},
        {"simulation flag", 0x700C, "", 0x700D, 4, std::string(4, '\0')},
        {"no current instrument", 0x8011, "", FailWord(0x8012), 0, ""},
        {"colour flag", 0xB001, "", 0xB002, 4, std::string("\0\0\0\0", 4)},
        {"colour push from a plug-in", 0xB000, std::string(4, '\0'), 0, 0, ""},
    };
    // The cases run in order against one host, so they share its state; the case without a current
    // instrument holds because nothing before it sets one.
    for (const Case& c : cases) Check(c, Ask(c.command, c.payload));
}

TEST_F(RequestFixture, OrdersCancelsAndWhatComesWithoutAService) {
    std::string order(sizeof(PlatformStru_InputOrder), '\0');
    auto got = Ask(PLUSIN_CMD_ORDER_INSERT, order);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(PLUSIN_CMD_ORDER_INSERT_RSP, got[0].dwData);
    PlatformStru_InputOrder stamped;
    // The length is asserted first, since the copy below reads a whole order from behind the
    // four-byte id.
    ASSERT_EQ(4 + sizeof stamped, got[0].data.size());
    std::memcpy(&stamped, got[0].data.data() + 4, sizeof stamped);
    EXPECT_STREQ("9999", stamped.BrokerID);
    EXPECT_EQ(77, stamped.RequestID);
    // A return code travels as its 16 low bits, without payload.
    svr.insertResult = -999;
    // -999 in 16 bits is 65536 - 999 = 64537 = 0xFC19, which stands above the reply command
    // 0x8019.
    Check({"refused insert", PLUSIN_CMD_ORDER_INSERT_DIRECT, order, 0xFC198019u, 0, ""},
          Ask(PLUSIN_CMD_ORDER_INSERT_DIRECT, order));
    // Two working buys at 3000: one 0x8005 each with the request's id and the stored order's keys.
    got = Ask(PLUSIN_CMD_CANCEL_BY_PRICE_DIRECTION, DirectionPriceRequest("rb2510", '0', 3000 + 1e-12));
    // Both buys are cancelled, the opening and the closing one; the sell at 3010 stays.
    ASSERT_EQ(2u, got.size());
    for (const qm::PeerMessage& m : got) {
        EXPECT_EQ(PLUSIN_CMD_ORDER_ACTION_RSP, m.dwData);
        EXPECT_EQ(208u + 4, m.data.size());
        EXPECT_EQ(plugin::MakeBody(9, nullptr, 0), m.data.substr(0, 4));
    }
    ASSERT_EQ(2u, svr.actions.size());
    // The request held just an instrument, a side and a price, so the order number, exchange and
    // session can only have come from the stored order.
    EXPECT_STREQ("  1234", svr.actions[0].OrderSysID);
    EXPECT_STREQ("SHFE", svr.actions[0].ExchangeID);
    EXPECT_STREQ("rb2510", svr.actions[0].InstrumentID);
    EXPECT_EQ(7, svr.actions[0].SessionID);
    // No working orders means nothing to cancel, and then there is no reply either, not even a
    // failure.
    EXPECT_TRUE(Ask(PLUSIN_CMD_CANCEL_BY_INSTRUMENT, InstrumentRequest("cu2508")).empty());
    CPlusin::SetCurrentInstrument("rb2510");
    Check({"current instrument", 0x8011, "", 0x8012, 64, Text("rb2510", 64)}, Ask(0x8011, ""));

    // Multi-account: an account without a service fails.
    PlatformCfg::NetVersion = true;
    Check({"positions of an account without a service", 0x5108, Text("nobody", 32), FailWord(0x5109), 0, ""},
          Ask(0x5108, Text("nobody", 32)));
    PlatformCfg::NetVersion = false;

    // Without a service the commands differ: orders, cancels and the exchange time stay silent, a
    // stored quote gives status 1, the id and instrument queries give 999, and a subscription is
    // still acknowledged.
    OverrideCurrentSvr(nullptr);
    const Case cases[] = {
        {"insert", 0x8001, order, 0, 0, ""},
        {"direct insert", 0x8018, order, 0, 0, ""},
        {"action", 0x8004, std::string(208, '\0'), 0, 0, ""},
        {"cancel by instrument", 0x8009, InstrumentRequest("rb2510"), 0, 0, ""},
        {"cancel by price", 0x8010, std::string(104, '\0'), 0, 0, ""},
        {"cancel by price and side", 0x8013, DirectionPriceRequest("rb2510", '0', 3000), 0, 0, ""},
        {"exchange time", 0x6003, "SHFE", 0, 0, ""},
        {"quote", 0x7009, "rb2510", plugin::JoinCommand(0x700A, 1), 0, ""},
        {"subscribe", 0x7001, "rb2510", 0x7002, 0, ""},
        {"account id", 0x2005, "", FailWord(0x2006), 0, ""},
        {"instruments", 0x3001, "SHFE", FailWord(0x3002), 0, ""},
        {"current instrument set, no service", 0x8011, "", FailWord(0x8012), 0, ""},
    };
    for (const Case& c : cases) Check(c, Ask(c.command, c.payload));
    // The acknowledged subscription above must not have reached the double, which is no longer the
    // current service.
    EXPECT_TRUE(svr.quoteCalls.empty());
}

TEST_F(RequestFixture, BusinessIdsSubscribedInOrderAndColourFlag) {
    // No request is sent first: the list was filled while the fixture started the host. The vector
    // compare makes the order of the ids part of the contract, not just their presence.
    EXPECT_EQ((std::vector<int>{10, 9, 8, 22, 37, 20, 23, 6, 7, 4, 5}), svr.subscribedBids);
    shell.colorMode = 1;
    Check({"dark", 0xB001, "", 0xB002, 4, std::string("\1\0\0\0", 4)}, Ask(0xB001, ""));
}

// A quote package of the data center for one instrument.
std::vector<char> QuotePackage(const char* instrument, int32_t size = 696) {
    std::vector<char> p(static_cast<size_t>(size) + 8, '\0');
    const int32_t bid = 10;
    std::memcpy(&p[0], &bid, 4);
    std::memcpy(&p[8], &size, 4);
    std::strncpy(&p[25], instrument, 63);
    return p;
}

TEST_F(RequestFixture, QuoteTableLimitSharingAndUnsubscribing) {
    PlatformCfg::MaxSubscribeCountInPlugins = 10;
    // 11 instruments pass at the default limit of 10, the 12th is refused with status 1.
    for (int i = 0; i < 12; ++i) {
        const std::string id = "i" + std::to_string(i);
        // The limit is compared with the number already in the table: the eleventh instrument (i =
        // 10) finds ten there and passes, the twelfth finds eleven and is refused.
        Check({"subscribe", 0x7001, id, i < 11 ? 0x7002u : plugin::JoinCommand(0x7002, 1), 0, ""}, Ask(0x7001, id));
    }
    // The refused instrument reaches neither the service nor the table.
    EXPECT_EQ(11u, svr.quoteCalls.size());
    EXPECT_EQ("i0:8132:0", svr.quoteCalls[0]);
    EXPECT_EQ(11u, CPlusin::QuoteCount());

    // A second subscriber gets no reply; both receive the quote, nobody else's quote pushes.
    Collector second;
    EXPECT_TRUE(Ask(0x7001, "i0", 9, &second).empty());
    std::vector<char> quote = QuotePackage("i0");
    // Gives the record a running byte pattern outside the 64-byte instrument field, so a payload
    // copied from a wrong offset cannot compare equal. The instrument must stay intact, or the
    // quote would find no subscribers.
    for (size_t i = 16; i < quote.size(); ++i)
        if (i < 25 || i >= 25 + 64) quote[i] = static_cast<char>(i);
    const size_t before[2] = {plugin.Got().size(), second.Got().size()};
    CPlusin::OnBusinessPackage(8132, quote.data());
    // One message for each subscriber of i0, although plugin also holds ten other instruments.
    EXPECT_EQ(2u, CPlusin::QueuedForTest());
    CPlusin::HoldSendsForTest(false);
    for (Collector* c : {&plugin, &second}) {
        const size_t n = before[c == &plugin ? 0 : 1];
        ASSERT_TRUE(c->WaitFor(n + 1));
        const qm::PeerMessage m = c->Got()[n];
        EXPECT_EQ(PLUSIN_CMD_PUSH_DEPTH_MARKET_DATA, m.dwData);
        // A push answers no request, so its id is 0; the payload is the 672-byte record alone,
        // without the package header.
        EXPECT_EQ(plugin::MakeBody(0, &quote[16], 672), m.data);
    }
    // Held again so that the queue counts below are exact and are not emptied by delivery.
    CPlusin::HoldSendsForTest(true);
    auto none = [&](std::vector<char> package) {
        CPlusin::OnBusinessPackage(8132, package.data());
        EXPECT_EQ(0u, CPlusin::QueuedForTest());
    };
    // The first package is one byte short of the expected size; the second is well formed but
    // names an instrument without a subscriber.
    none(QuotePackage("i0", 695));
    none(QuotePackage("nobody"));

    // 0x7004 never replies; the last subscriber's ends the service subscription.
    EXPECT_TRUE(Ask(0x7004, "i0").empty());
    // Still 11: neither the second subscription to i0 nor the end of the first subscriber's share
    // was passed on to the service.
    EXPECT_EQ(11u, svr.quoteCalls.size());
    EXPECT_TRUE(Ask(0x7004, "i0", 9, &second).empty());
    EXPECT_EQ("i0:8132:1", svr.quoteCalls.back());
    // Unsubscribing an instrument that is no longer in the table is silent too, and the count
    // stays at 11 - 1 = 10.
    EXPECT_TRUE(Ask(0x7004, "i0").empty());
    EXPECT_EQ(10u, CPlusin::QuoteCount());
}

TEST_F(RequestFixture, DroppedSubscribersLeaveTheQuoteTable) {
    Program("A", Descriptor("A"));
    ASSERT_TRUE(CPlusin::RegisterPluginFile(dir + "/A", false));
    // The registration answer has to arrive before the test goes on, so delivery is let through
    // for this step and held again afterwards.
    CPlusin::HoldSendsForTest(false);
    auto instance = std::make_unique<Collector>();
    ASSERT_EQ(qm::PeerSend::Delivered, Register(instance->Handle(), "A", 0));
    ASSERT_TRUE(instance->WaitFor(1));
    CPlusin::HoldSendsForTest(true);
    // Three situations after the instance is gone: "shared" still has the fixture's endpoint,
    // "alone" has nobody left, and "stray" belonged to an endpoint the host never registered.
    Ask(0x7001, "shared", 9, instance.get());
    Ask(0x7001, "alone", 9, instance.get());
    Ask(0x7001, "shared");
    // A subscriber that never registered, gone too.
    auto stray = std::make_unique<Collector>();
    Ask(0x7001, "stray", 9, stray.get());
    // Forgets the subscriptions, so that what is recorded from here on comes from the clean-up.
    svr.quoteCalls.clear();
    // Destroying the collectors makes their endpoints vanish without a word to the host;
    // CheckAlive has to find that out and drop their entries.
    instance.reset();
    stray.reset();
    CPlusin::CheckAlive();
    // Compared as sets because the order in which the clean-up ends the subscriptions is not part
    // of the contract. "shared" must be absent, since ending it would cut off the remaining
    // subscriber.
    EXPECT_EQ((std::set<std::string>{"alone:8132:1", "stray:8132:1"}),
              std::set<std::string>(svr.quoteCalls.begin(), svr.quoteCalls.end()));
    EXPECT_EQ(std::vector<int32_t>{plugin.Handle()}, CPlusin::QuoteSubscribers("shared"));
    EXPECT_EQ(1u, CPlusin::QuoteCount());
}

TEST_F(RequestFixture, OrderSettingsFlagsAndVolumes) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_TRUE(cfg && cfg->GetOrderCfg());
    OrderCfg* order = cfg->GetOrderCfg();
    // The two flags get opposite values, so a handler that mixed them up would fail; the volumes
    // all differ, so their order is checked as well.
    order->bMouseInputInstrumentId.value = true;
    order->bMouseInputVolume.value = false;
    for (int i = 0; i < 9; ++i) order->Volume.v[i] = i + 1;
    const int32_t volumes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Case cases[] = {
        {"instrument from a list", 0x9001, "", 0x9002, 1, std::string(1, '\1')},
        {"volume from a list", 0x9003, "", 0x9004, 1, std::string(1, '\0')},
        {"preset volumes", 0x9005, "", 0x9006, 36, std::string(reinterpret_cast<const char*>(volumes), 36)},
        {"not a settings query", 0x9007, "", 0, 0, ""},
    };
    for (const Case& c : cases) Check(c, Ask(c.command, c.payload));
}

// Without the configuration the settings queries get no reply at all.
TEST_F(RequestFixture, SettingsUnansweredWithoutConfiguration) {
    // The existing instance has to go first, otherwise GetInstance would return it and never
    // attempt the allocation that is meant to fail.
    CfgMgr::DestroyInstance();
    g_failNothrowSize = sizeof(CfgMgr);
    // Kept in a variable and asserted later: an ASSERT here could leave the test with the failing
    // allocation still switched on for the tests that follow.
    const bool missing = CfgMgr::GetInstance() == nullptr;
    std::vector<std::vector<qm::PeerMessage>> replies;
    const uint16_t commands[] = {0x9001, 0x9003, 0x9005};
    for (uint16_t command : commands) replies.push_back(Ask(command, ""));
    g_failNothrowSize = 0;
    ASSERT_TRUE(missing);
    for (const auto& got : replies) EXPECT_TRUE(got.empty());
    ASSERT_TRUE(CfgMgr::GetInstance());
    // The head is left empty because the configuration has just been created anew and the flag's
    // value is not the point; one byte of reply shows that the query works again.
    Check({"configuration back", 0x9001, "", 0x9002, 1, ""}, Ask(0x9001, ""));
}

// The current group's ids, each cut to 31 characters in 32 bytes; an empty group, no current
// group and no service all fail.
TEST_F(RequestFixture, OwnGroupInstrumentsOrFailure) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    ASSERT_TRUE(cfg);
    // The configuration is one shared instance, so groups from elsewhere are removed before the
    // test and its own are removed at the end.
    cfg->DeleteAllInstrumentGroups();
    const std::string longId(40, 'x');
    const int full = cfg->AddInstrumentGroup("full", true, 71);
    cfg->AddGroupInstrument(full, "rb2510");
    cfg->AddGroupInstrument(full, longId.c_str());
    cfg->AddInstrumentGroup("empty", true, 72);
    // 71 and 72 are the ids given to the two groups above, and 73 belongs to none. The last case
    // repeats the full group without a service, to show that stored ids alone are not enough for
    // an answer.
    const struct {
        const char* what;
        int32_t current;
        bool service;
        Case c;
    } cases[] = {
        {"two ids", 71, true, {"", 0x7011, "", 0x7012, 64, Text("rb2510", 32) + Text(longId.substr(0, 31), 32)}},
        {"empty group", 72, true, {"", 0x7011, "", FailWord(0x7012), 0, ""}},
        {"no such group", 73, true, {"", 0x7011, "", FailWord(0x7012), 0, ""}},
        {"two ids, no service", 71, false, {"", 0x7011, "", FailWord(0x7012), 0, ""}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        cfg->SetCurrentGroupId(k.current);
        OverrideCurrentSvr(k.service ? &svr : nullptr);
        Check(k.c, Ask(k.c.command, k.c.payload));
    }
    // The last case leaves no current service; the double is put back so that the fixture shuts
    // the host down with it in place.
    OverrideCurrentSvr(&svr);
    cfg->DeleteAllInstrumentGroups();
}

// Every fixed-size request one byte short or long gets no reply; any command of the families
// with any payload of up to 1 000 bytes of noise answers at most once (a cancel once per
// working order) and cancels only stored orders.
TEST_F(RequestFixture, WrongSizesGetNoReplyAndNoiseNoOrder) {
    // Each command with the one payload length it accepts, four-byte id not counted.
    const std::pair<uint16_t, size_t> fixed[] = {
        {0x4003, 4},   {0x4004, 104}, {0x4007, 112}, {0x4010, 96},  {0x4012, 96},  {0x5103, 4},
        {0x5104, 66},  {0x5106, 96},  {0x5108, 32},  {0x510A, 32},  {0x5503, 4},   {0x8001, 352},
        {0x8004, 208}, {0x8009, 96},  {0x8010, 104}, {0x8013, 112}, {0x8018, 352},
    };
    for (const auto& f : fixed)
        for (size_t size : {f.second - 1, f.second + 1}) {
            SCOPED_TRACE(std::to_string(f.first) + " with " + std::to_string(size));
            // The bytes are all zero and just the length is wrong, so silence here comes from the
            // size check.
            EXPECT_TRUE(Ask(f.first, std::string(size, '\0')).empty());
        }
    // Starts the record of cancels afresh, so that the last check covers what the noise caused.
    svr.actions.clear();
    uint32_t seed = 7;
    // A linear congruential generator with a fixed seed: each run makes the same requests, so a
    // failure can be repeated. The unsigned arithmetic wraps at 32 bits by definition.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 3000; ++i) {
        // Commands from 0x2000 to 0xBFFF, which takes in the families and the unused numbers
        // between them.
        const uint16_t command = static_cast<uint16_t>(0x2000 + next() % 0xA000);
        std::string noise(next() % 1000, '\0');
        // The low bits of such a generator repeat after short periods, so the noise is taken from
        // the upper half.
        for (char& c : noise) c = static_cast<char>(next() >> 16);
        // Orders and actions of a plug-in are sent as they come; noise is for everything else.
        if (command == 0x8001 || command == 0x8018 || command == 0x8004) continue;
        // Three is the number of working orders of rb2510, the most a single cancel could answer
        // for; outside that command range one reply is the limit.
        EXPECT_LE(Ask(command, noise).size(), command >= 0x8009 && command <= 0x8013 ? 3u : 1u) << command;
    }
    // Cancels act only on the stored working orders: none of noise's own.
    for (const CThostFtdcInputOrderActionField& a : svr.actions) EXPECT_STREQ("  1234", a.OrderSysID);
}
