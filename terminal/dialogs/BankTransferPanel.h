// The bank transfer panel: the bank-futures transfer laid out as an account service page, with
// the registered banks as a list, one operation combo box and the withdraw quota.
#pragma once
#include <wx/panel.h>

#include "terminal/dialogs/BankCore.h"

class wxButton;
class wxComboBox;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;
class wxTimerEvent;
class wxExtListEvent;

// The quota as the panel shows it: two decimals, "-" when the funds are not known.
wxString WithdrawQuotaText(int result, double quota);

class CBankTransferDlg : public wxPanel, public CBankCore {
public:
    CBankTransferDlg(wxWindow* parent, const wxSize& size = wxSize(0, 0), const wxString& name = "panel");
    ~CBankTransferDlg() override;

    static wxString GetBankTransferTitle();
    static int rspOnTransferCallBackFunc(int GID, char* pPackage);

    void CreateControls() override;
    std::string GetCtrlValue(const std::string& name) override;
    void AddTransferRecord(int32_t serial, const std::string& bankAccount, const std::string& tradeCode, double amount,
                           const std::string& tradeTime, const std::string& currencyID, const std::string& result,
                           const std::string& bankID) override;

    void SelectBank(long row);
    // Handlers (public so that tests drive them).
    void OnBankListSelected(wxExtListEvent& event);
    void OnSend(wxCommandEvent& event);
    void OnQueryDetail(wxCommandEvent& event);
    void OnReturn(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnTransferRsp(wxCommandEvent& event);
    void RefreshQuota();

    wxExtListCtrl* DetailList() const { return m_pDetailList; }
    wxExtListCtrl* BankList() const { return m_pBankList; }
    wxTextCtrl* QuotaText() const { return m_pQuotaText; }
    wxComboBox* TypeCombo() const { return m_pTypeCombo; }
    wxComboBox* CurrencyCombo() const { return m_pCurrencyCombo; }
    wxTimer* Timer() const { return m_pTimer; }

    bool m_bInMainFrame = false;

private:
    wxTextCtrl* m_pBankPwdText = nullptr;
    wxTextCtrl* m_pAmountText = nullptr;
    wxTextCtrl* m_pAccountPwdText = nullptr;
    wxStaticText* m_pNoBankText = nullptr;
    wxComboBox* m_pTypeCombo = nullptr;
    wxTextCtrl* m_pQuotaText = nullptr;
    wxTextCtrl* m_pBankNameText = nullptr;
    wxTextCtrl* m_pBankIDText = nullptr;
    wxStaticBox* m_pBankBox = nullptr;
    wxExtListCtrl* m_pBankList = nullptr;
    wxComboBox* m_pCurrencyCombo = nullptr;
};
