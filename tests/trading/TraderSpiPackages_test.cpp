// The packages of CTraderSpi as read back from the package cache: every business id's size and
// offsets, the no-record rule, the query in-flight mark, and what never reaches a log or package.
#include <cstdlib>
#include <functional>
#include <set>

#include "shared/SharedRecords.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "terminal/trading/PlatformStru.h"
#include "tests/trading/TraderSpiTestSupport.h"

using namespace traderspitest;

namespace {

// Calls the callbacks of a CTraderSpi one after another with letter-filled records and checks the
// package each one leaves in the service's cache. AllCases() is the table: a row makes one call
// and returns the record bytes expected for it, along with where the request id and last flag sit.
// The fixture builds a fresh service and spi and empties the cache, so that the test finds exactly
// one package per row. Head, body and record are then compared with the sizes and offsets that
// GetBusinessPackageInfo gives for the id. A final walk over the id range reports ids that no row
// has reached.
constexpr int kRequestID = 4711;
// Not zero, so a package that carries the response info can be told from one whose ErrorID is
// expected to be 0.
constexpr int kErrorID = 77;

// A CTP record of recognisable bytes: every byte a letter, texts end at the record's last byte.
template <class R>
R Pattern()
{
    // Left uninitialised because the loop below writes all its bytes, padding included. R has to
    // be a plain struct for this to be legal.
    R r;
    unsigned char* b = reinterpret_cast<unsigned char*>(&r);
    // The letters repeat after 26 bytes: byte 0 is 'A', byte 25 'Z', byte 26 'A' again and byte 27
    // 'B'. A record copied to a place a few bytes off therefore fails the comparison, since only a
    // shift by a multiple of 26 would match.
    for (size_t i = 0; i < sizeof r; ++i) b[i] = static_cast<unsigned char>('A' + i % 26);
    // Char arrays inside the record have no terminator of their own, so a text read from one runs
    // on through the following fields. This zero stops it within the record.
    b[sizeof r - 1] = 0;
    return r;
}

// Takes the raw object bytes, padding included, so records are compared byte for byte and doubles
// made of letters need no meaningful value.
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
    // The expected bytes come from FromCtp itself, so a changed field mapping there changes the
    // expectation too. Rows using this check which record type is sent and where it lies in the
    // package.
    Rec r;
    r.FromCtp(ctp);
    return Bytes(r);
}

// One callback and what its package must look like. Rows are brace-initialised in member order and
// leave trailing members at their defaults, so a new member belongs at the end; to set
// expectedRequestID a row must also spell out both offsets.
struct Case {
    int32_t bid;
    // Calls the callback with the pattern record, the response info and kRequestID, bIsLast 1;
    // returns the record bytes the package must carry.
    std::function<std::vector<unsigned char>(CTraderSpi&, CThostFtdcRspInfoField*)> call;
    // The body starts with three ints at 0, 4 and 8, so 12 is the first place after them. The
    // login and logout rows are moved to 16 at the end of AllCases().
    int32_t requestIdOff = 12;  // -1: none
    // A single byte, directly behind the four-byte request id: 12 + 4 = 16.
    int32_t lastOff = 16;       // -1: none
    // Rows whose callback has no request id but whose package has a place for one expect -1. With
    // requestIdOff -1 this value is not looked at, so the 0 in those rows is only a filler.
    int32_t expectedRequestID = kRequestID;
    bool infoReceived = true;   // the package carries the call's response info
};

// Row for a response whose package carries the CTP record unchanged. The call always passes
// kRequestID and true, which is what the default offsets and expectedRequestID are checked
// against.
#define RSP(bid, Ctp, method)                                                                       \
    Case{bid, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {                                        \
             Ctp c = Pattern<Ctp>();                                                                \
             s.method(&c, i, kRequestID, true);                                                     \
             return Bytes(c);                                                                       \
         }}
// Same call as RSP, but the package must carry the platform record Rec built from the CTP record,
// so the expected length is that of Rec.
#define RSP_REC(bid, Ctp, Rec, method)                                                              \
    Case{bid, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {                                        \
             Ctp c = Pattern<Ctp>();                                                                \
             s.method(&c, i, kRequestID, true);                                                     \
             return Built<Rec>(c);                                                                  \
         }}

// Rows are independent except for the first two, which are patched by index at the end and must
// stay login and logout. An id may have more than one row when several callbacks publish under it.
std::vector<Case> AllCases()
{
    std::vector<Case> cases = {
        RSP(BID_RspUserLogin, CThostFtdcRspUserLoginField, OnRspUserLogin),
        RSP(BID_RspUserLogout, CThostFtdcUserLogoutField, OnRspUserLogout),
        Case{BID_RspUserPasswordUpdate, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // The callback is given letters in both password fields, while the package must
                 // hold zeros there and the rest of the record unchanged.
                 auto c = Pattern<CThostFtdcUserPasswordUpdateField>();
                 s.OnRspUserPasswordUpdate(&c, i, kRequestID, true);
                 // Cleared only after the call. Clearing earlier would hand the callback empty
                 // passwords, and the row would pass even if they were copied into the package.
                 std::memset(c.OldPassword, 0, sizeof c.OldPassword);
                 std::memset(c.NewPassword, 0, sizeof c.NewPassword);
                 return Bytes(c);
             }},
        Case{BID_RspTradingAccountPasswordUpdate, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcTradingAccountPasswordUpdateField>();
                 s.OnRspTradingAccountPasswordUpdate(&c, i, kRequestID, true);
                 // As above, wiped in the expected copy only, once the callback has seen the
                 // letters.
                 std::memset(c.OldPassword, 0, sizeof c.OldPassword);
                 std::memset(c.NewPassword, 0, sizeof c.NewPassword);
                 return Bytes(c);
             }},
        RSP(BID_RspOrderInsert, CThostFtdcInputOrderField, OnRspOrderInsert),
        Case{BID_ErrRtnOrderInsert, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // The callback has neither a request id nor a last flag, yet the package has
                 // places for both: -1 is expected at 12 and 1 at 16. The two offsets are repeated
                 // only to reach the third value.
                 auto c = Pattern<CThostFtdcInputOrderField>();
                 s.OnErrRtnOrderInsert(&c, i);
                 return Bytes(c);
             }, 12, 16, -1},
        RSP(BID_RspOrderAction, CThostFtdcInputOrderActionField, OnRspOrderAction),
        Case{BID_ErrRtnOrderAction, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // This package has no place for a request id or last flag, hence -1 twice. The
                 // response info is still passed and checked.
                 auto c = Pattern<CThostFtdcOrderActionField>();
                 s.OnErrRtnOrderAction(&c, i);
                 return Bytes(c);
             }, -1, -1},
        Case{BID_RtnOrder, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 // A push without response info, so the second lambda parameter is ignored. The
                 // record type is the same as for OnRspQryOrder, which lets one layout serve both
                 // the query and the push.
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
                 // The platform record starts with the CTP record and may be longer; what lies
                 // beyond the CTP part must be 0. The copy below needs the platform record to be
                 // at least as large as the CTP one.
                 std::vector<unsigned char> r(sizeof(PlatformStru_TradingAccountInfo), 0);
                 std::memcpy(r.data(), &c, sizeof c);
                 // The fourth byte of CurrencyID must arrive as a terminator, whatever the pattern
                 // put there, leaving at most three characters of text.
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
                 // The option rate goes out under the same id and record type as the futures rate
                 // in the row before, but is built by FromCtpOption. Both rows count as one id in
                 // the coverage check.
                 auto c = Pattern<CThostFtdcOptionInstrCommRateField>();
                 s.OnRspQryOptionInstrCommRate(&c, i, kRequestID, true);
                 PlatformStru_InstrumentCommissionRate r;
                 r.FromCtpOption(c);
                 return Bytes(r);
             }},
        Case{BID_RspQryOptionInstrTradeCost, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 // Option trade costs travel in the margin rate record, filled by FromCtpOption,
                 // though under an id of their own.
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
                 PlatformStru_InstrumentInfo r;
                 // Converted first, then the four fields are overwritten, so the expectation does
                 // not depend on what FromCtp leaves in them.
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
                 // A push with the raw CTP record in a package that still has places for request
                 // id and last flag, so -1 and 1 are expected there.
                 auto c = Pattern<CThostFtdcInstrumentStatusField>();
                 s.OnRtnInstrumentStatus(&c);
                 return Bytes(c);
             }, 12, 16, -1, false},
        Case{BID_RtnTradingNotice, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 auto c = Pattern<CThostFtdcTradingNoticeInfoField>();
                 s.OnRtnTradingNotice(&c);
                 // The pattern fills the text without a terminator; the package must end it in the
                 // array's last byte, which costs the final character and keeps the rest.
                 c.FieldContent[sizeof c.FieldContent - 1] = 0;
                 return Bytes(c);
             }, -1, -1, 0, false},
        RSP(BID_RspQryContractBank, CThostFtdcContractBankField, OnRspQryContractBank),
        RSP_REC(BID_RspQryBrokerTradingParams, CThostFtdcBrokerTradingParamsField, PlatformStru_BrokerTradingParams,
                OnRspQryBrokerTradingParams),
        Case{BID_RspFromBankToFutureByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcReqTransferField>();
                 s.OnRspFromBankToFutureByFuture(&c, i, kRequestID, true);
                 // Transfer requests hold two secrets, the bank's and the account's, and neither
                 // may reach the package. The same pair is cleared in the other bank rows below.
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }},
        Case{BID_RspFromFutureToBankByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcReqTransferField>();
                 s.OnRspFromFutureToBankByFuture(&c, i, kRequestID, true);
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }},
        Case{BID_RspQueryBankAccountMoneyByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
                 auto c = Pattern<CThostFtdcReqQueryAccountField>();
                 s.OnRspQueryBankAccountMoneyByFuture(&c, i, kRequestID, true);
                 std::memset(c.BankPassWord, 0, sizeof c.BankPassWord);
                 std::memset(c.Password, 0, sizeof c.Password);
                 return Bytes(c);
             }},
        RSP(BID_RspQryTransferSerial, CThostFtdcTransferSerialField, OnRspQryTransferSerial),
        RSP(BID_RspQryAccountregister, CThostFtdcAccountregisterField, OnRspQryAccountregister),
        Case{BID_RtnFromBankToFutureByFuture, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
                 auto c = Pattern<CThostFtdcRspTransferField>();
                 // Unlike the matching response, this push has no request id or info parameter:
                 // the package shows -1 and last flag 1, and the record is still stripped of both
                 // passwords.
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
                 auto c = Pattern<CThostFtdcNotifyQueryAccountField>();
                 // The id says AccountMoney while the callback says BankBalance; this row ties the
                 // two together.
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
                 // The error push takes a different CTP type from OnRspExecOrderAction and is
                 // built into a different platform record, so the two rows are not
                 // interchangeable.
                 auto c = Pattern<CThostFtdcExecOrderActionField>();
                 s.OnErrRtnExecOrderAction(&c, i);
                 return Built<PlatformStru_ExecOrderAction>(c);
             }, -1, -1},
        Case{BID_RtnExecOrder, [](CTraderSpi& s, CThostFtdcRspInfoField*) {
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
                 // An empty vector means there is no record to compare. The reason passed here is
                 // looked for at offset 16 by the test.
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
    // Both packages have a front flag at 12, which pushes the request id to 16 and the last flag
    // to 20.
    cases[1].requestIdOff = 16, cases[1].lastOff = 20;
    return cases;
}

// Gives each test its own service and spi. The spi is constructed with a pointer to svc, so svc is
// declared first and outlives it.
class TraderSpiPackages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A process-wide setting, switched on before the spi exists and put back to false in
        // TearDown so that it does not leak into other tests.
        PlatformCfg::UseComb = true;
        spi.reset(new CTraderSpi(&svc));
        logPath = UseLogFile(*spi, "packages");
        // Drops whatever was published during set-up, so the first Take() returns only what the
        // test itself caused.
        Drain(svc.GetPackageCache());
    }
    void TearDown() override
    {
        spi.reset();
        PlatformCfg::UseComb = false;
    }
    // Empties the cache as it reads. The test relies on this to count one package per row and not
    // a growing total.
    std::vector<Package> Take() { return Drain(svc.GetPackageCache()); }

    CPlatFormService svc{nullptr};
    std::unique_ptr<CTraderSpi> spi;
    std::string logPath;
};

TEST_F(TraderSpiPackages, EveryBusinessIdHasItsSizeAndOffsets)
{
    // A set, because ids with two rows should count once.
    std::set<int32_t> covered;
    for (const Case& c : AllCases()) {
        const BusinessPackageInfo* info = GetBusinessPackageInfo(c.bid);
        // Fatal, since info is dereferenced from the next line on.
        ASSERT_NE(nullptr, info);
        // Names the row in failure messages, which would otherwise all point at the same lines of
        // the loop.
        SCOPED_TRACE(info->Name);
        covered.insert(c.bid);
        CThostFtdcRspInfoField rsp{};
        rsp.ErrorID = kErrorID;
        std::strcpy(rsp.ErrorMsg, "refused");
        const std::vector<unsigned char> record = c.call(*spi, &rsp);
        const std::vector<Package> pkgs = Take();
        // Catches both a callback that publishes nothing and one that publishes twice. It must be
        // fatal because pkgs[0] is read next.
        ASSERT_EQ(1u, pkgs.size());
        const Package& p = pkgs[0];
        EXPECT_EQ(c.bid, p.head.CMDID);
        EXPECT_EQ(0, p.head.Param1);
        EXPECT_EQ(info->Size, p.head.DataLen);
        // The head's DataLen and the actual body are checked separately; the fixed-offset reads
        // below need the body to have its full size.
        ASSERT_EQ(static_cast<size_t>(info->Size), p.data.size());
        // The body repeats the id and its own size, with a 0 between them, in its first twelve
        // bytes.
        EXPECT_EQ(c.bid, p.Int(0));
        EXPECT_EQ(0, p.Int(4));
        EXPECT_EQ(info->Size, p.Int(8));
        if (c.requestIdOff >= 0) EXPECT_EQ(c.expectedRequestID, p.Int(c.requestIdOff));
        if (c.lastOff >= 0) EXPECT_EQ(1, p.data[static_cast<size_t>(c.lastOff)]);
        if (!record.empty()) {
            // The lengths must agree before memcmp, which reads record.size() bytes from both
            // sides.
            ASSERT_EQ(static_cast<size_t>(info->RecordLen), record.size());
            EXPECT_EQ(0, std::memcmp(p.data.data() + info->RecordOffset, record.data(), record.size()))
                << "record at " << info->RecordOffset;
        }
        if (c.bid == BID_RspUserLogin || c.bid == BID_FrontConnected || c.bid == BID_FrontDisconnected)
            EXPECT_EQ(1, p.data[12]) << "trade-front flag";
        if (c.bid == BID_RspUserLogout) EXPECT_EQ(0, p.Int(12)) << "market-data-front flag";
        if (c.bid == BID_FrontDisconnected) EXPECT_EQ(0x1001, p.Int(16));
        // Offset 0 holds the business id, so here it stands for a package without response info.
        // ErrorID is the first member of the info, so reading an int at its offset gives 77, or 0
        // when the callback received none.
        if (info->RspInfoOffset > 0)
            EXPECT_EQ(c.infoReceived ? kErrorID : 0, p.Int(info->RspInfoOffset));
        // A zero first byte means the text is empty.
        if (info->ExtraOffset > 0 && c.bid != BID_RtnDepthMarketData)
            EXPECT_EQ(0, p.data[static_cast<size_t>(info->ExtraOffset)]) << "the data center's filter text";
    }
    // Every id with a trader publisher is covered (10, 61 and 62 are the market-data side's).
    for (int32_t bid = 0; bid < BID_MAX; ++bid) {
        // Used without a null check, so the table needs an entry for each number below BID_MAX;
        // unused numbers are marked Reserved.
        const BusinessPackageInfo* info = GetBusinessPackageInfo(bid);
        if (info->Form == PackageForm::Reserved || bid == BID_RtnDepthMarketData || bid == BID_RspSubForQuoteRsp ||
            bid == BID_RspUnSubForQuoteRsp)
            continue;
        // Not fatal, so one run lists all the ids lacking a row. Adding an id to the table without
        // adding a row to AllCases() fails here.
        EXPECT_TRUE(covered.count(bid)) << info->Name;
    }
}

}  // namespace
