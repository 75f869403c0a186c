#include "terminal/trading/BusinessData.h"
#include "terminal/trading/RecordPackages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "terminal/util/PackageCache.h"

namespace {

// A record of the given length and alignment: where the package places it and its response
// info follows from these two only.
template <size_t N, size_t A>
struct alignas(A) Blob {
    // N has to be a multiple of A, as it is in every row of kRows. Otherwise sizeof would round
    // up, for example from 110 to 112 at alignment 4, and the computed layout would no longer
    // describe a record of N bytes.
    char b[N];
};

struct Layout {
    // An offset of 0 means that the package has no such part. That can't clash with a real offset,
    // because the head occupies the start of the package.
    int32_t size, recordOffset, rspInfoOffset, extraOffset;
};

// Taking the package template as a parameter lets one function serve both the response and the
// error-return form, which name their members alike but place the record differently: for an
// 8-aligned record, at 24 and 16.
template <template <class> class P, size_t N, size_t A>
Layout RspLayout() {
    using T = P<Blob<N, A>>;
    return {int32_t(sizeof(T)), int32_t(offsetof(T, Record)), int32_t(offsetof(T, RspInfo)), 0};
}
template <size_t N, size_t A>
Layout FilterLayout() {
    using T = BusinessRspFilterPackage<Blob<N, A>>;
    // The query filter follows the response info. For a 592-byte record aligned to 8 that is 24 +
    // 592 + 88 = 704, the value the special-forms test expects for investor positions.
    return {int32_t(sizeof(T)), int32_t(offsetof(T, Record)), int32_t(offsetof(T, RspInfo)),
            int32_t(offsetof(T, QryFilter))};
}
template <size_t N, size_t A>
Layout NoInfoLayout() {
    using T = BusinessRspNoInfoPackage<Blob<N, A>>;
    return {int32_t(sizeof(T)), int32_t(offsetof(T, Record)), 0, 0};
}
template <size_t N, size_t A>
Layout RtnLayout() {
    using T = BusinessRtnPackage<Blob<N, A>>;
    return {int32_t(sizeof(T)), int32_t(offsetof(T, Record)), 0, 0};
}
template <size_t N, size_t A>
Layout QuotLayout() {
    using T = BusinessQuotPackage<Blob<N, A>>;
    // Here the extra offset is that of HasOpenDetail, not of a filter, so its meaning depends on
    // the package form.
    return {int32_t(sizeof(T)), int32_t(offsetof(T, Record)), 0, int32_t(offsetof(T, HasOpenDetail))};
}
template <class T>
Layout Special(int32_t recordOffset, int32_t rspInfoOffset) {
    // These structs name their record members differently, so the caller passes the offsets and
    // only the size is derived here.
    return {int32_t(sizeof(T)), recordOffset, rspInfoOffset, 0};
}

// Each business id's package built from its record's length and alignment (or its own
// struct for the special forms). Reserved ids have no package.
struct Row {
    int32_t bid;
    Layout layout;
};

// An id without a row is expected to be reserved, so giving one a package means adding its row
// here and taking it out of the reserved list in the first test. Example: id 4 has a 272-byte
// record aligned to 8, which starts at 24 and ends at 296, and 88 bytes of response info bring the
// size to 384.
const Row kRows[] = {
    {0, Special<Package_RspUserLogin>(offsetof(Package_RspUserLogin, UserLogin), offsetof(Package_RspUserLogin, RspInfo))},
    {1, Special<Package_RspUserLogout>(offsetof(Package_RspUserLogout, UserLogout), offsetof(Package_RspUserLogout, RspInfo))},
    {2, RspLayout<BusinessRspPackage, 109, 1>()},
    {3, RspLayout<BusinessRspPackage, 110, 1>()},
    {4, RspLayout<BusinessRspPackage, 272, 8>()},
    {5, RspLayout<BusinessRspPackage, 272, 8>()},
    {6, RspLayout<BusinessRspPackage, 208, 8>()},
    {7, RspLayout<BusinessErrRtnPackage, 408, 8>()},
    {8, RtnLayout<920, 8>()},
    {9, RtnLayout<400, 8>()},
    {10, QuotLayout<672, 8>()},
    {11, RspLayout<BusinessRspPackage, 672, 8>()},
    {12, RspLayout<BusinessRspPackage, 376, 8>()},
    {13, RspLayout<BusinessRspPackage, 304, 8>()},
    {14, RspLayout<BusinessRspPackage, 54, 1>()},
    {15, RspLayout<BusinessRspPackage, 54, 1>()},
    {16, RspLayout<BusinessRspPackage, 376, 8>()},
    {17, RspLayout<BusinessRspPackage, 304, 8>()},
    {20, RspLayout<BusinessRspPackage, 920, 8>()},
    {21, RspLayout<BusinessRspPackage, 400, 8>()},
    {22, FilterLayout<592, 8>()},
    {23, RspLayout<BusinessRspPackage, 776, 8>()},
    {24, RspLayout<BusinessRspPackage, 396, 4>()},
    {25, RspLayout<BusinessRspPackage, 76, 4>()},
    {26, RspLayout<BusinessRspPackage, 144, 8>()},
    {27, RspLayout<BusinessRspPackage, 120, 8>()},
    {28, RspLayout<BusinessRspPackage, 144, 8>()},
    {29, RspLayout<BusinessRspPackage, 71, 1>()},
    {30, RspLayout<BusinessRspPackage, 168, 8>()},
    {31, RspLayout<BusinessRspPackage, 456, 8>()},
    {32, RspLayout<BusinessRspPackage, 564, 4>()},
    {34, FilterLayout<432, 8>()},
    {35, RspLayout<BusinessRspPackage, 514, 1>()},
    {36, RspLayout<BusinessRspPackage, 68, 4>()},
    {37, FilterLayout<256, 8>()},
    {38, NoInfoLayout<100, 4>()},
    {39, RtnLayout<560, 4>()},
    {40, RspLayout<BusinessRspPackage, 121, 1>()},
    {42, RspLayout<BusinessRspPackage, 32, 1>()},
    {44, RspLayout<BusinessRspPackage, 864, 8>()},
    {45, RspLayout<BusinessRspPackage, 864, 8>()},
    {46, RspLayout<BusinessRspPackage, 688, 4>()},
    {47, RspLayout<BusinessRspPackage, 416, 8>()},
    {48, RspLayout<BusinessRspPackage, 408, 4>()},
    {49, RspLayout<BusinessRspPackage, 952, 8>()},
    {50, RspLayout<BusinessRspPackage, 952, 8>()},
    {51, RspLayout<BusinessRspPackage, 792, 8>()},
    {52, RspLayout<BusinessRspPackage, 40, 8>()},
    {53, RspLayout<BusinessRspPackage, 147, 1>()},
    {54, RspLayout<BusinessRspPackage, 212, 4>()},
    {55, RspLayout<BusinessRspPackage, 136, 4>()},
    {56, RspLayout<BusinessRspPackage, 548, 4>()},
    {57, RspLayout<BusinessErrRtnPackage, 147, 1>()},
    {58, RspLayout<BusinessErrRtnPackage, 212, 4>()},
    {59, RspLayout<BusinessErrRtnPackage, 332, 4>()},
    {60, RtnLayout<548, 4>()},
    {61, Special<Package_ForQuoteSubscription>(offsetof(Package_ForQuoteSubscription, InstrumentID), offsetof(Package_ForQuoteSubscription, RspInfo))},
    {62, Special<Package_ForQuoteSubscription>(offsetof(Package_ForQuoteSubscription, InstrumentID), offsetof(Package_ForQuoteSubscription, RspInfo))},
    {63, RtnLayout<88, 1>()},
    {64, Special<Package_FrontDisconnected>(0, 0)},
    {65, Special<Package_FrontConnected>(0, 0)},
};

TEST(BusinessPackages, EveryIdMatchesItsLayout) {
    std::set<int32_t> seen;
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.bid);
        const BusinessPackageInfo* info = GetBusinessPackageInfo(r.bid);
        // Has to be an ASSERT, since the lines below dereference the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->BID, r.bid);
        EXPECT_EQ(info->Size, r.layout.size);
        EXPECT_EQ(info->RecordOffset, r.layout.recordOffset);
        EXPECT_EQ(info->RspInfoOffset, r.layout.rspInfoOffset);
        EXPECT_EQ(info->ExtraOffset, r.layout.extraOffset);
        EXPECT_NE(info->Form, PackageForm::Reserved);
        EXPECT_LE(info->Size, kMaxBusinessPackageSize);
        // The record ends before the response info, or before the end of the package.
        const int32_t end = info->RspInfoOffset ? info->RspInfoOffset : info->Size;
        // Not an equality, because padding may follow the record. For id 3 the 110 bytes start at
        // 17 and end at 127, while the response info starts at 128.
        EXPECT_LE(info->RecordOffset + info->RecordLen, end);
        // The response info begins with an int and needs 4-byte alignment; packages without one
        // have offset 0 and pass as well.
        EXPECT_EQ(info->RspInfoOffset % 4, 0);
        seen.insert(r.bid);
    }
    // Every other id below 70 is reserved: a name, no package.
    for (int32_t bid = 0; bid < BID_MAX; ++bid) {
        if (seen.count(bid)) continue;
        SCOPED_TRACE(bid);
        const BusinessPackageInfo* info = GetBusinessPackageInfo(bid);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Form, PackageForm::Reserved);
        EXPECT_EQ(info->Size, 0);
        EXPECT_EQ(GetBusinessPackageSize(bid), 0);
    }
    // Compares only the counts, 9 and 70 - 61; the loop above has already checked each remaining
    // id. The list spells out which ids are meant.
    EXPECT_EQ(std::set<int32_t>({18, 19, 33, 41, 43, 66, 67, 68, 69}).size(), BID_MAX - seen.size());
    // Ids outside the table give null, unlike reserved ids, which have an entry of size 0.
    EXPECT_EQ(GetBusinessPackageInfo(70), nullptr);
    EXPECT_EQ(GetBusinessPackageInfo(-1), nullptr);
}

TEST(BusinessPackages, SpecialFormsAndFixedHeads) {
    // Response forms that always carry RequestID -1 and bIsLast 1.
    std::set<int32_t> fixed;
    std::set<int32_t> special;
    for (int32_t bid = 0; bid < BID_MAX; ++bid) {
        if (GetBusinessPackageInfo(bid)->FixedHead) fixed.insert(bid);
        if (GetBusinessPackageInfo(bid)->Form == PackageForm::Special) special.insert(bid);
    }
    // Comparing whole sets catches both an id that loses the property and one that wrongly gains
    // it.
    EXPECT_EQ(fixed, (std::set<int32_t>{5, 38, 49, 50, 51}));
    EXPECT_EQ(special, (std::set<int32_t>{0, 1, 61, 62, 64, 65}));
    EXPECT_EQ(GetBusinessPackageInfo(BID_RspQryInvestorPosition)->ExtraOffset, 704);
    EXPECT_EQ(GetBusinessPackageInfo(BID_RspQryInvestorPositionDetail)->ExtraOffset, 544);
    EXPECT_EQ(GetBusinessPackageInfo(BID_RspQryInvestorPositionCombDetail)->ExtraOffset, 368);
    // Notifications have no request id or last flag, so an 8-aligned record starts at 16 and the
    // extra field at 16 + 672 = 688.
    EXPECT_EQ(GetBusinessPackageInfo(BID_RtnDepthMarketData)->ExtraOffset, 688);
}

TEST(BusinessPackages, Names) {
    struct Case {
        int32_t id;
        const char* name;
    } cases[] = {{0, "BID_RspUserLogin"},        {8, "BID_RtnOrder"},
                 {9, "BID_RtnTrade"},            {18, "BID_RspQueryMaxOrderVolume"},
                 {31, "BID_RspQryInstrument"},   {52, "BID_RspQryExchangeRate"},
                 {53, "unknown"},                {57, "unknown"},
                 {63, "unknown"},                {64, "BID_FrontDisconnected"},
                 {65, "BID_FrontConnected"},     {69, "BID_ExchangeRate"},
                 {70, "unknown"},                {-1, "unknown"}};
    // A name and a package are independent: 18 is reserved yet named, while 53, 57 and 63 have
    // packages but yield "unknown".
    for (const auto& c : cases) EXPECT_STREQ(GetBIDName(c.id), c.name) << c.id;
}

TEST(BusinessPackages, Initialisers) {
    CThostFtdcRspUserLoginField login{};
    std::strcpy(login.TradingDay, "20240102");
    login.FrontID = 3;
    Package_RspUserLogin pkg;
    // The marker makes any byte the initialiser skips visible, padding included.
    std::memset(&pkg, 0xCC, sizeof pkg);
    InitRspUserLoginPackage(pkg, true, 7, true, 123456u, &login, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&pkg);
    EXPECT_EQ(pkg.Head.BID, 0);
    EXPECT_EQ(pkg.Head.AccountIndex, 0);
    EXPECT_EQ(pkg.Head.Size, 272);
    // Byte 12 directly follows the 12-byte head and holds a one-byte flag. Byte 13, checked below,
    // is padding before RequestID.
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(pkg.RequestID, 7);
    EXPECT_EQ(pkg.CurTickCount, 123456u);
    EXPECT_STREQ(pkg.UserLogin.TradingDay, "20240102");
    EXPECT_EQ(pkg.UserLogin.FrontID, 3);
    // No response info: 88 zero bytes; padding is zero too.
    for (int i = 184; i < 272; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[13], 0);

    struct Case {
        int32_t bid;
        // Captureless lambdas convert to plain function pointers, so initialisers taking different
        // package types fit into one table. Ids 4 and 5 even share a struct and differ in the id
        // written to the head.
        void (*init)(void*);
        int32_t size;
        bool lastAnswer;
    } cases[] = {
        {4, [](void* p) { InitRspOrderInsertPackage(*static_cast<Package_RspOrderInsert*>(p)); }, 384, true},
        {5, [](void* p) { InitErrRtnOrderInsertPackage(*static_cast<Package_RspOrderInsert*>(p)); }, 384, true},
        {6, [](void* p) { InitRspOrderActionPackage(*static_cast<Package_RspOrderAction*>(p)); }, 320, true},
        {7, [](void* p) { InitErrRtnOrderActionPackage(*static_cast<Package_ErrRtnOrderAction*>(p)); }, 512, false},
        {38, [](void* p) { InitRtnInstrumentStatusPackage(*static_cast<Package_RtnInstrumentStatus*>(p)); }, 120, true},
        // Notifications: an all-zero record, not the record's reset form.
        {8, [](void* p) { InitRtnOrderPackage(*static_cast<Package_RtnOrder*>(p)); }, 936, false},
        {9, [](void* p) { InitRtnTradePackage(*static_cast<Package_RtnTrade*>(p)); }, 416, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bid);
        // Larger than the biggest package listed, 936 bytes, so the byte just past each one can be
        // checked. The alignment is needed because the buffer is cast to structs with 8-aligned
        // records.
        alignas(8) uint8_t buf[1200];
        std::memset(buf, 0xCC, sizeof buf);
        c.init(buf);
        const auto* head = reinterpret_cast<const BusinessHead*>(buf);
        EXPECT_EQ(head->BID, c.bid);
        EXPECT_EQ(head->Size, c.size);
        EXPECT_EQ(GetBusinessPackageSize(c.bid), c.size);
        int32_t requestId;
        std::memcpy(&requestId, buf + 12, 4);
        EXPECT_EQ(requestId, 0);
        // Byte 16 is the last-answer flag in the response forms, but the first byte of the record
        // in ids 7, 8 and 9, where it must be 0 like the rest.
        EXPECT_EQ(buf[16], c.lastAnswer ? 1 : 0);
        for (int i = 17; i < c.size; ++i) ASSERT_EQ(buf[i], 0) << i;
        EXPECT_EQ(buf[c.size], 0xCC);  // nothing written past the package
    }
}

TEST(BusinessPackages, PublishAppendsWithBidAndSize) {
    CPackageCache cache(4096, 1);
    Package_FrontDisconnected pkg;
    InitBusinessHead(&pkg, BID_FrontDisconnected, sizeof pkg);
    pkg.nReason = 0x1001;
    ASSERT_TRUE(PublishPackage(&cache, &pkg));
    PackageHead head;
    alignas(8) char data[64];
    ASSERT_TRUE(cache.PeekPackage(&head, data, sizeof data));
    EXPECT_EQ(head.CMDID, BID_FrontDisconnected);
    EXPECT_EQ(head.DataLen, 20);
    // The OR is 0 only if all four fields are 0, so one check covers them.
    EXPECT_EQ(head.Param1 | head.Param2 | head.Param3 | head.Reserved, 0);
    EXPECT_EQ(std::memcmp(data, &pkg, 20), 0);

    // A full cache refuses; nothing is retried.
    CPackageCache tiny(40, 1);
    EXPECT_FALSE(PublishPackage(&tiny, &pkg));
    // The refused package must leave no partial entry behind.
    EXPECT_TRUE(tiny.IsEmpty());
    EXPECT_FALSE(PublishPackage(nullptr, &pkg));
}

}  // namespace
