// The order confirm dialog: one editable row (price and volume) per item of the order list,
// the market-order warning, Yes and No and the check box that turns the confirmation off.
#pragma once
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertOperations.h"

class wxStaticText;
class wxTextCtrl;
class wxCheckBox;
class CMouseHandyInputPaneDigit;

// One row of the dialog: a part of the order with its price and volume fields.
class COrderConfirmPanel : public CBaseInputPanel {
public:
    COrderConfirmPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name);
    void CreateControls();
    void ShowOrder(const PlatformStru_InputOrder& order);
    void ShowParkedOrder(const PlatformStru_ParkedOrder& order);
    void SaveOrder(PlatformStru_InputOrder& order);
    void SaveParkedOrder(PlatformStru_ParkedOrder& order);
    wxString GetPriceText() const;
    // Left/Right on the focused field (the event's id): skipped when not used.
    void SpinByKey(wxKeyEvent& event);
    std::string GetUserInputText() const;
    void StepPrice(bool up);
    void StepVolume(bool up);
    // The row's digit pad command (the event's int: a shared-data entry "<command>,<character>").
    void OnDigitPadCommand(wxCommandEvent& event);
    CMouseHandyInputPaneDigit* DigitPad() const { return m_pad; }

    double m_priceTick = 0;
    int32_t m_automatic = 1;
    int32_t m_market = 0;
    int32_t m_index = 0;
    std::string m_contract;

private:
    void FillLabels(char direction, char offset, char hedge, bool openCloseShown, bool hedgeShown);
    // The price of the field for saving: market word (simulated or not) or the number.
    bool ReadPrice(char direction, double& price, bool& market) const;

    void OnPriceFieldClick(wxCommandEvent& event);

    wxTextCtrl* m_price = nullptr;
    wxTextCtrl* m_volume = nullptr;
    CMouseHandyInputPaneDigit* m_pad = nullptr;
};

class COrderConfirmDlg : public wxDialog {
public:
    COrderConfirmDlg();
    bool Show(bool show = true) override;
    void CreateRows();
    std::string GetUserInputText() const;
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    double m_priceTick = 0, m_upperLimit = 0, m_lowerLimit = 0;
    int32_t m_automatic = 0, m_market = 0;
    wxString m_message;
    int32_t m_count = 0;
    ConfirmContext m_context;
    COrderConfirmPanel* m_rows[kOrderListItems] = {};
    OrderListItem* m_items[kOrderListItems] = {};
    std::vector<int> m_focusOrder;

private:
    wxTimer m_timer;
    wxStaticText* m_warning = nullptr;
    wxStaticText* m_info = nullptr;
    wxCheckBox* m_check = nullptr;
    bool m_built = false;

    wxDECLARE_EVENT_TABLE();
};

// Turns off the confirmation that belongs to the context's source.
void UpdateOrderCfgFromDialog(const ConfirmContext& context);
// Shows the dialog for the request modally: Yes, and the rows' log text.
ConfirmAnswer RunOrderConfirmDialog(ConfirmRequest& request);
