// Tapdeal's small dialogs in process: the click-order settings, the quantity pop-up, the colour
// button and the instrument picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "tapdeal/InstrumentPicker.h"
#include "tapdeal/OrderSettingDlg.h"
#include "tapdeal/TapdealBoxes.h"
#include "tapdeal/TapdealState.h"
#include "tests/widgets/WxTestSupport.h"

using namespace tapdeal;

namespace {

// Runs tapdeal's small dialogs on a real display inside the test process. Each test builds its
// dialog on a shared host frame, calls OnInitDialog itself, and then acts either through the
// dialog's members or with simulated mouse input, waiting for the event loop where input has to
// arrive. Message boxes are replaced by a hook that stores their text and answers OK, so a box
// never blocks a test and its wording can be compared. State() is reset before each test, since
// the picker takes its products and instruments from it.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wxtest::HaveDisplay());
        ResetStateForTest();
        SetBoxHookForTest([this](const wxString& text, const wxString&, long) {
            boxes.push_back(text.utf8_str().data());
            return wxID_OK;
        });
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(20, 20), wxSize(400, 300));
        frame->Show();
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is.
        SetBoxHookForTest(nullptr);
        frame->Destroy();
        // Destroy only schedules the deletion of a top-level window. The condition never holds, so
        // the wait lasts its full time and lets the event loop finish the job.
        wxtest::WaitFor([] { return false; }, 30);
    }
    std::vector<std::string> boxes;
    wxFrame* frame = nullptr;
};

const char* const kDuplicate = "自动/开仓/平仓快捷键设置有重复，解决后再提交。";
const char* const kMarket = "不是所有交易所都支持市价单，请确认您要交易的合约是否支持市价单。";

} // namespace

TEST_F(DialogsTest, OrderSettingsRefuseDuplicateKeysAndWarnOfMarketOrders) {
    // The keys and the price are positions in the combo boxes, and offset is the text typed into
    // the edit. stored tells whether OnConfirm must accept the input.
    struct Case {
        int autoKey, openKey, closeKey, price;
        const char* offset;
        bool stored;
        std::vector<std::string> boxes;
    };
    // Auto equal to open and auto equal to close are both refused. A market price, position 0,
    // only warns and is still stored. The offsets test the edge of the range: -10000 passes, 10001
    // does not, and text that is no number gets the same box.
    const Case cases[] = {
        {2, 1, 0, 1, "3", true, {}},
        {0, 0, 1, 1, "0", false, {kDuplicate}},
        {3, 1, 3, 1, "0", false, {kDuplicate}},
        {0, 2, 1, 0, "-10000", true, {kMarket}},
        {0, 2, 1, 2, "10001", false, {"请输入一个介于 -10000 和 10000 之间的整数。"}},
        {0, 2, 1, 2, "x", false, {"请输入一个介于 -10000 和 10000 之间的整数。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoKey << c.openKey << c.closeKey << " " << c.offset);
        boxes.clear();
        CDlgOrderSetting dlg(frame);
        // Set before OnInitDialog, which copies it into the edit; the "5" expected below comes
        // from here.
        dlg.m_nOffset = 5;
        dlg.OnInitDialog();
        EXPECT_EQ(4u, dlg.m_comboAuto->GetCount());
        EXPECT_EQ("Ctrl", dlg.m_comboOpen->GetString(2));
        EXPECT_EQ(2, dlg.m_comboOpen->GetSelection());
        EXPECT_EQ(1, dlg.m_comboClose->GetSelection());
        EXPECT_EQ("5", dlg.m_editOffset->GetValue());
        dlg.m_comboAuto->SetSelection(c.autoKey);
        dlg.m_comboOpen->SetSelection(c.openKey);
        dlg.m_comboClose->SetSelection(c.closeKey);
        dlg.m_comboPrice->SetSelection(c.price);
        // ChangeValue sets the text without sending a text event, so OnConfirm alone judges the
        // input.
        dlg.m_editOffset->ChangeValue(c.offset);
        EXPECT_EQ(c.stored, dlg.OnConfirm());
        EXPECT_EQ(c.boxes, boxes);
        if (c.stored) {
            EXPECT_EQ(c.autoKey, dlg.m_result.autoKey);
            EXPECT_EQ(c.closeKey, dlg.m_result.closeKey);
            EXPECT_EQ(c.price, dlg.m_result.priceType);
            // Converted only for accepted rows; std::stoi would throw on the "x" of the last one.
            EXPECT_EQ(std::stoi(c.offset), dlg.m_result.offset);
        } else {
            // A refused input leaves the result at its default. The two rows with price 2 prove
            // it, since the duplicate-key rows choose 1 anyway.
            EXPECT_EQ(1, dlg.m_result.priceType);
        }
    }
    CDlgOrderSetting shown(frame);
    shown.OnInitDialog();
    shown.Show();
    wxtest::Settle(&shown);
    wxtest::SaveScreenshot(&shown, "TapdealDialogs_OrderSettings");
}

TEST_F(DialogsTest, QuantityPopUpFillsRowsOfThreeAndTheTargetEdit) {
    // The frame owns the edit as its child and deletes it, so the test must not. The same holds
    // for the other controls made with new on this frame.
    auto* edit = new wxTextCtrl(frame, wxID_ANY, "7", wxPoint(10, 10), wxSize(80, -1));
    CQtyListDialog pop(frame);
    pop.OnInitDialog();
    // Three columns of 36 and three rows of 32 pixels, plus 2 each way: 110 by 98.
    EXPECT_EQ(wxSize(110, 98), pop.GetSize());
    const int32_t q[9] = {1, 2, 3, 5, 8, 10, 15, 20, 100};
    pop.SetQuantities(q);
    const char* labels[9] = {"1", "2", "3", "5", "8", "10", "15", "20", "100"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(labels[i], pop.m_buttons[i]->GetLabel());
        // Filled row by row: button 5 is in column 2 of row 1, at (72, 32).
        EXPECT_EQ(wxPoint(36 * (i % 3), 32 * (i / 3)), pop.m_buttons[i]->GetPosition()) << i;
    }
    pop.Move(frame->ClientToScreen(wxPoint(10, 40)));
    pop.m_pTargetEdit = edit;
    pop.Show();
    wxtest::Settle(&pop);
    wxtest::SaveScreenshot(&pop, "TapdealDialogs_QuantityPopUp");
    // A click on "15": the edit holds 15 alone and the pop-up hides, forgetting the edit.
    wxUIActionSimulator sim;
    // Button 6 carries "15"; the added (18, 16) aims at the middle of its 36 by 32 cell.
    sim.MouseMove(pop.m_buttons[6]->GetScreenRect().GetPosition() + wxPoint(18, 16));
    sim.MouseClick();
    ASSERT_TRUE(wxtest::WaitFor([&] { return !pop.IsShown(); }));
    EXPECT_EQ("15", edit->GetValue());
    EXPECT_EQ(nullptr, pop.m_pTargetEdit);
    // Without a target edit a button only hides the pop-up.
    pop.Show();
    // The first button is labelled "1", so the edit still holding "15" shows that a forgotten
    // target is not written to.
    pop.OnQtyButton(pop.m_buttons[0]);
    EXPECT_FALSE(pop.IsShown());
    EXPECT_EQ("15", edit->GetValue());
}

TEST_F(DialogsTest, ColourButtonPressedAndDraggedOutDoesNotClick) {
    auto* button = new CColorButton(frame, 1, wxString::FromUTF8("确定"), wxPoint(40, 40), wxSize(90, 30));
    button->SetColors(0xFFFFFF, 0x823E07);
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    wxtest::Settle(frame);
    const wxRect r = button->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.GetPosition() + wxPoint(45, 15));
    sim.MouseDown();
    ASSERT_TRUE(wxtest::WaitFor([&] { return button->Pressed(); }));
    wxtest::Settle(frame);
    wxtest::SaveScreenshot(frame, "TapdealDialogs_ColourButtonPressed");
    // Taken while the mouse button is still down, for comparison with the raised look further on.
    const wxImage pressed = wxtest::Grab(button);
    // This point lies well outside the 90 by 30 button. With the mouse button still held, the
    // control can notice it only by having captured the mouse.
    sim.MouseMove(r.GetPosition() + wxPoint(200, 100));
    ASSERT_TRUE(wxtest::WaitFor([&] { return !button->Pressed(); }));
    wxtest::Settle(frame);
    const wxImage raised = wxtest::Grab(button);
    // Raised again: white at the top left corner, near-black at the bottom right.
    const int mid = r.width / 2;
    EXPECT_EQ(255, raised.GetRed(mid, 0));
    EXPECT_EQ(1, raised.GetRed(mid, r.height - 1));
    EXPECT_EQ(1, pressed.GetRed(mid, 0));
    EXPECT_EQ(255, pressed.GetRed(mid, r.height - 1));
    sim.MouseUp();
    // Waits the full time, so that a click sent by mistake would be counted before the check for
    // zero.
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(0, clicks);
    // A capture kept after the release would go on taking the mouse input meant for other windows.
    EXPECT_FALSE(button->HasCapture());
    // A press and release inside clicks once.
    sim.MouseMove(r.GetPosition() + wxPoint(45, 15));
    wxtest::WaitFor([] { return false; }, 100);
    sim.MouseDown();
    ASSERT_TRUE(wxtest::WaitFor([&] { return button->Pressed(); }));
    sim.MouseUp();
    EXPECT_TRUE(wxtest::WaitFor([&] { return clicks == 1; }));
    wxtest::SaveScreenshot(frame, "TapdealDialogs_ColourButton");
}

namespace {

// The product text as the terminal sends it (GBK).
const std::string kProducts =
    "\xCD\xAD,cu,CU,1\r\n"           // 铜
    "\xD3\xF1\xC3\xD7,c,C,1\r\n"     // 玉米
    "\xC2\xC1,al,AL,1\r\n"           // 铝
    "\xD0\xBF,zn,ZN,1\r\n"           // 锌
    "\xC4\xF8,ni,NI,1\r\n"           // 镍
    "skip,xx,XX,2\r\n";

// Gives the list's texts as UTF-8, so that they compare with the literals in this source.
std::vector<std::string> Entries(CInstrumentIDListDialog& p) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < p.m_list->GetCount(); ++i) out.push_back(p.m_list->GetString(i).utf8_str().data());
    return out;
}

} // namespace

TEST_F(DialogsTest, InstrumentPickerListsProductsAndInstruments) {
    // Must be in place before OnInitDialog, which builds the product buttons from it.
    State().productText = kProducts;
    State().instrumentIds = {"cu2105", "cu2106", "c2109", "cs2105", "al2105", "rb2510"};
    CInstrumentIDListDialog picker(frame);
    picker.OnInitDialog();
    // The text has six lines, but the one of kind 2 gets no button.
    EXPECT_EQ(5, picker.m_nProducts);
    ASSERT_EQ(5u, picker.m_apButtons.size());
    // The form's hidden push button: not a product, and its press lists nothing.
    ASSERT_NE(nullptr, picker.m_hiddenButton);
    EXPECT_EQ(1021, picker.m_hiddenButton->GetId());
    EXPECT_EQ("Button4", picker.m_hiddenButton->GetLabel());
    EXPECT_FALSE(picker.m_hiddenButton->IsShown());
    EXPECT_EQ(picker.m_apButtons.end(),
              std::find(picker.m_apButtons.begin(), picker.m_apButtons.end(), picker.m_hiddenButton));
    picker.OnProductButton(picker.m_hiddenButton);
    EXPECT_EQ(0u, picker.m_list->GetCount());
    // Two rows of buttons, the fifth alone; the pop-up 20 rows of pixels each plus 2.
    EXPECT_EQ(42, picker.GetSize().y);
    // Four columns of 24 pixels plus 2 make 98.
    EXPECT_EQ(24 * 4 + 2, picker.GetSize().x);
    // Index 4 with four buttons to a row starts the second row, hence y 20 and x 0.
    EXPECT_EQ(20, picker.m_apButtons[4]->GetPosition().y);
    EXPECT_EQ(0, picker.m_apButtons[4]->GetPosition().x);
    struct Case {
        const char* typed;
        std::vector<std::string> entries;
    };
    // Typed text matches the start of an id, whether it is part of a product, a whole product or a
    // full id. For "c" the c contracts come before the cu ones, and cs2105 stays out because its
    // product is not in the product text.
    const Case cases[] = {
        {"cu", {"cu2105 (铜)", "cu2106 (铜)"}},
        {"cu21", {"cu2105 (铜)", "cu2106 (铜)"}},
        {"cu2106", {"cu2106 (铜)"}},
        {"c", {"c2109 (玉米)", "cu2105 (铜)", "cu2106 (铜)"}},
        {"zz", {}},
    };
    for (const Case& c : cases) {
        picker.FilterInstruments(c.typed, false);
        EXPECT_EQ(c.entries, Entries(picker)) << c.typed;
        // The list stays visible even for "zz", which finds nothing.
        EXPECT_TRUE(picker.m_list->IsShown());
    }
    // With no typed text and the flag set, the picker goes back from the list to the product
    // buttons.
    picker.FilterInstruments(wxString(), true);
    EXPECT_FALSE(picker.m_list->IsShown());
    EXPECT_TRUE(picker.m_apButtons[0]->IsShown());
    picker.Move(frame->ClientToScreen(wxPoint(10, 60)));
    picker.Show();
    wxtest::Settle(&picker);
    wxtest::SaveScreenshot(&picker, "TapdealDialogs_PickerProducts");

    // A product button lists its instruments with the first one selected.
    auto* edit = new wxTextCtrl(frame, wxID_ANY, "rb", wxPoint(10, 10), wxSize(100, -1));
    picker.m_pTargetEdit = edit;
    picker.OnProductButton(picker.m_apButtons[0]);
    EXPECT_EQ((std::vector<std::string>{"cu2105 (铜)", "cu2106 (铜)"}), Entries(picker));
    EXPECT_EQ(0, picker.m_list->GetSelection());
    wxtest::Settle(&picker);
    wxtest::SaveScreenshot(&picker, "TapdealDialogs_PickerList");
    // Enter without a selection changes nothing; with one it picks and hides.
    picker.m_list->SetSelection(wxNOT_FOUND);
    picker.PickSelected();
    EXPECT_EQ("rb", edit->GetValue());
    EXPECT_TRUE(picker.IsShown());
    picker.m_list->SetSelection(0);
    picker.PickSelected();
    // The edit receives the bare id, without the product name that the list shows behind it.
    EXPECT_EQ("cu2105", edit->GetValue());
    EXPECT_FALSE(picker.IsShown());
    EXPECT_EQ(nullptr, picker.m_pTargetEdit);
    // An empty product text gives no buttons and a pop-up of 2 x 2.
    State().productText = "\r\n";
    // A new picker is needed because the buttons are made once, in OnInitDialog, from the text as
    // it stands then.
    CInstrumentIDListDialog empty(frame);
    empty.OnInitDialog();
    EXPECT_EQ(0, empty.m_nProducts);
    EXPECT_EQ(wxSize(2, 2), empty.GetSize());
}
