// The printable funds statement, compared line by line in both languages.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <iconv.h>
#include <string>
#include <vector>

#include "terminal/datamgr/FundsCalc.h"

namespace {

// The statement's lines (UTF-8 here; the Chinese ones come out in GBK).
struct Line {
    const char* Chinese;
    // Null for a line that only the Chinese statement has, as in entries 18 and 19; Expected then
    // skips it whatever its amount text is.
    const char* English;
    // The record field that WithAmounts fills for this line. Entries 9 and 18 share
    // PositionProfit, and entry 21 has no field.
    double PlatformStru_TradingAccountInfo::*Field;
};
// The position in this table is the line's identity: Expected, kAmounts and the tests all address
// the 23 entries by index. Inserting a line shifts the block limits 6, 11 and 20 as well as the
// special entries 9, 18, 19 and 21.
const Line kLines[] = {
    {"  上次结算准备金:                         %s\r\n", "  PreBalance:                                        %s\r\n",
     &PlatformStru_TradingAccountInfo::PreBalance},
    {"- 上次信用额度                             %s\r\n", "- PreCredit                                            %s\r\n",
     &PlatformStru_TradingAccountInfo::PreCredit},
    {"- 上次质押金额:                            %s\r\n", "- PreMortgage:                                      %s\r\n",
     &PlatformStru_TradingAccountInfo::PreMortgage},
    {"+ 质押金额:                                 %s\r\n", "+ Mortgage:                                         %s\r\n",
     &PlatformStru_TradingAccountInfo::Mortgage},
    {"- 今日出金:                                  %s\r\n", "- Today Withdraw:                                 %s\r\n",
     &PlatformStru_TradingAccountInfo::Withdraw},
    {"+ 今日入金:                                 %s\r\n", "+ Today Deposit:                                   %s\r\n",
     &PlatformStru_TradingAccountInfo::Deposit},
    {"= 今日静态权益:                           %s\r\n", "= Today Static Profit:                             %s\r\n",
     &PlatformStru_TradingAccountInfo::StaticProfit},
    {"+ 期权权利金:                              %s\r\n",
     "+ Option Premium:                                        %s\r\n", &PlatformStru_TradingAccountInfo::OptionPremium},
    {"+ 平仓盈亏:                                 %s\r\n", "+ Close Profit:                                        %s\r\n",
     &PlatformStru_TradingAccountInfo::CloseProfit},
    {"+ 持仓盈亏:                                 %s\r\n", "+ Position Profit:                                     %s\r\n",
     &PlatformStru_TradingAccountInfo::PositionProfit},
    {"- 手续费:                                     %s\r\n", "- Commission:                                         %s\r\n",
     &PlatformStru_TradingAccountInfo::Commission},
    {"= 动态权益:                                %s\r\n", "= Dynamic Profit:                                   %s\r\n",
     &PlatformStru_TradingAccountInfo::DynamicProfit},
    {"- 占用保证金:                               %s\r\n", "- Current Margin:                                    %s\r\n",
     &PlatformStru_TradingAccountInfo::CurrMargin},
    {"- 冻结保证金:                               %s\r\n", "- Frozen Margin:                                     %s\r\n",
     &PlatformStru_TradingAccountInfo::FrozenMargin},
    {"- 冻结手续费:                               %s\r\n", "- Frozen Commission:                               %s\r\n",
     &PlatformStru_TradingAccountInfo::FrozenCommission},
    {"- 冻结资金:                                  %s\r\n", "- Frozen Cash:\t\t\t\t\t\t\t\t\t\t%s\r\n",
     &PlatformStru_TradingAccountInfo::FrozenCash},
    {"- 交割保证金:                               %s\r\n", "- Delivery Margin:                                    %s\r\n",
     &PlatformStru_TradingAccountInfo::DeliveryMargin},
    {"+ 信用金额                                  %s\r\n", "+ Credit                                                %s\r\n",
     &PlatformStru_TradingAccountInfo::Credit},
    {"- 持仓盈亏:                                 %s(浮盈不计入可用资金)\r\n", nullptr,
     &PlatformStru_TradingAccountInfo::PositionProfit},
    {"- 隔夜持仓保证金利息:                     %s\r\n", nullptr,
     &PlatformStru_TradingAccountInfo::OvernightMarginInterest},
    {"= 可用资金:                                %s\r\n", "= Available:                                           %s\r\n",
     &PlatformStru_TradingAccountInfo::Available},
    {"= 保底资金:                                 %s\r\n", "= Minimum Quota:                                  %s\r\n",
     nullptr},
    {"= 可取资金:                                 %s\r\n", "= Withdraw Quota:                                %s\r\n",
     &PlatformStru_TradingAccountInfo::WithdrawQuota},
};
const char* const kR1 = "==================================================\r\n";
const std::string kR2 = std::string(100, '-') + "\r\n";

// Makes the statement comparable with the UTF-8 literals above. English text is plain ASCII, which
// has the same bytes in both encodings, so it passes through unchanged.
std::string GbkToUtf8(const std::string& gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // A two-byte GBK character becomes at most three bytes in UTF-8 and ASCII stays one byte, so
    // double the input size is enough. The extra 16 keeps the buffer from being empty when the
    // input is.
    std::string out(gbk.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size(), outLeft = out.size();
    char* o = &out[0];
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // iconv returns (size_t)-1 on failure, for example on an invalid byte sequence. The check is
    // not fatal, so the part converted until then is still returned and appears in the comparison.
    EXPECT_NE((size_t)-1, rc);
    // iconv lowers outLeft by the bytes it writes. Five Chinese characters are 10 bytes in GBK:
    // the buffer has 36, 15 are written, 21 are left, and the text is cut to 15.
    out.resize(out.size() - outLeft);
    return out;
}

// The statement as it should read: amounts[i] is the text of line i, lines without an amount
// text left out.
std::string Expected(bool chinese, const std::vector<std::string>& amounts) {
    std::string text = kR1;
    auto line = [&](int i) {
        const char* format = chinese ? kLines[i].Chinese : kLines[i].English;
        if (!format || amounts[i].empty()) return;
        char buffer[512];
        snprintf(buffer, sizeof(buffer), format, amounts[i].c_str());
        text += buffer;
    };
    // Each dashed rule stands before a result line: entries 0 to 5 lead to the static equity at 6,
    // entries 6 to 10 to the dynamic equity at 11, and entries 11 to 19 to the available funds at
    // 20.
    for (int i = 0; i < 6; ++i) line(i);
    text += kR2;
    for (int i = 6; i < 11; ++i) line(i);
    text += kR2;
    for (int i = 11; i < 20; ++i) line(i);
    text += kR2;
    line(20);
    text += kR1;
    // The minimum and withdraw quotas follow in a second box, set apart by two empty lines.
    text += "\r\n\r\n";
    text += kR1;
    line(21);
    line(22);
    text += kR1;
    return text;
}

std::string Statement(const PlatformStru_TradingAccountInfo& a, bool valid, bool chinese, bool english) {
    std::string text;
    AppendAccountStatement(text, a, valid, chinese, english);
    return GbkToUtf8(text);
}

// One amount per line, each with its own text.
struct Amount {
    double Value;
    const char* Text;
};
// Entry i belongs to kLines[i], and its text is written out by hand so that grouping and rounding
// are really tested: 1234567.891 must print as 1,234,567.89. Entries 9 and 18 must stay equal
// because they feed the same field. The results are not the sums of their lines: entries 0 to 5
// would give 1,233,855.09 where entry 6 says 1,232,179.39, so the statement has to print the
// stored fields and not recompute them.
const Amount kAmounts[] = {
    {1234567.891, "1,234,567.89"}, {0, "0.00"}, {12.3, "12.30"}, {1000, "1,000.00"}, {2000.5, "2,000.50"},
    {300, "300.00"}, {1232179.39, "1,232,179.39"}, {-150, "-150.00"}, {-2500.5, "-2,500.50"}, {100, "100.00"},
    {45.6, "45.60"}, {1229583.29, "1,229,583.29"}, {500000, "500,000.00"}, {1500, "1,500.00"}, {7.5, "7.50"},
    {0.25, "0.25"}, {0, "0.00"}, {999999999.99, "999,999,999.99"}, {100, "100.00"}, {12.5, "12.50"},
    {728075.79, "728,075.79"}, {0, "0.00"}, {700000, "700,000.00"},
};

// Fields that no line names keep what the constructor gave them.
PlatformStru_TradingAccountInfo WithAmounts() {
    PlatformStru_TradingAccountInfo a;
    for (size_t i = 0; i < sizeof(kLines) / sizeof(kLines[0]); ++i)
        if (kLines[i].Field) a.*kLines[i].Field = kAmounts[i].Value;
    return a;
}

// Returns a new vector on each call, so a case can overwrite single texts without touching the
// next case.
std::vector<std::string> AmountTexts() {
    std::vector<std::string> texts;
    for (const Amount& a : kAmounts) texts.push_back(a.Text);
    return texts;
}

}  // namespace

// Varies the two values that decide whether entries 18 and 19 appear, and checks each case in
// Chinese, in English and with both languages asked for.
TEST(FundsStatement, WithData) {
    struct Case {
        const char* name;
        double positionProfit;
        const char* profitText;
        double interest;
        // False hides entries 18 and 19 even when their values would show, while all other amounts
        // still print.
        bool valid;
        bool floatingLine, interestLine;  // the two Chinese lines that show only with a value
    } cases[] = {
        {"floating profit and interest", 100, "100.00", 12.5, true, true, true},
        {"floating loss, no interest", -50, "-50.00", 0, true, false, false},
        {"interest without value", 100, "100.00", DBL_MAX, true, true, false},
        {"record not answered", 100, "100.00", 12.5, false, false, false},
        // Only the interest line asks for a value: the unset profit is above 0 and prints "-".
        {"position profit without value", DBL_MAX, "-", 12.5, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformStru_TradingAccountInfo a = WithAmounts();
        a.PositionProfit = c.positionProfit;
        a.OvernightMarginInterest = c.interest;
        std::vector<std::string> amounts = AmountTexts();
        amounts[9] = c.profitText;
        amounts[18] = c.floatingLine ? amounts[9] : "";
        // 12.5 is the one interest in the cases that is ever printed; 0 and DBL_MAX both leave the
        // line out.
        amounts[19] = c.interestLine ? "12.50" : "";
        EXPECT_EQ(Expected(true, amounts), Statement(a, c.valid, true, false));
        // The same texts serve for English, since the null formats of entries 18 and 19 drop those
        // lines.
        EXPECT_EQ(Expected(false, amounts), Statement(a, c.valid, false, true));
        EXPECT_EQ(Expected(true, amounts), Statement(a, c.valid, true, true));  // Chinese wins
    }
}

// The dashes come from the unset fields of a new record, not from the false flag: WithData passes
// false too and still gets its amounts.
TEST(FundsStatement, NoDataPrintsDashes) {
    PlatformStru_TradingAccountInfo cleared;
    // One text for each entry of kLines, so the count must follow the table.
    std::vector<std::string> amounts(23, "-");
    amounts[18] = amounts[19] = "";
    // The minimum quota reads no field and prints 0.00 even without data.
    amounts[21] = "0.00";
    for (bool chinese : {true, false}) {
        const std::string text = Statement(cleared, false, chinese, !chinese);
        EXPECT_EQ(Expected(chinese, amounts), text);
        // DBL_MAX written in exponent form starts with 1.79769, so this names the cause if the
        // no-value marker leaks into the text.
        EXPECT_EQ(std::string::npos, text.find("1.79769")) << text;
    }
}

// With neither language the output ends after the first rule, even for a valid record. Earlier
// content of the string survives, so a caller who wants only the statement must pass an empty one.
TEST(FundsStatement, NoLanguageGivesTheOpeningRuleAndAppends) {
    std::string text = "kept";
    AppendAccountStatement(text, WithAmounts(), true, false, false);
    EXPECT_EQ(std::string("kept") + kR1, text);
}
