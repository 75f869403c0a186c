/*
 * Shows a list of changes and passes the user's decision to the owner through three calls:
 * LogParamChanges before the question, then ApplyEdit on yes or RevertEdit on cancel or close. The
 * window is only hidden afterwards, so the owner can clear the list and show it again.
 */
#include "terminal/positionops/dialogs/ModifyOrderDlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "terminal/positionops/dialogs/PositionOpsSupport.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {
enum { ID_OK = 10200, ID_CANCEL = 10201, ID_LIST = 10202 };
}

wxBEGIN_EVENT_TABLE(CModifyOrderDlg, wxDialog)
    EVT_BUTTON(ID_OK, CModifyOrderDlg::OnOK)
    EVT_BUTTON(ID_CANCEL, CModifyOrderDlg::OnCancel)
    EVT_CLOSE(CModifyOrderDlg::OnClose)
wxEND_EVENT_TABLE()

CModifyOrderDlg::CModifyOrderDlg()
    : wxDialog(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(212, 411),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
    LogDialogCreation("CModifyOrderDlg", __LINE__, this);
    BuildForm();
}

CModifyOrderDlg::~CModifyOrderDlg() = default;

void CModifyOrderDlg::BuildForm() {
    SetTitle(posops::Label("修改动作"));
    new wxButton(this, ID_OK, posops::Label("确定"), wxPoint(13, 343), wxSize(80, 20), 0, wxDefaultValidator, "WxButton1");
    new wxButton(this, ID_CANCEL, posops::Label("取消"), wxPoint(110, 343), wxSize(80, 20), 0, wxDefaultValidator,
                 "WxButton2");
    m_list = new wxExtListCtrl(this, ID_LIST, wxPoint(0, 0), wxSize(206, 334), wxLC_REPORT, wxDefaultValidator,
                               "WxListCtrl1");
    m_list->InsertColumn(0, posops::Label("修改记录"), wxLIST_FORMAT_CENTRE, 204);
    SetSize(9, 32, 212, 411);
    Centre(wxBOTH);
}

void CModifyOrderDlg::AddChangeLine(const wxString& text) {
    if (!m_list) return;
    // Trim works in place, hence the copy; it drops the line break that a caller's text may end
    // with.
    wxString line = text;
    line.Trim();
    m_list->InsertItem(m_list->GetItemCount(), line);
}

void CModifyOrderDlg::ClearChangeLines() {
    if (m_list) m_list->DeleteAllItems();
}

void CModifyOrderDlg::OnOK(wxCommandEvent&) {
    if (!OwnerDialog) {
        Hide();
        return;
    }
    // The field edited last may not have lost the focus yet, so the list is brought up to date
    // before the user is asked.
    OwnerDialog->LogParamChanges();
    wxString caption = wxGetTranslation(posops::Label("提示"));
    const int answer = ShowModalBox(posops::Label("是否确认修改？"), caption, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, nullptr);
    // Any answer but yes leaves the window open and the edit pending; neither ApplyEdit nor
    // RevertEdit has run.
    if (answer != wxYES) return;
    OwnerDialog->ApplyEdit();
    Hide();
}

void CModifyOrderDlg::OnCancel(wxCommandEvent&) {
    if (OwnerDialog) OwnerDialog->RevertEdit();
    Hide();
}

void CModifyOrderDlg::OnClose(wxCloseEvent&) {
    // Closing counts as cancelling. The event is not skipped, so the default close handling does
    // not run and the window survives for the next edit.
    if (OwnerDialog) OwnerDialog->RevertEdit();
    Hide();
}
