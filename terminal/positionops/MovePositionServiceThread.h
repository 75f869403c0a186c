// The move and swap service: runs position moves (close in one contract, open in another) and
// swaps (two moves as one pair) as supervised two-leg tasks against the order and trade flow,
// with time-outs, re-priced re-sends and a limited number of retries, and reports to the dialog
// that started each task.
//
// Despite its name no thread: one event handler on the GUI thread. The data-center callbacks only
// copy their package and post it here. A one-second tick (OnTimer) runs the countdowns; a wxTimer
// of the service (id 210), started by the first GetInstance and never stopped, calls TimerProc,
// which runs OnTimer once for every whole second of qm::Clock since the last tick.
//
// Locking: m_Lock guards both tables and is not recursive. OnRcvOrder, OnRcvTrade and OnTimer take
// it themselves. The table operations (Add*, Start*, Stop*, Modify*, SetTaskEditing) never lock:
// their callers hold the lock (CMovePositionLock) around an add with its start, around each modify
// and around each stop.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/timer.h>

#include "platform/ctp/CtpFields.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformInputOrder.h"
#include "terminal/trading/PlatformStru.h"

class IPlatformSingleSvr;

wxDECLARE_EVENT(wxEVT_MOVEPOSITION_TIMER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_MOVEPOSITION_ORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_MOVEPOSITION_TRADE, wxCommandEvent);
// GetInt: the status code; GetExtraLong: the TaskID it concerns (TaskID1 for a swap's 7 and 10).
wxDECLARE_EVENT(wxEVT_MOVEPOSITION_STATUS, wxCommandEvent);

enum TaskStatus { TASK_NEW = 0, TASK_RUNNING = 1, TASK_STOPPED = 2, TASK_DONE = 3 };
enum GroupStatus { GROUP_IDLE = 0, GROUP_RUNNING = 1, GROUP_STOPPED = 2, GROUP_DONE = 3 };
enum LegStatus {
    LEG_NEW = 0,
    LEG_SENT = 1,
    LEG_WORKING = 2,
    LEG_NOT_WORKING = 3,
    LEG_DONE = 4,
    LEG_CANCEL_SENT = 5,
    LEG_CANCELLED = 6,
    LEG_CANCEL_FAILED = 7,
    LEG_BLOCKED = 8,
};
enum PriceType { PRICE_MARKET = 0, PRICE_LAST = 1, PRICE_BIDASK = 2, PRICE_SPECIFIED = 3 };
enum NotDealAction { NOTDEAL_NONE = 0, NOTDEAL_LAST = 1, NOTDEAL_BIDASK = 2, NOTDEAL_MARKET = 3, NOTDEAL_ABORT = 4 };
typedef TaskStatus SwapStatus;
// Codes of wxEVT_MOVEPOSITION_STATUS.
enum { MOVEPOS_STOPPED = 7, MOVEPOS_TASK_DONE = 9, MOVEPOS_SWAP_DONE = 10 };

struct MovePositionLeg {
    int32_t ResendByNotDealAction;  // on the cancel confirmation: 1 by the not-dealt action, 0 by the price type
    int32_t LegStatus;
    int32_t InsertRequestID;
    int32_t ActionRequestID;
    int32_t RemainVolume;
    char OrderSysID[32];
    PlatformStru_InputOrder InputOrder;
    CThostFtdcInputOrderActionField OrderAction;
};
static_assert(sizeof(MovePositionLeg) == 616, "MovePositionLeg is 616 bytes");

struct MovePositionOrderGroup {
    char InstrumentID[64];
    double PriceTick;
    int32_t IsBuy;
    int32_t HedgeIndex;  // 0 speculation, 1 arbitrage, 2 hedge
    int32_t IsClose;
    int32_t PriceType;
    int32_t SimulateMarket;
    double SpecifiedPrice;
    int32_t PriceOffset;
    int32_t TotalVolume;
    int32_t NotDealAction;
    int32_t NotDealPriceOffset;
    int32_t GroupStatus;
    int32_t CountDown;
    int32_t RetryCount;
    MovePositionLeg Legs[2];
};
static_assert(sizeof(MovePositionOrderGroup) == 1368, "MovePositionOrderGroup is 1368 bytes");

struct MovePositionTask {
    int32_t TaskID;
    int32_t TaskStatus;
    int32_t Editing;
    wxEvtHandler* NotifyWindow;  // receives the task's events; none while null
    MovePositionOrderGroup CloseGroup;
    MovePositionOrderGroup OpenGroup;
    int32_t OperateOrder;  // 0 close first, then open; 1 both together
    int32_t OutTimeSec;
    int32_t RetryTimes;
    int32_t InSwap;
    int32_t SwapID;
};

struct SwapPositionPair {
    int32_t SwapID;
    int32_t SwapStatus;
    int32_t TaskID1;
    int32_t TaskID2;
    int32_t Reserved;
};
static_assert(sizeof(SwapPositionPair) == 20, "SwapPositionPair is 20 bytes");

// What the service needs of the trading service; replaceable for tests. The default goes to the
// registry's current service (orders through InsertOrderByAccount).
class IMovePositionPort {
public:
    virtual ~IMovePositionPort() = default;
    virtual bool HasService() = 0;
    // 0 and the quote, else -1 (out then zero).
    virtual int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) = 0;
    virtual int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) = 0;
    virtual bool IsOrderTypeEnabled(int index) = 0;
    // Sends the order; RequestID is stamped into it. 0 sent.
    virtual int InsertOrder(PlatformStru_InputOrder& order) = 0;
    // Sends the cancel through the service of its InvestorID (the order's account) with a fresh
    // request id, stamped into it. 0 sent; -1 without a service.
    virtual int CancelOrder(CThostFtdcInputOrderActionField& action) = 0;
    virtual bool IsOwnSession(int32_t frontId, int32_t sessionId) = 0;
    virtual bool IsOwnOrder(const PlatformStru_TradeInfo& trade) = 0;
};

class CMovePositionServiceThread : public wxEvtHandler {
public:
    // The service; the first call starts the tick timer, subscribes and publishes the instance.
    static CMovePositionServiceThread* GetInstance();
    // Unsubscribes from the current service, stops the timer and deletes the service made by
    // GetInstance (nothing when there is none); called when the main window goes.
    static void DestroyInstance();
    static bool HasInstance();
    // Registers as subscriber 8127 with the current service: 9, then 4, 5, 8, 6, 7.
    static void SubscribeEvents();
    // The same registration with the service of a task's account (again is harmless), so that the
    // orders it sends for another account report back here.
    static void SubscribeService(IPlatformSingleSvr* svr);
    static int OrderCallBackFunc(int32_t gid, char* package);
    static int TradeCallBackFunc(int32_t gid, char* package);
    // Replaces the trading-service port (null: the default). Tests only.
    static void SetPort(IMovePositionPort* port);

    // Fills a leg's order input record (the caller passes it cleared). offsetKind: 0 open,
    // 1 close today, 2 close. market: any-price order, or a limit at the limit price when the
    // simulated-market switch is on, the exchange is not CZCE and allowSimulate is set.
    static void BuildInputOrder(int isBuy, int offsetKind, int volume, int hedgeIndex, int market, int allowSimulate,
                                double price, const char* instrumentID, PlatformStru_InputOrder& order);

    // Table operations; the caller holds m_Lock (CMovePositionLock). Ids not in a table give 0.
    int AddMoveTask(MovePositionTask& task);
    int AddSwapTask(SwapPositionPair& pair, MovePositionTask& task1, MovePositionTask& task2);
    int StartTask(int taskId);
    int StartSwap(int swapId);
    int ModifyTask(int taskId, const MovePositionTask& edited, int& unchanged);
    int ModifySwap(int swapId, const MovePositionTask& edited1, const MovePositionTask& edited2, int& unchanged);
    int StopTask(int taskId);
    int StopSwap(int swapId);
    int SetTaskEditing(int taskId, int editing);
    // Clears NotifyWindow of every task (moves and both tasks of swaps) that names the window, so
    // that nothing more is posted to it; the tasks go on. The number cleared.
    int DetachWindow(const wxEvtHandler* window);

    // Copies of table entries (false when absent). The caller holds m_Lock.
    bool GetTask(int taskId, MovePositionTask& out) const;
    bool GetSwap(int swapId, SwapPositionPair& out) const;

    // Handlers; each takes m_Lock for its whole run. OnTimer is one second.
    void OnRcvOrder(wxCommandEvent& event);
    void OnRcvTrade(wxCommandEvent& event);
    void OnTimer();
    // The timer's call: OnTimer once for every whole second of qm::Clock since the last tick; after a
    // gap of more than 5 s (or a clock that went back) it starts counting again from now.
    void TimerProc();

    std::mutex m_Lock;

    CMovePositionServiceThread();
    ~CMovePositionServiceThread() override;

private:
    void PostStatus(const MovePositionTask& task, int code, int taskId);
    void PostOrder(const MovePositionTask& task, const char* package, int groupIndex);
    void PostTimer(const MovePositionTask& task, int groupNo, const MovePositionOrderGroup& g);
    void PostTrade(const MovePositionTask& task, int groupNo, const MovePositionOrderGroup& g,
                   const MovePositionLeg& leg, const PlatformStru_TradeInfo& trade);

    void StartGroup_Internal(const MovePositionTask& t, MovePositionOrderGroup& g);
    // The two tasks of a running pair; false when the pair is not running or a task is missing.
    bool RunningPairTasks_Internal(const SwapPositionPair& p, MovePositionTask*& t1, MovePositionTask*& t2);
    bool PriceLeg_Internal(MovePositionOrderGroup& g, MovePositionLeg& leg, int rule, int ticks);
    void SendGroup_Internal(MovePositionOrderGroup& g, int timeout);
    void SendLeg_Internal(MovePositionOrderGroup& g, MovePositionLeg& leg);
    void CancelLeg_Internal(MovePositionOrderGroup& g, MovePositionLeg& leg);
    void ApplyNotDealAction_Internal(MovePositionOrderGroup& g, MovePositionLeg& leg);
    // Order notice for one running group; false when the work on the task ends for this package.
    bool OrderForGroup_Internal(MovePositionTask& task, MovePositionOrderGroup& g, int legCount, int groupIndex,
                                const PlatformStru_OrderInfo& order, const char* package);
    void TradeForGroup_Internal(MovePositionTask& task, MovePositionOrderGroup& g, int legCount, int groupNo,
                                const PlatformStru_TradeInfo& trade);
    bool ModifyGroup_Internal(MovePositionOrderGroup& g, const MovePositionOrderGroup& e, int legCount);

    // Drops the entries of the running indexes that are no longer running.
    void PruneRunning_Internal();

    std::map<int, MovePositionTask> m_Tasks;
    std::map<int, SwapPositionPair> m_Swaps;
    // The running tasks and swaps in ascending id: the handlers walk these, in the tables' order,
    // instead of every finished entry. Entries stay in the tables; their nodes never move.
    std::vector<MovePositionTask*> m_RunningTasks;
    std::vector<SwapPositionPair*> m_RunningSwaps;
    wxTimer m_Timer;
    int64_t m_LastTickMs = 0;

    wxDECLARE_EVENT_TABLE();
};

// Holds the service's table lock for one scope (the dialogs' adds with starts, modifies, stops).
class CMovePositionLock {
public:
    explicit CMovePositionLock(CMovePositionServiceThread* svc) : m_guard(svc->m_Lock) {}

private:
    std::lock_guard<std::mutex> m_guard;
};
