// The order list windows: all orders (module 8114, with four filter radios) and open orders
// (module 8113). Each keeps a keyed list of the orders of every logged-in account, current from
// the data centers' packages; from it orders are cancelled, changed and exported, and the
// all-orders window turns order events into notices.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "terminal/trading/PlatformStru.h"
#include "terminal/widgets/list/DataListCtrl.h"

class wxRadioButton;
class wxButton;
class wxContextMenuEvent;
class wxExtListEvent;
class IPlatformSingleSvr;
class CListBehaviour;

using OrderListCtrl = CDataListCtrl<OrderKey, PlatformStru_OrderInfo>;

// The base of the order list windows; it adds nothing.
class COrderListPanel : public wxPanel {
public:
    COrderListPanel() = default;
    wxDECLARE_EVENT_TABLE();
};

// Where a package goes: the private event it becomes, or nowhere.
enum class OrderPackageRoute { None, QueryDone, Commission, Margin, Quote, RtnOrder, RtnTrade, InsertFail, Notice };
// The callbacks' checks: business id, exact payload size, last flag (20), request id (4, 5) and
// subscriber (the notices reach 8114 only).
OrderPackageRoute RouteOrderPackage(int32_t subscriberId, const char* package);

class CAllOrdersPanel : public COrderListPanel {
public:
    enum {
        ID_RADIO_ALL = 1006,
        ID_RADIO_OPEN = 1007,
        ID_RADIO_FILLED = 1008,
        ID_RADIO_CANCELED = 1009,
        ID_CANCEL = 1011,
        ID_CANCEL_ALL = 1012,
        ID_REQUERY = 1013,
    };
    enum { MENU_CANCEL = 464, MENU_CANCEL_ALL = 465, MENU_CHANGE = 466, MENU_PARKED_CANCEL = 494 };
    static constexpr int kAllOrdersId = 8114;
    static constexpr int kOpenOrdersId = 8113;

    // kind 0: all orders (8114); 1: open orders (8113).
    CAllOrdersPanel(wxWindow* parent, wxWindowID id, int kind);
    ~CAllOrdersPanel() override;

    // The subscription callback of every business id (data-center thread).
    static int OnPackage(int32_t subscriberId, char* package);

    int GetKind() const { return m_kind; }
    int GetModuleId() const { return m_moduleId; }
    char GetFilter() const { return m_filter; }
    OrderListCtrl* GetList() const { return m_list; }
    wxButton* GetCancelButton() const { return m_cancel; }
    wxButton* GetCancelAllButton() const { return m_cancelAll; }

    void RefreshAll();
    void ApplyListSettings();
    // The menu as it would be offered for a request on a row (onRow) or elsewhere.
    wxMenu* BuildContextMenu(bool onRow);
    void RunMenuCommand(int id);
    // The shared list behaviour with this list's parameters (export prefix of the filter).
    CListBehaviour& Behaviour();

    // The export file name's prefix of the present filter (GBK).
    std::string ExportPrefix() const;

    // What the panel subscribes to, in order.
    std::vector<int> SubscribedIds() const;

private:
    void OnSize(wxSizeEvent& e);
    void OnRadio(wxCommandEvent& e);
    void OnRequery(wxCommandEvent& e);
    void OnSubscribe(wxCommandEvent& e);
    void OnRowCount(wxCommandEvent& e);
    void OnCfgChanged(wxCommandEvent& e);
    void OnQueryDone(wxCommandEvent& e);
    void OnCommission(wxCommandEvent& e);
    void OnMargin(wxCommandEvent& e);
    void OnQuote(wxCommandEvent& e);
    void OnRtnOrder(wxCommandEvent& e);
    void OnRtnTrade(wxCommandEvent& e);
    void OnInsertFail(wxCommandEvent& e);
    void OnNotice(wxCommandEvent& e);
    void OnCancelOrder(wxCommandEvent& e);
    void OnCancelParkedOrder(wxCommandEvent& e);
    void OnCancelAllOrders(wxCommandEvent& e);
    void OnItemActivated(wxExtListEvent& e);
    void OnForwardedKey(wxCommandEvent& e);
    void OnModuleFocus(wxCommandEvent& e);
    void OnContextMenu(wxContextMenuEvent& e);
    void OnColumnResized(wxExtListEvent& e);
    void AddSelectedToGroup(int groupIndex);

    void Subscribe(bool on);
    void ShowCancelButtons(bool show);
    // Takes the package of a share-data entry; false when it is gone or larger than the buffer.
    bool TakePackage(int32_t id, char* buffer, int32_t size);
    IPlatformSingleSvr* ServiceOf(const char* package);
    void UpdateInstrument(IPlatformSingleSvr* svr, const std::string& instrument, std::vector<PlatformStru_OrderInfo>* out);
    void CancelSelected(bool parked);
    long FirstSelectedRow() const;
    IPlatformSingleSvr* ServiceForOrder(const PlatformStru_OrderInfo& order);
    void ChangeOrder();

    int m_kind;
    int m_moduleId;
    char m_filter;
    OrderListCtrl* m_list = nullptr;
    wxRadioButton* m_radios[4] = {nullptr, nullptr, nullptr, nullptr};
    wxButton* m_requery = nullptr;
    wxButton* m_cancel = nullptr;
    wxButton* m_cancelAll = nullptr;
    uint32_t m_textColour = 0;
    std::map<int, int> m_columnMap;
    std::unique_ptr<CListBehaviour> m_behaviour;
    char m_behaviourFilter = 0;

    wxDECLARE_EVENT_TABLE();
};
