/*
 * Keeps the day's trades of one account in a keyed store and works out each trade's commission,
 * using a close-today quota on the discount exchanges. A trade enters by notice or query answer
 * and is filed in two lookup indexes. SetCloseInfo then adds the close figures and computes the
 * commission if the rate is known; otherwise UpdateCommissionByRate does so when the rate arrives.
 * Computing a commission can also move the quota, so a trade is computed once, and again only
 * after the quota was reset. The reads copy or sum under the same lock.
 */
#include "terminal/datamgr/PlatformDataMgr_Trades.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "terminal/datamgr/FreezeCalc.h"
#include "terminal/datamgr/TradeCalc.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/Tools.h"

namespace {

// The length is bounded by the array, so a field filled to its last byte without a terminator is
// not read past its end.
template <size_t N>
std::string Text(const char (&s)[N]) { return std::string(s, strnlen(s, N)); }

// Copies at most maxChars characters of a fixed field; the slot is zero-filled first.
template <size_t N, size_t M>
void CopyTradeField(char (&dst)[N], const char (&src)[M], size_t maxChars)
{
    memset(dst, 0, N);
    size_t n = strnlen(src, M);
    if (n > maxChars) n = maxChars;
    // One byte stays free for the terminator: an 8-character date gives 8 characters in a 9-byte
    // field, but 7 in an 8-byte one.
    if (n > N - 1) n = N - 1;
    memcpy(dst, src, n);
}

bool Unset(double v) { return IsInvalidDouble(v); }

// Compares every byte, those behind the terminators included, so two keys match only when both
// were filled the same way.
bool SameKey(const TradeKey& a, const TradeKey& b) { return memcmp(&a, &b, sizeof(TradeKey)) == 0; }

// One trade can come in several times, as a notice, a repeated notice and a query answer. Without
// this check the multimap would hold its key once per arrival and lookups would return duplicates.
// Only the entries filed under the same text are scanned.
void AddIndexOnce(std::multimap<std::string, TradeKey>& index, const std::string& text, const TradeKey& key)
{
    auto range = index.equal_range(text);
    for (auto it = range.first; it != range.second; ++it)
        if (SameKey(it->second, key)) return;
    index.insert(std::make_pair(text, key));
}

FreezeCommissionRate RatiosOf(const PlatformStru_InstrumentCommissionRate& r)
{
    FreezeCommissionRate c;
    c.OpenRatioByMoney = r.OpenRatioByMoney;
    c.OpenRatioByVolume = r.OpenRatioByVolume;
    c.CloseRatioByMoney = r.CloseRatioByMoney;
    c.CloseRatioByVolume = r.CloseRatioByVolume;
    c.CloseTodayRatioByMoney = r.CloseTodayRatioByMoney;
    c.CloseTodayRatioByVolume = r.CloseTodayRatioByVolume;
    return c;
}

// A flag outside this list, not just '0', counts as opening when QuotaKeyOf picks the side.
bool IsCloseOffset(char f) { return f == '1' || f == '2' || f == '3' || f == '4' || f == '6'; }

// The position a trade's quota belongs to: a closing trade works on the opposite side.
PositionKey QuotaKeyOf(const PlatformStru_TradeInfo& t)
{
    // A buy open gives side '2', and the sell that closes it also gives '2', so both work on one
    // quota entry. A sell open and the buy closing it meet at '3' in the same way.
    const bool buy = t.Direction == '0';
    const char posi = IsCloseOffset(t.OffsetFlag) ? (buy ? '3' : '2') : (buy ? '2' : '3');
    return PositionKey(t.Account, t.InstrumentID, posi, t.HedgeFlag);
}

std::string QuotaKeyText(const PositionKey& k)
{
    // Side and hedge flag are chars printed as numbers: side '2' appears as Direct50.
    char buf[255];
    snprintf(buf, sizeof(buf), "%s,%s,Direct%d,Hedge%d", Text(k.Account).c_str(), Text(k.InstrumentID).c_str(),
             k.PosiDirection, k.HedgeFlag);
    return buf;
}

// GBK texts of the commission log.
#define GBK_QUOTA_TITLE "\xCE\xAC\xBB\xA4\xC6\xBD\xBD\xF1\xD3\xC5\xBB\xDD\xC5\xE4\xB6\xEE\xCA\xD6\xCA\xFD"  // 维护平今优惠配额手数
#define GBK_BY_TRADE "\xB8\xF9\xBE\xDD\xB3\xC9\xBD\xBB"                                                     // 根据成交
#define GBK_BY_CLOSE_TRADE "\xB8\xF9\xBE\xDD\xC6\xBD\xB2\xD6\xB3\xC9\xBD\xBB"                               // 根据平仓成交
#define GBK_CALC_COMMISSION "\xBC\xC6\xCB\xE3\xCA\xD6\xD0\xF8\xB7\xD1"                                      // 计算手续费
#define GBK_MODIFY_QUOTA "\xD0\xDE\xB8\xC4" GBK_QUOTA_TITLE                                                 // 修改平今优惠配额手数
#define GBK_RECEIVED "\xCA\xD5\xB5\xBD"                                                                     // 收到
#define GBK_COMMISSION_RATE "\xCA\xD6\xD0\xF8\xB7\xD1\xC2\xCA"                                              // 手续费率

// The number is printed in brackets at the start of the log line and tells which step wrote it.
enum LogSite { SiteOpen = 1, SiteCloseToday = 2, SiteQuotaUse = 3, SiteCloseCommission = 4, SiteRateArrival = 5 };

void WriteQuotaLog(int site, const std::string& text)
{
    std::string t = text.size() > 2047 ? text.substr(0, 2047) : text;
    CFileOpr::GetInstance()->FormatLog("PlatformDataMgr_Trades", "[%d]:" GBK_QUOTA_TITLE ":\n%s", site, t.c_str());
}

std::string TradeKeyText(const PlatformStru_TradeInfo& t)
{
    char buf[255];
    FormatTradeKeyText(TradeKey(t), buf, sizeof(buf));
    return buf;
}

}  // namespace

char* FormatTradeKeyText(const TradeKey& key, char* buffer, int size)
{
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    std::string text;
    for (const std::string& part : {Text(key.Account), Text(key.InstrumentID), Text(key.TradeDate), Text(key.TradeID)}) {
        // The extra 1 is the comma, and >= leaves room for the terminator. With size 10, account
        // "123" gives "123,"; a 6-character instrument would need 11, so it and the parts after it
        // are left out.
        if ((int)(text.size() + part.size() + 1) >= size) break;
        text += part;
        text += ',';
    }
    char tail[64];
    snprintf(tail, sizeof(tail), "Direct%d HedgeFlag%d", key.Direction, key.HedgeFlag);
    // The tail is tried even after a part was left out, and is added whole or not at all.
    // Direction '0' is printed as its char code, 48.
    if ((int)(text.size() + strlen(tail)) < size) text += tail;
    memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

TradeBrief::TradeBrief(const PlatformStru_TradeInfo& t)
{
    // Clearing the object as raw bytes works only while it has plain fields; a string member or a
    // virtual function would be overwritten by it.
    memset(this, 0, sizeof(*this));
    CopyTradeField(InstrumentID, t.InstrumentID, 30);
    CopyTrimmed(TradeID, sizeof(TradeID), Text(t.TradeID).c_str());
    Direction = t.Direction;
    CopyTradeField(OrderSysID, t.OrderSysID, 20);
    OffsetFlag = t.OffsetFlag;
    HedgeFlag = t.HedgeFlag;
    Price = t.Price;
    Volume = t.Volume;
    CopyTradeField(TradeDate, t.TradeDate, 8);
    CopyTradeField(TradeTime, t.TradeTime, 8);
    TradeType = t.TradeType;
    CopyTradeField(TradingDay, t.TradingDay, 8);
    CopyTradeField(InvestorID, t.InvestorID, 31);
}

CPlatformDataMgr_Trades::CPlatformDataMgr_Trades(std::atomic<int>* recordIDCounter, std::atomic<int>* updateSeqCounter,
                                                 CPlatformDataMgr_Instruments* instruments,
                                                 CPlatformDataMgr_Rates* rates)
    : m_pInstruments(instruments), m_pRates(rates), m_Trades(recordIDCounter, updateSeqCounter)
{
}

// Runs under m_Lock, after the trade was stored. The indexes use the texts of the record as they
// stand, so a lookup has to pass the same text, padding included.
void CPlatformDataMgr_Trades::FileIndexes(const PlatformStru_TradeInfo& trade, const TradeKey& key)
{
    AddIndexOnce(m_OrderSysIDIndex, Text(trade.OrderSysID), key);
    AddIndexOnce(m_TradeIDIndex, Text(trade.TradeID), key);
}

bool CPlatformDataMgr_Trades::OnRtnTrade(PlatformStru_TradeInfo& trade, const PlatformStru_InstrumentInfo& instrument)
{
    trade.PriceTick = instrument.PriceTick;
    CCritSecGuard guard(m_Lock);
    const TradeKey key(trade);
    PlatformStru_TradeInfo* stored = nullptr;
    // Has to be asked before NewOrUpdate, since afterwards the key would be found for a new trade
    // too and the caller would never be told to apply it.
    const bool known = m_Trades.GetPtr(key, stored);
    if (known) {
        // The same trade notified again: what was computed for it stays.
        trade.CloseTodayVolume = stored->CloseTodayVolume;
        trade.CloseProfitByDate = stored->CloseProfitByDate;
        trade.CloseProfitByTrade = stored->CloseProfitByTrade;
        trade.TradeCommission = stored->TradeCommission;
    }
    // The record goes in with the figures taken over above. Otherwise a repeated notice could put
    // an unset commission over a computed one, and computing it again would move the quota twice
    // for one trade.
    m_Trades.NewOrUpdate(trade);
    FileIndexes(trade, key);
    if (m_QueryOpen) m_NotifiedDuringQuery.insert(key);
    return !known;
}

void CPlatformDataMgr_Trades::OnRspQryTrade(PlatformStru_TradeInfo& trade, int errorID, bool isLast)
{
    // The instruments store is asked before the lock is taken, which keeps the two locks from
    // being nested. An answer for an unknown instrument becomes an error answer: it gets no index
    // entry, but isLast still ends the query.
    if (errorID == 0) {
        PlatformStru_InstrumentInfo inst;
        if (m_pInstruments->GetInstrumentInfo(Text(trade.InstrumentID), inst))
            trade.PriceTick = inst.PriceTick;
        else
            errorID = -1;
    }
    CCritSecGuard guard(m_Lock);
    if (errorID == 0) {
        const TradeKey key(trade);
        PlatformStru_TradeInfo* stored = nullptr;
        // The answer replaces the stored record, so the figures computed here are carried over
        // first, as for a repeated notice.
        if (m_Trades.GetPtr(key, stored)) {
            trade.CloseTodayVolume = stored->CloseTodayVolume;
            trade.CloseProfitByDate = stored->CloseProfitByDate;
            trade.CloseProfitByTrade = stored->CloseProfitByTrade;
            trade.TradeCommission = stored->TradeCommission;
        }
    }
    // The merge at the last answer keeps only what the query returned: a trade notified
    // meanwhile must not be lost, so it is put back when the answers lack it.
    std::vector<PlatformStru_TradeInfo> notified;
    if (isLast) {
        // Copies are gathered, not pointers, because the merge below may drop the records they
        // would point to.
        for (const TradeKey& k : m_NotifiedDuringQuery) {
            PlatformStru_TradeInfo* stored = nullptr;
            if (m_Trades.GetPtr(k, stored)) notified.push_back(*stored);
        }
        m_NotifiedDuringQuery.clear();
        m_QueryOpen = false;
    }
    m_Trades.QueryAnswer(trade, errorID != 0, isLast);
    if (errorID == 0) FileIndexes(trade, TradeKey(trade));
    // A trade that the answers did contain is skipped, so the answer's version stays; only the
    // missing ones are stored again.
    for (PlatformStru_TradeInfo& t : notified) {
        const TradeKey key(t);
        PlatformStru_TradeInfo* stored = nullptr;
        if (m_Trades.GetPtr(key, stored)) continue;
        m_Trades.NewOrUpdate(t);
        FileIndexes(t, key);
    }
}

void CPlatformDataMgr_Trades::Clear()
{
    // From here until the last answer, OnRtnTrade notes the key of each notified trade. Keys left
    // from an earlier query are dropped, so they cannot be put back into the new result.
    CCritSecGuard guard(m_Lock);
    m_Trades.BeginQuery(std::string());
    m_QueryOpen = true;
    m_NotifiedDuringQuery.clear();
}

void CPlatformDataMgr_Trades::ClearCloseTodayQuota()
{
    CCritSecGuard guard(m_Lock);
    m_CloseTodayQuota.clear();
}

// --- commission and quota ---------------------------------------------------------------------------

void CPlatformDataMgr_Trades::SetCloseInfo(int recordID, const PlatformStru_InstrumentInfo& instrument,
                                           int closeTodayVolume, double closeProfitByDate, double closeProfitByTrade,
                                           double* commission)
{
    CCritSecGuard guard(m_Lock);
    PlatformStru_TradeInfo* t = nullptr;
    // An unknown id changes nothing, and *commission keeps the value the caller gave it.
    if (!m_Trades.GetPtrByID(recordID, t)) return;
    // The close-today volume must be in place before the commission is computed: a close with flag
    // '1', '2', '4' or '6' is not computed while it is unset.
    t->CloseTodayVolume = closeTodayVolume;
    t->CloseProfitByDate = closeProfitByDate;
    t->CloseProfitByTrade = closeProfitByTrade;
    PlatformStru_InstrumentCommissionRate rate;
    // Without a rate the commission stays unset and is computed when the rate arrives; the close
    // figures are kept either way.
    if (m_pRates && m_pRates->GetCommissionRate(Text(t->InstrumentID), rate) == 0) {
        CalcTradeCommission(*t, instrument, rate);
        if (commission) *commission = t->TradeCommission;
    }
    // Marked after all fields are written, so the new sequence number covers the commission as
    // well.
    t->UpdateSeq = m_Trades.MarkChanged(recordID);
}

// Needs m_Lock, as it changes the quota. A commission already set ends the call at once, which is
// what keeps a trade from being counted in the quota twice. To compute a trade again, its
// commission must first be set to DBL_MAX and the quota rebuilt, as UpdateCommissionByRate does.
void CPlatformDataMgr_Trades::CalcTradeCommission(PlatformStru_TradeInfo& t, const PlatformStru_InstrumentInfo& instrument,
                                                  const PlatformStru_InstrumentCommissionRate& rateRecord)
{
    if (!Unset(t.TradeCommission)) return;
    const FreezeCommissionRate rate = RatiosOf(rateRecord);
    const double P = t.Price;
    const int V = t.Volume;
    const int M = instrument.VolumeMultiple;
    const bool quotaExchange = IsCloseTodayDiscountExchange(Text(t.ExchangeID).c_str());
    const PositionKey key = QuotaKeyOf(t);
    // Logs the quota as it stands at the call, so it is called after the quota was changed.
    auto quotaLine = [&](int site) {
        char text[2048];
        snprintf(text, sizeof(text), GBK_BY_TRADE "(%s)" GBK_CALC_COMMISSION ", " GBK_MODIFY_QUOTA "\n\t[%s]-%d\n",
                 TradeKeyText(t).c_str(), QuotaKeyText(key).c_str(), m_CloseTodayQuota[key]);
        WriteQuotaLog(site, text);
    };
    double c = DBL_MAX;
    switch (t.OffsetFlag) {
    case '0':
        // When no commission can be computed, the trade stays unset and the quota is not touched,
        // so a later try can still add the lots once.
        if (!OpenTradeCommission(P, V, M, rate, c)) return;
        t.TradeCommission = c;
        if (quotaExchange) {
            // Lots opened today may later be closed at the close-today ratios. Opening 5 lots and
            // then closing 2 with flag '3' leaves a quota of 3 on the same key.
            m_CloseTodayQuota[key] += V;
            quotaLine(SiteOpen);
        }
        return;
    case '3':
        if (!CloseTodayTradeCommission(P, V, M, rate, c)) return;
        t.TradeCommission = c;
        if (quotaExchange) {
            auto it = m_CloseTodayQuota.find(key);
            // Only an existing entry is lowered, and it may fall below 0 when the close-today lots
            // exceed the opens counted so far.
            if (it != m_CloseTodayQuota.end()) it->second -= V;
            quotaLine(SiteCloseToday);
        }
        return;
    case '1':
    case '2':
    case '4':
    case '6': {
        // Close matching has not reported yet; SetCloseInfo calls again once it has.
        if (t.CloseTodayVolume == UNSET_INT) return;
        int T = t.CloseTodayVolume;
        int Y = V - T;
        // With a quota entry, the split into today's and earlier lots comes from the quota and
        // replaces the one from close matching. Without an entry, or on other exchanges, the
        // matched volume is used: V = 5 with CloseTodayVolume 2 gives T = 2 and Y = 3. An entry
        // holding 0 is therefore not the same as no entry.
        auto it = quotaExchange ? m_CloseTodayQuota.find(key) : m_CloseTodayQuota.end();
        if (it != m_CloseTodayQuota.end()) {
            // A quota driven below 0 by close-today trades grants nothing.
            T = QuotaCloseTodayPart(V, it->second);
            Y = V - T;
            // The lots charged as today's are used up, so the next close finds a smaller quota.
            it->second -= T;
            quotaLine(SiteQuotaUse);
        }
        if (!CloseTradeCommission(P, T, Y, M, rate, c)) return;
        t.TradeCommission = c;
        char text[2048];
        snprintf(text, sizeof(text),
                 GBK_BY_CLOSE_TRADE "(%s)" GBK_CALC_COMMISSION "\n\tCloseTdVolume=%d CloseYdVolume=%d TradeCommission=%g\n",
                 TradeKeyText(t).c_str(), T, Y, c);
        WriteQuotaLog(SiteCloseCommission, text);
        return;
    }
    default: return;
    }
}

bool CPlatformDataMgr_Trades::UpdateCommissionByRate(const std::string& instrumentID,
                                                     const PlatformStru_InstrumentInfo& instrument,
                                                     const PlatformStru_InstrumentCommissionRate& rate)
{
    CCritSecGuard guard(m_Lock);
    const std::set<int>* idsPtr = nullptr;
    if (!m_Trades.GetIDsOfInstrument(instrumentID, idsPtr)) return false;
    // A copy, so the loop below does not walk a set owned by the store while records are being
    // marked as changed.
    const std::set<int> ids = *idsPtr;
    const bool quotaExchange = IsCloseTodayDiscountExchange(Text(instrument.ExchangeID).c_str());
    if (quotaExchange) {
        std::vector<TradeKey> keys;
        m_Trades.GetAllKeys(keys);
        // The store serves one account, so the first key's account stands for all of them.
        const std::string account = keys.empty() ? std::string() : Text(keys.front().Account);
        std::string text = GBK_RECEIVED + instrumentID + GBK_COMMISSION_RATE ", " GBK_MODIFY_QUOTA "\n";
        for (char posi : {'2', '3'})
            for (char hedge : {'1', '2', '3'}) {
                const PositionKey k(account.c_str(), instrumentID.c_str(), posi, hedge);
                // The quota restarts at 0 because the loop below replays the instrument's trades,
                // each of which adds or takes its lots again. Keeping the old figure would count
                // them twice.
                m_CloseTodayQuota[k] = 0;
                char line[300];
                snprintf(line, sizeof(line), "\t[%s]-%d\n", QuotaKeyText(k).c_str(), 0);
                text += line;
            }
        WriteQuotaLog(SiteRateArrival, text);
    }
    // The ids come in ascending order, and on a quota exchange the order matters: a close finds
    // only the lots of the opens replayed before it.
    for (int id : ids) {
        PlatformStru_TradeInfo* t = nullptr;
        if (!m_Trades.GetPtrByID(id, t)) continue;
        // On a quota exchange every commission is discarded, since each depends on the quota left
        // by the trades before it. Elsewhere a computed commission stays and only unset ones are
        // filled in.
        if (quotaExchange) t->TradeCommission = DBL_MAX;
        if (Unset(t->TradeCommission)) {
            CalcTradeCommission(*t, instrument, rate);
            t->UpdateSeq = m_Trades.MarkChanged(id);
        }
    }
    // Tells that the instrument has trades, not that a commission changed.
    return true;
}

// --- reads ------------------------------------------------------------------------------------------

int CPlatformDataMgr_Trades::GetAllTrades(std::vector<PlatformStru_TradeInfo>& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Trades.GetAll(out);
}

bool CPlatformDataMgr_Trades::GetTradeInfo(const TradeKey& key, PlatformStru_TradeInfo& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Trades.Get(key, out);
}

int CPlatformDataMgr_Trades::GetTradesOfInstrument(const std::string& instrumentID,
                                                   std::vector<PlatformStru_TradeInfo>& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Trades.GetByInstrument(instrumentID, out);
}

int CPlatformDataMgr_Trades::GetTradeBriefs(const std::string& instrumentID, std::vector<TradeBrief>& out)
{
    CCritSecGuard guard(m_Lock);
    std::vector<PlatformStru_TradeInfo> trades;
    // An empty instrument asks for the trades of all instruments.
    if (instrumentID.empty())
        m_Trades.GetAll(trades);
    else
        m_Trades.GetByInstrument(instrumentID, trades);
    out.clear();
    for (const PlatformStru_TradeInfo& t : trades) out.push_back(TradeBrief(t));
    return (int)trades.size();
}

bool CPlatformDataMgr_Trades::HasTrades()
{
    CCritSecGuard guard(m_Lock);
    return m_Trades.Size() != 0;
}

double CPlatformDataMgr_Trades::GetTotalCommission()
{
    CCritSecGuard guard(m_Lock);
    std::vector<TradeKey> keys;
    m_Trades.GetAllKeys(keys);
    double sum = 0;
    for (const TradeKey& k : keys) {
        PlatformStru_TradeInfo* t = nullptr;
        if (!m_Trades.GetPtr(k, t)) continue;
        sum = SaturatingAdd(sum, t->TradeCommission);
        // Once the sum is without value it is returned as such, so the caller does not take a
        // partial sum for the total. With no trades the result is 0.
        if (Unset(sum)) break;
    }
    return sum;
}

double CPlatformDataMgr_Trades::GetTotalPremium()
{
    // Works in two passes so that the instruments store is not asked under the trades lock: first
    // the instrument ids are collected, then the lock is released for the lookups and taken again
    // for the sum.
    std::set<std::string> instruments;
    {
        CCritSecGuard guard(m_Lock);
        std::vector<PlatformStru_TradeInfo> all;
        m_Trades.GetAll(all);
        for (const PlatformStru_TradeInfo& t : all) instruments.insert(Text(t.InstrumentID));
    }
    std::map<std::string, int> optionMultiples;
    for (const std::string& id : instruments) {
        PlatformStru_InstrumentInfo inst;
        // Only product classes '2' and '6' count as options here; an instrument that is unknown or
        // of another class adds nothing.
        if (m_pInstruments->GetInstrumentInfo(id, inst) && (inst.ProductClass == '2' || inst.ProductClass == '6'))
            optionMultiples[id] = inst.VolumeMultiple;
    }
    CCritSecGuard guard(m_Lock);
    std::vector<TradeKey> keys;
    m_Trades.GetAllKeys(keys);
    double premium = 0;
    for (const TradeKey& k : keys) {
        PlatformStru_TradeInfo* t = nullptr;
        if (!m_Trades.GetPtr(k, t)) continue;
        auto m = optionMultiples.find(Text(t->InstrumentID));
        // This also passes over a trade whose instrument first appeared between the two passes;
        // the next call includes it.
        if (m == optionMultiples.end()) continue;
        const double amount = t->Volume * t->Price * m->second;
        // Buying pays premium and selling receives it. A buy of 2 at 50 with multiple 10 gives
        // -1000, a sell of 1 at 60 gives +600, together -400.
        premium += t->Direction == '0' ? -amount : amount;
    }
    return premium;
}

double CPlatformDataMgr_Trades::GetPositionCommission(const std::string& instrumentID, const std::string& account,
                                                      char hedgeFlag, char direction)
{
    CCritSecGuard guard(m_Lock);
    std::vector<PlatformStru_TradeInfo> trades;
    m_Trades.GetByInstrument(instrumentID, trades);
    double sum = 0;
    for (const PlatformStru_TradeInfo& t : trades) {
        // The direction is that of the trade, not a position side, and the offset flag is not
        // looked at: opens and closes in the same direction are summed together.
        if (Text(t.Account) != account || t.HedgeFlag != hedgeFlag || t.Direction != direction) continue;
        sum = SaturatingAdd(sum, t.TradeCommission);
        if (Unset(sum)) break;
    }
    return sum;
}

bool CPlatformDataMgr_Trades::GetTradeByID(int recordID, PlatformStru_TradeInfo& out)
{
    CCritSecGuard guard(m_Lock);
    return m_Trades.GetByID(recordID, out);
}

void CPlatformDataMgr_Trades::GetTradeIDsByInstrument(std::map<std::string, std::vector<int>>& out)
{
    CCritSecGuard guard(m_Lock);
    out.clear();
    std::vector<int> ids;
    m_Trades.GetAllIDs(ids);
    for (int id : ids) {
        PlatformStru_TradeInfo* t = nullptr;
        if (m_Trades.GetPtrByID(id, t)) out[PlatformDataSetKeyInstrument(TradeKey(*t))].push_back(id);
    }
}

void CPlatformDataMgr_Trades::GetTradeKeysByTradeID(const std::string& tradeID, std::vector<TradeKey>& out)
{
    CCritSecGuard guard(m_Lock);
    out.clear();
    // The keys come from the index alone and are not checked against the store, so the caller has
    // to look each one up before relying on it.
    auto range = m_TradeIDIndex.equal_range(tradeID);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
}

bool CPlatformDataMgr_Trades::GetTradeVolume(const TradeKey& key, int& volume)
{
    CCritSecGuard guard(m_Lock);
    PlatformStru_TradeInfo* t = nullptr;
    // The volume is left untouched when the trade is not found.
    if (!m_Trades.GetPtr(key, t)) return false;
    volume = t->Volume;
    return true;
}

void CPlatformDataMgr_Trades::GetTradesOfSameOrder(const TradeKey& key, std::map<std::string, TradeKey>& out)
{
    CCritSecGuard guard(m_Lock);
    out.clear();
    PlatformStru_TradeInfo* t = nullptr;
    if (!m_Trades.GetPtr(key, t)) return;
    auto range = m_OrderSysIDIndex.equal_range(Text(t->OrderSysID));
    for (auto it = range.first; it != range.second; ++it) {
        const TradeKey& k = it->second;
        PlatformStru_TradeInfo* other = nullptr;
        // The index matches on OrderSysID only, so account and hedge flag are compared here.
        if (Text(k.Account) != Text(key.Account) || k.HedgeFlag != key.HedgeFlag) continue;
        // The index may still name a trade that a query merge dropped, so each key is looked up
        // again; trades without volume are left out.
        if (!m_Trades.GetPtr(k, other) || other->Volume <= 0) continue;
        // The trade asked for is part of the result if it has volume. The map is keyed by TradeID,
        // so of two keys with the same TradeID the later one stays.
        out[Text(k.TradeID)] = k;
    }
}

// --- trade totals -----------------------------------------------------------------------------------

void CPlatformDataMgr_Trades::GetTradeTotalKeys(std::set<TradeTotalKey>& out)
{
    CCritSecGuard guard(m_Lock);
    out.clear();
    std::vector<PlatformStru_TradeInfo> all;
    m_Trades.GetAll(all);
    // The set folds trades with equal total keys into one, giving one key per total to build.
    for (const PlatformStru_TradeInfo& t : all) out.insert(TradeTotalKey(t));
}

bool CPlatformDataMgr_Trades::BuildTradeTotal(const TradeTotalKey& key, PlatformStru_TradeTotalInfo& total)
{
    CCritSecGuard guard(m_Lock);
    // The figures are set to 0 before anything can fail, so a caller that gets false does not see
    // those of an earlier total.
    total = PlatformStru_TradeTotalInfo();
    total.Price = 0;
    total.Volume = 0;
    total.Commission = 0;
    total.RecordID = total.UpdateSeq = 0;
    std::vector<PlatformStru_TradeInfo> trades;
    m_Trades.GetByInstrument(Text(key.InstrumentID), trades);
    TradeTotalBuilder b;
    for (const PlatformStru_TradeInfo& t : trades) {
        if (Text(t.Account) != Text(key.Account) || t.Direction != key.Direction || t.OffsetFlag != key.OffsetFlag)
            continue;
        // The first matching trade fills the identifying fields. The exchange is taken from that
        // trade and is not compared for the others.
        if (b.Count == 0) {
            CopyTradeField(total.Account, key.Account, 31);
            CopyTradeField(total.ExchangeID, t.ExchangeID, 8);
            CopyTradeField(total.InstrumentID, key.InstrumentID, 30);
            total.Direction = key.Direction;
            total.OffsetFlag = key.OffsetFlag;
        }
        // Two trades of 2 at 100 and 3 at 110 give volume 5 and average (200 + 330) / 5 = 106.
        b.Accumulate(t.Price, t.Volume, t.TradeCommission);
    }
    TradeTotalSum sum;
    if (!b.Finish(sum)) return false;
    total.Price = sum.AveragePrice;
    total.Volume = sum.Volume;
    total.Commission = sum.Commission;
    return true;
}

