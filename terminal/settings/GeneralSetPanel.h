// Page 59: the general order-entry options, the frequent volumes, the one-character direction
// and offset keys and the keys of the order and park buttons.
#pragma once
#include "terminal/settings/KeyFields.h"
#include "terminal/settings/SettingsPage.h"

class wxCheckBox;
class wxTextCtrl;
struct CfgVolumes;

// Stores the nine volumes when any differs, marking the list modified; true when stored.
bool SetVolumeList(CfgVolumes& volumes, const int32_t (&values)[9]);

class CGeneralSetPanel : public CSettingsPage {
public:
    // The check boxes in the order they are saved.
    enum Check {
        CHECK_MOUSE_INSTRUMENT,
        CHECK_ABBREVIATION,
        CHECK_CONFIRM,
        CHECK_AUTO_OPEN_CLOSE,
        CHECK_RETRACK,
        CHECK_SIMULATE,  // hidden
        CHECK_MOUSE_PRICE,
        CHECK_MOUSE_VOLUME,
        CHECK_COUNT
    };
    // The one-character keys: buy, sell, open, close today, close.
    enum HotKey { KEY_BUY, KEY_SELL, KEY_OPEN, KEY_CLOSE_TODAY, KEY_CLOSE, KEY_COUNT };

    CGeneralSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    bool SaveConfig() override;

    wxCheckBox* CheckBox(int i) const { return m_checks[i]; }
    wxOwnerDrawnComboBox* ContractStyle() const { return m_contractStyle; }
    wxOwnerDrawnComboBox* MarketPrice() const { return m_marketPrice; }
    wxTextCtrl* VolumeField(int i) const { return m_volumes[i]; }
    OneCharKeyField& HotKeyField(int i) { return m_hotKeys[i]; }
    RememberedKeyChoice& OrderButtonKey() { return m_orderKey; }
    RememberedKeyChoice& ParkButtonKey() { return m_parkKey; }
    RadioChoice& CursorPos() { return m_cursor; }
    void OnKeyChoiceSelected(wxCommandEvent& event);

private:
    void LoadConfig();
    wxCheckBox* m_checks[CHECK_COUNT] = {};
    wxOwnerDrawnComboBox* m_contractStyle = nullptr;
    wxOwnerDrawnComboBox* m_marketPrice = nullptr;
    wxTextCtrl* m_volumes[9] = {};
    OneCharKeyField m_hotKeys[KEY_COUNT];
    RememberedKeyChoice m_orderKey, m_parkKey;
    RadioChoice m_cursor;
};
