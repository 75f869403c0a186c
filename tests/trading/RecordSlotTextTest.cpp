// Records from the front whose text slots are full to the last byte (no zero inside): every
// answer and notice of both callbacks logs each text cut at its slot and reads nothing past the
// record it was given (the record is followed by guard bytes that must never reach the log).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/QuotSpi.h"
#include "tests/trading/TraderSpiTestSupport.h"

using namespace traderspitest;

namespace {

// Must not be zero, or a text slot would end early and the cut at the slot's full width would go
// untested.
constexpr char kFill = 'x';   // every byte of a record and of the response information
// Has to differ from the fill byte and must not occur in ordinary log text, because a single one
// found in the log fails the test.
constexpr char kGuard = '~';  // the bytes right behind them

// A record followed by guard bytes, as a record inside a larger receive buffer would be.
template <class R>
struct Full {
    R rec;
    // A char array needs no alignment, so it starts directly at sizeof rec. A text read that runs
    // off the record's last slot meets these bytes before it meets foreign memory, as long as it
    // stops within 64 bytes.
    char guard[64];
    Full() {
        // Numeric fields are filled as well: a 4-byte integer becomes 0x78787878, a double a huge
        // but finite number. A test that needs a certain value, such as ErrorID, has to set it
        // after construction. The cast to void* keeps compilers from warning about a memset over a
        // class type.
        std::memset(static_cast<void*>(&rec), kFill, sizeof rec);
        std::memset(guard, kGuard, sizeof guard);
    }
};

// The longest run of the fill byte in the text.
size_t LongestFillRun(const std::string& text) {
    // For "axxbxxx" the run reaches 2, falls to 0 at b and ends at 3, so the result is 3.
    // Neighbouring slots hold the same byte, so a read that runs from one 81-byte slot into the
    // next shows up here as a run above 81. The guard bytes alone would reveal only a read past
    // the end of the whole record.
    size_t best = 0, run = 0;
    for (char c : text) {
        run = c == kFill ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// One callback with the limit its log has to keep. The signature of call is the same for answers,
// errors and notices, so that one loop can run them all; notices ignore the response information.
struct SlotCase {
    const char* name;
    // The response information is logged too and has an 81-byte message, so no entry goes below
    // 81, even for a record whose own texts are shorter.
    size_t longestSlot;  // the record's longest text slot
    std::function<void(CTraderSpi&, CThostFtdcRspInfoField*)> call;
};

// For answers that carry a request id and a last-part flag. The record is built afresh inside the
// lambda and lives on the stack just for the call, so a callback must not keep a pointer to it.
// #Method turns the method's name into the text used for the trace and the log file.
#define RSP(Rec, Method, slot)                                                              \
    SlotCase{#Method, slot, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {                  \
                 Full<Rec> f;                                                               \
                 s.Method(&f.rec, i, 9, true);                                              \
             }}
// For error notices: record and response information, but no request id and no last-part flag.
#define ERR(Rec, Method, slot)                                                              \
    SlotCase{#Method, slot, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {                  \
                 Full<Rec> f;                                                               \
                 s.Method(&f.rec, i);                                                       \
             }}
// For plain notices, which take the record alone. The information parameter stays unnamed and is
// there only to fit the common signature.
#define RTN(Rec, Method, slot)                                                              \
    SlotCase{#Method, slot, [](CTraderSpi& s, CThostFtdcRspInfoField*) {                    \
                 Full<Rec> f;                                                               \
                 s.Method(&f.rec);                                                          \
             }}

// A new callback needs a line here to be covered, with the macro that fits its parameters and the
// width of its longest text. OnRspError is written out by hand because it has no record. A limit
// set too high would hide an overrun: with 501 in place of 81, two or more joined slots would
// still pass.
std::vector<SlotCase> TraderCases() {
    return {
        SlotCase{"OnRspError", 81, [](CTraderSpi& s, CThostFtdcRspInfoField* i) { s.OnRspError(i, 9, true); }},
        RSP(CThostFtdcRspAuthenticateField, OnRspAuthenticate, 81),
        RSP(CThostFtdcRspUserLoginField, OnRspUserLogin, 81),
        RSP(CThostFtdcUserLogoutField, OnRspUserLogout, 81),
        RSP(CThostFtdcUserPasswordUpdateField, OnRspUserPasswordUpdate, 81),
        RSP(CThostFtdcTradingAccountPasswordUpdateField, OnRspTradingAccountPasswordUpdate, 81),
        RSP(CThostFtdcInputOrderField, OnRspOrderInsert, 81),
        RSP(CThostFtdcParkedOrderField, OnRspParkedOrderInsert, 81),
        RSP(CThostFtdcParkedOrderActionField, OnRspParkedOrderAction, 81),
        RSP(CThostFtdcInputOrderActionField, OnRspOrderAction, 81),
        RSP(CThostFtdcQueryMaxOrderVolumeField, OnRspQueryMaxOrderVolume, 81),
        RSP(CThostFtdcSettlementInfoConfirmField, OnRspSettlementInfoConfirm, 81),
        RSP(CThostFtdcRemoveParkedOrderField, OnRspRemoveParkedOrder, 81),
        RSP(CThostFtdcRemoveParkedOrderActionField, OnRspRemoveParkedOrderAction, 81),
        RSP(CThostFtdcInputExecOrderField, OnRspExecOrderInsert, 81),
        RSP(CThostFtdcInputExecOrderActionField, OnRspExecOrderAction, 81),
        RSP(CThostFtdcInputForQuoteField, OnRspForQuoteInsert, 81),
        RSP(CThostFtdcOrderField, OnRspQryOrder, 81),
        RSP(CThostFtdcTradeField, OnRspQryTrade, 81),
        RSP(CThostFtdcInvestorPositionField, OnRspQryInvestorPosition, 81),
        RSP(CThostFtdcTradingAccountField, OnRspQryTradingAccount, 81),
        RSP(CThostFtdcInvestorField, OnRspQryInvestor, 81),
        RSP(CThostFtdcTradingCodeField, OnRspQryTradingCode, 81),
        RSP(CThostFtdcInstrumentMarginRateField, OnRspQryInstrumentMarginRate, 81),
        RSP(CThostFtdcInstrumentCommissionRateField, OnRspQryInstrumentCommissionRate, 81),
        RSP(CThostFtdcExchangeField, OnRspQryExchange, 81),
        RSP(CThostFtdcProductField, OnRspQryProduct, 81),
        RSP(CThostFtdcInstrumentField, OnRspQryInstrument, 81),
        RSP(CThostFtdcDepthMarketDataField, OnRspQryDepthMarketData, 81),
        RSP(CThostFtdcSettlementInfoField, OnRspQrySettlementInfo, 501),
        RSP(CThostFtdcTransferBankField, OnRspQryTransferBank, 81),
        RSP(CThostFtdcInvestorPositionDetailField, OnRspQryInvestorPositionDetail, 81),
        RSP(CThostFtdcNoticeField, OnRspQryNotice, 501),
        RSP(CThostFtdcSettlementInfoConfirmField, OnRspQrySettlementInfoConfirm, 81),
        RSP(CThostFtdcInvestorPositionCombineDetailField, OnRspQryInvestorPositionCombineDetail, 81),
        RSP(CThostFtdcCFMMCTradingAccountKeyField, OnRspQryCFMMCTradingAccountKey, 81),
        RSP(CThostFtdcQueryCFMMCTradingAccountTokenField, OnRspQueryCFMMCTradingAccountToken, 81),
        RSP(CThostFtdcExchangeRateField, OnRspQryExchangeRate, 81),
        RSP(CThostFtdcOptionInstrTradeCostField, OnRspQryOptionInstrTradeCost, 81),
        RSP(CThostFtdcOptionInstrCommRateField, OnRspQryOptionInstrCommRate, 81),
        RSP(CThostFtdcExecOrderField, OnRspQryExecOrder, 81),
        RSP(CThostFtdcTransferSerialField, OnRspQryTransferSerial, 81),
        RSP(CThostFtdcAccountregisterField, OnRspQryAccountregister, 81),
        RTN(CThostFtdcOrderField, OnRtnOrder, 81),
        RTN(CThostFtdcTradeField, OnRtnTrade, 81),
        ERR(CThostFtdcInputOrderField, OnErrRtnOrderInsert, 81),
        ERR(CThostFtdcOrderActionField, OnErrRtnOrderAction, 81),
        RTN(CThostFtdcInstrumentStatusField, OnRtnInstrumentStatus, 81),
        RTN(CThostFtdcTradingNoticeInfoField, OnRtnTradingNotice, 501),
        RTN(CThostFtdcExecOrderField, OnRtnExecOrder, 81),
        ERR(CThostFtdcInputExecOrderField, OnErrRtnExecOrderInsert, 81),
        ERR(CThostFtdcExecOrderActionField, OnErrRtnExecOrderAction, 81),
        ERR(CThostFtdcInputForQuoteField, OnErrRtnForQuoteInsert, 81),
        RTN(CThostFtdcForQuoteRspField, OnRtnForQuoteRsp, 81),
        RTN(CThostFtdcErrorConditionalOrderField, OnRtnErrorConditionalOrder, 81),
        RTN(CThostFtdcCFMMCTradingAccountTokenField, OnRtnCFMMCTradingAccountToken, 81),
        RSP(CThostFtdcContractBankField, OnRspQryContractBank, 101),
        RSP(CThostFtdcParkedOrderField, OnRspQryParkedOrder, 81),
        RSP(CThostFtdcParkedOrderActionField, OnRspQryParkedOrderAction, 81),
        RSP(CThostFtdcTradingNoticeField, OnRspQryTradingNotice, 501),
        RSP(CThostFtdcBrokerTradingParamsField, OnRspQryBrokerTradingParams, 81),
        RSP(CThostFtdcBrokerTradingAlgosField, OnRspQryBrokerTradingAlgos, 81),
        RTN(CThostFtdcRspTransferField, OnRtnFromBankToFutureByBank, 129),
        RTN(CThostFtdcRspTransferField, OnRtnFromFutureToBankByBank, 129),
        RTN(CThostFtdcRspTransferField, OnRtnFromBankToFutureByFuture, 129),
        RTN(CThostFtdcRspTransferField, OnRtnFromFutureToBankByFuture, 129),
        RTN(CThostFtdcNotifyQueryAccountField, OnRtnQueryBankBalanceByFuture, 81),
        ERR(CThostFtdcReqTransferField, OnErrRtnBankToFutureByFuture, 129),
        ERR(CThostFtdcReqTransferField, OnErrRtnFutureToBankByFuture, 129),
        ERR(CThostFtdcReqQueryAccountField, OnErrRtnQueryBankBalanceByFuture, 81),
        RSP(CThostFtdcReqTransferField, OnRspFromBankToFutureByFuture, 129),
        RSP(CThostFtdcReqTransferField, OnRspFromFutureToBankByFuture, 129),
        RSP(CThostFtdcReqQueryAccountField, OnRspQueryBankAccountMoneyByFuture, 81),
    };
}

// Every detail switch on, so that every field of every record is formatted.
class FullSlots : public ::testing::Test {
protected:
    // The switches have to be on before a callback runs, since a record whose details are not
    // logged would leave its slots unchecked.
    void SetUp() override {
        using namespace PlatformCfg;
        // Addresses are collected, not values, so that SetUp and TearDown work on the same list
        // and a switch added here is also turned off again.
        m_switches = {
        &Log::OnRspQryInstrument,
        &Log::OnRspQryProduct,
        &Log::OnRspQryTradingAccount,
        &Log::OnRspQryTrade,
        &Log::OnRspQryOrder,
        &Log::OnRspQryInvestorPositionDetail,
        &Log::OnRspQryInvestorPosition,
        &Log::OnRspQryInvestorPositionCombineDetail,
        &Log::OnRspQryContractBank,
        &Log::OnRspQryTradingCode,
        &Log::OnRspQryExecOrder,
        &Log::OnRspQryAccountregister,
        &Log::OnRspQryParkedOrder,
        &Log::OnRspQryParkedOrderAction,
        &Log::OnRspQryInstrumentCommissionRate,
        &Log::OnRspQryInstrumentMarginRate,
        &Log::OnRspQryOptionInstrCommRate,
        &Log::OnRspQryOptionInstrTradeCost,
        &Log::OnRspOrderInsert,
        &Log::OnRspOrderAction,
        &Log::OnRspParkedOrderInsert,
        &Log::OnRspParkedOrderAction,
        &Log::OnRspRemoveParkedOrder,
        &Log::OnRspRemoveParkedOrderAction,
        &Log::OnRspQryTransferSerial,
        &Log::OnRspQrySettlementInfo,
        &Log::OnRtnOrder,
        &Log::OnRtnTrade,
        &Log::OnErrRtnOrderInsert,
        &Log::OnErrRtnOrderAction,
        &Log::OnRtnInstrumentStatus,
        &Log::OnRspFromBankToFutureByFuture,
        &Log::OnRspFromFutureToBankByFuture,
        &Log::OnRspQueryBankAccountMoneyByFuture};
        for (bool* s : m_switches) *s = true;
        // Kept outside the list, so it needs its own line here and in TearDown.
        PlatformCfg::UseComb = true;
    }
    // The switches are global and outlive the fixture, so they would stay on for later tests in
    // the same process. They are set to false, not to the values they had before SetUp.
    void TearDown() override {
        for (bool* s : m_switches) *s = false;
        PlatformCfg::UseComb = false;
    }
    std::vector<bool*> m_switches;
};

TEST_F(FullSlots, TraderAnswersAndNoticesLogEachTextCutAtItsSlot) {
    // Each callback runs twice, because an answer with ErrorID 0 and one with an error may log
    // different texts. The message is full to the last byte in both runs.
    for (int32_t errorId : {0, 7}) {
        for (const SlotCase& c : TraderCases()) {
            SCOPED_TRACE(std::string(c.name) + " ErrorID " + std::to_string(errorId));
            // A new service and callback object for each case, so nothing one callback stores can
            // reach the next. svc comes first because spi is given its address, and it is
            // therefore destroyed last.
            CPlatFormService svc{nullptr};
            CTraderSpi spi(&svc);
            const std::string path = UseLogFile(spi, std::string("slots_") + c.name);
            Full<CThostFtdcRspInfoField> info;
            // Set after the fill, which would otherwise leave 0x78787878 here and make every run
            // an error answer.
            info.rec.ErrorID = errorId;
            c.call(spi, &info.rec);
            // Read while spi is still alive, so the text has to be in the file by the time the
            // callback returns.
            const std::string log = ReadFile(path);
            EXPECT_EQ(log.find(kGuard), std::string::npos) << log;
            // An upper limit and not an exact width, since a record may log shorter texts only.
            // With a limit of 81, a run of 81 passes and one of 82 fails.
            EXPECT_LE(LongestFillRun(log), c.longestSlot) << log;
        }
    }
}

// The login answer shows whole slots: the 81 bytes of the message, the 9 of the day.
TEST_F(FullSlots, LoginAnswerShowsTheWholeSlotAndNoMore) {
    CPlatFormService svc{nullptr};
    CTraderSpi spi(&svc);
    const std::string path = UseLogFile(spi, "slots_login");
    Full<CThostFtdcRspUserLoginField> login;
    Full<CThostFtdcRspInfoField> info;
    info.rec.ErrorID = 0;
    spi.OnRspUserLogin(&login.rec, &info.rec, 3, true);
    const std::string log = ReadFile(path);
    // The brackets on both sides make the width exact: 80 or 82 fill bytes between them would not
    // match. This catches a text cut too short, which the upper limit of the test above lets
    // through.
    EXPECT_NE(log.find("ErrorMsg=[" + std::string(81, kFill) + "]"), std::string::npos) << log;
    EXPECT_NE(log.find("TradingDay=[" + std::string(9, kFill) + "]"), std::string::npos) << log;
    EXPECT_NE(log.find("FFEXTime=[" + std::string(9, kFill) + "]"), std::string::npos) << log;
    // The refused login keeps the whole message as its error text.
    info.rec.ErrorID = 3;
    // The same two records go in again and only ErrorID has changed, from 0 to 3, which is what
    // leads to the refusal.
    spi.OnRspUserLogin(&login.rec, &info.rec, 4, true);
    // The kept text has 80 characters, one fewer than the log shows for the same 81-byte slot.
    EXPECT_EQ(svc.GetLoginErrorMsg(), std::string(80, kFill));
}

// Gives CQuotSpi a service without a library, a cache or instruments. The callbacks run here have
// to get by with a null API and a null package cache.
class NoService : public IQuotSpiService {
public:
    CThostFtdcMdApi* GetQuotApi() override { return nullptr; }
    CPackageCache* GetPackageCache() override { return nullptr; }
    void FillQuotLoginRequest(CThostFtdcReqUserLoginField&) override {}
    void SetQuotState(int32_t) override {}
    int32_t NextRequestID() override { return 0; }
    void SetLastLoginError(const CThostFtdcRspInfoField&) override {}
    int OnQuotLogin() override { return 0; }
    // Reports no combination for any leg and leaves the list untouched, so a quote leads to no
    // combination work although the fixture has UseComb on.
    bool GetCombInstrumentIDsByLeg(const std::string&, std::vector<std::string>&) override { return false; }
};

TEST_F(FullSlots, MarketDataAnswersAndNoticesLogEachTextCutAtItsSlot) {
    using MdCall = std::function<void(CQuotSpi&, CThostFtdcRspInfoField*)>;
    // Written out in full because the macros above build lambdas for CTraderSpi, while these
    // callbacks belong to CQuotSpi. The limit is the same 81 for all of them, so the table holds
    // no width.
    const std::vector<std::pair<const char*, MdCall>> cases = {
        {"OnRspUserLogin", [](CQuotSpi& s, CThostFtdcRspInfoField* i) {
             Full<CThostFtdcRspUserLoginField> f;
             s.OnRspUserLogin(&f.rec, i, 1, true);
         }},
        {"OnRspUserLogout", [](CQuotSpi& s, CThostFtdcRspInfoField* i) {
             Full<CThostFtdcUserLogoutField> f;
             s.OnRspUserLogout(&f.rec, i, 1, true);
         }},
        {"OnRspError", [](CQuotSpi& s, CThostFtdcRspInfoField* i) { s.OnRspError(i, 1, true); }},
        {"OnRspSubMarketData", [](CQuotSpi& s, CThostFtdcRspInfoField* i) {
             Full<CThostFtdcSpecificInstrumentField> f;
             s.OnRspSubMarketData(&f.rec, i, 1, true);
         }},
        {"OnRspUnSubMarketData", [](CQuotSpi& s, CThostFtdcRspInfoField* i) {
             Full<CThostFtdcSpecificInstrumentField> f;
             s.OnRspUnSubMarketData(&f.rec, i, 1, true);
         }},
        {"OnRspSubForQuoteRsp", [](CQuotSpi& s, CThostFtdcRspInfoField* i) {
             Full<CThostFtdcSpecificInstrumentField> f;
             s.OnRspSubForQuoteRsp(&f.rec, i, 1, true);
         }},
        {"OnRspUnSubForQuoteRsp", [](CQuotSpi& s, CThostFtdcRspInfoField* i) {
             Full<CThostFtdcSpecificInstrumentField> f;
             s.OnRspUnSubForQuoteRsp(&f.rec, i, 1, true);
         }},
        {"OnRtnDepthMarketData", [](CQuotSpi& s, CThostFtdcRspInfoField*) {
             Full<CThostFtdcDepthMarketDataField> f;
             s.OnRtnDepthMarketData(&f.rec);
         }},
        {"OnRtnForQuoteRsp", [](CQuotSpi& s, CThostFtdcRspInfoField*) {
             Full<CThostFtdcForQuoteRspField> f;
             s.OnRtnForQuoteRsp(&f.rec);
         }},
    };
    for (int32_t errorId : {0, 7}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.first) + " ErrorID " + std::to_string(errorId));
            NoService service;
            CQuotSpi spi(&service);
            // The process id keeps test runs in parallel apart. Both ErrorID rounds use the same
            // name, so the file is removed before and after each case; otherwise the second round
            // would also be checked against the text of the first.
            const std::string path =
                ::testing::TempDir() + "qm_quotspi_" + std::to_string(::getpid()) + "_slots_" + c.first + ".log";
            ::unlink(path.c_str());
            // Has to be an ASSERT, because the next line uses the pointer.
            ASSERT_NE(spi.GetWriteLog(), nullptr);
            spi.GetWriteLog()->SetLogFile(path.c_str());
            Full<CThostFtdcRspInfoField> info;
            info.rec.ErrorID = errorId;
            c.second(spi, &info.rec);
            const std::string log = ReadFile(path);
            EXPECT_EQ(log.find(kGuard), std::string::npos) << log;
            EXPECT_LE(LongestFillRun(log), 81u) << log;
            ::unlink(path.c_str());
        }
    }
}

}  // namespace

#undef RSP
#undef ERR
#undef RTN
