// The modal settings dialog: the page tree on the left, the selected page on the right, OK and
// Cancel below. Pages are made on their first selection; OK saves the made pages, joins their
// change codes with "-" into a share-data entry and posts wxEVT_CONFIG_ITEMS_CHANGED with its id
// to the parent.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <wx/dialog.h>
#include <wx/treectrl.h>

class CSettingsPage;

// Makes the page of a page id (null for ids without a page). Replaceable for tests.
using SettingsPageMaker = std::function<CSettingsPage*(int id, wxWindow* parent, const wxPoint&, const wxSize&)>;
CSettingsPage* MakeSettingsPage(int id, wxWindow* parent, const wxPoint& pos, const wxSize& size);
void SetSettingsPageMaker(SettingsPageMaker maker);

// Stores the change text and gives the entry's id; false when it could not be stored.
// Replaceable for tests (default: PutShareData).
using ChangeTextStore = std::function<bool(const std::string& text, int32_t& id)>;
void SetChangeTextStore(ChangeTextStore store);
// Stores the text of the codes and posts wxEVT_CONFIG_ITEMS_CHANGED (id 0, int = entry) to the
// target; nothing for no codes or a failed store. True when posted.
bool AnnounceChangeCodes(const std::vector<int>& codes, wxEvtHandler* target);

class CConfigAppDlg : public wxDialog {
public:
    class wxTreeItemIntData : public wxTreeItemData {
    public:
        explicit wxTreeItemIntData(int v) : value(v) {}
        int value;
    };

    CConfigAppDlg(wxWindow* parent, int initialPage);
    ~CConfigAppDlg() override;

    // For tests: the page made for an id (null: not made), its tree item and the shown page.
    CSettingsPage* GetPage(int id) const;
    wxTreeItemId GetItem(int id) const;
    wxTreeCtrl* GetTree() const { return m_tree; }
    CSettingsPage* ShownPage() const;
    int PagesMade() const { return m_made; }
    void SelectPage(int id);

private:
    void CreateTree();
    void ShowPage(CSettingsPage* page);
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSelectPage(wxCommandEvent& event);
    void OnGroupChanged(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxTreeCtrl* m_tree = nullptr;
    std::map<int, CSettingsPage*> m_pages;
    std::map<int, wxTreeItemId> m_items;
    int m_made = 0;
};
