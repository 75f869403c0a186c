// Page 52: the contracts of each instrument group and their order, typed as a code or taken
// from the exchanges' instrument tables; its save writes the working groups into the
// configuration.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "terminal/settings/ContractPicker.h"
#include "terminal/settings/SettingsPage.h"

class InstrumentGrid;
class wxGrid;
class wxGridEvent;
class wxTextCtrl;

// What the page reads of the trading service.
struct GroupContractSource {
    bool present = false;
    // Exchange display name, then (instrument id, name) pairs.
    PickerExchangeGroups exchanges;
    int maxPerGroup = 20;
    bool codeOnly = true;
    // The picker: made only when the service offers the product tree and has products.
    bool productTree = false;
    std::string productText;
    int platformType = 1;
};
// The current service's answers (replaceable for tests).
GroupContractSource CurrentGroupContractSource();
void SetGroupContractSource(std::function<GroupContractSource()> source);

// The exchange choice and one instrument table per exchange of the source (first shown).
void FillExchangeTables(const GroupContractSource& source, wxOwnerDrawnComboBox* choice, InstrumentGrid* grid);
// A one-column grid of contract codes: no row labels, no editing, whole rows selected.
void SetUpContractGrid(wxGrid* grid, int columnWidth);
// The rows of the grid's selection, ascending, each once.
std::vector<int> SelectedGridRows(const wxGrid& grid);
// Moves the selected rows of a one-column grid of ids by one place (the ids with them) and
// selects the moved rows; nothing when the top (bottom) row is selected or the ids do not
// mirror the grid. True when rows moved.
bool MoveGridRows(wxGrid& grid, std::vector<std::string>& ids, bool up);

class CSelfGroupSetPanel : public CSettingsPage {
public:
    CSelfGroupSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    // Writes the working groups when they differ from the configured ones; true then (code 1).
    bool SaveConfig() override;
    // The group choice follows the working groups.
    void RefreshGroups();
    void RefreshGroupList() { RefreshGroups(); }

    wxTextCtrl* ContractBox() const { return m_code; }
    wxOwnerDrawnComboBox* GroupChoice() const { return m_groups; }
    wxOwnerDrawnComboBox* ExchangeChoice() const { return m_exchanges; }
    InstrumentGrid* Instruments() const { return m_instruments; }
    wxGrid* Contents() const { return m_contents; }
    // The instrument id as the service spells it, empty when none matches without regard to case.
    std::string FindContractByCode(const std::string& code) const;
    bool AddContract(const std::string& group, const std::string& id);
    // The selected rows of the contents, ascending, each once.
    std::vector<int> GetSelectedContentRows() const;
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);
    void OnGroupSelected(wxCommandEvent& event);
    void OnExchangeSelected(wxCommandEvent& event);
    void OnInstrumentGridDClick(wxGridEvent& event);
    void OnContentsGridDClick(wxGridEvent& event);
    void OnContractTextChanged(wxCommandEvent& event);
    void OnContractBoxLeftUp(wxMouseEvent& event);
    void OnShowPicker(wxCommandEvent& event);
    void OnContractPicked(wxCommandEvent& event);
    // The picker, once the contract box was clicked (null before, or without products).
    MouseHandyInputPaneX* Picker() const { return m_picker; }

private:
    void InitControls();
    void FillContents(const wxString& group);
    struct WorkingGroup* ShownGroup();
    void RebuildShownGroup();
    void MoveRows(bool up);
    bool MakePicker();
    void PlacePicker();

    GroupContractSource m_source;
    wxTextCtrl* m_code = nullptr;
    wxOwnerDrawnComboBox* m_groups = nullptr;
    wxOwnerDrawnComboBox* m_exchanges = nullptr;
    InstrumentGrid* m_instruments = nullptr;
    wxGrid* m_contents = nullptr;
    MouseHandyInputPaneX* m_picker = nullptr;
    // Clear while the page writes the contract box itself.
    bool m_typing = true;
};
