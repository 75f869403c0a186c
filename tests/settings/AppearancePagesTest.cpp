// The font-and-colour page and the table pages: colours and fonts into the list records at
// once with the announcement for the main window, plans, Cancel; the columns' order and shown
// flags on OK.
#include <cstring>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/button.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/FontAndColorSetPanel.h"
#include "terminal/settings/PageTree.h"
#include "terminal/settings/TableSetPanel.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using settingstest::Click;
using settingstest::Fixture;

namespace {

// Uses find, so an unknown list id gives null instead of adding an empty entry. The result is the
// pointer held in the map, not a copy, which lets the tests see what a page has written.
CListCfg* Record(int listId) {
    auto* lists = CfgMgr::GetInstance()->GetListCfgMap();
    const auto it = lists->find(listId);
    return it == lists->end() ? nullptr : it->second;
}

// Packs red into the lowest byte: Rgb(1, 2, 3) is 0x030201. The top byte stays zero as long as
// each part is within 0 to 255.
int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Lets posted events arrive.
void Pump() {
    // The condition only counts and turns true on its eleventh check, so the wait does not depend
    // on a result. That suits the checks that nothing was announced as well.
    int rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 10; });
}

// Setting the colour from code sends no event in wxWidgets, so the handler is called directly with
// an event built here, after the picker already shows the new colour.
void ChangeColour(CFontAndColorSetPanel* page, int id, const wxColour& colour) {
    page->Picker(id)->SetColour(colour);
    wxColourPickerEvent event(page->Picker(id), id, colour);
    page->OnColourChanged(event);
    Pump();
}

} // namespace

TEST(AppearanceHelpers, ColoursAndFonts) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    // Any top byte: the same colour.
    EXPECT_EQ(*wxWHITE, ColourFromCfg(0x2FFFFFF));
    EXPECT_EQ(*wxWHITE, ColourFromCfg(0x0FFFFFF));
    // 0x7F in the top byte must have no effect on the colour that comes out.
    EXPECT_EQ(wxColour(1, 2, 3), ColourFromCfg(Rgb(1, 2, 3) | 0x7F000000));
    for (const wxColour& c : {wxColour(12, 34, 56), wxColour(255, 0, 128), wxColour(0, 0, 0)})
        EXPECT_EQ(c, ColourFromCfg(ColourToCfg(c)));
    EXPECT_EQ(0, ColourToCfg(*wxBLACK) & 0xFF000000);
    // A face with a blank round-trips; a description too long for the record is refused.
    char text[32] = "unchanged";
    // The description ends with the point size; everything before it, blanks included, is the face
    // name.
    const wxFont cjk = FontFromCfg("Noto Sans CJK SC 9");
    ASSERT_TRUE(FontToCfg(cjk, text));
    EXPECT_EQ("Noto Sans CJK SC", FontFromCfg(text).GetFaceName());
    EXPECT_EQ(9, FontFromCfg(text).GetPointSize());
    wxFont wide = cjk;
    wide.SetStyle(wxFONTSTYLE_ITALIC);
    wide.SetWeight(wxFONTWEIGHT_BOLD);
    wide.SetFaceName("Noto Sans Mono CJK SC");
    // Known content, to show that a refused font leaves the buffer alone. The buffer takes 31
    // characters and the terminator; the new face name alone needs 21, and the words for weight,
    // style and size no longer fit.
    std::strcpy(text, "kept");
    EXPECT_FALSE(FontToCfg(wide, text)) << wide.GetNativeFontInfoUserDesc();
    EXPECT_STREQ("kept", text);
    // An unknown face: the default font of that size.
    const wxFont unknown = FontFromCfg("No Such Face At All 13");
    // A missing face must not be reported back under its own name, while the size asked for, 13,
    // survives.
    EXPECT_NE("No Such Face At All", unknown.GetFaceName());
    EXPECT_EQ(13, unknown.GetPointSize());
}

namespace {

// Item 0 is the current plan and items 1 to 4 are the fixed plans. As with the pickers, selecting
// from code sends no event, so the handler gets one made by hand.
void ChoosePlan(CFontAndColorSetPanel* page, int item) {
    page->Plans()->SetSelection(item);
    wxCommandEvent event(wxEVT_COMBOBOX, 2);
    event.SetInt(item);
    page->OnPlanSelected(event);
    Pump();
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. Callers must
// therefore check the pointer themselves before using the page.
CFontAndColorSetPanel* OpenFontPage(Fixture& f) {
    f.Open(57);
    auto* page = dynamic_cast<CFontAndColorSetPanel*>(f.Dialog()->GetPage(57));
    EXPECT_TRUE(page);
    return page;
}

} // namespace

TEST(FontColourPage, PlansWriteEveryRecordAndAnnounce) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    for (int plan = 1; plan <= 4; ++plan) {
        SCOPED_TRACE(plan);
        // A fixture for each plan, so that planEvents holds the announcement of this plan alone.
        Fixture f;
        CFontAndColorSetPanel* page = OpenFontPage(f);
        ASSERT_TRUE(page);
        ChoosePlan(page, plan);
        // A whole plan is announced once with 20, however many records it writes.
        EXPECT_EQ(std::vector<int>{20}, f.planEvents);
        const ColourPlan& p = ColourPlanOf(plan);
        // Colour ids start at 3 and the rows of the plan at 0, so id 9 reads row 6 and id 15 reads
        // row 12.
        auto rgb = [&](int id) { return Rgb(p.rgb[id - 3][0], p.rgb[id - 3][1], p.rgb[id - 3][2]); };
        CListCfg* quote = Record(8100);
        ASSERT_TRUE(quote);
        EXPECT_EQ(rgb(3), quote->TextColor);
        EXPECT_EQ(rgb(4), quote->BgColor);
        EXPECT_EQ(rgb(5), quote->OddLineBgColor);
        EXPECT_EQ(rgb(6), quote->EvenLineBgColor);
        EXPECT_EQ(rgb(7), quote->HeadColor);
        EXPECT_EQ(rgb(8), quote->HeadBgColor);
        EXPECT_EQ(p.quoteFontSize, quote->TextSize);
        // In the quotation list the column with id 0 has a colour of its own, 9; the others follow
        // the text colour, 3.
        for (ListColumnCfg* col : quote->AllowedColumns()) EXPECT_EQ(col->id == 0 ? rgb(9) : rgb(3), col->TextColor);
        // Every other list: one look, columns in the title-text colour.
        for (const auto& entry : *CfgMgr::GetInstance()->GetListCfgMap()) {
            // The quotation list was checked above against colours 3 to 8; the rest share 10 to
            // 15.
            if (entry.first == 8100) continue;
            CListCfg* rec = entry.second;
            EXPECT_EQ(rgb(10), rec->TextColor) << entry.first;
            EXPECT_EQ(rgb(11), rec->BgColor) << entry.first;
            EXPECT_EQ(rgb(12), rec->OddLineBgColor) << entry.first;
            EXPECT_EQ(rgb(13), rec->EvenLineBgColor) << entry.first;
            EXPECT_EQ(rgb(14), rec->HeadColor) << entry.first;
            EXPECT_EQ(rgb(15), rec->HeadBgColor) << entry.first;
            EXPECT_EQ(p.otherFontSize, rec->TextSize) << entry.first;
            for (ListColumnCfg* col : rec->AllowedColumns()) EXPECT_EQ(rgb(14), col->TextColor);
        }
        EXPECT_EQ(wxColour(p.rgb[0][0], p.rgb[0][1], p.rgb[0][2]), page->Picker(3)->GetColour());
        // The same plan again: nothing.
        f.planEvents.clear();
        ChoosePlan(page, plan);
        EXPECT_TRUE(f.planEvents.empty());
        if (plan == 2) {
            wxtest::Settle(page);
            wxtest::SaveScreenshot(page, "SettingsPage_FontAndColour");
        }
    }
    // "CURRENT_PLAN" after another plan brings the page-open values back.
    Fixture f;
    // Taken before the page opens, as this is the value that item 0 has to bring back.
    const int32_t openBg = Record(8100)->BgColor;
    CFontAndColorSetPanel* page = OpenFontPage(f);
    ASSERT_TRUE(page);
    ChoosePlan(page, 4);
    ChoosePlan(page, 0);
    // Colours are written with a clear top byte, but the opening value may have one set, so it is
    // masked: 0x2FFFFFF would come back as 0xFFFFFF.
    EXPECT_EQ(openBg & 0xFFFFFF, Record(8100)->BgColor);
    // Going back is a change too: one 20 for plan 4 and one for the return.
    EXPECT_EQ((std::vector<int>{20, 20}), f.planEvents);
}

TEST(FontColourPage, ColoursFontsAndCancel) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    CFontAndColorSetPanel* page = OpenFontPage(f);
    ASSERT_TRUE(page);
    // A copy of the text, since the record itself may be written later. List 8102 stands for the
    // lists other than the quotation list.
    const std::string otherFont = Record(8102)->Font;
    // Colour 9 alone: 3; colour 12: 20; the same colour again: nothing.
    ChangeColour(page, 9, wxColour(1, 2, 3));
    ChangeColour(page, 12, wxColour(4, 5, 6));
    ChangeColour(page, 12, wxColour(4, 5, 6));
    EXPECT_EQ((std::vector<int>{3, 20}), f.planEvents);
    EXPECT_EQ(Rgb(4, 5, 6), Record(8102)->OddLineBgColor);
    // The quotation font through its button: only list 8100 takes it.
    wxFont chosen = FontFromCfg("Noto Sans CJK SC 15");
    bool cancelChooser = false;
    // Stands in for the font dialog: it hands out the chosen font, and its result tells whether
    // the user accepted. It captures by reference, so changing chosen or cancelChooser below
    // alters what the next click gets.
    SetFontChooser([&](wxWindow*, const wxFont&, wxFont& out) {
        out = chosen;
        return !cancelChooser;
    });
    f.planEvents.clear();
    Click(page->FontButton(0));
    Pump();
    // The quotation font concerns list 8100 alone and is announced with 3, not 20.
    EXPECT_EQ(std::vector<int>{3}, f.planEvents);
    EXPECT_EQ(15, Record(8100)->TextSize);
    EXPECT_EQ("Noto Sans CJK SC 15", std::string(Record(8100)->Font));
    EXPECT_EQ(otherFont, std::string(Record(8102)->Font));
    EXPECT_TRUE(page->FontButton(0)->GetLabel().Contains("(15)")) << page->FontButton(0)->GetLabel();
    // A font whose description does not fit the record: refused with a message.
    chosen.SetStyle(wxFONTSTYLE_ITALIC);
    chosen.SetWeight(wxFONTWEIGHT_BOLD);
    chosen.SetFaceName("Noto Sans Mono CJK SC");
    f.planEvents.clear();
    // Counted beforehand, so that exactly one new message is required whatever was shown earlier.
    const size_t messages = f.Messages().size();
    Click(page->FontButton(1));
    Pump();
    EXPECT_EQ(messages + 1, f.Messages().size());
    EXPECT_TRUE(f.planEvents.empty());
    EXPECT_EQ(otherFont, std::string(Record(8102)->Font));
    // A cancelled font dialog: nothing.
    cancelChooser = true;
    Click(page->FontButton(1));
    Pump();
    EXPECT_TRUE(f.planEvents.empty());
    // The chooser refers to locals of this test and must be removed before they go out of scope.
    SetFontChooser(nullptr);
    // Cancel: the colours go back, the chosen font stays, 20 is announced.
    f.ClickCancel();
    Pump();
    // planEvents was empty until here, so this 20 comes from Cancel alone.
    EXPECT_EQ(std::vector<int>{20}, f.planEvents);
    EXPECT_NE(Rgb(4, 5, 6), Record(8102)->OddLineBgColor);
    EXPECT_EQ(15, Record(8100)->TextSize);
    EXPECT_TRUE(f.Announced().empty()) << "the page reports no change code";
}

// Cancel announces only when it has something to put back; with no colour changed there is no 20,
// unlike in the test above.
TEST(FontColourPage, CancelWithoutChangeAnnouncesNothing) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    ASSERT_TRUE(OpenFontPage(f));
    f.ClickCancel();
    Pump();
    EXPECT_TRUE(f.planEvents.empty());
}

TEST(TablePage, ModulesAndCodes) {
    struct Row {
        // Each row ties a settings page to the list it sets up and the code it announces. Page 82,
        // for instance, belongs to list 8114 and code 15, which the next test sees after OK.
        int page, module, code;
    } rows[] = {{76, 8100, 3},  {77, 8102, 4},  {78, 8103, 5},  {79, 8104, 6},  {80, 8105, 7},  {90, 8109, 8},
                {81, 8106, 17}, {82, 8114, 15}, {83, 8113, 16}, {84, 8124, 12}, {85, 8110, 14}, {86, 8119, 10},
                {87, 8120, 11}, {88, 8121, 9},  {91, 8133, 25}, {92, 8134, 26}};
    for (const Row& r : rows) {
        const SettingsPageEntry* e = FindSettingsPage(r.page);
        // Stops the test on a missing page, because the entry is dereferenced next.
        ASSERT_TRUE(e) << r.page;
        EXPECT_EQ(r.module, e->module) << r.page;
        EXPECT_EQ(r.code, e->code) << r.page;
    }
}

TEST(TablePage, MoveHideAndSave) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    std::vector<ListColumnCfg*>* columns = CfgMgr::GetInstance()->GetListColumns(8114);
    ASSERT_TRUE(columns);
    // Three columns are followed by id and a further one is needed, so that the last row is none
    // of them.
    ASSERT_GE(columns->size(), 4u);
    (*columns)[2]->Visibility = 2;
    // Ids are kept rather than positions, because the order is what the page changes.
    const int32_t first = (*columns)[0]->id, second = (*columns)[1]->id, third = (*columns)[2]->id;
    f.Open(82);
    auto* page = dynamic_cast<CTableSetPanel*>(f.Dialog()->GetPage(82));
    ASSERT_TRUE(page);
    wxExtListCtrl* list = page->ColumnList();
    ASSERT_EQ(static_cast<long>(columns->size()), list->GetItemCount());
    EXPECT_FALSE(list->IsItemChecked(2)) << "Visibility 2 shows unchecked";
    wxtest::Settle(page);
    wxtest::SaveScreenshot(page, "SettingsPage_Table");
    // Arrows without a highlighted row, up at row 0, down at the last row: nothing moves.
    wxWindow* up = page->FindWindow(1);
    wxWindow* down = page->FindWindow(2);
    Click(up);
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(up);
    // The item data of a row is its column id, which is how the order in the list can be read.
    EXPECT_EQ(first, list->GetItemData(0));
    // The highlight is taken off before another row gets it, so that the arrow acts on one known
    // row.
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    const long last = list->GetItemCount() - 1;
    const long lastId = list->GetItemData(last);
    list->SetItemState(last, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(down);
    EXPECT_EQ(lastId, list->GetItemData(last));
    list->SetItemState(last, 0, wxLIST_STATE_SELECTED);
    // Hide the first column (its check-box cell clicked) and move the second up.
    wxRect cell;
    ASSERT_TRUE(list->GetItemRect(0, cell));
    settingstest::ClickAt(list->GetMainWindow(), wxPoint(100 + 50, cell.y + cell.height / 2));
    // The click is handled through the event loop, so the check mark is awaited rather than read
    // at once.
    ASSERT_TRUE(wxtest::WaitFor([&] { return !list->IsItemChecked(0); }));
    // The click may have highlighted row 0 as well; only row 1 may be highlighted when the up
    // arrow is pressed.
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(up);
    EXPECT_EQ(second, list->GetItemData(0));
    f.ClickOk();
    EXPECT_EQ(std::vector<std::string>{"15"}, f.Announced());
    // Fetched again, so that the checks do not rest on the pointer taken before the page saved.
    columns = CfgMgr::GetInstance()->GetListColumns(8114);
    EXPECT_EQ(second, (*columns)[0]->id);
    EXPECT_EQ(first, (*columns)[1]->id);
    // The hidden flag travels with the column: it was cleared in row 0 and is found at index 1
    // after the move.
    EXPECT_EQ(0, (*columns)[1]->Visibility);
    EXPECT_EQ(third, (*columns)[2]->id);
    EXPECT_EQ(0, (*columns)[2]->Visibility) << "2 saved as 0";
    // Unchanged: false.
    f.Open(82);
    auto* again = dynamic_cast<CTableSetPanel*>(f.Dialog()->GetPage(82));
    ASSERT_TRUE(again);
    // The reopened page matches what was saved, including the third column's 2 that became 0, so
    // there is nothing to write.
    EXPECT_FALSE(again->SaveConfig());
}
