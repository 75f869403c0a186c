// What the query queue and the query wrappers need of an account's trading bridge and of
// its data center. The data center lies above the trading layer, so it is reached through
// IQryDataCenter, which the data center implements; the bridge implements IQryBridge.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>


class CThostFtdcTraderApi;
class CWriteLog;
struct ServiceError;  // terminal/trading/PlatFormService.h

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

// The bridge's query flags (CPlatFormService::m_bInQry, m_bOnRspError, m_QryError): set by the
// queue before each send, written by the trader callbacks. The error is written before its flag,
// the answer time before m_bInQry is cleared.
struct QryFlags {
    std::atomic<bool>& m_bInQry;        // a queued query is in flight; its last answer clears it
    std::atomic<bool>& m_bOnRspError;   // an error answer arrived since the last send
    ServiceError& m_QryError;           // that answer's error
    std::atomic<int32_t>& m_InQryKind;  // the kind (QryID_*) of the query sent last
    std::atomic<int64_t>& m_QryAnswerMs;  // qm::SteadyMs() when a last answer cleared m_bInQry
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
    virtual QryFlags GetQryFlags() = 0;
    // Held by the queue thread around each send: while it is held, the trader API that
    // GetTraderApi hands out is not released.
    virtual std::unique_lock<std::mutex> HoldTraderApi() { return {}; }
    // The owning proxy's follow-up query registry: enabled while the queue exists, swept by
    // the queue thread while the main queue is empty.
    virtual void InitFollowUpQry() {}
    virtual void UninitFollowUpQry() {}
    virtual void DoFollowUpQry() {}
};
