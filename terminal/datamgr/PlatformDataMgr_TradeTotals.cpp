/*
 * Keeps running totals of trades, one per trade key, holding volume, average price and commission.
 * A new trade is folded into its total at once, while the end of a trade query rebuilds the totals
 * from the trades store. A rate change replaces only the commissions, summed again from that
 * store. Public operations hold m_Lock throughout, including during their calls into the trades
 * store.
 */
#include "terminal/datamgr/PlatformDataMgr_TradeTotals.h"

#include <cfloat>
#include <cstring>
#include <set>

#include "terminal/datamgr/TradeCalc.h"

namespace {

// The zero fill supplies the terminator, so maxChars must stay below N. With maxChars 8, a
// 10-character source is cut to its first 8. strnlen keeps the read inside src even when it has no
// terminator.
template <size_t N, size_t M>
void CopyField(char (&dst)[N], const char (&src)[M], size_t maxChars)
{
    memset(dst, 0, N);
    size_t n = strnlen(src, M);
    if (n > maxChars) n = maxChars;
    memcpy(dst, src, n);
}

}  // namespace

CPlatformDataMgr_TradeTotals::CPlatformDataMgr_TradeTotals(std::atomic<int>* recordIDCounter,
                                                           std::atomic<int>* updateSeqCounter,
                                                           CPlatformDataMgr_Trades* trades)
    : m_pTrades(trades), m_Totals(recordIDCounter, updateSeqCounter)
{
}

void CPlatformDataMgr_TradeTotals::AddTrade(const PlatformStru_TradeInfo& trade)
{
    CCritSecGuard guard(m_Lock);
    const TradeTotalKey key(trade);
    PlatformStru_TradeTotalInfo* total = nullptr;
    if (m_Totals.GetPtr(key, total)) {
        TradeTotalSum sum;
        sum.AveragePrice = total->Price;
        sum.Volume = total->Volume;
        sum.Commission = total->Commission;
        AddTradeToTotal(sum, trade.Price, trade.Volume, trade.TradeCommission);
        total->Price = sum.AveragePrice;
        total->Volume = sum.Volume;
        total->Commission = sum.Commission;
        // The record was edited in place through the pointer, so the change must be marked here
        // for the record to carry a new sequence.
        total->UpdateSeq = m_Totals.MarkChanged(total->RecordID);
        return;
    }
    // First trade of this key: its own price is the average.
    PlatformStru_TradeTotalInfo t;
    CopyField(t.Account, trade.Account, 31);
    CopyField(t.ExchangeID, trade.ExchangeID, 8);
    CopyField(t.InstrumentID, trade.InstrumentID, 30);
    t.Direction = trade.Direction;
    t.OffsetFlag = trade.OffsetFlag;
    t.Price = trade.Price;
    t.Volume = trade.Volume;
    t.Commission = trade.TradeCommission;
    m_Totals.NewOrUpdate(t);
}

void CPlatformDataMgr_TradeTotals::OnRspQryTrade(bool isLast)
{
    // Earlier answers are skipped because the rebuild reads the trades store, which must already
    // hold the whole result.
    if (!isLast) return;
    CCritSecGuard guard(m_Lock);
    m_Totals.BeginQuery(std::string());
    m_Totals.QueryAnswer(PlatformStru_TradeTotalInfo(), true, true);
    std::set<TradeTotalKey> keys;
    m_pTrades->GetTradeTotalKeys(keys);
    for (const TradeTotalKey& key : keys) {
        PlatformStru_TradeTotalInfo total;
        if (m_pTrades->BuildTradeTotal(key, total)) m_Totals.NewOrUpdate(total);
    }
}

bool CPlatformDataMgr_TradeTotals::UpdateCommissionByRate(const std::string& instrumentID)
{
    CCritSecGuard guard(m_Lock);
    const std::set<int>* idsPtr = nullptr;
    if (!m_Totals.GetIDsOfInstrument(instrumentID, idsPtr)) return false;
    // Passes a copy of the ids, so the loop does not walk the index inside m_Totals while records
    // are being marked.
    return UpdateCommissions_Internal(std::vector<int>(idsPtr->begin(), idsPtr->end()));
}

bool CPlatformDataMgr_TradeTotals::UpdateAllCommissions()
{
    CCritSecGuard guard(m_Lock);
    std::vector<int> ids;
    m_Totals.GetAllIDs(ids);
    return UpdateCommissions_Internal(ids);
}

// The caller must hold m_Lock. Returns true if at least one commission differed; equal ones keep
// their sequence.
bool CPlatformDataMgr_TradeTotals::UpdateCommissions_Internal(const std::vector<int>& ids)
{
    bool changed = false;
    for (int id : ids) {
        PlatformStru_TradeTotalInfo* total = nullptr;
        if (!m_Totals.GetPtrByID(id, total)) continue;
        PlatformStru_TradeTotalInfo summed;
        if (!m_pTrades->BuildTradeTotal(TradeTotalKey(*total), summed)) continue;
        if (summed.Commission != total->Commission) {
            total->Commission = summed.Commission;
            total->UpdateSeq = m_Totals.MarkChanged(id);
            changed = true;
        }
    }
    return changed;
}

int CPlatformDataMgr_TradeTotals::GetAllTradeTotals(std::vector<PlatformStru_TradeTotalInfo>& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Totals.GetAll(out);
}

int CPlatformDataMgr_TradeTotals::GetTradeTotalsOfInstrument(const std::string& instrumentID,
                                                             std::vector<PlatformStru_TradeTotalInfo>& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Totals.GetByInstrument(instrumentID, out);
}

