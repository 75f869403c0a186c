/*
 * Moves positions by closing through a group of up to two legs and opening through a group of one,
 * as a single task or as two tasks paired in a swap. Service callbacks check each package, copy it
 * and queue it to this event handler, where OnRcvOrder and OnRcvTrade advance legs, groups, tasks
 * and swaps, in that order. A one-second tick counts down each running group and re-prices or
 * stops what has not filled. The three handlers hold m_Lock, a non-recursive mutex; the table
 * operations and the _Internal helpers do not take it themselves. Dialogs learn of progress
 * through events queued to the task's NotifyWindow.
 */
#include "terminal/positionops/MovePositionServiceThread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "platform/win/Clock.h"
#include "terminal/config/OwnSession.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/PackageEvent.h"
#include "terminal/util/gui/PlatformEvents.h"

// Events sent to a task's NotifyWindow. TIMER, ORDER and TRADE carry in their int the id left by
// PutShareData; STATUS carries a code in its int and the task id in its extra long.
wxDEFINE_EVENT(wxEVT_MOVEPOSITION_TIMER, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MOVEPOSITION_ORDER, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MOVEPOSITION_TRADE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MOVEPOSITION_STATUS, wxCommandEvent);

wxBEGIN_EVENT_TABLE(CMovePositionServiceThread, wxEvtHandler)
    EVT_COMMAND(wxID_ANY, wxEVT_PLATFORM_RTNORDER, CMovePositionServiceThread::OnRcvOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_PLATFORM_RTNTRADE, CMovePositionServiceThread::OnRcvTrade)
wxEND_EVENT_TABLE()

namespace {

// Subscribing and unsubscribing must use the same id, or DestroyInstance would leave the callbacks
// registered.
const int kSubscriberId = 8127;
const int kTimerId = 210;
// The poll is shorter than the one-second tick that TimerProc derives from the steady clock, so a
// late timer event delays a tick but does not lose it.
const int kTimerPollMs = 250;
const int64_t kMaxCatchUpMs = 5000;
const int kSimulateMarketSwitch = 7;

// The callbacks and TimerProc test this pointer, not g_Service. It is set last in GetInstance and
// cleared by the destructor.
std::atomic<CMovePositionServiceThread*> g_Instance{nullptr};
// The instance GetInstance made (owned; DestroyInstance deletes it). Posts to the instance and its
// clearing take the lock, so a callback never posts to a service being destroyed.
CMovePositionServiceThread* g_Service = nullptr;
std::mutex g_PostLock;
// The subscriptions, in the order they are made.
const int kSubscribedBIDs[] = {BID_RtnTrade, BID_RspOrderInsert,  BID_ErrRtnOrderInsert,
                               BID_RtnOrder, BID_RspOrderAction, BID_ErrRtnOrderAction};
// Incremented before use, so the first id is 1. DestroyInstance does not reset the counters, and a
// later instance goes on with fresh ids.
int g_LastTaskID = 0;
int g_LastSwapID = 0;

typedef BusinessRtnPackage<PlatformStru_OrderInfo> RtnOrderPackage;
typedef BusinessRtnPackage<PlatformStru_TradeInfo> RtnTradePackage;
// The callbacks compare these sizes with the package head and the handlers cast the copy to these
// types, so a changed layout has to fail the build.
static_assert(sizeof(RtnOrderPackage) == 936, "RtnOrder package is 936 bytes");
static_assert(sizeof(RtnTradePackage) == 416, "RtnTrade package is 416 bytes");

template <size_t N>
std::string FieldText(const char (&f)[N]) {
    // A field that fills its whole array has no terminator, hence the bounded length.
    return std::string(f, strnlen(f, N));
}

template <size_t N, size_t M>
void CopyField(char (&dst)[N], const char (&src)[M]) {
    // Clears the target first and copies at most N - 1 bytes, so the result is terminated: "ABCDE"
    // into a char[4] becomes "ABC".
    std::memset(dst, 0, N);
    std::memcpy(dst, src, std::min(N - 1, strnlen(src, M)));
}

template <size_t N, size_t M>
bool SameText(const char (&a)[N], const char (&b)[M]) {
    // Two empty fields compare equal, so callers first check that the leg's own field is not
    // empty.
    return FieldText(a) == FieldText(b);
}

// The registry's current service.
class DefaultPort : public IMovePositionPort {
public:
    // Looked up anew on each call, so a change of the current service takes effect at once. Null
    // without a manager or a current service.
    static CServiceProxy* Current() {
        CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
        return mgr ? mgr->GetCurrentSvr() : nullptr;
    }
    bool HasService() override { return Current() != nullptr; }
    int GetQuotInfo(const std::string& id, PlatformStru_DepthMarketData& out) override {
        CServiceProxy* svr = Current();
        return svr ? svr->GetQuotInfo(id, out) : -1;
    }
    int GetInstrumentInfo(const std::string& id, PlatformStru_InstrumentInfo& out) override {
        CServiceProxy* svr = Current();
        return svr ? svr->GetInstrumentInfo(id, out) : -1;
    }
    bool IsOrderTypeEnabled(int index) override {
        CServiceProxy* svr = Current();
        return svr && svr->IsOrderTypeEnabled(index);
    }
    int InsertOrder(PlatformStru_InputOrder& order) override { return InsertOrderByAccount(order); }
    // The cancel goes to the service of the order's investor, but the request id is drawn from the
    // current service when there is one. The id is also written into action, where
    // CancelLeg_Internal reads it back for matching.
    int CancelOrder(CThostFtdcInputOrderActionField& action) override {
        CServiceProxy* svr = GetServiceOfInvestor(FieldText(action.InvestorID).c_str());
        if (!svr)
            return -1;
        CServiceProxy* current = Current();
        action.RequestID = (current ? current : svr)->GetNextRequestID();
        return svr->ReqOrderAction(action, action.RequestID);
    }
    bool IsOwnSession(int32_t frontId, int32_t sessionId) override { return ::IsOwnSession(frontId, sessionId); }
    bool IsOwnOrder(const PlatformStru_TradeInfo& trade) override { return ::IsOwnOrder(trade); }
};

DefaultPort g_DefaultPort;
std::atomic<IMovePositionPort*> g_Port{&g_DefaultPort};

IMovePositionPort& Port() { return *g_Port.load(); }

// Copies the package and posts it to the service as a command event carrying the copy.
int PostPackageCopy(const char* package, int32_t size, wxEventType type) {
    // The lock is held from reading the pointer until the event is queued, so the destructor
    // cannot finish in between. The pointer is tested again here because the callbacks tested it
    // without the lock. QueueEvent takes ownership of the event.
    std::lock_guard<std::mutex> guard(g_PostLock);
    CMovePositionServiceThread* svc = g_Instance.load();
    if (!svc)
        return 0;
    svc->QueueEvent(new PackageEvent(type, -1, package, static_cast<size_t>(size)));
    return 0;
}

// CTP order states: '0' fully traded, '1' partly traded and queued, '3' untraded and queued. Fully
// traded belongs here because the remaining volume is taken down by the trade packages, which can
// match only once the leg has stored its OrderSysID.
bool IsWorkingStatus(char s) { return s == '0' || s == '1' || s == '3'; }

} // namespace

// Only binds the timer; GetInstance starts it.
CMovePositionServiceThread::CMovePositionServiceThread() : m_Timer(this, kTimerId) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TimerProc(); }, kTimerId);
}

// Taking the post lock waits for a post in progress. The exchange clears the pointer only if it
// still names this object.
CMovePositionServiceThread::~CMovePositionServiceThread() {
    m_Timer.Stop();
    std::lock_guard<std::mutex> guard(g_PostLock);
    CMovePositionServiceThread* self = this;
    g_Instance.compare_exchange_strong(self, nullptr);
}

// The order matters: the tick base is set before the timer starts, so the first TimerProc does not
// measure from an unset time, and g_Instance is set last, so callbacks arriving during the
// subscription return without posting.
CMovePositionServiceThread* CMovePositionServiceThread::GetInstance() {
    if (!g_Service) {
        // Lives until DestroyInstance (the main window's end).
        g_Service = new CMovePositionServiceThread;
        g_Service->m_LastTickMs = qm::SteadyMs();
        g_Service->m_Timer.Start(kTimerPollMs);
        SubscribeEvents();
        g_Instance = g_Service;
    }
    return g_Service;
}

bool CMovePositionServiceThread::HasInstance() { return g_Service != nullptr; }

// Unsubscribes from every service the manager knows, not just the current one, because
// SubscribeService can be called for others. g_Service is cleared first, so HasInstance is already
// false meanwhile; a second call does nothing.
void CMovePositionServiceThread::DestroyInstance() {
    CMovePositionServiceThread* svc = g_Service;
    if (!svc)
        return;
    g_Service = nullptr;
    if (CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance())
        for (CServiceProxy* proxy : mgr->GetAllSvr())
            for (int bid : kSubscribedBIDs)
                proxy->UnSubscribeBusinessData(bid, kSubscriberId);
    // The destructor stops the timer and clears the instance pointer under the post lock; copies
    // still queued go with the handler.
    delete svc;
}

// Covers only the service that is current at this moment and does nothing without one; another
// service needs its own SubscribeService call.
void CMovePositionServiceThread::SubscribeEvents() { SubscribeService(DefaultPort::Current()); }

void CMovePositionServiceThread::SubscribeService(IPlatformSingleSvr* svr) {
    if (!svr)
        return;
    for (int bid : kSubscribedBIDs)
        svr->SubscribeBusinessData(bid, kSubscriberId, bid == BID_RtnTrade ? TradeCallBackFunc : OrderCallBackFunc, false);
}

// Null restores the default port. The port is not owned and must stay valid until it is replaced.
void CMovePositionServiceThread::SetPort(IMovePositionPort* port) { g_Port = port ? port : &g_DefaultPort; }

// Accepts a package only when its BID and its size both fit an entry of the table; everything else
// is dropped. The size copied is therefore the size the head declares. Runs in the caller's
// context and changes no task; the work happens later in OnRcvOrder.
int CMovePositionServiceThread::OrderCallBackFunc(int32_t, char* package) {
    if (!g_Instance.load() || !package)
        return 0;
    const BusinessHead* head = reinterpret_cast<const BusinessHead*>(package);
    const struct {
        int32_t bid, size;
    } accepted[] = {{BID_RspOrderInsert, 384}, {BID_ErrRtnOrderInsert, 384}, {BID_RtnOrder, 936},
                    {BID_RspOrderAction, 320}, {BID_ErrRtnOrderAction, 512}};
    for (const auto& a : accepted)
        if (head->BID == a.bid && head->Size == a.size)
            return PostPackageCopy(package, a.size, wxEVT_PLATFORM_RTNORDER);
    return 0;
}

int CMovePositionServiceThread::TradeCallBackFunc(int32_t, char* package) {
    if (!g_Instance.load() || !package)
        return 0;
    const BusinessHead* head = reinterpret_cast<const BusinessHead*>(package);
    if (head->BID == BID_RtnTrade && head->Size == 416)
        return PostPackageCopy(package, 416, wxEVT_PLATFORM_RTNTRADE);
    return 0;
}

// Fills the instrument, direction, price, offset, hedge and volume fields and leaves the others as
// the caller set them. A null instrument becomes empty and a long one is cut to 63 characters.
void CMovePositionServiceThread::BuildInputOrder(int isBuy, int offsetKind, int volume, int hedgeIndex, int market,
                                                 int allowSimulate, double price, const char* instrumentID,
                                                 PlatformStru_InputOrder& order) {
    const std::string id = instrumentID ? std::string(instrumentID, strnlen(instrumentID, 63)) : std::string();
    std::memset(order.InstrumentID, 0, sizeof order.InstrumentID);
    std::memcpy(order.InstrumentID, id.data(), id.size());
    order.Direction = isBuy ? '0' : '1';
    if (!market) {
        // In CTP terms a limit order ('2') that is good for the day ('3').
        order.OrderPriceType = '2';
        order.TimeCondition = '3';
        order.LimitPrice = price;
    } else {
        PlatformStru_DepthMarketData quote;
        std::memset(static_cast<void*>(&quote), 0, sizeof quote);
        PlatformStru_InstrumentInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        IMovePositionPort& port = Port();
        // A failed lookup clears its record, so the choice below sees an empty exchange id and
        // zero limits instead of a partly filled record.
        if (port.GetQuotInfo(id, quote) != 0)
            std::memset(static_cast<void*>(&quote), 0, sizeof quote);
        if (port.GetInstrumentInfo(id, info) != 0)
            std::memset(static_cast<void*>(&info), 0, sizeof info);
        // A simulated market order is a limit order at the day's far limit: with limits 2700 and
        // 3300 a buy goes in at 3300 and a sell at 2700. It needs the caller's consent, a service,
        // the enabled switch and an exchange other than CZCE; otherwise a true market order ('1')
        // goes out, immediate or cancel, with price 0.
        if (port.HasService() && port.IsOrderTypeEnabled(kSimulateMarketSwitch) &&
            strcasecmp(FieldText(info.ExchangeID).c_str(), "CZCE") != 0 && allowSimulate) {
            order.OrderPriceType = '2';
            order.TimeCondition = '3';
            order.LimitPrice = isBuy ? quote.UpperLimitPrice : quote.LowerLimitPrice;
        } else {
            order.OrderPriceType = '1';
            order.TimeCondition = '1';
            order.LimitPrice = 0;
        }
    }
    // CTP offset flags: kind 0 opens ('0'), 1 closes today's position ('3'), and other values
    // close ('1'). Below, hedge index 1 gives arbitrage ('2'), 2 gives hedge ('3'), and the rest
    // speculation ('1').
    order.CombOffsetFlag[0] = offsetKind == 0 ? '0' : (offsetKind == 1 ? '3' : '1');
    order.CombHedgeFlag[0] = hedgeIndex == 1 ? '2' : (hedgeIndex == 2 ? '3' : '1');
    order.VolumeTotalOriginal = volume;
    order.VolumeCondition = '1';
    order.MinVolume = 1;
    order.ContingentCondition = '1';
    order.ForceCloseReason = '0';
}

// ---------------------------------------------------------------------------------------------
// Table operations

int CMovePositionServiceThread::AddMoveTask(MovePositionTask& task) {
    // Writes the new id and the reset states into the caller's task, then stores a copy, so later
    // changes to the caller's object do not reach the table. Nothing is sent before StartTask.
    task.TaskID = ++g_LastTaskID;
    task.TaskStatus = TASK_NEW;
    task.InSwap = 0;
    task.CloseGroup.GroupStatus = GROUP_IDLE;
    task.OpenGroup.GroupStatus = GROUP_IDLE;
    m_Tasks[task.TaskID] = task;
    return task.TaskID;
}

// The incoming content of pair is ignored; it is only an output. The first swap of a process that
// has added no task yet gets swap id 1 and task ids 1 and 2.
int CMovePositionServiceThread::AddSwapTask(SwapPositionPair& pair, MovePositionTask& task1, MovePositionTask& task2) {
    SwapPositionPair p{};
    p.SwapID = ++g_LastSwapID;
    p.SwapStatus = TASK_NEW;
    MovePositionTask* tasks[2] = {&task1, &task2};
    for (MovePositionTask* t : tasks) {
        t->TaskID = ++g_LastTaskID;
        t->InSwap = 1;
        t->SwapID = p.SwapID;
        t->TaskStatus = TASK_NEW;
        t->CloseGroup.GroupStatus = GROUP_IDLE;
        t->OpenGroup.GroupStatus = GROUP_IDLE;
    }
    p.TaskID1 = task1.TaskID;
    p.TaskID2 = task2.TaskID;
    m_Tasks[task1.TaskID] = task1;
    m_Tasks[task2.TaskID] = task2;
    m_Swaps[p.SwapID] = p;
    pair = p;
    return p.SwapID;
}

// Only a TASK_NEW entry can start, so a second call returns 0 and sends nothing.
int CMovePositionServiceThread::StartTask(int taskId) {
    auto it = m_Tasks.find(taskId);
    if (it == m_Tasks.end() || it->second.TaskStatus != TASK_NEW)
        return 0;
    MovePositionTask& t = it->second;
    t.TaskStatus = TASK_RUNNING;
    // The list stays sorted by TaskID, which lower_bound relies on. It holds pointers to the
    // table's entries, so an entry must not be erased or moved while it is listed.
    auto at = std::lower_bound(m_RunningTasks.begin(), m_RunningTasks.end(), taskId,
                               [](const MovePositionTask* a, int id) { return a->TaskID < id; });
    m_RunningTasks.insert(at, &t);
    if (t.CloseGroup.GroupStatus == GROUP_IDLE)
        StartGroup_Internal(t, t.CloseGroup);
    // With OperateOrder 1 the open orders go out together with the close orders. With 0 the group
    // stays idle until OnRcvTrade finds both close legs filled.
    if (t.OpenGroup.GroupStatus == GROUP_IDLE && t.OperateOrder == 1)
        StartGroup_Internal(t, t.OpenGroup);
    return 1;
}

// Called after the loops over these lists, because erasing inside them would invalidate their
// iterators. The entries stay in m_Tasks and m_Swaps, so GetTask and GetSwap still find finished
// ones.
void CMovePositionServiceThread::PruneRunning_Internal() {
    m_RunningTasks.erase(std::remove_if(m_RunningTasks.begin(), m_RunningTasks.end(),
                                        [](const MovePositionTask* t) { return t->TaskStatus != TASK_RUNNING; }),
                         m_RunningTasks.end());
    m_RunningSwaps.erase(std::remove_if(m_RunningSwaps.begin(), m_RunningSwaps.end(),
                                        [](const SwapPositionPair* p) { return p->SwapStatus != TASK_RUNNING; }),
                         m_RunningSwaps.end());
}

// Marks the group running before sending, since order and trade packages are applied to running
// groups only.
void CMovePositionServiceThread::StartGroup_Internal(const MovePositionTask& t, MovePositionOrderGroup& g) {
    g.GroupStatus = GROUP_RUNNING;
    g.CountDown = t.OutTimeSec;
    SendGroup_Internal(g, 0);
}

// Sets t1 and t2 only when it returns true; callers must not read them otherwise.
bool CMovePositionServiceThread::RunningPairTasks_Internal(const SwapPositionPair& p, MovePositionTask*& t1,
                                                           MovePositionTask*& t2) {
    auto i1 = m_Tasks.find(p.TaskID1);
    auto i2 = m_Tasks.find(p.TaskID2);
    if (p.SwapStatus != TASK_RUNNING || i1 == m_Tasks.end() || i2 == m_Tasks.end())
        return false;
    t1 = &i1->second;
    t2 = &i2->second;
    return true;
}

int CMovePositionServiceThread::StartSwap(int swapId) {
    auto it = m_Swaps.find(swapId);
    if (it == m_Swaps.end() || it->second.SwapStatus != TASK_NEW)
        return 0;
    SwapPositionPair& p = it->second;
    p.SwapStatus = TASK_RUNNING;
    auto at = std::lower_bound(m_RunningSwaps.begin(), m_RunningSwaps.end(), swapId,
                               [](const SwapPositionPair* a, int id) { return a->SwapID < id; });
    m_RunningSwaps.insert(at, &p);
    // Both halves are looked up before either starts, so a pair with a missing task sends no
    // orders.
    if (!m_Tasks.count(p.TaskID1) || !m_Tasks.count(p.TaskID2))
        return 0;
    StartTask(p.TaskID1);
    StartTask(p.TaskID2);
    return 1;
}

// Applies an edit to a running group only and returns whether a price or not-deal rule changed.
bool CMovePositionServiceThread::ModifyGroup_Internal(MovePositionOrderGroup& g, const MovePositionOrderGroup& e,
                                                     int legCount) {
    if (g.GroupStatus != GROUP_RUNNING)
        return false;
    bool changed = false;
    // The offset matters only for the last and bid/ask rules, and the specified price only for its
    // own rule. A difference in a field the rule does not use must not cancel a working order.
    const bool offsetRule = (g.PriceType == PRICE_LAST || g.PriceType == PRICE_BIDASK);
    const bool priceChanged = g.PriceType != e.PriceType || (offsetRule && g.PriceOffset != e.PriceOffset) ||
                              (g.PriceType == PRICE_SPECIFIED && g.SpecifiedPrice != e.SpecifiedPrice);
    if (priceChanged) {
        g.PriceType = e.PriceType;
        g.PriceOffset = e.PriceOffset;
        g.SpecifiedPrice = e.SpecifiedPrice;
        for (int i = 0; i < legCount; ++i) {
            MovePositionLeg& leg = g.Legs[i];
            if (leg.RemainVolume > 0 && leg.LegStatus == LEG_WORKING) {
                // With the flag at 0, the confirmation of this cancel makes OrderForGroup_Internal
                // send the remainder by the group's new price rule instead of its not-deal action.
                leg.ResendByNotDealAction = 0;
                CancelLeg_Internal(g, leg);
            }
        }
        changed = true;
    }
    // Needs no cancel: the not-deal rule is read only when an order is sent again after a
    // time-out.
    if (g.NotDealAction != e.NotDealAction || g.NotDealPriceOffset != e.NotDealPriceOffset) {
        g.NotDealAction = e.NotDealAction;
        g.NotDealPriceOffset = e.NotDealPriceOffset;
        changed = true;
    }
    return changed;
}

int CMovePositionServiceThread::ModifyTask(int taskId, const MovePositionTask& edited, int& unchanged) {
    auto it = m_Tasks.find(taskId);
    if (it == m_Tasks.end())
        return 0;
    MovePositionTask& t = it->second;
    // New times restart the waiting of both groups from the first try. They do not count in
    // unchanged, which speaks only of the price and not-deal rules: an edit of the times alone
    // leaves it 1.
    if (edited.OutTimeSec != t.OutTimeSec || edited.RetryTimes != t.RetryTimes) {
        t.OutTimeSec = edited.OutTimeSec;
        t.RetryTimes = edited.RetryTimes;
        for (MovePositionOrderGroup* g : {&t.CloseGroup, &t.OpenGroup}) {
            g->RetryCount = 0;
            g->CountDown = t.OutTimeSec;
        }
    }
    // Two separate results, because joining the calls with || would skip the open group whenever
    // the close group changed.
    const bool closeChanged = ModifyGroup_Internal(t.CloseGroup, edited.CloseGroup, 2);
    const bool openChanged = ModifyGroup_Internal(t.OpenGroup, edited.OpenGroup, 1);
    unchanged = (closeChanged || openChanged) ? 0 : 1;
    return 1;
}

int CMovePositionServiceThread::ModifySwap(int swapId, const MovePositionTask& edited1, const MovePositionTask& edited2,
                                           int& unchanged) {
    auto it = m_Swaps.find(swapId);
    if (it == m_Swaps.end() || it->second.SwapStatus != TASK_RUNNING)
        return 0;
    if (!m_Tasks.count(it->second.TaskID1) || !m_Tasks.count(it->second.TaskID2))
        return 0;
    int u1 = 0, u2 = 0;
    ModifyTask(it->second.TaskID1, edited1, u1);
    ModifyTask(it->second.TaskID2, edited2, u2);
    // Counts as unchanged only when neither half changed.
    unchanged = (u1 && u2) ? 1 : 0;
    return 1;
}

// Only marks the task. Orders already sent are not cancelled and no status is posted; the handlers
// skip the task from now on and the next prune takes it off the running list.
int CMovePositionServiceThread::StopTask(int taskId) {
    auto it = m_Tasks.find(taskId);
    if (it == m_Tasks.end())
        return 0;
    it->second.TaskStatus = TASK_STOPPED;
    return 1;
}

int CMovePositionServiceThread::StopSwap(int swapId) {
    auto it = m_Swaps.find(swapId);
    if (it == m_Swaps.end())
        return 0;
    it->second.SwapStatus = TASK_STOPPED;
    StopTask(it->second.TaskID1);
    StopTask(it->second.TaskID2);
    return 1;
}

// To be called before a window goes away, since the Post methods use the stored pointer. The tasks
// run on without events. A null window matches nothing, so tasks that have no window are not
// counted.
int CMovePositionServiceThread::DetachWindow(const wxEvtHandler* window) {
    int cleared = 0;
    for (auto& entry : m_Tasks)
        if (window && entry.second.NotifyWindow == window) {
            entry.second.NotifyWindow = nullptr;
            ++cleared;
        }
    return cleared;
}

// A nonzero value freezes the task's countdown in OnTimer, while orders and trades are still
// applied.
int CMovePositionServiceThread::SetTaskEditing(int taskId, int editing) {
    auto it = m_Tasks.find(taskId);
    if (it == m_Tasks.end())
        return 0;
    it->second.Editing = editing;
    return 1;
}

// Hands out a copy; out stays untouched when the task is unknown.
bool CMovePositionServiceThread::GetTask(int taskId, MovePositionTask& out) const {
    auto it = m_Tasks.find(taskId);
    if (it == m_Tasks.end())
        return false;
    out = it->second;
    return true;
}

bool CMovePositionServiceThread::GetSwap(int swapId, SwapPositionPair& out) const {
    auto it = m_Swaps.find(swapId);
    if (it == m_Swaps.end())
        return false;
    out = it->second;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sending

// Prices the leg by a rule (0 market, 1 last, 2 bid/ask, 3 specified) with ticks of offset.
// False when a limit rule gives no usable price (0 or below, or no value): nothing may go out.
bool CMovePositionServiceThread::PriceLeg_Internal(MovePositionOrderGroup& g, MovePositionLeg& leg, int rule,
                                                  int ticks) {
    PlatformStru_DepthMarketData q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    // With a cleared quote, a buy by last or bid/ask is capped at an upper limit of 0 and so
    // refused by the check at the end.
    if (Port().GetQuotInfo(FieldText(g.InstrumentID), q) != 0)
        std::memset(static_cast<void*>(&q), 0, sizeof q);
    PlatformStru_InputOrder& o = leg.InputOrder;
    const bool buy = g.IsBuy != 0;
    o.OrderPriceType = '2';
    o.TimeCondition = '3';
    // Only the unfilled rest is ordered, so sending again after a partial fill does not repeat the
    // filled part.
    o.VolumeTotalOriginal = leg.RemainVolume;
    switch (rule) {
    case PRICE_LAST:
    case PRICE_BIDASK: {
        // A positive offset moves the price towards a fill. Buying by bid/ask at an ask of 3500
        // with 2 ticks of 5 gives 3510; selling at a bid of 3495 gives 3485. Both are held within
        // the day's limits, and a missing reference price is replaced by the limit itself.
        const double r = rule == PRICE_LAST ? q.LastPrice : (buy ? q.AskPrice1 : q.BidPrice1);
        double p;
        if (IsInvalidDouble(r)) {
            p = buy ? q.UpperLimitPrice : q.LowerLimitPrice;
        } else if (buy) {
            p = r + ticks * g.PriceTick;
            if (p > q.UpperLimitPrice)
                p = q.UpperLimitPrice;
        } else {
            p = r - ticks * g.PriceTick;
            if (p < q.LowerLimitPrice)
                p = q.LowerLimitPrice;
        }
        o.LimitPrice = p;
        break;
    }
    case PRICE_MARKET:
        if (g.SimulateMarket) {
            o.LimitPrice = buy ? q.UpperLimitPrice : q.LowerLimitPrice;
        } else {
            // Returns early because the check at the end would refuse the price 0 of a true market
            // order.
            o.OrderPriceType = '1';
            o.TimeCondition = '1';
            o.LimitPrice = 0;
            return true;
        }
        break;
    default:
        o.LimitPrice = g.SpecifiedPrice;
        return true;
    }
    return !IsInvalidDouble(o.LimitPrice) && o.LimitPrice > 0;
}

// The request id is read after the call, so an id assigned during it is the one kept; order
// packages are matched to the leg by it. A refused insert leaves the leg not working, to be tried
// again at a time-out.
void CMovePositionServiceThread::SendLeg_Internal(MovePositionOrderGroup&, MovePositionLeg& leg) {
    const int ret = Port().InsertOrder(leg.InputOrder);
    leg.InsertRequestID = leg.InputOrder.RequestID;
    leg.LegStatus = ret == 0 ? LEG_SENT : LEG_NOT_WORKING;
}

// Uses the OrderAction that OrderForGroup_Internal filled when the order was first reported
// working. The leg is not sent again here; that waits for the confirmation.
void CMovePositionServiceThread::CancelLeg_Internal(MovePositionOrderGroup&, MovePositionLeg& leg) {
    const int ret = Port().CancelOrder(leg.OrderAction);
    leg.ActionRequestID = leg.OrderAction.RequestID;
    leg.LegStatus = ret == 0 ? LEG_CANCEL_SENT : LEG_CANCEL_FAILED;
}

// With timeout 0, sends the legs that are new or cancelled by the group's price rule. With timeout
// 1, handles the unfilled legs after a waiting period: a working order is cancelled first and
// replaced on confirmation, while a sent or not working leg goes straight to the not-deal action.
// Other states are left alone.
void CMovePositionServiceThread::SendGroup_Internal(MovePositionOrderGroup& g, int timeout) {
    for (int i = 0; i < 2; ++i) {
        MovePositionLeg& leg = g.Legs[i];
        if (timeout) {
            if (leg.RemainVolume <= 0)
                continue;
            if (leg.LegStatus == LEG_WORKING) {
                leg.ResendByNotDealAction = 1;
                CancelLeg_Internal(g, leg);
            } else if (leg.LegStatus == LEG_SENT || leg.LegStatus == LEG_NOT_WORKING) {
                ApplyNotDealAction_Internal(g, leg);
            }
            continue;
        }
        if (leg.RemainVolume <= 0) {
            leg.LegStatus = LEG_DONE;
            continue;
        }
        // A leg in another state may still have an order out and must not be sent twice. If an
        // edit cancels both legs and the first is confirmed first, the first is sent again and the
        // second, still awaiting its cancel, becomes blocked. Its own confirmation then makes it
        // not working, and a later time-out with a not-deal action can send it.
        if (leg.LegStatus != LEG_NEW && leg.LegStatus != LEG_CANCELLED) {
            leg.LegStatus = LEG_BLOCKED;
            if (i == 0)
                continue;
            break;
        }
        // An unknown price rule sends nothing and leaves the leg's state as it is.
        if (g.PriceType < PRICE_MARKET || g.PriceType > PRICE_SPECIFIED)
            continue;
        leg.ResendByNotDealAction = 0;
        if (PriceLeg_Internal(g, leg, g.PriceType, g.PriceOffset))
            SendLeg_Internal(g, leg);
        else
            leg.LegStatus = LEG_NOT_WORKING;
    }
}

// Sends the rest of the leg by the not-deal rule and its own offset. Abort only marks the group
// stopped; the next OnTimer stops the whole task. No action leaves the leg as it is.
void CMovePositionServiceThread::ApplyNotDealAction_Internal(MovePositionOrderGroup& g, MovePositionLeg& leg) {
    int rule;
    switch (g.NotDealAction) {
    case NOTDEAL_ABORT:
        g.GroupStatus = GROUP_STOPPED;
        return;
    case NOTDEAL_LAST:
        rule = PRICE_LAST;
        break;
    case NOTDEAL_BIDASK:
        rule = PRICE_BIDASK;
        break;
    case NOTDEAL_MARKET:
        rule = PRICE_MARKET;
        break;
    default:
        return;
    }
    if (leg.RemainVolume < 1) {
        leg.LegStatus = LEG_DONE;
        return;
    }
    if (PriceLeg_Internal(g, leg, rule, g.NotDealPriceOffset))
        SendLeg_Internal(g, leg);
    else
        leg.LegStatus = LEG_NOT_WORKING;
}

// ---------------------------------------------------------------------------------------------
// Events to the dialogs

void CMovePositionServiceThread::PostStatus(const MovePositionTask& task, int code, int taskId) {
    // The event is copied into the window's queue and handled later, so the window's handler does
    // not run inside the m_Lock that the event handlers hold here.
    if (!task.NotifyWindow)
        return;
    wxCommandEvent event(wxEVT_MOVEPOSITION_STATUS, 0);
    event.SetInt(code);
    event.SetExtraLong(taskId);
    task.NotifyWindow->AddPendingEvent(event);
}

// Stores the order package under the task id and sends the window its share id. groupIndex is 0
// for the close group and 1 for the open group, unlike the groupNo 1 and 2 of PostTimer and
// PostTrade.
void CMovePositionServiceThread::PostOrder(const MovePositionTask& task, const char* package, int groupIndex) {
    if (!task.NotifyWindow)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "%d", task.TaskID);
    int32_t id = 0;
    PutShareData(name, package, id, static_cast<int32_t>(sizeof(RtnOrderPackage)), groupIndex);
    wxCommandEvent event(wxEVT_MOVEPOSITION_ORDER, 0);
    event.SetInt(id);
    task.NotifyWindow->AddPendingEvent(event);
}

void CMovePositionServiceThread::PostTimer(const MovePositionTask& task, int groupNo, const MovePositionOrderGroup& g) {
    char name[128];
    // The name itself is the message; no data block goes with it. Task 5, group 1, time-out 10
    // with 7 left, 1 of 3 retries used gives "5,1,3,7,1,2".
    std::snprintf(name, sizeof name, "%d,%d,%d,%d,%d,%d", task.TaskID, groupNo, task.OutTimeSec - g.CountDown,
                  g.CountDown, g.RetryCount, task.RetryTimes - g.RetryCount);
    int32_t id = 0;
    PutShareData(name, nullptr, id, 0, 0);
    if (!task.NotifyWindow)
        return;
    wxCommandEvent event(wxEVT_MOVEPOSITION_TIMER, 0);
    event.SetInt(id);
    task.NotifyWindow->AddPendingEvent(event);
}

void CMovePositionServiceThread::PostTrade(const MovePositionTask& task, int groupNo, const MovePositionOrderGroup& g,
                                           const MovePositionLeg& leg, const PlatformStru_TradeInfo& trade) {
    char name[256];
    // The order is task, group, order id, trade id, order price, group volume, trade price, trade
    // volume, rest. The rest sums both legs and already excludes this fill, because
    // TradeForGroup_Internal reduces the leg before it calls here.
    std::snprintf(name, sizeof name, "%d,%d,%s,%s,%0.2f,%d,%0.2f,%d,%d", task.TaskID, groupNo,
                  FieldText(trade.OrderSysID).c_str(), FieldText(trade.TradeID).c_str(), leg.InputOrder.LimitPrice,
                  g.TotalVolume, trade.Price, trade.Volume, g.Legs[0].RemainVolume + g.Legs[1].RemainVolume);
    int32_t id = 0;
    PutShareData(name, nullptr, id, 0, 0);
    if (!task.NotifyWindow)
        return;
    wxCommandEvent event(wxEVT_MOVEPOSITION_TRADE, 0);
    event.SetInt(id);
    task.NotifyWindow->AddPendingEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Orders, trades and the tick

bool CMovePositionServiceThread::OrderForGroup_Internal(MovePositionTask& task, MovePositionOrderGroup& g,
                                                       int legCount, int groupIndex, const PlatformStru_OrderInfo& o,
                                                       const char* package) {
    // Applies one order report to a group. Returning false tells OnRcvOrder not to offer the same
    // report to the open group. A working report is matched by the insert request id alone; 0
    // means no order was sent.
    if (IsWorkingStatus(o.OrderStatus)) {
        for (int i = 0; i < legCount; ++i) {
            MovePositionLeg& leg = g.Legs[i];
            if (!leg.InsertRequestID || o.RequestID != leg.InsertRequestID)
                continue;
            PostOrder(task, package, groupIndex);
            switch (leg.LegStatus) {
            case LEG_NEW:
            case LEG_SENT:
                // The first working report supplies what later steps need: OrderSysID to match
                // trades, and the order's reference, session and exchange for a cancel.
                leg.LegStatus = LEG_WORKING;
                CopyField(leg.OrderSysID, o.OrderSysID);
                CopyField(leg.OrderAction.InvestorID, o.InvestorID);
                CopyField(leg.OrderAction.OrderRef, o.OrderRef);
                leg.OrderAction.FrontID = o.FrontID;
                leg.OrderAction.SessionID = o.SessionID;
                CopyField(leg.OrderAction.ExchangeID, o.ExchangeID);
                CopyField(leg.OrderAction.OrderSysID, o.OrderSysID);
                CopyField(leg.OrderAction.InstrumentID, o.InstrumentID);
                break;
            case LEG_WORKING:
                break;
            case LEG_CANCEL_SENT:
            case LEG_BLOCKED:  // a cancel of ours is pending for it: CTP re-sends the state first
                return false;
            default:
                // A working report for a leg in one of the remaining states, such as done or
                // cancelled, contradicts the leg's state, so the task stops. Half of a swap posts
                // nothing itself; OnTimer then stops the pair and reports once.
                g.GroupStatus = GROUP_STOPPED;
                task.TaskStatus = TASK_STOPPED;
                if (!task.InSwap)
                    PostStatus(task, MOVEPOS_STOPPED, task.TaskID);
                return false;
            }
        }
    } else if (o.OrderStatus == '5') {
        for (int i = 0; i < legCount; ++i) {
            MovePositionLeg& leg = g.Legs[i];
            // A leg never sent or never cancelled has no request id to match.
            const bool match = (leg.InsertRequestID && o.RequestID == leg.InsertRequestID) ||
                               (leg.ActionRequestID && o.RequestID == leg.ActionRequestID) ||
                               (leg.OrderSysID[0] && SameText(leg.OrderSysID, o.OrderSysID));
            if (!match)
                continue;
            // VolumeTotal is CTP's unfilled volume. Taking the smaller value keeps trades already
            // counted: with 2 left on the leg and 3 in the report, 2 stays.
            leg.RemainVolume = std::min(leg.RemainVolume, o.VolumeTotal);
            PostOrder(task, package, groupIndex);
            // Our own cancel is confirmed, so the replacement may go out: by the not-deal action
            // after a time-out, by the group's price rule after an edit.
            if (leg.LegStatus == LEG_CANCEL_SENT) {
                leg.LegStatus = LEG_CANCELLED;
                if (leg.ResendByNotDealAction == 1)
                    ApplyNotDealAction_Internal(g, leg);
                else
                    SendGroup_Internal(g, 0);
            } else if (leg.InsertRequestID && o.RequestID == leg.InsertRequestID) {
                // Cancelled with no cancel of ours in LEG_CANCEL_SENT. Nothing is sent now; the
                // next time-out decides.
                leg.LegStatus = LEG_NOT_WORKING;
            } else {
                return false;
            }
        }
    }
    return true;
}

void CMovePositionServiceThread::OnRcvOrder(wxCommandEvent& event) {
    char* package = static_cast<char*>(event.GetClientData());
    if (!package)
        return;
    // Takes the copy out of the event; from here this method owns it and frees it at the end,
    // whether or not the package was used.
    event.SetClientData(nullptr);
    const BusinessHead* head = reinterpret_cast<const BusinessHead*>(package);
    const PlatformStru_OrderInfo& o = reinterpret_cast<const RtnOrderPackage*>(package)->Record;
    // The order of the tests matters: other accepted packages are shorter than this record, so o
    // may be read only after BID and size have matched.
    if (head->BID == BID_RtnOrder && head->Size == 936 && Port().IsOwnSession(o.FrontID, o.SessionID)) {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (MovePositionTask* running : m_RunningTasks) {
            MovePositionTask& t = *running;
            if (t.TaskStatus != TASK_RUNNING)
                continue;
            bool goOn = true;
            if (t.CloseGroup.GroupStatus == GROUP_RUNNING)
                goOn = OrderForGroup_Internal(t, t.CloseGroup, 2, 0, o, package);
            if (goOn && t.OpenGroup.GroupStatus == GROUP_RUNNING)
                OrderForGroup_Internal(t, t.OpenGroup, 1, 1, o, package);
        }
        PruneRunning_Internal();
    }
    delete[] package;
}

// Applies a fill to the legs whose OrderSysID it carries. A leg has none before its first working
// report, so earlier fills do not match.
void CMovePositionServiceThread::TradeForGroup_Internal(MovePositionTask& task, MovePositionOrderGroup& g,
                                                       int legCount, int groupNo, const PlatformStru_TradeInfo& trade) {
    for (int i = 0; i < legCount; ++i) {
        MovePositionLeg& leg = g.Legs[i];
        if (!leg.OrderSysID[0] || !SameText(leg.OrderSysID, trade.OrderSysID))
            continue;
        // A fill counts while the order works, while a cancel of it is pending or refused, and while
        // the leg waits blocked for its cancel's confirmation (a fill may beat that cancel).
        const bool counts = leg.LegStatus == LEG_WORKING || leg.LegStatus == LEG_CANCEL_SENT ||
                            leg.LegStatus == LEG_CANCEL_FAILED || leg.LegStatus == LEG_BLOCKED;
        if (!counts || leg.RemainVolume <= 0)
            continue;
        // Held at 0: a leg with 3 left goes to 1 after a fill of 2, and to 0 after another 2. The
        // group is done only when none of its legs has volume left.
        leg.RemainVolume = std::max(0, leg.RemainVolume - trade.Volume);
        if (leg.RemainVolume == 0) {
            leg.LegStatus = LEG_DONE;
            bool allDone = true;
            for (int k = 0; k < legCount; ++k)
                allDone = allDone && g.Legs[k].RemainVolume == 0;
            if (allDone)
                g.GroupStatus = GROUP_DONE;
        }
        PostTrade(task, groupNo, g, leg, trade);
    }
}

void CMovePositionServiceThread::OnRcvTrade(wxCommandEvent& event) {
    char* package = static_cast<char*>(event.GetClientData());
    if (!package)
        return;
    event.SetClientData(nullptr);
    const BusinessHead* head = reinterpret_cast<const BusinessHead*>(package);
    const PlatformStru_TradeInfo& trade = reinterpret_cast<const RtnTradePackage*>(package)->Record;
    if (head->BID == BID_RtnTrade && head->Size == 416 && Port().IsOwnOrder(trade)) {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (MovePositionTask* running : m_RunningTasks) {
            MovePositionTask& t = *running;
            if (t.TaskStatus != TASK_RUNNING)
                continue;
            if (t.CloseGroup.GroupStatus == GROUP_RUNNING)
                TradeForGroup_Internal(t, t.CloseGroup, 2, 1, trade);
            if (t.OpenGroup.GroupStatus == GROUP_RUNNING)
                TradeForGroup_Internal(t, t.OpenGroup, 1, 2, trade);
            // Starts a waiting open group on the fill that empties the last close leg. The task is
            // done when the open leg is empty as well, so a group started just now does not finish
            // it.
            const bool closed = t.CloseGroup.Legs[0].RemainVolume == 0 && t.CloseGroup.Legs[1].RemainVolume == 0;
            if (closed && t.OperateOrder == 0 && t.OpenGroup.GroupStatus == GROUP_IDLE)
                StartGroup_Internal(t, t.OpenGroup);
            if (closed && t.OpenGroup.Legs[0].RemainVolume == 0 && t.TaskStatus == TASK_RUNNING) {
                t.TaskStatus = TASK_DONE;
                PostStatus(t, MOVEPOS_TASK_DONE, t.TaskID);
            }
        }
        // Runs after the task loop, so the fill that finishes the second task finishes the swap in
        // the same call. The result goes to the first task's window under its id.
        for (SwapPositionPair* running : m_RunningSwaps) {
            SwapPositionPair& p = *running;
            MovePositionTask *t1, *t2;
            if (!RunningPairTasks_Internal(p, t1, t2))
                continue;
            if (t1->TaskStatus == TASK_DONE && t2->TaskStatus == TASK_DONE) {
                p.SwapStatus = TASK_DONE;
                PostStatus(*t1, MOVEPOS_SWAP_DONE, p.TaskID1);
            }
        }
        PruneRunning_Internal();
    }
    delete[] package;
}

// One tick in three passes: groups, then tasks, then swaps. In this order a group that stops takes
// its task and the paired task down within the same tick. Editing holds back only the first pass.
void CMovePositionServiceThread::OnTimer() {
    std::lock_guard<std::mutex> guard(m_Lock);
    for (MovePositionTask* running : m_RunningTasks) {
        MovePositionTask& t = *running;
        if (t.TaskStatus != TASK_RUNNING || t.Editing != 0)
            continue;
        int groupNo = 1;
        for (MovePositionOrderGroup* g : {&t.CloseGroup, &t.OpenGroup}) {
            if (g->GroupStatus == GROUP_RUNNING) {
                // Every waiting period, the first included, lasts OutTimeSec + 1 ticks: the tick
                // of a time-out step shows the fresh countdown and does not count down.
                bool stepped = false;
                // With OutTimeSec 2 and RetryTimes 1, ticks 1 and 2 show 2 and 1, tick 3 takes the
                // retry and shows 2 again, and tick 6 finds no retry left and stops the group.
                // Retries are used up even when the not-deal action is none.
                if (g->CountDown <= 0) {
                    if (g->RetryCount < t.RetryTimes) {
                        g->RetryCount += 1;
                        g->CountDown = t.OutTimeSec;
                        stepped = true;
                        if (g->NotDealAction != NOTDEAL_NONE)
                            SendGroup_Internal(*g, 1);
                    } else {
                        g->GroupStatus = GROUP_STOPPED;
                    }
                }
                PostTimer(t, groupNo, *g);
                if (!stepped)
                    g->CountDown -= 1;
            }
            ++groupNo;
        }
    }
    for (MovePositionTask* running : m_RunningTasks) {
        MovePositionTask& t = *running;
        if (t.TaskStatus != TASK_RUNNING)
            continue;
        // One stopped group stops the other and the task, whichever of the two it was. A task in a
        // swap stays silent here because the pair reports once below.
        if (t.CloseGroup.GroupStatus == GROUP_STOPPED || t.OpenGroup.GroupStatus == GROUP_STOPPED) {
            t.CloseGroup.GroupStatus = GROUP_STOPPED;
            t.OpenGroup.GroupStatus = GROUP_STOPPED;
            t.TaskStatus = TASK_STOPPED;
            if (!t.InSwap)
                PostStatus(t, MOVEPOS_STOPPED, t.TaskID);
        }
    }
    for (SwapPositionPair* running : m_RunningSwaps) {
        SwapPositionPair& p = *running;
        MovePositionTask *t1, *t2;
        if (!RunningPairTasks_Internal(p, t1, t2))
            continue;
        // One stopped half stops the other, so a swap does not run on with a single task. A pair
        // already stopped by StopSwap is passed over and posts nothing.
        if (t1->TaskStatus == TASK_STOPPED || t2->TaskStatus == TASK_STOPPED) {
            p.SwapStatus = TASK_STOPPED;
            t1->TaskStatus = TASK_STOPPED;
            t2->TaskStatus = TASK_STOPPED;
            PostStatus(*t1, MOVEPOS_STOPPED, p.TaskID1);
        }
    }
    PruneRunning_Internal();
}

void CMovePositionServiceThread::TimerProc() {
    if (!g_Instance.load())
        return;
    const int64_t now = qm::SteadyMs();
    // A replaced clock or a long stall starts the counting over instead of catching up.
    if (now < m_LastTickMs || now - m_LastTickMs > kMaxCatchUpMs) {
        m_LastTickMs = now;
        return;
    }
    // Advances by whole seconds and keeps the rest: last tick at 10000 and now 12100 gives two
    // ticks, and 100 ms count towards the next. A gap of exactly 5000 ms is still caught up, with
    // five ticks.
    while (now - m_LastTickMs >= 1000) {
        m_LastTickMs += 1000;
        OnTimer();
    }
}
