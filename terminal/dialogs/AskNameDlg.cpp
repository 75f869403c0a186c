/*
 * Runs the name prompt: the constructor fills the combo box with the saved layouts, and the two
 * button handlers decide what may be deleted and what may be accepted. The OK path and the caller
 * both read the name through GetInputName, so the text that is checked is the text that is handed
 * out. Deleting first asks the main window which layout is in use, through an event answered in
 * place.
 */
#include "terminal/dialogs/AskNameDlg.h"

#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "terminal/docking/ImportExport.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/GbkField.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

// The name of the layout in use, as the main window answers it (empty without an answer).
wxString LayoutInUse() {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return wxString();
    // ProcessEvent runs the handlers before it returns, so the answer can be read from the same
    // event object right after; a queued event could not give it.
    CarrierEvent<wxString> ask(wxEVT_QUERY_LAYOUT_INFO);
    ask.SetInt(-1);
    top->GetEventHandler()->ProcessEvent(ask);
    const wxString* name = ask.Copy();
    return name ? *name : wxString();
}

} // namespace

AskNameDlg::AskNameDlg(wxWindow* parent, CImportExport* layouts)
    : wxDialog(parent, wxID_ANY, LangText("ASKNAMEDLG_TITLE"), wxDefaultPosition, wxSize(400, 120),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_layouts(layouts) {
    LogDialogCreation("AskNameDlg.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    std::vector<wxString> names;
    // Without a layout store the list stays empty and the dialog still takes a typed name.
    if (m_layouts) m_layouts->GetUserLayoutNames(names);
    wxBoxSizer* rows = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(new wxStaticText(this, wxID_STATIC, LangText("ASKNAMEDLG_STATIC")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_name = new wxComboBox(this, ID_NAME, wxEmptyString, wxDefaultPosition, wxSize(150, -1), 0, nullptr, wxCB_DROPDOWN);
    for (const wxString& n : names) m_name->Append(n);
    row1->Add(m_name, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row1->Add(new wxButton(this, ID_DELETE, LangText("ASKNAMEDLG_DEL")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxBoxSizer* row2 = new wxBoxSizer(wxHORIZONTAL);
    wxButton* ok = new wxButton(this, wxID_OK, LangText("ASKNAMEDLG_OK"));
    ok->SetDefault();
    row2->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row2->Add(new wxButton(this, wxID_CANCEL, LangText("ASKNAMEDLG_CANCEL")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rows->Add(row1, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    rows->Add(row2, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The rows are laid out in the dialog's own size; they do not size it.
    SetSizer(rows);
    Layout();
    CentreOnParent();
    m_name->SetFocus();
    Bind(wxEVT_BUTTON, &AskNameDlg::OnDelete, this, ID_DELETE);
    Bind(wxEVT_BUTTON, &AskNameDlg::OnOk, this, wxID_OK);
}

wxString AskNameDlg::TrimAndCut(const wxString& text) {
    wxString name(text);
    // Trimmed before the cut, so that outer blanks do not use up the byte limit. The limit counts
    // GBK bytes: one ASCII letter and ten Chinese characters make 21 bytes, so the letter and nine
    // characters (19 bytes) remain.
    name.Trim(true).Trim(false);
    const std::string gbk = qm::WxToGbk(name);
    return qm::GbkToWx(gbk.substr(0, GbkFitLength(gbk, kMaxNameBytes)));
}

wxString AskNameDlg::GetInputName() const { return TrimAndCut(m_name->GetValue()); }

void AskNameDlg::OnDelete(wxCommandEvent&) {
    const int selected = m_name->GetSelection();
    if (selected == wxNOT_FOUND) return;
    const wxString name = m_name->GetString(selected);
    const wxString inUse = LayoutInUse();
    // An empty answer means that the layout in use is unknown; it blocks no deletion.
    if (!inUse.empty() && inUse == name) {
        ShowModalBox(LangText("DONOT_DELCUR"), LangText("OIP_ERROR"), wxOK | wxICON_ERROR, this);
        return;
    }
    if (m_layouts) m_layouts->DeleteUserLayout(name);
    m_name->Delete(selected);
    // The box still holds the deleted name as its text; left there, OK would hand it back.
    m_name->SetValue(wxEmptyString);
}

void AskNameDlg::OnOk(wxCommandEvent& event) {
    const wxString name = GetInputName();
    // Returning without Skip consumes the click, so the dialog stays open for another try.
    if (name.empty()) return;
    // The layout file takes the name: a name that is no plain file name is refused here.
    if (!CImportExport::IsValidLayoutName(name)) {
        ShowModalBox(LangText("ASKNAMEDLG_INVALID"), LangText("OIP_ERROR"), wxOK | wxICON_ERROR, this);
        return;
    }
    // Passes the click on to wxDialog, whose own handling of wxID_OK closes the dialog with that
    // result.
    event.Skip();
}
