// The quick-modification dialog: the order's number, contract, direction, hedge and offset,
// and its new price and volume with their spins; OK checks the price against the tick and the
// volume, logs the answer and ends with wxID_OK.
#pragma once
#include <vector>

#include <wx/dialog.h>

#include "terminal/trading/PlatformStru.h"

class wxTextCtrl;

class CEditOrderChangeDailog : public wxDialog {
public:
    enum {
        ID_OK = 1850, ID_CANCEL = 1851, ID_PRICE = 1852, ID_VOLUME = 1853, ID_PRICE_SPIN = 1854,
        ID_VOLUME_SPIN = 1855, ID_ORDER_NO = 1856, ID_CONTRACT = 1857, ID_DIRECTION = 1858, ID_HEDGE = 1859,
        ID_OFFSET = 1860, ID_PRICE_LABEL = 1861, ID_VOLUME_LABEL = 1862
    };

    CEditOrderChangeDailog(wxWindow* parent, const wxString& title, const wxSize& size, const wxString& name);

    void SetPriceTick(double tick) { m_priceTick = tick; }
    void SetOrder(const PlatformStru_OrderInfo& order) { m_order = order; }
    // Fills the texts (the limits from the contract's quote) before the dialog shows.
    bool Show(bool show = true) override;

    double GetDialogPriceValue() const;
    bool IsMarketPrice() const;
    int GetVolumeValue() const;
    // The results OK stored.
    double m_price = 0;
    int m_volume = 0;
    int m_market = 0;
    double m_upperLimit = 0, m_lowerLimit = 0;

    void StepPrice(bool up);
    void StepVolume(bool up);
    const std::vector<int>& FocusList() const { return m_focusIds; }

private:
    void FillControls();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    double m_priceTick = 1.0;
    PlatformStru_OrderInfo m_order;
    wxTextCtrl* m_priceField = nullptr;
    wxTextCtrl* m_volumeField = nullptr;
    std::vector<int> m_focusIds{ID_PRICE, ID_VOLUME, ID_OK, ID_CANCEL};
};

// The text of any control of the dialog; empty when there is none.
wxString GetDialogCtrlText(wxWindow* dialog, int id);
