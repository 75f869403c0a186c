// The contract picker: its product table, sizes and lines as plain functions, and the popup
// under page 52's contract box (buttons, a product's contracts, a pick into the box).
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/config/ShareDataStore.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/ContractPicker.h"
#include "terminal/settings/SelfGroupSetPanel.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using settingstest::Fixture;

namespace {

std::string Lines(int n, char flag) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "p" + std::to_string(i) + ",c" + std::to_string(i) + ",k," + flag + "\r\n";
    return text;
}

// Two exchanges; a, ag and m products, an option of m, an id without a listed product.
const PickerExchangeGroups kGroups = {
    {"DCE", {{"a2509", ""}, {"m2509", ""}, {"m2509-C-3000", ""}, {"ma2601", ""}}},
    {"SHFE", {{"ag2512", ""}, {"AG2601", ""}, {"zz2601", ""}}},
};
// Short names as GBK bytes are not needed here: ASCII names keep the lines readable.
const std::string kProducts = "soy,a,dd,1\r\nmeal,m|M,dp,1\r\nsilver,ag,by,1\r\nmeal option,m,dpo,2\r\n";

} // namespace

TEST(ContractPicker, ProductTable) {
    struct Case {
        const char* name;
        std::string text;
        bool useComb;
        int count;
    } cases[] = {
        {"1001 keepable lines give 1000 entries", Lines(1001, '1'), false, 1000},
        {"flags other than 1 kept only with combinations", Lines(5, '2') + Lines(2, '1'), false, 2},
        {"... and all with them on", Lines(5, '2') + Lines(2, '1'), true, 7},
        {"a line without codes is dropped", "name,,k,1\r\nx,y,k,1\r\n", false, 1},
        {"no line ends: the one line", "soy,a,dd,1", false, 1},
        {"forty codes on one line: 32 taken", "many," + std::string("a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x|y|z|A|B|C|D|E|F|G|H|I|J|K|L|M|N") + ",k,1\r\n", false, 1},
        {"empty text", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickerProducts products;
        LoadPickerProducts(c.text, c.useComb, products);
        EXPECT_EQ(c.count, products.count);
        if (products.count > 0) {
            EXPECT_LE(products.entries[0].count, 32);
        }
    }
    PickerProducts one;
    LoadPickerProducts("x,y,k,2\r\nsoy,a,dd,1\r\n", false, one);
    EXPECT_STREQ("soy", one.entries[0].name);
}

TEST(ContractPicker, Sizes) {
    struct Case {
        int entries, platformType, w, h, listW, listH;
    } cases[] = {
        {7, 1, 3 * 52 + 1, 61, 3 * 52 - 2, 58},
        {7, 2, 3 * 72 + 1, 61, 3 * 72 - 2, 58},
        {3, 1, 157, 21, 154, 18},
        // Nothing kept: a one-row strip, never a negative list height.
        {0, 1, 157, 21, 154, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const PickerSizes s = PickerSizesFor(c.entries, c.platformType);
        EXPECT_EQ(wxSize(c.w, c.h), s.window);
        EXPECT_EQ(wxSize(c.listW, c.listH), s.list);
    }
}

TEST(ContractPicker, Lines) {
    PickerProducts products;
    LoadPickerProducts(kProducts, false, products);
    ASSERT_EQ(3, products.count);
    const auto names = GroupInstrumentsByProduct(kGroups, products);
    EXPECT_EQ("soy", names.at("a2509"));
    EXPECT_EQ("silver", names.at("AG2601"));
    EXPECT_EQ("meal", names.at("m2509-C-3000"));
    EXPECT_EQ(0u, names.count("ma2601"));
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string typed;
        V lines;
    } cases[] = {
        {"prefix in any case, sorted", "AG", V{"AG2601  (silver)", "ag2512  (silver)"}},
        {"an id without a product gets empty brackets", "z", V{"zz2601  ()"}},
        {"prefix and abbreviation: m ids, then a's contracts by dd (digit after the code)", "m",
         V{"m2509  (meal)", "m2509-C-3000  (meal)", "ma2601  ()"}},
        {"abbreviation dp: only ids with a digit after the code m", "dp", V{"m2509  (meal)", "m2509-C-3000  (meal)"}},
        {"abbreviation case counts", "DP", V{}},
        {"one line per contract when both match", "a", V{"AG2601  (silver)", "a2509  (soy)", "ag2512  (silver)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lines, PickerMatchLines(c.typed, kGroups, products, names));
    }
    // Button a lists a-contracts, not ag-contracts; button m (codes m and M) lists m's twice.
    EXPECT_EQ(V{"a2509  (soy)"}, PickerProductLines(0, kGroups, products));
    EXPECT_EQ((V{"m2509  (meal)", "m2509-C-3000  (meal)", "m2509  (meal)", "m2509-C-3000  (meal)"}),
              PickerProductLines(1, kGroups, products));
    EXPECT_TRUE(PickerProductLines(7, kGroups, products).empty());
    EXPECT_EQ("rb2510", PickedContractOf("rb2510  (rebar)"));
    EXPECT_EQ("", PickedContractOf(""));
}

TEST(ContractPicker, PopupUnderTheContractBox) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    SetGroupContractSource([] {
        GroupContractSource s;
        s.present = true;
        s.exchanges = kGroups;
        s.productTree = true;
        s.productText = kProducts;
        return s;
    });
    Fixture f;
    f.Open(52);
    auto* page = dynamic_cast<CSelfGroupSetPanel*>(f.Dialog()->GetPage(52));
    ASSERT_TRUE(page);
    EXPECT_EQ(nullptr, page->Picker());
    // A click into the box opens the picker with its product buttons under the box.
    settingstest::Click(page->ContractBox());
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->Picker() && page->Picker()->IsShown(); }));
    MouseHandyInputPaneX* picker = page->Picker();
    EXPECT_EQ(PickerSizesFor(3, 1).window, picker->GetSize());
    const wxRect box = page->ContractBox()->GetScreenRect();
    EXPECT_EQ(wxPoint(box.GetLeft(), box.GetBottom() + 1), picker->GetScreenPosition());
    ASSERT_TRUE(picker->Button(2));
    EXPECT_TRUE(picker->Button(2)->IsShown());
    EXPECT_FALSE(picker->List()->IsShown());
    wxtest::Settle(picker);
    wxtest::SaveScreenshot(picker, "SettingsPage_PickerButtons");
    // The meal button lists its contracts; choosing one closes the picker and fills the box.
    settingstest::Click(picker->Button(1));
    ASSERT_TRUE(wxtest::WaitFor([&] { return picker->List()->IsShown(); }));
    EXPECT_EQ(4, picker->List()->GetItemCount());
    EXPECT_FALSE(picker->Button(1)->IsShown());
    wxtest::Settle(picker);
    wxtest::SaveScreenshot(picker, "SettingsPage_PickerList");
    wxRect item;
    // One row of buttons: the list shows one line at a time.
    ASSERT_TRUE(picker->List()->GetItemRect(0, item));
    settingstest::ClickAt(picker->List(), item.GetPosition() + wxPoint(10, item.height / 2));
    ASSERT_TRUE(wxtest::WaitFor([&] { return page->ContractBox()->GetValue() == "m2509"; }));
    EXPECT_FALSE(picker->IsShown());
    EXPECT_FALSE(picker->MatchFlag());
    // Typing while the picker is hidden opens the match list with the focus kept in the box.
    page->ContractBox()->SetFocus();
    page->ContractBox()->SetValue(wxEmptyString);
    EXPECT_FALSE(picker->IsShown());
    wxUIActionSimulator sim;
    sim.Char('m');
    ASSERT_TRUE(wxtest::WaitFor([&] { return picker->IsShown() && picker->List()->IsShown(); }));
    EXPECT_EQ(3, picker->List()->GetItemCount());
    EXPECT_EQ("m", page->ContractBox()->GetValue());
    // A click elsewhere dismisses it and clears the match flag.
    settingstest::Click(page->Contents());
    ASSERT_TRUE(wxtest::WaitFor([&] { return !picker->IsShown(); }));
    EXPECT_FALSE(picker->MatchFlag());
    SetGroupContractSource(nullptr);
}

TEST(ContractPicker, NoProductsNoPicker) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    SetGroupContractSource([] {
        GroupContractSource s;
        s.present = true;
        s.exchanges = kGroups;
        return s;
    });
    Fixture f;
    f.Open(52);
    auto* page = dynamic_cast<CSelfGroupSetPanel*>(f.Dialog()->GetPage(52));
    ASSERT_TRUE(page);
    settingstest::Click(page->ContractBox());
    int rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 20; });
    EXPECT_EQ(nullptr, page->Picker());
    SetGroupContractSource(nullptr);
}
