// The system parameter page (command 127): the hot key that hides and restores the main window
// (F1 to F12 with Alt, Ctrl, Shift and Window) and whether it is used; a hidden voice-prompt
// choice that is loaded and saved with it.
#pragma once
#include "terminal/accountpages/ConfigPanelBase.h"
#include "terminal/settings/SettingsPage.h"

struct SystemParamCfg;
class wxCheckBox;
class wxOwnerDrawnComboBox;
class wxRadioButton;
class wxStaticBox;

class J_XiTongCanShuDlg : public ConfigPanelBase {
public:
    enum { ID_KEY = 0, ID_DEFAULTS = 2, ID_USE = 4 };
    J_XiTongCanShuDlg(wxWindow* parent, const wxSize& size = wxSize(0, 0), const wxString& name = "panel");
    ~J_XiTongCanShuDlg() override;

    // The record's values into the controls.
    void Load(const SystemParamCfg& cfg);
    // The controls into the current record.
    void Store();

    void OnDefaults(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnChanged(wxCommandEvent& event);
    void OnReturn(wxCommandEvent& event);
    void OnSaveAndReturn(wxCommandEvent& event);
    void OnLanguageChanged(wxCommandEvent& event);

    wxCheckBox* UseBox() const { return m_use; }
    wxOwnerDrawnComboBox* KeyList() const { return m_key; }
    wxCheckBox* Modifier(int i) const { return m_mods[i]; }
    // The hidden voice-prompt choice.
    RadioChoice& Prompts() { return m_prompts; }
    bool IsChanged() const { return m_changed; }

private:
    void EnableKeys();

    bool m_changed = false;
    wxStaticBox* m_box = nullptr;
    wxCheckBox* m_use = nullptr;
    wxOwnerDrawnComboBox* m_key = nullptr;
    wxCheckBox* m_mods[4] = {};
    wxButton* m_defaults = nullptr;
    RadioChoice m_prompts;
};
