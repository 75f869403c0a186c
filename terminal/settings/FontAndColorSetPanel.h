// Page 57: the fonts and colours of the quotation table and of all other lists, five colour
// plans; every change goes into the list records at once and the open lists repaint.
#pragma once
#include <functional>

#include <wx/colour.h>
#include <wx/font.h>

#include "terminal/settings/SettingsPage.h"

class wxButton;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxComboBox;

// The toolkit's font dialog (replaceable for tests): true with the chosen font on OK.
using FontChooser = std::function<bool(wxWindow* parent, const wxFont& initial, wxFont& chosen)>;
void SetFontChooser(FontChooser chooser);

// The thirteen colours of a plan (picker ids 3 to 15, red, green, blue) and its font sizes.
struct ColourPlan {
    int quoteFontSize;
    int otherFontSize;
    unsigned char rgb[13][3];
};
// Plans 1 to 4 of the plan list ("DEFAULT_PLAN", "BLACK_QUOTE_1", "BLACK_QUOTE_2", "J4_DEFAULT").
const ColourPlan& ColourPlanOf(int index);

class CFontAndColorSetPanel : public CSettingsPage {
public:
    CFontAndColorSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);
    void OnDialogCancelled() override { RestoreColors(); }
    void RestoreColors();

    wxComboBox* Plans() const { return m_plans; }
    wxButton* FontButton(int i) const { return m_fontButtons[i]; }
    wxColourPickerCtrl* Picker(int id) const { return m_pickers[id - 3]; }
    const wxColour& Working(int id) const { return m_work[id - 3]; }
    const wxFont& WorkingFont(int i) const { return m_fonts[i]; }
    void OnPlanSelected(wxCommandEvent& event);
    void OnColourChanged(wxColourPickerEvent& event);
    void OnQuoteFontButton(wxCommandEvent& event);
    void OnOtherFontButton(wxCommandEvent& event);

private:
    void LoadConfig();
    void ApplyListCfg();
    void RefreshControls();
    void Announce(int value);
    void SetFontLabel(int group);
    void OnFontButton(int group);

    wxComboBox* m_plans = nullptr;
    wxButton* m_fontButtons[2] = {};
    wxColourPickerCtrl* m_pickers[13] = {};
    wxFont m_openFonts[2], m_fonts[2];
    wxColour m_open[13], m_work[13];
    wxString m_currentPlan;
};
