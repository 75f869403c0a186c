// The password change page: the trading (login) password or the fund password of a currency.
#pragma once
#include <string>

#include "terminal/accountpages/ConfigPanelBase.h"

class wxComboBox;
class wxStaticText;
class wxTextCtrl;
class wxButton;

// The first refusal of the three entries as a language key ("PWDNOTEMPTY", "PWDNOTSAME",
// "PWDNOTCHANGE"); null when they are accepted.
const char* CheckPasswordEntries(const std::string& oldPwd, const std::string& newPwd, const std::string& confirm);
// A password as the request carries it: at most 40 characters.
std::string CutPassword(const std::string& pwd);

class CJ_ModifyPwdDlg : public ConfigPanelBase {
public:
    CJ_ModifyPwdDlg(wxWindow* parent, const wxSize& size = wxSize(0, 0), const wxString& name = "panel");
    ~CJ_ModifyPwdDlg() override;

    // Data-center thread: copy and post answers 2 and 3 (216 bytes) to the live page.
    static int UserPasswordUpdateCallback(int GID, char* pPackage);
    static int TradingAccountPasswordUpdateCallback(int GID, char* pPackage);

    // Handlers (public so that tests drive them).
    void OnPwdTypeSelected(wxCommandEvent& event);
    bool CheckInput();
    void OnOk(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnLanguageChanged(wxCommandEvent& event);
    void OnRspUserPasswordUpdate(wxCommandEvent& event);
    void OnRspTradingAccountPasswordUpdate(wxCommandEvent& event);

    bool IsTradingPassword() const { return m_bTrading; }

private:
    void CreateControls();
    void OnRsp(wxCommandEvent& event, int bid);

    wxStaticText* m_pTypeLabel = nullptr;
    wxComboBox* m_pTypeCombo = nullptr;
    wxStaticText* m_pOldLabel = nullptr;
    wxStaticText* m_pNewLabel = nullptr;
    wxStaticText* m_pConfirmLabel = nullptr;
    wxStaticText* m_pCurrencyLabel = nullptr;
    wxComboBox* m_pCurrencyCombo = nullptr;
    wxButton* m_pOkButton = nullptr;
    wxButton* m_pClearButton = nullptr;
    wxTextCtrl* m_pOldPwd = nullptr;
    wxTextCtrl* m_pNewPwd = nullptr;
    wxTextCtrl* m_pConfirmPwd = nullptr;
    bool m_bTrading = true;
    bool m_bFund = false;
};
