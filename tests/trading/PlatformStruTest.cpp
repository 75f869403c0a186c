/*
 * Pins down the byte layout of the platform's records, how they are built from CTP fields, and how
 * their keys sort. A record starts out reset, with markers where a value is unknown; FromCtp then
 * copies what the CTP field supplies, and the places it has no source for keep their markers. Keys
 * are made from finished records and depend on texts being trimmed and zero-filled. The first
 * tests therefore check the reset images, the next ones the builders and formatted texts, and the
 * last ones the comparisons and key orders that sorted containers rely on.
 */
#include "terminal/trading/PlatformStru.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The largest finite double. Zero cannot serve as the marker for a missing value, because it is a
// valid price or amount.
constexpr double kUnsetD = 1.7976931348623157e308;
// The counterpart for 32-bit counts and volumes, where 0 is a valid value too.
constexpr int32_t kUnsetI = -17891602;

// The expected image of a reset record: zero bytes, then the markers at the given offsets.
struct Image {
    // As long as the record itself. The setters write without checking bounds, so an offset plus
    // the width of its value must stay within this size.
    std::vector<uint8_t> bytes;
    explicit Image(size_t size) : bytes(size, 0) {}
    // Copies the bytes of the value, so the offset needs no alignment. Returning the image allows
    // chaining, and a later call overwrites an earlier one at the same place.
    Image& D(std::initializer_list<size_t> offs, double v = kUnsetD) {
        for (size_t o : offs) std::memcpy(&bytes[o], &v, 8);
        return *this;
    }
    // With 816 to 888 this writes (888 - 816) / 8 + 1 = 10 doubles, the last one ending at byte
    // 895. The distance must be a multiple of 8, or the loop stops short of the upper offset.
    Image& DRange(size_t from, size_t to) {  // every double from..to inclusive
        for (size_t o = from; o <= to; o += 8) D({o});
        return *this;
    }
    // Same as D for 4-byte integers; the bytes next to them stay as they were, so padding after a
    // lone integer is still expected to be zero.
    Image& I(std::initializer_list<size_t> offs, int32_t v = kUnsetI) {
        for (size_t o : offs) std::memcpy(&bytes[o], &v, 4);
        return *this;
    }
    Image& B(size_t off, uint8_t v) {
        bytes[off] = v;
        return *this;
    }
};

// Compares the whole object, padding included, so a reset has to clear the gaps between fields as
// well. The size is checked first because the loop indexes the image by the record's size. It
// stops at the first difference and names the offset, which leads to the field.
template <class T>
void ExpectImage(const T& record, const Image& expected) {
    ASSERT_EQ(sizeof(T), expected.bytes.size());
    const auto* got = reinterpret_cast<const uint8_t*>(&record);
    for (size_t i = 0; i < sizeof(T); ++i)
        ASSERT_EQ(expected.bytes[i], got[i]) << "byte " << i;
}

// Reads by offset, so that a test can check a run of fields in a loop without naming them. Copying
// the bytes avoids alignment and aliasing trouble.
template <class T>
double DoubleAt(const T& r, size_t off) {
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + off, 8);
    return v;
}

template <class T>
int32_t IntAt(const T& r, size_t off) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + off, 4);
    return v;
}

// Fills a text slot completely, without its terminating zero, as a damaged source might.
template <size_t N>
void FillSlot(char (&slot)[N], char c) {
    // N is taken from the array itself, so the fill covers the slot exactly, including the byte
    // where the ending zero would be.
    std::memset(slot, c, N);
}

}  // namespace

// Sizes and offsets are written as plain numbers, so a field that is added, moved or resized makes
// the test fail. Whoever changes a record on purpose has to work out its image again.
TEST(PlatformRecords, ResetsHoldTheNoValueMarkersExactlyWhereGiven) {
    // Besides the ten markers a new order has a single byte that is not zero, the 1 at offset 912.
    ExpectImage(PlatformStru_OrderInfo(), Image(920).DRange(816, 888).B(912, 1));
    ExpectImage(PlatformStru_TradeInfo(), Image(400).D({368, 376, 384}).I({360}));
    ExpectImage(PlatformStru_Position(),
                Image(592)
                    .I({68, 72, 76, 80, 84, 88, 128, 132, 280, 284, 288, 292, 304})
                    .I({392, 396, 400, 404, 408, 412, 416, 420, 424, 448, 452})
                    .D({96, 104, 112, 120})
                    .DRange(136, 272)
                    .D({296, 312, 320, 376, 384, 432, 440, 456, 464}));
    // The double at offset 256 is the exception: it holds the integer marker's value as a double,
    // not the usual double marker, so a check against kUnsetD would take it for a real number.
    ExpectImage(PlatformStru_PositionDetail(),
                Image(432)
                    .D({96})
                    .DRange(168, 240)
                    .D({256}, -17891602.0)
                    .I({88, 116, 248, 264, 268})
                    .DRange(272, 336)
                    .D({376, 384}));
    ExpectImage(PlatformStru_PositionDetailComb(), Image(256).D({136, 144, 152, 160}).I({132, 168, 172}));
    ExpectImage(PlatformStru_TradingAccountInfo(),
                Image(776).DRange(24, 184).DRange(208, 248).DRange(264, 448));
    ExpectImage(PlatformStru_InstrumentCommissionRate(), Image(120).DRange(56, 112));
    ExpectImage(PlatformStru_InstrumentMarginRate(), Image(144).DRange(64, 88).DRange(104, 136));

    Image quote(672);
    quote.DRange(120, 168).I({176}).DRange(184, 240);
    // The ten price levels lie in two blocks of five, 32 bytes per level, with the double at 424
    // between them. Level 4 starts at 264 + 128 = 392 and level 7 at 432 + 64 = 496. Within a
    // level a double and an integer follow each other twice.
    for (size_t level = 0; level < 10; ++level) {
        const size_t base = level < 5 ? 264 + 32 * level : 432 + 32 * (level - 5);
        quote.D({base, base + 16}).I({base + 8, base + 24});
    }
    // Offset 588 is the last four bytes of the tenth level, which starts at 560. In the other
    // levels these bytes are zero; here they hold an integer marker.
    quote.D({424}).I({588}).DRange(592, 664);
    ExpectImage(PlatformStru_DepthMarketData(), quote);

    // These three have no markers: after a reset, zero is their only content, so a missing value
    // cannot be told from a real 0.
    ExpectImage(PlatformStru_InstrumentInfo(), Image(456));
    ExpectImage(PlatformStru_ExecOrderField(), Image(548));
    ExpectImage(PlatformStru_TradeTotalInfo(), Image(112));
}

TEST(PlatformRecords, ClearResetsAUsedRecord) {
    PlatformStru_OrderInfo order;
    // Fills the record with a pattern first, so that a byte Clear leaves out shows up, which it
    // would not do in a freshly built record. The cast states that the raw write over a class
    // object is intended.
    std::memset(static_cast<void*>(&order), 0x5A, sizeof order);
    order.Clear();
    ExpectImage(order, Image(920).DRange(816, 888).B(912, 1));
}

// Feeds the builder flags longer than it keeps and texts without an ending zero. The offset flag
// shrinks from \"13\" to its first character, while the hedge flag keeps four of five characters
// so that a zero fits at the end.
TEST(PlatformRecords, OrderBuilderCutsFlagsAndTexts) {
    CThostFtdcOrderField f{};
    std::strcpy(f.InvestorID, "8800123");
    std::strcpy(f.InstrumentID, "rb2510");
    std::memcpy(f.CombOffsetFlag, "13", 2);
    std::memcpy(f.CombHedgeFlag, "12345", 5);  // no terminator
    FillSlot(f.StatusMsg, 'x');                // no terminator
    f.LimitPrice = 3500.5;
    f.FrontID = 7;
    f.VolumeTotal = 3;

    PlatformStru_OrderInfo o;
    o.FromCtp(f);
    // A built record counts as filled: both flags are 0 after FromCtp.
    EXPECT_EQ(0, o.bInvalid);
    EXPECT_EQ(0, o.EmptyFlag);
    EXPECT_STREQ("8800123", o.Account);
    EXPECT_STREQ("rb2510", o.InstrumentID);
    // Compares all five bytes rather than the text, because the rest of the slot has to be zero
    // and not merely follow a zero.
    EXPECT_EQ(0, std::memcmp(o.CombOffsetFlag, "1\0\0\0\0", 5));
    EXPECT_EQ(0, std::memcmp(o.CombHedgeFlag, "1234\0", 5));
    // The 81-byte slot was full, so the last character gives way to the ending zero and 80 remain.
    EXPECT_EQ(std::string(80, 'x'), o.StatusMsg);
    EXPECT_EQ(3500.5, o.LimitPrice);
    EXPECT_EQ(7, o.FrontID);
    EXPECT_EQ(3, o.VolumeTotal);
    // These are the ten doubles from the reset image; the CTP order has no source for them, so the
    // builder must leave them alone.
    for (size_t off = 816; off <= 888; off += 8) EXPECT_EQ(kUnsetD, DoubleAt(o, off)) << off;
    EXPECT_EQ(0.0, o.PriceTick);
}

// With a volume of 5, an opening trade ('0') closes nothing of today and gives 0, and a
// close-today trade ('3') gives the full 5. For the flags '1', '2' and '4' the field keeps its
// marker, so a reader must check for the marker before adding these volumes up.
TEST(PlatformRecords, TradeBuilderSetsCloseTodayVolumeByOffsetFlag) {
    struct Case {
        char offset;
        int32_t expected;
    } cases[] = {{'0', 0}, {'3', 5}, {'1', kUnsetI}, {'2', kUnsetI}, {'4', kUnsetI}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        CThostFtdcTradeField f{};
        f.OffsetFlag = c.offset;
        f.Volume = 5;
        PlatformStru_TradeInfo t;
        t.FromCtp(f);
        EXPECT_EQ(c.expected, t.CloseTdVolume);
        EXPECT_EQ(kUnsetD, t.TradeCommission);
    }
}

// The ids arrive padded with blanks in front, behind or on both sides. The builders trim them so
// that the same trade gets the same id whichever CTP record it came from; otherwise keys made from
// them would not match.
TEST(PlatformRecords, TradeIdsLoseTheirPaddingEverywhere) {
    CThostFtdcTradeField tf{};
    std::strcpy(tf.InvestorID, "8800123");
    std::strcpy(tf.TradeID, "       12345");
    std::strcpy(tf.TradeDate, "20250102");
    tf.Direction = '0';
    PlatformStru_TradeInfo trade;
    trade.FromCtp(tf);
    EXPECT_STREQ("12345", trade.TradeID);
    EXPECT_STREQ("8800123", trade.Account);
    EXPECT_STREQ("12345", TradeKey(trade).TradeID);

    CThostFtdcInvestorPositionDetailField df{};
    std::strcpy(df.TradeID, "   12345  ");
    df.Margin = 1234.5;
    df.Volume = 2;
    PlatformStru_PositionDetail detail;
    detail.FromCtp(df);
    EXPECT_STREQ("12345", detail.TradeID);
    // The CTP field Margin lands in DetailMargin, so the name changes on the way.
    EXPECT_EQ(1234.5, detail.DetailMargin);
    EXPECT_EQ(2, detail.Volume);
    EXPECT_EQ(kUnsetI, IntAt(detail, 264));  // the platform tail keeps its reset values
    EXPECT_EQ(kUnsetD, DoubleAt(detail, 376));

    CThostFtdcInvestorPositionCombineDetailField cf{};
    std::strcpy(cf.ComTradeID, " 777 ");
    std::strcpy(cf.TradeID, "  12");
    std::strcpy(cf.InvestorID, "8800123");
    PlatformStru_PositionDetailComb comb;
    comb.FromCtp(cf);
    EXPECT_STREQ("777", comb.ComTradeID);
    // The combination detail carries two ids, and both have to be trimmed.
    EXPECT_STREQ("12", comb.TradeID);
    EXPECT_STREQ("8800123", comb.Account);
}

// The values CTP supplies are copied, and the platform's own counts and prices must still read as
// unknown afterwards, not as 0, which would look like an empty position.
TEST(PlatformRecords, PositionBuilderLeavesThePlatformCountsUnset) {
    CThostFtdcInvestorPositionField f{};
    std::strcpy(f.InstrumentID, "IF2509");
    std::strcpy(f.InvestorID, "8800123");
    f.PosiDirection = '2';
    f.Position = 4;
    f.TodayPosition = 1;
    f.UseMargin = 1000.0;
    f.AbandonFrozen = 2;
    PlatformStru_Position p;
    p.FromCtp(f);
    EXPECT_STREQ("8800123", p.Account);
    EXPECT_EQ(4, p.Position);
    EXPECT_EQ(1, p.TodayPosition);
    EXPECT_EQ(1000.0, p.UseMargin);
    EXPECT_EQ(2, p.AbandonFrozen);
    // Nine integers in a row, from 392 to 424 in steps of 4.
    for (size_t off = 392; off <= 424; off += 4) EXPECT_EQ(kUnsetI, IntAt(p, off)) << off;
    EXPECT_EQ(kUnsetI, p.YdPositionRemain);
    EXPECT_EQ(kUnsetD, p.ValuationPrice);
    EXPECT_EQ(kUnsetD, p.PositionMargin);
    EXPECT_EQ(0, p.reserved584);
}

TEST(PlatformRecords, ReferenceDataBuilders) {
    CThostFtdcInstrumentField inf{};
    std::strcpy(inf.InstrumentID, "m2509-C-3000");
    // The longest name that fits: 20 characters, with the zero in byte 21 coming from the braces
    // above. It must arrive uncut.
    std::memcpy(inf.InstrumentName, "ABCDEFGHIJKLMNOPQRST", 20);  // 20 characters, slot 21
    inf.ProductClass = '2';
    inf.PriceTick = 0.5;
    inf.OptionsType = '1';
    PlatformStru_InstrumentInfo ins;
    ins.FromCtp(inf);
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRST", ins.InstrumentName);
    EXPECT_STREQ("m2509-C-3000", ins.InstrumentID);
    EXPECT_EQ(0.5, ins.PriceTick);
    EXPECT_EQ('1', ins.OptionsType);
    EXPECT_EQ(0, ins.CombMarginDiscountMode);

    CThostFtdcProductField pf{};
    // One character more than fits. The builder keeps 20, and the short name is expected to be the
    // same text, as no other name is set in the source.
    FillSlot(pf.ProductName, 'p');  // 21 bytes without a terminator
    PlatformStru_ProductInfo product;
    product.FromCtp(pf);
    EXPECT_EQ(std::string(20, 'p'), product.ProductName);
    EXPECT_EQ(std::string(20, 'p'), product.ProductShortName);

    CThostFtdcInstrumentCommissionRateField cf{};
    cf.OpenRatioByMoney = 0.0001;
    PlatformStru_InstrumentCommissionRate comm;
    // The rates come in two steps. The futures record knows no strike rates, so they keep their
    // markers until FromCtpOption brings them into the same record.
    comm.FromCtp(cf);
    EXPECT_EQ(0.0001, comm.OpenRatioByMoney);
    EXPECT_EQ(kUnsetD, comm.StrikeRatioByMoney);
    EXPECT_EQ(kUnsetD, comm.StrikeRatioByVolume);
    CThostFtdcOptionInstrCommRateField of{};
    of.StrikeRatioByVolume = 2.0;
    comm.FromCtpOption(of);
    EXPECT_EQ(2.0, comm.StrikeRatioByVolume);

    CThostFtdcOptionInstrTradeCostField tf{};
    std::strcpy(tf.InstrumentID, "m2509-C-3000");
    tf.HedgeFlag = '1';
    tf.FixedMargin = 10;
    tf.ExchMiniMargin = 50;
    PlatformStru_InstrumentMarginRate margin;
    // Here the option record is the only source: it sets the amounts, while the futures ratios
    // keep their markers and the two flags at the end stay 0.
    margin.FromCtpOption(tf);
    EXPECT_STREQ("m2509-C-3000", margin.InstrumentID);
    EXPECT_EQ('1', margin.HedgeFlag);
    EXPECT_EQ(10, margin.FixedMargin);
    EXPECT_EQ(50, margin.ExchMiniMargin);
    EXPECT_EQ(kUnsetD, margin.LongMarginRatioByMoney);
    EXPECT_EQ(kUnsetD, margin.ShortMarginRatioByVolume);
    EXPECT_EQ(0, margin.IsRelative);
    EXPECT_EQ(0, margin.InvestorRange);
}

// Sets a few values spread over the record, among them the first bid and the fifth ask volume, to
// catch fields that the builder mixes up. The rest of the test is about what CTP does not deliver.
TEST(PlatformRecords, QuoteBuilderKeepsTheUnfilledFieldsUnset) {
    CThostFtdcDepthMarketDataField f{};
    std::strcpy(f.InstrumentID, "rb2510");
    std::strcpy(f.UpdateTime, "09:30:01");
    f.LastPrice = 3500;
    f.Volume = 12;
    f.BidPrice1 = 3499;
    f.AskVolume5 = 8;
    f.AveragePrice = 3498.5;
    f.SettlementPrice = 3510;
    f.PreSettlementPrice = 3480;
    PlatformStru_DepthMarketData q;
    q.FromCtp(f);
    EXPECT_STREQ("rb2510", q.InstrumentID);
    EXPECT_STREQ("09:30:01", q.UpdateTime);
    EXPECT_EQ(3500, q.LastPrice);
    EXPECT_EQ(12, q.Volume);
    EXPECT_EQ(3499, q.BidPrice1);
    EXPECT_EQ(8, q.AskVolume5);
    EXPECT_EQ(3498.5, q.AveragePrice);
    // Levels six to ten, starting at 432, 464, 496, 528 and 560. CTP quotes end at level five, so
    // price and volume must still carry their markers here.
    for (size_t off = 432; off < 592; off += 32) {
        EXPECT_EQ(kUnsetD, DoubleAt(q, off)) << off;
        EXPECT_EQ(kUnsetI, IntAt(q, off + 8)) << off;
    }
    EXPECT_EQ(kUnsetI, q.reserved588);
    EXPECT_EQ(kUnsetD, q.SettlementPriceLong);
    EXPECT_EQ(kUnsetD, q.PreSettlementPriceShort);
    // The settlement getters give the exchange's prices, not the unfilled per-side ones.
    EXPECT_EQ(3510, q.GetSettlementPriceEx());
    EXPECT_EQ(3480, q.GetPreSettlementPriceEx());
}

// The volume since the previous quote is never negative: a day volume below the previous one
// (the first quote of a new trading day) counts from zero.
TEST(PlatformRecords, VolumeSincePreviousQuote) {
    // A rise from 100 to 120 gives 20, and a drop from 2400 to 10 gives 10. If either volume is
    // unset the result is unset. That needs a check of its own, since subtracting the marker from
    // 120 would give 17891722, which looks like a real volume. The last row is the largest
    // difference that still fits in 32 bits.
    const struct {
        const char* name;
        int32_t previous, volume, since;
    } cases[] = {
        {"rise", 100, 120, 20},
        {"equal", 120, 120, 0},
        {"new day lower", 2400, 10, 10},
        {"new day opens at zero", 2400, 0, 0},
        {"first quote: no previous volume", kUnsetI, 120, kUnsetI},
        {"unset volume", 100, kUnsetI, kUnsetI},
        {"largest rise", 0, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(c.since, VolumeSincePrevious(c.previous, c.volume)) << c.name;
}

TEST(PlatformRecords, FormatTexts) {
    CThostFtdcForQuoteRspField f{};
    std::strcpy(f.TradingDay, "20250102");
    std::strcpy(f.InstrumentID, "m2509-C-3000");
    std::strcpy(f.ForQuoteSysID, "77");
    std::strcpy(f.ForQuoteTime, "10:00:00");
    std::strcpy(f.ActionDay, "20250102");
    // Compares the entire text: the fields are joined by a comma, a tab and a blank, with nothing
    // after the last one.
    EXPECT_EQ(
        "TradingDay=[20250102],\t InstrumentID=[m2509-C-3000],\t ForQuoteSysID=[77],\t "
        "ForQuoteTime=[10:00:00],\t ActionDay=[20250102]",
        PlatformStru_ForQuoteRsp().FromCtp(f).Format());

    CThostFtdcExecOrderField ef{};
    std::strcpy(ef.BrokerID, "9999");
    // Single-character flags are printed as numbers, so '1' appears as 49 and a flag that was not
    // set as 0.
    ef.OffsetFlag = '1';
    ef.Volume = 3;
    std::strcpy(ef.MacAddress, "00-11");
    const std::string text = PlatformStru_ExecOrderField().FromCtp(ef).Format();
    // Finding the text at position 0 means the output begins with it; empty fields still show up,
    // as a pair of brackets.
    EXPECT_EQ(0u, text.find("BrokerID=[9999],\t InvestorID=[],\t TraderID=[]"));
    EXPECT_NE(std::string::npos, text.find(",\t Volume=[3],\t OffsetFlag=[49],\t HedgeFlag=[0],"));
    EXPECT_NE(std::string::npos, text.find(",\t MacAddress=[00-11]"));

    // These slots are full to the last byte, so the formatted text would run past its limit. It
    // has to end at 1023 characters, however long the fields are.
    FillSlot(ef.StatusMsg, 'm');
    FillSlot(ef.ExchangeInstID, 'e');
    FillSlot(ef.BusinessUnit, 'b');
    FillSlot(ef.UserProductInfo, 'u');
    FillSlot(ef.ActiveUserID, 'a');
    FillSlot(ef.ClearingPartID, 'c');
    FillSlot(ef.InvestUnitID, 'i');
    FillSlot(ef.ExecOrderSysID, 's');
    FillSlot(ef.TraderID, 't');
    FillSlot(ef.MacAddress, 'z');
    FillSlot(ef.InstrumentID, 'n');
    FillSlot(ef.ParticipantID, 'q');
    FillSlot(ef.ClientID, 'k');
    EXPECT_EQ(1023u, PlatformStru_ExecOrderField().FromCtp(ef).Format().size());

    CThostFtdcExecOrderActionField af{};
    af.ActionFlag = '0';
    af.ExecOrderActionRef = 12;
    const std::string action = PlatformStru_ExecOrderAction().FromCtp(af).Format();
    EXPECT_NE(std::string::npos, action.find("ActionFlag=[48]"));
    // The action's number and the text reference of the exercise are separate fields; the second
    // is empty here and must not take over the first one's value.
    EXPECT_NE(std::string::npos, action.find("ExecOrderActionRef=[12],\t ExecOrderRef=[]"));
}

// Length counts before content: \"zz\" comes before \"aaa\", and \"IF509\" before \"a00000\". Only
// texts of equal length are compared by their bytes, taken as unsigned, so 0xb0 sorts after 'a'.
TEST(RecordKeys, CompareFixedStringIsLengthFirst) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"rb2510", "rb2510", 0}, {"IF509", "a00000", -1}, {"zz", "aaa", -1},
        {"ab", "ac", -1},        {"", "a", -1},           {"\xb0\xa1", "ab", 1},  // unsigned bytes
        {"  ab", "ab", 0 - 1},  // equal length after the blanks: the field's first bytes decide
    };
    for (const Case& c : cases) {
        char a[32] = {}, b[32] = {};
        std::strcpy(a, c.a);
        std::strcpy(b, c.b);
        const int r = CompareFixedString(a, b, 32);
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(c.sign, (r > 0) - (r < 0));
        // Swapping the arguments must turn the sign around; a sorted container would break without
        // that.
        EXPECT_EQ(-c.sign, (CompareFixedString(b, a, 32) > 0) - (CompareFixedString(b, a, 32) < 0));
    }
    char full[4];
    std::memcpy(full, "abcd", 4);  // no terminator: the field width ends it
    // The full slot counts as 4 characters against 3. The literal with its zero is 4 bytes long,
    // so reading up to the width stays inside both.
    EXPECT_EQ(1, CompareFixedString(full, "abc", 4) > 0);
}

// The answer is exactly -1, 0 or 1 (callers may compare it with those values), and nothing
// past the width is read: the fields below sit at the end of a guarded page-like buffer.
TEST(RecordKeys, CompareFixedStringAnswersMinusOneZeroOrOne) {
    // Leading blanks reduce the length, but the bytes are still compared from the start of the
    // field. \" A\" and \" B\" both have length 1, so only their blanks are compared and the
    // answer is 0. This is why keys must be trimmed before they are compared. A text of blanks
    // alone equals an empty one, and a width of 0 makes any two fields equal.
    const struct {
        const char* a;
        const char* b;
        int width;
        int want;
    } cases[] = {
        {"   ", "", 8, 0},         {"", "", 8, 0},           {"   ", "    ", 8, 0},  {"b", "ab", 32, -1},
        {"ab", "ac", 32, -1},      {"ac", "ab", 32, 1},      {" A", " B", 8, 0},     {"zz", "aa", 0, 0},
        {"\xff", "\x01", 8, 1},   {"a", "z", 8, -1},        {"rb2510", "rb2511", 8, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b + " width " + std::to_string(c.width));
        char a[32] = {}, b[32] = {};
        std::strcpy(a, c.a);
        std::strcpy(b, c.b);
        EXPECT_EQ(c.want, CompareFixedString(a, b, c.width));
        EXPECT_EQ(-c.want, CompareFixedString(b, a, c.width));
    }
    // Full fields without NUL: the width ends them, and the byte after them is never read
    // (a differing byte there would change nothing).
    char buf[2][9];
    std::memcpy(buf[0], "abcdefghX", 9);
    // The two buffers differ only in byte 8, just past the width, so they must be equal. The next
    // copy changes byte 7, the last one that counts.
    std::memcpy(buf[1], "abcdefghY", 9);
    EXPECT_EQ(0, CompareFixedString(buf[0], buf[1], 8));
    std::memcpy(buf[1], "abcdefgiY", 9);
    EXPECT_EQ(-1, CompareFixedString(buf[0], buf[1], 8));
    EXPECT_EQ(1, CompareFixedString(buf[1], buf[0], 8));
    // Blanks then a full field: its length is the width less the blanks.
    char blanks[8];
    std::memcpy(blanks, "  abcdef", 8);
    EXPECT_EQ(-1, CompareFixedString(blanks, "abcdefgh", 8));
}

// The word-wise comparison of key slots gives the sign CompareFixedString gives: lengths across
// word boundaries, bytes above 0x7f, a slot full to its end, bytes left behind the zero, and
// the leading blanks the general form counts.
TEST(RecordKeys, KeyTextComparesAsCompareFixedString) {
    struct Text {
        std::string text;
        std::string tail;  // bytes after the zero
    };
    // The lengths lie around the 8-byte steps: 7, 8 and 9, then 15, 16 and 17, then 31 and 32. The
    // second \"rb2510\" has other bytes behind its zero and must still equal the first.
    const Text texts[] = {
        {"", ""},          {"a", ""},          {"b", "zz"},        {"rb2510", ""},      {"rb2510", "\x01\x02"},
        {"rb2601", ""},    {"abcdefg", ""},    {"abcdefgh", ""},   {"abcdefgi", ""},    {"abcdefghi", ""},
        {"abcdefghij", ""}, {"\xb0\xa1", ""}, {"\xb0\xa2", ""}, {"ab\xff", ""},      {"ab\x7f", ""},
        {std::string(15, 'x'), ""}, {std::string(16, 'x'), ""}, {std::string(17, 'x'), "q"},
        {std::string(31, 'x'), ""}, {std::string(30, 'x') + "y", ""}, {std::string(32, 'x'), ""},
        {" ab", ""},       {"  ab", ""},       {"ab", ""},
    };
    // Builds a slot the way a record might hold it. A text of 32 characters leaves no room for a
    // zero, and the tail is copied only if it fits behind the text and its zero.
    auto slot = [](const Text& t, char (&out)[32]) {
        std::memset(out, 0, sizeof out);
        std::memcpy(out, t.text.data(), std::min<size_t>(t.text.size(), 32));
        if (t.text.size() + 1 + t.tail.size() <= 32) std::memcpy(out + t.text.size() + 1, t.tail.data(), t.tail.size());
    };
    // Only the sign is compared, as the two functions need not return the same number.
    auto sign = [](int r) { return (r > 0) - (r < 0); };
    // Takes the pairs in both orders and each text with itself, so symmetry and equality are
    // tested along with the order.
    for (const Text& x : texts)
        for (const Text& y : texts) {
            char a[32], b[32];
            slot(x, a);
            slot(y, b);
            SCOPED_TRACE("\"" + x.text + "\" vs \"" + y.text + "\"");
            EXPECT_EQ(sign(CompareFixedString(a, b, 32)), sign(CompareKeyText(a, b)));
        }
    // A 16-byte slot as used for dates; for texts of equal length the order is that of the
    // characters, which for this date form is the order in time.
    char d1[16] = "20250612", d2[16] = "20250613";
    EXPECT_LT(CompareKeyText(d1, d2), 0);
    EXPECT_EQ(CompareKeyText(d1, d1), 0);
}

// The same ids sort differently in the two keys. The trade key puts \"9\" before \"0001\" because
// it is shorter, while the detail key reads numbers and puts \"0001\" first, as 1 is less than 9.
// Code that walks both in step cannot count on one common order.
TEST(RecordKeys, TradeIdsOrderByLengthInTradeKeyAndByValueInDetailKey) {
    auto trade = [](const char* id) {
        PlatformStru_TradeInfo t;
        std::strcpy(t.TradeID, id);
        return TradeKey(t);
    };
    auto detail = [](const char* id) {
        PlatformStru_PositionDetail d;
        std::strcpy(d.TradeID, id);
        return PositionDetailKey(d);
    };
    EXPECT_TRUE(trade("9") < trade("10"));
    EXPECT_TRUE(trade("Z") < trade("10"));   // one character before two, whatever they are
    EXPECT_TRUE(trade("9") < trade("0001"));
    EXPECT_TRUE(detail("9") < detail("10"));
    EXPECT_TRUE(detail("0001") < detail("9"));  // numbers by value, not by length
    EXPECT_TRUE(detail("A") < detail("B"));
    // Neither key is less than the other, which is how a sorted container recognises equal keys.
    EXPECT_FALSE(detail("10") < detail(" 10 ") || detail(" 10 ") < detail("10"));  // keys are trimmed
}

// The examples show which part decides first: the instrument, then FrontID, then SessionID. In
// each comparison the later parts point the other way, so a changed order of the parts would fail.
TEST(RecordKeys, OrderKeyOrdersAndFindsByEveryPart) {
    auto order = [](const char* instrument, int32_t front, int32_t session, const char* ref) {
        PlatformStru_OrderInfo o;
        std::strcpy(o.Account, "8800123");
        std::strcpy(o.InstrumentID, instrument);
        o.FrontID = front;
        o.SessionID = session;
        std::strcpy(o.OrderRef, ref);
        return OrderKey(o);
    };
    EXPECT_TRUE(order("rb2510", 1, 9, "12") < order("rb2510", 2, 1, "1"));  // smaller FrontID first
    EXPECT_TRUE(order("rb2510", 1, -5, "9") < order("rb2510", 1, 3, "1"));  // signed SessionID
    EXPECT_TRUE(order("IF509", 9, 9, "9") < order("rb2510", 1, 1, "1"));   // shorter instrument first

    std::map<OrderKey, int> orders;
    orders[order("rb2510", 1, 1, "         1")] = 1;
    orders[order("rb2510", 1, 1, "         2")] = 2;
    EXPECT_EQ(2u, orders.size());
    // The map was filled with padded references and is searched with a bare \"1\". at() throws if
    // the entry is missing, so a key that is not trimmed fails the test here.
    EXPECT_EQ(1, orders.at(order("rb2510", 1, 1, "1")));  // the trimmed reference finds it

    const OrderKey k = order("rb2510", 1, 1, "         1");
    EXPECT_STREQ("1", k.OrderRef);
    // The trimmed text is shorter than the original, so characters left over from before the shift
    // would show here.
    EXPECT_EQ(0, k.OrderRef[2]);  // the rest of the slot is zero
}

// Derives the side of the position an order works on. A buy ('0') with an opening flag goes to the
// long side '2', but a buy that closes works on the short side '3'; a sell is the mirror image.
// The flag '5' is treated like an opening and '6' like a close.
TEST(RecordKeys, PositionKeyOfAnOrder) {
    struct Case {
        char direction;
        char offset;
        char posi;
    } cases[] = {{'0', '0', '2'}, {'1', '0', '3'}, {'0', '1', '3'}, {'1', '1', '2'}, {'0', '3', '3'},
                 {'1', '4', '2'}, {'0', '6', '3'}, {'0', '5', '2'}, {'1', '5', '3'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.direction) + c.offset);
        PlatformStru_OrderInfo o;
        std::strcpy(o.Account, "8800123");
        std::strcpy(o.InstrumentID, "rb2510");
        o.Direction = c.direction;
        o.CombOffsetFlag[0] = c.offset;
        o.CombHedgeFlag[0] = '1';
        const PositionKey k(o);
        EXPECT_EQ(c.posi, k.PosiDirection);
        EXPECT_EQ('1', k.HedgeFlag);
        // Built from single values with blanks around the instrument; it must equal the key made
        // from the order, so this way of building a key trims as well.
        const PositionKey same("8800123", " rb2510 ", c.posi, '1');
        EXPECT_FALSE(k < same || same < k);
    }
}
