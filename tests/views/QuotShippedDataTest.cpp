// The shipped instrument groups and the quote list's header texts.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "terminal/config/InstrumentGroupMgr.h"
#include "tests/views/QuotTestSupport.h"

using quottest::ReadFile;

// Every instrument id listed in the shipped groups must have a row in the price file, so an
// expired or mistyped contract fails here by name.
TEST(QuotShippedData, ExchangeGroupsAndOwnGroupHoldInstrumentsOfTheSimulatedDay) {
    // Tests run beside the built data files.
    std::set<std::string> traded;
    std::istringstream prices(ReadFile("ctpdata/prices.csv"));
    for (std::string line; std::getline(prices, line);)
        if (!line.empty() && line[0] != '#') traded.insert(line.substr(0, line.find(',')));
    ASSERT_FALSE(traded.empty());

    InstrumentGroupMgr groups;
    ASSERT_TRUE(groups.LoadFile("InstrumentGroup.xml"));
    const char* names[] = {"上期所合约", "大商所合约", "郑商所合约", "中金所合约", "能源中心", "我的合约"};
    // A fatal check, since the loop below dereferences groups 0 to 5.
    ASSERT_EQ(groups.GetGroupCount(), 6);
    for (int g = 0; g < 6; ++g) {
        CInstrumentGroup* group = groups.GetGroup(g);
        EXPECT_EQ(group->GetName(), quottest::Gbk(names[g])) << g;
        EXPECT_TRUE(group->IsVisible());
        EXPECT_GT(group->GetInstrumentCount(), 2);
        for (const std::string& id : group->Instruments()) EXPECT_TRUE(traded.count(id)) << id;
    }
}

TEST(QuotShippedData, LanguageTableHoldsEveryQuoteHeader) {
    const std::string table = ReadFile("language.csv");
    // Keys run from 8100000 to 8100024.
    for (int id = 0; id <= 24; ++id) {
        const std::string key = std::to_string(8100000 + id) + ",";
        // The leading newline ties the match to the start of a row, so the digits inside another
        // row's text don't count.
        const size_t at = table.find("\n" + key);
        ASSERT_NE(at, std::string::npos) << key;
        // The 8-byte key starts at at + 1, so a line end exactly at at + 9 means an empty text.
        EXPECT_GT(table.find_first_of("\r\n", at + 1), at + 1 + key.size()) << key << " has no text";
    }
}
