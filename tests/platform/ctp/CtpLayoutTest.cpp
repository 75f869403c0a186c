// Layout checks of the CTP-shaped field structures as the packages carry them.
#include "platform/ctp/CtpFields.h"
#include "platform/ctp/CtpMdApi.h"
#include "platform/ctp/CtpTraderApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A response package: head, RequestID, bIsLast, the record, then the 88-byte
// response information; the record and the response information must fit
// exactly where the package layouts put them.
struct PackageSlot {
    const char* name;
    // Size of the record alone, without any padding behind it. The test adds it to recordAt to
    // find where the record ends in the package.
    size_t recordSize;
    size_t recordAt;
    // When set, this is also where the record's room ends, so recordAt and rspInfoAt together
    // bound the record size from both sides.
    size_t rspInfoAt;  // 0: no response information
    size_t packageSize;
};

// The offsets and package sizes are written as plain numbers while the record sizes come from
// sizeof, so a structure that grows or shrinks shows up here. RspUserLogout, for example, has its
// record at 21 and its response information at 48, so the record may only be 24 to 27 bytes long.
TEST(CtpLayout, RecordsFitTheirPackageSlots) {
    const PackageSlot slots[] = {
        {"RspUserLogin", sizeof(CThostFtdcRspUserLoginField), 28, 184, 272},
        {"RspUserLogout", sizeof(CThostFtdcUserLogoutField), 21, 48, 136},
        {"RspUserPasswordUpdate", sizeof(CThostFtdcUserPasswordUpdateField), 17, 128, 216},
        {"RspTradingAccountPasswordUpdate", sizeof(CThostFtdcTradingAccountPasswordUpdateField), 17, 128, 216},
        {"RspOrderInsert", sizeof(CThostFtdcInputOrderField), 24, 296, 384},
        {"RspOrderAction", sizeof(CThostFtdcInputOrderActionField), 24, 232, 320},
        {"ErrRtnOrderAction", sizeof(CThostFtdcOrderActionField), 16, 424, 512},
        {"RspQrySettlementInfoConfirm", sizeof(CThostFtdcSettlementInfoConfirmField), 20, 88, 176},
        {"RspForQuoteInsert", sizeof(CThostFtdcInputForQuoteField), 17, 164, 252},
        {"RspExecOrderInsert", sizeof(CThostFtdcInputExecOrderField), 20, 232, 320},
        {"RtnForQuoteRsp", sizeof(CThostFtdcForQuoteRspField), 12, 0, 100},
        {"RspParkedOrderInsert", sizeof(CThostFtdcParkedOrderField), 24, 400, 488},
        {"RspParkedOrderAction", sizeof(CThostFtdcParkedOrderActionField), 24, 328, 416},
        {"RspRemoveParkedOrder", sizeof(CThostFtdcRemoveParkedOrderField), 17, 72, 160},
        {"RspRemoveParkedOrderAction", sizeof(CThostFtdcRemoveParkedOrderActionField), 17, 72, 160},
        {"RspQryInvestor", sizeof(CThostFtdcInvestorField), 20, 416, 504},
        {"RspQryTradingCode", sizeof(CThostFtdcTradingCodeField), 20, 96, 184},
        {"RspQryExchange", sizeof(CThostFtdcExchangeField), 17, 88, 176},
        {"RspQrySettlementInfo", sizeof(CThostFtdcSettlementInfoField), 20, 584, 672},
        {"RspQryNotice", sizeof(CThostFtdcNoticeField), 17, 532, 620},
        {"RspQryTransferSerial", sizeof(CThostFtdcTransferSerialField), 24, 440, 528},
        {"RtnInstrumentStatus", sizeof(CThostFtdcInstrumentStatusField), 20, 0, 120},
        {"RtnTradingNotice", sizeof(CThostFtdcTradingNoticeInfoField), 12, 0, 572},
        {"RspQryContractBank", sizeof(CThostFtdcContractBankField), 17, 140, 228},
        {"RspQryAccountregister", sizeof(CThostFtdcAccountregisterField), 20, 428, 516},
        {"RspQryExchangeRate", sizeof(CThostFtdcExchangeRateField), 24, 64, 152},
        {"RspFromBankToFutureByFuture", sizeof(CThostFtdcReqTransferField), 24, 888, 976},
        {"RspQueryBankAccountMoneyByFuture", sizeof(CThostFtdcReqQueryAccountField), 20, 708, 796},
        {"RtnFromBankToFutureByFuture", sizeof(CThostFtdcRspTransferField), 24, 976, 1064},
        {"RtnQueryBankAccountMoneyByFuture", sizeof(CThostFtdcNotifyQueryAccountField), 24, 816, 904},
        {"ErrRtnForQuoteInsert", sizeof(CThostFtdcInputForQuoteField), 12, 160, 248},
    };
    for (const auto& s : slots) {
        // The checks below do not name the package, so the trace adds the slot's name to the
        // message of a failing one.
        SCOPED_TRACE(s.name);
        if (s.rspInfoAt != 0) {
            EXPECT_LE(s.recordAt + s.recordSize, s.rspInfoAt);
            // The gap is computed in size_t. A record that overruns its slot makes the subtraction
            // wrap to a huge value, so this check fails together with the one above it and cannot
            // pass by mistake.
            EXPECT_LT(s.rspInfoAt - (s.recordAt + s.recordSize), 4u) << "response information starts at the next multiple of 4";
            EXPECT_EQ(s.rspInfoAt % 4, 0u);
            // With 88 bytes of response information, RspUserLogin ends at 184 + 88 = 272, which is
            // its package size.
            EXPECT_EQ(s.rspInfoAt + sizeof(CThostFtdcRspInfoField), s.packageSize);
        } else {
            // Without response information the record must close the package exactly, with no
            // padding allowed. RtnForQuoteRsp leaves 100 - 12 = 88 bytes for its record.
            EXPECT_EQ(s.recordAt + s.recordSize, s.packageSize);
        }
    }
}

TEST(CtpLayout, FieldsReadByTheSystemSitWhereThePackagesExpectThem) {
    // Byte offsets inside packages that readers use without the structures.
    EXPECT_EQ(28 + offsetof(CThostFtdcRspUserLoginField, TradingDay), 28u);
    // The package offset is the record's start plus the member's offset, so FrontID has to sit 116
    // - 28 = 88 bytes into the login record. The same sum puts ContingentCondition at 148 - 24 =
    // 124 in the order record.
    EXPECT_EQ(28 + offsetof(CThostFtdcRspUserLoginField, FrontID), 116u);
    EXPECT_EQ(24 + offsetof(CThostFtdcInputOrderField, ContingentCondition), 148u);
    EXPECT_EQ(offsetof(CThostFtdcOrderField, OrderStatus), 318u);
    EXPECT_EQ(offsetof(CThostFtdcTradeField, Price), 192u);
    // A distance of 152 bytes is four price levels of 32 bytes plus 24 bytes into the fifth. That
    // fits levels of price, volume, price, volume whose four-byte volumes are padded to eight; a
    // packed layout would give less.
    EXPECT_EQ(offsetof(CThostFtdcDepthMarketDataField, AskVolume5) -
                  offsetof(CThostFtdcDepthMarketDataField, BidPrice1),
              152u);
    // Thirteen doubles from start to start leave room for twelve between these two members, so one
    // added, removed or changed in width there breaks the check.
    EXPECT_EQ(offsetof(CThostFtdcTradingAccountField, SpecProductExchangeMargin) -
                  offsetof(CThostFtdcTradingAccountField, PreFundMortgageIn),
              13 * sizeof(double));
}

// The tests build their requests with empty braces and then set only some members, so the rest
// must come out as zero. The checks take a double, an int and a text; for a text, only the first
// byte matters to EXPECT_STREQ.
TEST(CtpLayout, ValueInitialisedFieldsAreZero) {
    CThostFtdcOrderField order{};
    EXPECT_EQ(order.LimitPrice, 0.0);
    EXPECT_EQ(order.FrontID, 0);
    EXPECT_STREQ(order.MacAddress, "");
    CThostFtdcDepthMarketDataField quote{};
    EXPECT_EQ(quote.AveragePrice, 0.0);
    EXPECT_EQ(quote.AskVolume5, 0);
    EXPECT_STREQ(quote.ActionDay, "");
    CThostFtdcRspInfoField info{};
    EXPECT_EQ(info.ErrorID, 0);
    EXPECT_STREQ(info.ErrorMsg, "");
}

// Longest texts the system writes into each slot; each must keep its zero.
template <size_t N>
size_t Room(const char (&)[N]) { return N - 1; }

// Room takes N from the array type, so the numbers follow the declared slots: a char[13] gives 12
// once the terminating zero is left out. Passing a pointer would not compile.
TEST(CtpLayout, SlotsHoldTheLongestTextsWritten) {
    CThostFtdcReqUserLoginField login{};
    CThostFtdcReqAuthenticateField auth{};
    CThostFtdcInputOrderField input{};
    CThostFtdcInstrumentField inst{};
    CThostFtdcTradingNoticeInfoField notice{};
    struct Case {
        const char* what;
        size_t room;
        size_t longest;
    } cases[] = {
        {"login BrokerID", Room(login.BrokerID), 10},
        {"login UserID", Room(login.UserID), 15},
        {"login Password", Room(login.Password), 40},
        {"login OneTimePassword", Room(login.OneTimePassword), 40},
        {"login UserProductInfo", Room(login.UserProductInfo), std::string("qm01202902").size()},
        {"auth AuthCode", Room(auth.AuthCode), 16},
        {"auth AppID", Room(auth.AppID), 32},
        {"order OrderRef %12d", Room(input.OrderRef), 12},
        {"order InstrumentID", Room(input.InstrumentID), 30},
        {"instrument name", Room(inst.InstrumentName), 20},
        {"notice FieldContent", Room(notice.FieldContent), 500},
    };
    for (const auto& c : cases) {
        // The check asks for equality, not just enough room, so a slot that became wider than the
        // listed length fails too.
        EXPECT_EQ(c.room, c.longest) << c.what;
    }

    // The format pads 18 with ten leading spaces to twelve characters. With the terminator that
    // fills the reference slot to its last byte, and the checks below would show a zero lost or
    // written past the end.
    std::snprintf(input.OrderRef, sizeof(input.OrderRef), "%12d", 18);
    EXPECT_EQ(std::strlen(input.OrderRef), 12u);
    EXPECT_EQ(input.OrderRef[12], '\0');
    EXPECT_EQ(input.UserID[0], '\0') << "the reference must not run into UserID";
}

// A callback object that overrides nothing takes every callback, null
// arguments included, without effect.
TEST(CtpLayout, CallbackDefaultsIgnoreNullArguments) {
    // Both callback classes are created directly, so this stops compiling if a callback becomes
    // pure virtual. The calls go through pointers, as the library makes them.
    CThostFtdcTraderSpi trader;
    CThostFtdcTraderSpi* t = &trader;
    t->OnFrontConnected();
    t->OnFrontDisconnected(0x1001);
    t->OnRspUserLogin(nullptr, nullptr, 0, true);
    t->OnRtnOrder(nullptr);
    t->OnErrRtnOrderInsert(nullptr, nullptr);
    t->OnRtnRepealFromBankToFutureByBank(nullptr);
    CThostFtdcMdSpi md;
    CThostFtdcMdSpi* m = &md;
    m->OnRtnDepthMarketData(nullptr);
    m->OnRspSubMarketData(nullptr, nullptr, 1, true);
    // There is nothing to compare: a default that read through its null argument would crash
    // before this point.
    SUCCEED();
}

}  // namespace
