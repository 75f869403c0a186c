// The bank-futures transfer dialog: money between a signed-up bank account and the futures
// account, the bank balance, the funds refresh and the day's transfers. Opens narrow (320 by
// 310); the detail button widens it to 800 and queries the transfers.
#pragma once
#include <wx/dialog.h>

#include "terminal/dialogs/BankCore.h"

class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class CBankFutureTransferDlg : public wxDialog, public CBankCore {
public:
    explicit CBankFutureTransferDlg(wxWindow* parent);
    ~CBankFutureTransferDlg() override;

    static int rspOnTransferCallBackFunc(int GID, char* pPackage);
    // The live dialog (null while none exists).
    static CBankFutureTransferDlg* Instance();

    void CreateControls() override;
    std::string GetCtrlValue(const std::string& name) override;
    void AddTransferRecord(int32_t serial, const std::string& bankAccount, const std::string& tradeCode, double amount,
                           const std::string& tradeTime, const std::string& currencyID, const std::string& result,
                           const std::string& bankID) override;

    // Handlers (public so that tests drive them).
    void OnBankSelected(wxCommandEvent& event);
    void OnQueryBankAccount(wxCommandEvent& event);
    void OnQueryFundAccount(wxCommandEvent& event);
    void OnFundToBank(wxCommandEvent& event);
    void OnBankToFund(wxCommandEvent& event);
    void OnQueryTransferDetail(wxCommandEvent& event);
    void OnHideDetail(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnTransferRsp(wxCommandEvent& event);

    wxExtListCtrl* DetailList() const { return m_pDetailList; }
    wxComboBox* BankCombo() const { return m_pBankCombo; }
    wxComboBox* CurrencyCombo() const { return m_pCurrencyCombo; }

private:
    wxTextCtrl* m_pBankPwdText = nullptr;
    wxTextCtrl* m_pAmountText = nullptr;
    wxTextCtrl* m_pAccountPwdText = nullptr;
    wxStaticText* m_pNoBankText = nullptr;
    wxComboBox* m_pCurrencyCombo = nullptr;
    wxComboBox* m_pBankCombo = nullptr;
};
