// The auxiliary inputs of the order entry view: the condition panel (order mode 2), the stop
// panel (mode 4) and the batch panel (mode 1). They hold inputs and answer getters; the module
// panel reads them when their order button is pressed. The local order pages embed the
// condition panel, so all of its operations are public.
#pragma once
#include <string>
#include <vector>

#include <wx/panel.h>

#include "terminal/orderentry/OrderInputPanel.h"

class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

enum {
    ID_COND_LAST = 31500,
    ID_COND_BID = 31501,
    ID_COND_ASK = 31502,
    ID_COND_OPERATOR = 31503,
    ID_COND_TRIGGER = 31504,
    ID_COND_TRIGGER_SPIN = 31505,
    ID_COND_RUN_IN_SERVER = 31506,
    ID_STOP_STOP = 31700,
    ID_STOP_STOP_LIMIT = 31701,
    ID_STOP_PRICE = 31702,
    ID_STOP_PRICE_SPIN = 31703,
    ID_STOP_TRIGGER = 31704,
    ID_STOP_TRIGGER_SPIN = 31705,
    ID_STOP_PRICE_LABEL = 31706,
    ID_STOP_TRIGGER_LABEL = 31707,
    ID_BATCH_INPUT_PRICE = 31400,
    ID_BATCH_LAST_PRICE = 31401,
    ID_BATCH_BS_PRICE = 31402,
    ID_BATCH_VOLUME_EACH = 31403,
    ID_BATCH_INTERVAL = 31404,
    ID_BATCH_VOLUME_LABEL = 31405,
    ID_BATCH_INTERVAL_LABEL = 31406,
};

// The field's number one tick up or down (onto the tick grid), clamped into the band and
// written formatted by the tick.
void StepFieldByTick(wxTextCtrl* field, double tick, double upper, double lower, bool up);
// Moves the focus along the list on the up (315) and down (317) arrows; false when the key was
// not used (no focus, another key, or the focused control not in the list).
bool NavigateFocusList(wxWindow* panel, const std::vector<int>& list, int keyCode);
// A forwarded key (key carrier) on the panel's focus list; skipped without a key or a focus.
void NavigateForwardedKey(wxWindow* panel, const std::vector<int>& list, wxCommandEvent& event);

class COrderConditionPanel : public CBaseInputPanel {
public:
    COrderConditionPanel(wxWindow* parent, const wxString& name);
    void ReloadText();
    // 1 last, 2 bid, 3 ask, -1 none.
    int GetPriceSource() const;
    // 1 <=, 2 >=, 3 <, 4 >; 0 when nothing is chosen.
    int GetCompareOp() const;
    double GetTriggerPrice() const;
    void SetTriggerPrice(double price);
    bool IsRunInServer() const;
    // Left and right arrows in the trigger field step it; other keys are skipped.
    void ProcessKeyDown(wxKeyEvent& event);
    std::string GetUserInputText() const;
    void StepTrigger(bool up);

    double m_priceTick = 1.0;

private:
    wxRadioButton* m_source[3] = {};
    wxComboBox* m_operator = nullptr;
    wxTextCtrl* m_trigger = nullptr;
    wxCheckBox* m_runInServer = nullptr;
};

class COrderStopPanel : public CBaseInputPanel {
public:
    COrderStopPanel(wxWindow* parent, const wxString& name);
    void ReloadText();
    // 1 stop, 2 stop-limit, -1 none.
    int GetStopType() const;
    double GetPrice() const;
    double GetTriggerPrice() const;
    std::string GetUserInputText() const;
    void StepPrice(bool up);
    void StepTrigger(bool up);
    // Chooses stop (1) or stop-limit (2) as a click would.
    void SetStopType(int type);

    double m_priceTick = 1.0;

private:
    void OnType(wxCommandEvent& event);
    void ShowLimitRow(bool show);

    wxRadioButton* m_stop = nullptr;
    wxRadioButton* m_stopLimit = nullptr;
    wxTextCtrl* m_price = nullptr;
    wxTextCtrl* m_trigger = nullptr;
};

class COrderBatchPanel : public wxPanel {
public:
    COrderBatchPanel(wxWindow* parent, const wxString& name);
    void ReloadText();
    // 0 input price, 1 last price, 2 bid/ask, -1 none.
    int GetPriceSource() const;
    int GetVolumeEach() const;
    int GetInterval() const;
    void SetVolumeEach(int volume);
    void SetInterval(int seconds);
    std::string GetUserInputText() const;
    const std::vector<int>& FocusList() const { return m_focus; }

private:
    void OnPriceSource(wxCommandEvent& event);
    void OnFrameKeyDown(wxCommandEvent& event);

    wxRadioButton* m_source[3] = {};
    wxTextCtrl* m_volumeEach = nullptr;
    wxTextCtrl* m_interval = nullptr;
    std::vector<int> m_focus;
};
