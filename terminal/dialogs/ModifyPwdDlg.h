// The password change of the logged-in investor: the trading password or, with a currency, the
// fund-account password, sent once the entries pass the local checks; the front's answer is
// shown and ends the dialog.
#pragma once
#include <cstdint>
#include <string>

#include <wx/dialog.h>

class IPlatformSingleSvr;
class wxButton;
class wxComboBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class ModifyPwdDlg : public wxDialog {
public:
    enum { ID_OLD = 0, ID_NEW = 1, ID_CONFIRM = 2, ID_OK = 3, ID_TRADE = 5, ID_ACCOUNT = 6, ID_CURRENCY = 7,
           ID_CANCEL = 5101 };
    static constexpr int kSubscriberID = 8115;  // GID_MODIFY_PASSWORD

    // svr: the service the change goes to (the current one when null).
    explicit ModifyPwdDlg(wxWindow* parent, IPlatformSingleSvr* svr = nullptr);
    ~ModifyPwdDlg() override;

    // Data-center thread: a 216-byte answer is copied and posted to the open dialog; anything
    // else, or no dialog, is dropped.
    static int UserPasswordUpdateCallBack(int32_t GID, char* pPackage);
    static int TradingAccountPasswordUpdateCallBack(int32_t GID, char* pPackage);

    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnRadioSelected(wxCommandEvent& event);
    bool CheckInput();
    void OnRspUserPasswordUpdate(wxCommandEvent& event);
    void OnRspTradingAccountPasswordUpdate(wxCommandEvent& event);

    bool TradePasswordChosen() const { return m_trade; }
    wxStaticText* CurrencyLabel() const { return m_currencyLabel; }
    wxComboBox* CurrencyChoice() const { return m_currency; }

private:
    void EndWith(int code);
    void ClearFields();
    void Answered(wxCommandEvent& event, bool trade);

    IPlatformSingleSvr* m_svr = nullptr;
    wxTextCtrl* m_old = nullptr;
    wxTextCtrl* m_new = nullptr;
    wxTextCtrl* m_confirm = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxRadioButton* m_tradeRadio = nullptr;
    wxRadioButton* m_accountRadio = nullptr;
    wxStaticText* m_currencyLabel = nullptr;
    wxComboBox* m_currency = nullptr;
    bool m_trade = true;
    bool m_account = false;
};
