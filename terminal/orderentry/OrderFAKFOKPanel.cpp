/*
 * Lets the user choose between FAK and FOK and enter a minimum volume for FAK. The controls hold
 * the whole state: the getters read the radio buttons and the volume field afresh on each call.
 * Arrow clicks go through GetMinVolume and SetMinVolume, while forwarded keys move the focus along
 * m_focus. The constructor calls ReloadText last because it needs the controls to exist.
 */
#include "terminal/orderentry/OrderFAKFOKPanel.h"

#include <algorithm>

#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

COrderFAKFOKPanel::COrderFAKFOKPanel(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    SetBackgroundColour(wxColour(255, 255, 240));
    m_fak = new wxRadioButton(this, ID_FAK_RADIO, "FAK", wxPoint(5, 9), wxSize(56, 16), wxRB_GROUP);
    m_fok = new wxRadioButton(this, ID_FOK_RADIO, "FOK", wxPoint(65, 9), wxSize(56, 16));
    TakeNaturalHeight(m_fak);
    TakeNaturalHeight(m_fok);
    m_fak->SetValue(true);
    new wxStaticText(this, ID_FAK_LABEL, wxEmptyString, wxPoint(5, 29), wxSize(80, 16), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    // The minimum volume: a field with its arrows, 0 to 9999.
    m_minVolume = new wxTextCtrl(this, ID_FAK_MIN_VOLUME, "0", wxPoint(87, 27), wxSize(64, 20));
    m_minVolume->SetMaxLength(4);
    new ArrowSpin(this, wxID_ANY, wxPoint(151, 27), wxSize(16, 20), "wxSpinButton");
    // GetMinVolume already limits the typed number, so a step starts within 0 to 9999 and min and
    // max only hold it at the ends.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { SetMinVolume(std::min(GetMinVolume() + 1, 9999)); });
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { SetMinVolume(std::max(GetMinVolume() - 1, 0)); });
    Bind(wxEVT_RADIOBUTTON, &COrderFAKFOKPanel::OnType, this);
    Bind(wxEVT_KEY_CARRIER, &COrderFAKFOKPanel::OnFrameKeyDown, this);
    m_focus = {ID_FAK_RADIO, ID_FOK_RADIO, ID_FAK_MIN_VOLUME};
    ReloadText();
}

void COrderFAKFOKPanel::ReloadText()
{
    m_fak->SetLabel(WxTxt("FAK"));
    m_fok->SetLabel(WxTxt("FOK"));
    FindWindow(ID_FAK_LABEL)->SetLabel(WxTxt("ID_FAKFOK_STATICE1"));
}

// Gives 0 for FAK, 1 for FOK and -1 when neither is set.
int COrderFAKFOKPanel::GetFakFokType() const
{
    if (m_fak->GetValue()) return 0;
    if (m_fok->GetValue()) return 1;
    return -1;
}

// Typed text is limited on reading, not in the field: "-5" stays visible but counts as 0.
int COrderFAKFOKPanel::GetMinVolume() const
{
    return std::min(std::max(LeadingInteger(m_minVolume->GetValue()), 0), 9999);
}

void COrderFAKFOKPanel::SetMinVolume(int volume) { m_minVolume->SetValue(wxString::Format("%d", volume)); }

// Runs on the user's choice only; the constructor's SetValue sends no event, and the volume field
// starts enabled to match FAK. Under FOK the field is disabled but keeps its number, which
// GetMinVolume still returns.
void COrderFAKFOKPanel::OnType(wxCommandEvent& event)
{
    m_minVolume->Enable(event.GetId() == ID_FAK_RADIO);
    FindWindow(ID_FAK_LABEL)->Enable(event.GetId() == ID_FAK_RADIO);
}

void COrderFAKFOKPanel::OnFrameKeyDown(wxCommandEvent& event) { NavigateForwardedKey(this, m_focus, event); }

std::string COrderFAKFOKPanel::GetUserInputText() const
{
    std::string text = qm::WxToGbk(wxString::FromUTF8("FAK/FOK数据:"));
    if (m_fak->GetValue())
        text += qm::WxToGbk(wxString::FromUTF8("指令类型=[")) + qm::WxToGbk(m_fak->GetLabel()) + Txt("OBP_INPUT_END");
    if (m_fok->GetValue()) text += Txt("OBP_INPUT_MIDDLE") + qm::WxToGbk(m_fok->GetLabel()) + Txt("OBP_INPUT_END");
    text += qm::WxToGbk(wxString::FromUTF8("最小数量=[")) + std::to_string(GetMinVolume()) + Txt("OBP_INPUT_END");
    return text + "\n";
}
