// The modal host of one account page that is not docked in the main window's layout.
#pragma once
#include <wx/dialog.h>
#include <wx/weakref.h>

#include "terminal/shell/AuxDialogs.h"

class CFloatPanelDlg : public wxDialog, public IFloatPanelDlg {
public:
    explicit CFloatPanelDlg(wxWindow* parent);

    // The page, a child of this dialog: it keeps its position and takes the dialog's outer
    // width and its outer height less 30.
    void SetPanel(wxWindow* panel) override;
    wxDialog* Dialog() override { return this; }
    wxWindow* GetPanel() const { return m_panel.get(); }
    void OnSize(wxSizeEvent& event);

private:
    void PlacePanel(const wxSize& outer);
    // A page destroyed while the dialog is open leaves no dangling pointer.
    wxWeakRef<wxWindow> m_panel;
};
