// The own-instrument page (commands 125 and 456): instruments picked from the exchanges' tables
// into the groups, their order, the groups themselves through the group dialog; "save and
// return" replaces the configured groups.
#pragma once
#include <string>
#include <vector>

#include "terminal/accountpages/ConfigPanelBase.h"
#include "terminal/dialogs/GroupSetDlg.h"
#include "terminal/settings/SelfGroupSetPanel.h"

class InstrumentGrid;
class wxGrid;
class wxGridEvent;
class wxOwnerDrawnComboBox;
class wxStaticBox;
class wxStaticText;
class wxButton;

class J_ZiXuanHeYueDlg : public ConfigPanelBase {
public:
    enum { ID_EXCHANGE = 0, ID_GROUP = 1, ID_INSTRUMENTS = 2, ID_GROUPGRID = 3, ID_ADD = 4, ID_DELETE = 5, ID_UP = 6,
           ID_DOWN = 7, ID_GROUPSET = 8 };
    struct OwnGroup {
        int32_t id = 0;
        std::string name;
        std::vector<std::string> instruments;
    };

    J_ZiXuanHeYueDlg(wxWindow* parent, const wxSize& size = wxSize(0, 0), const wxString& name = "panel");

    // Replaces the configured groups by the page's and makes the chosen group the current one.
    void SaveGroups();

    void OnExchangeSelected(wxCommandEvent& event);
    void OnGroupSelected(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);
    void OnGroupSet(wxCommandEvent& event);
    void OnInstrumentGridDClick(wxGridEvent& event);
    void OnGroupGridDClick(wxGridEvent& event);
    void OnReturn(wxCommandEvent& event);
    void OnSaveAndReturn(wxCommandEvent& event);
    void OnLanguageChanged(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    bool IsChanged() const { return m_changed; }
    const std::vector<OwnGroup>& Groups() const { return m_groups; }
    const std::vector<GroupSetItem>& Headers() const { return m_headers; }
    wxOwnerDrawnComboBox* GroupChoice() const { return m_groupChoice; }
    wxOwnerDrawnComboBox* ExchangeChoice() const { return m_exchangeChoice; }
    InstrumentGrid* Instruments() const { return m_instruments; }
    wxGrid* GroupGrid() const { return m_groupGrid; }

private:
    OwnGroup* ChosenGroup();
    // false: the limit refused it (the run ends).
    bool AddOne(const std::string& id);
    void RebuildChosenGroup();

    std::vector<OwnGroup> m_groups;
    std::vector<GroupSetItem> m_headers;
    GroupContractSource m_source;
    bool m_changed = false;
    wxStaticBox* m_box = nullptr;
    wxStaticText* m_exchangeLabel = nullptr;
    wxStaticText* m_groupLabel = nullptr;
    wxOwnerDrawnComboBox* m_exchangeChoice = nullptr;
    wxOwnerDrawnComboBox* m_groupChoice = nullptr;
    InstrumentGrid* m_instruments = nullptr;
    wxGrid* m_groupGrid = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_groupSet = nullptr;
};
