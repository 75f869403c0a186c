// The funds store over a positions store: query answers by currency, margins without value,
// and the funds statement.
#include <gtest/gtest.h>

#include <cmath>

#include "PositionStoreFixture.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"

namespace {

// Reports no frozen amounts, waiting orders, trades, commission or premium, so the one figure a
// test varies here is combMargin. Whatever else turns up in the margins must come from the
// positions store.
class FakeFundsSources : public IFundsSources {
public:
    double combMargin = 0;
    void GetFrozenTotals(double& m, double& c, double& cash, SideGroupMap&, SideGroupMap&) override {
        m = c = cash = 0;
    }
    bool HasWaitingOrders() override { return false; }
    bool HasOpenPositionDetail(const std::string&) override { return true; }
    double GetTotalCommission() override { return 0; }
    double GetTotalPremium() override { return 0; }
    bool HasTrades() override { return false; }
    double GetCombTotalMargin() override { return combMargin; }
};

// The listed amounts are zero so that sums built on them come down to preBalance. WithdrawQuota
// gets the odd value 1234 so that a computed quota could not be mistaken for the one delivered in
// the answer.
PlatformStru_TradingAccountInfo Answer(const char* currency, double preBalance) {
    PlatformStru_TradingAccountInfo a;
    Put(a.AccountID, "acc");
    Put(a.CurrencyID, currency);
    a.PreBalance = preBalance;
    a.PreCredit = a.PreMortgage = a.Mortgage = a.Withdraw = a.Deposit = 0;
    a.CloseProfit = a.PositionProfit = a.Commission = 0;
    a.CurrMargin = a.DeliveryMargin = a.FrozenMargin = a.FrozenCommission = a.FrozenCash = 0;
    a.Credit = a.Reserve = 0;
    a.WithdrawQuota = 1234;
    a.OptionPremium = a.StaticProfit = 0;
    a.OvernightMarginInterest = 0;
    return a;
}

class TradingAccountStore : public ::testing::Test, public PositionStoreFixture {
protected:
    FakeFundsSources funds;
    // Takes the addresses of funds and store, so both must exist first: store belongs to the
    // fixture base, which is built before the members, and funds is declared above. Keep this
    // member last.
    CPlatformDataMgr_TradingAccount account{&funds, &store, 0, false, 0.8};
    void SetUp() override { src.AddInstrument("rb2405", '1', 10); }
};

}  // namespace

TEST_F(TradingAccountStore, UsdAnswerLeavesMainRecordAlone) {
    PlatformStru_TradingAccountInfo out;
    double available = 0;
    // Both getters report -1 until an answer for the main record has arrived.
    EXPECT_EQ(-1, account.GetAvailable(available));
    EXPECT_EQ(-1, account.GetTradingAccount(out));
    account.OnRspQryTradingAccount(Answer("CNY", 100000));
    account.OnRspQryTradingAccount(Answer("USD", 5000));
    account.OnRspQryTradingAccount(Answer("HKD", 7000));  // dropped
    ASSERT_EQ(0, account.GetTradingAccount(out));
    EXPECT_DOUBLE_EQ(100000, out.PreBalance);
    EXPECT_DOUBLE_EQ(100000, out.DynamicProfit);
    EXPECT_DOUBLE_EQ(1234, out.WithdrawQuota);  // the brokerage's value on a query answer
    // The USD answer sits in a record of its own. Reading 5000 here also shows that the later HKD
    // answer did not replace it.
    ASSERT_EQ(0, account.GetQryTradingAccount(out));
    EXPECT_DOUBLE_EQ(5000, out.PreBalance);
    EXPECT_EQ(0, account.GetAvailable(available));
    EXPECT_DOUBLE_EQ(100000, available);
}

TEST_F(TradingAccountStore, MarginsWithoutValueStayWithoutValue) {
    account.OnRspQryTradingAccount(Answer("CNY", 100000));
    QueryPosition("rb2405", '2', 2, 0);
    PlatformStru_Position none;  // a position of an instrument not known: margin totals without value
    Put(none.InstrumentID, "zz");
    funds.combMargin = DBL_MAX;
    store.UpdateByTrade(PlatformStru_TradeInfo(), {}, src.instruments["rb2405"]);  // ignored
    // Erased after the position went in, so UpdateAll meets a position whose instrument the source
    // no longer lists.
    src.instruments.erase("rb2405");
    account.UpdateAll();
    PlatformStru_TradingAccountInfo out;
    account.GetTradingAccount(out);
    // DBL_MAX marks an amount without value and must pass through unchanged. Calculating with it
    // would spoil the mark: doubling it gives infinity, and 100000 - DBL_MAX gives a huge negative
    // Available.
    for (double v : {out.CurrMargin, out.CurrMarginEx, out.Available, out.RiskDegree}) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(DBL_MAX, v);
    }
    std::string text;
    account.GetAccountStatementText(text, false, true);
    EXPECT_NE(std::string::npos, text.find("- Current Margin:                                    -\r\n"));
    EXPECT_EQ(std::string::npos, text.find("inf"));
}

TEST_F(TradingAccountStore, MarginFromPositionsWithSingleSide) {
    account.OnRspQryTradingAccount(Answer("CNY", 100000));
    QueryPosition("rb2405", '2', 2, 0);  // UseMargin 1400
    funds.combMargin = 100;
    // This call alone must also refresh Available and RiskDegree; UpdateAll is not run here.
    account.UpdateMarginFromPositions();
    PlatformStru_TradingAccountInfo out;
    account.GetTradingAccount(out);
    // 1400 from the position plus 100 from combMargin.
    EXPECT_DOUBLE_EQ(1500, out.CurrMargin);
    EXPECT_DOUBLE_EQ(1500, out.CurrMarginEx);
    EXPECT_DOUBLE_EQ(100000 - 1500, out.Available);
    // The degree is a percentage: 1500 / 100000 * 100 = 1.5.
    EXPECT_DOUBLE_EQ(1.5, out.RiskDegree);
}

// Before any answer every amount prints as "-"; the language flags pick the lines.
TEST_F(TradingAccountStore, StatementBeforeAnyAnswer) {
    std::string english, chinese, none;
    EXPECT_EQ(0, account.GetAccountStatementText(english, false, true));
    account.GetAccountStatementText(chinese, true, false);
    account.GetAccountStatementText(none, false, false);
    // With both language flags off, just the rule line is left.
    EXPECT_EQ("==================================================\r\n", none);
    EXPECT_NE(std::string::npos, english.find("  PreBalance:                                        -\r\n"));
    EXPECT_NE(std::string::npos, english.find("= Minimum Quota:                                  0.00\r\n"));
    // No digit but zero may appear: an amount without value printed as a number would start with
    // 179769.
    EXPECT_EQ(std::string::npos, english.find_first_of("123456789"));
    EXPECT_NE(english, chinese);
    EXPECT_EQ(std::string::npos, chinese.find("PreBalance"));
}
