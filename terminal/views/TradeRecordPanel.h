// The trade records module window (8102): the trades of every account (list 8102) and their
// summaries (list 8103), switched by two radio buttons, with a re-query button.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include <wx/panel.h>

#include "terminal/trading/PlatformStru.h"
#include "terminal/widgets/list/DataListCtrl.h"

class wxButton;
class wxRadioButton;
class wxContextMenuEvent;
class CWriteLog;
class CListBehaviour;

using TradeListCtrl = CDataListCtrl<TradeKey, PlatformStru_TradeInfo>;
using TradeTotalListCtrl = CDataListCtrl<TradeTotalKey, PlatformStru_TradeTotalInfo>;

class TradeRecordPanel : public wxPanel {
public:
    static constexpr int kModuleId = 8102;
    static constexpr int kTotalListId = 8103;
    explicit TradeRecordPanel(wxWindow* parent);
    ~TradeRecordPanel() override;

    // Data-center callbacks: check, copy and post.
    static int OnRspQryTrade(int32_t gid, char* package);
    static int OnRspQryCommissionRate(int32_t gid, char* package);
    static int OnRtnTrade(int32_t gid, char* package);

    void Subscribe(bool on);
    TradeListCtrl* GetDetailList() const { return m_detail; }
    TradeTotalListCtrl* GetTotalList() const { return m_total; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode);
    void FullRefresh();
    // The commission-rate answer's instrument or product: rewrites their rows in every account.
    void RefreshCommission(const std::string& instrumentOrProduct);
    // The shared list behaviour of the list the mode shows; null when that list does not exist.
    CListBehaviour* ShownBehaviour() const;

private:
    void OnSize(wxSizeEvent& event);
    void OnRadio(wxCommandEvent& event);
    void OnRequery(wxCommandEvent& event);
    void OnModuleSubscribe(wxCommandEvent& event);
    void OnModuleRequery(wxCommandEvent& event);
    void OnCfgChanged(wxCommandEvent& event);
    void OnQryTradeDone(wxCommandEvent& event);
    void OnCommissionRate(wxCommandEvent& event);
    void OnTrade(wxCommandEvent& event);
    void ApplyListSettings();
    void LayoutControls();
    // The lists' menu requests and the panel's own context-menu event: the menu of the shown
    // list, whose command comes back as a menu event.
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenuCommand(wxCommandEvent& event);

    TradeListCtrl* m_detail = nullptr;
    TradeTotalListCtrl* m_total = nullptr;
    int m_mode = 0;
    wxRadioButton* m_radioDetail = nullptr;
    wxRadioButton* m_radioTotal = nullptr;
    wxButton* m_requery = nullptr;
    CWriteLog* m_log = nullptr;
    std::unique_ptr<CListBehaviour> m_detailBehaviour;
    std::unique_ptr<CListBehaviour> m_totalBehaviour;

    wxDECLARE_EVENT_TABLE();
};
