/*
 * Hosts a page in a resizable dialog and refits it on each size event.
 */
#include "terminal/dialogs/FloatPanelDlg.h"

#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"

CFloatPanelDlg::CFloatPanelDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("TRADING_NOTICE_TITLE"), wxDefaultPosition, wxSize(700, 400),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog") {
    LogDialogCreation("FloatPanelDlg.cpp", __LINE__, this);
    Bind(wxEVT_SIZE, &CFloatPanelDlg::OnSize, this);
}

void CFloatPanelDlg::SetPanel(wxWindow* panel) {
    m_panel = panel;
    // Fits the page at once, without waiting for the next size event.
    PlacePanel(GetSize());
}

void CFloatPanelDlg::OnSize(wxSizeEvent& event) { PlacePanel(event.GetSize()); }

void CFloatPanelDlg::PlacePanel(const wxSize& outer) {
    // At the initial 700 by 400 the page becomes 700 by 370.
    if (wxWindow* panel = m_panel.get()) panel->SetSize(outer.x, outer.y - 30);
}
