// The local order engine: parked, condition, profit-and-loss and batch orders kept on this
// terminal, saved per user and trading day in "userdata" beside the program.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <wx/event.h>

#include "terminal/localorder/LocalOrderRecords.h"
#include "terminal/util/CritSec.h"

class IPlatformSingleSvr;

// Listener notices of the engine (command events with id 0).
wxDECLARE_EVENT(wxEVT_LOCALORDER_PARKED_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_CONDITION_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_PL_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_PLDETAIL_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_LOCALORDER_SERVCOND_FAIL, wxCommandEvent);

// The six id counters; each is incremented before use.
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
    // The process's engine.
    static CLocalOrderService* GetInstance();

    CLocalOrderService();
    ~CLocalOrderService() override;
    CLocalOrderService(const CLocalOrderService&) = delete;
    CLocalOrderService& operator=(const CLocalOrderService&) = delete;

    // The engine mutex: callers hold it around every engine operation that changes or reads
    // the tables. Re-entrant for the holding thread.
    CCritSec& GetMutex() { return m_Mutex; }

    // Data file (the caller holds the mutex for Load and ClearOtherDayOrders).
    int LoadDataFile();
    int SaveDataFile();
    int ClearOtherDayOrders();
    // Path of the data file of the current user and trading day; empty when there is none.
    std::string DataFilePath();

    // Listeners: windows told about every change.
    void AddListener(wxEvtHandler* listener);
    void RemoveListener(wxEvtHandler* listener);

    void NotifyParkedChanged(int id);
    void NotifyConditionChanged(int id);
    void NotifyPLChanged(int id);
    void NotifyPLDetailChanged(int id, int second);

    // The next batch run number (the batch-order dialog takes one per run).
    int NextBatchNumber() { return ++m_Counters.nBatchNumID; }

    const std::map<int, LocalParkedOrder>& ParkedOrders() const { return m_mapParkedOrder; }
    const std::map<int, LocalConditionOrder>& ConditionOrders() const { return m_mapConditionOrder; }
    const std::map<int, LocalPLOrder>& PLOrders() const { return m_mapPLOrder; }
    const std::map<int, LocalPLDetail>& PLDetails() const { return m_mapPLDetailOrder; }
    const std::map<int, LocalBatchOrder>& BatchOrders() const { return m_mapBatchOrder; }
    const LocalOrderCounters& Counters() const { return m_Counters; }
    const std::string& GetUserID() const { return m_strUserID; }
    int GetTradingDay() const { return m_nTradingDay; }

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
    std::map<std::string, char> m_mapExchangeStatus;
    std::set<wxEvtHandler*> m_setListeners;
    CCritSec m_Mutex;
    std::string m_strUserID;
    int m_nTradingDay = 0;
    LocalOrderCounters m_Counters;

private:
    void Notify(wxEventType type, int id, long extra);
    void ShowSaveFail();
    std::function<void(const std::string&, const std::string&)> m_SaveFailBox;
};
