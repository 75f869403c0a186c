/*
 * Shows the orders about to be cancelled and returns the user's decision from ShowModal. The
 * buttons and the close box each end the modal loop, closing counting as No. The only lasting
 * effect is on the Yes path, where a ticked box turns the stored cancel confirmation off before
 * the dialog ends.
 */
#include "terminal/views/OrderCancelAllDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

wxBEGIN_EVENT_TABLE(COrderCancelAllDlg, wxDialog)
    EVT_BUTTON(COrderCancelAllDlg::ID_YES, COrderCancelAllDlg::OnYes)
    EVT_BUTTON(COrderCancelAllDlg::ID_NO, COrderCancelAllDlg::OnNo)
    EVT_CLOSE(COrderCancelAllDlg::OnClose)
wxEND_EVENT_TABLE()

namespace {
std::function<void(COrderCancelAllDlg&)> g_hook;
} // namespace

void COrderCancelAllDlg::SetModalHook(std::function<void(COrderCancelAllDlg&)> hook) { g_hook = std::move(hook); }

int COrderCancelAllDlg::ShowModal()
{
    // ShowModal blocks until the dialog ends, so the hook is queued beforehand and runs when the
    // modal loop handles pending events; only then can it end the dialog.
    if (g_hook) CallAfter([this] { g_hook(*this); });
    return wxDialog::ShowModal();
}

COrderCancelAllDlg::COrderCancelAllDlg(wxWindow* parent, const wxString& title, const wxString& text)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(420, 300))
{
    wxString shown = text;
    shown.Replace("\n", "\r\n");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxTextCtrl(this, ID_TEXT, shown, wxDefaultPosition, wxSize(400, 200),
                              wxTE_MULTILINE | wxTE_READONLY),
               1, wxEXPAND | wxALL, 6);
    m_check = new wxCheckBox(this, ID_CHECK, YbText("ID_CONFIRMDLG_CONFIG"));
    sizer->Add(m_check, 0, wxLEFT | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_YES, YbText("ID_BUTTON_YES")), 0, wxALL, 6);
    buttons->Add(new wxButton(this, ID_NO, YbText("ID_BUTTON_NO")), 0, wxALL, 6);
    sizer->Add(buttons, 0, wxALIGN_CENTER);
    SetSizerAndFit(sizer);
    FindWindow(ID_YES)->SetFocus();
}

void COrderCancelAllDlg::OnYes(wxCommandEvent&)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (m_check->IsChecked() && cfg) {
        CancelOrderCfg c;
        // The whole record is read first, so that changing one flag writes the other settings back
        // as they were. If the read fails nothing is stored, but the answer is still Yes.
        if (cfg->GetCancelOrderCfg(&c)) {
            c.bCancelConfirm.Set(false);
            cfg->SetCancelOrderCfg(&c);
        }
    }
    EndModal(kYes);
}

void COrderCancelAllDlg::OnNo(wxCommandEvent&) { EndModal(kNo); }
void COrderCancelAllDlg::OnClose(wxCloseEvent&) { EndModal(kNo); }
