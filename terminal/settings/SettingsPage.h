// What every page of the settings dialog is: a panel at the page area's place, filled from the
// configuration when built, written back only by SaveConfig.
#pragma once
#include <cstdint>

#include <wx/panel.h>

#include "terminal/config/CfgValue.h"
#include "terminal/config/OrderCfgMgr.h"

class wxOwnerDrawnComboBox;
class wxRadioButton;
class wxArrayString;

class CSettingsPage : public wxPanel {
public:
    // Id -1, style wxTAB_TRAVERSAL | wxNO_BORDER, window name "panel".
    CSettingsPage(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    // True when a stored value changed.
    virtual bool SaveConfig() { return false; }
    // The dialog shows or hides the page (pages that care react here).
    virtual void OnPageShown(bool) {}
    // Cancel of the dialog: a page that applied something at once takes it back here.
    virtual void OnDialogCancelled() {}
};

// A page whose tree item exists but whose content is not part of this build: it shows nothing
// and saves nothing.
class CEmptySettingsPage : public CSettingsPage {
public:
    using CSettingsPage::CSettingsPage;
};

// Writes v into the setting when it differs, marking it modified; true when it was written.
template <typename T>
bool StoreIfDifferent(CfgValue<T>& setting, T v) {
    if (setting.value == v) return false;
    setting.value = v;
    setting.modified = true;
    return true;
}

// The leading decimal integer of a field's text (blanks and one sign allowed, 0 without digits).
int32_t LeadingInt(const wxString& text);

// A group of radio buttons in which "none chosen" can be shown: GTK always keeps one button of a
// group on, so the group ends in a hidden button that is on when none of the visible ones is.
class RadioChoice {
public:
    // The visible buttons, the first of them starting the group; the hidden one is made here.
    void Finish(wxWindow* parent);
    // Takes the button's natural height, centred on the place it was given.
    void Add(wxRadioButton* button);
    // 0-based index of the button on, -1 when none.
    int Selected() const;
    // Turns button i on; any index outside the buttons turns all off.
    void Select(int i);
    wxRadioButton* Button(int i) const { return m_buttons[i]; }
    int Count() const { return m_count; }

private:
    wxRadioButton* m_buttons[8] = {};
    int m_count = 0;
    wxRadioButton* m_none = nullptr;
};

// A read-only owner-drawn list with its own copy of the entries and no entry selected.
wxOwnerDrawnComboBox* MakeEntryList(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                    const wxArrayString& entries);
// Selects entry i, or none when i is not an entry's index.
void SelectEntry(wxOwnerDrawnComboBox* list, int i);
