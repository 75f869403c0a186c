/*
 * Fills the hot-key page from the system parameter record, tracks edits and writes the controls
 * back on saving. Load copies a record into the controls and Store does the reverse, so both must
 * agree on the order of the modifiers and on the prompt numbering. The edit handlers set
 * m_changed, which HandleReturn receives when the user leaves by the plain return button. Saving
 * first checks a key without modifiers against the program's own shortcuts.
 */
#include "terminal/dialogs/SystemParamPage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/SettingsPage.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

// Both the labels of the boxes and the texts saved for them, in the order key2 to key5; reordering
// them would put a name into another field.
const char* const kModifiers[4] = {"Alt", "Ctrl", "Shift", "Window"};

} // namespace

J_XiTongCanShuDlg::J_XiTongCanShuDlg(wxWindow* parent, const wxSize& size, const wxString& name)
    : ConfigPanelBase(parent, size, wxTAB_TRAVERSAL | wxNO_BORDER, name) {
    CreateTitleAndButtons("CONFIG_SYSTEM_PARAM");
    // Paired with ClearFreeShortcutKeys in the destructor, around the IsShortcutKeyFree question
    // asked on saving.
    if (CfgMgr* cfg = CfgMgr::GetInstance()) cfg->RefreshFreeShortcutKeys();
    m_box = new wxStaticBox(this, wxID_ANY, LangText("CONFIG_HIDE_HOTKEY"), wxPoint(19, 46), wxSize(130, 164));
    m_use = new wxCheckBox(this, ID_USE, LangText("CONFIG_USE_HIDE_HOTKEY"), wxPoint(28, 62), wxSize(115, 17));
    wxArrayString keys;
    for (int i = 1; i <= 12; ++i) keys.Add(wxString::Format("F%d", i));
    m_key = MakeEntryList(this, wxPoint(29, 85), wxSize(77, 22), keys);
    m_key->SetId(ID_KEY);
    const int y[4] = {116, 139, 163, 182};
    for (int i = 0; i < 4; ++i) m_mods[i] = new wxCheckBox(this, wxID_ANY, kModifiers[i], wxPoint(28, y[i]), wxSize(97, 17));
    // The toolkit draws no mark in 17 pixels: the boxes take their own height, in place.
    TakeNaturalHeight(m_use);
    for (wxCheckBox* m : m_mods) TakeNaturalHeight(m);
    m_defaults = new wxButton(this, ID_DEFAULTS, LangText("CONFIG_APPLY_DEFAULT_SETTING"), wxPoint(175, 140), wxSize(125, 25));
    auto* voice = new wxStaticBox(this, wxID_ANY, LangText("CONFIG_VOICE_PROMPT"), wxPoint(160, 46), wxSize(117, 162));
    voice->Hide();
    const char* prompts[3] = {"CONFIG_DONOT_USE", "CONFIG_PC_LOUDSPEAKER", "CONFIG_MEDIA_LOUDSPEAKER"};
    const wxPoint at[3] = {wxPoint(172, 62), wxPoint(172, 85), wxPoint(173, 109)};
    const int w[3] = {85, 80, 87};
    for (int i = 0; i < 3; ++i) {
        m_prompts.Add(new wxRadioButton(this, wxID_ANY, LangText(prompts[i]), at[i], wxSize(w[i], 17), i == 0 ? wxRB_GROUP : 0));
        // Hidden, yet still loaded and stored: Store takes the prompt from the button that is on.
        m_prompts.Button(i)->Hide();
    }
    // Its own hidden button, so that a prompt outside 1 to 3 shows none on.
    m_prompts.Finish(this);

    Bind(wxEVT_BUTTON, &J_XiTongCanShuDlg::OnDefaults, this, ID_DEFAULTS);
    Bind(wxEVT_BUTTON, &J_XiTongCanShuDlg::OnReturn, this, ID_RETURN_NORMAL);
    Bind(wxEVT_BUTTON, &J_XiTongCanShuDlg::OnSaveAndReturn, this, ID_SAVE_AND_RETURN);
    // Bound without an id, so it catches the use box and the four modifier boxes alike.
    Bind(wxEVT_CHECKBOX, &J_XiTongCanShuDlg::OnCheck, this);
    Bind(wxEVT_RADIOBUTTON, &J_XiTongCanShuDlg::OnChanged, this);
    m_key->Bind(wxEVT_COMBOBOX, &J_XiTongCanShuDlg::OnChanged, this);
    Bind(wxEVT_LANGUAGE_CHANGED, &J_XiTongCanShuDlg::OnLanguageChanged, this);
    // Setting the controls from code in Load sends no command events, so the flag stays false
    // until the user acts.
    m_changed = false;
    if (CfgMgr* cfg = CfgMgr::GetInstance())
        if (SystemParamCfg* sys = cfg->GetSystemParamCfg()) Load(*sys);
}

J_XiTongCanShuDlg::~J_XiTongCanShuDlg() {
    if (CfgMgr* cfg = CfgMgr::GetInstance()) cfg->ClearFreeShortcutKeys();
}

void J_XiTongCanShuDlg::EnableKeys() {
    const bool on = m_use->GetValue();
    m_key->Enable(on);
    for (wxCheckBox* m : m_mods) m->Enable(on);
}

void J_XiTongCanShuDlg::Load(const SystemParamCfg& cfg) {
    m_use->SetValue(cfg.bUse.value);
    EnableKeys();
    const int prompt = cfg.prompt.value;
    // Stored prompts start at 1 and buttons at 0: a 2 turns on button 1, while 0 or 4 gives -1.
    m_prompts.Select(prompt >= 1 && prompt <= 3 ? prompt - 1 : -1);
    // A stored key outside F1 to F12 shows as no key.
    SelectEntry(m_key, m_key->FindString(wxString::FromUTF8(cfg.key1.value), true));
    const char* const texts[4] = {cfg.key2.value, cfg.key3.value, cfg.key4.value, cfg.key5.value};
    for (int i = 0; i < 4; ++i) m_mods[i]->SetValue(texts[i][0] != 0);
}

void J_XiTongCanShuDlg::Store() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    SystemParamCfg* sys = cfg ? cfg->GetSystemParamCfg() : nullptr;
    if (!sys) return;
    const int prompt = m_prompts.Selected();
    sys->prompt.Set(prompt == 0 ? 1 : prompt == 1 ? 2 : 3);
    sys->bUse.Set(m_use->GetValue());
    sys->key1.Set(m_key->GetValue().utf8_str().data());
    CfgText32* texts[4] = {&sys->key2, &sys->key3, &sys->key4, &sys->key5};
    // An unticked box must be stored as an empty text, since Load reads any other text as ticked.
    for (int i = 0; i < 4; ++i) texts[i]->Set(m_mods[i]->GetValue() ? kModifiers[i] : "");
}

// Shows the default record in the controls only; the current record stays as it is until the user
// saves. The flag is set here because Load itself raises no event.
void J_XiTongCanShuDlg::OnDefaults(wxCommandEvent&) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (SystemParamCfg* defaults = cfg ? cfg->GetSystemParamCfg(true) : nullptr) Load(*defaults);
    m_changed = true;
}

void J_XiTongCanShuDlg::OnCheck(wxCommandEvent& event) {
    m_changed = true;
    EnableKeys();
    event.Skip();
}

void J_XiTongCanShuDlg::OnChanged(wxCommandEvent& event) {
    m_changed = true;
    event.Skip();
}

void J_XiTongCanShuDlg::OnReturn(wxCommandEvent& event) { HandleReturn(event, m_changed); }

void J_XiTongCanShuDlg::OnSaveAndReturn(wxCommandEvent&) {
    m_changed = false;
    CfgMgr* cfg = CfgMgr::GetInstance();
    SystemParamCfg* sys = cfg ? cfg->GetSystemParamCfg() : nullptr;
    bool plain = true;
    // Stays true only while no modifier is ticked; with one, say Ctrl with F5, the collision check
    // is skipped.
    for (wxCheckBox* m : m_mods) plain = plain && !m->GetValue();
    if (plain && sys) {
        // A plain key may collide with the program's shortcut keys, unless it is the stored
        // plain key unchanged.
        const std::string key = m_key->GetValue().utf8_string();
        // With F5 stored alone, saving F5 again passes without the question, but F5 alone chosen
        // after a stored Ctrl with F5 is checked, because key2 to key5 were not all empty.
        const bool storedPlain = !sys->key2.value[0] && !sys->key3.value[0] && !sys->key4.value[0] && !sys->key5.value[0];
        if (!(storedPlain && key == sys->key1.value) && !key.empty() && !cfg->IsShortcutKeyFree(key)) {
            ShowModalBoxByKey("CONFIG_DUPLICATE_HOTKEYS", "MAINFRAME_INITIALIZE_ERROR_CAPTION", wxOK | wxICON_ERROR);
            return;
        }
    }
    HandleSaveAndReturn([this] { Store(); });
}

// The F keys and the modifier names are fixed texts, so they need no refresh.
void J_XiTongCanShuDlg::OnLanguageChanged(wxCommandEvent& event) {
    RefreshBaseTexts();
    m_box->SetLabel(LangText("CONFIG_HIDE_HOTKEY"));
    m_use->SetLabel(LangText("CONFIG_USE_HIDE_HOTKEY"));
    m_defaults->SetLabel(LangText("CONFIG_APPLY_DEFAULT_SETTING"));
    event.Skip();
}
