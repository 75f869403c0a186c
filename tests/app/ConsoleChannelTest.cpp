// The console launcher's commands against a recording trading port, and the notice channel's
// decisions.
#include <cstring>

#include <gtest/gtest.h>

#include "shared/SharedRecords.h"
#include "terminal/app/ConsoleChannel.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/trading/PlatformStru_Positions.h"

namespace {

// Answers from its public fields, so a test sets up the market before running a command, and keeps
// a copy of each request in the order sent. Both request methods return 0, so no case here covers
// a request the port turns down.
class RecordingPort : public ConsolePort {
public:
    bool service = true;
    std::set<std::string> instruments;
    bool hasQuote = true;
    double upper = 3359, lower = 2921;
    std::vector<PlatformStru_Position> positions;
    std::vector<PlatformStru_OrderInfo> waiting;
    std::vector<PlatformStru_InputOrder> inserts;
    std::vector<CThostFtdcInputOrderActionField> actions;

    bool HasService() override { return service; }
    void GetInstrumentList(std::set<std::string>& out) override { out = instruments; }
    // The limits are written even when the answer is false. The "no quote" case still expects
    // price 0, which proves that the command goes by the return value and not by the filled
    // fields.
    bool GetQuote(const std::string&, PlatformStru_DepthMarketData& out) override {
        out.UpperLimitPrice = upper;
        out.LowerLimitPrice = lower;
        return hasQuote;
    }
    void GetPositions(std::vector<PlatformStru_Position>& out) override { out = positions; }
    void GetWaitOrders(std::vector<PlatformStru_OrderInfo>& out) override { out = waiting; }
    int ReqOrderAction(CThostFtdcInputOrderActionField& a, int) override {
        actions.push_back(a);
        return 0;
    }
    int GetNextRequestID() override { return 77; }
    int ReqOrderInsert(PlatformStru_InputOrder& o, int) override {
        inserts.push_back(o);
        return 0;
    }
};

// Every record carries sequence 42, the number the expected replies repeat. CancelScope starts as
// '0', so a test that wants all waiting orders cancelled overwrites it afterwards.
ConsoleCommandRecord Record(int32_t kind, char openClose, char direction, int32_t volume, char mode, const char* id) {
    ConsoleCommandRecord r;
    std::memset(&r, 0, sizeof r);
    r.Sequence = 42;
    r.Kind = kind;
    r.Volume = volume;
    r.OpenClose = openClose;
    r.Direction = direction;
    r.PriceMode = mode;
    r.CancelScope = '0';
    // strncpy pads a short id with zeros but adds no terminator to one that fills the field; the
    // ids passed in here are short enough to stay terminated.
    std::strncpy(r.InstrumentID, id, sizeof r.InstrumentID);
    return r;
}

PlatformStru_Position Position(const char* id, char direction, int today, int yesterday) {
    PlatformStru_Position p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    std::strcpy(p.InstrumentID, id);
    p.PosiDirection = direction;
    // The total is kept equal to the two closable parts, so 3 today and 4 yesterday make a
    // position of 7.
    p.Position = today + yesterday;
    p.CanCloseTodayVolume = today;
    p.CanCloseYdVolume = yesterday;
    return p;
}

// Orders made here differ only in OrderRef, so the reference alone tells which one a cancel
// picked.
PlatformStru_OrderInfo Waiting(const char* ref) {
    PlatformStru_OrderInfo o;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    std::strcpy(o.OrderRef, ref);
    std::strcpy(o.InstrumentID, "rb2510");
    o.FrontID = 1;
    o.SessionID = 2;
    return o;
}

// Replies pile up over successive runs of one object; a test that checks a second run by itself
// clears them first.
struct CommandRun {
    std::vector<std::pair<int32_t, int32_t>> replies;
    void operator()(RecordingPort& port, const void* data, size_t size, std::vector<int> randoms = {}) {
        size_t next = 0;
        RunConsoleCommand(
            data, size, port, [&](int32_t seq, int32_t status) { replies.emplace_back(seq, status); },
            [&] { return next < randoms.size() ? randoms[next++] : 0; });
    }
};

using Replies = std::vector<std::pair<int32_t, int32_t>>;

} // namespace

TEST(ConsoleCommand, OrdersTakeTheirPriceVolumeAndOffsetAsTheRecordSays) {
    struct Case {
        const char* name;
        ConsoleCommandRecord record;
        std::vector<PlatformStru_Position> positions;
        bool quote;
        std::vector<int> randoms;
        Replies replies;
        char direction, offset;  // of the order sent; 0: nothing sent
        int volume;
        double price;
    };
    // Volume 0 with a draw of 6 expects 7 lots, one more than the draw. Volume -1 takes what can
    // be closed: 3 of today's lots with offset '3', or 120 of yesterday's cut to 50 with offset
    // '1'. A long position ('2') is closed by a sell at the lower limit 2921, a short one ('3') by
    // a buy at the upper limit 3359. In the last case draw 0 chooses open and draw 1 chooses sell.
    const Case cases[] = {
        {"buy open at the upper limit, volume from rand", Record(1, '0', '0', 0, '0', "rb2510"), {}, true, {6}, {{42, 0}, {42, 1}}, '0', '0', 7, 3359},
        {"buy open at the lower limit", Record(1, '0', '0', 2, '1', "rb2510"), {}, true, {}, {{42, 0}, {42, 1}}, '0', '0', 2, 2921},
        {"sell open at the lower limit", Record(1, '0', '1', 2, '0', "rb2510"), {}, true, {}, {{42, 0}, {42, 1}}, '1', '0', 2, 2921},
        {"no quote: price 0", Record(1, '0', '0', 1, '0', "rb2510"), {}, false, {}, {{42, 0}, {42, 1}}, '0', '0', 1, 0},
        {"close naming an instrument", Record(1, '1', '0', 1, '0', "rb2510"), {Position("rb2510", '2', 3, 0)}, true, {}, {{42, 0}, {42, 2}}, 0, 0, 0, 0},
        {"close without positions", Record(1, '1', '0', 1, '0', ""), {}, true, {}, {{42, 0}, {42, 2}}, 0, 0, 0, 0},
        {"close today of a long", Record(1, '1', '9', -1, '0', ""), {Position("rb2510", '2', 3, 4)}, true, {0}, {{42, 0}, {42, 1}}, '1', '3', 3, 2921},
        {"close of 120 yesterday lots, at most 50", Record(1, '1', '0', -1, '0', ""), {Position("cu2508", '3', 0, 120)}, true, {0}, {{42, 0}, {42, 1}}, '0', '1', 50, 3359},
        {"positive volume kept for a close", Record(1, '1', '0', 9, '0', ""), {Position("cu2508", '3', 0, 120)}, true, {0}, {{42, 0}, {42, 1}}, '0', '1', 9, 3359},
        {"open/close and direction at random", Record(1, 'x', 'x', 1, '0', "rb2510"), {}, true, {0, 1}, {{42, 0}, {42, 1}}, '1', '0', 1, 2921},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPort port;
        port.positions = c.positions;
        port.hasQuote = c.quote;
        CommandRun run;
        run(port, &c.record, sizeof c.record, c.randoms);
        EXPECT_EQ(c.replies, run.replies);
        if (!c.direction) {
            EXPECT_TRUE(port.inserts.empty());
            continue;
        }
        // ASSERT leaves the whole test on failure, so inserts[0] is never read from an empty
        // vector, but the remaining cases are then skipped too.
        ASSERT_EQ(1u, port.inserts.size());
        const PlatformStru_InputOrder& o = port.inserts[0];
        EXPECT_EQ(c.direction, o.Direction);
        EXPECT_EQ(c.offset, o.CombOffsetFlag[0]);
        EXPECT_EQ(c.volume, o.VolumeTotalOriginal);
        EXPECT_DOUBLE_EQ(c.price, o.LimitPrice);
        EXPECT_EQ('1', o.CombHedgeFlag[0]);
    }
}

TEST(ConsoleCommand, CancelsTheFirstOrEveryWaitingOrder) {
    for (const char scope : {'0', '1'}) {
        RecordingPort port;
        port.waiting = {Waiting("1"), Waiting("2"), Waiting("3")};
        ConsoleCommandRecord r = Record(2, '0', '0', 1, '0', "");
        r.CancelScope = scope;
        CommandRun run;
        run(port, &r, sizeof r);
        EXPECT_EQ((Replies{{42, 0}, {42, 1}}), run.replies);
        // Three orders wait: scope '0' must produce one action, scope '1' three. Either way the
        // first action names reference "1", so the port's order is followed.
        ASSERT_EQ(scope == '0' ? 1u : 3u, port.actions.size());
        EXPECT_STREQ("1", port.actions[0].OrderRef);
        EXPECT_EQ(2, port.actions[0].SessionID);
        EXPECT_TRUE(port.inserts.empty());
    }
    // With nothing waiting, the command is still acknowledged with 0 and then answered 2 instead
    // of 1.
    RecordingPort none;
    ConsoleCommandRecord r = Record(2, '0', '0', 1, '0', "");
    CommandRun run;
    run(none, &r, sizeof r);
    EXPECT_EQ((Replies{{42, 0}, {42, 2}}), run.replies);
}

TEST(ConsoleCommand, BadBlocksAndUnknownKindsNeverSendMoreThanThePartSays) {
    RecordingPort port;
    port.waiting = {Waiting("1")};
    // The set iterates in sorted order, so index 1 is "rb2510"; the random order below depends on
    // that.
    port.instruments = {"a2509", "rb2510"};
    {
        // Kind 7: an order or a cancel at random, both replies with the record's sequence.
        ConsoleCommandRecord r = Record(7, '0', '0', 1, '0', "");
        CommandRun run;
        // A first draw of 1 leads to the cancel, which needs the waiting order set up above.
        run(port, &r, sizeof r, {1, 1});
        EXPECT_EQ((Replies{{42, 0}, {42, 1}}), run.replies);
        ASSERT_EQ(1u, port.actions.size());
        run.replies.clear();
        // rand picks the order branch, then the second instrument.
        run(port, &r, sizeof r, {0, 1});
        EXPECT_EQ((Replies{{42, 0}, {42, 1}}), run.replies);
        ASSERT_EQ(1u, port.inserts.size());
        EXPECT_STREQ("rb2510", port.inserts[0].InstrumentID);
    }
    // Drops the random order just recorded, so the emptiness check below speaks for the short
    // blocks alone.
    port.inserts.clear();
    {
        // Shorter than the record: refused with its sequence; without a sequence, silence.
        const ConsoleCommandRecord r = Record(1, '0', '0', 1, '0', "rb2510");
        CommandRun run;
        // Forty bytes still contain the four-byte sequence, two bytes cannot, and a null block has
        // none whatever its stated size. Three runs therefore leave just one pair of replies.
        run(port, &r, 40);
        run(port, &r, 2);
        run(port, nullptr, 52);
        EXPECT_EQ((Replies{{42, 0}, {42, 2}}), run.replies);
        EXPECT_TRUE(port.inserts.empty());
    }
    {
        // An instrument id filling its field ends at 31 characters.
        ConsoleCommandRecord r = Record(1, '0', '0', 1, '0', "");
        // Fills every byte, leaving no terminator in the field, so the reader has to stop at the
        // field's end by itself.
        std::memset(r.InstrumentID, 'A', sizeof r.InstrumentID);
        CommandRun run;
        run(port, &r, sizeof r);
        ASSERT_EQ(1u, port.inserts.size());
        EXPECT_EQ(std::string(31, 'A'), port.inserts[0].InstrumentID);
    }
    {
        // The record is the valid buy-open used earlier, so the missing service is the sole reason
        // for the answer 2.
        RecordingPort off;
        off.service = false;
        const ConsoleCommandRecord r = Record(1, '0', '0', 1, '0', "rb2510");
        CommandRun run;
        run(off, &r, sizeof r);
        EXPECT_EQ((Replies{{42, 0}, {42, 2}}), run.replies);
    }
}

TEST(NoticeChannel, OnlyAFourByteRequestAsksForTheText) {
    int32_t handle = 0;
    const int32_t value = 1234;
    // The four bytes are the integer's own memory, so the handle comes back as 1234 in the
    // machine's byte order.
    EXPECT_EQ(NoticeAction::SendContent, NoticeMessageAction(1, std::string(reinterpret_cast<const char*>(&value), 4), handle));
    EXPECT_EQ(1234, handle);
    // Each of these two requests breaks one condition: the right message with eight bytes, then
    // four bytes under message 2.
    EXPECT_EQ(NoticeAction::Ignore, NoticeMessageAction(1, std::string(8, '\1'), handle));
    EXPECT_EQ(NoticeAction::Ignore, NoticeMessageAction(2, std::string(4, '\1'), handle));
    EXPECT_EQ(NoticeAction::ViewerGone, NoticeMessageAction(3, std::string(), handle));
    // The directory already ends in a slash and is joined as it is; the handle is passed as
    // decimal text.
    EXPECT_EQ((std::vector<std::string>{"/opt/qm/Heraldane", "808"}), NoticeViewerArgs("/opt/qm/", 808));
}
