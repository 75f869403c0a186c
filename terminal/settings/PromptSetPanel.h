// Page 74: pop-up notices and beeps per event of order handling, the trading-time beep and the
// question before an instrument leaves an own group.
#pragma once
#include "terminal/settings/SettingsPage.h"

class wxCheckBox;

class CPromptSetPanel : public CSettingsPage {
public:
    // The event rows in the page's order.
    enum Row {
        ROW_ORDER_OK,
        ROW_ORDER_FAIL,
        ROW_TRADED,
        ROW_CANCEL_OK,
        ROW_CANCEL_FAIL,
        ROW_UPPER_LIMIT,
        ROW_CONVENT_OK,
        ROW_CONVENT_FAIL,
        ROW_EVENTS,
        ROW_TRADE_TIME = ROW_EVENTS,  // sound list only
        ROW_DELETE_INSTRUMENT,        // check box only
        ROW_COUNT
    };

    CPromptSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    wxCheckBox* PopUp(int row) const { return m_popUp[row]; }
    wxOwnerDrawnComboBox* Sound(int row) const { return m_sound[row]; }

private:
    void LoadConfig();
    wxCheckBox* m_popUp[ROW_COUNT] = {};
    wxOwnerDrawnComboBox* m_sound[ROW_COUNT] = {};
};
