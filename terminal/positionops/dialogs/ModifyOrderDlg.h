// The small window that lists what the user changed in a running move or swap and asks before
// the task takes the new values. Its owner (the move or swap dialog) fills it and gets the answer.
#pragma once
#include <wx/dialog.h>

class wxExtListCtrl;

// What the modification dialog calls in its owner.
class IModifyOrderOwner {
public:
    virtual ~IModifyOrderOwner() = default;
    // Brings the change lines up to date (the owner's child-focus step).
    virtual void LogParamChanges() = 0;
    virtual void ApplyEdit() = 0;
    virtual void RevertEdit() = 0;
};

class CModifyOrderDlg : public wxDialog {
public:
    CModifyOrderDlg();
    ~CModifyOrderDlg() override;

    // Appends the text as the last row of the change list.
    void AddChangeLine(const wxString& text);
    void ClearChangeLines();
    wxExtListCtrl* ChangeList() const { return m_list; }

    // The move or swap dialog that uses it; none after construction.
    IModifyOrderOwner* OwnerDialog = nullptr;
    // 1 when the owner is a move dialog, 0 for a swap dialog.
    int OwnerIsMove = 1;

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    void BuildForm();
    wxExtListCtrl* m_list = nullptr;

    wxDECLARE_EVENT_TABLE();
};
