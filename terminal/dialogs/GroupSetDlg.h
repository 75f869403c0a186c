// The group settings dialog of the own-instrument page: groups added under a new name, deleted,
// reordered and ticked as shown; OK writes the rows back into the opener's list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <wx/dialog.h>

class wxExtListCtrl;
class wxOwnerDrawnComboBox;
class wxExtListEvent;

struct GroupSetItem {
    int32_t id;        // 0 for a group made in the dialog
    char name[64];     // zero-terminated, at most 63 bytes
    bool shown;
};

// Fills an item; the name cut to 63 bytes.
GroupSetItem MakeGroupSetItem(int32_t id, const std::string& name, bool shown);

class GroupSetDlg : public wxDialog {
public:
    enum { ID_ADD = 0, ID_DELETE = 1, ID_UP = 2, ID_DOWN = 3, ID_NAMELABEL = 4, ID_LIST = 5, ID_OK = 6 };
    explicit GroupSetDlg(wxWindow* parent);
    // The opener's list: shown now, written back by OK.
    void SetGroupList(std::vector<GroupSetItem>& groups);

    wxOwnerDrawnComboBox* NameBox() const { return m_name; }
    wxExtListCtrl* List() const { return m_list; }
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUp(wxCommandEvent& event);
    void OnDown(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnListSelected(wxExtListEvent& event);

private:
    wxOwnerDrawnComboBox* m_name = nullptr;
    wxExtListCtrl* m_list = nullptr;
    std::vector<GroupSetItem> m_work;
    std::vector<GroupSetItem>* m_opener = nullptr;
};
