// The follow-up query registry of one account. A trade, an exercise notice or a new margin
// rate changes positions and funds without telling their new values; the registry remembers
// per instrument which follow-up queries are due and, swept by the account's query-queue
// thread while its main queue is empty, queues them one by one through the account's proxy.
// Each account has its own registry, so one account's queue never queues another's queries
// and one queue's end does not stop the others.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/ctp/CtpFields.h"
#include "terminal/util/CritSec.h"

// The four queued queries of the follow-ups and the queue's state, as the account's service
// proxy offers them (the proxy's interface slots 172, 175, 176, 185 and 189).
class IFollowUpQryTarget {
public:
    virtual ~IFollowUpQryTarget() = default;
    virtual bool IsQryQueueEmpty() = 0;
    virtual int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField& field, int requestId) = 0;
    virtual int ReqQryTradingAccount(CThostFtdcQryTradingAccountField& field, int requestId) = 0;
    virtual int ReqQryInvestorPositionDetail(CThostFtdcQryInvestorPositionDetailField& field, int requestId) = 0;
    virtual int ReqQryInvestorPositionCombineDetail(CThostFtdcQryInvestorPositionCombineDetailField& field,
                                                    int requestId) = 0;
};

class CFollowUpQry {
public:
    enum Mode : int32_t { ModePosition = 1, ModePositionDetail = 2, ModeCombDetail = 3 };

    struct Key {
        std::string BrokerID;
        std::string InvestorID;
        std::string InstrumentID;  // empty for an account-wide funds entry
        bool operator<(const Key& o) const {
            return std::tie(BrokerID, InvestorID, InstrumentID) < std::tie(o.BrokerID, o.InvestorID, o.InstrumentID);
        }
    };
    struct Entry {
        int64_t Due = 0;  // calendar seconds
        int64_t DetailAsked = 0;
        int64_t PositionAsked = 0;
        int64_t CombDetailAsked = 0;
        int64_t FundsAsked = 0;
        uint8_t WantPosition = 0;
        uint8_t WantDetail = 0;
        uint8_t WantCombDetail = 0;
        uint8_t WantFunds = 0;
        int32_t DetailCount = 0;
    };

    CFollowUpQry() = default;
    CFollowUpQry(const CFollowUpQry&) = delete;
    CFollowUpQry& operator=(const CFollowUpQry&) = delete;

    // The account's query queue enables the registry when it is built and disables it when
    // it goes; a disabled registry ignores adds, mode changes and sweeps.
    void InitFollowUpQry();
    void UninitFollowUpQry();
    bool IsEnabled() const { return m_bEnabled.load(std::memory_order_acquire); }

    // Which position query goes first (1, 2 or 3); returns the argument.
    int32_t SetFollowUpQryMode(int32_t mode);
    int32_t GetFollowUpQryMode() const { return m_Mode.load(); }

    void AddFollowUpQryOnTrade(const std::string& BrokerID, const std::string& InvestorID,
                               const std::string& InstrumentID, bool combination, int32_t detailCount);
    void AddFollowUpQryOnExecOrder(const std::string& BrokerID, const std::string& InvestorID,
                                   const std::string& InstrumentID);
    void AddFollowUpFundQry(const std::string& BrokerID, const std::string& InvestorID, uint32_t delaySeconds);

    // One sweep: at most one query per due entry, only while the proxy's main queue is empty.
    void DoFollowUpQry(IFollowUpQryTarget& proxy);

    // A copy of the pending entries.
    std::map<Key, Entry> GetEntries();

private:
    std::atomic<bool> m_bEnabled{false};
    std::atomic<int32_t> m_Mode{ModePosition};
    CCritSec m_Lock;  // taken before any query-queue lock, never after
    std::map<Key, Entry> m_Table;
};
