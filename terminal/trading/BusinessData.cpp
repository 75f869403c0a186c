/*
 * Describes the business packages in a table indexed by id, and builds and publishes them. A
 * package starts in one of the Init functions, which zero it and write its head; the caller then
 * fills in what the builder left zero, and PublishPackage appends it to a cache and wakes the
 * reader. The head written at the start matters to the end of that path, because publishing takes
 * both the id and the byte count from it. The lookups only read the constant table and keep no
 * state.
 */
#include "terminal/trading/BusinessData.h"

#include <cstring>

#include "terminal/trading/PackageArrival.h"
#include "terminal/util/PackageCache.h"

// "查询无记录" in GBK.
const char kNoRecordErrorMsg[] = "\xB2\xE9\xD1\xAF\xCE\xDE\xBC\xC7\xC2\xBC";

namespace {

// Rows must stay in id order without gaps, since lookups use the id as the index and never compare
// the BID column. Offsets follow from record length and alignment. Row 2: the record at 17 plus
// 109 bytes ends at 126, the response info starts at the next multiple of 4, 128, and 88 more
// bytes make 216. Row 22: 24 + 592 = 616, + 88 = 704 for the filter text, + 32 = 736. A changed
// record needs its row and the matching size checks in the header changed together.
const BusinessPackageInfo kPackages[BID_MAX] = {
    {0, "BID_RspUserLogin", 272, PackageForm::Special, 28, 156, 184, false, false, 0},
    {1, "BID_RspUserLogout", 136, PackageForm::Special, 21, 27, 48, false, false, 0},
    {2, "BID_RspUserPasswordUpdate", 216, PackageForm::Response, 17, 109, 128, false, false, 0},
    {3, "BID_RspTradingAccountPasswordUpdate", 216, PackageForm::Response, 17, 110, 128, false, false, 0},
    {4, "BID_RspOrderInsert", 384, PackageForm::Response, 24, 272, 296, false, false, 0},
    {5, "BID_ErrRtnOrderInsert", 384, PackageForm::Response, 24, 272, 296, false, true, 0},
    {6, "BID_RspOrderAction", 320, PackageForm::Response, 24, 208, 232, false, false, 0},
    {7, "BID_ErrRtnOrderAction", 512, PackageForm::ErrNotify, 16, 408, 424, false, false, 0},
    {8, "BID_RtnOrder", 936, PackageForm::Notify, 16, 920, 0, false, false, 0},
    {9, "BID_RtnTrade", 416, PackageForm::Notify, 16, 400, 0, false, false, 0},
    {10, "BID_RtnDepthMarketData", 696, PackageForm::Notify, 16, 672, 0, false, false, 688},
    {11, "BID_RspQryDepthMarketData", 784, PackageForm::Response, 24, 672, 696, false, false, 0},
    {12, "BID_RspParkedOrderInsert", 488, PackageForm::Response, 24, 376, 400, false, false, 0},
    {13, "BID_RspParkedOrderAction", 416, PackageForm::Response, 24, 304, 328, false, false, 0},
    {14, "BID_RspRemoveParkedOrder", 160, PackageForm::Response, 17, 54, 72, false, false, 0},
    {15, "BID_RspRemoveParkedOrderAction", 160, PackageForm::Response, 17, 54, 72, false, false, 0},
    {16, "BID_RspQryParkedOrder", 488, PackageForm::Response, 24, 376, 400, true, false, 0},
    {17, "BID_RspQryParkedOrderAction", 416, PackageForm::Response, 24, 304, 328, true, false, 0},
    {18, "BID_RspQueryMaxOrderVolume", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
    {19, "BID_RspSettlementInfoConfirm", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
    {20, "BID_RspQryOrder", 1032, PackageForm::Response, 24, 920, 944, true, false, 0},
    {21, "BID_RspQryTrade", 512, PackageForm::Response, 24, 400, 424, true, false, 0},
    {22, "BID_RspQryInvestorPosition", 736, PackageForm::Response, 24, 592, 616, true, false, 704},
    {23, "BID_RspQryTradingAccount", 888, PackageForm::Response, 24, 776, 800, false, false, 0},
    {24, "BID_RspQryInvestor", 504, PackageForm::Response, 20, 396, 416, true, false, 0},
    {25, "BID_RspQryTradingCode", 184, PackageForm::Response, 20, 76, 96, false, false, 0},
    {26, "BID_RspQryInstrumentMarginRate", 256, PackageForm::Response, 24, 144, 168, true, false, 0},
    {27, "BID_RspQryInstrumentCommissionRate", 232, PackageForm::Response, 24, 120, 144, true, false, 0},
    {28, "BID_RspQryOptionInstrTradeCost", 256, PackageForm::Response, 24, 144, 168, true, false, 0},
    {29, "BID_RspQryExchange", 176, PackageForm::Response, 17, 71, 88, false, false, 0},
    {30, "BID_RspQryProduct", 280, PackageForm::Response, 24, 168, 192, false, false, 0},
    {31, "BID_RspQryInstrument", 568, PackageForm::Response, 24, 456, 480, false, false, 0},
    {32, "BID_RspQrySettlementInfo", 672, PackageForm::Response, 20, 564, 584, true, false, 0},
    {33, "BID_RspQryTransferBank", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
    {34, "BID_RspQryInvestorPositionDetail", 576, PackageForm::Response, 24, 432, 456, true, false, 544},
    {35, "BID_RspQryNotice", 620, PackageForm::Response, 17, 514, 532, true, false, 0},
    {36, "BID_RspQrySettlementInfoConfirm", 176, PackageForm::Response, 20, 68, 88, true, false, 0},
    {37, "BID_RspQryInvestorPositionCombDetail", 400, PackageForm::Response, 24, 256, 280, true, false, 368},
    {38, "BID_RtnInstrumentStatus", 120, PackageForm::Response, 20, 100, 0, false, true, 0},
    {39, "BID_RtnTradingNotice", 572, PackageForm::Notify, 12, 560, 0, false, false, 0},
    {40, "BID_RspQryContractBank", 228, PackageForm::Response, 17, 121, 140, false, false, 0},
    {41, "BID_RspQryTradingNotice", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
    {42, "BID_RspQryBrokerTradingParams", 140, PackageForm::Response, 17, 32, 52, false, false, 0},
    {43, "BID_RspQryBrokerTradingAlgos", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
    {44, "BID_RspFromBankToFutureByFuture", 976, PackageForm::Response, 24, 864, 888, true, false, 0},
    {45, "BID_RspFromFutureToBankByFuture", 976, PackageForm::Response, 24, 864, 888, true, false, 0},
    {46, "BID_RspQueryBankAccountMoneyByFuture", 796, PackageForm::Response, 20, 688, 708, true, false, 0},
    {47, "BID_RspQryTransferSerial", 528, PackageForm::Response, 24, 416, 440, true, false, 0},
    {48, "BID_RspQryAccountregister", 516, PackageForm::Response, 20, 408, 428, true, false, 0},
    {49, "BID_RtnFromBankToFutureByFuture", 1064, PackageForm::Response, 24, 952, 976, false, true, 0},
    {50, "BID_RtnFromFutureToBankByFuture", 1064, PackageForm::Response, 24, 952, 976, false, true, 0},
    {51, "BID_RtnQueryBankAccountMoneyByFuture", 904, PackageForm::Response, 24, 792, 816, false, true, 0},
    {52, "BID_RspQryExchangeRate", 152, PackageForm::Response, 24, 40, 64, true, false, 0},
    {53, "BID_RspForQuoteInsert", 252, PackageForm::Response, 17, 147, 164, true, false, 0},
    {54, "BID_RspExecOrderInsert", 320, PackageForm::Response, 20, 212, 232, true, false, 0},
    {55, "BID_RspExecOrderAction", 244, PackageForm::Response, 20, 136, 156, true, false, 0},
    {56, "BID_RspQryExecOrder", 656, PackageForm::Response, 20, 548, 568, true, false, 0},
    {57, "BID_ErrRtnForQuoteInsert", 248, PackageForm::ErrNotify, 12, 147, 160, true, false, 0},
    {58, "BID_ErrRtnExecOrderInsert", 312, PackageForm::ErrNotify, 12, 212, 224, true, false, 0},
    {59, "BID_ErrRtnExecOrderAction", 432, PackageForm::ErrNotify, 12, 332, 344, true, false, 0},
    {60, "BID_RtnExecOrder", 560, PackageForm::Notify, 12, 548, 0, false, false, 0},
    {61, "BID_RspSubForQuoteRsp", 132, PackageForm::Special, 12, 32, 44, false, false, 0},
    {62, "BID_RspUnSubForQuoteRsp", 132, PackageForm::Special, 12, 32, 44, false, false, 0},
    {63, "BID_RtnForQuoteRsp", 100, PackageForm::Notify, 12, 88, 0, false, false, 0},
    {64, "BID_FrontDisconnected", 20, PackageForm::Special, 0, 0, 0, false, false, 0},
    {65, "BID_FrontConnected", 16, PackageForm::Special, 0, 0, 0, false, false, 0},
    {66, "BID_QryStart", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
    {67, "BID_ConnectivityStatus", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
    {68, "BID_AlertMessage", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
    {69, "BID_ExchangeRate", 0, PackageForm::Reserved, 0, 0, 0, false, false, 0},
};

}  // namespace

const BusinessPackageInfo* GetBusinessPackageInfo(int32_t bid) {
    if (bid < 0 || bid >= BID_MAX) return nullptr;
    // The pointer refers to static storage, so it stays valid for the whole run and the caller
    // must not free it.
    return &kPackages[bid];
}

// A result of 0 does not tell a reserved id from one outside the table; use GetBusinessPackageInfo
// where that matters, as it returns null only for the latter.
int32_t GetBusinessPackageSize(int32_t bid) {
    const BusinessPackageInfo* info = GetBusinessPackageInfo(bid);
    return info ? info->Size : 0;
}

// Always returns a static string, never null, so the result can go straight into a log line.
// Reserved ids still give their name: 66 yields "BID_QryStart", while 60 yields "unknown" although
// its row holds a name.
const char* GetBIDName(int32_t bid) {
    // 53 to 63 have names in code but no name text.
    if (bid < 0 || bid >= BID_MAX || (bid >= BID_RspForQuoteInsert && bid <= BID_RtnForQuoteRsp))
        return "unknown";
    return kPackages[bid].Name;
}

// The buffer must hold at least `size` bytes, and `size` must cover the 12-byte head. A negative
// size would turn into a huge count in the cast.
void InitBusinessHead(void* package, int32_t bid, int32_t size) {
    // Clearing comes first because it covers the head too. It also wipes padding, so no stale
    // memory is published with the package, and it leaves AccountIndex at 0.
    std::memset(package, 0, static_cast<size_t>(size));
    auto* head = static_cast<BusinessHead*>(package);
    head->BID = bid;
    head->Size = size;
}

void CopyRspInfo(CThostFtdcRspInfoField& dst, const CThostFtdcRspInfoField* src) {
    // The slot is cleared explicitly because the target may hold an earlier answer; without this
    // an old ErrorID would survive into a package that has no response info.
    if (src)
        dst = *src;
    else
        std::memset(&dst, 0, sizeof dst);
}

void InitRspUserLoginPackage(Package_RspUserLogin& pkg, bool bTrader, int32_t requestId, bool bIsLast,
                             uint32_t tickCount, const CThostFtdcRspUserLoginField* login,
                             const CThostFtdcRspInfoField* rspInfo) {
    // Must precede the field writes below, which it would otherwise erase.
    InitBusinessHead(&pkg, BID_RspUserLogin, sizeof pkg);
    pkg.bTrader = bTrader ? 1 : 0;
    pkg.RequestID = requestId;
    pkg.bIsLast = bIsLast ? 1 : 0;
    pkg.CurTickCount = tickCount;
    // With no login record the field keeps the zeroes from InitBusinessHead, so its texts read as
    // empty.
    if (login) pkg.UserLogin = *login;
    CopyRspInfo(pkg.RspInfo, rspInfo);
}

namespace {
// Common start of the packages that carry RequestID and bIsLast. A template is used because these
// package types share member names but no base class; sizeof then gives each type's own size.
template <class P>
void InitLastAnswer(P& pkg, int32_t bid) {
    InitBusinessHead(&pkg, bid, sizeof pkg);
    pkg.RequestID = 0;
    // Marks the package as the complete answer, so a reader does not wait for further parts under
    // the same request.
    pkg.bIsLast = 1;
}
}  // namespace

// The order builders leave Record and RspInfo zeroed; fill them after the call, since calling
// again clears everything.
void InitRspOrderInsertPackage(Package_RspOrderInsert& pkg) { InitLastAnswer(pkg, BID_RspOrderInsert); }
// Uses the same package type as the order insert response, so only the BID in the head, 5 instead
// of 4, tells the two apart.
void InitErrRtnOrderInsertPackage(Package_RspOrderInsert& pkg) { InitLastAnswer(pkg, BID_ErrRtnOrderInsert); }
void InitRspOrderActionPackage(Package_RspOrderAction& pkg) { InitLastAnswer(pkg, BID_RspOrderAction); }
void InitRtnInstrumentStatusPackage(Package_RtnInstrumentStatus& pkg) {
    // Works although this type has no response info, because the template touches only the head,
    // RequestID and bIsLast.
    InitLastAnswer(pkg, BID_RtnInstrumentStatus);
}
void InitErrRtnOrderActionPackage(Package_ErrRtnOrderAction& pkg) {
    // Calls InitBusinessHead directly because the error notification form has no RequestID or
    // bIsLast, so InitLastAnswer would not compile for it.
    InitBusinessHead(&pkg, BID_ErrRtnOrderAction, sizeof pkg);
}

bool PublishPackage(CPackageCache* cache, const void* package) {
    // Null offsets mean the caller does not want the positions.
    return PublishPackage(cache, package, nullptr, nullptr);
}

// The package must begin with a filled BusinessHead, as nothing here checks its id or size against
// the table.
bool PublishPackage(CPackageCache* cache, const void* package, int32_t* startOff, int32_t* newSetOff) {
    if (!cache || !package) return false;
    const auto* head = static_cast<const BusinessHead*>(package);
    // Size from the head decides how many bytes are appended, so it must not exceed the real
    // buffer; an order insert package gives 384.
    if (!cache->AddPackage(head->BID, 0, 0, 0, head->Size, package, startOff, newSetOff)) return false;
    // Notifies only after the append succeeded, so the woken reader finds the package already in
    // the cache; a refused package wakes nobody.
    PackageArrival::Notify(cache);
    return true;
}
