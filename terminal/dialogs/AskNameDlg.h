// The name of a user layout about to be saved: typed, or picked from the saved ones, which the
// dialog can also delete (never the layout in use).
#pragma once
#include <wx/dialog.h>

class CImportExport;
class wxComboBox;

class AskNameDlg : public wxDialog {
public:
    enum { ID_NAME = 501, ID_DELETE = 502 };
    static constexpr size_t kMaxNameBytes = 20;

    AskNameDlg(wxWindow* parent, CImportExport* layouts);

    // The typed name, blanks trimmed at both ends, cut to 20 GBK bytes at a whole character.
    wxString GetInputName() const;
    static wxString TrimAndCut(const wxString& text);

    void OnDelete(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    wxComboBox* NameBox() const { return m_name; }

private:
    CImportExport* m_layouts;
    wxComboBox* m_name = nullptr;
};
