// The condition order page (8120) of the local orders window: the engine's condition orders
// (not the legs of profit-and-loss details) beside the front's own condition orders, with
// edit, cancel, pause, activate, run now and cancel all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/trading/PlatformStru_Orders.h"

class CLocalOrderService;
class wxCheckBox;
class wxButton;
class wxExtListEvent;
struct LocalConditionOrder;

wxDECLARE_EVENT(wxEVT_CONDITIONPAGE_ORDER, wxCommandEvent);

class CQueryOrderConditionPanel : public CLocalOrderPage {
public:
    enum {
        ID_QUERY = 1750,
        ID_EDIT = 1751,
        ID_CANCEL = 1752,
        ID_PAUSE = 1753,
        ID_ACTIVATE = 1754,
        ID_RUNNOW = 1755,
        ID_CANCELALL = 1756,
        ID_SHOWDELETED = 1757,
        ID_HIDESTOP = 1758,
        ID_SHOWSENT = 1759,
    };
    static constexpr int kId = 8120;
    // Subscribed business ids, in order.
    static const std::vector<int>& SubscribedIds();

    explicit CQueryOrderConditionPanel(wxWindow* parent);
    ~CQueryOrderConditionPanel() override;

    // showSent, showDeleted: -1 counts as true.
    void ReloadAll(int showSent, int showDeleted);
    void ReloadFromBoxes() override;
    int FillLocalRow(long row, const LocalConditionOrder& order, bool isNew);
    int FillServerRow(long row, const PlatformStru_OrderInfo& order);
    // 1 when the service took the cancel request; sent with request id 0, or with the
    // service's next one.
    static int CancelServerOrder(const PlatformStru_OrderInfo& order, bool nextRequestId = false);

    // The data center's callback (its thread): checks, copies, posts to the live page.
    static int OnPackage(int32_t subscriberId, char* package);

    // Commands, as the buttons and the menu run them.
    void Edit();
    void Cancel();
    void SetPaused(bool pause);
    void RunNow();
    void CancelAll();

    // The edit dialog's modal run; tests replace it (returns the dialog's result and the record).
    static std::function<int(wxWindow* parent, double tick, LocalConditionOrder& order)>& EditDialogRunner();

protected:
    void AppendOwnMenuItems(wxMenu& menu, bool onRow) override;
    bool RunOwnCommand(int id) override;
    CCritSec& CommandLock() override;
    std::string RowInstrument(long row) override;

private:
    void OnButton(wxCommandEvent& event);
    void OnBox(wxCommandEvent& event);
    void OnEngineChanged(wxCommandEvent& event);
    void OnOrderPackage(wxCommandEvent& event);
    void OnServCondFail(wxCommandEvent& event);
    void OnItemSelected(wxExtListEvent& event);
    void Subscribe(bool on);
    void AddServerRows(long& lastRow, bool showSent, bool showDeleted);
    void FreeRowData();
    // The record of a local row for a command; false (after its box) when gone or a detail's leg.
    bool CopyLocalForCommand(int id, LocalConditionOrder& order);

    CLocalOrderService* m_engine = nullptr;
    long m_lastRow = -1;
    std::vector<PlatformStru_OrderInfo*> m_rowOrders;
};
