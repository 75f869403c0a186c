// What the query queue and the query wrappers need of an account's trading bridge and of
// its data center. The data center lies above the trading layer, so it is reached through
// IQryDataCenter, which the data center implements; the bridge implements IQryBridge.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "platform/ctp/CtpFields.h"

class CThostFtdcTraderApi;
class CWriteLog;

// The data-center calls of the query layer.
class IQryDataCenter {
public:
    virtual ~IQryDataCenter() = default;

    // The account's initial query has succeeded.
    virtual bool IsInitQrySucc() = 0;
    // The rate store's rates-pending flag.
    virtual bool GetRatesPending() = 0;
    virtual void SetRatesPending(bool pending) = 0;

    // Ids of the stored instruments of an exchange; all exchanges for "".
    virtual void GetInstrumentList(std::set<std::string>& out, const std::string& exchangeId) = 0;
    // Ids of the instruments that options are written on.
    virtual void GetUnderlyingInstrumentIDs(std::set<std::string>& out) = 0;
    // CTP product class of a stored instrument; 255 when unknown.
    virtual char GetProductClassType(const std::string& instrumentId) = 0;
    virtual std::string GetProductID(const std::string& instrumentId) = 0;

    virtual bool IsCommissionRateExist(const std::string& instrumentId) = 0;
    virtual bool IsMarginRateExist(const std::string& instrumentId) = 0;
    // 0 stored, 123456789 the store has stopped asking, other values missing.
    virtual int32_t GetCommissionRate(const std::string& instrumentId) = 0;
    virtual int32_t GetMarginRate(const std::string& instrumentId) = 0;
    // The instrument the next commission answer belongs to ("" for the account-wide ones).
    virtual void SetQryCommissionRateInstrumentID(const std::string& instrumentId) = 0;

    // BrokerID and UserID of the stored login answer; false before a login answer.
    virtual bool GetLoginBrokerUser(std::string& brokerId, std::string& userId) = 0;

    // Stores that a query replaces with its answers.
    virtual void ClearOrders() = 0;
    virtual void ClearTrades() = 0;
    virtual void ClearPositions(const std::string& instrumentId) = 0;
    virtual void ClearPositionDetails(const std::string& instrumentId) = 0;
    virtual void ClearPositionDetailCombs(const std::string& combInstrumentId) = 0;
};

// The bridge's query flags: written by the trader callbacks and by the queue thread.
struct QryFlags {
    std::atomic<uint8_t> m_bInQry{0};        // a queued query is in flight
    std::atomic<uint8_t> m_bOnRspError{0};   // an error answer arrived since the last send
    std::atomic<int32_t> ErrorID{0};          // that answer's error
    char ErrorMsg[81] = {};

    // OnRspError: the error is stored before the flag is raised.
    void OnRspError(const CThostFtdcRspInfoField* info) {
        ErrorID.store(info ? info->ErrorID : 0, std::memory_order_relaxed);
        std::memset(ErrorMsg, 0, sizeof(ErrorMsg));
        if (info) std::memcpy(ErrorMsg, info->ErrorMsg, sizeof(ErrorMsg) - 1);
        m_bOnRspError.store(1, std::memory_order_release);
    }
    // An answer of a queued query: its last part releases the queue. This includes the
    // monitoring-centre token notice, the only answer of the token query.
    void OnQryAnswer(bool bIsLast) {
        if (bIsLast) m_bInQry.store(0, std::memory_order_release);
    }
    // Before every queued send.
    void BeginSend() {
        m_bOnRspError.store(0, std::memory_order_relaxed);
        ErrorID.store(0, std::memory_order_relaxed);
        std::memset(ErrorMsg, 0, sizeof(ErrorMsg));
        m_bInQry.store(1, std::memory_order_release);
    }
};

// The trading bridge as the query layer sees it.
class IQryBridge {
public:
    virtual ~IQryBridge() = default;

    // The trade state and the time of its last change, in qm::SteadyMs() milliseconds.
    virtual int32_t GetTradeStatus(int64_t& tradeStateTime) = 0;
    // Null while the trade side is logged out.
    virtual CThostFtdcTraderApi* GetTraderApi() = 0;
    // The login record's BrokerID and InvestorID.
    virtual std::string GetBrokerID() = 0;
    virtual std::string GetInvestorID() = 0;
    // The bridge's trace log; null writes nothing.
    virtual CWriteLog* GetLogWriter() = 0;
    virtual IQryDataCenter* GetQryDataCenter() = 0;
    virtual QryFlags& GetQryFlags() = 0;
    // The follow-up query sweep of the owning proxy, run while the main queue is empty.
    virtual void DoFollowUpQry() {}
};
