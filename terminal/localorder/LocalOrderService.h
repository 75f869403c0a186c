// The local order engine: parked, condition, profit-and-loss and batch orders kept on this
// terminal, saved per user and trading day in "userdata" beside the program.
#pragma once
#include "terminal/util/gui/PlatformEvents.h"
#include "terminal/util/gui/ShellEvents.h"
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/event.h>

#include "shared/SharedRecords.h"
#include "terminal/localorder/LocalOrderRecords.h"
#include "terminal/util/CritSec.h"

class IPlatformSingleSvr;
struct PlatformStru_InputOrder;
struct PlatformStru_OrderInfo;
struct PlatformStru_Position;
struct PlatformStru_TradeInfo;

// Listener notices of the engine (command events with id 0).
wxDECLARE_EVENT(wxEVT_LOCALORDER_PARKED_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_CONDITION_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_PL_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_PLDETAIL_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_SERVCOND_FAIL, wxCommandEvent);
// Carriers of the data center's packages (client data: the engine's heap copy); order, trade and
// instrument-state packages travel in the shared platform events.
wxDECLARE_EVENT(wxEVT_LOCALORDER_RSPUSERLOGIN, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_DEPTHMARKET, wxCommandEvent);
// Trade-link packages: the front's disconnection and the settlement confirmation's answer.
wxDECLARE_EVENT(wxEVT_LOCALORDER_TRADELINK, wxCommandEvent);
// The main window's stop event under the engine's name: sent synchronously when it closes.
inline const wxEventTypeTag<wxCommandEvent>& wxEVT_LOCALORDER_SAVEANDSTOP = wxEVT_LOCAL_ORDER_SAVE_AND_STOP;

// The six id counters; each is incremented before use (a counter at the largest 32-bit value
// stays there and ids are then taken from those not in use).
struct LocalOrderCounters {
    int32_t nBatchNumID = 0;
    int32_t nBatchID = 0;
    int32_t nParkedID = 0;
    int32_t nConditionID = 0;
    int32_t nPLID = 0;
    int32_t nPLDetailID = 0;
};

class CLocalOrderService : public wxEvtHandler {
public:
    // Subscriber id of the engine at the data center.
    static constexpr int kSubscriberID = 8118;
    // Window id of the condition order page, the only receiver of plain server-condition refusals.
    static constexpr int kConditionPageID = 8120;
    // Wait entries older than this are dropped.
    static constexpr uint32_t kServCondWaitMs = 5000;

    // The process's engine.
    static CLocalOrderService* GetInstance();
    // Makes another engine the process's (null: the built-in one again); for tests.
    static void SetInstance(CLocalOrderService* engine);

    CLocalOrderService();
    ~CLocalOrderService() override;
    CLocalOrderService(const CLocalOrderService&) = delete;
    CLocalOrderService& operator=(const CLocalOrderService&) = delete;

    // The engine mutex: callers hold it around every engine operation that changes or reads
    // the tables. Re-entrant for the holding thread.
    CCritSec& GetMutex() { return m_Mutex; }

    // After each login (caller holds the mutex): user id, data file, trading day, subscriptions.
    int Init();
    // Drops wait entries older than 5000 ms; takes the mutex itself. True while entries remain.
    bool CheckWaitServCondTimeout();
    // Called (on the thread that adds it) whenever a wait entry is added: whoever sweeps the
    // entries runs its sweep again.
    void SetWaitAddedHook(std::function<void()> hook) { m_waitAdded = std::move(hook); }
    // True while a PL order, parked order or condition order still works.
    bool HasActiveLocalOrder();

    // No local order is sent while the trade link is down or logging in, nor from a new trading
    // day's login until its statement is confirmed; what is met or run meanwhile goes once at the
    // release. Takes the mutex itself.
    void TradingDayConfirmed(const std::string& day);
    bool SendsHeld() const { return m_bLinkHeld || m_bDayHeld; }

    // Parked and batch orders (caller holds the mutex).
    int OrderParkedAdd(LocalParkedOrder& order);
    int OrderParkedModify(int id, const LocalParkedOrder& order);
    int OrderParkedDelete(int id);
    int OrderParkedRunNow(int id);
    void SendParkedOrder(LocalParkedOrder& order);
    int OrderBatchAdd(LocalBatchOrder& order);

    // Condition orders (caller holds the mutex).
    int OrderConditionAdd(LocalConditionOrder& order);
    int OrderConditionModify(int id, LocalConditionOrder& order);
    int OrderConditionSetStatus(int id, int status, bool notify);
    int OrderConditionRunNow(int id);
    // Sends the record's order (plain, or held by the server with its contingent condition) and
    // records the outcome in it; the caller stores and notifies.
    void OrderCondition(LocalConditionOrder& order, bool server);
    // The trigger step on one quote: trailing stops, evaluation, partners of fired legs.
    void DoConditionOrder(const PlatformStru_DepthMarketData& quote);
    void LogConditionTouched(const LocalConditionOrder& order, const PlatformStru_DepthMarketData& quote,
                             double price);
    // The order a condition record sends (no engine state is read).
    static void MakeInputOrder(const LocalConditionOrder& order, PlatformStru_InputOrder& input);
    int MakeServCondInputOrder(const LocalConditionOrder& order, PlatformStru_InputOrder& input);
    // The replacement of a resized server leg: the source, trigger and order price of a condition
    // order from the detail's closing source and parameters (the quote's limits when asked). 1.
    int ConvertPLD2Cond(const LocalOrderSource& src, int bIsLose, const LocalPLParam& param,
                        LocalConditionOrder& cond);
    // 1 with the record filled from a server condition order; 0 for a condition that is not a price.
    int ConvertServCondToLocalCond(LocalConditionOrder& order, const PlatformStru_OrderInfo& server);

    // Profit-and-loss orders and details (caller holds the mutex).
    int OrderPLAdd(LocalPLOrder& order);
    int OrderPLModify(int id, LocalPLOrder& order);
    int OrderPLSetStatus(int id, int status);
    int OrderPLDetailAdd(LocalPLDetail& detail);
    int OrderPLDetailModify(int id, LocalPLDetail& detail);
    int OrderPLDetailSetStatus(int id, int status, bool notify);
    // The detail of one opening fill of the PL order, stored with its legs placed.
    int MakePLDetailAndRun(const LocalPLOrder& order, const PlatformStru_TradeInfo& trade);
    // A position stop-profit/stop-loss filled by the caller, stored with its legs placed.
    int MakePosiPLDetailAndRun(LocalPLDetail& detail);
    // Both legs' condition orders from the detail and the latest quote; the legs' order prices
    // are written back into the detail.
    int MakeLocalCondOrder_PLDetail(LocalPLDetail& detail, LocalConditionOrder& gain, LocalConditionOrder& lose);
    // A refused server leg (bIsLose 0 take-profit, 1 stop-loss) becomes a local condition order.
    int ConvertPLDetailLegToLocal(int id, int bIsLose);
    // Cancels the detail's server legs that are still untouched.
    int OrderCondServDelete_PLDetail(LocalPLDetail detail);
    int CancelCondServer(const LocalOrderRef& ref, const std::string& instrumentId);

    // After login (caller holds the mutex): the tables brought in line with the service's orders.
    void SyncWithServerOrders();

    // Coverage of positions by PL details (caller holds the mutex).
    int GetPLDetailLegVolume(const LocalOrderRef& ref, const std::string& instrumentId, bool server);
    int GetPLDetailVolume(const LocalPLDetail& detail);
    int GetPosiPLVolume(const std::string& investor, const std::string& instrumentId, int bIsBuy, int hedge,
                        int offsetFilter);
    int OrderPLDetailChange(int id, int volume);
    int AsyncVolumePosiAndPL(const PlatformStru_Position& position);
    void AsyncVolumeAllPositions();

    // Data file (the caller holds the mutex for Load and ClearOtherDayOrders).
    int LoadDataFile();
    int SaveDataFile();
    int ClearOtherDayOrders();
    // The parked and condition orders still waiting (paused or active) move to the given day.
    void CarryWaitingOrders(int tradingDay);
    // The waiting (paused or active) parked and condition orders whose contract is not listed
    // end as expired: never sent, their result text saying why. Saved and told to the listeners
    // when any ended; the ended orders, parked first, in ascending QMID.
    struct EndedOrder {
        bool parked;
        int id;
        std::string instrument;
    };
    std::vector<EndedOrder> EndOrdersOfUnlistedContracts(const std::function<bool(const std::string&)>& listed);
    // Path of the data file of the current user and trading day; empty when there is none.
    std::string DataFilePath();

    // Listeners: windows told about every change.
    void AddListener(wxEvtHandler* listener);
    void RemoveListener(wxEvtHandler* listener);

    void NotifyParkedChanged(int id);
    void NotifyConditionChanged(int id);
    void NotifyPLChanged(int id);
    void NotifyPLDetailChanged(int id, int second);
    // A refused server condition order: leg 1 or 2 of a PL detail to every listener; leg 0 only
    // to the condition page, each event carrying its own copy of the 272-byte input-order field
    // (a CarrierEvent<std::string>).
    void NotifyServCondInsertFail(const void* inputOrderField, int detailId, int leg);

    // The next batch run number (the batch-order dialog takes one per run).
    int NextBatchNumber();

    const std::map<int, LocalParkedOrder>& ParkedOrders() const { return m_mapParkedOrder; }
    const std::map<int, LocalConditionOrder>& ConditionOrders() const { return m_mapConditionOrder; }
    const std::map<int, LocalPLOrder>& PLOrders() const { return m_mapPLOrder; }
    const std::map<int, LocalPLDetail>& PLDetails() const { return m_mapPLDetailOrder; }
    const std::map<int, LocalBatchOrder>& BatchOrders() const { return m_mapBatchOrder; }
    const LocalOrderCounters& Counters() const { return m_Counters; }
    const std::map<std::string, char>& ExchangeStatus() const { return m_mapExchangeStatus; }
    bool HasListeners() const { return !m_setListeners.empty(); }
    const std::string& GetUserID() const { return m_strUserID; }
    int GetTradingDay() const { return m_nTradingDay; }

    // Writes (the default) or drops the engine's log lines; for measuring the engine alone.
    static void SetLogLines(bool on);
    // User and trading day when no trading service tells them (tests, tools).
    void SetUserAndTradingDay(const std::string& userId, int tradingDay);
    // Shows the save failure (text, title); a modal error box unless replaced.
    void SetSaveFailBox(std::function<void(const std::string&, const std::string&)> box);

protected:
    // The current trading service, or null.
    virtual IPlatformSingleSvr* CurrentService();

    std::map<int, LocalBatchOrder> m_mapBatchOrder;
    std::map<int, LocalParkedOrder> m_mapParkedOrder;
    std::map<int, LocalConditionOrder> m_mapConditionOrder;
    std::map<int, LocalPLOrder> m_mapPLOrder;
    std::map<int, LocalPLDetail> m_mapPLDetailOrder;
    std::map<long, LocalServCondWait> m_mapWaitDelServCond;
    std::map<long, LocalServCondWait> m_mapWaitNewServCond;
    std::function<void()> m_waitAdded;
    std::map<std::string, char> m_mapExchangeStatus;
    std::set<wxEvtHandler*> m_setListeners;
    CCritSec m_Mutex;
    std::string m_strUserID;
    int m_nTradingDay = 0;
    LocalOrderCounters m_Counters;
    // The last id of each counter handed out once it reached the largest 32-bit value.
    LocalOrderCounters m_SpareIds;

    // Saves after a change of a local record; a failure is logged, not shown.
    void SaveAfterChange();

    // Sends held back: set while the link is down or logging in, and from a new day's login
    // to its confirmation.
    bool m_bLinkHeld = false;
    bool m_bDayHeld = false;
    // The trading day whose statement was confirmed since the last login.
    int m_nConfirmedDay = 0;
    // Condition orders met (by the quote kept) or run now while sends were held.
    struct HeldCondition {
        PlatformStru_DepthMarketData quote;
        bool runNow;
    };
    std::map<int, HeldCondition> m_mapHeldConditions;
    // Parked orders whose exchange opened, or run now, while sends were held.
    std::set<int> m_setHeldParked;
    // Sends what was held, unless sends are still held.
    void SendHeldOrders();

    void OnRspUserLogin(wxCommandEvent& evt);
    void OnTradeLink(wxCommandEvent& evt);
    void OnRtnDepthMarketData(wxCommandEvent& evt);
    void OnRtnInstrumentStatus(wxCommandEvent& evt);
    void OnRcvOrder(wxCommandEvent& evt);
    void OnRcvTrade(wxCommandEvent& evt);
    void OnSaveAndStop(wxCommandEvent& evt);
    // Insert refusals (business id 4 or 5) of the request: condition orders, PL legs, PL orders.
    // A refused condition order shows the front's text (GBK, 81 bytes at most) when there is one.
    void OnOrderInsertError(int bid, int requestId, char contingent, int errorId, const void* inputOrderField,
                            const char* errorMsg = nullptr);
    // An order return of one of this terminal's sessions, through the tracked records.
    void OnOrderReturn(const PlatformStru_OrderInfo& order);
    // A trade return: closing trades keep details within the position, opening fills of PL
    // orders make details.
    void OnTrade(const PlatformStru_TradeInfo& trade);

public:
    // The data center's callbacks (its work thread): check id and size, copy, post to the
    // engine that subscribed.
    static int LoginCallback(int32_t gid, char* pkg);
    static int TradeLinkCallback(int32_t gid, char* pkg);
    static int InstrumentStatusCallback(int32_t gid, char* pkg);
    static int QuoteCallback(int32_t gid, char* pkg);
    static int OrderCallback(int32_t gid, char* pkg);
    static int TradeCallback(int32_t gid, char* pkg);
    // Makes this engine the one the callbacks post to (Init does it when it subscribes).
    void MakeCallbackTarget();

private:
    // Whether the quote meets the order's condition, and at which of its prices.
    static bool ConditionMetBy(const LocalConditionOrder& order, const PlatformStru_DepthMarketData& quote,
                               double& price);
    // Fires an active condition order met by the quote at the price; a fired PL leg is noted in
    // the map of details to complete.
    void FireCondition(LocalConditionOrder& order, const PlatformStru_DepthMarketData& quote, double price,
                       std::map<int, int>& mapChangePLDetail);
    // The partner leg of each fired PL leg is deleted and its detail completed.
    void CompleteFiredDetails(const std::map<int, int>& mapChangePLDetail);
    // Sends the auto-sent parked orders of the exchange that are still waiting; true when any went.
    bool SendOpenedParked(const std::string& exchange);
    // Sends or stores one wanted leg of a stored detail; false when a server leg could not go.
    bool PlaceLeg(LocalPLDetail& detail, LocalConditionOrder& cond, bool lose, bool log);
    // A fired leg priced at the limits takes them from the quote that fired it.
    void TakeLegLimitPrice(LocalConditionOrder& leg, const PlatformStru_DepthMarketData& quote);
    int SaveDataFileImpl(bool showFailure);
    void Notify(wxEventType type, int id, long extra);
    void ShowSaveFail();
    std::function<void(const std::string&, const std::string&)> m_SaveFailBox;
    // A refused file that could not be moved aside: never saved over.
    std::string m_strKeptFile;
};
