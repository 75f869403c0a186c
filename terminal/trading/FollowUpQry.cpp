/*
 * Keeps a locked table of pending follow-up queries and works it off in sweeps. The add methods
 * create or restart an entry by marking what is wanted and clearing the asked stamps. A sweep
 * sends one missing query for an entry, stamps it, and erases the entry once nothing is left to
 * ask.
 */
#include "terminal/trading/FollowUpQry.h"

#include <cstring>

#include "platform/win/Clock.h"
#include "terminal/config/PlatformConfig.h"

namespace {

// Copies at most n characters; the field was zero-filled and is longer than n.
void CopyText(char* dst, const std::string& src, size_t n) {
    // No terminator is written when src has n or more characters; the zero-filled byte after them
    // ends the text.
    std::strncpy(dst, src.c_str(), n);
}

// The instrument buffer comes in separately because the combination query names that field
// CombInstrumentID.
template <class Field>
void FillPositionQuery(Field& f, const CFollowUpQry::Key& key, char* instrument) {
    CopyText(f.BrokerID, key.BrokerID, 10);
    CopyText(f.InvestorID, key.InvestorID, 12);
    CopyText(instrument, key.InstrumentID, 30);
}

} // namespace

void CFollowUpQry::InitFollowUpQry() {
    m_bEnabled.store(true, std::memory_order_release);
}

// Taking the lock waits for an add or sweep already inside. The table is not cleared, so pending
// entries outlast a disable.
void CFollowUpQry::UninitFollowUpQry() {
    if (!IsEnabled()) return;
    CCritSecGuard guard(m_Lock);
    m_bEnabled.store(false, std::memory_order_release);
}

// Returns the argument even when it was ignored; GetFollowUpQryMode shows the mode in force.
int32_t CFollowUpQry::SetFollowUpQryMode(int32_t mode) {
    if (IsEnabled() && mode >= ModePosition && mode <= ModeCombDetail) m_Mode.store(mode);
    return mode;
}

void CFollowUpQry::AddFollowUpQryOnTrade(const std::string& BrokerID, const std::string& InvestorID,
                                         const std::string& InstrumentID, bool combination, int32_t detailCount) {
    // An empty instrument is refused because that key belongs to the account-wide funds entry.
    if (!IsEnabled() || InstrumentID.empty()) return;
    CCritSecGuard guard(m_Lock);
    // A further trade in the same instrument reuses the entry and restarts its wait, so a burst of
    // trades shares one round of queries.
    Entry& e = m_Table[Key{BrokerID, InvestorID, InstrumentID}];
    e.Due = qm::WallSeconds();
    e.DetailAsked = e.PositionAsked = e.CombDetailAsked = e.FundsAsked = 0;
    e.WantPosition = 1;
    e.WantDetail = 1;
    e.WantCombDetail = combination ? 1 : 0;
    e.WantFunds = 1;
    e.DetailCount = detailCount;
}

// Leaves the detail wishes of an earlier trade standing, and clearing the stamps makes them due
// again.
void CFollowUpQry::AddFollowUpQryOnExecOrder(const std::string& BrokerID, const std::string& InvestorID,
                                             const std::string& InstrumentID) {
    if (!IsEnabled() || InstrumentID.empty()) return;
    CCritSecGuard guard(m_Lock);
    Entry& e = m_Table[Key{BrokerID, InvestorID, InstrumentID}];  // a new entry starts zero-filled
    e.Due = qm::WallSeconds();
    e.DetailAsked = e.PositionAsked = e.CombDetailAsked = e.FundsAsked = 0;
    e.WantPosition = 1;
    e.WantFunds = 1;
}

void CFollowUpQry::AddFollowUpFundQry(const std::string& BrokerID, const std::string& InvestorID,
                                      uint32_t delaySeconds) {
    if (!IsEnabled()) return;
    CCritSecGuard guard(m_Lock);
    Entry& e = m_Table[Key{BrokerID, InvestorID, std::string()}];
    // The sweep adds its own delay on top: at second 1000 with delaySeconds 5 and a configured
    // delay of 2, the query can go out from 1007.
    e.Due = qm::WallSeconds() + delaySeconds;
    e.DetailAsked = e.PositionAsked = e.CombDetailAsked = e.FundsAsked = 0;
    e.WantPosition = e.WantDetail = e.WantCombDetail = 0;
    e.WantFunds = 1;
}

void CFollowUpQry::DoFollowUpQry(IFollowUpQryTarget& proxy) {
    if (!IsEnabled()) return;
    CCritSecGuard guard(m_Lock);
    const int64_t now = qm::WallSeconds();
    const int32_t mode = m_Mode.load();
    const int64_t delay = PlatformConfig::DelayBefReq();
    const int32_t maxDetails = PlatformConfig::MaxRecordReqPositionDetail();

    auto askPosition = [&](const Key& k, Entry& e) {
        CThostFtdcQryInvestorPositionField f{};
        FillPositionQuery(f, k, f.InstrumentID);
        proxy.ReqQryInvestorPosition(f, 0);
        e.PositionAsked = now;
    };
    auto askDetail = [&](const Key& k, Entry& e) {
        CThostFtdcQryInvestorPositionDetailField f{};
        FillPositionQuery(f, k, f.InstrumentID);
        proxy.ReqQryInvestorPositionDetail(f, 0);
        e.DetailAsked = now;
    };
    auto askCombDetail = [&](const Key& k, Entry& e) {
        CThostFtdcQryInvestorPositionCombineDetailField f{};
        FillPositionQuery(f, k, f.CombInstrumentID);
        proxy.ReqQryInvestorPositionCombineDetail(f, 0);
        e.CombDetailAsked = now;
    };
    auto askFunds = [&](const Key& k, Entry& e) {
        CThostFtdcQryTradingAccountField f{};
        CopyText(f.BrokerID, k.BrokerID, 10);
        CopyText(f.InvestorID, k.InvestorID, 12);
        proxy.ReqQryTradingAccount(f, 0);
        e.FundsAsked = now;
    };

    for (auto it = m_Table.begin(); it != m_Table.end();) {
        const Key& k = it->first;
        Entry& e = it->second;
        // The queue is tested again for each entry, so once a query fills it the remaining entries
        // wait for a later sweep.
        if (now < e.Due || now - e.Due < delay || !proxy.IsQryQueueEmpty()) {
            ++it;
            continue;
        }
        const bool position = !e.PositionAsked && e.WantPosition;
        // With DetailCount at or above the limit the detail query is skipped and does not keep the
        // entry alive.
        const bool detail = !e.DetailAsked && e.WantDetail && e.DetailCount < maxDetails;
        const bool comb = !e.CombDetailAsked && e.WantCombDetail;
        const bool funds = !e.FundsAsked && e.WantFunds;
        // The preferred query goes first, then position, funds, detail, combination detail. In
        // mode 2 a combination trade below the limit asks detail, position, funds and combination
        // detail over four sweeps; the fifth erases it.
        if (mode == ModePosition && position)
            askPosition(k, e);
        else if (mode == ModePositionDetail && detail)
            askDetail(k, e);
        else if (mode == ModeCombDetail && comb)
            askCombDetail(k, e);
        else if (position)
            askPosition(k, e);
        else if (funds)
            askFunds(k, e);
        else if (detail)
            askDetail(k, e);
        else if (comb)
            askCombDetail(k, e);
        else {
            // erase returns the next entry, so the increment below must be skipped.
            it = m_Table.erase(it);
            continue;
        }
        ++it;
    }
}

std::map<CFollowUpQry::Key, CFollowUpQry::Entry> CFollowUpQry::GetEntries() {
    CCritSecGuard guard(m_Lock);
    return m_Table;
}
