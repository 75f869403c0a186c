/*
 * Asks for confirmation of a cancel-all in a fixed layout and ends the modal loop with wxYES or
 * wxNO. Clicks and the letter keys meet in the same two button handlers, and closing the window
 * counts as No. Yes can also switch the stored cancel confirmation off. The text control starts
 * empty and is reached through its id.
 */
#include "terminal/views/OrderMessageDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/FocusWalk.h"
#include "terminal/util/gui/GbkText.h"

namespace {

wxString Text(const char* key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Without a configuration the key itself is shown, so the controls still get a label.
    return cfg ? qm::LanguageTextToWx(cfg->GetText(key)) : wxString(key);
}

} // namespace

COrderMessageDlg::COrderMessageDlg()
    : wxDialog(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, 255),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    LogDialogCreation("COrderMessageDlg", __LINE__, this);
    AdjustHeightForCaption(this);
    SetBackgroundColour(wxColour(255, 255, 240));
    SetFont(GetFont());
    // The frame height is added to 320 so that the client area is 320 high: with a frame of 39 the
    // window becomes 359. The width of 500 includes the frame, hence the buttons are placed back
    // from the measured client width cw.
    SetSize(500, GetSize().GetHeight() - GetClientSize().GetHeight() + 320);
    const int cw = GetClientSize().GetWidth(), ch = 320;
    new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxPoint(10, 10), wxSize(475, 260), wxTE_MULTILINE | wxTE_READONLY,
                   wxDefaultValidator, "text");
    wxButton* yes = new wxButton(this, ID_YES, Text("BTN_YES_TEXT"), wxPoint(cw - 135, ch - 36), wxSize(60, 26));
    yes->SetFocus();
    new wxButton(this, ID_NO, Text("BTN_NO_TEXT"), wxPoint(cw - 70, ch - 36), wxSize(60, 26));
    new wxStaticText(this, ID_WARNING, Text("MSG_CANCELALL_WARNING"), wxPoint(20, ch - 30));
    wxCheckBox* check = new wxCheckBox(this, ID_CHECK, Text("ID_CONFIRMDLG_CONFIG"), wxPoint(cw - 235, ch - 30),
                                       wxSize(90, 16), 0, wxDefaultValidator, "check");
    TakeNaturalSize(check);
    m_vecFocusIds = {ID_YES, ID_NO};
    Bind(wxEVT_BUTTON, &COrderMessageDlg::OnYes, this, ID_YES);
    Bind(wxEVT_BUTTON, &COrderMessageDlg::OnNo, this, ID_NO);
    Bind(wxEVT_CLOSE_WINDOW, &COrderMessageDlg::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &COrderMessageDlg::OnCharHook, this);
    SetIcon(wxNullIcon);
    Centre();
}

bool COrderMessageDlg::Show(bool show)
{
    // Centres only when going from hidden to shown; a repeated Show(true) leaves a window the user
    // has moved where it is.
    if (show && !IsShown()) CentreOnScreen();
    return wxDialog::Show(show);
}

void COrderMessageDlg::OnYes(wxCommandEvent&)
{
    auto* check = static_cast<wxCheckBox*>(FindWindow(ID_CHECK));
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (check && check->IsChecked() && cfg) {
        CancelOrderCfg c;
        // Writes only when the confirmation is still on, which spares a needless store.
        if (cfg->GetCancelOrderCfg(&c) && c.bCancelConfirm.value) {
            c.bCancelConfirm.Set(false);
            cfg->SetCancelOrderCfg(&c);
        }
    }
    // EndModal is valid only while the modal loop runs, so the handlers test for it first.
    if (IsModal()) EndModal(wxYES);
}

void COrderMessageDlg::OnNo(wxCommandEvent&)
{
    if (IsModal()) EndModal(wxNO);
}

void COrderMessageDlg::OnClose(wxCloseEvent&)
{
    if (IsModal()) EndModal(wxNO);
}

void COrderMessageDlg::OnCharHook(wxKeyEvent& event)
{
    wxWindow* focus = wxWindow::FindFocus();
    const int key = event.GetKeyCode();
    // The letters answer in every modifier form, whatever has the focus.
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
        // The letter is sent as a button event, so it takes the same path as a click, including
        // the check box on Yes.
        wxCommandEvent click(wxEVT_BUTTON, key == 'Y' || key == 'y' ? ID_YES : ID_NO);
        GetEventHandler()->ProcessEvent(click);
        return;
    }
    // Without a focused window there is no starting point for the walk, so the key goes on to
    // normal handling.
    if (!focus) {
        event.Skip();
        return;
    }
    WalkFocusList(this, m_vecFocusIds, focus->GetId(), key, event.ShiftDown());
    // Every other key, Enter and Escape among them, is taken here.
}
