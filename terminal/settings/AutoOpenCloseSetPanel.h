// Page 60: what automatic open/close does with a held position (ProcessPositionType).
#pragma once
#include "terminal/settings/SettingsPage.h"

class CAutoOpenCloseSetPanel : public CSettingsPage {
public:
    CAutoOpenCloseSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;
    void OnSetDefaultVolumes(wxCommandEvent& event);
    RadioChoice& Choice() { return m_choice; }

private:
    void LoadConfig();
    RadioChoice m_choice;
};
