// The transfer record page: the day's successful bank-futures transfers with a total line per
// direction, optionally only one direction.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ctp/CtpFields.h"
#include "terminal/accountpages/ConfigPanelBase.h"

class wxButton;
class wxComboBox;
class wxStaticText;
class wxExtListCtrl_Obsolete;

// One listed transfer, texts ready for display (GBK).
struct TransferSerialRow {
    std::string date, serial, direction, amountIn, amountOut, currency, fundsType, bank, summary;
};

// The rows and totals of one query, without any window. Texts come from the language table
// through text (GBK).
class TransferRecordBook {
public:
    using TextOf = std::function<std::string(const char* key)>;
    explicit TransferRecordBook(TextOf text) : m_text(std::move(text)) {}

    void Clear();
    // Adds the record when its ErrorMsg is the success text; answers whether it was listed.
    bool Add(const CThostFtdcTransferSerialField& record);
    // The rows the filter lets through (empty: all; else the "IMPORT_FUNDS" or "OUTPORT_FUNDS"
    // text), followed by the total lines; no row, no total line.
    std::vector<TransferSerialRow> Listing(const std::string& filter) const;

    const std::vector<TransferSerialRow>& Rows() const { return m_rows; }
    double TotalIn() const { return m_totalIn; }
    double TotalOut() const { return m_totalOut; }

    // The language key of a bank id text (its leading digits): "ICBC", ..., "OTHER_BANK".
    static const char* BankKey(const char* bankId);

private:
    TextOf m_text;
    std::vector<TransferSerialRow> m_rows;
    double m_totalIn = 0;
    double m_totalOut = 0;
    bool m_hasIn = false;
    bool m_hasOut = false;
};

// Amounts as the page shows them: two decimals.
std::string FormatTransferAmount(double value);

class CJ_ChuRuJinDlg : public ConfigPanelBase {
public:
    CJ_ChuRuJinDlg(wxWindow* parent, const wxSize& size = wxSize(0, 0), const wxString& name = "panel");
    ~CJ_ChuRuJinDlg() override;

    // Data-center thread: copy and post a transfer serial package (47, 528 bytes) to the page.
    static int TransferSerialCallback(int GID, char* pPackage);

    // Handlers (public so that tests drive them).
    void OnQuery(wxCommandEvent& event);
    void OnTransferSerialRsp(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLanguageChanged(wxCommandEvent& event);

    wxExtListCtrl_Obsolete* List() const { return m_pList; }
    wxComboBox* DirectionCombo() const { return m_pComboDirection; }
    bool IsQueryOutstanding() const { return m_bQryOutstanding; }

private:
    void FillList();
    void SetColumnTexts(bool bankCode);

    wxButton* m_pBtnQuery = nullptr;
    wxComboBox* m_pComboDirection = nullptr;
    wxStaticText* m_pLabelDirection = nullptr;
    wxStaticText* m_pLabelTodayOnly = nullptr;
    wxExtListCtrl_Obsolete* m_pList = nullptr;
    TransferRecordBook m_book;
    uint32_t m_dwLastQryTick = 0;
    // A query of this page awaits its last answer (the tick alone cannot tell: it may be 0).
    bool m_bQryOutstanding = false;
};
