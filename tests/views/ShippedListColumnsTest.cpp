// The shipped lists' contract columns against the contracts the shipped front lists.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <wx/dcscreen.h>

#include "platform/ctp/front/Data.h"
#include "terminal/views/ListBehaviour.h"
#include "tests/views/QuotTestSupport.h"

using quottest::ReadFile;

// Every list whose heading "合约" names a column holds the widest option code of the shipped
// trading day in that column, with the cell's margins (four pixels each side): no code is cut.
// The quote grid (8100) and the order entry's fields (8101) are no lists.
TEST(ShippedListColumns, ContractColumnsHoldTheWidestOptionCode) {
    qm::ctpfront::FrontData day;
    std::string err;
    ASSERT_TRUE(qm::ctpfront::LoadFrontData("ctpdata", day, err)) << err;
    std::vector<std::string> options;
    for (const auto& ins : day.instruments)
        if (day.products[static_cast<size_t>(ins.product)].productClass == '2') options.push_back(ins.id);
    ASSERT_FALSE(options.empty());

    // Heading keys are list id x 1000 + column id (the table is GBK).
    std::map<int, int> codeColumn;
    std::istringstream table(ReadFile("language.csv"));
    const std::string contract = quottest::Gbk("合约");
    for (std::string line; std::getline(table, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t comma = line.find(',');
        if (comma != 7 || line.substr(comma + 1) != contract) continue;
        const int key = std::atoi(line.substr(0, 7).c_str());
        if (key / 1000 != 8100 && key / 1000 != 8101) codeColumn[key / 1000] = key % 1000;
    }
    ASSERT_GE(codeColumn.size(), 12u);

    const std::string cfg = ReadFile("syscfg.xml");
    const std::regex list("<List id=\"([0-9]+)\" Font=\"([^\"]*)\"[^>]*>([\\s\\S]*?)</List>");
    int checked = 0;
    for (std::sregex_iterator it(cfg.begin(), cfg.end(), list), end; it != end; ++it) {
        const int id = std::stoi((*it)[1]);
        auto code = codeColumn.find(id);
        if (code == codeColumn.end()) continue;
        std::smatch column;
        const std::string columns = (*it)[3];
        const std::regex own("<column id=\"" + std::to_string(code->second) + "\" Width=\"([0-9]+)\"");
        ASSERT_TRUE(std::regex_search(columns, column, own)) << id;
        wxScreenDC dc;
        dc.SetFont(FontFromCfg((*it)[2].str().c_str()));
        int widest = 0;
        std::string longest;
        for (const std::string& o : options)
            if (dc.GetTextExtent(o).x > widest) {
                widest = dc.GetTextExtent(o).x;
                longest = o;
            }
        EXPECT_GE(std::stoi(column[1]), widest + 8) << "list " << id << " cuts " << longest;
        ++checked;
    }
    EXPECT_EQ(static_cast<int>(codeColumn.size()), checked);
}
