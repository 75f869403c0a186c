// The detail log lines of CTraderSpi: with a record's Log switch on, one callback writes every
// field of its record; with the switch off, none of those fields reaches the log.
#include <functional>
#include <memory>

#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatFormService.h"
#include "tests/trading/TraderSpiTestSupport.h"

using namespace traderspitest;

namespace {

using Call = std::function<void(CTraderSpi&, CThostFtdcRspInfoField*)>;

// One callback under test. The name is the callback's name without its leading "On"; it also goes
// into the log file name and is searched for in the log.
struct DetailCase {
    const char* name;
    // Points at the global switch itself, so Run can set it for one call and clear it again.
    bool* logSwitch;
    // Builds its own record and hands it to the callback, so the record lives only as long as the
    // call. The response information is ignored by the two entries whose callbacks take a record
    // alone.
    Call call;
    // Each text is searched in both runs: it must be there with the switch on and absent with it
    // off. A field that the short line shows as well would fail the second check and cannot be
    // listed here.
    std::vector<std::string> detail;  // texts only the detail line carries
};

template <class R>
R Zero()
{
    R r;
    // Clears the whole record, so a text left unset logs as [] and a number as [0]. The test of
    // the trading-account line relies on this for BrokerID and PreMortgage.
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// Shared by the response to an order insert and the error return for one, which take the same
// record type.
CThostFtdcInputOrderField InputOrder()
{
    auto r = Zero<CThostFtdcInputOrderField>();
    std::strcpy(r.InstrumentID, "rb2510");
    // Right-aligned with leading blanks. None of the expected texts names this field, so how the
    // blanks are logged is not checked.
    std::strcpy(r.OrderRef, "          17");
    // Single characters are logged as their numeric code, so '0' is expected as Direction=[48].
    r.Direction = '0';
    // The half is exact in binary, so the logged text needs no rounding to be predictable.
    r.LimitPrice = 3456.5;
    r.VolumeTotalOriginal = 7;
    r.IsSwapOrder = 1;
    return r;
}

// Serves the order return, the order query and the summary-line test, so a changed value here must
// be changed in the expected texts of the first two as well.
CThostFtdcOrderField Order()
{
    auto r = Zero<CThostFtdcOrderField>();
    std::strcpy(r.InstrumentID, "rb2510");
    std::strcpy(r.ExchangeID, "SHFE");
    r.LimitPrice = 3456.5;
    r.VolumeTraded = 2;
    // Logged in hexadecimal: the expected text is SessionID=[0x1234] and not the decimal 4660.
    r.SessionID = 0x1234;
    std::strcpy(r.MacAddress, "00-11-22-33-44-55");
    return r;
}

CThostFtdcTradeField Trade()
{
    auto r = Zero<CThostFtdcTradeField>();
    std::strcpy(r.InstrumentID, "cu2512");
    std::strcpy(r.TradeID, "T998877");
    r.Price = 70120.5;
    r.Volume = 4;
    // Another character logged as a number: '1' is expected as TradeSource=[49].
    r.TradeSource = '1';
    return r;
}

CThostFtdcParkedOrderField ParkedOrder()
{
    auto r = Zero<CThostFtdcParkedOrderField>();
    std::strcpy(r.InstrumentID, "ag2512");
    r.LimitPrice = 7800;
    // Only the query case looks for this id; the insert case checks the instrument and the price.
    std::strcpy(r.ParkedOrderID, "P42");
    return r;
}

CThostFtdcParkedOrderActionField ParkedAction()
{
    auto r = Zero<CThostFtdcParkedOrderActionField>();
    std::strcpy(r.InstrumentID, "ag2512");
    r.VolumeChange = 5;
    // Like the parked order's id, this one is looked for only in the query case.
    std::strcpy(r.ParkedOrderActionID, "PA43");
    return r;
}

// Builds the table anew on each call. The position of an entry matters in one place: the test of
// the answer head takes entry 14, counted from 0, so an entry inserted before the trading account
// shifts it.
std::vector<DetailCase> Cases()
{
    using namespace PlatformCfg;
    // The answers are sent with request id 9 and a last flag of false. The detail line must
    // therefore appear for an ordinary part of an answer too, not just for its last one.
    return {
        {"RspOrderInsert", &Log::OnRspOrderInsert,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) { auto r = InputOrder(); s.OnRspOrderInsert(&r, i, 9, false); },
         {"InstrumentID=[rb2510]", "LimitPrice=[3456.5]", "VolumeTotalOriginal=[7]", "IsSwapOrder=[1]"}},
        {"ErrRtnOrderInsert", &Log::OnErrRtnOrderInsert,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) { auto r = InputOrder(); s.OnErrRtnOrderInsert(&r, i); },
         {"InstrumentID=[rb2510]", "LimitPrice=[3456.5]", "Direction=[48]"}},
        {"RspOrderAction", &Log::OnRspOrderAction,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcInputOrderActionField>();
             std::strcpy(r.InstrumentID, "cu2512");
             // A price without a fraction is expected without a decimal point, as
             // LimitPrice=[70120].
             r.LimitPrice = 70120;
             r.VolumeChange = 3;
             s.OnRspOrderAction(&r, i, 9, false);
         },
         {"InstrumentID=[cu2512]", "LimitPrice=[70120]", "VolumeChange=[3]"}},
        {"ErrRtnOrderAction", &Log::OnErrRtnOrderAction,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             // The error return takes another record type than the response above, so it is
             // checked by fields such as ActionDate and TraderID.
             auto r = Zero<CThostFtdcOrderActionField>();
             std::strcpy(r.ActionDate, "20261212");
             std::strcpy(r.TraderID, "T0099");
             r.LimitPrice = 501.25;
             s.OnErrRtnOrderAction(&r, i);
         },
         {"ActionDate=[20261212]", "TraderID=[T0099]", "LimitPrice=[501.25]"}},
        {"RspParkedOrderInsert", &Log::OnRspParkedOrderInsert,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) { auto r = ParkedOrder(); s.OnRspParkedOrderInsert(&r, i, 9, false); },
         {"InstrumentID=[ag2512]", "LimitPrice=[7800]"}},
        {"RspParkedOrderAction", &Log::OnRspParkedOrderAction,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) { auto r = ParkedAction(); s.OnRspParkedOrderAction(&r, i, 9, false); },
         {"InstrumentID=[ag2512]", "VolumeChange=[5]"}},
        {"RspRemoveParkedOrder", &Log::OnRspRemoveParkedOrder,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcRemoveParkedOrderField>();
             // The number differs from the one in the next entry, so the two similar callbacks
             // cannot be mistaken for each other in a failure message.
             std::strcpy(r.InvestorID, "INV0101");
             s.OnRspRemoveParkedOrder(&r, i, 9, false);
         },
         {"InvestorID=[INV0101]"}},
        {"RspRemoveParkedOrderAction", &Log::OnRspRemoveParkedOrderAction,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcRemoveParkedOrderActionField>();
             std::strcpy(r.InvestorID, "INV0102");
             s.OnRspRemoveParkedOrderAction(&r, i, 9, false);
         },
         {"InvestorID=[INV0102]"}},
        {"RspQryParkedOrder", &Log::OnRspQryParkedOrder,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) { auto r = ParkedOrder(); s.OnRspQryParkedOrder(&r, i, 9, false); },
         {"InstrumentID=[ag2512]", "ParkedOrderID=[P42]"}},
        {"RspQryParkedOrderAction", &Log::OnRspQryParkedOrderAction,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             // Takes the same record as the parked-action response, but here the id is checked as
             // well.
             auto r = ParkedAction();
             s.OnRspQryParkedOrderAction(&r, i, 9, false);
         },
         {"InstrumentID=[ag2512]", "ParkedOrderActionID=[PA43]"}},
        {"RtnOrder", &Log::OnRtnOrder,
         [](CTraderSpi& s, CThostFtdcRspInfoField*) { auto r = Order(); s.OnRtnOrder(&r); },
         {"InstrumentID=[rb2510]", "LimitPrice=[3456.5]", "VolumeTraded=[2]", "ExchangeID=[SHFE]"}},
        {"RtnTrade", &Log::OnRtnTrade,
         [](CTraderSpi& s, CThostFtdcRspInfoField*) { auto r = Trade(); s.OnRtnTrade(&r); },
         {"InstrumentID=[cu2512]", "TradeID=[T998877]", "Price=[70120.5]", "Volume=[4]"}},
        {"RspQryOrder", &Log::OnRspQryOrder,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) { auto r = Order(); s.OnRspQryOrder(&r, i, 9, false); },
         {"LimitPrice=[3456.5]", "SessionID=[0x1234]", "MacAddress=[00-11-22-33-44-55]"}},
        {"RspQryTrade", &Log::OnRspQryTrade,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) { auto r = Trade(); s.OnRspQryTrade(&r, i, 9, false); },
         {"TradeID=[T998877]", "Price=[70120.5]", "TradeSource=[49]"}},
        {"RspQryTradingAccount", &Log::OnRspQryTradingAccount,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcTradingAccountField>();
             std::strcpy(r.AccountID, "880001");
             r.Balance = 98765.5;
             r.Available = 456.25;
             // Copies four bytes, the three letters and the closing zero.
             std::memcpy(r.CurrencyID, "CNY", 4);
             r.SpecProductExchangeMargin = 12.5;
             s.OnRspQryTradingAccount(&r, i, 9, false);
         },
         {"AccountID=[880001]", "Balance=[98765.5]", "Available=[456.25]", "CurrencyID=[CNY]",
          "SpecProductExchangeMargin=[12.5]"}},
        {"RspQryInstrumentMarginRate", &Log::OnRspQryInstrumentMarginRate,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcInstrumentMarginRateField>();
             std::strcpy(r.InstrumentID, "rb2510");
             // 0.12 has no exact binary form, so the log must round it to the short text [0.12]
             // instead of showing a long tail of digits.
             r.LongMarginRatioByMoney = 0.12;
             r.ShortMarginRatioByVolume = 5;
             s.OnRspQryInstrumentMarginRate(&r, i, 9, false);
         },
         {"InstrumentID=[rb2510]", "LongMarginRatioByMoney=[0.12]", "ShortMarginRatioByVolume=[5]"}},
        {"RspQryInstrumentCommissionRate", &Log::OnRspQryInstrumentCommissionRate,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcInstrumentCommissionRateField>();
             std::strcpy(r.InstrumentID, "rb2510");
             // Must appear as [0.0001]. In printf's %g form this is the smallest power of ten
             // still written without an exponent, which makes it a useful edge for the number
             // format.
             r.OpenRatioByMoney = 0.0001;
             r.CloseTodayRatioByVolume = 3;
             s.OnRspQryInstrumentCommissionRate(&r, i, 9, false);
         },
         {"InstrumentID=[rb2510]", "OpenRatioByMoney=[0.0001]", "CloseTodayRatioByVolume=[3]"}},
        {"RspQryOptionInstrCommRate", &Log::OnRspQryOptionInstrCommRate,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcOptionInstrCommRateField>();
             std::strcpy(r.InstrumentID, "m2601-C-3000");
             // Twelve significant digits. The usual default of six would log 1.23457, so this
             // value catches a format with too little precision.
             r.OpenRatioByVolume = 1.23456789012;
             r.StrikeRatioByVolume = 2.5;
             s.OnRspQryOptionInstrCommRate(&r, i, 9, false);
         },
         {"InstrumentID=[m2601-C-3000]", "OpenRatioByVolume=[1.23456789012]", "StrikeRatioByVolume=[2.5]"}},
        {"RspQryOptionInstrTradeCost", &Log::OnRspQryOptionInstrTradeCost,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcOptionInstrTradeCostField>();
             std::strcpy(r.InstrumentID, "m2601-C-3000");
             // Again twelve significant digits, this time with three of them before the decimal
             // point.
             r.Royalty = 123.456789012;
             r.ExchMiniMargin = 88;
             s.OnRspQryOptionInstrTradeCost(&r, i, 9, false);
         },
         {"InstrumentID=[m2601-C-3000]", "Royalty=[123.456789012]", "ExchMiniMargin=[88]"}},
        {"RspQryInvestorPosition", &Log::OnRspQryInvestorPosition,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcInvestorPositionField>();
             std::strcpy(r.InstrumentID, "rb2510");
             r.UseMargin = 2500.5;
             r.TodayPosition = 3;
             // A count set apart from the position of 3, so that two fields swapped in the line
             // would be noticed.
             r.AbandonFrozen = 6;
             s.OnRspQryInvestorPosition(&r, i, 9, false);
         },
         {"InstrumentID=[rb2510]", "UseMargin=[2500.5]", "TodayPosition=[3]", "AbandonFrozen=[6]"}},
        {"RspQryInvestorPositionDetail", &Log::OnRspQryInvestorPositionDetail,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcInvestorPositionDetailField>();
             std::strcpy(r.TradeID, "T5566");
             // A whole price next to the fractional CloseAmount covers both forms of number in one
             // line.
             r.OpenPrice = 3456;
             r.CloseAmount = 17.5;
             s.OnRspQryInvestorPositionDetail(&r, i, 9, false);
         },
         {"TradeID=[T5566]", "OpenPrice=[3456]", "CloseAmount=[17.5]"}},
        {"RspQryInvestorPositionCombineDetail", &Log::OnRspQryInvestorPositionCombineDetail,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcInvestorPositionCombineDetailField>();
             std::strcpy(r.ComTradeID, "C7788");
             r.Margin = 900.5;
             // An integer field beside the fractional margin; each has to be logged in its own
             // format.
             r.LegMultiple = 2;
             s.OnRspQryInvestorPositionCombineDetail(&r, i, 9, false);
         },
         {"ComTradeID=[C7788]", "Margin=[900.5]", "LegMultiple=[2]"}},
        {"RspQryProduct", &Log::OnRspQryProduct,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcProductField>();
             std::strcpy(r.ProductID, "rb");
             std::strcpy(r.ExchangeID, "SHFE");
             r.PriceTick = 0.5;
             r.VolumeMultiple = 10;
             // The quotation mark inside the text is expected as a blank, so rb"x is logged as [rb
             // x].
             std::strcpy(r.ExchangeProductID, "rb\"x");
             s.OnRspQryProduct(&r, i, 9, false);
         },
         {"ProductID=[rb]", "PriceTick=[0.5]", "VolumeMultiple=[10]", "ExchangeProductID=[rb x]"}},
        {"RspQryInstrument", &Log::OnRspQryInstrument,
         [](CTraderSpi& s, CThostFtdcRspInfoField* i) {
             auto r = Zero<CThostFtdcInstrumentField>();
             std::strcpy(r.InstrumentID, "m2601-C-3000");
             std::strcpy(r.ExchangeID, "DCE");
             // In the CTP interface '2' is the product class of options, which fits the strike
             // price, expiry date and underlying set below.
             r.ProductClass = '2';
             std::strcpy(r.ExpireDate, "20251205");
             r.StrikePrice = 3000;
             std::strcpy(r.UnderlyingInstrID, "m2601");
             s.OnRspQryInstrument(&r, i, 9, false);
         },
         {"ExpireDate=[20251205]", "StrikePrice=[3000]", "UnderlyingInstrID=[m2601]"}},
    };
}

class TraderSpiDetailLog : public ::testing::Test {
protected:
    void SetUp() override { PlatformCfg::UseComb = true; }
    // The setting is global and outlives the fixture. It is set to false here, not to the value it
    // had before SetUp.
    void TearDown() override { PlatformCfg::UseComb = false; }

    // Runs one case with its switch as given and returns what it logged.
    std::string Run(const DetailCase& c, bool on)
    {
        // Each run gets its own service and callback object, so the log holds the lines of one
        // call. The service is declared first and is therefore still alive when the object that
        // points to it is destroyed.
        CPlatFormService svc{nullptr};
        CTraderSpi spi(&svc);
        // The suffix keeps the two runs of a case in separate files; in a shared one, the texts of
        // the first run would spoil the check of the second.
        const std::string path = UseLogFile(spi, std::string("detail_") + c.name + (on ? "_on" : "_off"));
        // Value-initialised, so it reports ErrorID 0 and an empty message, which is a successful
        // answer.
        CThostFtdcRspInfoField ok{};
        *c.logSwitch = on;
        // The switch is set only around this call and cleared right after, so the next case starts
        // with it off.
        c.call(spi, &ok);
        *c.logSwitch = false;
        // The text is read before the callback object is destroyed, so a line has to be in the
        // file by then to be found.
        return ReadFile(path);
    }
};

TEST_F(TraderSpiDetailLog, SwitchOnWritesEveryFieldSwitchOffNone)
{
    for (const DetailCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string on = Run(c, true);
        const std::string off = Run(c, false);
        // Makes sure that the callback logged under its own name, so the texts below cannot be
        // credited to a line from elsewhere.
        EXPECT_NE(std::string::npos, on.find(std::string("On") + c.name + "(")) << on;
        for (const std::string& text : c.detail) {
            EXPECT_NE(std::string::npos, on.find(text)) << text << "\n" << on;
            // Only the listed texts must be absent; a short line may still be written with the
            // switch off.
            EXPECT_EQ(std::string::npos, off.find(text)) << text << "\n" << off;
        }
    }
}

// A detail line of a query answer starts like its short head, then lists the record.
TEST_F(TraderSpiDetailLog, QueryDetailLineStartsWithTheAnswerHead)
{
    const DetailCase c = Cases()[14];  // trading account
    // Stops the test when the table has been reordered, before another record is compared with the
    // trading-account text.
    ASSERT_STREQ("RspQryTradingAccount", c.name);
    const std::string on = Run(c, true);
    // Pins the exact sequence. The head repeats the arguments of the call (ErrorID 0, request id
    // 9, last flag 0), then a new line with three tabs starts the record at its first field. The
    // empty BrokerID and the PreMortgage of 0 come from the cleared record.
    EXPECT_NE(std::string::npos,
              on.find(") : ErrorID=[0],ErrorMsg=[],nRequestID=[9],bIsLast=[0],\n\t\t\t BrokerID=[],AccountID=[880001],"
                      "PreMortgage=[0],"))
        << on;
}

// Transfer lines show no personal data, and the settlement statement's content reaches the
// log only under its own switch.
TEST_F(TraderSpiDetailLog, PersonalDataAndStatementContentStayOutOfTheLog)
{
    // One callback object and one log file serve the whole test, so the log keeps growing and the
    // order of the calls and checks below matters.
    CPlatFormService svc{nullptr};
    CTraderSpi spi(&svc);
    const std::string path = UseLogFile(spi, "personal");
    auto transfer = Zero<CThostFtdcReqTransferField>();
    std::strcpy(transfer.CustomerName, "ZHANGSAN");
    std::strcpy(transfer.IdentifiedCardNo, "110101199001011234");
    std::strcpy(transfer.BankAccount, "6222000011112222");
    // Unlike the customer fields, the account number is expected to stay readable. Only the
    // transfer record sets it, so the check below is met by the transfer lines.
    std::strcpy(transfer.AccountID, "880001");
    auto balance = Zero<CThostFtdcReqQueryAccountField>();
    std::strcpy(balance.CustomerName, "ZHANGSAN");
    std::strcpy(balance.IdentifiedCardNo, "110101199001011234");
    std::strcpy(balance.BankAccount, "6222000011112222");
    CThostFtdcRspInfoField ok{};
    // The three switches are turned on because the masking has to hold in the detailed lines; with
    // them off, the absence of the texts would prove little.
    PlatformCfg::Log::OnRspFromBankToFutureByFuture = true;
    PlatformCfg::Log::OnRspFromFutureToBankByFuture = true;
    PlatformCfg::Log::OnRspQueryBankAccountMoneyByFuture = true;
    spi.OnRspFromBankToFutureByFuture(&transfer, &ok, 1, true);
    spi.OnRspFromFutureToBankByFuture(&transfer, &ok, 2, true);
    spi.OnRspQueryBankAccountMoneyByFuture(&balance, &ok, 3, true);
    // Cleared by hand, since the fixture restores only UseComb and the switches would stay on for
    // later tests.
    PlatformCfg::Log::OnRspFromBankToFutureByFuture = false;
    PlatformCfg::Log::OnRspFromFutureToBankByFuture = false;
    PlatformCfg::Log::OnRspQueryBankAccountMoneyByFuture = false;

    auto statement = Zero<CThostFtdcSettlementInfoField>();
    std::strcpy(statement.TradingDay, "20261212");
    // Contains the customer name used above, so the search for that name further down also shows
    // that the content stayed out of the log.
    std::strcpy(statement.Content, "STATEMENT-OF-ZHANGSAN");
    // Sent while the statement's own switch has not been turned on: the trading day must be
    // logged, the content must not.
    spi.OnRspQrySettlementInfo(&statement, &ok, 4, true);
    std::string log = ReadFile(path);
    EXPECT_NE(log.find("AccountID=[880001]"), std::string::npos) << log;
    EXPECT_NE(log.find("TradingDay=[20261212]"), std::string::npos) << log;
    // Name and card number are replaced by six stars whatever their length, while the card type
    // between them stays visible; it reads 0 because the record was cleared.
    EXPECT_NE(log.find("CustomerName=[******],IdCardType=[0],IdentifiedCardNo=[******]"), std::string::npos) << log;
    // Has to run before the statement is sent again, because the second call does write the name
    // into the same file.
    for (const char* secret : {"ZHANGSAN", "110101199001011234", "6222000011112222"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    PlatformCfg::Log::OnRspQrySettlementInfo = true;
    spi.OnRspQrySettlementInfo(&statement, &ok, 5, true);
    PlatformCfg::Log::OnRspQrySettlementInfo = false;
    // The earlier text is a copy taken before the second call, so the file must be read again.
    log = ReadFile(path);
    EXPECT_NE(log.find("Content=[STATEMENT-OF-ZHANGSAN]"), std::string::npos) << log;
}

// Which lines one query answer writes, by record, response information and last flag: the head
// line (with the two pointers) comes for the last answer, one without a record or one with an
// error; the detail line as each answer's rule says.
TEST_F(TraderSpiDetailLog, QueryAnswerHeadAndDetailLines)
{
    // NoInfo passes a null pointer, Ok a block with ErrorID 0 and Error a block with ErrorID 31.
    enum Info { NoInfo, Ok, Error };
    struct Case {
        // The part of the callback's name after "OnRspQry". It selects the branch below, where
        // every name other than the first three runs the exchange-rate answer.
        const char* answer;
        bool record;
        Info info;
        bool last;
        bool head;
        bool detail;
    };
    // An answer without a record is treated differently by kind. Broker parameters and notices
    // then write neither line, even as the last answer, while the exchange-rate answer still
    // writes its head. An error also differs: it suppresses the trading-code detail but not the
    // detail of the other three.
    const Case cases[] = {
        // The rule of the head line, shown by the trading-code answer (its switch on).
        {"TradingCode", true, NoInfo, false, false, true},
        {"TradingCode", true, Ok, false, false, true},
        {"TradingCode", true, Error, false, true, false},
        {"TradingCode", true, NoInfo, true, true, true},
        // Broker parameters and queried notices: the head line by the same rule, the detail always.
        {"BrokerTradingParams", true, NoInfo, false, false, true},
        {"BrokerTradingParams", true, Ok, false, false, true},
        {"BrokerTradingParams", true, Error, false, true, true},
        {"BrokerTradingParams", true, Ok, true, true, true},
        {"BrokerTradingParams", false, Ok, true, false, false},
        {"TradingNotice", true, NoInfo, false, false, true},
        {"TradingNotice", true, Error, false, true, true},
        {"TradingNotice", true, Ok, true, true, true},
        {"TradingNotice", false, Ok, true, false, false},
        // Exchange rates: the detail whenever a record and response information came.
        {"ExchangeRate", true, NoInfo, false, false, false},
        {"ExchangeRate", true, Ok, false, false, true},
        {"ExchangeRate", true, Error, false, true, true},
        {"ExchangeRate", true, NoInfo, true, true, false},
        {"ExchangeRate", false, Ok, true, true, false},
    };
    // Only the trading-code detail is given its switch here; the other three answers are run
    // without one being set.
    PlatformCfg::Log::OnRspQryTradingCode = true;
    // Numbers the log files, so that each case reads only its own lines.
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = std::string(c.answer) + (c.record ? " record" : " none") +
                                 (c.info == NoInfo ? " no-info" : c.info == Ok ? " ok" : " error") +
                                 (c.last ? " last" : "");
        SCOPED_TRACE(what);
        CPlatFormService svc{nullptr};
        CTraderSpi spi(&svc);
        const std::string path = UseLogFile(spi, "lines_" + std::to_string(n++));
        CThostFtdcRspInfoField info{};
        if (c.info == Error) {
            info.ErrorID = 31;
            std::strcpy(info.ErrorMsg, "REFUSED");
        }
        CThostFtdcRspInfoField* pInfo = c.info == NoInfo ? nullptr : &info;
        const std::string name(c.answer);
        std::string detailText;
        if (name == "TradingCode") {
            auto r = Zero<CThostFtdcTradingCodeField>();
            std::strcpy(r.ClientID, "C0707");
            // For a case without a record a null pointer is passed, yet the expected text is still
            // set so that its absence can be checked.
            spi.OnRspQryTradingCode(c.record ? &r : nullptr, pInfo, 9, c.last);
            detailText = "ClientID=[C0707]";
        } else if (name == "BrokerTradingParams") {
            auto r = Zero<CThostFtdcBrokerTradingParamsField>();
            // Logged as a number like the other single characters, so '2' is expected as [50].
            r.MarginPriceType = '2';
            spi.OnRspQryBrokerTradingParams(c.record ? &r : nullptr, pInfo, 9, c.last);
            detailText = "MarginPriceType=[50]";
        } else if (name == "TradingNotice") {
            auto r = Zero<CThostFtdcTradingNoticeField>();
            std::strcpy(r.FieldContent, "NOTICE-TEXT");
            spi.OnRspQryTradingNotice(c.record ? &r : nullptr, pInfo, 9, c.last);
            detailText = "FieldContent=[NOTICE-TEXT]";
        } else {
            auto r = Zero<CThostFtdcExchangeRateField>();
            std::strcpy(r.FromCurrencyID, "USD");
            // Exact in binary, so the expected text is the plain [7.125].
            r.ExchangeRate = 7.125;
            spi.OnRspQryExchangeRate(c.record ? &r : nullptr, pInfo, 9, c.last);
            detailText = "ExchangeRate=[7.125]";
        }
        const std::string log = ReadFile(path);
        // The callback's name alone is not enough to recognise the head line, because a detail
        // line may carry it too; the pointer text ",pRspInfo=[" has to be present as well.
        EXPECT_EQ(c.head, log.find("OnRspQry" + name + "(") != std::string::npos &&
                              log.find(",pRspInfo=[") != std::string::npos)
            << log;
        EXPECT_EQ(c.detail, log.find(detailText) != std::string::npos) << log;
        // The head line has to carry the error's number and message, not just the pointers.
        if (c.head && c.info == Error) {
            EXPECT_NE(std::string::npos, log.find("ErrorID=[31],ErrorMsg=[REFUSED]")) << log;
        }
    }
    PlatformCfg::Log::OnRspQryTradingCode = false;
}

// The summary line of the order, trade, parked-order and exercise-order query answers is skipped
// only before the last answer with a record and response information of ErrorID 0: an answer
// part whose response information is missing writes it, unlike the answers above.
TEST_F(TraderSpiDetailLog, OrderAndExerciseQuerySummaryLines)
{
    using Answer = std::function<void(CTraderSpi&, CThostFtdcRspInfoField*, bool)>;
    // The five callbacks take different record types, so each is wrapped in a function of one
    // common form that builds the record itself and can run through the same cases.
    const struct {
        const char* name;
        Answer answer;
    } answers[] = {
        {"OnRspQryOrder",
         [](CTraderSpi& s, CThostFtdcRspInfoField* i, bool last) {
             auto r = Order();
             s.OnRspQryOrder(&r, i, 9, last);
         }},
        {"OnRspQryTrade",
         [](CTraderSpi& s, CThostFtdcRspInfoField* i, bool last) {
             auto r = Trade();
             s.OnRspQryTrade(&r, i, 9, last);
         }},
        {"OnRspQryParkedOrder",
         [](CTraderSpi& s, CThostFtdcRspInfoField* i, bool last) {
             auto r = ParkedOrder();
             s.OnRspQryParkedOrder(&r, i, 9, last);
         }},
        {"OnRspQryParkedOrderAction",
         [](CTraderSpi& s, CThostFtdcRspInfoField* i, bool last) {
             auto r = ParkedAction();
             s.OnRspQryParkedOrderAction(&r, i, 9, last);
         }},
        {"OnRspQryExecOrder",
         [](CTraderSpi& s, CThostFtdcRspInfoField* i, bool last) {
             // Only the instrument is set, since the test looks for the summary line and not for
             // any field of the record.
             auto r = Zero<CThostFtdcExecOrderField>();
             std::strcpy(r.InstrumentID, "m2601-C-3000");
             s.OnRspQryExecOrder(&r, i, 9, last);
         }},
    };
    enum Info { NoInfo, Ok, Error };
    // Only a successful part before the last one stays silent. A null response information, an
    // error or the last flag is each enough to write the line.
    const struct {
        Info info;
        bool last;
        bool summary;
    } cases[] = {
        {NoInfo, false, true}, {Ok, false, false}, {Error, false, true}, {NoInfo, true, true}, {Ok, true, true},
    };
    // Counts on through both loops, so five callbacks with five cases each give the file names
    // summary_0 to summary_24.
    int n = 0;
    for (const auto& a : answers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(a.name) + (c.info == NoInfo ? " no-info" : c.info == Ok ? " ok" : " error") +
                         (c.last ? " last" : ""));
            CPlatFormService svc{nullptr};
            CTraderSpi spi(&svc);
            const std::string path = UseLogFile(spi, "summary_" + std::to_string(n++));
            CThostFtdcRspInfoField info{};
            if (c.info == Error) {
                info.ErrorID = 31;
                std::strcpy(info.ErrorMsg, "REFUSED");
            }
            a.answer(spi, c.info == NoInfo ? nullptr : &info, c.last);
            const std::string log = ReadFile(path);
            // Needs the callback's name and the pointer text together, as in the test before. No
            // log switch is set in this test, so the summary line has to come without one.
            EXPECT_EQ(c.summary, log.find(std::string(a.name) + "(") != std::string::npos &&
                                     log.find(",pRspInfo=[") != std::string::npos)
                << log;
        }
    }
}

// A refused condition order is only logged, its texts bounded by their fields even when a
// field fills its width without an end.
TEST_F(TraderSpiDetailLog, RefusedConditionOrderIsLoggedOnly)
{
    CPlatFormService svc{nullptr};
    CTraderSpi spi(&svc);
    const std::string path = UseLogFile(spi, "error_conditional_order");
    // Empties the cache first, so that whatever is found in it at the end was put there by the two
    // calls below.
    Drain(svc.GetPackageCache());
    auto r = Zero<CThostFtdcErrorConditionalOrderField>();
    // Fills the field to its last byte without a closing zero. Code that treats it as an ordinary
    // C string would read on into the fields behind it.
    std::memset(r.InstrumentID, 'X', sizeof r.InstrumentID);
    std::memset(r.ErrorMsg, 'E', sizeof r.ErrorMsg);
    std::strcpy(r.OrderSysID, "TJBD_7");
    r.ErrorID = 31;
    r.ContingentCondition = '6';
    spi.OnRtnErrorConditionalOrder(&r);
    // A null record must be accepted as well; the cache check at the end covers this call too.
    spi.OnRtnErrorConditionalOrder(nullptr);
    const std::string log = ReadFile(path);
    EXPECT_NE(std::string::npos, log.find("OnRtnErrorConditionalOrder(")) << log;
    // The closing bracket straight after the letters makes the length exact: 80 characters here
    // and 30 for the instrument, no more and no fewer.
    EXPECT_NE(std::string::npos, log.find("ErrorID=[31],ErrorMsg=[" + std::string(80, 'E') + "]")) << log;
    EXPECT_NE(std::string::npos, log.find("InstrumentID=[" + std::string(30, 'X') + "]")) << log;
    EXPECT_NE(std::string::npos, log.find("OrderSysID=[TJBD_7]")) << log;
    // Neither call may hand a package on, so the refused order shows up in the log and nowhere in
    // the cache.
    EXPECT_TRUE(Drain(svc.GetPackageCache()).empty());
}

}  // namespace
