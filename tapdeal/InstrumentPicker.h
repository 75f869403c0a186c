// The one-click window's instrument picker: a borderless pop-up under the instrument edit that
// shows either a grid of product buttons (one per product line of the terminal's product text)
// or the list of instruments matching what was typed or picked. Picking an entry writes its id
// into the edit and hides the pop-up.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "tapdeal/TapdealBoxes.h"
#include "tapdeal/TapdealCore.h"

class CInstrumentIDListDialog : public tapdeal::CTapdealOwnDialog {
public:
    explicit CInstrumentIDListDialog(wxWindow* parent);
    ~CInstrumentIDListDialog() override;
    // Builds the product lines, the prefix map and the buttons from the frame's product text.
    void OnInitDialog();
    void FilterInstruments(const wxString& text, bool showProducts);
    void OnProductButton(wxButton* focused);
    void PickSelected();
    void OnShowWindow(bool shown);
    void OnSetFocusToList();
    void EndByQuit() override { Hide(); }

    std::vector<tapdeal::ProductTextLine> m_aProducts;  // 1000 lines
    int m_nProducts = 0;
    std::vector<wxButton*> m_apButtons;
    std::map<std::string, int> m_mapPrefixProduct;
    wxTextCtrl* m_pTargetEdit = nullptr;
    wxListBox* m_list = nullptr;  // 1020
    wxButton* m_hiddenButton = nullptr;  // 1021 "Button4", hidden
    int m_longestName = 0;

private:
    // Adds the entries of line i for every matching id of the instrument set.
    void AddLineEntries(int line);
    void AddEntry(const std::string& id, int line);
};
