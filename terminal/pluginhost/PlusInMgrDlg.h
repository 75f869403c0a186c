// The plug-in manager: the registered plug-ins with their state, registering a plug-in program
// and unregistering plug-ins. Modal, opened by CPlusin::ShowManager; the host updates its rows
// while it is open.
#pragma once
#include <string>

#include <wx/dialog.h>

#include "terminal/pluginhost/PluginRegistry.h"

class wxExtListCtrl;
class wxExtListEvent;
class wxStaticText;

class PlusInMgrDlg : public wxDialog {
public:
    explicit PlusInMgrDlg(wxWindow* parent);
    // The row of the plug-in gets the state of the record; a new row when none has its APPID.
    void UpdatePluginRow(const std::string& appId, const PluginInfo& info);

    wxExtListCtrl* List() const { return m_list; }
    wxStaticText* SummaryText() const { return m_summary; }

    void OnRegister(wxCommandEvent& event);
    void OnUnregister(wxCommandEvent& event);
    void OnSelectPlugin(wxExtListEvent& event);

private:
    wxExtListCtrl* m_list = nullptr;
    wxStaticText* m_summary = nullptr;
};
