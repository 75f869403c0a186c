// The dialogs of the Query menu: five reference tables over a virtual list (traders,
// exchanges, contracts, commodities, order types), positions per account in three pages,
// named reports and exchange rates. Each fetches what it shows once, when it is built.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "terminal/dialogs/VirtualList.h"
#include "terminal/trading/QueryRecords.h"

class IPlatformSingleSvr;
class wxComboBox;
class wxExtListCtrl;
class wxNotebook;
class wxTextCtrl;

// One reference table: its records and the text of each cell. R is the record, D the dialog
// class, which supplies static CellText(record, column).
template <class R, class D>
class CQueryTableDlg : public wxDialog {
public:
    // svr: the service asked once (the current one when null).
    CQueryTableDlg(wxWindow* parent, const char* titleKey, const char* columnPrefix, int columns,
                   int (IPlatformSingleSvr::*fetch)(std::vector<R>&), IPlatformSingleSvr* svr);
    // Empty for a row or column out of range.
    wxString GetCellText(long row, long column) const;
    const std::vector<R>& Records() const { return m_records; }
    VirtualList<CQueryTableDlg>* List() const { return m_list; }

private:
    VirtualList<CQueryTableDlg>* m_list = nullptr;
    std::vector<R> m_records;
    int m_columns;
};

class CQueryTraderDlg : public CQueryTableDlg<QueryTraderRecord, CQueryTraderDlg> {
public:
    explicit CQueryTraderDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    static constexpr int kColumns = 3;
    static wxString CellText(const QueryTraderRecord& r, long column);
};

class CQueryExchangeDlg : public CQueryTableDlg<QueryExchangeRecord, CQueryExchangeDlg> {
public:
    explicit CQueryExchangeDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    static constexpr int kColumns = 14;
    static wxString CellText(const QueryExchangeRecord& r, long column);
};

class CQueryContractDlg : public CQueryTableDlg<QueryContractRecord, CQueryContractDlg> {
public:
    explicit CQueryContractDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    static constexpr int kColumns = 16;
    static wxString CellText(const QueryContractRecord& r, long column);
};

class CQueryCommodityDlg : public CQueryTableDlg<QueryCommodityRecord, CQueryCommodityDlg> {
public:
    explicit CQueryCommodityDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    static constexpr int kColumns = 8;
    static wxString CellText(const QueryCommodityRecord& r, long column);
};

class CQueryOrderTypeDlg : public CQueryTableDlg<QueryOrderTypeRecord, CQueryOrderTypeDlg> {
public:
    explicit CQueryOrderTypeDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    static constexpr int kColumns = 15;
    static wxString CellText(const QueryOrderTypeRecord& r, long column);
};

// One page of the position dialog: kind 1 one row per account, kinds 2 and 3 one row per
// account and contract.
class CQueryPositionChild : public wxPanel {
public:
    CQueryPositionChild(wxWindow* notebook, int kind, IPlatformSingleSvr* svr);
    wxExtListCtrl* List() const { return m_list; }
    // The amount text (at most its 21 bytes) read as a C-locale decimal, written with two
    // decimals.
    static std::string AmountText(const char (&amount)[21]);

private:
    void OnSize(wxSizeEvent& event);
    void AddRow(const std::vector<std::string>& cells);

    int m_kind;
    wxExtListCtrl* m_list = nullptr;
    std::vector<QueryContractRecord> m_contracts;
};

class CQueryPositionDlg : public wxDialog {
public:
    explicit CQueryPositionDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    wxNotebook* Notebook() const { return m_notebook; }

private:
    void OnSize(wxSizeEvent& event);
    wxNotebook* m_notebook = nullptr;
};

class CQueryReportDlg : public wxDialog {
public:
    enum { ID_NAMES = 0, ID_TEXT = 1 };
    explicit CQueryReportDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    ~CQueryReportDlg() override;
    wxComboBox* Names() const { return m_names; }
    wxTextCtrl* Text() const { return m_text; }

private:
    void OnSelect(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    QueryReportMap m_reports;
    wxComboBox* m_names = nullptr;
    wxTextCtrl* m_text = nullptr;
};

class CQueryExchangeRateDlg : public wxDialog {
public:
    static constexpr int kBusinessID = 69;   // BID_ExchangeRate
    static constexpr int kSubscriberID = 8130;
    static constexpr int32_t kPackageSize = 140;

    explicit CQueryExchangeRateDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    ~CQueryExchangeRateDlg() override;
    // Data-center thread: a 140-byte package of business id 69 is copied and posted to the open
    // dialog; anything else, or no dialog, is dropped.
    static int ExchangeRateCallBack(int32_t GID, char* pPackage);
    wxExtListCtrl* List() const { return m_list; }

private:
    void OnExchangeRate(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    IPlatformSingleSvr* m_svr;
    wxExtListCtrl* m_list = nullptr;
};

// Runs the dialog of Query command 140 to 147 modally over the parent.
void RunQueryDialog(int command, wxWindow* parent);
