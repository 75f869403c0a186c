// The packages of CTraderSpi as read back from the package cache: every business id's size and
// offsets, the no-record rule, the query in-flight mark, and what never reaches a log or package.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <atomic>

#include "shared/SharedRecords.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/QryKinds.h"
#include "terminal/trading/CtpAuthSettings.h"
#include "terminal/trading/TraderSpiText.h"
#include "tests/trading/TraderSpiTestSupport.h"
#include "platform/win/ModulePath.h"

using namespace traderspitest;

namespace {

// The two numbers differ from each other and from 0 and -1, so a request ID or error ID that lands
// at the wrong offset, or is not written, cannot pass for the right one.
constexpr int kRequestID = 4711;
constexpr int kErrorID = 77;

// A CTP record of recognisable bytes: every byte a letter, texts end at the record's last byte.
template <class R>
R Pattern()
{
    // Left uninitialised because the loop writes each byte, padding included. That makes
    // whole-record comparisons with memcmp meaningful.
    R r;
    unsigned char* b = reinterpret_cast<unsigned char*>(&r);
    // The letters repeat after 26 bytes: byte 0 is 'A', byte 25 is 'Z', byte 26 is 'A' again.
    // Numeric fields are filled the same way, so their values mean nothing beyond their bytes.
    for (size_t i = 0; i < sizeof r; ++i) b[i] = static_cast<unsigned char>('A' + i % 26);
    // Without this zero a string function reading the last text would run past the record. Texts
    // further forward have no end of their own and run on into the fields behind them.
    b[sizeof r - 1] = 0;
    return r;
}

// Copies the raw memory of a record, padding included, so two results are equal only if the
// records match byte for byte.
template <class R>
std::vector<unsigned char> Bytes(const R& r)
{
    const auto* b = reinterpret_cast<const unsigned char*>(&r);
    return std::vector<unsigned char>(b, b + sizeof r);
}

// Built platform record of a CTP pattern.
template <class Rec, class Ctp>
std::vector<unsigned char> Built(const Ctp& ctp)
{
    // The expectation uses FromCtp itself. These cases therefore show that the converted record
    // arrives whole and in its place, not that FromCtp picks the right fields.
    Rec r;
    r.FromCtp(ctp);
    return Bytes(r);
}

// One callback and what its package must look like. The defaults describe an ordinary answer, so a
// plain entry gives just the id and the call; the others override the trailing members by
// position.
struct Case {
    int32_t bid;
    // Calls the callback with the pattern record, the response info and kRequestID, bIsLast 1;
    // returns the record bytes the package must carry.
    std::function<std::vector<unsigned char>(CTraderSpi&, CThostFtdcRspInfoField*)> call;
    // Three 4-byte ints come first, at 0, 4 and 8, so the request ID follows at 12 and the
    // last-answer byte at 16.
    int32_t requestIdOff = 12;  // -1: none
    int32_t lastOff = 16;       // -1: none
    // Callbacks without a request ID argument expect -1 where their package still has the field.
    int32_t expectedRequestID = kRequestID;
    // When false, the package may still have room for response info, and its error ID must then be
    // 0.
    bool infoReceived = true;   // the package carries the call's response info
};

// For callbacks whose CTP record is published unchanged: the pattern that goes in is also the
// record that must come out.
#define RSP(bid, Ctp, method)                                                                       \
    Case{bid, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {                                        \
             Ctp c = Pattern<Ctp>();                                                                \
             s.method(&c, i, kRequestID, true);                                                     \
             return Bytes(c);                                                                       \
         }}
// For callbacks that publish the platform's own record: the pattern goes in as CTP data and is
// compared after conversion to Rec.
#define RSP_REC(bid, Ctp, Rec, method)                                                              \
    Case{bid, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {                                        \
             Ctp c = Pattern<Ctp>();                                                                \
             s.method(&c, i, kRequestID, true);                                                     \
             return Built<Rec>(c);                                                                  \
         }}

// Builds the table that the size and offset test walks through. The login and logout entries must
// stay at positions 0 and 1, because their offsets are adjusted by index at the end.
std::vector<Case> AllCases()
{
    std::vector<Case> cases = {
        RSP(BID_RspUserLogin, CThostFtdcRspUserLoginField, OnRspUserLogin),
        RSP(BID_RspUserLogout, CThostFtdcUserLogoutField, OnRspUserLogout),
        Case{BID_RspUserPasswordUpdate, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcUserPasswordUpdateField>();
                 s.OnRspUserPasswordUpdate(&c, i, kRequestID, true);
                 // Wiped after the call, so the callback did receive letters in both passwords.
                 // The package must have them zeroed and the rest of the record untouched.
                 std::memset(c.OldPassword, 0, sizeof c.OldPassword);
                 std::memset(c.NewPassword, 0, sizeof c.NewPassword);
                 return Bytes(c);
             }},
        Case{BID_RspTradingAccountPasswordUpdate, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcTradingAccountPasswordUpdateField>();
                 s.OnRspTradingAccountPasswordUpdate(&c, i, kRequestID, true);
                 // The same rule for the funds account: both passwords reach the callback and
                 // neither may reach the package.
                 std::memset(c.OldPassword, 0, sizeof c.OldPassword);
                 std::memset(c.NewPassword, 0, sizeof c.NewPassword);
                 return Bytes(c);
             }},
        RSP(BID_RspOrderInsert, CThostFtdcInputOrderField, OnRspOrderInsert),
        Case{BID_ErrRtnOrderInsert, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // This callback has no request ID or last-answer argument, yet its package has
                 // both fields. They are expected as -1 and 1.
                 auto c = Pattern<CThostFtdcInputOrderField>();
                 s.OnErrRtnOrderInsert(&c, i);
                 return Bytes(c);
             }, 12, 16, -1},
        RSP(BID_RspOrderAction, CThostFtdcInputOrderActionField, OnRspOrderAction),
        Case{BID_ErrRtnOrderAction, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // The package of this error notice has neither a request ID nor a last-answer
                 // byte, so both offsets are switched off; the response info is still checked.
                 auto c = Pattern<CThostFtdcOrderActionField>();
                 s.OnErrRtnOrderAction(&c, i);
                 return Bytes(c);
             }, -1, -1},
        Case{BID_RtnOrder, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 // A pushed order comes without response info, request ID or last-answer mark,
                 // which leaves the head and the converted record to compare.
                 auto c = Pattern<CThostFtdcOrderField>();
                 s.OnRtnOrder(&c);
                 return Built<PlatformStru_OrderInfo>(c);
             }, -1, -1, 0, false},
        Case{BID_RtnTrade, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 auto c = Pattern<CThostFtdcTradeField>();
                 s.OnRtnTrade(&c);
                 return Built<PlatformStru_TradeInfo>(c);
             }, -1, -1, 0, false},
        RSP_REC(BID_RspQryDepthMarketData, CThostFtdcDepthMarketDataField, PlatformStru_DepthMarketData,
                OnRspQryDepthMarketData),
        RSP(BID_RspParkedOrderInsert, CThostFtdcParkedOrderField, OnRspParkedOrderInsert),
        RSP(BID_RspParkedOrderAction, CThostFtdcParkedOrderActionField, OnRspParkedOrderAction),
        RSP(BID_RspRemoveParkedOrder, CThostFtdcRemoveParkedOrderField, OnRspRemoveParkedOrder),
        RSP(BID_RspRemoveParkedOrderAction, CThostFtdcRemoveParkedOrderActionField, OnRspRemoveParkedOrderAction),
        RSP(BID_RspQryParkedOrder, CThostFtdcParkedOrderField, OnRspQryParkedOrder),
        RSP(BID_RspQryParkedOrderAction, CThostFtdcParkedOrderActionField, OnRspQryParkedOrderAction),
        RSP_REC(BID_RspQryOrder, CThostFtdcOrderField, PlatformStru_OrderInfo, OnRspQryOrder),
        RSP_REC(BID_RspQryTrade, CThostFtdcTradeField, PlatformStru_TradeInfo, OnRspQryTrade),
        RSP_REC(BID_RspQryInvestorPosition, CThostFtdcInvestorPositionField, PlatformStru_Position,
                OnRspQryInvestorPosition),
        Case{BID_RspQryTradingAccount, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcTradingAccountField>();
                 s.OnRspQryTradingAccount(&c, i, kRequestID, true);
                 // The platform record starts with the CTP record as it is. Starting from zeros
                 // means that whatever lies behind the copied part must be zero in the package
                 // too.
                 std::vector<unsigned char> r(sizeof(PlatformStru_TradingAccountInfo), 0);
                 std::memcpy(r.data(), &c, sizeof c);
                 // The pattern has a letter in the fourth byte of CurrencyID; the package must end
                 // the text there, after three characters.
                 r[offsetof(PlatformStru_TradingAccountInfo, CurrencyID) + 3] = 0;
                 return r;
             }},
        RSP(BID_RspQryInvestor, CThostFtdcInvestorField, OnRspQryInvestor),
        RSP(BID_RspQryTradingCode, CThostFtdcTradingCodeField, OnRspQryTradingCode),
        RSP_REC(BID_RspQryInstrumentMarginRate, CThostFtdcInstrumentMarginRateField,
                PlatformStru_InstrumentMarginRate, OnRspQryInstrumentMarginRate),
        RSP_REC(BID_RspQryInstrumentCommissionRate, CThostFtdcInstrumentCommissionRateField,
                PlatformStru_InstrumentCommissionRate, OnRspQryInstrumentCommissionRate),
        Case{BID_RspQryInstrumentCommissionRate, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // Option commission rates share the business id of the futures rates above, so
                 // this id appears twice in the table. FromCtpOption does the conversion into the
                 // common record.
                 auto c = Pattern<CThostFtdcOptionInstrCommRateField>();
                 s.OnRspQryOptionInstrCommRate(&c, i, kRequestID, true);
                 PlatformStru_InstrumentCommissionRate r;
                 r.FromCtpOption(c);
                 return Bytes(r);
             }},
        Case{BID_RspQryOptionInstrTradeCost, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // The option trade cost travels in the margin rate record, but under a business
                 // id of its own.
                 auto c = Pattern<CThostFtdcOptionInstrTradeCostField>();
                 s.OnRspQryOptionInstrTradeCost(&c, i, kRequestID, true);
                 PlatformStru_InstrumentMarginRate r;
                 r.FromCtpOption(c);
                 return Bytes(r);
             }},
        RSP(BID_RspQryExchange, CThostFtdcExchangeField, OnRspQryExchange),
        RSP_REC(BID_RspQryProduct, CThostFtdcProductField, PlatformStru_ProductInfo, OnRspQryProduct),
        Case{BID_RspQryInstrument, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcInstrumentField>();
                 s.OnRspQryInstrument(&c, i, kRequestID, true);
                 // The pattern puts plain alphabet letters into the exchange text, so the
                 // instrument belongs to no known exchange. The conversion result is kept except
                 // for the fields that depend on the exchange.
                 PlatformStru_InstrumentInfo r;
                 r.FromCtp(c);
                 // Not one of the four exchanges: the four knobs are 0.
                 r.CombMarginDiscountMode = r.UnwindPriorities = 0;
                 r.CloseTodayInstructionSupport = r.CloseInstructionSupport = 0;
                 return Bytes(r);
             }},
        RSP(BID_RspQrySettlementInfo, CThostFtdcSettlementInfoField, OnRspQrySettlementInfo),
        RSP_REC(BID_RspQryInvestorPositionDetail, CThostFtdcInvestorPositionDetailField, PlatformStru_PositionDetail,
                OnRspQryInvestorPositionDetail),
        RSP(BID_RspQryNotice, CThostFtdcNoticeField, OnRspQryNotice),
        RSP(BID_RspQrySettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField, OnRspQrySettlementInfoConfirm),
        RSP_REC(BID_RspQryInvestorPositionCombDetail, CThostFtdcInvestorPositionCombineDetailField,
                PlatformStru_PositionDetailComb, OnRspQryInvestorPositionCombineDetail),
        Case{BID_RtnInstrumentStatus, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 // A status push has no request, but its package keeps the fields of an answer:
                 // request ID -1, last-answer byte 1.
                 auto c = Pattern<CThostFtdcInstrumentStatusField>();
                 s.OnRtnInstrumentStatus(&c);
                 return Bytes(c);
             }, 12, 16, -1, false},
        Case{BID_RtnTradingNotice, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 auto c = Pattern<CThostFtdcTradingNoticeInfoField>();
                 s.OnRtnTradingNotice(&c);
                 // The pattern fills the notice text to its last byte, leaving no terminator. The
                 // package must end it there, at the cost of the final character.
                 c.FieldContent[sizeof c.FieldContent - 1] = 0;
                 return Bytes(c);
             }, -1, -1, 0, false},
        RSP(BID_RspQryContractBank, CThostFtdcContractBankField, OnRspQryContractBank),
        RSP_REC(BID_RspQryBrokerTradingParams, CThostFtdcBrokerTradingParamsField, PlatformStru_BrokerTradingParams,
                OnRspQryBrokerTradingParams),
        Case{BID_RspFromBankToFutureByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcReqTransferField>();
                 s.OnRspFromBankToFutureByFuture(&c, i, kRequestID, true);
                 // Transfers carry two passwords, the bank's and the fund account's; both must be
                 // blank in the package, while the other fields have to arrive as sent.
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }},
        Case{BID_RspFromFutureToBankByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcReqTransferField>();
                 s.OnRspFromFutureToBankByFuture(&c, i, kRequestID, true);
                 // Checked separately from the opposite direction, because each direction has its
                 // own callback and business id.
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }},
        Case{BID_RspQueryBankAccountMoneyByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcReqQueryAccountField>();
                 s.OnRspQueryBankAccountMoneyByFuture(&c, i, kRequestID, true);
                 // The balance query answer uses another CTP record than the transfers, with the
                 // same two passwords to blank.
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }},
        RSP(BID_RspQryTransferSerial, CThostFtdcTransferSerialField, OnRspQryTransferSerial),
        RSP(BID_RspQryAccountregister, CThostFtdcAccountregisterField, OnRspQryAccountregister),
        Case{BID_RtnFromBankToFutureByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 // The transfer notice has no request ID or response info argument. Its package
                 // expects -1, a last-answer byte of 1 and error ID 0, and both passwords blank.
                 auto c = Pattern<CThostFtdcRspTransferField>();
                 s.OnRtnFromBankToFutureByFuture(&c);
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }, 12, 16, -1, false},
        Case{BID_RtnFromFutureToBankByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 auto c = Pattern<CThostFtdcRspTransferField>();
                 s.OnRtnFromFutureToBankByFuture(&c);
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }, 12, 16, -1, false},
        Case{BID_RtnQueryBankAccountMoneyByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 // The callback's name says balance where the business id says account money; they
                 // belong together. The record type differs from that of the query's direct
                 // answer.
                 auto c = Pattern<CThostFtdcNotifyQueryAccountField>();
                 s.OnRtnQueryBankBalanceByFuture(&c);
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }, 12, 16, -1, false},
        RSP(BID_RspQryExchangeRate, CThostFtdcExchangeRateField, OnRspQryExchangeRate),
        RSP_REC(BID_RspForQuoteInsert, CThostFtdcInputForQuoteField, PlatformStru_InputForQuote, OnRspForQuoteInsert),
        RSP_REC(BID_RspExecOrderInsert, CThostFtdcInputExecOrderField, PlatformStru_InputExecOrder,
                OnRspExecOrderInsert),
        RSP_REC(BID_RspExecOrderAction, CThostFtdcInputExecOrderActionField, PlatformStru_InputExecOrderAction,
                OnRspExecOrderAction),
        RSP_REC(BID_RspQryExecOrder, CThostFtdcExecOrderField, PlatformStru_ExecOrderField, OnRspQryExecOrder),
        Case{BID_ErrRtnForQuoteInsert, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // Error notices for quotes and exercise orders drop the request ID and
                 // last-answer fields but keep the response info, so infoReceived stays at its
                 // default.
                 auto c = Pattern<CThostFtdcInputForQuoteField>();
                 s.OnErrRtnForQuoteInsert(&c, i);
                 return Built<PlatformStru_InputForQuote>(c);
             }, -1, -1},
        Case{BID_ErrRtnExecOrderInsert, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcInputExecOrderField>();
                 s.OnErrRtnExecOrderInsert(&c, i);
                 return Built<PlatformStru_InputExecOrder>(c);
             }, -1, -1},
        Case{BID_ErrRtnExecOrderAction, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // The error notice brings the full action record, not the input record that
                 // OnRspExecOrderAction gets, so both the CTP type and the platform type differ
                 // from that entry.
                 auto c = Pattern<CThostFtdcExecOrderActionField>();
                 s.OnErrRtnExecOrderAction(&c, i);
                 return Built<PlatformStru_ExecOrderAction>(c);
             }, -1, -1},
        Case{BID_RtnExecOrder, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 // Uses the same platform record as the exercise order query; only the business id
                 // and the missing answer fields tell the push from the query answer.
                 auto c = Pattern<CThostFtdcExecOrderField>();
                 s.OnRtnExecOrder(&c);
                 return Built<PlatformStru_ExecOrderField>(c);
             }, -1, -1, 0, false},
        Case{BID_RtnForQuoteRsp, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 auto c = Pattern<CThostFtdcForQuoteRspField>();
                 s.OnRtnForQuoteRsp(&c);
                 return Built<PlatformStru_ForQuoteRsp>(c);
             }, -1, -1, 0, false},
        Case{BID_FrontDisconnected, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 // No record goes with a connection event. The empty vector makes the test skip
                 // the record comparison, and the reason 0x1001 is looked for at offset 16
                 // instead.
                 s.OnFrontDisconnected(0x1001);
                 return std::vector<unsigned char>();
             }, -1, -1, 0, false},
        Case{BID_FrontConnected, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 s.OnFrontConnected();
                 return std::vector<unsigned char>();
             }, -1, -1, 0, false},
    };
    // The login and logout packages have heads of their own.
    cases[0].requestIdOff = 16, cases[0].lastOff = 20;
    // The flag at 12 moves the request ID to 16 and the last-answer byte to 20. Adding an entry
    // ahead of these two would shift the wrong ones.
    cases[1].requestIdOff = 16, cases[1].lastOff = 20;
    return cases;
}

// Calls the spi's callbacks directly on the test thread, without a front or a login. Whatever a
// callback publishes is therefore in the cache as soon as it returns, and Take can read it without
// waiting.
class TraderSpiPackages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static setting, shared by the whole process; TearDown puts it back to false for the
        // tests that follow.
        PlatformCfg::UseComb = true;
        spi.reset(new CTraderSpi(&svc));
        logPath = UseLogFile(*spi, "packages");
        // Starts the test from an empty cache, since the tests count packages exactly.
        Drain(svc.GetPackageCache());
    }
    void TearDown() override
    {
        // The spi was given a pointer to svc, so it goes first.
        spi.reset();
        PlatformCfg::UseComb = false;
    }
    // Returns what was published since the previous Take and leaves the cache empty, so one case
    // does not see the packages of another.
    std::vector<Package> Take() { return Drain(svc.GetPackageCache()); }

    // Declared before spi and so destroyed after it, which keeps the spi's service pointer valid
    // to the end.
    CPlatFormService svc{nullptr};
    std::unique_ptr<CTraderSpi> spi;
    std::string logPath;
};

TEST_F(TraderSpiPackages, EveryBusinessIdHasItsSizeAndOffsets)
{
    // Collects the ids that were really exercised, for the completeness check after the loop.
    std::set<int32_t> covered;
    for (const Case& c : AllCases()) {
        // The package table is the reference for size, record and response info. What is compared
        // is the bytes a callback published against the layout declared there.
        const BusinessPackageInfo* info = GetBusinessPackageInfo(c.bid);
        ASSERT_NE(nullptr, info);
        SCOPED_TRACE(info->Name);
        covered.insert(c.bid);
        CThostFtdcRspInfoField rsp{};
        rsp.ErrorID = kErrorID;
        std::strcpy(rsp.ErrorMsg, "refused");
        // Publishes as a side effect and returns the expected record; the package has to be taken
        // after it. Callbacks without an info argument ignore rsp.
        const std::vector<unsigned char> record = c.call(*spi, &rsp);
        const std::vector<Package> pkgs = Take();
        // One callback, one package. With none, pkgs[0] below would not exist, hence the ASSERT.
        ASSERT_EQ(1u, pkgs.size());
        const Package& p = pkgs[0];
        // The id and the length are stated twice: in the head kept beside the data, and in the
        // data itself at offsets 0 and 8. Both have to agree with the table.
        EXPECT_EQ(c.bid, p.head.CMDID);
        EXPECT_EQ(0, p.head.Param1);
        EXPECT_EQ(info->Size, p.head.DataLen);
        ASSERT_EQ(static_cast<size_t>(info->Size), p.data.size());
        EXPECT_EQ(c.bid, p.Int(0));
        EXPECT_EQ(0, p.Int(4));
        EXPECT_EQ(info->Size, p.Int(8));
        if (c.requestIdOff >= 0) { EXPECT_EQ(c.expectedRequestID, p.Int(c.requestIdOff)); }
        // The last-answer mark is a single byte, so it is read as one; an int at this offset would
        // take in the bytes behind it.
        if (c.lastOff >= 0) { EXPECT_EQ(1, p.data[static_cast<size_t>(c.lastOff)]); }
        if (!record.empty()) {
            // Checked before memcmp, which would otherwise compare the wrong number of bytes. A
            // failure here means that the table and the record type disagree on the length.
            ASSERT_EQ(static_cast<size_t>(info->RecordLen), record.size());
            EXPECT_EQ(0, std::memcmp(p.data.data() + info->RecordOffset, record.data(), record.size()))
                << "record at " << info->RecordOffset;
        }
        if (c.bid == BID_RspUserLogin || c.bid == BID_FrontConnected || c.bid == BID_FrontDisconnected) {
            EXPECT_EQ(1, p.data[12]) << "trade-front flag";
        }
        // Logout is marked the other way round from login: here the trade front is the 0, and the
        // field is read as a 4-byte int.
        if (c.bid == BID_RspUserLogout) { EXPECT_EQ(0, p.Int(12)) << "market-data-front flag"; }
        if (c.bid == BID_FrontDisconnected) { EXPECT_EQ(0x1001, p.Int(16)); }
        // An offset of 0 means that the package has no response info; offset 0 itself belongs to
        // the business id. The error ID is the first int of the info block.
        if (info->RspInfoOffset > 0) {
            EXPECT_EQ(c.infoReceived ? kErrorID : 0, p.Int(info->RspInfoOffset));
        }
        // A zero first byte makes the text empty, whatever follows it.
        if (info->ExtraOffset > 0 && c.bid != BID_RtnDepthMarketData) {
            EXPECT_EQ(0, p.data[static_cast<size_t>(info->ExtraOffset)]) << "the data center's filter text";
        }
    }
    // Every id with a trader publisher is covered (10, 61 and 62 are the market-data side's).
    for (int32_t bid = 0; bid < BID_MAX; ++bid) {
        // Used without a null check, so the table needs an entry for each id below BID_MAX, the
        // reserved ones included.
        const BusinessPackageInfo* info = GetBusinessPackageInfo(bid);
        if (info->Form == PackageForm::Reserved || bid == BID_RtnDepthMarketData || bid == BID_RspSubForQuoteRsp ||
            bid == BID_RspUnSubForQuoteRsp)
            continue;
        // A new business id with a trader callback fails here until AllCases gets an entry for it.
        EXPECT_TRUE(covered.count(bid)) << info->Name;
    }
}

}  // namespace

namespace {

// A callback called without its record.
struct NoRecordCase {
    const char* name;
    // The bool is passed on as the last-answer mark.
    std::function<void(CTraderSpi&, CThostFtdcRspInfoField*, bool)> call;
    int32_t bid;         // -1: publishes nothing without a record
    bool noRecordRule;   // ErrorID 0 becomes 123456789
    bool clearsInQry;    // the last answer clears the in-flight mark
};

// Calls the method with a null record and request ID 9. The method's name becomes the trace text,
// so a failure names the callback.
#define NOREC(method, bid, rule, clears)                                                                 \
    NoRecordCase{#method, [](CTraderSpi& s, CThostFtdcRspInfoField* i, bool last) { s.method(nullptr, i, 9, last); }, \
                 bid, rule, clears}
// For error notices, which take no request ID and no last-answer mark: the bool is ignored. They
// follow the no-record rule and leave the in-flight mark alone.
#define NOREC_ERR(method, bid)                                                                           \
    NoRecordCase{#method, [](CTraderSpi& s, CThostFtdcRspInfoField* i, bool) { s.method(nullptr, i); }, bid, true, false}

// Runs each callback twice without a record: first as an unfinished answer without response info,
// then as the last answer with an error. The two rounds cover the made-up no-record error, the
// real one, and when the in-flight mark falls.
TEST_F(TraderSpiPackages, NoRecordRuleAndQueryInFlightMark)
{
    // The flags do not follow from the names alone: the bank balance request clears the mark like
    // a query, while the transfers, quote and exercise requests follow the no-record rule without
    // touching it.
    const NoRecordCase cases[] = {
        NOREC(OnRspQryOrder, BID_RspQryOrder, true, true),
        NOREC(OnRspQryTrade, BID_RspQryTrade, true, true),
        NOREC(OnRspQryParkedOrder, BID_RspQryParkedOrder, true, true),
        NOREC(OnRspQryParkedOrderAction, BID_RspQryParkedOrderAction, true, true),
        NOREC(OnRspQryInvestorPosition, BID_RspQryInvestorPosition, true, true),
        NOREC(OnRspQryInvestorPositionDetail, BID_RspQryInvestorPositionDetail, true, true),
        NOREC(OnRspQryInvestorPositionCombineDetail, BID_RspQryInvestorPositionCombDetail, true, true),
        NOREC(OnRspQryInvestor, BID_RspQryInvestor, true, true),
        NOREC(OnRspQryInstrumentMarginRate, BID_RspQryInstrumentMarginRate, true, true),
        NOREC(OnRspQryInstrumentCommissionRate, BID_RspQryInstrumentCommissionRate, true, true),
        NOREC(OnRspQryOptionInstrCommRate, BID_RspQryInstrumentCommissionRate, true, true),
        NOREC(OnRspQryOptionInstrTradeCost, BID_RspQryOptionInstrTradeCost, true, true),
        NOREC(OnRspQrySettlementInfo, BID_RspQrySettlementInfo, true, true),
        NOREC(OnRspQryNotice, BID_RspQryNotice, true, true),
        NOREC(OnRspQrySettlementInfoConfirm, BID_RspQrySettlementInfoConfirm, true, true),
        NOREC(OnRspQryTransferSerial, BID_RspQryTransferSerial, true, true),
        NOREC(OnRspQryAccountregister, BID_RspQryAccountregister, true, true),
        NOREC(OnRspQryExchangeRate, BID_RspQryExchangeRate, true, true),
        NOREC(OnRspQryExecOrder, BID_RspQryExecOrder, true, true),
        NOREC(OnRspQueryBankAccountMoneyByFuture, BID_RspQueryBankAccountMoneyByFuture, true, true),
        NOREC(OnRspFromBankToFutureByFuture, BID_RspFromBankToFutureByFuture, true, false),
        NOREC(OnRspFromFutureToBankByFuture, BID_RspFromFutureToBankByFuture, true, false),
        NOREC(OnRspForQuoteInsert, BID_RspForQuoteInsert, true, false),
        NOREC(OnRspExecOrderInsert, BID_RspExecOrderInsert, true, false),
        NOREC(OnRspExecOrderAction, BID_RspExecOrderAction, true, false),
        NOREC_ERR(OnErrRtnForQuoteInsert, BID_ErrRtnForQuoteInsert),
        NOREC_ERR(OnErrRtnExecOrderInsert, BID_ErrRtnExecOrderInsert),
        NOREC_ERR(OnErrRtnExecOrderAction, BID_ErrRtnExecOrderAction),
        // Published without the no-record answer.
        NOREC(OnRspQryInstrument, BID_RspQryInstrument, false, true),
        // Nothing published without a record.
        NOREC(OnRspQryTradingAccount, -1, false, true),
        NOREC(OnRspQryTradingCode, -1, false, true),
        NOREC(OnRspQryExchange, -1, false, true),
        NOREC(OnRspQryProduct, -1, false, true),
        NOREC(OnRspQryContractBank, -1, false, true),
        NOREC(OnRspQryBrokerTradingParams, -1, false, true),
        NOREC(OnRspQryTradingNotice, -1, false, true),
        NOREC(OnRspOrderInsert, -1, false, false),
        NOREC(OnRspOrderAction, -1, false, false),
        NOREC(OnRspParkedOrderInsert, -1, false, false),
        NOREC(OnRspUserLogout, -1, false, false),
    };
    for (const NoRecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays null where nothing is published, so the checks on the package contents are skipped
        // and pkgs[0] is not touched.
        const BusinessPackageInfo* info = c.bid >= 0 ? GetBusinessPackageInfo(c.bid) : nullptr;
        // Not the last answer: the mark stays, whatever was published.
        svc.m_bInQry = true;
        // The info pointer is null as well, so the error ID found in the package is the spi's own
        // choice.
        c.call(*spi, nullptr, false);
        EXPECT_TRUE(svc.m_bInQry.load());
        std::vector<Package> pkgs = Take();
        ASSERT_EQ(c.bid >= 0 ? 1u : 0u, pkgs.size());
        if (info && c.noRecordRule) {
            // A missing record without an error must not look like a successful empty answer; the
            // window sees the no-record error instead.
            EXPECT_EQ(kNoRecordErrorID, pkgs[0].Int(info->RspInfoOffset));
            // The message follows the 4-byte error ID directly, hence the offset plus 4.
            EXPECT_STREQ(kNoRecordErrorMsg, reinterpret_cast<const char*>(pkgs[0].data.data() + info->RspInfoOffset + 4));
        } else if (info && info->RspInfoOffset > 0) {
            // Without the rule, missing response info shows as error 0; the instrument query is
            // the case here.
            EXPECT_EQ(0, pkgs[0].Int(info->RspInfoOffset));
        }

        // The last answer, with a real error: the error is kept.
        CThostFtdcRspInfoField err{};
        // Neither 0 nor the no-record number, so finding 42 in the package proves that the real
        // error was not replaced.
        err.ErrorID = 42;
        c.call(*spi, &err, true);
        // The mark was set at the start of the round and the first call left it, so a callback
        // that is no query must still show it as set.
        EXPECT_EQ(!c.clearsInQry, svc.m_bInQry.load());
        pkgs = Take();
        ASSERT_EQ(c.bid >= 0 ? 1u : 0u, pkgs.size());
        if (info && info->RspInfoOffset > 0) { EXPECT_EQ(42, pkgs[0].Int(info->RspInfoOffset)); }
    }
    // The last case in the table does not clear the mark, so it would still be set here.
    svc.m_bInQry = false;
}

TEST_F(TraderSpiPackages, QueryAnswersWithRecordsClearTheMarkOnlyOnTheLast)
{
    // One query answered with three records under request ID 3; the mark may fall on the third
    // alone, or the next query could start while records are still coming.
    CThostFtdcOrderField order = Pattern<CThostFtdcOrderField>();
    svc.m_bInQry = true;
    spi->OnRspQryOrder(&order, nullptr, 3, false);
    spi->OnRspQryOrder(&order, nullptr, 3, false);
    EXPECT_TRUE(svc.m_bInQry.load());
    spi->OnRspQryOrder(&order, nullptr, 3, true);
    EXPECT_FALSE(svc.m_bInQry.load());
    // Errors and answers to requests other than queries leave the mark alone.
    svc.m_bInQry = true;
    // OnRspError is called with its last-answer argument true, and even so it must not clear the
    // mark. It keeps the error in m_QryError and raises m_bOnRspError instead.
    CThostFtdcRspInfoField err{};
    err.ErrorID = 90;
    spi->OnRspError(&err, 3, true);
    EXPECT_TRUE(svc.m_bInQry.load());
    EXPECT_TRUE(svc.m_bOnRspError.load());
    EXPECT_EQ(90, svc.m_QryError.ErrorID);
    svc.m_bInQry = false;
    Take();
}

// The monitoring centre's token query is answered by the token notice alone; without clearing
// the mark there every later query waited for the in-flight time-out. A token arriving while
// another query is in flight leaves that query's mark.
TEST_F(TraderSpiPackages, TokenNoticeEndsOnlyTheTokenQuery)
{
    CThostFtdcCFMMCTradingAccountTokenField token{};
    std::strcpy(token.AccountID, "880001");
    // Just the token query's own kind may be ended by the notice. The kind 0 row has the mark set
    // without a known query, and it must stay too.
    struct Case {
        int32_t inFlight;
        bool cleared;
    } const cases[] = {{QryID_ReqQryCFMMCTradingAccountKey, true}, {QryID_ReqQryTradingAccount, false},
                       {QryID_ReqQryInstrumentMarginRate, false}, {0, false}};
    for (const Case& c : cases) {
        // The notice has no request ID to match, so m_InQryKind is what tells whose mark it is. It
        // has to be set before the notice arrives.
        svc.m_InQryKind = c.inFlight;
        svc.m_bInQry = true;
        spi->OnRtnCFMMCTradingAccountToken(&token);
        EXPECT_EQ(!c.cleared, svc.m_bInQry.load()) << c.inFlight;
    }
    svc.m_bInQry = false;
    Take();
}

// A refused token query brings no token notice: its last answer must end the query, or the
// queue waits for the in-flight time-out. A granted one is ended by the notice that follows.
TEST_F(TraderSpiPackages, RefusedTokenQueryEndsOnItsLastAnswer)
{
    struct Case {
        int32_t errorId;  // -1: no response information
        bool last;
        bool stillInQry;
    };
    // The mark falls when there is an error and the answer is the last: {1, true} clears, {1,
    // false} still waits for the rest. Error 0 and missing info both count as granted and leave
    // the mark to the notice.
    const Case cases[] = {
        {1, true, false},
        {90, true, false},
        {1, false, true},
        {0, true, true},
        {-1, true, true},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "errorId=" << tc.errorId << " last=" << tc.last);
        CThostFtdcQueryCFMMCTradingAccountTokenField query{};
        CThostFtdcRspInfoField info{};
        // For the -1 row this value is not seen by the callback, which gets a null pointer instead
        // of info.
        info.ErrorID = tc.errorId;
        svc.m_bInQry = true;
        spi->OnRspQueryCFMMCTradingAccountToken(&query, tc.errorId < 0 ? nullptr : &info, 5, tc.last);
        EXPECT_EQ(tc.stillInQry, svc.m_bInQry.load());
    }
    svc.m_bInQry = false;
    // Covers the five calls together: none of them may have published a package.
    EXPECT_TRUE(Take().empty());
}

// The answer makes the session ready whatever it says; an error answer leaves the statement
// unconfirmed and becomes the login error.
TEST_F(TraderSpiPackages, SettlementConfirmationQueryAnswerAlwaysEndsTheLogin)
{
    // packagedError and loginError are separate on purpose. A missing record puts the no-record
    // error into the package, but it is no login failure, so the login error stays 0; a real error
    // such as 17 goes to both.
    struct Case {
        bool record;
        int32_t errorId;  // -1: no response information
        int32_t from;     // the state when the answer arrives
        int32_t state;
        int32_t packagedError;
        bool confirmed;
        int32_t loginError;
    } const cases[] = {
        {true, -1, TradeStatus_LoggedIn, TradeStatus_Ready, 0, true, 0},
        {false, -1, TradeStatus_LoggedIn, TradeStatus_Ready, kNoRecordErrorID, false, 0},
        {false, 0, TradeStatus_LoggedIn, TradeStatus_Ready, kNoRecordErrorID, false, 0},
        {false, 17, TradeStatus_LoggedIn, TradeStatus_Ready, 17, false, 17},
        {true, 17, TradeStatus_LoggedIn, TradeStatus_Ready, 17, true, 17},
        {false, 90, TradeStatus_LoggedIn, TradeStatus_Ready, 90, false, 90},
        // The same query sent later through the query queue.
        {false, 17, TradeStatus_Ready, TradeStatus_Ready, 17, false, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.errorId << " from " << c.from);
        // The fields hold pattern letters, so a confirmed result comes from there being a record,
        // not from its contents.
        CThostFtdcSettlementInfoConfirmField rec = Pattern<CThostFtdcSettlementInfoConfirmField>();
        CThostFtdcRspInfoField info{};
        info.ErrorID = c.errorId;
        // There is no front here to bring the session into this state, so it is set directly.
        svc.GetLoginInfo().SetTradeStatus(c.from);
        svc.SetLoginError(0, "");
        // An errorId of -1 passes a null pointer and 0 passes info without an error. The two rows
        // without a record show that both end alike.
        spi->OnRspQrySettlementInfoConfirm(c.record ? &rec : nullptr, c.errorId >= 0 ? &info : nullptr, 2, true);
        EXPECT_EQ(c.state, svc.GetTradeStatus());
        // Not reset between the cases: the first row leaves it true and the second expects false,
        // so the answer has to write the flag both ways.
        EXPECT_EQ(c.confirmed, svc.m_bSettlementInfoConfirmed.load());
        EXPECT_EQ(c.loginError, svc.GetLoginErrorID());
        const std::vector<Package> pkgs = Take();
        ASSERT_EQ(1u, pkgs.size());
        EXPECT_EQ(c.packagedError, pkgs[0].As<Package_RspQrySettlementInfoConfirm>().RspInfo.ErrorID);
    }
}

TEST_F(TraderSpiPackages, PasswordChangeBecomesTheLoginPassword)
{
    PlatformLoginInfo& li = svc.GetLoginInfo();
    CThostFtdcUserPasswordUpdateField f{};
    std::strcpy(f.OldPassword, "OldPw#1");
    std::strcpy(f.NewPassword, "NewPw#2");
    // Both copies of the password are set, as a successful change must replace both and a refused
    // one neither.
    li.Password = li.InvestorPW = "OldPw#1";

    CThostFtdcRspInfoField refused{};
    // A nonzero error ID means that the old password is still the valid one; taking the new one
    // would spoil the next login.
    refused.ErrorID = 131;
    spi->OnRspUserPasswordUpdate(&f, &refused, 1, true);
    EXPECT_EQ("OldPw#1", li.Password);
    EXPECT_EQ("OldPw#1", li.InvestorPW);

    // Missing response info counts as success, just like error 0 would in a CTP answer.
    spi->OnRspUserPasswordUpdate(&f, nullptr, 2, true);
    EXPECT_EQ("NewPw#2", li.Password) << "the next reconnection logs in with the new password";
    EXPECT_EQ("NewPw#2", li.InvestorPW);
    Take();
}

// The change arrives on the trader callback thread while the market-data side may be reading
// the password for its own reconnection.
TEST_F(TraderSpiPackages, PasswordChangeRacesNoReader)
{
    PlatformLoginInfo& li = svc.GetLoginInfo();
    // Set directly, without the getters, which is possible because the reader thread does not
    // exist yet.
    li.Password = li.InvestorPW = "short";
    // Long enough to need heap memory in the usual string implementations, while "short" fits
    // inside the object. Switching between them makes an unguarded reader likely to see freed or
    // half-written text. With its final zero it takes 41 bytes, the full size of CTP's password
    // field, so it cannot grow.
    const std::string longPw = "a-password-long-enough-for-the-heap-0123";
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            const std::string p = li.GetPassword();
            const std::string q = li.GetInvestorPW();
            // p and q are judged separately: a change may fall between the two reads, so one may
            // be old and the other new. Wrong is just a text that is neither of the two.
            if ((p != "short" && p != longPw) || (q != "short" && q != longPw)) ++torn;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        CThostFtdcUserPasswordUpdateField f{};
        // Even rounds set the long password and odd ones the short: round 0 long, round 1 short,
        // and so on. Each round thus really changes the stored text.
        std::strcpy(f.NewPassword, (i % 2 ? "short" : longPw.c_str()));
        spi->OnRspUserPasswordUpdate(&f, nullptr, i, true);
        // Each call publishes a package; taking it at once keeps the cache from filling up over
        // 2000 rounds.
        Take();
    }
    // The reader has to be told to stop before join, or join would wait forever. Leaving the test
    // before this point, by a fatal assertion for instance, would destroy a running thread and end
    // the process.
    done = true;
    reader.join();
    EXPECT_EQ(0, torn.load());
}

// Counts occurrences that do not overlap, because the search goes on behind each hit: "aa" is
// found twice in "aaaa", at 0 and 2. part must not be empty, or the position would stay where it
// is and the loop would not end.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The program acts as if it lay in a folder of its own whose ctpauth.ini names the given
// monitoring-centre host (none when empty).
class AuthFileFolder {
public:
    // The folder and its file are complete before the program path is redirected, so a reader of
    // the settings finds them from the first moment. The constructor may be used for one live
    // object at a time, as the redirection holds for the whole process.
    explicit AuthFileFolder(const std::string& host)
    {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place.
        char tmpl[] = "/tmp/qm_cfmmc_XXXXXX";
        dir = ::mkdtemp(tmpl);
        file = dir + "/" + CtpAuthSettings::kFileName;
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the file's rights are narrowed to its owner.
        std::ofstream(file, std::ios::binary) << "CfmmcHost=" << host << "\nCfmmcCompanyCode=QM\n";
        ::chmod(file.c_str(), 0600);
        qm::SetModuleFilePathOverride((dir + "/quillmarsh").c_str());
    }
    ~AuthFileFolder()
    {
        // Undone first, so the program path no longer leads to a folder that is about to go. The
        // file is removed before the folder, since rmdir refuses one that is not empty.
        qm::SetModuleFilePathOverride(nullptr);
        std::remove(file.c_str());
        ::rmdir(dir.c_str());
    }

private:
    std::string dir, file;
};

// Records the pages the callbacks open.
struct RecordingWebPage : ITraderWebPage {
    struct Call {
        std::string url, title, form;
        int32_t width, height;
    };
    std::vector<Call> calls;
    void ShowWebPopup(int32_t w, int32_t h, const std::string& title, const std::string& url,
                      const std::string& form) override
    {
        // The argument order of ShowWebPopup differs from the member order of Call: title comes
        // before url there and after it here. Swapping them would compile without a word.
        calls.push_back({url, title, form, w, h});
    }
};

TEST_F(TraderSpiPackages, SecretsReachNoLogAndNoPackage)
{
    // Has to exist before the key and token callbacks run, as they open a page only for a
    // configured host.
    AuthFileFolder folder("investorservice.cfmmc.example");
    RecordingWebPage page;
    // The spi class now points at a local object, so the pointer must be cleared again before page
    // goes out of scope.
    CTraderSpi::SetWebPage(&page);
    // Without these switches the transfer records might not be logged, and finding no secret in
    // the log would prove nothing.
    PlatformCfg::Log::OnRspFromBankToFutureByFuture = true;
    PlatformCfg::Log::OnRspFromFutureToBankByFuture = true;
    PlatformCfg::Log::OnRspQueryBankAccountMoneyByFuture = true;
    // The last two contain '/', '+' and '&', which have a meaning in a form; the encoded texts at
    // the end of the test depend on them.
    const char* secrets[] = {"OldPw#1", "NewPw#2", "BankPw#3", "FundPw#4", "Key/Secret+5", "Token&6"};
    // Personal data: in the packages for the windows, never in the log.
    const char* personal[] = {"6222000011112222", "Cust#Name7", "ID#110101", "Digest#8"};
    // A generic lambda, because the CTP records share these field names but no common base type.
    auto seedPersonal = [&](auto& r) {
        std::strcpy(r.BankAccount, personal[0]);
        std::strcpy(r.CustomerName, personal[1]);
        std::strcpy(r.IdentifiedCardNo, personal[2]);
        std::strcpy(r.Digest, personal[3]);
    };

    CThostFtdcUserPasswordUpdateField up{};
    std::strcpy(up.OldPassword, secrets[0]);
    std::strcpy(up.NewPassword, secrets[1]);
    spi->OnRspUserPasswordUpdate(&up, nullptr, 1, true);
    CThostFtdcTradingAccountPasswordUpdateField acc{};
    std::strcpy(acc.OldPassword, secrets[0]);
    std::strcpy(acc.NewPassword, secrets[1]);
    spi->OnRspTradingAccountPasswordUpdate(&acc, nullptr, 2, true);

    CThostFtdcReqTransferField req{};
    std::strcpy(req.BankPassWord, secrets[2]);
    std::strcpy(req.Password, secrets[3]);
    seedPersonal(req);
    spi->OnRspFromBankToFutureByFuture(&req, nullptr, 3, true);
    spi->OnRspFromFutureToBankByFuture(&req, nullptr, 4, true);
    CThostFtdcReqQueryAccountField q{};
    std::strcpy(q.BankPassWord, secrets[2]);
    std::strcpy(q.Password, secrets[3]);
    seedPersonal(q);
    spi->OnRspQueryBankAccountMoneyByFuture(&q, nullptr, 5, true);
    CThostFtdcRspTransferField rt{};
    std::strcpy(rt.BankPassWord, secrets[2]);
    std::strcpy(rt.Password, secrets[3]);
    seedPersonal(rt);
    spi->OnRtnFromBankToFutureByFuture(&rt);
    spi->OnRtnFromFutureToBankByFuture(&rt);
    CThostFtdcNotifyQueryAccountField nq{};
    std::strcpy(nq.BankPassWord, secrets[2]);
    std::strcpy(nq.Password, secrets[3]);
    seedPersonal(nq);
    spi->OnRtnQueryBankBalanceByFuture(&nq);

    CThostFtdcCFMMCTradingAccountKeyField key{};
    std::strcpy(key.ParticipantID, "0099");
    std::strcpy(key.AccountID, "880001");
    key.KeyID = 7;
    std::strcpy(key.CurrentKey, secrets[4]);
    // Unlike the calls before it, the key answer and the token notice after it lead to a web page,
    // not to a package.
    spi->OnRspQryCFMMCTradingAccountKey(&key, nullptr, 6, true);
    CThostFtdcCFMMCTradingAccountTokenField token{};
    std::strcpy(token.ParticipantID, "0099");
    std::strcpy(token.AccountID, "880001");
    token.KeyID = 8;
    std::strcpy(token.Token, secrets[5]);
    spi->OnRtnCFMMCTradingAccountToken(&token);
    // Cleared before the checks: a failed ASSERT below leaves the test, and the pointer must not
    // outlive page.
    CTraderSpi::SetWebPage(nullptr);
    PlatformCfg::Log::OnRspFromBankToFutureByFuture = false;
    PlatformCfg::Log::OnRspFromFutureToBankByFuture = false;
    PlatformCfg::Log::OnRspQueryBankAccountMoneyByFuture = false;

    const std::vector<Package> pkgs = Take();
    // Two password changes, two transfer answers, one balance answer, two transfer notices and one
    // balance notice make 8; the key and the token add none.
    EXPECT_EQ(8u, pkgs.size());
    const std::string log = ReadFile(logPath);
    // Shows that the bank records did reach the log with the password masked, so the searches
    // below look through real entries.
    EXPECT_NE(std::string::npos, log.find("BankPassWord=[******]"));
    for (const char* secret : secrets) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(std::string::npos, log.find(secret));
        for (const Package& p : pkgs) EXPECT_EQ(std::string::npos, p.Text().find(secret)) << p.head.CMDID;
    }
    // Looked for in the log alone; the packages carry these texts on purpose.
    for (const char* field : personal) {
        SCOPED_TRACE(field);
        EXPECT_EQ(std::string::npos, log.find(field));
    }

    // The key and the token are posted over HTTPS, URL-encoded; the address carries neither.
    ASSERT_EQ(2u, page.calls.size());
    for (const auto& call : page.calls) {
        // Searching backwards from position 0 can match at the very start or not at all, so a
        // result of 0 means that the address begins with https.
        EXPECT_EQ(0u, call.url.rfind("https://", 0)) << call.url;
        EXPECT_EQ(std::string::npos, call.url.find('?'));
        EXPECT_EQ(800, call.width);
        EXPECT_EQ(600, call.height);
    }
    // '/' becomes %2F and '+' becomes %2B. An unencoded '+' would be read as a space by the
    // receiver of the form.
    EXPECT_EQ("companyID=0099&userid=880001&keyid=7&passwd=Key%2FSecret%2B5", page.calls[0].form);
    // The '&' of the token has to become %26, or it would end the passwd field early. The
    // comparison stops after pcompinfo=, so the value behind it is left open.
    EXPECT_EQ(0u, page.calls[1].form.rfind("companyID=0099&userid=880001&keyid=8&passwd=Token%266&pcompinfo=", 0))
        << page.calls[1].form;
}

// The monitoring centre's page opens only on a configured host: without one (the shipped demo)
// neither the key answer nor the token notice opens a page, and each logs why.
TEST_F(TraderSpiPackages, MonitoringCentrePageNeedsAConfiguredHost)
{
    // The texts after the source position "[file][line]", as the UTF-8 log holds them.
    const std::string opened = Utf8(traderspi_text::kLogOpenCfmmcPage + std::strlen("[%s][%d]"));
    // Skips the 8 characters of the position format, because the file name and line number filled
    // in there differ from the text of the constant.
    const std::string noHost = Utf8(traderspi_text::kLogNoCfmmcHost + std::strlen("[%s][%d]"));
    // Two callbacks run per host: without one, both log the refusal and open nothing; with one,
    // both open a page and log that.
    const struct {
        const char* host;
        size_t pages, openLines, noHostLines;
    } cases[] = {{"", 0, 0, 2}, {"cfmmc.test", 2, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        ::unlink(logPath.c_str());
        // The log was removed just before, so the counts below belong to this host alone. The
        // folder goes away at the end of the round, before the next host gets its own.
        AuthFileFolder folder(c.host);
        RecordingWebPage page;
        CTraderSpi::SetWebPage(&page);
        CThostFtdcCFMMCTradingAccountKeyField key{};
        std::strcpy(key.ParticipantID, "0099");
        std::strcpy(key.AccountID, "880001");
        key.KeyID = 7;
        // A short value will do here, as this test looks at the address and the log lines and not
        // at the form.
        std::strcpy(key.CurrentKey, "k");
        spi->OnRspQryCFMMCTradingAccountKey(&key, nullptr, 6, true);
        CThostFtdcCFMMCTradingAccountTokenField token{};
        std::strcpy(token.ParticipantID, "0099");
        std::strcpy(token.AccountID, "880001");
        token.KeyID = 8;
        std::strcpy(token.Token, "t");
        spi->OnRtnCFMMCTradingAccountToken(&token);
        CTraderSpi::SetWebPage(nullptr);

        // The number of pages must be right first; for the empty host the loop over the calls then
        // has nothing to do.
        ASSERT_EQ(c.pages, page.calls.size());
        for (const auto& call : page.calls) EXPECT_EQ("https://cfmmc.test/loginByKey.do", call.url);
        const std::string log = ReadFile(logPath);
        EXPECT_EQ(c.openLines, Count(log, opened)) << log;
        EXPECT_EQ(c.noHostLines, Count(log, noHost)) << log;
    }
}

// Both functions under test are static, so neither a service nor an spi is needed.
TEST(TraderSpiStatic, ProductInfoAndAuthenticationCodeChoice)
{
    // Four numbers, each padded to two digits: 1, 20, 29, 2 gives 01 20 29 02. With three or five
    // numbers the result is eight zeros instead of a part of the version.
    EXPECT_EQ("qm01202902", CTraderSpi::ProductInfo("1,20,29,2"));
    EXPECT_EQ("qm00000000", CTraderSpi::ProductInfo("1,20,29"));
    EXPECT_EQ("qm00000000", CTraderSpi::ProductInfo("1,20,29,2,5"));

    CtpAuthSettings s;
    s.AuthCodeA = "A";
    s.AuthCodeB = "B";
    s.AuthCodeC = "C";
    // "原油仿真" and "商品期权仿真" in GBK.
    const std::string crude = "\xD4\xAD\xD3\xCD\xB7\xC2\xD5\xE6";
    // Written as bytes because the group name is matched in GBK; a plain literal would take the
    // encoding of the source text.
    const std::string option = "\xC9\xCC\xC6\xB7\xC6\xDA\xC8\xA8\xB7\xC2\xD5\xE6";
    // The rows fix the order of the decisions. A first member of false gives C whatever the rest
    // says. Otherwise either of the two names gives A, even behind other text as in "X" + crude;
    // for other names the last number decides, 1 for B and 0 for C.
    struct Case {
        TraderServerGroup group;
        const char* code;
    } const cases[] = {
        {{true, "X" + crude, 1}, "A"},
        {{true, option, 0}, "A"},
        {{true, "other", 1}, "B"},
        {{true, "other", 0}, "C"},
        {{false, crude, 1}, "C"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.code, CTraderSpi::ChooseAuthCode(c.group, s)) << c.group.Name;
}

}  // namespace

#undef RSP
#undef RSP_REC
#undef NOREC
#undef NOREC_ERR
