/*
 * Lets the user type the old password once and the new one twice, and closes with OK after
 * CheckChangePwd has passed them. Until then the dialog stays open and OnOK leads the user back to
 * the field to correct. The two getters deliver the typed values after an OK; before that
 * GetOldPassword answers the constructor's value and GetNewPassword an empty text.
 */
#include "terminal/app/ChangePwdDlg.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "terminal/app/ChangePwdRules.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"

// Just OK is handled here; Cancel and the close box keep the standard wxDialog behaviour.
wxBEGIN_EVENT_TABLE(ChangePWDDlg, wxDialog)
    EVT_BUTTON(wxID_OK, ChangePWDDlg::OnOK)
wxEND_EVENT_TABLE()

ChangePWDDlg::ChangePWDDlg(wxWindow* parent, const wxString& oldPassword)
    : wxDialog(parent, wxID_ANY, LangText("CHANGEPASSWORD"), wxDefaultPosition, wxSize(250, 200),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_oldPassword(oldPassword) {
    LogDialogCreation("ChangePWDDlg", __LINE__, this);
    SetBackgroundColour(wxColour(255, 255, 240));
    new wxStaticText(this, wxID_STATIC, LangText("OLDPWD"), wxPoint(20, 20), wxSize(80, 20));
    m_old = new wxTextCtrl(this, ID_OLD, wxEmptyString, wxPoint(102, 20), wxSize(120, 20), wxTE_PASSWORD);
    new wxStaticText(this, wxID_STATIC, LangText("NEWPWD"), wxPoint(20, 50), wxSize(80, 20));
    m_new = new wxTextCtrl(this, ID_NEW, wxEmptyString, wxPoint(102, 50), wxSize(120, 20), wxTE_PASSWORD);
    new wxStaticText(this, wxID_STATIC, LangText("PWDCONFIRM"), wxPoint(20, 80), wxSize(80, 20));
    m_confirm = new wxTextCtrl(this, ID_CONFIRM, wxEmptyString, wxPoint(102, 80), wxSize(120, 20), wxTE_PASSWORD);
    new wxButton(this, wxID_OK, LangText("OK"), wxPoint(60, 110), wxSize(50, 25));
    new wxButton(this, wxID_CANCEL, LangText("CANCEL"), wxPoint(140, 110), wxSize(50, 25));
    CentreOnParent();
}

void ChangePWDDlg::OnOK(wxCommandEvent& event) {
    const std::string oldPwd = qm::WxToGbk(m_old->GetValue());
    const std::string newPwd = qm::WxToGbk(m_new->GetValue());
    const std::string confirm = qm::WxToGbk(m_confirm->GetValue());
    const ChangePwdCheck check = CheckChangePwd(oldPwd, newPwd, confirm);
    if (check == ChangePwdCheck::OK) {
        m_oldPassword = m_old->GetValue();
        m_newPassword = m_new->GetValue();
        event.Skip();  // the standard OK handling ends the dialog with 5100
        return;
    }
    // The box comes before the focus change, so that the cursor stands in the right field once the
    // box has been closed.
    ShowModalBox(LangText(ChangePwdCheckKey(check)), "Message", wxOK | wxCENTRE, this);
    switch (check) {
    case ChangePwdCheck::OldEmpty: m_old->SetFocus(); break;
    case ChangePwdCheck::NewEmpty: m_new->SetFocus(); break;
    case ChangePwdCheck::ConfirmEmpty: m_confirm->SetFocus(); break;
    // The new password stays and the repetition alone is typed again.
    case ChangePwdCheck::NotSame:
        m_confirm->Clear();
        m_confirm->SetFocus();
        break;
    // Reached for NotChanged and NotAlpha: the new password itself is unusable, so its repetition
    // goes too.
    default:
        m_new->Clear();
        m_confirm->Clear();
        m_new->SetFocus();
        break;
    }
}
