// The funds module window (8110): the trading account's amounts as a list of label/value pairs
// (standard and simple layouts) or as a one-row strip with scroll buttons (other layouts), and
// the query button with its statement dialog. One per process.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <wx/dialog.h>
#include <wx/scrolwin.h>

#include "terminal/trading/PlatformStru.h"

class wxButton;
class wxTextCtrl;
class wxExtListCtrl;
class wxContextMenuEvent;
class CServiceProxy;

class FundAccountQryDlg : public wxDialog {
public:
    explicit FundAccountQryDlg(wxWindow* parent);
    void SetMessage(const wxString& text);
    // The account statement text of the service, in the language of its server parameters.
    void ShowStatement(CServiceProxy* svr);
    wxTextCtrl* GetTextCtrl() const { return m_text; }

private:
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    wxTextCtrl* m_text = nullptr;
    wxDECLARE_EVENT_TABLE();
};

class FundAccountPanel : public wxScrolledWindow {
public:
    static constexpr int kModuleId = 8110;
    // The one panel: created with the parent, or moved to it.
    static FundAccountPanel* GetInstance(wxWindow* parent);
    ~FundAccountPanel() override;

    // Data-center callbacks: they only post a refresh (701) or query-answered (704) command.
    static int OnTradeChanged(int32_t gid, char* package);
    static int OnFundsChanged(int32_t gid, char* package);

    void Subscribe(bool on);
    bool IsListLook() const { return m_list != nullptr; }
    int GetDisplayStyle() const { return m_displayStyle; }
    wxExtListCtrl* GetList() const { return m_list; }
    FundAccountQryDlg* GetQueryDialog() const { return m_queryDlg; }
    int GetFirstShown() const { return m_firstShown; }
    int GetFieldCount() const { return m_fieldCount; }
    // Times the values were drawn (list cells or strip texts written).
    int GetDrawCount() const { return m_drawCount; }
    // The export text: four empty headings, then label, value, label, value per row.
    std::string ExportText() const;

private:
    explicit FundAccountPanel(wxWindow* parent);

    void OnModuleSubscribe(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnQueryAnswered(wxCommandEvent& event);
    void OnQueryButton(wxCommandEvent& event);
    void OnScrollLeft(wxCommandEvent& event);
    void OnScrollRight(wxCommandEvent& event);
    void OnListContextRequest(wxContextMenuEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnColumnConfig(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLayoutLoaded(wxCommandEvent& event);

    void RemoveControls();
    void BuildListLayout();
    void BuildStripLayout();
    void ArrangeStrip();
    // Reads both records; false when the service has none.
    bool ReadRecords(PlatformStru_TradingAccountInfo& account, PlatformStru_TradingAccountInfo& companion);
    bool Refresh_Internal();
    void ShowValues();
    void SetFieldText(int columnId, const wxString& text);

    int m_cellWidth = 100;
    int m_rowHeight = 20;
    FundAccountQryDlg* m_queryDlg = nullptr;
    wxFont m_panelFont;
    int m_displayStyle = -1;
    int m_leftMargin = 30;
    std::map<int, int> m_columnPos;
    PlatformStru_TradingAccountInfo m_account;
    PlatformStru_TradingAccountInfo m_companion;
    std::string m_accountId;
    int m_firstShown = 0;
    int m_fieldCount = 0;

    wxExtListCtrl* m_list = nullptr;
    bool m_stripLook = false;
    int m_listRows = 0;
    int m_drawCount = 0;

    wxDECLARE_EVENT_TABLE();
};
