// The stop-loss/take-profit input of the order entry view (order mode 3): price base, the two
// offsets with their checks, the trigger price, the close mode and the run-in-server check.
// It only holds and checks inputs; the local order pages embed it, so all is public.
#pragma once
#include <string>

#include "terminal/orderentry/OrderInputPanel.h"

class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxTextCtrl;

enum {
    ID_POS_STOP_LOSS = 31600,
    ID_POS_TAKE_PROFIT = 31601,
    ID_POS_PRICE_BASE = 31602,
    ID_POS_TRIGGER_LAST = 31603,
    ID_POS_TRIGGER_BS = 31604,
    ID_POS_CLOSE_LIMIT = 31605,
    ID_POS_CLOSE_REVERSE = 31606,
    ID_POS_STOP_LOSS_OFFSET = 31607,
    ID_POS_TAKE_PROFIT_OFFSET = 31608,
    ID_POS_REVERSE_OFFSET = 31609,
    ID_POS_STOP_LOSS_SPIN = 31610,
    ID_POS_TAKE_PROFIT_SPIN = 31611,
    ID_POS_REVERSE_SPIN = 31612,
    ID_POS_RUN_IN_SERVER = 31613,
    ID_POS_ON_LABEL = 31614,
    ID_POS_OFFSET_LABEL = 31615,
    ID_POS_TRIGGER_BOX = 31616,
    ID_POS_CLOSE_BOX = 31617,
};

class COrderPositionPanel : public CBaseInputPanel {
public:
    COrderPositionPanel(wxWindow* parent, const wxString& name);
    void ClearInput();
    // Locks the panel for an existing order: a side it lacks cannot be added; no server choice.
    void EnableByChecks();
    // 1 trade price, 2 order price, 0 none.
    int GetPriceBase() const;
    bool GetStopLoss(double& offset) const;
    void SetStopLoss(bool on, double offset);
    bool GetTakeProfit(double& offset) const;
    void SetTakeProfit(bool on, double offset);
    // 1 last price, 2 bid/ask, -1 none.
    int GetTriggerPriceType() const;
    // 1 limit price, 2 opposite price with offset, -1 none.
    int GetCloseMode() const;
    double GetReverseOffset() const;
    void SetReverseOffset(double offset);
    bool IsRunInServer() const;
    // Left and right arrows in the three offset fields step them; other keys are skipped.
    void ProcessKeyDown(wxKeyEvent& event);
    void ReloadText();
    std::string GetUserInputText() const;
    // One tick up or down of an offset field, within the width of the limit band.
    void StepOffset(int fieldId, bool up);

    double m_priceTick = 1.0;

private:
    wxComboBox* m_priceBase = nullptr;
    wxCheckBox* m_stopLoss = nullptr;
    wxCheckBox* m_takeProfit = nullptr;
    wxRadioButton* m_trigger[2] = {};
    wxRadioButton* m_close[2] = {};
    wxCheckBox* m_runInServer = nullptr;
};
