/*
 * Shows a choice of three radio buttons and keeps it in the order configuration as
 * ProcessPositionType. The stored value is one higher than the button's index, so LoadConfig
 * subtracts 1 and SaveConfig adds it again. A separate push button asks the parent window for
 * another settings page.
 */
#include "terminal/settings/AutoOpenCloseSetPanel.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/SettingsEvents.h"
#include "terminal/shell/ModalBox.h"

CAutoOpenCloseSetPanel::CAutoOpenCloseSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    new wxStaticText(this, wxID_ANY, LangText("BY_MOUSE_KEYBOARD_USE_OPTIONS"), wxPoint(25, 11), wxDefaultSize, 0,
                     "staticText");
    new wxStaticText(this, wxID_ANY, LangText("NO_POSITION_DEFAULT_VOLUME"), wxPoint(54, 47), wxDefaultSize, 0,
                     "staticText");
    new wxStaticText(this, wxID_ANY, LangText("HAVE_POSITION_USE_OPTION"), wxPoint(54, 74), wxDefaultSize, 0,
                     "staticText");
    struct Button {
        int id;
        const char* key;
        int y, w;
    } buttons[] = {{1, "CLOSE_ALL_POSITION", 96, 113},
                   {2, "CLOSE_BY_DEFAULT_DO_NOT_DEAL", 123, 380},
                   {3, "CLOSE_BY_DEFAULT_REVERSE", 148, 380}};
    // The array's order fixes what is stored, as the first button stands for 1 and the third for
    // 3. Only the first has wxRB_GROUP; the others join its group, so picking one clears the rest.
    for (const Button& b : buttons)
        m_choice.Add(new wxRadioButton(this, b.id, LangText(b.key), wxPoint(54, b.y), wxSize(b.w, 17),
                                       b.id == 1 ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton"));
    m_choice.Finish(this);
    wxButton* volumes = new wxButton(this, 0, LangText("SET_DEFAULT_VOLUMES"), wxPoint(318, 36), wxSize(120, 32), 0,
                                     wxDefaultValidator, "button");
    volumes->Bind(wxEVT_BUTTON, &CAutoOpenCloseSetPanel::OnSetDefaultVolumes, this);
    LoadConfig();
}

void CAutoOpenCloseSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    // A stored 2 selects index 1; without a configuration, -1 is passed for no choice.
    m_choice.Select(cfg ? cfg->GetOrderCfg()->ProcessPositionType.value - 1 : -1);
}

bool CAutoOpenCloseSetPanel::SaveConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return false;
    const int selected = m_choice.Selected();
    // No selection is stored as -1, since adding 1 would turn it into 0.
    return StoreIfDifferent(cfg->GetOrderCfg()->ProcessPositionType, selected < 0 ? -1 : selected + 1);
}

void CAutoOpenCloseSetPanel::OnSetDefaultVolumes(wxCommandEvent&) {
    wxCommandEvent select(wxEVT_CONFIGDLG_SELECT_PAGE, 0);
    select.SetInt(53);
    // The event is queued, not handled at once, so this click handler returns before the parent
    // acts on it.
    GetParent()->GetEventHandler()->AddPendingEvent(select);
}
