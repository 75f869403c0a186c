// The shortcut-key fields the settings pages share: key choices filled from the key-name map,
// the duplicate message, keys assigned to list rows and key choices that remember their key,
// all through the configuration's free-key set; and the one-character direction and offset
// keys of the general page with their partner rule.
#pragma once
#include <string>
#include <vector>

#include "terminal/config/CfgValue.h"

class wxExtListCtrl;
class wxKeyEvent;
class wxOwnerDrawnComboBox;
class wxTextCtrl;
class wxWindow;

// Appends every key name in ascending key code, after an empty entry when asked.
void FillKeyChoice(wxOwnerDrawnComboBox* choice, bool emptyEntry);
// "DUPLICATE_SHORTCUTKEY_PLEASE_CHOOSE_AGAIN" under "OIP_ERROR", without a parent.
void ShowDuplicateKeyMessage();
// The key text of a list cell and of a choice, as the configuration spells it.
std::string CellKey(wxExtListCtrl* list, long row, int col);
std::string ChoiceKey(wxOwnerDrawnComboBox* choice);
// The chosen key when it is free; otherwise the duplicate message and false.
bool FreeChosenKey(wxOwnerDrawnComboBox* choice, std::string& key);
// Writes the (free) key into the cell, releases the cell's former key when it had one and
// occupies the new one.
void AssignRowKey(wxExtListCtrl* list, long row, int col, const std::string& key);
// Releases the keys of the selected rows and deletes them.
void DeleteSelectedKeyRows(wxExtListCtrl* list, int keyCol);
// The first selected row, -1 when none.
long FirstSelectedRow(wxExtListCtrl* list);

// A key choice that remembers the key its setting holds on the page.
class RememberedKeyChoice {
public:
    // Fills the choice (no empty entry) and shows and remembers the stored key.
    void Attach(wxOwnerDrawnComboBox* choice, const char* stored);
    // A key was chosen: taken when free (the remembered one released), else the message and
    // the remembered key shown again.
    void OnSelected();
    const std::string& Key() const { return m_key; }
    wxOwnerDrawnComboBox* Choice() const { return m_choice; }

private:
    wxOwnerDrawnComboBox* m_choice = nullptr;
    std::string m_key;
};

// When the whole text differs from the stored one, stores it cut to 19 characters and marks it
// modified; true then.
bool SetHotKeyText(CfgText20& setting, const char* text);

// A one-character key field and the fields it must differ from.
class OneCharKeyField {
public:
    void Attach(wxTextCtrl* field, std::vector<wxTextCtrl*> partners);
    // The character handler: a character a partner holds empties this field, focuses it and
    // shows the message; characters outside printable ASCII are not taken.
    void OnChar(wxKeyEvent& event);
    wxTextCtrl* Field() const { return m_field; }
    // The first character of the field, 0 when empty or not printable ASCII.
    char Value() const;

private:
    wxTextCtrl* m_field = nullptr;
    std::vector<wxTextCtrl*> m_partners;
};

// The font-and-colour button of the panel page and of the table pages: asks the dialog (the
// page's parent) for page 57.
void OnSelectFontAndColorPage(wxWindow* page);
