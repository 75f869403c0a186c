/*
 * Shows the plug-in table as a list and lets the user add to it or remove from it. Rows are filled
 * once from the host's table when the dialog is built, and afterwards the host pushes changes
 * through a callback that ShowManager installs for as long as the dialog is open. Registering
 * therefore adds no row itself, while unregistering deletes its row directly because the host
 * sends no update for a removal. The APPID in column 0 is the key that links a row to its record.
 */
#include "terminal/pluginhost/PlusInMgrDlg.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>

#include "terminal/config/ProgramPaths.h"
#include "terminal/pluginhost/Plusin.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

wxString StatusText(const PluginInfo& info) {
    return LangText(info.Instances.empty() ? "GUI_PLUSIN_STATUS_NOT_STARTED" : "GUI_PLUSIN_STATUS_STARTED");
}

} // namespace

PlusInMgrDlg::PlusInMgrDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("GUI_PLUSIN_MANAGER"), wxDefaultPosition, wxSize(550, 350),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    LogDialogCreation("PlusInMgrDlg.cpp", __LINE__, this);
    new wxStaticText(this, wxID_ANY, LangText("GUI_REGISRTERED_PLUSIN"), wxPoint(20, 20), wxSize(200, 20));
    m_list = new wxExtListCtrl(this, 0, wxPoint(20, 50), wxSize(510, 190), wxLC_REPORT);
    m_list->InsertColumn(0, LangText("GUI_PLUSIN_NAME"), wxLIST_FORMAT_LEFT, 100);
    m_list->InsertColumn(1, LangText("GUI_PLUSIN_PATH"), wxLIST_FORMAT_LEFT, 250);
    m_list->InsertColumn(2, LangText("GUI_PLUSIN_STATUS"), wxLIST_FORMAT_LEFT, 150);
    m_summary = new wxStaticText(this, wxID_ANY, "", wxPoint(20, 250), wxSize(510, 20));
    new wxButton(this, 1, LangText("GUI_PLUSIN_REGISTER"), wxPoint(330, 280), wxSize(60, 25));
    new wxButton(this, 2, LangText("GUI_PLUSIN_UNREGISTER"), wxPoint(400, 280), wxSize(60, 25));
    new wxButton(this, wxID_OK, LangText("BTN_CLOSE_TEXT"), wxPoint(470, 280), wxSize(60, 25));
    // Ids 1 and 2 belong to the two buttons created above and must match them. The close button
    // needs no handler, since wxDialog itself ends the modal loop on wxID_OK.
    Bind(wxEVT_BUTTON, &PlusInMgrDlg::OnRegister, this, 1);
    Bind(wxEVT_BUTTON, &PlusInMgrDlg::OnUnregister, this, 2);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &PlusInMgrDlg::OnSelectPlugin, this);
    for (const std::string& id : CPlusin::AllPlugins()) {
        PluginInfo info;
        // The table lock is released between listing the ids and this lookup, so an id that has
        // gone in the meantime is skipped.
        if (CPlusin::GetPluginInfo(id, info)) UpdatePluginRow(id, info);
    }
}

void PlusInMgrDlg::UpdatePluginRow(const std::string& appId, const PluginInfo& info) {
    bool found = false;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->GetItemText(row, 0) == wxString::FromUTF8(appId)) {
            // Only the status is refreshed for a known plug-in; its path stays as first inserted.
            m_list->SetItem(row, 2, StatusText(info));
            found = true;
        }
    if (found) return;
    const long row = m_list->InsertItem(m_list->GetItemCount(), wxString::FromUTF8(appId));
    m_list->SetItem(row, 1, wxString::FromUTF8(info.ExePath));
    m_list->SetItem(row, 2, StatusText(info));
    m_list->SetToolTip(qm::GbkToWx(info.Description));
}

void PlusInMgrDlg::OnRegister(wxCommandEvent&) {
    std::string start = "plusin";
    PrependProgramDir(start);
    wxFileDialog dlg(this, LangText("GUI_CHOOSE_FILE"), wxString::FromUTF8(start), "", "*", wxFD_OPEN);
    if (dlg.ShowModal() != wxID_OK || dlg.GetPath().empty()) return;
    // The result can be ignored: a new plug-in reaches the list through the row callback, and a
    // descriptor that cannot be read is reported by the host. An APPID already registered changes
    // nothing.
    CPlusin::RegisterPluginFile(dlg.GetPath().ToStdString(), true);
}

void PlusInMgrDlg::OnUnregister(wxCommandEvent&) {
    for (long row = 0; row < m_list->GetItemCount();) {
        if (!(m_list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)) {
            ++row;
            continue;
        }
        if (CPlusin::UnregisterPlugin(m_list->GetItemText(row, 0).ToStdString())) {
            // The row index stays put, because deleting moves the next row into this place. With
            // rows 1 and 2 selected, removing row 1 makes the old row 2 the new row 1, which is
            // tested next.
            m_list->DeleteItem(row);
        } else {
            // The host refuses only plug-ins from the system list; an unknown APPID counts as
            // removed. The refused row stays, so the index must advance or the loop would never
            // end.
            ShowModalBoxByKey("GUI_PLUSIN_CANNOT_DEL_SYS_PLUSIN", "OIP_ERROR", wxOK | wxICON_QUESTION, this);
            ++row;
        }
    }
}

void PlusInMgrDlg::OnSelectPlugin(wxExtListEvent& event) {
    PluginInfo info;
    const long row = event.GetIndex();
    // A negative index or a plug-in no longer in the table leaves the previous summary on display.
    if (row >= 0 && CPlusin::GetPluginInfo(m_list->GetItemText(row, 0).ToStdString(), info))
        m_summary->SetLabel(qm::GbkToWx(info.Summary));
}

void CPlusin::ShowManager(void* parent) {
    if (!IsRunning()) return;
    PlusInMgrDlg dlg(static_cast<wxWindow*>(parent));
    // The callback holds a reference to the local dialog, so it must be cleared after ShowModal
    // returns and before dlg is destroyed.
    SetManagerRows([&dlg](const std::string& appId, const PluginInfo& info) { dlg.UpdatePluginRow(appId, info); });
    dlg.ShowModal();
    SetManagerRows(nullptr);
}
