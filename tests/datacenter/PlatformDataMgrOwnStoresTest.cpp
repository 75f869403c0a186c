#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "terminal/datacenter/PlatformDataMgr.h"

namespace {

template <size_t N>
void Put(char (&dst)[N], const char* s) {
    std::memset(dst, 0, N);
    std::memcpy(dst, s, std::min(std::strlen(s), N - 1));
}

CThostFtdcAccountregisterField Register(const char* bankID, const char* currency) {
    CThostFtdcAccountregisterField r;
    std::memset(&r, 0, sizeof r);
    Put(r.BankID, bankID);
    Put(r.BankAccount, "6222000011112222");
    Put(r.CurrencyID, currency);
    return r;
}

}  // namespace

TEST(PlatformDataMgrOwnStores, SettlementTextRestartsAfterACompleteStatement) {
    CPlatformDataMgr mgr{PlatformDataMgrParams()};
    std::string text;
    EXPECT_EQ(mgr.GetSettlementInfo(text), -1);
    mgr.AppendSettlementInfo("a", false);
    mgr.AppendSettlementInfo("b", false);
    EXPECT_EQ(mgr.GetSettlementInfo(text), -1);
    mgr.AppendSettlementInfo("c", true);
    ASSERT_EQ(mgr.GetSettlementInfo(text), 0);
    EXPECT_EQ(text, "abc");
    mgr.AppendSettlementInfo("d", false);
    EXPECT_EQ(mgr.GetSettlementInfo(text), -1);
    mgr.AppendSettlementInfo("e", true);
    mgr.GetSettlementInfo(text);
    EXPECT_EQ(text, "de");
}

TEST(PlatformDataMgrOwnStores, AccountRegisterTakesBankNameAndBranchFromTheContractBank) {
    CPlatformDataMgr mgr{PlatformDataMgrParams()};
    CThostFtdcContractBankField bank;
    std::memset(&bank, 0, sizeof bank);
    Put(bank.BankID, "1");
    Put(bank.BankBrchID, "0001");
    Put(bank.BankName, "ICBC");
    mgr.OnRspQryContractBank(bank);
    mgr.OnRspQryAccountregister(Register("1", "RMB"));
    mgr.OnRspQryAccountregister(Register("1", "USD"));
    mgr.OnRspQryAccountregister(Register("1", "RMB"));
    // Two registers of banks without a contract bank share the empty name: the second wins.
    mgr.OnRspQryAccountregister(Register("7", "HKD"));
    mgr.OnRspQryAccountregister(Register("8", "CNY"));

    std::map<std::string, AccountregisterEntry> list;
    ASSERT_EQ(mgr.GetAccountregisterList(list), 2);
    EXPECT_STREQ(list["ICBC"].BankBranchID, "0001");
    EXPECT_STREQ(list[""].BankID, "8");

    EXPECT_EQ(mgr.GetCurrencyListByBank("ICBC", false, true), (std::vector<std::string>{"RMB", "USD"}));
    EXPECT_EQ(mgr.GetCurrencyListByBank("nobank", false, true), (std::vector<std::string>{"CNY", "RMB"}));
    EXPECT_EQ(mgr.GetCurrencyListByBank("nobank", true, false), (std::vector<std::string>{"USD"}));
    EXPECT_EQ(mgr.GetCurrencyList(true, true), (std::vector<std::string>{"CNY", "HKD", "RMB", "USD"}));
}

TEST(PlatformDataMgrOwnStores, BrokerTradingParamsKnownOnceSet) {
    CPlatformDataMgr mgr{PlatformDataMgrParams()};
    EXPECT_FALSE(mgr.IsBrokerTradingParamsKnown());
    PlatformStru_BrokerTradingParams p;
    p.MarginPriceType = '1';
    mgr.SetBrokerTradingParams(p);
    PlatformStru_BrokerTradingParams out;
    EXPECT_TRUE(mgr.GetBrokerTradingParams(out));
    EXPECT_EQ(out.MarginPriceType, '1');
}
