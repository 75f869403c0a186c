/*
 * Owns the stores of one trading account and passes every notice and query answer through them in
 * the order in which they depend on each other. Orders, trades and position details come first,
 * positions and combinations build on them, and the fund figures are updated last. A query is
 * prepared per store, filled by its answers and closed by the last one, which may carry no record
 * at all. Small records such as the investor, the settlement text and the bank accounts are kept
 * here directly. The broker's trading parameters are copied out for each calculation, so one
 * calculation works with one consistent set.
 */
#include "terminal/datacenter/PlatformDataMgr.h"

#include <algorithm>
#include <cstring>

#include "terminal/config/PlatformConfig.h"
#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/trading/BusinessData.h"

#include "terminal/config/PriceHelpers.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/refdata/PlatformDataMgr_Quots.h"
#include "terminal/refdata/PlatformDataMgr_Rates.h"
#include "terminal/datacenter/StoreSources.h"
#include "terminal/datamgr/PlatformDataMgr_Orders.h"
#include "terminal/datamgr/PlatformDataMgr_PositionCombs.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetailCombs.h"
#include "terminal/datamgr/PlatformDataMgr_PositionDetails.h"
#include "terminal/datamgr/PlatformDataMgr_Positions.h"
#include "terminal/datamgr/PlatformDataMgr_TradeTotals.h"
#include "terminal/datamgr/PlatformDataMgr_Trades.h"
#include "terminal/datamgr/PlatformDataMgr_TradingAccount.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/Tools.h"

namespace {

// Reads at most N characters, so a field without a terminator is still read correctly.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

template <size_t N, size_t M>
void CopyText(char (&dst)[N], const char (&src)[M]) {
    // The smaller array sets the limit, less one for the terminator: from a 13-byte field into a
    // 9-byte one at most 8 characters are copied. The cleared destination supplies the closing
    // zero.
    constexpr size_t n = (N < M ? N : M) - 1;
    std::memset(dst, 0, N);
    std::memcpy(dst, src, strnlen(src, n));
}

// The last answer of a query that found nothing: it carries no record, but the store must see
// it so that the query's merge runs and drops what is gone.
[[maybe_unused]] bool IsNoRecordEnd(int errorID, bool isLast) { return isLast && errorID == kNoRecordErrorID; }

}  // namespace

PlatformDataMgrParams PlatformDataMgrParams::FromPlatformConfig(int32_t accountIndex, int32_t maxServices) {
    PlatformDataMgrParams p;
    p.IsCalculate = PlatformCfg::IsCalculate;
    p.UseComb = PlatformCfg::UseComb;
    p.DiscountCZCE = PlatformCfg::DiscountCZCE;
    p.DiscountDCE = PlatformCfg::DiscountDCE;
    p.UnwindPrioritiesCZCE = PlatformCfg::UnwindPrioritiesCZCE;
    p.UnwindPrioritiesDCE = PlatformCfg::UnwindPrioritiesDCE;
    // Freezing for orders of unknown status takes effect only together with combinations; with
    // UseComb off it is off whatever its own setting says.
    p.FreezeOrderUnknownStatus = PlatformCfg::UseComb && PlatformCfg::FreezeOrderUnknownStatus;
    p.AccountIndex = accountIndex;
    p.MaxServices = maxServices;
    p.UseSettlementPrice = PlatformCfg::UseSettlementPriceToCalculateProfitAndMarginAsPossible;
    p.RiskDegreeCalcuMode = PlatformCfg::RiskDegreeCalcuMode;
    p.CalcuWithdrawQuota = PlatformCfg::CalcuWithdrawQuota;
    p.WithdrawQuotaFactor = PlatformCfg::WithdrawQuotaFactor;
    p.Options = PlatformCfg::Support_Options;
    return p;
}

// The stores are created in order of dependency, because each constructor is given plain pointers
// to the ones made before it. A store moved up would receive a null pointer.
CPlatformDataMgr::CPlatformDataMgr(const PlatformDataMgrParams& params) : m_Params(params) {
    std::memset(&m_Investor, 0, sizeof m_Investor);
    CThostFtdcRspUserLoginField none;
    std::memset(&none, 0, sizeof none);
    m_LoginAnswers.push_back(none);
    // A zeroed answer is published at once, so a reader finds a valid record with an empty user
    // and day before any login. The release store makes the record visible in full to a reader
    // that loads the pointer with acquire.
    m_pLoginAnswer.store(&m_LoginAnswers.back(), std::memory_order_release);
    // All stores given these counters draw record ids and update numbers from the same two
    // sources.
    std::atomic<int>* ids = PlatformRecordIDCounter();
    std::atomic<int>* seqs = PlatformUpdateSeqCounter();
    m_pInstruments.reset(new CPlatformDataMgr_Instruments(params.UseComb, params.Options));
    m_pRates.reset(new CPlatformDataMgr_Rates());
    m_pQuots.reset(new CPlatformDataMgr_Quots());
    m_pTrades.reset(new CPlatformDataMgr_Trades(ids, seqs, m_pInstruments.get(), m_pRates.get()));
    m_pTradeTotals.reset(new CPlatformDataMgr_TradeTotals(ids, seqs, m_pTrades.get()));
    m_pOrders.reset(new CPlatformDataMgr_Orders(ids, seqs, m_pInstruments.get(), m_pRates.get(), m_pQuots.get(),
                                                params.DiscountCZCE, params.DiscountDCE,
                                                params.FreezeOrderUnknownStatus));
    // The source objects let a store read from others without owning them; this one gives the
    // details access to instruments, rates, quotes and trades.
    m_pDetailSources.reset(
        new CPositionDetailSourcesOfStores(m_pInstruments.get(), m_pRates.get(), m_pQuots.get(), m_pTrades.get()));
    m_pPositionDetailCombs.reset(new CPlatformDataMgr_PositionDetailCombs(ids, seqs, m_pDetailSources.get()));
    // Needs the combination details created just before, since it works with them directly.
    m_pPositionDetails.reset(new CPlatformDataMgr_PositionDetails(
        ids, seqs, m_pDetailSources.get(), m_pPositionDetailCombs.get(), params.DiscountCZCE, params.DiscountDCE,
        params.UnwindPrioritiesCZCE, params.UnwindPrioritiesDCE, params.UseSettlementPrice));
    m_pPositionCombSources.reset(new CPositionCombSourcesOfStores(m_pInstruments.get(), m_pPositionDetailCombs.get(),
                                                                  m_pPositionDetails.get()));
    m_pPositionCombs.reset(new CPlatformDataMgr_PositionCombs(ids, seqs, m_pPositionCombSources.get()));
    m_pPositionSources.reset(new CPositionSourcesOfStores(m_pInstruments.get(), m_pRates.get(), m_pQuots.get(),
                                                          m_pTrades.get(), m_pOrders.get(),
                                                          m_pPositionDetails.get()));
    m_pPositions.reset(new CPlatformDataMgr_Positions(ids, seqs, m_pPositionSources.get(), params.UseSettlementPrice));
    m_pFundsSources.reset(new CFundsSourcesOfStores(m_pTrades.get(), m_pOrders.get(), m_pPositionDetails.get(),
                                                    m_pPositionCombs.get()));
    // Comes last because the funds are summed from trades, orders, details, combinations and
    // positions.
    m_pTradingAccount.reset(new CPlatformDataMgr_TradingAccount(m_pFundsSources.get(), m_pPositions.get(),
                                                                params.RiskDegreeCalcuMode, params.CalcuWithdrawQuota,
                                                                params.WithdrawQuotaFactor));
}

// Defined here, where the store types are complete, so that the owning pointers can delete them.
CPlatformDataMgr::~CPlatformDataMgr() = default;

// ---------------------------------------------------------------------------
// Entry points that drive the stores.


void CPlatformDataMgr::OnRtnOrder(PlatformStru_OrderInfo& order) {
    PlatformStru_InstrumentInfo info;
    // Without the instrument record nothing can be calculated, so an order for an unlisted
    // instrument leaves all stores unchanged.
    if (!order.InstrumentID[0] || !m_pInstruments->GetInstrumentInfo(FieldText(order.InstrumentID), info)) return;
    PlatformStru_BrokerTradingParams params;
    GetBrokerTradingParams(params);
    PlatformStru_OrderInfo old;
    // The order store must run first: it is handed the blank record old, which the positions then
    // take together with the new state to adjust their figures.
    m_pOrders->OnRtnOrder(order, old, info, params);
    m_pPositions->UpdateByOrder(order, old, info);
    PlatformStru_OrderInfo stored;
    // Reads the order back under its key, so the log shows the amounts the store kept and not
    // those of the notice. An unknown amount held as DBL_MAX appears there as 1.79769e+308.
    if (m_pOrders->GetOrder(OrderKey(order), stored)) {
        CFileOpr::GetInstance()->FormatLog("报单冻结计算", "BID_RtnOrder: %s/%s/%g/%g/%g  ",
                            stored.InstrumentID, stored.OrderSysID, stored.freezeMargin, stored.freezeCommission,
                            stored.freezeCash);
    }
    // The funds follow the orders and positions, because their frozen amounts are taken from
    // there.
    m_pTradingAccount->UpdateByOrders();
}

void CPlatformDataMgr::OnRtnTrade(PlatformStru_TradeInfo& trade) {
    PlatformStru_InstrumentInfo info;
    if (!trade.InstrumentID[0] || !m_pInstruments->GetInstrumentInfo(FieldText(trade.InstrumentID), info)) return;
    // A repeated notice of a stored trade is not applied again.
    if (!m_pTrades->OnRtnTrade(trade, info)) return;
    // With calculation switched off, a trade reaches only the trade store and the totals; details,
    // positions and funds are not touched by the notice.
    if (m_Params.IsCalculate) {
        PlatformStru_BrokerTradingParams params;
        GetBrokerTradingParams(params);
        PositionDetailChangeMap changes;
        CombBreakUpMap breakUps;
        ClosedVolumeMap closedVolumes;
        PositionDetailCombChangeMap combChanges;
        // Applies the trade to the single lots first. The collected changes and broken-up
        // combinations are the input of the steps below, so this call cannot move down.
        m_pPositionDetails->UpdateByTrade(trade, info, changes, breakUps, params);
        // Writes the closing results back to the trade stored under RecordID, and passes the
        // commission by address so that the call can set it in this copy too.
        m_pTrades->SetCloseInfo(trade.RecordID, info, trade.CloseTodayVolume, trade.CloseProfitByDate,
                                trade.CloseProfitByTrade, &trade.TradeCommission);
        // Offset flag '0' is an opening trade, which closes nothing; the map then stays empty for
        // the next call.
        if (trade.OffsetFlag != '0') m_pPositionDetails->GetClosedVolumes(changes, closedVolumes);
        m_pPositionDetailCombs->UpdateByTrade(trade, closedVolumes, breakUps, combChanges);
        // Margins of combined lots are worked out after the combinations have taken the trade, and
        // the discount comes after that, as it uses their changes.
        m_pPositionDetails->UpdateCombDetailMargins(changes);
        m_pPositionDetails->ApplyCombMarginDiscount(changes, combChanges);
        // Trade type '4' with an opening flag creates combinations, so only then are the new pairs
        // linked back to the lots.
        if (trade.TradeType == '4' && trade.OffsetFlag == '0')
            m_pPositionDetails->UpdateCombByTrade(combChanges);
        // Positions and combination positions are sums over the lots and follow once these are
        // final; the funds follow the positions.
        m_pPositions->UpdateByTrade(trade, changes, info);
        m_pPositionCombs->UpdateByTrade(trade, combChanges);
        m_pTradingAccount->UpdateAll();
    }
    // Runs last in both modes, so with calculation on it adds the trade with its commission
    // already set.
    m_pTradeTotals->AddTrade(trade);
}

// Same path as UpdateByQuot, for callers that do not need to know whether a detail is open.
void CPlatformDataMgr::OnRtnDepthMarketData(const PlatformStru_DepthMarketData& quote) { UpdateByQuot(quote); }

namespace {

// A quote's inputs from the account's stores.
class StoreQuoteInputs : public CQuoteInputs {
public:
    // The id is kept as a reference, so the string must live longer than this object; in
    // UpdateByQuot both are locals and the id is declared first.
    StoreQuoteInputs(CPlatformDataMgr& mgr, const std::string& instrumentID) : m_Mgr(mgr), m_ID(instrumentID) {}

protected:
    bool FetchInstrument(PlatformStru_InstrumentInfo& out) override { return m_Mgr.GetInstrumentInfo(m_ID, out); }
    void FetchParams(PlatformStru_BrokerTradingParams& out) override { m_Mgr.GetBrokerTradingParams(out); }

private:
    CPlatformDataMgr& m_Mgr;
    const std::string& m_ID;
};

}  // namespace

// Each store once, each under its own lock: the quote kept, then what is held of the instrument
// brought up to date; the instrument record and the parameters are fetched only for held ones.
bool CPlatformDataMgr::UpdateByQuot(const PlatformStru_DepthMarketData& quote) {
    const std::string id = FieldText(quote.InstrumentID);
    if (id.empty()) return false;
    // A quote of an unlisted instrument is not stored, but the caller still learns whether an open
    // detail exists.
    if (!m_pInstruments->HasInstrument(id)) return m_pPositionDetails->HasOpenPositionDetail(id);
    // The quote is stored before the calculations, because the details and positions can also read
    // quotes from this store.
    m_pQuots->SetQuotInfo(quote);
    StoreQuoteInputs inputs(*this, id);
    // Asked once: a quote neither opens nor closes a detail.
    const bool open = m_pPositionDetails->UpdateByQuot(quote, id, inputs);
    m_pPositions->UpdateByQuot(quote, id, inputs);
    // Without an open detail the quote cannot move the floating figures, so the funds are left
    // alone. The parameters come from inputs, which saves fetching them again.
    if (open) m_pTradingAccount->UpdateByQuot(true, &inputs.Params());
    return open;
}

void CPlatformDataMgr::OnRspQryDepthMarketData(const PlatformStru_DepthMarketData& quote) {
    PlatformStru_InstrumentInfo info;
    const std::string id = FieldText(quote.InstrumentID);
    // A queried quote is stored only for a listed instrument, since the frozen amounts below need
    // its record.
    if (id.empty() || !m_pInstruments->GetInstrumentInfo(id, info)) return;
    m_pQuots->SetQuotInfo(quote);
    m_pPositions->OnQuoteStored(quote);
    PlatformStru_BrokerTradingParams params;
    GetBrokerTradingParams(params);
    // A queried quote may supply the price an order's frozen amount was waiting for. Both calls
    // run before the test, because joining them with || would skip the commission whenever the
    // margin had changed.
    const bool a = m_pOrders->UpdateFrozenMarginByRate(id, info, params);
    const bool b = m_pOrders->UpdateFrozenCommissionByRate(id, info);
    if (a || b) m_pTradingAccount->UpdateByOrders();
}

// A query that found nothing answers once, without a record: its last answer still reaches the
// store, so that the merge of the query runs and drops what is gone. An answer with a real error
// and no record reaches no store and wipes nothing.
void CPlatformDataMgr::OnRspQryOrder(PlatformStru_OrderInfo& order, int errorID, bool isLast) {
    if (!order.InstrumentID[0] && !IsNoRecordEnd(errorID, isLast)) return;
    PlatformStru_BrokerTradingParams params;
    GetBrokerTradingParams(params);
    m_pOrders->OnRspQryOrder(order, errorID, isLast, params);
    // The funds are summed once when the query ends, not after each of its orders.
    if (isLast) m_pTradingAccount->UpdateByOrders();
}

void CPlatformDataMgr::OnRspQryTrade(PlatformStru_TradeInfo& trade, int errorID, bool isLast) {
    if (!trade.InstrumentID[0] && !IsNoRecordEnd(errorID, isLast)) return;
    m_pTrades->OnRspQryTrade(trade, errorID, isLast);
    if (!isLast) return;
    // The totals are rebuilt from the finished trade list before the funds read the commissions.
    m_pTradeTotals->OnRspQryTrade(true);
    m_pTradingAccount->UpdateAll();
}

// Combination answers ("PRT " or a listed combination) belong to the combination positions;
// ordinary ones to the positions, which drop a record of an unlisted instrument (-1) but still
// end their query. The store that did not get the last answer is told the end of the query.
void CPlatformDataMgr::OnRspQryInvestorPosition(PlatformStru_Position& position, int errorID, bool isLast) {
    const std::string id = FieldText(position.InstrumentID);
    if (id.empty() && !IsNoRecordEnd(errorID, isLast)) return;
    PlatformStru_InstrumentInfo info;
    // An empty id is not looked up, so the end of a query that found nothing counts as not listed
    // and takes the ordinary branch.
    const bool listed = !id.empty() && m_pInstruments->GetInstrumentInfo(id, info);
    // A name shorter than four characters simply compares unequal. The prefix counts even if the
    // instrument is not listed; otherwise class '3' decides.
    const bool comb = id.compare(0, 4, "PRT ") == 0 || (listed && info.ProductClass == '3');
    if (comb) {
        if (isLast) m_pPositions->OnRspQryPosition(position, -1, true);
        m_pPositionCombs->OnRspQryPosition(position, errorID, isLast);
    } else {
        // For a query that found nothing, listed is false: this store gets -1 with the last flag
        // and the combinations get the same below, so both end their query without taking a
        // record.
        m_pPositions->OnRspQryPosition(position, listed ? errorID : -1, isLast);
        if (isLast) m_pPositionCombs->OnRspQryPosition(position, -1, true);
    }
    if (isLast) m_pTradingAccount->UpdateAll();
}

void CPlatformDataMgr::OnRspQryTradingAccount(const PlatformStru_TradingAccountInfo& account) {
    m_pTradingAccount->OnRspQryTradingAccount(account);
}

void CPlatformDataMgr::OnRspQryInstrumentMarginRate(const PlatformStru_InstrumentMarginRate& rate, int errorID,
                                                    bool& changed) {
    // Cleared first, so each early return reports no change. It becomes true when frozen margin,
    // position margin or combination margin was altered, and the caller decides by it whether to
    // query the account again.
    changed = false;
    PlatformStru_InstrumentInfo info;
    const std::string id = FieldText(rate.InstrumentID);
    if (id.empty() || !m_pInstruments->GetInstrumentInfo(id, info)) return;
    if (errorID == 0) {
        // The rate is stored before anything is recalculated, because the stores below read it
        // from there.
        m_pRates->SetMarginRate(id, rate);
        PlatformStru_BrokerTradingParams params;
        GetBrokerTradingParams(params);
        if (m_pOrders->UpdateFrozenMarginByRate(id, info, params)) {
            m_pTradingAccount->UpdateByOrders();
            changed = true;
        }
        // The lots are updated before the positions and combinations whose margins are built from
        // them.
        m_pPositionDetails->UpdateByMarginRate(rate, info, params);
        m_pPositions->UpdateByRate(id);
        m_pPositions->UpdateAllByRate(id);
        // Both results are taken before the test, so a change in the positions does not keep the
        // combinations from being updated.
        const bool x = m_pPositions->UpdateMarginByRate(rate);
        const bool y = m_pPositionCombs->UpdateMarginByRate(id);
        if (x || y) {
            m_pTradingAccount->UpdateMarginFromPositions();
            changed = true;
        }
    } else if (errorID == CPlatformDataMgr_Rates::NoRecordResult) {
        m_pRates->AddMarginRateNoRecord(id);
    }
}

void CPlatformDataMgr::OnRspQryInstrumentCommissionRate(const PlatformStru_InstrumentCommissionRate& rate,
                                                        int errorID) {
    const std::string id = FieldText(rate.InstrumentID);
    if (id.empty()) return;
    if (errorID == 0) {
        PlatformStru_InstrumentInfo info;
        if (!m_pInstruments->GetInstrumentInfo(id, info)) return;
        m_pRates->SetCommissionRate(id, rate);
        const bool a = m_pOrders->UpdateFrozenCommissionByRate(id, info);
        // The trades get their commissions first; the totals on the next line sum them.
        const bool t = m_pTrades->UpdateCommissionByRate(id, info, rate);
        m_pTradeTotals->UpdateCommissionByRate(id);
        m_pPositions->UpdateByRate(id);
        m_pPositions->UpdateAllByRate(id);
        const bool p = m_pPositions->UpdateByCommissionRate(rate);
        // Frozen commission belongs to the order figures and paid commission to the trades and
        // positions, so each part of the funds is refreshed only if its source changed.
        if (a) m_pTradingAccount->UpdateByOrders();
        if (t || p) m_pTradingAccount->UpdateCommission();
    } else if (errorID == CPlatformDataMgr_Rates::NoRecordResult) {
        m_pRates->AddCommissionRateNoRecord(id);
    }
}

void CPlatformDataMgr::OnRspQryProduct(const PlatformStru_ProductInfo& product) {
    // A product without an id could not be found again and is ignored.
    if (!product.ProductID[0]) return;
    m_pInstruments->SetProductInfo(FieldText(product.ProductID), product);
}

void CPlatformDataMgr::OnRspQryInstrument(const PlatformStru_InstrumentInfo& instrument, bool simulation,
                                          bool isLast) {
    const std::string id = FieldText(instrument.InstrumentID);
    // Called even without an instrument id, so that the store also sees a last answer that carries
    // no record.
    m_pInstruments->SetInstrumentInfo(id, instrument, simulation, isLast);
    if (instrument.InstrumentID[0]) m_bInstrumentsArrived = true;
    // Outside the first list after a change of day, instruments are added or replaced and none is
    // removed.
    if (!m_bListingNewDay) return;
    if (!id.empty()) m_NewDayInstruments.insert(id);
    // An empty list is not taken as proof that everything expired: nothing is removed and the
    // collection stays open for the next query.
    if (!isLast || m_NewDayInstruments.empty()) return;
    // The new day's answer lists all its instruments: those it lacks have expired.
    const std::vector<std::string> gone = m_pInstruments->RemoveInstrumentsNotIn(m_NewDayInstruments);
    // Quotes and rates go only for the removed instruments. With a, b and c stored and b, c and d
    // answered, a goes from all three stores, while b and c keep their rates.
    const std::set<std::string> goneIDs(gone.begin(), gone.end());
    m_pQuots->RemoveQuots(goneIDs);
    m_pRates->RemoveRates(goneIDs);
    m_bListingNewDay = false;
    m_NewDayInstruments.clear();
}

void CPlatformDataMgr::OnRspQryInvestorPositionDetail(PlatformStru_PositionDetail& detail, int errorID,
                                                      bool isLast) {
    if (!detail.InstrumentID[0] && !IsNoRecordEnd(errorID, isLast)) return;
    PlatformStru_BrokerTradingParams params;
    GetBrokerTradingParams(params);
    // Only the details change here; the funds are not summed again by this answer.
    m_pPositionDetails->OnRspQryPositionDetail(detail, errorID, isLast, params);
}

void CPlatformDataMgr::OnRspQryInvestorPositionCombDetail(PlatformStru_PositionDetailComb& detail, int errorID,
                                                          bool isLast) {
    if (!detail.InstrumentID[0] && !IsNoRecordEnd(errorID, isLast)) return;
    m_pPositionDetailCombs->OnRspQryPositionDetailComb(detail, errorID, isLast);
    if (!isLast) return;
    // Once the combinations are complete, their keys are passed to the single lots, which can then
    // be matched with them. Before the last answer the set would be partial.
    std::vector<PositionDetailCombKey> keys;
    m_pPositionDetailCombs->GetAllPositionDetailCombs(keys);
    m_pPositionDetails->UpdateByPositionDetailCombs(keys);
}

void CPlatformDataMgr::OnRspQryExecOrder(const PlatformStru_ExecOrderField& order) {
    m_pPositions->OnRspQryExecOrder(order);
}

void CPlatformDataMgr::OnRtnExecOrder(const PlatformStru_ExecOrderField& order) {
    bool changed = false;
    m_pPositions->UpdateByExecOrder(order, changed);
    // Exercise notices act on the funds only through the frozen part of the positions, so an
    // unchanged position saves the update.
    if (changed) m_pTradingAccount->UpdateByOrders();
}

void CPlatformDataMgr::OnTradeLogin(const CThostFtdcRspUserLoginField& login, uint32_t tickCount) {
    LoginTimeInfo times;
    std::memset(&times, 0, sizeof times);
    // The stored times are read first and overwritten in part, so members not set here keep their
    // values.
    m_pInstruments->GetLoginInfo(times);
    // The local tick count is kept beside the exchange times of the same login, which ties those
    // times to the local clock.
    times.LoginTickCount = tickCount;
    CopyText(times.TradingDay, login.TradingDay);
    CopyText(times.SHFETime, login.SHFETime);
    CopyText(times.DCETime, login.DCETime);
    CopyText(times.CZCETime, login.CZCETime);
    CopyText(times.FFEXTime, login.FFEXTime);
    CopyText(times.LoginTime, login.LoginTime);
    CopyText(times.INETime, login.INETime);
    m_pInstruments->SetLoginInfo(times);
    CCritSecGuard guard(m_Lock);
    // The answer is appended and the pointer moved afterwards, so a reader sees either the old
    // record or the complete new one, never one being overwritten. This relies on a container
    // whose elements stay in place when it grows.
    m_LoginAnswers.push_back(login);
    m_pLoginAnswer.store(&m_LoginAnswers.back(), std::memory_order_release);
}

bool CPlatformDataMgr::GetInstrumentInfo(const std::string& InstrumentID, PlatformStru_InstrumentInfo& out) {
    return m_pInstruments->GetInstrumentInfo(InstrumentID, out);
}

bool CPlatformDataMgr::HasQuot(const std::string& InstrumentID) {
    // The empty function only asks whether the quote exists and avoids copying the record.
    return m_pQuots->ReadQuotInfo(InstrumentID, [](const PlatformStru_DepthMarketData&) {});
}

void CPlatformDataMgr::GetWaitOrderInstrumentSet(std::set<std::string>& out) {
    m_pOrders->GetWaitOrderInstrumentSet(out);
}

void CPlatformDataMgr::GetWaitOrderInstrumentSetEx(std::set<std::string>& out) {
    m_pOrders->GetWaitOrderInstrumentSetEx(out);
}

void CPlatformDataMgr::GetInstrumentSetByProductID(const std::string& ProductID, std::set<std::string>& out) {
    // Emptied here so that ids from an earlier use of the set cannot pass for instruments of this
    // product.
    out.clear();
    m_pInstruments->GetInstrumentSetByProductID(ProductID, out);
}

std::string CPlatformDataMgr::GetQryCommissionRateInstrumentID() {
    std::string id;
    m_pRates->GetQryCommissionRateInstrumentID(id);
    return id;
}

void CPlatformDataMgr::SetQryCommissionRateInstrumentID(const std::string& InstrumentID) {
    // Remembers the instrument the commission query asked for. The answer may name only the
    // product, and the routing then needs this id to file the rate.
    m_pRates->SetQryCommissionRateInstrumentID(InstrumentID);
}

bool CPlatformDataMgr::GetLegInstrumentID(const std::string& InstrumentID, std::string& leg1, std::string& leg2) {
    // Works on the name alone; neither the combination nor its legs need to be listed.
    return SplitCombInstrumentID(InstrumentID, leg1, leg2);
}

// The leading :: selects the free function. Without it the method would call itself without end.
bool CPlatformDataMgr::IsWaitingOrder(const PlatformStru_OrderInfo& order) { return ::IsWaitingOrder(order); }

void CPlatformDataMgr::GetVisibleQuots(std::vector<PlatformStru_DepthMarketData>& out) {
    out.clear();
    std::set<std::string> ids;
    // Starts from the instrument list and not from the quotes, so a quote whose instrument is not
    // in that list is left out. The set gives the result in ascending order of id.
    m_pInstruments->GetInstrumentList(ids, std::string());
    PlatformStru_DepthMarketData quote;
    for (const std::string& id : ids)
        if (m_pQuots->GetQuotInfo(id, quote)) out.push_back(quote);
}

// Opens a query on the store concerned before its answers arrive. The filter applies to positions
// and details; orders and trades are prepared as a whole.
void CPlatformDataMgr::PrepareQuery(QryStoreKind kind, const std::string& filter) {
    switch (kind) {
    case QryStoreKind::Orders: m_pOrders->Clear(); break;
    case QryStoreKind::Trades: m_pTrades->Clear(); break;
    case QryStoreKind::Positions:
        // Answers of one position query are split between these two stores, so both are prepared
        // with the same filter.
        m_pPositions->Clear(filter);
        m_pPositionCombs->Clear(filter);
        break;
    case QryStoreKind::PositionDetails: m_pPositionDetails->Clear(filter); break;
    case QryStoreKind::PositionDetailCombs: m_pPositionDetailCombs->Clear(filter); break;
    default: break;
    }
}

// Empties the stores by acting out, for each, a query that found nothing: prepare it, then send an
// end without a record. This takes the same path as real answers, so dependent figures follow.
// Instruments, quotes and rates stay until the new day's list shows which have expired.
void CPlatformDataMgr::StartNewTradingDay() {
    m_pTradingAccount->Clear();
    PrepareQuery(QryStoreKind::Orders, std::string());
    PlatformStru_OrderInfo order;
    OnRspQryOrder(order, kNoRecordErrorID, true);
    PrepareQuery(QryStoreKind::Trades, std::string());
    PlatformStru_TradeInfo trade;
    OnRspQryTrade(trade, kNoRecordErrorID, true);
    // Not covered by the acted-out trade query, so it is cleared separately.
    m_pTrades->ClearCloseTodayQuota();
    PrepareQuery(QryStoreKind::PositionDetailCombs, std::string());
    PlatformStru_PositionDetailComb comb;
    OnRspQryInvestorPositionCombDetail(comb, kNoRecordErrorID, true);
    PrepareQuery(QryStoreKind::PositionDetails, std::string());
    PlatformStru_PositionDetail detail;
    OnRspQryInvestorPositionDetail(detail, kNoRecordErrorID, true);
    PrepareQuery(QryStoreKind::Positions, std::string());
    PlatformStru_Position position;
    OnRspQryInvestorPosition(position, kNoRecordErrorID, true);
    // The updates above computed on the emptied stores: the records start cleared again.
    m_pTradingAccount->Clear();
    ClearSettlementInfo();
    // From here on OnRspQryInstrument collects ids, and the next complete list decides which
    // instruments are dropped.
    m_bListingNewDay = true;
    m_NewDayInstruments.clear();
}

void CPlatformDataMgr::ReCalcu_AsInitQrySucc() {
    // Replays the trades into the details first; the combination costs and the funds below are
    // built on the result.
    m_pPositionDetails->ReCalcuByTrades();
    // The replay gave the queried trades the commissions of the rates known by now (those of the
    // day's cache, for which no answer comes): their totals sum them.
    m_pTradeTotals->UpdateAllCommissions();
    m_pPositionCombs->UpdateAllCost();
    m_pTradingAccount->UpdateAll();
}

std::string CPlatformDataMgr::GetPositionsQryKeyText() {
    std::string text;
    m_pPositions->GetQryKeyText(text);
    return text;
}

std::string CPlatformDataMgr::GetPositionDetailsQryKeyText() {
    std::string text;
    m_pPositionDetails->GetQryKeyText(text);
    return text;
}

std::string CPlatformDataMgr::GetPositionCombsQryKeyText() {
    std::string text;
    m_pPositionCombs->GetQryKeyText(text);
    return text;
}

bool CPlatformDataMgr::HasOpenPositionDetail(const std::string& InstrumentID) {
    return m_pPositionDetails->HasOpenPositionDetail(InstrumentID);
}

void CPlatformDataMgr::GetInstrumentsWithDetails(std::set<std::string>& out) {
    m_pPositionDetails->GetInstrumentsWithDetails(out);
}

int32_t CPlatformDataMgr::GetPositionDetailCount() { return m_pPositionDetails->GetRecordCount(); }

bool CPlatformDataMgr::HasFundsMarginAndCommission() {
    // Both figures must be known; while either is still invalid, a changed margin rate sends no
    // account query.
    return !IsInvalidDouble(m_pTradingAccount->GetCurrMargin()) && !IsInvalidDouble(m_pTradingAccount->GetCommission());
}


// ---------------------------------------------------------------------------
// Own small stores.

void CPlatformDataMgr::OnRspQryInvestor(const CThostFtdcInvestorField& investor) {
    CCritSecGuard guard(m_Lock);
    // Record and flag change under one lock, so GetInvestor cannot see the flag without the data.
    m_Investor = investor;
    m_bInvestorKnown = true;
}

bool CPlatformDataMgr::GetInvestor(CThostFtdcInvestorField& out) {
    CCritSecGuard guard(m_Lock);
    // Without an answer the output is left as the caller passed it.
    if (!m_bInvestorKnown) return false;
    out = m_Investor;
    return true;
}

void CPlatformDataMgr::ClearSettlementInfo() {
    CCritSecGuard guard(m_Lock);
    m_SettlementText.clear();
    m_bSettlementComplete = false;
}

void CPlatformDataMgr::AppendSettlementInfo(const std::string& text, bool isLast) {
    CCritSecGuard guard(m_Lock);
    // A piece that arrives after a complete text starts a new one. The pieces A and B, the second
    // marked last, give AB; a following C replaces it, and the text counts as incomplete until its
    // own last piece.
    if (m_bSettlementComplete) {
        m_SettlementText.clear();
        m_bSettlementComplete = false;
    }
    m_SettlementText += text;
    if (isLast) m_bSettlementComplete = true;
}

int CPlatformDataMgr::GetSettlementInfo(std::string& out) {
    CCritSecGuard guard(m_Lock);
    // Returns -1 and leaves the output alone while pieces are still missing, so a partial text is
    // not handed out.
    if (!m_bSettlementComplete) return -1;
    out = m_SettlementText;
    return 0;
}

void CPlatformDataMgr::OnRspQryContractBank(const CThostFtdcContractBankField& bank) {
    // Filed by bank name, so a second answer with the same name replaces the first.
    m_ContractBanks[FieldText(bank.BankName)] = bank;
}

void CPlatformDataMgr::SetBrokerTradingParams(const PlatformStru_BrokerTradingParams& params) {
    CCritSecGuard guard(m_Lock);
    m_BrokerTradingParams = params;
    // Once set, the flag stays set for the life of the manager; a new trading day does not reset
    // it.
    m_bBrokerTradingParamsKnown = true;
}

bool CPlatformDataMgr::IsBrokerTradingParamsKnown() {
    CCritSecGuard guard(m_Lock);
    return m_bBrokerTradingParamsKnown;
}

bool CPlatformDataMgr::GetBrokerTradingParams(PlatformStru_BrokerTradingParams& out) {
    CCritSecGuard guard(m_Lock);
    // The output is filled in either case, with the initial values if no answer has come. The
    // calculations in this class use it without looking at the result.
    out = m_BrokerTradingParams;
    return m_bBrokerTradingParamsKnown;
}

void CPlatformDataMgr::OnRspQryAccountregister(const CThostFtdcAccountregisterField& reg) {
    AccountregisterEntry entry;
    std::memset(&entry, 0, sizeof entry);
    CopyText(entry.BankID, reg.BankID);
    CopyText(entry.BankAccount, reg.BankAccount);
    CopyText(entry.CurrencyID, reg.CurrencyID);
    CopyText(entry.BankBranchID, reg.BankBranchID);
    CopyText(entry.BrokerID, reg.BrokerID);
    // The bank's name comes from the contract banks, matched by BankID, so those answers have to
    // be stored earlier. The first match wins, and its branch replaces the one copied from the
    // register record.
    for (const auto& kv : m_ContractBanks) {
        if (FieldText(kv.second.BankID) != FieldText(reg.BankID)) continue;
        CopyText(entry.BankName, kv.second.BankName);
        CopyText(entry.BankBranchID, kv.second.BankBrchID);
        break;
    }
    const std::string bankName = FieldText(entry.BankName);
    const std::string currency = FieldText(reg.CurrencyID);
    CCritSecGuard guard(m_Lock);
    // One entry is kept per bank name, the latest; the currencies of earlier ones survive in the
    // list below, each once and in order of arrival.
    m_Accountregister[bankName] = entry;
    std::vector<std::string>& list = m_CurrenciesByBank[bankName];
    if (std::find(list.begin(), list.end(), currency) == list.end()) list.push_back(currency);
}

int CPlatformDataMgr::GetAccountregisterList(std::map<std::string, AccountregisterEntry>& out) {
    CCritSecGuard guard(m_Lock);
    // Guards against being handed the member map itself. The result is the number of entries.
    if (&out != &m_Accountregister) out = m_Accountregister;
    return static_cast<int>(m_Accountregister.size());
}

void CPlatformDataMgr::AddCurrencies(std::vector<std::string>& list, bool addUSD, bool addCNY) {
    auto has = [&list](const char* c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    if (addUSD && !has("USD")) list.push_back("USD");
    // CNY and RMB name the same currency and are added as a pair, but only if neither is present:
    // a list holding just RMB, with both flags set, becomes RMB, USD.
    if (addCNY && !has("CNY") && !has("RMB")) {
        list.push_back("CNY");
        list.push_back("RMB");
    }
}

std::vector<std::string> CPlatformDataMgr::GetCurrencyListByBank(const std::string& BankName, bool addUSD,
                                                                 bool addCNY) {
    std::vector<std::string> list;
    {
        CCritSecGuard guard(m_Lock);
        auto it = m_CurrenciesByBank.find(BankName);
        // The list is copied under the lock and extended after it is released, so the additions
        // never reach the stored list. An unknown bank yields only the added currencies.
        if (it != m_CurrenciesByBank.end()) list = it->second;
    }
    AddCurrencies(list, addUSD, addCNY);
    return list;
}

std::vector<std::string> CPlatformDataMgr::GetCurrencyList(bool addUSD, bool addCNY) {
    std::set<std::string> all;
    {
        CCritSecGuard guard(m_Lock);
        // The set merges the banks' lists, so a currency held at several banks appears once.
        for (const auto& kv : m_CurrenciesByBank) all.insert(kv.second.begin(), kv.second.end());
    }
    std::vector<std::string> list(all.begin(), all.end());
    AddCurrencies(list, addUSD, addCNY);
    // Sorted again because AddCurrencies appends at the end: USD with addCNY gives USD, CNY, RMB
    // and is returned as CNY, RMB, USD.
    std::set<std::string> sorted(list.begin(), list.end());
    return std::vector<std::string>(sorted.begin(), sorted.end());
}

void CPlatformDataMgr::OnRspQryExchangeRate(const CThostFtdcExchangeRateField& rate) {
    // The key is the ordered pair, so USD to CNY and CNY to USD are separate entries, and a new
    // answer replaces the old one for its direction.
    m_ExchangeRates[std::make_pair(FieldText(rate.FromCurrencyID), FieldText(rate.ToCurrencyID))] = rate;
}

bool CPlatformDataMgr::GetExchangeRate(const std::string& from, const std::string& to,
                                       CThostFtdcExchangeRateField& out) {
    auto it = m_ExchangeRates.find(std::make_pair(from, to));
    // Only the asked direction is looked up; a rate stored for the reverse is not inverted, and
    // the output stays unchanged.
    if (it == m_ExchangeRates.end()) return false;
    out = it->second;
    return true;
}
