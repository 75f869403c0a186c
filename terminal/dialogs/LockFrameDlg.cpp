/*
 * Holds the screen behind a stay-on-top dialog until the right password is typed. The button and
 * the Enter key both lead to OnUnlock, which picks the service for the platform's mode, lets
 * Accepts compare the text and ends the dialog with wxID_OK on a match. A wrong password shows an
 * error box and leaves the lock in place.
 */
#include "terminal/dialogs/LockFrameDlg.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/SecretText.h"
#include "terminal/util/gui/GbkText.h"

LockFrameDlg::LockFrameDlg()
    : wxDialog(nullptr, wxID_ANY, LangText("LOCKFRAMEDLG_TITLE"), wxDefaultPosition, wxSize(280, 135),
               wxCAPTION | wxMINIMIZE_BOX | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, "dialog") {
    LogDialogCreation("LockFrameDlg.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    std::string user, broker;
    if (CServiceProxy* svr = CurrentSvr()) svr->GetBrokerIDUserID(user, broker, 0);
    if (CfgMgr* cfg = CfgMgr::GetInstance()) {
        SystemParamCfg* sys = cfg->GetSystemParamCfg();
        // A missing system configuration counts as "not hidden", so the user id is then part of
        // the title.
        SetTitle(Caption(LangText("LOCKFRAMEDLG_TITLE"), user, sys && sys->HideAccount.value));
    }
    new wxStaticText(this, wxID_STATIC, LangText("LOCKFRAMEDLG_STATICTEXT1"), wxPoint(5, 5), wxSize(260, 20));
    new wxStaticText(this, wxID_STATIC, LangText("LOCKFRAMEDLG_STATICTEXT2"), wxPoint(9, 35), wxSize(60, 20));
    m_password = new wxTextCtrl(this, ID_PASSWORD, wxEmptyString, wxPoint(70, 35), wxSize(180, 20),
                                wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    TakeNaturalHeight(m_password);
    wxButton* unlock = new wxButton(this, wxID_OK, LangText("LOCKFRAMEDLG_BUTTON"), wxPoint(100, 72), wxSize(74, 22));
    unlock->SetDefault();
    m_password->SetFocus();
    // Only the password leaves the lock: Esc presses no button.
    SetEscapeId(wxID_NONE);
    // No parent to centre on: the middle of the screen.
    Centre(wxBOTH);
    Bind(wxEVT_BUTTON, &LockFrameDlg::OnUnlock, this, wxID_OK);
    // With wxTE_PROCESS_ENTER the box reports Enter as its own event instead of pressing the
    // default button, so it needs this second binding.
    Bind(wxEVT_TEXT_ENTER, &LockFrameDlg::OnUnlock, this, ID_PASSWORD);
    Bind(wxEVT_CLOSE_WINDOW, &LockFrameDlg::OnCloseRequest, this);
}

LockFrameDlg::~LockFrameDlg() {
    // The typed password does not outlive the dialog.
    if (m_password) m_password->ChangeValue(wxString(' ', m_password->GetValue().length()));
}

wxString LockFrameDlg::Caption(const wxString& title, const std::string& userId, bool hideAccount) {
    return hideAccount ? title : title + "  -  " + qm::GbkToWx(userId);
}

bool LockFrameDlg::Accepts(IPlatformSingleSvr* svr, bool multiAccount, const std::string& text) {
    if (!svr) return false;
    return multiAccount ? svr->IsSamePassword(text) : svr->IsSameInvestorPW(text);
}

void LockFrameDlg::OnUnlock(wxCommandEvent&) {
    std::string text = qm::WxToGbk(m_password->GetValue());
    // This one flag picks both the service and the kind of comparison in Accepts; the two have to
    // agree.
    const bool multi = PlatformCfg::NetVersion || PlatformCfg::LocalVersion;
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    // Without a manager the pointer stays null, which Accepts refuses.
    IPlatformSingleSvr* svr = !mgr ? nullptr : multi ? static_cast<IPlatformSingleSvr*>(mgr->GetFirstSvr())
                                                     : static_cast<IPlatformSingleSvr*>(mgr->GetCurrentSvr());
    const bool accepted = Accepts(svr, multi, text);
    // Wiped before the branch, because the error box below blocks and would keep the plain
    // password in memory while it is open.
    WipeString(text);
    if (accepted) {
        // EndModal may be called only while a modal loop runs; otherwise the return code alone
        // records the unlock.
        if (IsModal()) EndModal(wxID_OK);
        else SetReturnCode(wxID_OK);
        return;
    }
    ShowModalBox(LangText("PASSWORD_ERROR"), LangText("OIP_ERROR"), wxOK | wxICON_ERROR, this);
}

void LockFrameDlg::OnCloseRequest(wxCloseEvent& event) {
    // The close box, the window menu's close and Alt+F4 never end the lock.
    if (event.CanVeto()) event.Veto();
}
