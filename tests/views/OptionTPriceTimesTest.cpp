// The option board host's trading-time table and click mapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/views/OptionTPriceTimes.h"

namespace {

// Each call makes its own file and returns its path; the caller removes it once the table is
// loaded.
std::string WriteFile(const std::string& text)
{
    // A writable array, because mkstemp replaces the six X characters in place; afterwards it
    // holds the real path that is returned.
    char tmpl[] = "/tmp/qm_tradingtimes_XXXXXX";
    const int fd = mkstemp(tmpl);
    FILE* f = fdopen(fd, "w");
    std::fputs(text.c_str(), f);
    // Flushes the buffered text and closes fd as well, so the loader can read the whole file.
    std::fclose(f);
    return tmpl;
}

} // namespace

TEST(OptionTPriceTimes, ProductsFallBackToTheirExchange)
{
    const std::string file = WriteFile(
        "<config><tradingtimes>"
        "<tradingtime_exchange Exchange=\"SHFE\">09:00-10:15;10:30-11:30; 13:30 - 15:00"
        "<tradingtime_product Product=\"au\">21:00-02:30</tradingtime_product>"
        "<tradingtime_product Product=\"bad\">0900</tradingtime_product>"
        "</tradingtime_exchange>"
        "<tradingtime_exchange Exchange=\"DCE\">nonsense"
        "<tradingtime_product Product=\"m\">09:00-11:30</tradingtime_product>"
        "</tradingtime_exchange>"
        "</tradingtimes></config>");
    TradingTimeTable table;
    OptionTPrice::LoadTradingTimes(table, file);
    std::remove(file.c_str());
    const auto* au = OptionTPrice::FindTradingTimes(table, "SHFE", "au");
    ASSERT_NE(au, nullptr);
    ASSERT_EQ(au->size(), 1u);
    // The end lies before the start for a session past midnight, and both stay as written.
    EXPECT_EQ((*au)[0], TimeRange("21:00", "02:30"));
    // The file has no entry for cu, so the lookup gives the exchange's own list; the pointer
    // comparison below expects that same list for "bad".
    const auto* cu = OptionTPrice::FindTradingTimes(table, "SHFE", "cu");
    ASSERT_NE(cu, nullptr);
    ASSERT_EQ(cu->size(), 3u);
    // Read from " 13:30 - 15:00": the blanks around the times are dropped.
    EXPECT_EQ((*cu)[2], TimeRange("13:30", "15:00"));
    // A range list without "-" yields nothing, so that product uses the exchange's ranges.
    EXPECT_EQ(OptionTPrice::FindTradingTimes(table, "SHFE", "bad"), cu);
    // An exchange without ranges of its own drops its products.
    EXPECT_EQ(OptionTPrice::FindTradingTimes(table, "DCE", "m"), nullptr);
    EXPECT_EQ(OptionTPrice::FindTradingTimes(table, "CZCE", "SR"), nullptr);
}

TEST(OptionTPriceTimes, BadFilesLeaveTheTableEmpty)
{
    // An empty file, unclosed elements, plain text, and well-formed XML without a tradingtimes
    // element.
    for (const char* text : {"", "<config><tradingtimes>", "not xml at all", "<config/>"}) {
        const std::string file = WriteFile(text);
        TradingTimeTable table;
        OptionTPrice::LoadTradingTimes(table, file);
        std::remove(file.c_str());
        EXPECT_TRUE(table.empty()) << text;
    }
    TradingTimeTable table;
    OptionTPrice::LoadTradingTimes(table, "/nonexistent/Sorvane-query.xml");
    EXPECT_TRUE(table.empty());
}

TEST(OptionTPriceTimes, ClicksBecomeValueAndDirection)
{
    // Flag 1 gives '0' and flag 0 gives '1'. The last row pins unlisted input: kind 3 yields 2
    // like kind 1, and flag 5 counts as set.
    struct Case {
        int kind, flag, value;
        char direction;
    } cases[] = {{0, 1, 1, '0'}, {0, 0, 1, '1'}, {1, 1, 2, '0'}, {1, 0, 2, '1'}, {2, 0, 0, '1'}, {3, 5, 2, '0'}};
    for (const Case& c : cases) {
        const OptionTPrice::ClickOrder o = OptionTPrice::MapClick(c.kind, c.flag);
        EXPECT_EQ(o.value, c.value) << c.kind << "," << c.flag;
        EXPECT_EQ(o.direction, c.direction) << c.kind << "," << c.flag;
    }
}
