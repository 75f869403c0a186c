/*
 * Supplies what the settings pages share: the panel base, parsing of number fields, lists that
 * start without a selection, and a radio group that can show no choice. A RadioChoice is built
 * with one Add per button and then one Finish, after which Select and Selected use the order of
 * the Add calls.
 */
#include "terminal/settings/SettingsPage.h"

#include <wx/odcombo.h>
#include <wx/radiobut.h>

#include "terminal/shell/DialogSupport.h"

CSettingsPage::CSettingsPage(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {}

int32_t LeadingInt(const wxString& text) { return ParseIntText(text.utf8_str()); }

void RadioChoice::Add(wxRadioButton* button) {
    TakeNaturalHeight(button);
    // The index is the button's place in the order of adding; a group may have at most 8 buttons,
    // the size of m_buttons.
    m_buttons[m_count++] = button;
}

void RadioChoice::Finish(wxWindow* parent) {
    m_none = new wxRadioButton(parent, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize, 0, wxDefaultValidator,
                               "radioButton");
    m_none->Hide();
}

int RadioChoice::Selected() const {
    for (int i = 0; i < m_count; ++i)
        if (m_buttons[i]->GetValue()) return i;
    return -1;
}

void RadioChoice::Select(int i) {
    if (i >= 0 && i < m_count) {
        m_buttons[i]->SetValue(true);
        return;
    }
    // The hidden button goes on first, so the group still has one button on while the visible ones
    // are turned off.
    if (m_none) m_none->SetValue(true);
    for (int k = 0; k < m_count; ++k) m_buttons[k]->SetValue(false);
}

wxOwnerDrawnComboBox* MakeEntryList(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                    const wxArrayString& entries) {
    auto* list = new wxOwnerDrawnComboBox(parent, wxID_ANY, wxEmptyString, pos, size, entries, wxCB_READONLY);
    list->SetSelection(wxNOT_FOUND);
    return list;
}

void SelectEntry(wxOwnerDrawnComboBox* list, int i) {
    if (i >= 0 && i < static_cast<int>(list->GetCount()))
        list->SetSelection(i);
    else
        list->SetSelection(wxNOT_FOUND);
}
