// The texts of a quote row and the up/down colour, case by case.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "shared/SharedRecords.h"
#include "terminal/views/QuotCellTexts.h"
#include "tests/views/QuotTestSupport.h"

using quottest::Instrument;
using quottest::Quote;

namespace {

// One input row and the single text it must give. The same loop runs every row, so a new rule
// needs only a new entry in the table.
struct CellCase {
    const char* name;
    double tick;          // < 0: no instrument record
    double last, preSettlement;
    bool hasPrevious;
    // previousVolume matters only when hasPrevious is true; otherwise no previous quote is handed
    // over, and the tick volume is expected to be "0".
    int previousVolume, volume;
    const char* updateTime;
    // Index into the row's 63 texts, which has to stay below 63 because the test indexes with it
    // directly.
    int column;
    const char* text;
};

// The tick sets the decimals: 342 - 344 reads "-2.0" at tick 0.2 and "-2" at tick 1. The percent
// ignores the tick: -2 / 344 gives "-0.58%" even when the tick is unset. Tick volume is the
// difference from the previous quote, 120 - 100 = 20, but a total below the previous one (21 after
// 23911) counts as a new day and is shown whole.
const CellCase kCases[] = {
    {"tick 0.2 last", 0.2, 342, 344, false, 0, 100, "09:30:01", 1, "342.0"},
    {"tick 0.2 change", 0.2, 342, 344, false, 0, 100, "09:30:01", 6, "-2.0"},
    {"tick 0.2 percent", 0.2, 342, 344, false, 0, 100, "09:30:01", 19, "-0.58%"},
    {"tick 1 last", 1, 342, 344, false, 0, 100, "09:30:01", 1, "342"},
    {"tick 1 change", 1, 342, 344, false, 0, 100, "09:30:01", 6, "-2"},
    {"tick 0 last", 0, 342, 344, false, 0, 100, "09:30:01", 1, "342"},
    {"tick 0 change", 0, 342, 344, false, 0, 100, "09:30:01", 6, "-2"},
    {"pre-settlement 0 change", 0.2, 342, 0, false, 0, 100, "09:30:01", 6, "-"},
    {"pre-settlement 0 percent", 0.2, 342, 0, false, 0, 100, "09:30:01", 19, "-"},
    {"equal change", 0.2, 342, 342, false, 0, 100, "09:30:01", 6, "0.0"},
    {"equal percent", 0.2, 342, 342, false, 0, 100, "09:30:01", 19, "0.00%"},
    {"first quote tick volume", 1, 342, 344, false, 0, 100, "09:30:01", 15, "0"},
    {"120 after 100", 1, 342, 344, true, 100, 120, "09:30:01", 15, "20"},
    {"equal volume", 1, 342, 344, true, 120, 120, "09:30:01", 15, "0"},
    {"new day below the old day's volume", 1, 342, 344, true, 23911, 21, "09:30:01", 15, "21"},
    {"unset previous volume", 1, 342, 344, true, UNSET_INT, 120, "09:30:01", 15, "-"},
    {"missing record: price", -1, 342.4, 344, false, 0, 100, "09:30:01", 1, "342"},
    {"unset tick: last", UNSET_DOUBLE, 342, 344, false, 0, 100, "09:30:01", 1, "-"},
    {"unset tick: change", UNSET_DOUBLE, 342, 344, false, 0, 100, "09:30:01", 6, "-"},
    {"unset tick: pre-settlement", UNSET_DOUBLE, 342, 344, false, 0, 100, "09:30:01", 12, "-"},
    {"unset tick: percent", UNSET_DOUBLE, 342, 344, false, 0, 100, "09:30:01", 19, "-0.58%"},
    {"unset tick: volume", UNSET_DOUBLE, 342, 344, false, 0, 100, "09:30:01", 7, "100"},
    {"infinite tick: last", std::numeric_limits<double>::infinity(), 342, 344, false, 0, 100, "09:30:01", 1, "-"},
    {"missing record: name", -1, 342, 344, false, 0, 100, "09:30:01", 16, "-"},
    {"missing record: exchange", -1, 342, 344, false, 0, 100, "09:30:01", 18, "-"},
    {"open interest", 1, 342, 344, false, 0, 100, "09:30:01", 9, "531"},
    {"turnover", 1, 342, 344, false, 0, 100, "09:30:01", 24, "987.50"},
    {"volume", 1, 342, 344, false, 0, 100, "09:30:01", 7, "100"},
    {"update time", 1, 342, 344, false, 0, 100, "09:30:01", 17, "09:30:01"},
    {"empty update time", 1, 342, 344, false, 0, 100, "", 17, ""},
    {"unset last", 1, UNSET_DOUBLE, 344, false, 0, 100, "", 1, "-"},
    {"infinite last", 1, std::numeric_limits<double>::infinity(), 344, false, 0, 100, "", 1, "-"},
    {"NaN last", 1, std::nan(""), 344, false, 0, 100, "", 1, "-"},
    {"NaN change", 1, std::nan(""), 344, false, 0, 100, "", 6, "-"},
    {"negative last", 1, -5, 344, false, 0, 100, "", 1, "-5"},
    {"unset volume", 1, 342, 344, false, 0, UNSET_INT, "", 7, "-"},
    {"unset level 2 bid", 1, 342, 344, false, 0, 100, "", 25, "-"},
    {"levels 6 to 10 stay unset", 1, 342, 344, false, 0, 100, "", 41, "-"},
};

}  // namespace

TEST(QuotCellTexts, EveryColumnRuleCaseByCase) {
    for (const CellCase& c : kCases) {
        SCOPED_TRACE(c.name);
        PlatformStru_DepthMarketData q = Quote("rb2510", c.last, c.preSettlement, c.volume);
        // Clears whatever time Quote filled in and guarantees a terminator, since the copy below
        // stops one byte short of the array.
        std::memset(q.UpdateTime, 0, sizeof q.UpdateTime);
        std::strncpy(q.UpdateTime, c.updateTime, sizeof q.UpdateTime - 1);
        // Same prices as the current quote, so only the volume can make a difference between the
        // two.
        PlatformStru_DepthMarketData prev = Quote("rb2510", c.last, c.preSettlement, c.previousVolume);
        PlatformStru_InstrumentInfo info;  // zeroed: no record
        // Tick 0 still builds a record; only a negative tick leaves the zeroed one, whose empty
        // ExchangeID then also leaves the exchange name empty.
        if (c.tick >= 0) info = Instrument("rb2510", "SHFE", c.tick, "螺纹钢");
        QuotRowInputs in;
        in.instrument = &info;
        in.previous = c.hasPrevious ? &prev : nullptr;
        in.exchangeName = info.ExchangeID[0] ? quottest::Gbk("上期所") : "";
        // The row starts with its id alone; the fill must grow it to 63 texts and leave the id in
        // place.
        std::vector<std::string> texts(1, "rb2510");
        FillQuotRowTexts(texts, q, in);
        // Fatal on purpose: with a shorter vector the lookup by column below would read out of
        // bounds.
        ASSERT_EQ(texts.size(), 63u);
        EXPECT_EQ(texts[0], "rb2510");
        EXPECT_EQ(texts[c.column], c.text);
    }
}

TEST(QuotCellTexts, NameExchangeAndAnUpdateRewritesEveryText) {
    PlatformStru_InstrumentInfo info = Instrument("rb2510", "SHFE", 1, "螺纹钢");
    QuotRowInputs in;
    // Only the address is kept, so info has to outlive both fills.
    in.instrument = &info;
    in.exchangeName = quottest::Gbk("上期所");
    std::vector<std::string> texts(1, "rb2510");
    FillQuotRowTexts(texts, Quote("rb2510", 3100, 3050), in);
    EXPECT_EQ(texts[16], quottest::Gbk("螺纹钢"));
    EXPECT_EQ(texts[18], quottest::Gbk("上期所"));
    EXPECT_EQ(texts[2], "3099");
    EXPECT_EQ(texts[4], "3101");
    EXPECT_EQ(texts[3], "5");
    // A later quote without prices leaves "-" where the first one had texts.
    PlatformStru_DepthMarketData empty;
    // Only the id is set. The same vector is filled again, so a rule that skipped missing values
    // would leave the old 3099 and 5 standing.
    std::strcpy(empty.InstrumentID, "rb2510");
    FillQuotRowTexts(texts, empty, in);
    EXPECT_EQ(texts[1], "-");
    EXPECT_EQ(texts[2], "-");
    EXPECT_EQ(texts[3], "-");
}

// Rising needs a usable price on both sides and last >= pre-settlement, so 344 against 344 is
// rising. 344 against 0 is not, although it is the larger number: a zero pre-settlement counts as
// no value.
TEST(QuotCellTexts, UpDownColourRule) {
    struct {
        double last, preSettlement;
        bool rising;
    } cases[] = {
        {342, 344, false}, {346, 344, true}, {344, 344, true},    {344, 0, false},
        {0, 344, false},   {UNSET_DOUBLE, 344, false},             {344, UNSET_DOUBLE, false},
        {std::nan(""), 344, false}, {-std::numeric_limits<double>::infinity(), 344, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(IsQuotRising(Quote("x", c.last, c.preSettlement)), c.rising);
    }
    // Walks all 63 ids, so a column wrongly added to the coloured ones fails as well as one left
    // out. Bid volume (3), for example, must stay uncoloured between bid (2) and ask (4).
    for (int id = 0; id < 63; ++id)
        EXPECT_EQ(IsQuotTrendColumn(id), id == 1 || id == 2 || id == 4 || id == 6 || id == 19) << id;
}
