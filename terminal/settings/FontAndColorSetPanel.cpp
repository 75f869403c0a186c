/*
 * Edits the fonts and colours of the quote table and of the other tables, and applies each change
 * to the live list records at once. LoadConfig captures the opening state in m_open and
 * m_openFonts, while m_work and m_fonts hold the current one. A font button, a colour picker or a
 * plan changes the current state, then ApplyListCfg writes it to the records and Announce tells
 * the main window. The colour arrays share one index scheme: 0 to 6 for the quote table, 7 to 12
 * for the others.
 */
#include "terminal/settings/FontAndColorSetPanel.h"

#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/fontdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"

namespace {

FontChooser& Chooser() {
    static FontChooser chooser;
    return chooser;
}

const int kQuoteList = 8100;

// Picker places: label and picker positions.
struct PickerPlace {
    const char* key;
    wxPoint label, picker;
};
// Entry i is the picker with id 3 + i and slot i of m_open and m_work. Within each group the first
// six follow the order of kRecordColours; slot 6 is extra, for column 0 of the quote table.
const PickerPlace kPickers[13] = {
    {"TEXT_COLOR", {295, 63}, {354, 58}},  {"BG_COLOR", {18, 98}, {77, 93}},     {"ODD_BG", {164, 98}, {215, 93}},
    {"EVEN_BG", {295, 98}, {354, 93}},     {"TITLE_TEXT", {18, 130}, {78, 125}}, {"TITLE_BG", {165, 130}, {215, 125}},
    {"CONTRACTID2", {295, 130}, {354, 126}}, {"TEXT_COLOR", {295, 226}, {354, 221}}, {"BG_COLOR", {18, 261}, {74, 256}},
    {"ODD_BG", {160, 261}, {215, 255}},    {"EVEN_BG", {297, 261}, {355, 254}},  {"TITLE_TEXT", {18, 291}, {75, 286}},
    {"TITLE_BG", {160, 291}, {215, 285}},
};

// The colours of a plan follow the order of kPickers. Element 0 is plan 1, since plan 0 means the
// opening state and needs no table.
const ColourPlan kPlans[4] = {
    {10, 9, {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {212, 208, 200}, {255, 255, 0},
             {0, 0, 0}, {255, 255, 255}, {255, 255, 224}, {224, 255, 224}, {0, 0, 0}, {240, 243, 245}}},
    {9, 9, {{230, 255, 243}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {230, 255, 243}, {0, 0, 0}, {240, 240, 0},
            {0, 0, 0}, {255, 255, 255}, {224, 255, 224}, {255, 255, 255}, {0, 0, 0}, {240, 243, 245}}},
    {9, 9, {{230, 255, 243}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {230, 255, 243}, {0, 0, 0}, {203, 172, 0},
            {0, 0, 0}, {255, 255, 255}, {240, 240, 240}, {255, 255, 255}, {0, 0, 0}, {240, 243, 245}}},
    {9, 9, {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {112, 96, 16},
            {0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
};

// The six colours of a record in the order of a group's pickers: text, background, odd, even,
// title text, title background.
int32_t ListAppearance::* const kRecordColours[6] = {&ListAppearance::TextColor,       &ListAppearance::BgColor,
                                                    &ListAppearance::OddLineBgColor,  &ListAppearance::EvenLineBgColor,
                                                    &ListAppearance::HeadColor,       &ListAppearance::HeadBgColor};

wxFont PlanFont(int points) {
    wxFont font = FontFromCfg(std::string(CfgMgr::GetInstance() ? CfgMgr::GetInstance()->GetText("DEFAULT_FONT") : "").c_str());
    font.SetPointSize(points);
    return font;
}

} // namespace

void SetFontChooser(FontChooser chooser) { Chooser() = std::move(chooser); }

// Expects 1 to 4; 0, the opening state, has no element here.
const ColourPlan& ColourPlanOf(int index) { return kPlans[index - 1]; }

CFontAndColorSetPanel::CFontAndColorSetPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : CSettingsPage(parent, pos, size) {
    new wxStaticText(this, wxID_ANY, LangText("COLOR_PLAN"), wxPoint(12, 1));
    wxArrayString plans;
    for (const char* key : {"CURRENT_PLAN", "DEFAULT_PLAN", "BLACK_QUOTE_1", "BLACK_QUOTE_2", "J4_DEFAULT"})
        plans.Add(LangText(key));
    m_plans = new wxComboBox(this, 2, plans[0], wxPoint(117, -1), wxSize(145, 20), plans, wxCB_DROPDOWN);
    m_plans->SetSelection(0);
    m_currentPlan = plans[0];
    new wxStaticBox(this, wxID_ANY, LangText("QUOTE_TABLE_FC"), wxPoint(3, 30), wxSize(428, 138));
    m_fontButtons[0] = new wxButton(this, 0, LangText("FONT_MAOHAO") + "Arial(12)", wxPoint(18, 53), wxSize(104, 25));
    new wxStaticBox(this, wxID_ANY, LangText("OTHER_TABLE_FC"), wxPoint(4, 198), wxSize(435, 130));
    m_fontButtons[1] = new wxButton(this, 1, LangText("FONT_MAOHAO") + "Arial(11)", wxPoint(16, 221), wxSize(104, 25));
    // Runs after the font buttons exist, because it sets their labels, and before the pickers,
    // which take their first colours from m_open.
    LoadConfig();
    for (int i = 0; i < 13; ++i) {
        new wxStaticText(this, wxID_ANY, LangText(kPickers[i].key), kPickers[i].label);
        // A colour the records did not supply shows as black, but its slot stays invalid, so
        // ApplyListCfg does not write that black back.
        m_pickers[i] = new wxColourPickerCtrl(this, 3 + i, m_open[i].IsOk() ? m_open[i] : *wxBLACK, kPickers[i].picker,
                                              wxSize(80, 24), wxCLRP_SHOW_LABEL);
        m_pickers[i]->Bind(wxEVT_COLOURPICKER_CHANGED, &CFontAndColorSetPanel::OnColourChanged, this);
    }
    for (int g = 0; g < 2; ++g) m_fonts[g] = m_openFonts[g];
    m_fontButtons[0]->Bind(wxEVT_BUTTON, &CFontAndColorSetPanel::OnQuoteFontButton, this);
    m_fontButtons[1]->Bind(wxEVT_BUTTON, &CFontAndColorSetPanel::OnOtherFontButton, this);
    for (int i = 0; i < 13; ++i) m_work[i] = m_open[i];
    m_plans->Bind(wxEVT_COMBOBOX, &CFontAndColorSetPanel::OnPlanSelected, this);
}

void CFontAndColorSetPanel::SetFontLabel(int group) {
    // Falls back to the opening font, and leaves the button's label alone when neither font is
    // valid.
    const wxFont& font = m_fonts[group].IsOk() ? m_fonts[group] : m_openFonts[group];
    if (font.IsOk()) m_fontButtons[group]->SetLabel(wxString::Format("%s(%d)", font.GetFaceName(), font.GetPointSize()));
}

void CFontAndColorSetPanel::LoadConfig() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::map<int, CListCfg*>* lists = cfg ? cfg->GetListCfgMap() : nullptr;
    if (!lists || lists->empty()) return;
    for (const auto& entry : *lists) {
        CListCfg* rec = entry.second;
        if (!rec) continue;
        const int group = entry.first == kQuoteList ? 0 : 1;
        m_openFonts[group] = FontFromCfg(rec->Font);
        m_fonts[group] = m_openFonts[group];
        SetFontLabel(group);
        // Group 1 starts at slot 7, so its title background, c = 5, lands in slot 12.
        for (int c = 0; c < 6; ++c) m_open[group * 7 + c] = ColourFromCfg(rec->*kRecordColours[c]);
        if (group == 0) {
            for (ListColumnCfg* col : rec->AllowedColumns())
                if (col && col->id == 0) {
                    m_open[6] = ColourFromCfg(col->TextColor);
                    break;
                }
        } else {
            // One record speaks for all the other tables, so the walk ends at the first of them.
            // The map runs in ascending key order, so the quote record is read only if its key
            // sorts before theirs.
            break;
        }
    }
}

// Writes the current state into every list record, not just those LoadConfig read. Invalid fonts
// and colours are skipped, which leaves the record's own value standing.
void CFontAndColorSetPanel::ApplyListCfg() {
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::map<int, CListCfg*>* lists = cfg ? cfg->GetListCfgMap() : nullptr;
    if (!lists) return;
    for (const auto& entry : *lists) {
        CListCfg* rec = entry.second;
        if (!rec) continue;
        const int group = entry.first == kQuoteList ? 0 : 1;
        const wxFont& font = m_fonts[group];
        if (font.IsOk()) {
            rec->TextSize = font.GetPointSize();
            FontToCfg(font, rec->Font);
        }
        const int base = group * 7;
        for (int c = 0; c < 6; ++c)
            if (m_work[base + c].IsOk()) rec->*kRecordColours[c] = ColourToCfg(m_work[base + c]);
        for (ListColumnCfg* col : rec->AllowedColumns()) {
            if (!col) continue;
            // In the quote table column 0 has its own colour from slot 6, while the other columns
            // follow the text colour in slot 0.
            const wxColour& colour = group == 0 ? (col->id == 0 ? m_work[6] : m_work[0]) : m_work[11];
            if (colour.IsOk()) col->TextColor = ColourToCfg(colour);
        }
    }
}

// Climbs from the page to the dialog and on to the dialog's parent; without that window nothing is
// posted.
void CFontAndColorSetPanel::Announce(int value) {
    wxWindow* dialog = GetParent();
    wxWindow* main = dialog ? dialog->GetParent() : nullptr;
    if (!main) return;
    wxCommandEvent changed(wxEVT_COLOR_PLAN_CHANGED, 0);
    changed.SetInt(value);
    main->GetEventHandler()->AddPendingEvent(changed);
}

void CFontAndColorSetPanel::RefreshControls() {
    for (int g = 0; g < 2; ++g) SetFontLabel(g);
    for (int i = 0; i < 13; ++i)
        if (m_work[i].IsOk()) m_pickers[i]->SetColour(m_work[i]);
}

void CFontAndColorSetPanel::OnQuoteFontButton(wxCommandEvent&) { OnFontButton(0); }
void CFontAndColorSetPanel::OnOtherFontButton(wxCommandEvent&) { OnFontButton(1); }

void CFontAndColorSetPanel::OnFontButton(int group) {
    wxFont chosen;
    bool ok;
    if (Chooser()) {
        ok = Chooser()(this, m_fonts[group], chosen);
    } else {
        wxFontData data;
        data.SetInitialFont(m_fonts[group]);
        // Turns off the font dialog's effects section, which includes a text colour; colours are
        // chosen with the pickers here.
        data.EnableEffects(false);
        wxFontDialog dlg(this, data);
        ok = dlg.ShowModal() == wxID_OK;
        if (ok) chosen = dlg.GetFontData().GetChosenFont();
    }
    if (!ok || !chosen.IsOk() || chosen == m_fonts[group]) return;
    // A description the record cannot hold whole would become another font: refused.
    char check[32];
    // A trial write into a scratch buffer, made before m_fonts or any record changes, so a refusal
    // leaves everything as it was.
    if (!FontToCfg(chosen, check)) {
        ShowModalBoxByKey("FONT_DESCRIPTION_TOO_LONG", "OIP_ERROR", wxOK | wxICON_WARNING);
        return;
    }
    m_fonts[group] = chosen;
    SetFontLabel(group);
    ApplyListCfg();
    Announce(group == 0 ? 3 : 20);
}

void CFontAndColorSetPanel::OnColourChanged(wxColourPickerEvent& event) {
    const int id = event.GetId();
    // Ids 3 to 15 map to slots 0 to 12. Id 9 is slot 6, the last of the quote table, and announces
    // 3; id 10 is slot 7 and announces 20.
    if (id < 3 || id > 15) return;
    const wxColour colour = event.GetColour();
    if (m_work[id - 3].IsOk() && colour == m_work[id - 3]) return;
    m_work[id - 3] = colour;
    ApplyListCfg();
    Announce(id <= 9 ? 3 : 20);
}

void CFontAndColorSetPanel::OnPlanSelected(wxCommandEvent&) {
    const wxString chosen = m_plans->GetValue();
    if (chosen == m_currentPlan) return;
    // The loop tests the first four names, so a text matching none of them is taken as the fifth,
    // plan 4.
    int plan = 4;
    for (int i = 0; i < 4; ++i)
        if (chosen == m_plans->GetString(i)) {
            plan = i;
            break;
        }
    // Plan 0 brings back the fonts and colours the page opened with.
    if (plan == 0) {
        for (int g = 0; g < 2; ++g) m_fonts[g] = m_openFonts[g];
        for (int i = 0; i < 13; ++i) m_work[i] = m_open[i];
    } else {
        const ColourPlan& p = kPlans[plan - 1];
        m_fonts[0] = PlanFont(p.quoteFontSize);
        // Plan 1 sizes the other tables' font separately; plans 2 to 4 use the quote font for both
        // groups.
        m_fonts[1] = plan == 1 ? PlanFont(p.otherFontSize) : m_fonts[0];
        for (int i = 0; i < 13; ++i) m_work[i] = wxColour(p.rgb[i][0], p.rgb[i][1], p.rgb[i][2]);
    }
    ApplyListCfg();
    Announce(20);
    // The steps above changed only the stored state, so the labels and pickers must be brought
    // into line with it.
    RefreshControls();
    m_currentPlan = chosen;
}

// Compares slot by slot and returns early when no colour differs, so an unedited page neither
// rewrites the records nor posts an event.
void CFontAndColorSetPanel::RestoreColors() {
    bool any = false;
    for (int i = 0; i < 13; ++i)
        if (m_work[i] != m_open[i]) {
            m_work[i] = m_open[i];
            any = true;
        }
    if (!any) return;
    ApplyListCfg();
    Announce(20);
}
