// Page 73: the volume limit, the price-distance limit and what is cleared after an order.
#pragma once
#include "terminal/settings/SettingsPage.h"

class wxTextCtrl;

class CRiskManagerSetPanel : public CSettingsPage {
public:
    CRiskManagerSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;
    wxTextCtrl* VolumeField() const { return m_volume; }
    wxTextCtrl* PriceField() const { return m_price; }
    RadioChoice& Action() { return m_action; }

private:
    void LoadConfig();
    wxTextCtrl* m_volume = nullptr;
    wxTextCtrl* m_price = nullptr;
    RadioChoice m_action;
};
