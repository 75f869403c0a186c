/*
 * Connects the account figures (position details, combination positions, positions, funds) to the
 * stores they are computed from, by passing questions on through the store pointers each adapter
 * was built with. Nearly every call hands arguments and result through unchanged. The exceptions
 * are a free function that splits combination ids and two calls that reshape the store's answer: a
 * map flattened into a list, and frozen sums regrouped by side. The adapters cache nothing and
 * take no lock themselves, so two calls in a row may see different states of one store; figures
 * that must agree have to come from one call.
 */
#include "terminal/datacenter/StoreSources.h"

#include "terminal/config/PriceHelpers.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/datamgr/PlatformDataMgr_Orders.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PlatformDataMgr_Trades.h"

// ---------------------------------------------------------------------------
// Position details and combination position details.

bool CPositionDetailSourcesOfStores::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) {
    return m_pInstruments->GetInstrumentInfo(id, out);
}
bool CPositionDetailSourcesOfStores::IsCurrentTradingDay(const char* date) {
    return m_pInstruments->IsCurrentTradingDay(date);
}
bool CPositionDetailSourcesOfStores::GetExchangeID(const std::string& id, std::string& exchangeID) {
    return m_pInstruments->GetExchangeID(id, exchangeID);
}
// The legs go on in the caller's order, without sorting. combID, leg1 and leg2 are filled by the
// instruments store, so any rule about which leg comes first lives there.
bool CPositionDetailSourcesOfStores::FindCombinationByLegs(const std::string& legA, const std::string& legB,
                                                           std::string& combID, std::string& leg1,
                                                           std::string& leg2) {
    return m_pInstruments->FindCombinationByLegs(legA, legB, combID, leg1, leg2);
}
bool CPositionDetailSourcesOfStores::GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) {
    return m_pQuots->GetQuotInfo(id, out);
}
// The int is the rates store's own result code and is passed on as it is; do not treat it like the
// bool of the neighbouring lookups.
int CPositionDetailSourcesOfStores::GetMarginRate(const std::string& id, PlatformStru_InstrumentMarginRate& out) {
    return m_pRates->GetMarginRate(id, out);
}
void CPositionDetailSourcesOfStores::GetTradeKeysByTradeID(const std::string& tradeID, std::vector<TradeKey>& out) {
    m_pTrades->GetTradeKeysByTradeID(tradeID, out);
}
bool CPositionDetailSourcesOfStores::GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out) {
    return m_pTrades->GetTradeInfo(key, out);
}
// The trades store keys them by TradeID: the map's order is the ascending TradeID order.
void CPositionDetailSourcesOfStores::GetTradesOfSameOrder(const TradeKey& key, std::vector<TradeKey>& out) {
    // The ids are compared as text, so trade "12" comes before trade "7" in the resulting list.
    std::map<std::string, TradeKey> byTradeID;
    m_pTrades->GetTradesOfSameOrder(key, byTradeID);
    // Earlier content of out is dropped, so an order without trades gives an empty list. The
    // clearing comes after the store has finished with key, which therefore may refer to an
    // element of out itself.
    out.clear();
    out.reserve(byTradeID.size());
    for (const auto& kv : byTradeID) out.push_back(kv.second);
}
bool CPositionDetailSourcesOfStores::GetTradeVolume(const TradeKey& key, int& volume) {
    return m_pTrades->GetTradeVolume(key, volume);
}
void CPositionDetailSourcesOfStores::GetTradeIDsByInstrument(std::map<std::string, std::vector<int>>& out) {
    m_pTrades->GetTradeIDsByInstrument(out);
}
bool CPositionDetailSourcesOfStores::GetTradeByID(int recordID, PlatformStru_TradeInfo& out) {
    return m_pTrades->GetTradeByID(recordID, out);
}
void CPositionDetailSourcesOfStores::SetCloseInfo(int recordID, const PlatformStru_InstrumentInfo& instrument,
                                                  int closeTodayVolume, double closeProfitByDate,
                                                  double closeProfitByTrade, double& commission) {
    // The store takes the commission as a pointer, the interface as a reference. Passing the
    // address lets the store work on the caller's own variable, and the pointer is never null on
    // this path.
    m_pTrades->SetCloseInfo(recordID, instrument, closeTodayVolume, closeProfitByDate, closeProfitByTrade,
                            &commission);
}

// ---------------------------------------------------------------------------
// Combination positions.

bool CPositionCombSourcesOfStores::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) {
    return m_pInstruments->GetInstrumentInfo(id, out);
}
std::string CPositionCombSourcesOfStores::GetTradingDay() { return m_pInstruments->GetTradingDay(); }
void CPositionCombSourcesOfStores::GetCombKeysOfCombPosition(const PositionKey& key,
                                                             std::vector<PositionDetailCombKey>& out) {
    m_pCombs->GetCombKeysOfCombPosition(key, out);
}
bool CPositionCombSourcesOfStores::GetPositionDetailComb(const PositionDetailCombKey& key,
                                                         PlatformStru_PositionDetailComb& out) {
    return m_pCombs->GetPositionDetailComb(key, out);
}
// Both maps are filled by a single store call, so the two margins of a position come from the same
// reading. Asking for them separately would allow a change in between.
void CPositionCombSourcesOfStores::GetCombPositionMarginsOfLeg(const std::string& legInstrumentID,
                                                               std::map<PositionKey, double>& margins,
                                                               std::map<PositionKey, double>& exchMargins) {
    m_pCombs->GetCombPositionMarginsOfLeg(legInstrumentID, margins, exchMargins);
}
bool CPositionCombSourcesOfStores::GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out) {
    return m_pDetails->GetPositionDetail(key, out);
}

// ---------------------------------------------------------------------------
// Positions.

bool CPositionSourcesOfStores::GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) {
    return m_pInstruments->GetInstrumentInfo(id, out);
}
std::string CPositionSourcesOfStores::GetTradingDay() { return m_pInstruments->GetTradingDay(); }
bool CPositionSourcesOfStores::SplitCombInstrumentID(const std::string& id, std::string& leg1, std::string& leg2) {
    // The leading :: is essential: without it the name would resolve to this member and the call
    // would recurse without end. No store is involved, so the answer depends on the id text alone.
    return ::SplitCombInstrumentID(id, leg1, leg2);
}
bool CPositionSourcesOfStores::GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) {
    return m_pQuots->GetQuotInfo(id, out);
}
int CPositionSourcesOfStores::GetCommissionRate(const std::string& id, PlatformStru_InstrumentCommissionRate& out) {
    return m_pRates->GetCommissionRate(id, out);
}
int CPositionSourcesOfStores::GetMarginRate(const std::string& id, PlatformStru_InstrumentMarginRate& out) {
    return m_pRates->GetMarginRate(id, out);
}
int CPositionSourcesOfStores::GetCloseOrderVolume(const std::string& account, const std::string& id, char direction,
                                                  int& closeVolume, int& closeTodayVolume,
                                                  int& closeYesterdayVolume, char hedgeFlag) {
    // Here hedgeFlag comes last, after the three volumes, while the frozen margin call below has
    // it right after direction. Both are plain char, so the compiler does not notice if they are
    // swapped.
    return m_pOrders->GetCloseOrderVolume(account, id, direction, closeVolume, closeTodayVolume,
                                          closeYesterdayVolume, hedgeFlag);
}
void CPositionSourcesOfStores::GetFrozenMarginCommission(const std::string& account, const std::string& id,
                                                         char direction, char hedgeFlag, double& margin,
                                                         double& commission) {
    m_pOrders->GetFrozenMarginCommission(account, id, direction, hedgeFlag, margin, commission);
}
int CPositionSourcesOfStores::GetTradesOfInstrument(const std::string& id, std::vector<PlatformStru_TradeInfo>& out) {
    return m_pTrades->GetTradesOfInstrument(id, out);
}
bool CPositionSourcesOfStores::GetPositionDetail(const PositionDetailKey& key, PlatformStru_PositionDetail& out) {
    return m_pDetails->GetPositionDetail(key, out);
}
void CPositionSourcesOfStores::GetPositionMargins(const std::string& id, const std::string& account, char direction,
                                                  char hedgeFlag, double& margin, double& marginEx,
                                                  double& exchMargin) {
    // This store takes the instrument id before the account, the reverse of the two calls to the
    // orders store above. Both are strings, so a swapped pair would compile and simply ask for the
    // wrong position.
    m_pDetails->GetPositionMargins(id, account, direction, hedgeFlag, margin, marginEx, exchMargin);
}

// ---------------------------------------------------------------------------
// Funds.

namespace {

// The orders' per-product frozen sums as the funds' side groups (side: the order Direction).
void ToSideGroups(const std::vector<std::pair<FrozenSumKey, double>>& in, SideGroupMap& out) {
    // Groups left from an earlier call must go: an order group that is no longer frozen is simply
    // absent from the list and would otherwise keep its old sum.
    out.clear();
    for (const auto& kv : in) {
        SideGroupKey key;
        key.Account = kv.first.Account;
        key.ProductID = kv.first.ID;
        key.HedgeFlag = kv.first.HedgeFlag;
        key.Side = kv.first.Direction;
        // This assigns and does not add, so it relies on the list holding one entry per group; of
        // two entries with the same four fields the later would win.
        out[key] = kv.second;
    }
}

}  // namespace

// The three totals go straight from the orders store into the caller's variables, while the two
// lists pass through local vectors to be regrouped.
void CFundsSourcesOfStores::GetFrozenTotals(double& margin, double& commission, double& cash,
                                            SideGroupMap& groupMargins, SideGroupMap& groupExchMargins) {
    std::vector<std::pair<FrozenSumKey, double>> margins, exchMargins;
    // Totals and per-product sums are taken in one call so that they describe the same set of
    // orders. The regrouping afterwards works on local copies and no longer touches the store.
    m_pOrders->GetFrozenTotals(margin, commission, cash, margins, exchMargins);
    ToSideGroups(margins, groupMargins);
    ToSideGroups(exchMargins, groupExchMargins);
}
bool CFundsSourcesOfStores::HasWaitingOrders() { return m_pOrders->HasWaitingOrders(); }
bool CFundsSourcesOfStores::HasOpenPositionDetail(const std::string& id) {
    return m_pDetails->HasOpenPositionDetail(id);
}
// Commission and premium are asked for anew on each call; nothing is remembered between them, so a
// trade that arrives between the two calls may be in one total and not in the other.
double CFundsSourcesOfStores::GetTotalCommission() { return m_pTrades->GetTotalCommission(); }
double CFundsSourcesOfStores::GetTotalPremium() { return m_pTrades->GetTotalPremium(); }
bool CFundsSourcesOfStores::HasTrades() { return m_pTrades->HasTrades(); }
double CFundsSourcesOfStores::GetCombTotalMargin() { return m_pCombPositions->GetCombTotalMargin(); }

