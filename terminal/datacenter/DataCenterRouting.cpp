/*
 * Routes incoming business packages by their id: each handled record goes to the account's data
 * manager first, and the follow-up requests are then chosen from what the stores hold after that
 * update. A successful trader login loads the day's reference data from the cache, while a
 * completed instrument list, broker parameters and rates are written back to it. The cache is
 * filed by server group, user and trading day, the last two read from the stored login answer, so
 * the order of steps around a login matters. UpdateStores tells its caller with -1 that a package
 * is finished here and with 0 that it may go on.
 */
#include "terminal/datacenter/DataCenterRouting.h"

#include <cfloat>
#include <cstring>
#include <set>
#include <vector>

#include "terminal/config/PlatformConfig.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/datacenter/PlatformDataMgr.h"
#include "terminal/datacenter/TradingInfo.h"
#include "terminal/trading/BusinessData.h"

namespace {

// The packages whose record is a platform record.
using Pkg_RtnOrder = BusinessRtnPackage<PlatformStru_OrderInfo>;
using Pkg_RtnTrade = BusinessRtnPackage<PlatformStru_TradeInfo>;
using Pkg_RtnQuot = BusinessQuotPackage<PlatformStru_DepthMarketData>;
using Pkg_RspQryQuot = BusinessRspPackage<PlatformStru_DepthMarketData>;
using Pkg_RspQryOrder = BusinessRspPackage<PlatformStru_OrderInfo>;
using Pkg_RspQryTrade = BusinessRspPackage<PlatformStru_TradeInfo>;
using Pkg_RspQryPosition = BusinessRspFilterPackage<PlatformStru_Position>;
using Pkg_RspQryAccount = BusinessRspPackage<PlatformStru_TradingAccountInfo>;
using Pkg_RspQryMarginRate = BusinessRspPackage<PlatformStru_InstrumentMarginRate>;
using Pkg_RspQryCommissionRate = BusinessRspPackage<PlatformStru_InstrumentCommissionRate>;
using Pkg_RspQryProduct = BusinessRspPackage<PlatformStru_ProductInfo>;
using Pkg_RspQryInstrument = BusinessRspPackage<PlatformStru_InstrumentInfo>;
using Pkg_RspQryDetail = BusinessRspFilterPackage<PlatformStru_PositionDetail>;
using Pkg_RspQryCombDetail = BusinessRspFilterPackage<PlatformStru_PositionDetailComb>;
using Pkg_RspQryBrokerParams = BusinessRspPackage<PlatformStru_BrokerTradingParams>;
using Pkg_RspQryExecOrder = BusinessRspPackage<PlatformStru_ExecOrderField>;
using Pkg_RtnExecOrder = BusinessRtnPackage<PlatformStru_ExecOrderField>;

// UpdateStores casts raw package bytes to these types, so the figures here state the layout those
// casts rely on. A query answer is 96 bytes longer than the notice of the same record: orders have
// 1032 against 936, trades 512 against 416, exercise orders 656 against 560. If a record gains a
// field, its figures change with it.
QM_PKG_SIZE(Pkg_RtnOrder, 936);
QM_PKG_SIZE(Pkg_RtnTrade, 416);
QM_PKG_SIZE(Pkg_RtnQuot, 696);
// The flag begins 8 bytes before the end of the 696-byte package; UpdateStores writes it in place
// after the quote has reached the stores.
QM_PKG_AT(Pkg_RtnQuot, HasOpenDetail, 688);
QM_PKG_SIZE(Pkg_RspQryQuot, 784);
QM_PKG_SIZE(Pkg_RspQryOrder, 1032);
QM_PKG_SIZE(Pkg_RspQryTrade, 512);
QM_PKG_SIZE(Pkg_RspQryPosition, 736);
// From offset 704 to the end at 736 there are 32 bytes, the same room as in the two detail
// packages (576 - 544 and 400 - 368). The filter texts written there are cut to 30 characters,
// which leaves space for the terminator.
QM_PKG_AT(Pkg_RspQryPosition, QryFilter, 704);
QM_PKG_SIZE(Pkg_RspQryAccount, 888);
QM_PKG_SIZE(Pkg_RspQryMarginRate, 256);
QM_PKG_SIZE(Pkg_RspQryCommissionRate, 232);
QM_PKG_SIZE(Pkg_RspQryProduct, 280);
QM_PKG_SIZE(Pkg_RspQryInstrument, 568);
QM_PKG_SIZE(Pkg_RspQryDetail, 576);
QM_PKG_AT(Pkg_RspQryDetail, QryFilter, 544);
QM_PKG_SIZE(Pkg_RspQryCombDetail, 400);
QM_PKG_AT(Pkg_RspQryCombDetail, QryFilter, 368);
QM_PKG_SIZE(Pkg_RspQryBrokerParams, 140);
QM_PKG_SIZE(Pkg_RspQryExecOrder, 656);
QM_PKG_SIZE(Pkg_RtnExecOrder, 560);
QM_PKG_SIZE(Package_RspQryInvestor, 504);
QM_PKG_SIZE(Package_RspQrySettlementInfo, 672);
QM_PKG_SIZE(Package_RspQryContractBank, 228);
QM_PKG_SIZE(Package_RspQryAccountregister, 516);
QM_PKG_SIZE(Package_RspQryExchangeRate, 152);

// Reads a fixed field that may be filled to its last byte: strnlen stops at N, so a missing
// terminator cannot carry the read into the next member.
template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Copies at most max characters of text into a fixed field, zero-filled.
template <size_t N>
void PutText(char (&dst)[N], const std::string& text, size_t max) {
    // The whole field is cleared first, so a shorter text leaves no tail of a longer one behind
    // it.
    std::memset(dst, 0, N);
    // Three limits apply: the text's length, the caller's maximum and N - 1 for the terminator. A
    // 40-character text put into the 32-byte Filter with a maximum of 30 gives min(min(40, 30),
    // 31) = 30 characters.
    const size_t n = std::min(std::min(text.size(), max), N - 1);
    std::memcpy(dst, text.data(), n);
}

// DBL_MAX stands for an amount that is not known yet. The exact comparison works because the
// marker is assigned as it is and not computed.
bool IsInvalid(double v) { return v == DBL_MAX; }

}  // namespace

// The head is given the full size of the marker, the length UpdateStores requires before it reads
// Kind and Filter. A filter longer than 30 characters is cut.
void InitPrepareQueryPackage(Package_PrepareQuery& pkg, int32_t kind, const std::string& filter) {
    InitBusinessHead(&pkg, BID_QryStart, sizeof pkg);
    pkg.Kind = kind;
    PutText(pkg.Filter, filter, 30);
}

// Takes the settings as they are at the time of the call. The routing keeps its own copy, so a
// later change of the configuration does not reach one that already exists.
DataCenterRoutingParams DataCenterRoutingParams::FromPlatformConfig() {
    DataCenterRoutingParams p;
    p.IsReq = PlatformCfg::IsReq;
    p.RunMode = PlatformCfg::RunMode;
    p.StillQryOtherAsRtnProductRate = PlatformCfg::StillQryOtherAsRtnProductRate_QryCommissionRate;
    return p;
}

// The data manager and the request interface are held by reference and the data center by plain
// pointer, so they must outlive the routing. A null data center is allowed: the initial query then
// counts as not started and the server group is 0.
CDataCenterRouting::CDataCenterRouting(CPlatformDataMgr& dataMgr, IDataCenterRequests& requests,
                                       const DataCenterRoutingParams& params, const CDataCenter* dataCenter)
    : m_DataMgr(dataMgr), m_Requests(requests), m_Params(params), m_pDataCenter(dataCenter) {}

// Asked again at every use, because the initial query can start long after the routing was built.
bool CDataCenterRouting::InitQryStarted() const { return m_pDataCenter && m_pDataCenter->IsInitQryStarted(); }

void CDataCenterRouting::SubscribeUnderlying(const std::string& InstrumentID) {
    PlatformStru_InstrumentInfo info;
    // An instrument that is not listed has no known underlying, so nothing is subscribed for it.
    if (!m_DataMgr.GetInstrumentInfo(InstrumentID, info)) return;
    // Product classes '2' and '6' are the futures option and the spot option; other classes, and
    // options whose record names no underlying, need no second subscription.
    if ((info.ProductClass == '2' || info.ProductClass == '6') && info.UnderlyingInstrID[0])
        m_Requests.SubscribeQuot(Text(info.UnderlyingInstrID));
}

int32_t CDataCenterRouting::GetServerGroup() const { return m_pDataCenter ? m_pDataCenter->GetServerGroup() : 0; }

// Both outputs are filled even when the result is false. Before the first trader login the manager
// holds a zeroed answer, so both texts come out empty and the cache is left alone.
bool CDataCenterRouting::GetCacheOwner(std::string& user, std::string& tradingDay) const {
    const CThostFtdcRspUserLoginField* login = m_DataMgr.GetLoginAnswer();
    user = Text(login->UserID);
    tradingDay = Text(login->TradingDay);
    // Without a login answer there is no account and no day to file the cache under.
    return !user.empty() && !tradingDay.empty();
}

// Runs after OnTradeLogin, since the day whose cache is read comes from the login answer stored
// there. The records go straight into the instrument and rate stores, so no order, position or
// fund figure is recalculated by this method.
void CDataCenterRouting::LoadDayCache() {
    std::string user, day;
    if (!GetCacheOwner(user, day)) return;
    TradingInfoCacheContent cache;
    LoadTradingInfoCache(GetServerGroup(), user, day, cache);
    // Storing parameters also marks them as known, which stops the later query after the
    // settlement confirmation. Without this check an empty cache would mark defaults as known.
    if (cache.HasBrokerTradingParams) m_DataMgr.SetBrokerTradingParams(cache.BrokerTradingParams);
    CPlatformDataMgr_Instruments& instruments = m_DataMgr.Instruments();
    for (const PlatformStru_ProductInfo& product : cache.Products)
        instruments.SetProductInfo(Text(product.ProductID), product);
    const bool simulation = m_Requests.IsSimulation();
    for (size_t i = 0; i < cache.Instruments.size(); ++i) {
        const PlatformStru_InstrumentInfo& instrument = cache.Instruments[i];
        // Only the final instrument carries the last flag, as in a query's answers: of three,
        // index 2 gives 2 + 1 == 3. Bypassing OnRspQryInstrument keeps cached instruments out of
        // the new day's list, so they cannot decide which instruments have expired.
        instruments.SetInstrumentInfo(Text(instrument.InstrumentID), instrument, simulation,
                                      i + 1 == cache.Instruments.size());
    }
    CPlatformDataMgr_Rates& rates = m_DataMgr.Rates();
    for (const PlatformStru_InstrumentCommissionRate& rate : cache.CommissionRates)
        rates.SetCommissionRate(Text(rate.InstrumentID), rate);
    for (const PlatformStru_InstrumentMarginRate& rate : cache.MarginRates)
        rates.SetMarginRate(Text(rate.InstrumentID), rate);
}

// Files the rates under the day of the login answer stored at that moment. At a change of day it
// must therefore run before OnTradeLogin replaces that answer, or the old rates would be saved for
// the new day.
void CDataCenterRouting::SaveRatesToDayCache() {
    std::string user, day;
    if (!GetCacheOwner(user, day)) return;
    std::vector<PlatformStru_InstrumentCommissionRate> commissionRates;
    std::vector<PlatformStru_InstrumentMarginRate> marginRates;
    m_DataMgr.Rates().GetAllCommissionRates(commissionRates);
    m_DataMgr.Rates().GetAllMarginRates(marginRates);
    SaveRatesToTradingInfoCache(GetServerGroup(), user, day, commissionRates, marginRates);
}

void CDataCenterRouting::SaveInstrumentsToDayCache() {
    std::string user, day;
    if (!GetCacheOwner(user, day)) return;
    const int32_t group = GetServerGroup();
    CPlatformDataMgr_Instruments& instruments = m_DataMgr.Instruments();
    std::vector<PlatformStru_InstrumentInfo> instrumentList;
    instruments.GetInstrumentInfoList(instrumentList, std::string());
    SaveInstrumentsToTradingInfoCache(group, user, day, instrumentList);
    // The instruments are saved first; then products that have none are dropped from the store
    // itself, so the product list fetched next holds only those still in use.
    instruments.RemoveProductsWithoutInstruments();
    std::vector<PlatformStru_ProductInfo> products;
    instruments.GetProductInfoList(products, std::string());
    SaveProductsToTradingInfoCache(group, user, day, products);
}

// Returns -1 for the query marker and for a quote without an instrument, otherwise 0, even if a
// store refused the record. Some cases write into the package, so the caller must pass a writable
// buffer.
int32_t CDataCenterRouting::UpdateStores(char* package, int32_t len) {
    const auto* head = reinterpret_cast<const BusinessHead*>(package);
    const int32_t bid = head->BID;
    if (bid == BID_QryStart) {
        if (len < static_cast<int32_t>(sizeof(Package_PrepareQuery))) return -1;
        auto* p = reinterpret_cast<Package_PrepareQuery*>(package);
        // Kind is cast without a range check; PrepareQuery ignores a value it has no case for.
        m_DataMgr.PrepareQuery(static_cast<QryStoreKind>(p->Kind), Text(p->Filter));
        return -1;
    }
    // A package shorter than its layout reaches the subscribers only.
    const int32_t size = GetBusinessPackageSize(bid);
    // An id without a positive size is not read at all. A package longer than its layout is
    // accepted, as only the leading part is used.
    if (size <= 0 || len < size) return 0;

    switch (bid) {
    case BID_RspUserLogin: {
        auto* p = reinterpret_cast<Package_RspUserLogin*>(package);
        // A failed login, or one without the trader flag, changes neither the stored login nor the
        // cached data.
        if (p->RspInfo.ErrorID == 0 && p->bTrader) {
            std::string user, before;
            const std::string day = Text(p->UserLogin.TradingDay);
            // A change of day needs an earlier login, a day in the new answer and a difference
            // between the two. A reconnect within the same day therefore keeps orders, trades and
            // positions as they are.
            if (GetCacheOwner(user, before) && !day.empty() && day != before) {
                // The day rolled over while logged in: its rates are kept for it, then nothing of it stays.
                SaveRatesToDayCache();
                m_DataMgr.StartNewTradingDay();
            }
            // Comes after the old day has been saved and cleared, and before the cache is loaded,
            // because both cache steps take their day from the stored answer.
            m_DataMgr.OnTradeLogin(p->UserLogin, p->CurTickCount);
            LoadDayCache();
        }
        break;
    }
    case BID_RtnOrder:
        RouteRtnOrder(package);
        break;
    case BID_RtnTrade:
        RouteRtnTrade(package);
        break;
    case BID_RtnDepthMarketData: {
        auto* p = reinterpret_cast<Pkg_RtnQuot*>(package);
        const std::string id = Text(p->Record.InstrumentID);
        if (id.empty()) return -1;
        // The result is written into the package, so whoever receives it afterwards can see
        // whether the account has an open detail in this instrument without asking the stores.
        p->HasOpenDetail = m_DataMgr.UpdateByQuot(p->Record) ? 1 : 0;
        break;
    }
    case BID_RspQryDepthMarketData: {
        auto* p = reinterpret_cast<Pkg_RspQryQuot*>(package);
        if (p->RspInfo.ErrorID == 0) m_DataMgr.OnRspQryDepthMarketData(p->Record);
        break;
    }
    case BID_RspQryOrder: {
        auto* p = reinterpret_cast<Pkg_RspQryOrder*>(package);
        const int32_t err = p->RspInfo.ErrorID;
        // An answer that found no record goes on, because the store must learn that the query
        // ended. With another error even the last answer stops here, and the follow-up requests
        // are not sent.
        if (err != 0 && err != kNoRecordErrorID) break;
        m_DataMgr.OnRspQryOrder(p->Record, err, p->bIsLast != 0);
        if (p->bIsLast) AfterQryOrder();
        break;
    }
    case BID_RspQryTrade: {
        auto* p = reinterpret_cast<Pkg_RspQryTrade*>(package);
        const int32_t err = p->RspInfo.ErrorID;
        // Unlike the order case, a last answer goes on with any error; the manager then turns it
        // away if it carries neither an instrument nor the no-record result.
        if (err == 0 || err == kNoRecordErrorID || p->bIsLast)
            m_DataMgr.OnRspQryTrade(p->Record, err, p->bIsLast != 0);
        break;
    }
    case BID_RspQryInvestorPosition: {
        auto* p = reinterpret_cast<Pkg_RspQryPosition*>(package);
        const int32_t err = p->RspInfo.ErrorID;
        if (err == 0 || err == kNoRecordErrorID || p->bIsLast) {
            // The key of the position query is stamped into the package before the record is
            // handed to the store.
            PutText(p->QryFilter, m_DataMgr.GetPositionsQryKeyText(), 30);
            m_DataMgr.OnRspQryInvestorPosition(p->Record, err, p->bIsLast != 0);
        }
        break;
    }
    case BID_RspQryTradingAccount: {
        auto* p = reinterpret_cast<Pkg_RspQryAccount*>(package);
        if (p->RspInfo.ErrorID == 0) m_DataMgr.OnRspQryTradingAccount(p->Record);
        break;
    }
    case BID_RspQryInvestor: {
        auto* p = reinterpret_cast<Package_RspQryInvestor*>(package);
        if (p->RspInfo.ErrorID == 0) m_DataMgr.OnRspQryInvestor(p->Record);
        break;
    }
    // Both ids are read through the same margin rate layout; they differ below only in the delay
    // of the account query.
    case BID_RspQryInstrumentMarginRate:
    case BID_RspQryOptionInstrTradeCost: {
        auto* p = reinterpret_cast<Pkg_RspQryMarginRate*>(package);
        bool changed = false;
        m_DataMgr.OnRspQryInstrumentMarginRate(p->Record, p->RspInfo.ErrorID, changed);
        // The account is queried again only if the new rate altered a margin and both margin and
        // commission are known. A margin rate answer waits 4 seconds, an option cost answer 0.
        if (changed && m_Params.IsReq && m_DataMgr.HasFundsMarginAndCommission())
            m_Requests.NoteAccount(Text(p->Record.BrokerID), Text(p->Record.InvestorID),
                                   bid == BID_RspQryInstrumentMarginRate ? 4 : 0);
        break;
    }
    case BID_RspQryInstrumentCommissionRate:
        RouteCommissionRate(package);
        break;
    case BID_RspQryProduct: {
        auto* p = reinterpret_cast<Pkg_RspQryProduct*>(package);
        if (p->RspInfo.ErrorID == 0 && p->Record.ProductID[0]) m_DataMgr.OnRspQryProduct(p->Record);
        break;
    }
    case BID_RspQryInstrument: {
        auto* p = reinterpret_cast<Pkg_RspQryInstrument*>(package);
        if (p->RspInfo.ErrorID == 0)
        {
            m_DataMgr.OnRspQryInstrument(p->Record, m_Requests.IsSimulation(), p->bIsLast != 0);
            // The cache is written once, at the end of the list, and not for every instrument.
            if (p->bIsLast) SaveInstrumentsToDayCache();
        }
        break;
    }
    case BID_RspQrySettlementInfo: {
        auto* p = reinterpret_cast<Package_RspQrySettlementInfo*>(package);
        // The text arrives in pieces that are joined until the last one; an error discards the
        // pieces collected so far.
        if (p->RspInfo.ErrorID == 0)
            m_DataMgr.AppendSettlementInfo(Text(p->Record.Content), p->bIsLast != 0);
        else
            m_DataMgr.ClearSettlementInfo();
        break;
    }
    case BID_RspQryInvestorPositionDetail: {
        auto* p = reinterpret_cast<Pkg_RspQryDetail*>(package);
        const int32_t err = p->RspInfo.ErrorID;
        if (err != 0 && err != kNoRecordErrorID) break;
        PutText(p->QryFilter, m_DataMgr.GetPositionDetailsQryKeyText(), 30);
        m_DataMgr.OnRspQryInvestorPositionDetail(p->Record, err, p->bIsLast != 0);
        // Rates are checked when the query has ended, over a set, so an instrument with many
        // details is checked once.
        if (p->bIsLast) {
            std::set<std::string> ids;
            m_DataMgr.GetInstrumentsWithDetails(ids);
            for (const std::string& id : ids) m_Requests.CheckRates(id);
        }
        const std::string id = Text(p->Record.InstrumentID);
        // Quotes are subscribed with each record and do not wait for the last one. An answer that
        // found nothing has no instrument and skips this.
        if (!id.empty()) {
            m_Requests.SubscribeQuot(id);
            SubscribeUnderlying(id);
        }
        break;
    }
    case BID_RspQrySettlementInfoConfirm:
        // Only run modes 1 to 3 ask for the parameters, and only while they are unknown; those
        // loaded from the day's cache save the query.
        if (m_Params.RunMode >= 1 && m_Params.RunMode <= 3 && !m_DataMgr.IsBrokerTradingParamsKnown())
            m_Requests.ReqQryBrokerTradingParams();
        break;
    case BID_RspQryInvestorPositionCombDetail: {
        auto* p = reinterpret_cast<Pkg_RspQryCombDetail*>(package);
        const int32_t err = p->RspInfo.ErrorID;
        if (err != 0 && err != kNoRecordErrorID) break;
        PutText(p->QryFilter, m_DataMgr.GetPositionCombsQryKeyText(), 30);
        m_DataMgr.OnRspQryInvestorPositionCombDetail(p->Record, err, p->bIsLast != 0);
        break;
    }
    case BID_RspQryContractBank: {
        auto* p = reinterpret_cast<Package_RspQryContractBank*>(package);
        if (p->RspInfo.ErrorID == 0) m_DataMgr.OnRspQryContractBank(p->Record);
        break;
    }
    case BID_RspQryBrokerTradingParams: {
        auto* p = reinterpret_cast<Pkg_RspQryBrokerParams*>(package);
        if (p->RspInfo.ErrorID == 0) {
            m_DataMgr.SetBrokerTradingParams(p->Record);
            std::string user, day;
            // The store takes the parameters in any case; the cache needs a user and a day to file
            // them under.
            if (GetCacheOwner(user, day))
                SaveBrokerTradingParamsToTradingInfoCache(GetServerGroup(), user, day, p->Record);
        }
        break;
    }
    case BID_RspQryAccountregister: {
        auto* p = reinterpret_cast<Package_RspQryAccountregister*>(package);
        if (p->RspInfo.ErrorID == 0) m_DataMgr.OnRspQryAccountregister(p->Record);
        break;
    }
    case BID_RspQryExchangeRate: {
        auto* p = reinterpret_cast<Package_RspQryExchangeRate*>(package);
        if (p->RspInfo.ErrorID != 0) break;
        CThostFtdcExchangeRateField rate;
        // The record is rebuilt field by field in the type the manager takes, so the members not
        // copied are left zero. The limits of 10 and 3 leave currency codes such as USD whole.
        std::memset(&rate, 0, sizeof rate);
        PutText(rate.BrokerID, Text(p->Record.BrokerID), 10);
        PutText(rate.FromCurrencyID, Text(p->Record.FromCurrencyID), 3);
        PutText(rate.ToCurrencyID, Text(p->Record.ToCurrencyID), 3);
        rate.FromCurrencyUnit = p->Record.FromCurrencyUnit;
        rate.ExchangeRate = p->Record.ExchangeRate;
        m_DataMgr.OnRspQryExchangeRate(rate);
        break;
    }
    case BID_RspQryExecOrder: {
        auto* p = reinterpret_cast<Pkg_RspQryExecOrder*>(package);
        if (p->RspInfo.ErrorID == 0) m_DataMgr.OnRspQryExecOrder(p->Record);
        break;
    }
    case BID_RtnExecOrder: {
        auto* p = reinterpret_cast<Pkg_RtnExecOrder*>(package);
        m_DataMgr.OnRtnExecOrder(p->Record);
        // With IsReq off, follow-up queries still go out once the initial query has started.
        if (m_Params.IsReq || InitQryStarted())
            m_Requests.NoteExecOrder(Text(p->Record.BrokerID), Text(p->Record.InvestorID),
                                     Text(p->Record.InstrumentID));
        break;
    }
    default:
        break;
    }
    return 0;
}

void CDataCenterRouting::RouteRtnOrder(char* package) {
    auto* p = reinterpret_cast<Pkg_RtnOrder*>(package);
    PlatformStru_OrderInfo& order = p->Record;
    const std::string id = Text(order.InstrumentID);
    PlatformStru_InstrumentInfo info;
    // A notice for an unlisted instrument changes nothing and sends no requests.
    if (id.empty() || !m_DataMgr.GetInstrumentInfo(id, info)) return;

    m_DataMgr.OnRtnOrder(order);
    // Tested after the store has had the order, since it receives the record by reference and may
    // have filled in the amounts.
    const bool frozenUnknown = IsInvalid(order.freezeMargin) || IsInvalid(order.freezeCommission);
    if (frozenUnknown && !m_DataMgr.HasQuot(id)) m_Requests.ReqQuot(id);
    std::string leg1, leg2;
    // Class '3' is a combination. If its name cannot be split into two legs, it is handled below
    // like a single instrument.
    const bool comb = info.ProductClass == '3' && m_DataMgr.GetLegInstrumentID(id, leg1, leg2);
    if (comb) {
        m_Requests.CheckRates(leg1);
        m_Requests.CheckRates(leg2);
        // The legs' quotes are asked for in addition to the combination's own, each only if none
        // is stored.
        if (IsInvalid(order.freezeMargin) || IsInvalid(order.freezeCommission)) {
            if (!m_DataMgr.HasQuot(leg1)) m_Requests.ReqQuot(leg1);
            if (!m_DataMgr.HasQuot(leg2)) m_Requests.ReqQuot(leg2);
        }
    } else {
        m_Requests.CheckRates(id);
    }
    // Rates matter for any order, but a live quote subscription is made only for an order that is
    // still waiting.
    if (!m_DataMgr.IsWaitingOrder(order)) return;
    m_Requests.SubscribeQuot(id);
    if (comb) {
        m_Requests.SubscribeQuot(leg1);
        m_Requests.SubscribeQuot(leg2);
    }
    // Uses the record fetched above, which saves the second lookup SubscribeUnderlying would make.
    if ((info.ProductClass == '2' || info.ProductClass == '6') && info.UnderlyingInstrID[0])
        m_Requests.SubscribeQuot(Text(info.UnderlyingInstrID));
}

void CDataCenterRouting::RouteRtnTrade(char* package) {
    auto* p = reinterpret_cast<Pkg_RtnTrade*>(package);
    PlatformStru_TradeInfo& trade = p->Record;
    const std::string id = Text(trade.InstrumentID);
    PlatformStru_InstrumentInfo info;
    if (id.empty() || !m_DataMgr.GetInstrumentInfo(id, info)) return;

    m_DataMgr.OnRtnTrade(trade);
    m_Requests.CheckRates(id);
    // The detail count is read after OnRtnTrade, so it already includes what this trade opened or
    // closed. Trade type '4' marks a trade derived from a combination.
    if (m_Params.IsReq || InitQryStarted())
        m_Requests.NoteTrade(Text(trade.BrokerID), Text(trade.InvestorID), id, trade.TradeType == '4',
                             m_DataMgr.GetPositionDetailCount());
}

// A broker may answer a commission query with the rate of the whole product, its "InstrumentID"
// then being the ProductID: the rate is filed for the product's instruments.
void CDataCenterRouting::RouteCommissionRate(char* package) {
    auto* p = reinterpret_cast<Pkg_RspQryCommissionRate*>(package);
    const int32_t err = p->RspInfo.ErrorID;
    // Errors pass through with the record unchanged, so that the manager can note an instrument
    // that has no rate.
    if (err != 0) {
        m_DataMgr.OnRspQryInstrumentCommissionRate(p->Record, err);
        return;
    }
    const std::string answered = Text(p->Record.InstrumentID);
    if (answered.empty()) return;
    std::set<std::string> ids;
    m_DataMgr.GetInstrumentSetByProductID(answered, ids);
    // No instruments under this id as a product means the answer names a single instrument and is
    // stored as it came.
    if (ids.empty()) {
        m_DataMgr.OnRspQryInstrumentCommissionRate(p->Record, 0);
        return;
    }
    if (m_Params.StillQryOtherAsRtnProductRate) {
        const std::string asked = m_DataMgr.GetQryCommissionRateInstrumentID();
        PlatformStru_InstrumentInfo info;
        // The rate is filed for the asked instrument alone only if that instrument belongs to the
        // answered product; the others keep waiting for their own query. Otherwise the loop below
        // files it for the whole product.
        if (!asked.empty() && m_DataMgr.GetInstrumentInfo(asked, info) && Text(info.ProductID) == answered) {
            PlatformStru_InstrumentCommissionRate copy = p->Record;
            PutText(copy.InstrumentID, asked, 31);
            m_DataMgr.OnRspQryInstrumentCommissionRate(copy, 0);
            return;
        }
    }
    for (const std::string& id : ids) {
        // Each instrument gets a copy under its own id: a rate for rb with rb01 and rb05 listed is
        // stored twice. The package keeps the product's id for its later readers.
        PlatformStru_InstrumentCommissionRate copy = p->Record;
        PutText(copy.InstrumentID, id, 31);
        m_DataMgr.OnRspQryInstrumentCommissionRate(copy, 0);
    }
}

// Runs once after the last order answer, when the store knows all waiting orders, and prepares
// quotes and rates for their instruments.
void CDataCenterRouting::AfterQryOrder() {
    std::set<std::string> ids;
    m_DataMgr.GetWaitOrderInstrumentSet(ids);
    for (const std::string& id : ids) {
        m_Requests.SubscribeQuot(id);
        std::string leg1, leg2;
        // The split goes by the name alone. For a combination the rates are checked on the legs,
        // while its own quote has already been subscribed above.
        if (m_DataMgr.GetLegInstrumentID(id, leg1, leg2)) {
            m_Requests.CheckRates(leg1);
            m_Requests.CheckRates(leg2);
            m_Requests.SubscribeQuot(leg1);
            m_Requests.SubscribeQuot(leg2);
        } else {
            m_Requests.CheckRates(id);
        }
        SubscribeUnderlying(id);
    }
    ids.clear();
    // This second set gets a single quote query instead of a subscription; emptying ids first
    // keeps the instruments handled above out of it.
    m_DataMgr.GetWaitOrderInstrumentSetEx(ids);
    for (const std::string& id : ids) m_Requests.ReqQuot(id);
}

// Replays the stored quotes to one receiver. They are copied out before the first callback, and a
// null callback is ignored.
void CDataCenterRouting::SendStoredQuotes(int32_t GID, GuiCallBackFunc callback) {
    if (!callback) return;
    std::vector<PlatformStru_DepthMarketData> quots;
    m_DataMgr.GetVisibleQuots(quots);
    Pkg_RtnQuot pkg;
    for (const PlatformStru_DepthMarketData& q : quots) {
        // One package object serves all quotes, so the callback must copy what it wants to keep
        // beyond its return.
        InitBusinessHead(&pkg, BID_RtnDepthMarketData, sizeof pkg);
        pkg.Record = q;
        callback(GID, reinterpret_cast<char*>(&pkg));
    }
}
