// The parked order page (8124) of the local orders window: the engine's parked orders beside the
// front's parked orders and parked cancels, with edit, pause, activate, send now, delete and
// delete all; a one-time notice when the front turned a parked order of this terminal into a
// real order, remembered for the day in the user's notice file.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/localorderpanels/ParkedRows.h"
#include "terminal/trading/BusinessData.h"

class CLocalOrderService;
class wxExtListEvent;

wxDECLARE_EVENT(wxEVT_PARKEDPAGE_PACKAGE, wxCommandEvent);

class CQueryOrderParkedPanel : public CLocalOrderPage {
public:
    enum {
        ID_QUERY = 2100,
        ID_EDIT = 2101,
        ID_DELETE = 2102,
        ID_PAUSE = 2103,
        ID_ACTIVATE = 2104,
        ID_SENDNOW = 2105,
        ID_DELETEALL = 2106,
        ID_SHOWDELETED = 2107,
        ID_SHOWSENT = 2108,
        ID_TIMER = 2109,
    };
    static constexpr int kId = 8124;
    // Subscribed business ids, in order.
    static const std::vector<int>& SubscribedIds();

    explicit CQueryOrderParkedPanel(wxWindow* parent);
    ~CQueryOrderParkedPanel() override;

    // showSent, showDeleted: -1 counts as true.
    void ReloadAll(int showSent, int showDeleted);
    void ReloadFromBoxes() override;
    int ShowLocalRow(long row, const LocalParkedOrder& order, bool isNew);
    int ShowServerRow(long row, const CThostFtdcParkedOrderField& order);
    int ShowServerActionRow(long row, const CThostFtdcParkedOrderActionField& action);

    // The data center's callback (its thread): checks, copies, posts to the live page.
    static int OnPackage(int32_t subscriberId, char* package);
    // A package as the callback posts it (GUI thread; tests hand packages in directly).
    void HandlePackage(const std::string& package);
    // The timer's step: the deferred query when it is due.
    void CheckDeferredQuery();
    void QueryServerParkedOrders();

    // Commands, as the buttons and the menu run them.
    void Edit();
    void Delete();
    void SetPaused(bool pause);
    void SendNow();
    void DeleteAll();

    const parkedrows::Notices& GetNotices() const { return m_notices; }
    const std::map<std::string, Package_RspParkedOrderInsert>& ServerOrders() const { return m_serverOrders; }
    const std::map<std::string, Package_RspParkedOrderAction>& ServerActions() const { return m_serverActions; }
    bool QueryPending() const { return m_queryPending; }

    // The edit dialog's modal run; tests replace it (returns the dialog's result and the record).
    static std::function<int(wxWindow* parent, double tick, LocalParkedOrder& order)>& EditDialogRunner();

protected:
    void AppendOwnMenuItems(wxMenu& menu, bool onRow) override;
    bool RunOwnCommand(int id) override;
    CCritSec& CommandLock() override;
    std::string RowInstrument(long row) override;

private:
    void OnButton(wxCommandEvent& event);
    void OnEngineChanged(wxCommandEvent& event);
    void OnPackageEvent(wxCommandEvent& event);
    void OnItemSelected(wxExtListEvent& event);
    void Subscribe(bool on);
    bool CopyLocal(int id, LocalParkedOrder& out);
    void ClearRows();
    // The removal request of a server row (kinds 1 and 2) from the row's copy.
    void SendRemoval(long row, int kind);

    void OnInsertResponse(const Package_RspParkedOrderInsert& pkg);
    void OnActionResponse(const Package_RspParkedOrderAction& pkg);
    void OnRemoveResponse(const Package_RspRemoveParkedOrder& pkg);
    void OnRemoveActionResponse(const Package_RspRemoveParkedOrderAction& pkg);
    void OnQueryAnswer(const Package_RspParkedOrderInsert& pkg);
    void OnQueryActionAnswer(const Package_RspParkedOrderAction& pkg);
    void ShowInsertNotice(bool converted, const Package_RspParkedOrderInsert& pkg);
    void ShowActionNotice(bool converted, const Package_RspParkedOrderAction& pkg);
    void ShowRemoveNotice(const std::string& id, const CThostFtdcRspInfoField& info);

    CLocalOrderService* m_engine = nullptr;
    wxTimer m_timer;
    bool m_queryPending = false;
    int64_t m_pendingTick = 0;
    std::string m_userId;
    std::string m_tradingDay;  // of the server rows held
    parkedrows::Notices m_notices;
    std::map<std::string, Package_RspParkedOrderInsert> m_serverOrders;
    std::map<std::string, Package_RspParkedOrderAction> m_serverActions;
    // The row copies of the server rows (the row's item data).
    std::map<long, CThostFtdcParkedOrderField> m_rowOrders;
    std::map<long, CThostFtdcParkedOrderActionField> m_rowActions;
    std::mutex m_serverMutex;
};
