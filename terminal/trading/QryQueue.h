// The paced query queue of one account. Callers hand query records to it on their own
// threads; its thread sends them one at a time, only while the trader side is ready and at
// the pace the CTP front accepts:
//  - only in trade state 6 and more than 1200 ms after the last change of state;
//  - more than 1000 ms after the previous send and after its last answer arrived;
//  - 20000 ms after the previous send while an answer is still outstanding;
//  - a query answered with error 90 goes to the retry queue, which is served first;
//  - rate queries only after the initial query succeeded and while nothing else waits.
// Every time rule reads qm::SteadyMs(). Between looks the thread sleeps until a query is queued,
// the stop is asked or its next time is due (at most a second).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <pthread.h>

#include "platform/ctp/CtpFields.h"
#include "terminal/trading/QryBridge.h"
#include "terminal/trading/QryKinds.h"
#include "terminal/trading/QryWrappers.h"
#include "terminal/util/PackageCache.h"

class CWriteLog;

class CQryQueue {
public:
    // Results of the enqueue operations.
    static constexpr int kQueued = 0;
    static constexpr int kNoQueue = -1;     // no record given, or the queue does not exist
    static constexpr int kQueueFull = -2;   // the package did not fit: the query is lost

    static constexpr int32_t kMaxPayload = 1048576;
    static constexpr int32_t kStackSize = 3145728;

    explicit CQryQueue(IQryBridge& bridge);
    ~CQryQueue();
    CQryQueue(const CQryQueue&) = delete;
    CQryQueue& operator=(const CQryQueue&) = delete;

    // Stops the thread: a flag, then a wait of at most 2000 ms.
    int StopThread();

    int ReqQryBrokerTradingParams(int nRequestID);
    int ReqQryProduct(const CThostFtdcQryProductField* p, int nRequestID);
    int ReqQryInstrument(const CThostFtdcQryInstrumentField* p, int nRequestID);
    int ReqQryTradingAccount(const CThostFtdcQryTradingAccountField* p, int nRequestID);
    int ReqQryTrade(const CThostFtdcQryTradeField* p, int nRequestID);
    int ReqQryOrder(const CThostFtdcQryOrderField* p, int nRequestID);
    int ReqQryInvestorPositionDetail(const CThostFtdcQryInvestorPositionDetailField* p, int nRequestID);
    int ReqQryInvestorPosition(const CThostFtdcQryInvestorPositionField* p, int nRequestID);
    int ReqQryInstrumentCommissionRate(const CThostFtdcQryInstrumentCommissionRateField* p, int nRequestID);
    int ReqQryInstrumentMarginRate(const CThostFtdcQryInstrumentMarginRateField* p, int nRequestID);
    int ReqQrySettlementInfo(const CThostFtdcQrySettlementInfoField* p, int nRequestID);
    int ReqQryDepthMarketData(const CThostFtdcQryDepthMarketDataField* p, int nRequestID);
    int ReqQryInvestorPositionCombineDetail(const CThostFtdcQryInvestorPositionCombineDetailField* p, int nRequestID);
    int ReqQryNotice(const CThostFtdcQryNoticeField* p, int nRequestID);
    int ReqQrySettlementInfoConfirm(const CThostFtdcQrySettlementInfoConfirmField* p, int nRequestID);
    int ReqQryTransferBank(const CThostFtdcQryTransferBankField* p, int nRequestID);
    int ReqQryTransferSerial(const CThostFtdcQryTransferSerialField* p, int nRequestID);
    int ReqQryContractBank(const CThostFtdcQryContractBankField* p, int nRequestID);
    int ReqQryAccountregister(const CThostFtdcQryAccountregisterField* p, int nRequestID);
    int ReqQryParkedOrder(const CThostFtdcQryParkedOrderField* p, int nRequestID);
    int ReqQryParkedOrderAction(const CThostFtdcQryParkedOrderActionField* p, int nRequestID);
    int ReqQueryBankAccountMoneyByFuture(const CThostFtdcReqQueryAccountField* p, int nRequestID);
    int ReqQryExchangeRate(const CThostFtdcQryExchangeRateField* p, int nRequestID);
    int ReqQryExecOrder(const CThostFtdcQryExecOrderField* p, int nRequestID);
    int ReqQueryMaxOrderVolume(const CThostFtdcQueryMaxOrderVolumeField* p, int nRequestID);
    int ReqQryCFMMCTradingAccountKey(const CThostFtdcQryCFMMCTradingAccountKeyField* p, int nRequestID);
    int ReqQryTradingCode(const CThostFtdcQryTradingCodeField* p, int nRequestID);
    int ReqQryTradingNotice(const CThostFtdcQryTradingNoticeField* p, int nRequestID);

    // Cancels queued queries of the kinds whose QryClearBit is set (main, retry, in flight).
    void ClearReqInQryQueue(int flags);

    // Whether the pacing allows a send now. Queue thread only.
    bool IsQryTime();
    // Sends the next query; true when CTP accepted one. result: the CTP code, -999 when
    // nothing was handed to CTP, -998 for a package of unknown kind. Queue thread only.
    bool SendQryCmd(int& result);

    // The main queue holds nothing (the service interface's IsQryQueueEmpty).
    bool IsQryQueueEmpty();

    // The instrument of the rate query in flight when it is of this kind (commission or margin
    // rate) and request id: empty for an account-wide one, or once another query went out.
    // Any thread.
    std::string GetRateQueryInstrument(int32_t kind, int nRequestID);

    // How often the thread has read the clock and the trade state so far (each count follows
    // its read): four counts after a change, every decision on the changed state is taken.
    uint64_t GetClockLooks() const { return m_Looks.load(std::memory_order_acquire); }
    // A new trading day: the rate walk starts again from the queries of every rate, so that the
    // day's rates replace the ones known (taken up by the queue's thread).
    void RestartRateWalk() { m_RateWalkAgain = true; }

private:
    static void* ThreadEntry(void* self);
    void ThreadProc();
    // Sleeps ms on the steady clock; returns early when stopping or when a query was queued since
    // WakeCount() said seenWakes.
    void WaitMs(int64_t ms, uint64_t seenWakes);
    uint64_t WakeCount();
    void Wake();

    int Enqueue(CPackageCache* queue, int32_t kind, const void* rec, size_t recSize, int nRequestID);
    // Drops unusable packages at the head of a queue.
    void CleanHead(CPackageCache* queue, uint8_t* buf);
    bool Admit(const PackageHead& head, const uint8_t* payload);
    // Calls the wrapper of the package's kind; false for an unknown kind.
    bool SendByKind(const PackageHead& head, uint8_t* payload, int& result);
    void LogResult(const PackageHead& head, const uint8_t* payload, int result);

    // Rate fetching.
    bool AdmitRate(const PackageHead& head, const uint8_t* payload);
    bool RateStep(PackageHead& head, uint8_t* payload, int& result);
    void RateSend(int32_t kind, uint8_t* payload, int nRequestID, int& result);
    void BuildRateWalk(IQryDataCenter& dc);
    void BuildRateQuery(int32_t kind, const std::string& instrumentId, PackageHead& head, uint8_t* payload);
    // Remembers the query handed to CTP for GetRateQueryInstrument; sent false: it did not go out.
    void NoteInFlight(const PackageHead& head, const uint8_t* payload, bool sent);

    CPackageCache* m_Main = nullptr;
    CPackageCache* m_Rate = nullptr;
    CPackageCache* m_Retry = nullptr;
    std::atomic<bool> m_bStop{false};
    int64_t m_LastQryTime = 0;  // qm::SteadyMs() of the last send, -2 refusal or error-90 retry
    int64_t m_PaceWaitMs = 50;  // how long the thread sleeps after IsQryTime said no
    pthread_t m_Thread{};
    bool m_HasThread = false;
    CPackageCache* m_InFlight = nullptr;
    IQryBridge& m_RefPlatFormService;
    CQryWrappers m_Wrappers;
    CWriteLog* m_Log = nullptr;

    // Rate bookkeeping: accepted queries per instrument.
    std::map<std::string, int64_t> m_CommissionSentTime;
    std::map<std::string, int32_t> m_CommissionCount;
    std::map<std::string, int64_t> m_MarginSentTime;
    std::map<std::string, int32_t> m_MarginCount;
    bool m_RateInit = false;
    std::atomic<bool> m_RateWalkAgain{false};
    std::vector<std::string> m_RateList1;
    std::vector<std::string> m_RateList2;
    int32_t m_RateStep = 0;
    std::mutex m_RateInFlightLock;
    int32_t m_RateInFlightKind = 0;
    int m_RateInFlightRequestID = 0;
    std::string m_RateInFlightInstrument;

    std::mutex m_WaitMutex;
    std::condition_variable m_WaitCv;
    uint64_t m_Wakes = 0;  // queries queued so far; under m_WaitMutex
    std::atomic<uint64_t> m_Looks{0};
};
