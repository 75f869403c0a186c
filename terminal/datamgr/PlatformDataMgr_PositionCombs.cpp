/*
 * Keeps combination positions and recomputes their cost from the details of their legs. Query
 * answers pass through OnRspQryPosition into the record set; trades go through UpdateByTrade,
 * which turns changed combination details into position keys, resets those records and has
 * UpdateCost rebuild them. UpdateAllCost runs the same calculation over the stored records but
 * leaves their volume and margins alone. The lock stays held during calls to the sources, so the
 * stores behind them must not wait on this one.
 */
#include "terminal/datamgr/PlatformDataMgr_PositionCombs.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <set>

#include "terminal/datamgr/PositionCalc.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/Tools.h"

namespace {

// A struct's text array may fill all its bytes without a terminating zero, so the length is
// bounded by the array size.
std::string SlotText(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }
// Takes the size with sizeof, so f must be an array; given a pointer it would cut the text to the
// pointer's size.
#define TEXT(f) SlotText(f, sizeof(f))

// The cost log; its texts are GBK.
const char* const kCostLog = "计算组合持仓成本.log";
#define COST_STEP "UpdateCostByPositionDetialComb_Internal-"
#define GBK_START "\xBF\xAA\xCA\xBC"  // 开始
#define GBK_END "\xBD\xE1\xCA\xF8"    // 结束
// 取对应的组合持仓明细失败
#define GBK_NO_COMB_DETAIL \
    "\xC8\xA1\xB6\xD4\xD3\xA6\xB5\xC4\xD7\xE9\xBA\xCF\xB3\xD6\xB2\xD6\xC3\xF7\xCF\xB8\xCA\xA7\xB0\xDC"
// 取对应的持仓明细失败
#define GBK_NO_DETAIL "\xC8\xA1\xB6\xD4\xD3\xA6\xB5\xC4\xB3\xD6\xB2\xD6\xC3\xF7\xCF\xB8\xCA\xA7\xB0\xDC"
// 获取单腿合约信息失败
#define GBK_NO_LEG_INSTRUMENT \
    "\xBB\xF1\xC8\xA1\xB5\xA5\xCD\xC8\xBA\xCF\xD4\xBC\xD0\xC5\xCF\xA2\xCA\xA7\xB0\xDC"
// The digits are literals of their own because a hex escape takes in every hex digit that follows;
// \xDA directly followed by 0 would be read as one oversized character.
#define GBK_NOT_0_OR_1 "\xB2\xBB\xB5\xC8\xD3\xDA" "0" "\xBA\xCD" "1"  // 不等于0和1
#define GBK_GOT "\xBB\xF1\xC8\xA1"                                     // 获取

bool IsPrtID(const char* id) { return strncmp(id, "PRT ", 4) == 0; }

// With 5 held and 2 of them from today, 3 remain from earlier days. If either count is unset the
// result is unset too, since subtracting the marker would give a number that looks real.
void SetYdPositionRemain(PlatformStru_Position& p) {
    p.YdPositionRemain =
        p.Position == UNSET_INT || p.TodayPosition == UNSET_INT ? UNSET_INT : p.Position - p.TodayPosition;
}

}  // namespace

CPlatformDataMgr_PositionCombs::CPlatformDataMgr_PositionCombs(std::atomic<int>* recordIDCounter,
                                                               std::atomic<int>* updateSeqCounter,
                                                               IPositionCombSources* sources)
    : m_pSources(sources), m_Positions(recordIDCounter, updateSeqCounter) {}

// --- cost --------------------------------------------------------------------------------------

void CPlatformDataMgr_PositionCombs::UpdateCost(const PositionKey& key, PlatformStru_Position& p, bool recount) {
    CFileOpr* log = CFileOpr::GetInstance();
    log->FormatLog(kCostLog, COST_STEP GBK_START);
    std::vector<PositionDetailCombKey> keys;
    m_pSources->GetCombKeysOfCombPosition(key, keys);
    log->FormatLog(kCostLog, COST_STEP "1");

    std::vector<CombCostLeg> legs;
    double margin = 0.0, exchMargin = 0.0;
    for (const PositionDetailCombKey& k : keys) {
        PlatformStru_PositionDetailComb comb;
        // A failed lookup ends the loop but not the method: the legs and margin sums gathered up
        // to that point still go into the calculation below.
        if (!m_pSources->GetPositionDetailComb(k, comb)) {
            log->FormatLog(kCostLog, COST_STEP GBK_NO_COMB_DETAIL);
            break;
        }
        PlatformStru_PositionDetail leg;
        if (!m_pSources->GetPositionDetail(k.ToDetailKey(), leg)) {
            log->FormatLog(kCostLog, COST_STEP GBK_NO_DETAIL);
            break;
        }
        PlatformStru_InstrumentInfo inst;
        if (!m_pSources->GetInstrumentInfo(TEXT(k.InstrumentID), inst)) {
            log->FormatLog(kCostLog, COST_STEP GBK_NO_LEG_INSTRUMENT);
            break;
        }
        if (comb.LegID != 0 && comb.LegID != 1) {
            log->FormatLog(kCostLog, COST_STEP "LegID" GBK_NOT_0_OR_1);
            break;
        }
        if (legs.empty()) log->FormatLog(kCostLog, COST_STEP GBK_GOT "VolumeMultiple=%d", inst.VolumeMultiple);
        CombCostLeg l;
        l.LegID = comb.LegID;
        l.TotalAmt = comb.TotalAmt;
        l.IsToday = comb.IsToday != 0;
        l.OpenPrice = leg.OpenPrice;
        l.LastSettlementPrice = leg.LastSettlementPrice;
        l.VolumeMultiple = inst.VolumeMultiple;
        legs.push_back(l);
        // Once a leg has no margin (DBL_MAX), the sum keeps that value instead of growing into a
        // false total.
        margin = SaturatingAdd(margin, comb.Margin);
        exchMargin = SaturatingAdd(exchMargin, comb.ExchMargin);
    }

    // Saved first because the calculation writes into p, and the volume of a queried record has to
    // survive it.
    const int queriedPosition = p.Position;
    CalcCombPositionCost(legs, p);
    const int multiple = legs.empty() ? UNSET_INT : legs.front().VolumeMultiple;
    if (recount) {
        p.UseMargin = margin;
        p.ExchangeMargin = exchMargin;
    } else {
        // The volume stays the queried one; the averages follow it.
        p.Position = queriedPosition;
        if (!legs.empty()) UpdateAveragePrices(p, multiple);
    }
    log->FormatLog(kCostLog, COST_STEP "VolumeMultiple=%d", multiple);
    log->FormatLog(kCostLog, COST_STEP "AveragePositionPrice=%g AverageOpenPrice=%g", p.AveragePositionPrice,
                   p.AverageOpenPrice);
    log->FormatLog(kCostLog, COST_STEP GBK_END);
    p.UpdateSeq = m_Positions.MarkChanged(p.RecordID);
}

void CPlatformDataMgr_PositionCombs::UpdateAllCost() {
    CCritSecGuard guard(m_Lock);
    std::vector<PositionKey> keys;
    m_Positions.GetAllKeys(keys);
    for (const PositionKey& k : keys) {
        PlatformStru_Position* p = nullptr;
        if (m_Positions.GetPtr(k, p)) UpdateCost(k, *p, false);
    }
}

// --- trades ------------------------------------------------------------------------------------

PlatformStru_Position* CPlatformDataMgr_PositionCombs::CreateFromTrade(const PositionKey& key,
                                                                       const PlatformStru_TradeInfo& t,
                                                                       const PlatformStru_InstrumentInfo& inst) {
    // Builds the record for a combination position that is not stored yet. The identity comes from
    // the key; exchange, broker and investor from the trade; the combination's own data from the
    // instrument.
    PlatformStru_Position p;
    memcpy(p.Account, key.Account, sizeof(p.Account));
    snprintf(p.InstrumentID, sizeof(p.InstrumentID), "%s", TEXT(key.InstrumentID).c_str());
    p.PosiDirection = key.PosiDirection;
    p.HedgeFlag = key.HedgeFlag;
    CopyInstrumentFields(p, inst);
    memcpy(p.ExchangeID, t.ExchangeID, sizeof(p.ExchangeID));
    memcpy(p.BrokerID, t.BrokerID, sizeof(p.BrokerID));
    memcpy(p.InvestorID, t.InvestorID, sizeof(p.InvestorID));
    p.SettlementID = t.SettlementID;
    p.PositionDate = '1';
    snprintf(p.TradingDay, sizeof(p.TradingDay), "%s", m_pSources->GetTradingDay().c_str());
    for (int32_t* f : {&p.Position, &p.TodayPosition, &p.YdPosition, &p.OpenVolume, &p.CloseVolume, &p.LongFrozen,
                       &p.ShortFrozen, &p.CombPosition, &p.CombLongFrozen, &p.CombShortFrozen, &p.StrikeFrozen,
                       &p.AbandonFrozen, &p.CloseFrozenTotal, &p.CloseFrozenVolume, &p.CloseFrozenTodayPart,
                       &p.CloseFrozenYdPart, &p.CloseTodayFrozenVolume, &p.CloseYdFrozenVolume, &p.CanCloseVolume,
                       &p.CanCloseTodayVolume, &p.CanCloseYdVolume, &p.YdPositionRemain})
        *f = 0;
    for (double* f : {&p.OpenAmount, &p.CloseAmount, &p.PositionCost, &p.OpenCost, &p.LongFrozenAmount,
                      &p.ShortFrozenAmount, &p.FrozenMargin, &p.FrozenCommission, &p.FrozenCash, &p.Commission,
                      &p.PreMargin, &p.UseMargin, &p.UseMarginEx, &p.ExchangeMargin, &p.CashIn, &p.PositionProfit,
                      &p.CloseProfit, &p.CloseProfitByDate, &p.CloseProfitByTrade, &p.PositionProfitByTrade,
                      &p.TotalProfitByDate, &p.AveragePositionPrice, &p.AverageOpenPrice, &p.StrikeFrozenAmount,
                      &p.StrikeFrozenCommission, &p.StrikeFrozenMargin})
        *f = 0.0;
    // These rates and prices are not taken from the trade, and DBL_MAX marks them as having no
    // value; a zero would pass for a real price.
    for (double* f : {&p.MarginRateByMoney, &p.MarginRateByVolume, &p.PreSettlementPrice, &p.SettlementPrice,
                      &p.CurPrice})
        *f = DBL_MAX;
    m_Positions.NewOrUpdate(p);
    // The set holds its own record, so the caller gets a pointer to that one and not to the local
    // p, which ends with this method.
    PlatformStru_Position* stored = nullptr;
    m_Positions.GetPtr(key, stored);
    return stored;
}

void CPlatformDataMgr_PositionCombs::UpdateByTrade(const PlatformStru_TradeInfo& trade,
                                                   const PositionDetailCombChangeMap& changed) {
    CCritSecGuard guard(m_Lock);
    // Both legs of a combination lead to the same key, and the set makes sure that each position
    // is rebuilt once. Direction '0' on leg 0 and '1' on leg 1 both give side '2'.
    std::set<PositionKey> keys;
    for (const auto& kv : changed) {
        PlatformStru_PositionDetailComb c;
        // The map only tells which details changed; their current state is read afresh. Details
        // that are gone or carry no combination id have no position to rebuild.
        if (!m_pSources->GetPositionDetailComb(kv.first, c) || c.CombInstrumentID[0] == 0) continue;
        if (c.LegID != 0 && c.LegID != 1) continue;
        keys.insert(PositionKey(TEXT(c.Account).c_str(), TEXT(c.CombInstrumentID).c_str(),
                                CombPosiDirectionOfLeg(c.Direction, c.LegID), c.HedgeFlag));
    }
    for (const PositionKey& key : keys) {
        PlatformStru_InstrumentInfo inst;
        // An unknown combination is skipped before anything is reset, so a stored record keeps its
        // old figures.
        if (!m_pSources->GetInstrumentInfo(TEXT(key.InstrumentID), inst)) continue;
        PlatformStru_Position* p = nullptr;
        if (!m_Positions.GetPtr(key, p) && !(p = CreateFromTrade(key, trade, inst))) continue;
        // Figures from the last query or rebuild are wiped first, so nothing stale stands beside
        // the new volume. Volume, cost and margins restart at zero.
        p->Position = 0;
        p->PositionCost = p->OpenCost = p->AveragePositionPrice = p->AverageOpenPrice = 0.0;
        p->UseMargin = p->ExchangeMargin = 0.0;
        // These go to the unset markers and not to zero: after the trade their queried values no
        // longer hold, and zero would claim a known figure.
        p->TodayPosition = p->YdPosition = p->OpenVolume = UNSET_INT;
        for (double* f : {&p->OpenAmount, &p->CloseAmount, &p->Commission, &p->PositionProfit, &p->CloseProfit,
                          &p->CloseProfitByDate, &p->CloseProfitByTrade, &p->PositionProfitByTrade,
                          &p->TotalProfitByDate})
            *f = DBL_MAX;
        UpdateCost(key, *p, true);
    }
}

// --- query -------------------------------------------------------------------------------------

void CPlatformDataMgr_PositionCombs::OnRspQryPosition(PlatformStru_Position& r, int noRecord, bool isLast) {
    CCritSecGuard guard(m_Lock);
    // noRecord doubles as the drop flag: the branches below set it to -1 for a record that must
    // not be stored, and QueryAnswer gets it as a boolean.
    if (noRecord == 0) {
        PlatformStru_InstrumentInfo inst;
        PlatformStru_Position* buffered = nullptr;
        if (IsPrtID(r.InstrumentID)) {
            SetYdPositionRemain(r);
        } else if (!m_pSources->GetInstrumentInfo(TEXT(r.InstrumentID), inst) || inst.ProductClass != '3') {
            noRecord = -1;
        } else {
            CopyInstrumentFields(r, inst);
            // The same key came earlier in this query. This record is merged into the buffered one
            // and then dropped, since its share is already in there.
            if (m_Positions.GetQueryPtr(PositionKey(r), buffered)) {
                AccumulatePosition(*buffered, r);
                SetYdPositionRemain(*buffered);
                noRecord = -1;
            } else {
                PlatformStru_Position* stored = nullptr;
                if (m_Positions.GetPtr(PositionKey(r), stored)) {
                    r.PositionCost = stored->PositionCost;
                    r.OpenCost = stored->OpenCost;
                    r.AveragePositionPrice = stored->AveragePositionPrice;
                    r.AverageOpenPrice = stored->AverageOpenPrice;
                }
                SetYdPositionRemain(r);
            }
        }
    }
    // Called for dropped records as well, because the answer flagged isLast may be one of them and
    // the set still has to learn that the query is over.
    m_Positions.QueryAnswer(r, noRecord != 0, isLast);
}

void CPlatformDataMgr_PositionCombs::Clear(const std::string& text) {
    CCritSecGuard guard(m_Lock);
    m_Positions.BeginQuery(text);
}

void CPlatformDataMgr_PositionCombs::GetQryKeyText(std::string& text) {
    CCritSecGuard guard(m_Lock);
    text = m_Positions.GetQueryFilter();
}

// --- rates -------------------------------------------------------------------------------------

bool CPlatformDataMgr_PositionCombs::UpdateMarginByRate(const std::string& legInstrumentID) {
    CCritSecGuard guard(m_Lock);
    std::map<PositionKey, double> margins, exchMargins;
    m_pSources->GetCombPositionMarginsOfLeg(legInstrumentID, margins, exchMargins);
    bool changed = false;
    // Takes the field as a member pointer so that both margins share one rule: positions not held
    // are skipped, and a value that IsDoubleEqual finds equal does not count as a change.
    auto apply = [&](const std::map<PositionKey, double>& sums, double PlatformStru_Position::*field) {
        for (const auto& kv : sums) {
            PlatformStru_Position* p = nullptr;
            if (!m_Positions.GetPtr(kv.first, p) || IsDoubleEqual(p->*field, kv.second)) continue;
            p->*field = kv.second;
            changed = true;
        }
    };
    apply(margins, &PlatformStru_Position::UseMargin);
    apply(exchMargins, &PlatformStru_Position::ExchangeMargin);
    return changed;
}

// --- getters -----------------------------------------------------------------------------------

void CPlatformDataMgr_PositionCombs::GetTotalMargin(double& total) {
    CCritSecGuard guard(m_Lock);
    std::vector<PositionKey> keys;
    m_Positions.GetAllKeys(keys);
    total = 0.0;
    for (const PositionKey& k : keys) {
        PlatformStru_Position* p = nullptr;
        if (m_Positions.GetPtr(k, p)) total = SaturatingAdd(total, p->UseMargin);
    }
}

double CPlatformDataMgr_PositionCombs::GetCombTotalMargin() {
    double total = 0.0;
    GetTotalMargin(total);
    return total;
}

int CPlatformDataMgr_PositionCombs::GetPositionCombs(std::vector<PlatformStru_Position>& out) {
    CCritSecGuard guard(m_Lock);
    return CollectHeld(nullptr, out);
}

int CPlatformDataMgr_PositionCombs::GetPositionCombsOfInstrument(const std::string& instrumentID,
                                                                 std::vector<PlatformStru_Position>& out) {
    CCritSecGuard guard(m_Lock);
    return CollectHeld(&instrumentID, out);
}

int CPlatformDataMgr_PositionCombs::CollectHeld(const std::string* instrumentID,
                                                std::vector<PlatformStru_Position>& out) {
    // out is emptied first and receives copies, which stay valid after the caller's lock is
    // released. A null instrumentID means no filter.
    out.clear();
    std::vector<PositionKey> keys;
    m_Positions.GetAllKeys(keys);
    for (const PositionKey& k : keys) {
        PlatformStru_Position* p = nullptr;
        if (!m_Positions.GetPtr(k, p) || p->Position <= 0) continue;
        if (instrumentID && strncmp(p->InstrumentID, instrumentID->c_str(), 31) != 0) continue;
        out.push_back(*p);
    }
    return (int)out.size();
}

int CPlatformDataMgr_PositionCombs::GetAllPositionCombIDs(std::vector<int>& out) {
    CCritSecGuard guard(m_Lock);
    // No volume test here, so the ids of records with Position 0 are included, unlike in
    // GetPositionCombs.
    m_Positions.GetAllIDs(out);
    return (int)out.size();
}

int CPlatformDataMgr_PositionCombs::GetPositionCombByID(int recordID, PlatformStru_Position& out) {
    CCritSecGuard guard(m_Lock);
    return m_Positions.GetByID(recordID, out) ? 0 : -1;
}
