/*
 * Shows the settlement statement for confirmation at start-up, and also holds the About box.
 * ConfirmStatement runs the loop: it opens a ConfirmationDlg, sends the confirmation after OK and
 * starts over when the send is refused. The dialog fetches the statement itself from the manager's
 * current service, while the confirmation goes to the service passed to ConfirmStatement. As each
 * round builds a new dialog, the statement is read afresh each time.
 */
#include "terminal/app/ConfirmationDlg.h"

#include <string>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/win/Version.h"
#include "terminal/app/CommandLine.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/app/Handoffs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"

ConfirmationDlg::ConfirmationDlg()
    : wxDialog(nullptr, wxID_ANY, LangText("CONFIRMATIONDLG_TITLE"), wxDefaultPosition, wxSize(900, 500),
               wxDEFAULT_DIALOG_STYLE, "dialog") {
    // Reads g_CommandLine, which must therefore be filled before the first dialog is built. The
    // new style is added to the existing flags, so caption and close box stay.
    if (g_CommandLine.RestartMode && IsOldWindowOnTop(g_CommandLine.OldMainWnd))
        SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
    LogDialogCreation("ConfirmationDlg", __LINE__, this);
    AdjustHeightForCaption(this);
    m_background = LoadResourceBitmap("IDR_XML_BG2");
    SetBackgroundColour(wxColour(255, 255, 240));

    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* inner = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Long lines scroll sideways instead of wrapping, which keeps text laid out in columns
    // readable.
    wxTextCtrl* text = new wxTextCtrl(this, 100, wxEmptyString, wxDefaultPosition, wxSize(880, 400),
                                      wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP, wxDefaultValidator,
                                      "text");
    text->SetFont(MakeMappedFont(10, "Fixedsys"));
    inner->Add(text, 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxButton* ok = new wxButton(this, wxID_OK, LangText("CONFIRMATIONLG_OK"));
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, LangText("CONFIRMATIONLG_CANCEL")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // No Fit follows, so the sizer arranges the controls within the dialog's own size instead of
    // shrinking it to them.
    SetSizer(outer);

    std::string statement;
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    // Without a manager or a current service the statement stays empty and the dialog still opens.
    if (CServiceProxy* svr = mgr ? mgr->GetCurrentSvr() : nullptr) svr->GetSettlementInfo(statement);
    text->SetValue(qm::GbkToWx(statement));
    // Being default and focused, OK answers to the Enter key as soon as the dialog is up.
    ok->SetDefault();
    ok->SetFocus();
    Bind(wxEVT_PAINT, &ConfirmationDlg::OnPaint, this);
    Centre();
}

void ConfirmationDlg::OnPaint(wxPaintEvent& event) {
    // Without a bitmap no wxPaintDC is made, so the event has to be passed on: on Windows an area
    // that nobody validates would be asked to repaint again and again.
    if (!m_background.IsOk()) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    dc.DrawBitmap(m_background, 0, 0, false);
}

wxString ProgramVersionText() {
    wxString v = wxString::FromUTF8(qm::VersionText());
    v.Replace(",", ".");
    return v;
}

AboutDlg::AboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("ABOUTDLG_TITLE"), wxDefaultPosition, wxSize(350, 185),
               wxDEFAULT_DIALOG_STYLE, "dialog") {
    LogDialogCreation("AboutDlg", __LINE__, this);
    AdjustHeightForCaption(this);
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxBitmap icon = LoadResourceBitmap("ybICON_MAIN", "ICON");
    // A missing icon or an empty version text just leaves out its control; the sizers close the
    // gap.
    if (icon.IsOk())
        row->Add(new wxStaticBitmap(this, wxID_STATIC, icon, wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxBoxSizer* lines = new wxBoxSizer(wxVERTICAL);
    row->Add(lines, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Run modes 2 and 3 get the option variant of the product line.
    const bool option = PlatformCfg::RunMode == 2 || PlatformCfg::RunMode == 3;
    lines->Add(new wxStaticText(this, wxID_STATIC, LangText(option ? "OIP_QUILLMARSH_Option" : "OIP_QUILLMARSH"),
                                wxDefaultPosition, wxDefaultSize, 0, "staticText"),
               0, wxALL, 5);
    const wxString version = ProgramVersionText();
    if (!version.empty())
        lines->Add(new wxStaticText(this, wxID_STATIC, LangText("FILEVERSION") + version), 0, wxALL, 5);
    lines->Add(new wxHyperlinkCtrl(this, wxID_ANY, LangText("COPYRIGHT"), LangText("ABOUTDLG_WEBSITE"),
                                   wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE, "hyperlink"),
               0, wxALL, 5);
    lines->Add(new wxStaticText(this, wxID_STATIC, LangText("TELEPHONE")), 0, wxALL, 5);
    outer->Add(new wxButton(this, wxID_OK, LangText("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button"),
               0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(outer);
}

// Ends in two ways: true after a confirmation that returned 0, false after an answer other than
// OK, which includes closing the window. A null svr counts as a refused send with -1, so the error
// box returns after each OK until the user cancels.
bool ConfirmStatement(IPlatformSingleSvr* svr, const std::function<void(wxWindow*)>& shown) {
    for (;;) {
        ConfirmationDlg* dlg = new ConfirmationDlg;
        // Called ahead of ShowModal because that does not return before the dialog has been
        // answered.
        if (shown) shown(dlg);
        const int answer = dlg->ShowModal();
        // The dialog lives on the heap and is released through Destroy, before the confirmation is
        // sent and before a possible error box.
        dlg->Destroy();
        if (answer != wxID_OK) return false;
        const int rc = svr ? svr->ReqSettlementInfoConfirm() : -1;
        if (rc == 0) return true;
        // A refused confirmation is shown and the statement asked for again.
        ShowModalBox(wxString::Format("%s%d", LangText("CONFIRMATIONDLG_REFUSED"), rc), LangText("USERLOGINDLG_ERROR"),
                     wxOK | wxICON_ERROR);
    }
}
