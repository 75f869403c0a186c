// The funds statement. Its amounts use the configuration's thousands formatting.
#include <cstdio>

#include "terminal/datamgr/FundsCalc.h"

#include "terminal/config/PriceHelpers.h"

namespace {

// The statement's lines in both languages; the Chinese ones in GBK. A null English line has
// no English counterpart.
struct StatementLine {
    // Like the English text, a printf format with exactly one conversion for the amount.
    const char* Chinese;
    // Null makes the line disappear from the English statement, so the pointer must be tested
    // before it is used as a format.
    const char* English;
};

// The entries are found by position, so their order must match LineIndex exactly. All take a
// string through %s except the minimum quota, which takes a double through %.2f. The GBK text is
// spelled as hex escapes and so does not depend on the encoding of the source. Splitting the
// literals around the escapes keeps a following hex digit from being read as part of one.
const StatementLine kLines[] = {
    //   上次结算准备金:                         %s
    {"  " "\xC9\xCF\xB4\xCE\xBD\xE1\xCB\xE3\xD7\xBC\xB1\xB8\xBD\xF0" ":                         %s" "\r\n",
     "  PreBalance:                                        %s\r\n"},
    // - 上次信用额度                             %s
    {"- " "\xC9\xCF\xB4\xCE\xD0\xC5\xD3\xC3\xB6\xEE\xB6\xC8" "                             %s" "\r\n",
     "- PreCredit                                            %s\r\n"},
    // - 上次质押金额:                            %s
    {"- " "\xC9\xCF\xB4\xCE\xD6\xCA\xD1\xBA\xBD\xF0\xB6\xEE" ":                            %s" "\r\n",
     "- PreMortgage:                                      %s\r\n"},
    // + 质押金额:                                 %s
    {"+ " "\xD6\xCA\xD1\xBA\xBD\xF0\xB6\xEE" ":                                 %s" "\r\n",
     "+ Mortgage:                                         %s\r\n"},
    // - 今日出金:                                  %s
    {"- " "\xBD\xF1\xC8\xD5\xB3\xF6\xBD\xF0" ":                                  %s" "\r\n",
     "- Today Withdraw:                                 %s\r\n"},
    // + 今日入金:                                 %s
    {"+ " "\xBD\xF1\xC8\xD5\xC8\xEB\xBD\xF0" ":                                 %s" "\r\n",
     "+ Today Deposit:                                   %s\r\n"},
    // = 今日静态权益:                           %s
    {"= " "\xBD\xF1\xC8\xD5\xBE\xB2\xCC\xAC\xC8\xA8\xD2\xE6" ":                           %s" "\r\n",
     "= Today Static Profit:                             %s\r\n"},
    // + 期权权利金:                              %s
    {"+ " "\xC6\xDA\xC8\xA8\xC8\xA8\xC0\xFB\xBD\xF0" ":                              %s" "\r\n",
     "+ Option Premium:                                        %s\r\n"},
    // + 平仓盈亏:                                 %s
    {"+ " "\xC6\xBD\xB2\xD6\xD3\xAF\xBF\xF7" ":                                 %s" "\r\n",
     "+ Close Profit:                                        %s\r\n"},
    // + 持仓盈亏:                                 %s
    {"+ " "\xB3\xD6\xB2\xD6\xD3\xAF\xBF\xF7" ":                                 %s" "\r\n",
     "+ Position Profit:                                     %s\r\n"},
    // - 手续费:                                     %s
    {"- " "\xCA\xD6\xD0\xF8\xB7\xD1" ":                                     %s" "\r\n",
     "- Commission:                                         %s\r\n"},
    // = 动态权益:                                %s
    {"= " "\xB6\xAF\xCC\xAC\xC8\xA8\xD2\xE6" ":                                %s" "\r\n",
     "= Dynamic Profit:                                   %s\r\n"},
    // - 占用保证金:                               %s
    {"- " "\xD5\xBC\xD3\xC3\xB1\xA3\xD6\xA4\xBD\xF0" ":                               %s" "\r\n",
     "- Current Margin:                                    %s\r\n"},
    // - 冻结保证金:                               %s
    {"- " "\xB6\xB3\xBD\xE1\xB1\xA3\xD6\xA4\xBD\xF0" ":                               %s" "\r\n",
     "- Frozen Margin:                                     %s\r\n"},
    // - 冻结手续费:                               %s
    {"- " "\xB6\xB3\xBD\xE1\xCA\xD6\xD0\xF8\xB7\xD1" ":                               %s" "\r\n",
     "- Frozen Commission:                               %s\r\n"},
    // - 冻结资金:                                  %s
    {"- " "\xB6\xB3\xBD\xE1\xD7\xCA\xBD\xF0" ":                                  %s" "\r\n",
     "- Frozen Cash:\t\t\t\t\t\t\t\t\t\t%s\r\n"},
    // - 交割保证金:                               %s
    {"- " "\xBD\xBB\xB8\xEE\xB1\xA3\xD6\xA4\xBD\xF0" ":                               %s" "\r\n",
     "- Delivery Margin:                                    %s\r\n"},
    // + 信用金额                                  %s
    {"+ " "\xD0\xC5\xD3\xC3\xBD\xF0\xB6\xEE" "                                  %s" "\r\n",
     "+ Credit                                                %s\r\n"},
    // - 持仓盈亏:                                 %s(浮盈不计入可用资金)
    {"- " "\xB3\xD6\xB2\xD6\xD3\xAF\xBF\xF7" ":                                 %s(" "\xB8\xA1\xD3\xAF\xB2\xBB\xBC\xC6\xC8\xEB\xBF\xC9\xD3\xC3\xD7\xCA\xBD\xF0" ")" "\r\n",
     nullptr},
    // - 隔夜持仓保证金利息:                     %s
    {"- " "\xB8\xF4\xD2\xB9\xB3\xD6\xB2\xD6\xB1\xA3\xD6\xA4\xBD\xF0\xC0\xFB\xCF\xA2" ":                     %s" "\r\n",
     nullptr},
    // = 可用资金:                                %s
    {"= " "\xBF\xC9\xD3\xC3\xD7\xCA\xBD\xF0" ":                                %s" "\r\n",
     "= Available:                                           %s\r\n"},
    // = 保底资金:                                 %.2f
    {"= " "\xB1\xA3\xB5\xD7\xD7\xCA\xBD\xF0" ":                                 %.2f" "\r\n",
     "= Minimum Quota:                                  %.2f\r\n"},
    // = 可取资金:                                 %s
    {"= " "\xBF\xC9\xC8\xA1\xD7\xCA\xBD\xF0" ":                                 %s" "\r\n",
     "= Withdraw Quota:                                %s\r\n"},
};

// Indexes into kLines, counted from 0: kPreBalance is 0, kFloatingProfitOff 18 and kWithdrawQuota
// 22. A line added to or removed from the table needs the same change at the same place here,
// otherwise the later amounts print under wrong labels.
enum LineIndex {
    kPreBalance, kPreCredit, kPreMortgage, kMortgage, kWithdraw, kDeposit, kStaticProfit, kOptionPremium,
    kCloseProfit, kPositionProfit, kCommission, kDynamicProfit, kCurrMargin, kFrozenMargin, kFrozenCommission,
    kFrozenCash, kDeliveryMargin, kCredit, kFloatingProfitOff, kMarginInterest, kAvailable, kMinimumQuota,
    kWithdrawQuota
};

const char* const kRule1 = "==================================================\r\n";
const char* const kRule2 =
    "----------------------------------------------------------------------------------------------------\r\n";

// The test comes before the formatting because DBL_MAX written out in full would be a number of
// 309 digits.
std::string Amount(double v) { return IsNoValue(v) ? std::string("-") : FormatThousands(v, 2); }

// The format must contain a single %s, because a char pointer is passed. The minimum quota line
// does not fit this and is printed separately.
void AppendLine(std::string& text, const char* format, const std::string& amount) {
    char buffer[512];
    // snprintf cuts a line at 511 characters plus the terminator, so a long amount can't run past
    // the buffer.
    snprintf(buffer, sizeof(buffer), format, amount.c_str());
    text += buffer;
}

}  // namespace

// Only reads the record, so the Calc functions must have filled it before. The text is appended to
// what the caller already has, and Chinese wins when both languages are asked for.
void AppendAccountStatement(std::string& text, const PlatformStru_TradingAccountInfo& a, bool valid, bool chinese,
                            bool english) {
    text += kRule1;
    if (!chinese && !english) return;
    // Picks the format by language and skips a line that has no text in it, which is how the two
    // Chinese-only lines drop out of the English statement.
    auto line = [&](int index, double value) {
        const char* format = chinese ? kLines[index].Chinese : kLines[index].English;
        if (format) AppendLine(text, format, Amount(value));
    };
    // The lines follow the arithmetic of FundsCalc.cpp, each with its sign in the label. These six
    // are the terms of CalcStaticProfit, whose result opens the next block.
    line(kPreBalance, a.PreBalance);
    line(kPreCredit, a.PreCredit);
    line(kPreMortgage, a.PreMortgage);
    line(kMortgage, a.Mortgage);
    line(kWithdraw, a.Withdraw);
    line(kDeposit, a.Deposit);
    text += kRule2;
    // Static equity is the result of the block above and also the first term of the dynamic
    // equity, followed by the premium, the profits and the commission.
    line(kStaticProfit, a.StaticProfit);
    line(kOptionPremium, a.OptionPremium);
    line(kCloseProfit, a.CloseProfit);
    line(kPositionProfit, a.PositionProfit);
    line(kCommission, a.Commission);
    text += kRule2;
    // Dynamic equity starts the sum that CalcAvailable makes: the margins and frozen amounts go
    // off and the credit is added.
    line(kDynamicProfit, a.DynamicProfit);
    line(kCurrMargin, a.CurrMargin);
    line(kFrozenMargin, a.FrozenMargin);
    line(kFrozenCommission, a.FrozenCommission);
    line(kFrozenCash, a.FrozenCash);
    line(kDeliveryMargin, a.DeliveryMargin);
    line(kCredit, a.Credit);
    // Shows the deduction CalcAvailable makes for a gain, so the line is left out for a loss or
    // zero. The marker DBL_MAX also passes this test and prints as "-".
    if (valid && a.PositionProfit > 0) line(kFloatingProfitOff, a.PositionProfit);
    // DBL_MAX is greater than 0, so the no-value test is needed to keep a missing interest from
    // producing a line.
    if (valid && !IsNoValue(a.OvernightMarginInterest) && a.OvernightMarginInterest > 0)
        line(kMarginInterest, a.OvernightMarginInterest);
    text += kRule2;
    line(kAvailable, a.Available);
    text += kRule1;
    text += "\r\n\r\n";
    text += kRule1;
    // This line bypasses the lambda, because its format wants a double and AppendLine would hand
    // it a string. The amount is the constant 0.0 and does not come from the account record.
    char buffer[512];
    snprintf(buffer, sizeof(buffer), chinese ? kLines[kMinimumQuota].Chinese : kLines[kMinimumQuota].English, 0.0);
    text += buffer;
    // The only quota printed is the one from CalcWithdrawQuota; FactorWithdrawQuota does not
    // appear in the statement.
    line(kWithdrawQuota, a.WithdrawQuota);
    text += kRule1;
}
