/*
 * Feeds a data manager the answers a front would send and reads them back through its getters,
 * covering settlement text, bank registers, broker trading parameters and the login answer. Each
 * test builds its own manager, so no state passes between tests and the "nothing received yet"
 * result can be checked first. The first three tests are single-threaded and depend on the order
 * of calls; the last runs three readers against one writer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/RecordText.h"
#include "terminal/datacenter/PlatformDataMgr.h"

namespace {

using qmtest::Put;

// The branch stays empty here, so a branch found in the resulting list must have come from the
// contract bank.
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
    // Pieces are held back until one arrives flagged as last: "a" and "b" alone still give -1.
    EXPECT_EQ(mgr.GetSettlementInfo(text), -1);
    mgr.AppendSettlementInfo("c", true);
    ASSERT_EQ(mgr.GetSettlementInfo(text), 0);
    EXPECT_EQ(text, "abc");
    // The first piece after a complete statement drops the old text, so "abc" is no longer
    // readable and the next result is "de", not "abcde".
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
    // Repeats the first register; RMB must still be listed once for the bank.
    mgr.OnRspQryAccountregister(Register("1", "RMB"));
    // Two registers of banks without a contract bank share the empty name: the second wins.
    mgr.OnRspQryAccountregister(Register("7", "HKD"));
    mgr.OnRspQryAccountregister(Register("8", "CNY"));

    std::map<std::string, AccountregisterEntry> list;
    // Five registers give two entries because the map is keyed by bank name: "ICBC" and the empty
    // name.
    ASSERT_EQ(mgr.GetAccountregisterList(list), 2);
    EXPECT_STREQ(list["ICBC"].BankBranchID, "0001");
    EXPECT_STREQ(list[""].BankID, "8");

    EXPECT_EQ(mgr.GetCurrencyListByBank("ICBC", false, true), (std::vector<std::string>{"RMB", "USD"}));
    EXPECT_EQ(mgr.GetCurrencyListByBank("nobank", false, true), (std::vector<std::string>{"CNY", "RMB"}));
    EXPECT_EQ(mgr.GetCurrencyListByBank("nobank", true, false), (std::vector<std::string>{"USD"}));
    // HKD is still expected although bank 8 replaced bank 7's entry under the empty name.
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

// Readers on other threads take the login answer through the address handed out, without a
// lock, while new answers arrive: every record they read is one whole answer.
TEST(PlatformDataMgrOwnStores, LoginAnswerIsNeverSeenTorn) {
    CPlatformDataMgr mgr{PlatformDataMgrParams()};
    // Before any login the address already points to a readable record, so the readers below can
    // start without a null check.
    EXPECT_EQ(mgr.GetLoginAnswer()->UserID[0], '\0');
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const CThostFtdcRspUserLoginField* a = mgr.GetLoginAnswer();
                const char* bytes = reinterpret_cast<const char*>(a);
                // Each answer has every byte of its text fields equal.
                if (a->TradingDay[0] != a->FFEXTime[0] || bytes[0] != a->UserID[sizeof a->UserID - 1]) ++torn;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        CThostFtdcRspUserLoginField login;
        // Neighbouring answers use different letters, so a mix of two shows up as unequal bytes.
        std::memset(&login, 'A' + i % 26, sizeof login);
        mgr.OnTradeLogin(login, static_cast<uint32_t>(i));
    }
    // Must precede the joins, since the readers loop until it is set.
    done = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
    // 1999 % 26 is 23, so the last answer stored is all 'X'.
    EXPECT_EQ(mgr.GetLoginAnswer()->TradingDay[0], 'A' + 1999 % 26);
}
