/*
 * Gives the dialogs that follow a running task their common window behaviour. A close hides the
 * window instead of destroying it, and Hide passes through Show, which saves the form. While a
 * task runs, the caller's stop step needs a Yes to the question first. The service holds a pointer
 * to the window, so the destructor withdraws it under the service's lock.
 */
#include "terminal/positionops/dialogs/PositionTaskDlg.h"

#include "terminal/positionops/dialogs/PositionOpsSupport.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"

CPositionTaskDlg::CPositionTaskDlg(wxWindow* parent, const wxSize& size, const char* sourceName, int line)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog") {
    LogDialogCreation(sourceName, line, this);
    SetFont(posops::FormFont());
    m_modify = new CModifyOrderDlg();
}

CPositionTaskDlg::~CPositionTaskDlg() {
    // The service goes on with the tasks but posts nothing more here.
    if (m_service && CMovePositionServiceThread::HasInstance() && m_service == CMovePositionServiceThread::GetInstance()) {
        // The comparison above comes first because m_service may point to a service that is
        // already gone, and that one must not be locked.
        CMovePositionLock lock(m_service);
        m_service->DetachWindow(this);
    }
    if (m_modify) m_modify->Destroy();
}

bool CPositionTaskDlg::Show(bool show) {
    // IsShown limits the saving to the step from shown to hidden; a second Hide saves nothing.
    if (!show && IsShown()) SaveSettings();
    return wxDialog::Show(show);
}

void CPositionTaskDlg::SetText(int id, const wxString& text) {
    // FindWindow searches nested children too, so texts on notebook pages are reached.
    if (wxWindow* w = FindWindow(id)) w->SetLabel(text);
}

void CPositionTaskDlg::ShowButton(int id, bool show) {
    if (wxWindow* w = FindWindow(id)) w->Show(show);
}

void CPositionTaskDlg::ShowEnabled(int id) {
    if (wxWindow* w = FindWindow(id)) {
        w->Show(true);
        w->Enable(true);
    }
}

bool CPositionTaskDlg::ButtonShown(int id) const {
    wxWindow* w = FindWindow(id);
    return w && w->IsShown();
}

bool CPositionTaskDlg::AskInterrupt(const char* questionUtf8) {
    return ShowModalBox(posops::Label(questionUtf8), posops::Label("Quillmarsh网上交易终端"),
                        wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES;
}

void CPositionTaskDlg::ShowStopped(int interruptId, int closeId) {
    ShowButton(interruptId, false);
    ShowEnabled(closeId);
    m_modify->Hide();
}

void CPositionTaskDlg::ShowEnded(std::initializer_list<int> hidden, int closeId, const wxString& message) {
    for (int id : hidden) ShowButton(id, false);
    ShowEnabled(closeId);
    posops::TradeInfoMessage(message);
}

bool CPositionTaskDlg::CloseGoesOn(wxCloseEvent& event, bool busy, const char* questionUtf8,
                                   const std::function<void()>& stop) {
    m_modify->Hide();
    if (busy) {
        if (!AskInterrupt(questionUtf8)) {
            if (event.CanVeto()) event.Veto();
            return false;
        }
        stop();
    }
    Hide();
    return true;
}
