// The move and swap dialogs' widgets: the price spinner's decimals, steps and bounds, the
// numeric field's key filter, and the splitting of the service's texts.
#include <cfloat>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "terminal/positionops/NumericControls.h"
#include "terminal/positionops/OrderRows.h"
#include "tests/widgets/WxTestSupport.h"

// One frame carries the spinners, so a display is needed. The tick fixes both the step and the
// number of decimals: 0.05 shows 3500 as "3500.00" and one step up as "3500.05".
TEST(CustomSpin, DecimalsOfTheTickStepsAndBounds) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "spin");
    struct Case {
        double tick;
        const char* shown;  // 3500 with the tick's decimals
        const char* up;     // one step up from 3500
    } cases[] = {
        {1, "3500", "3501"},           {0.2, "3500.0", "3500.2"},        {0.05, "3500.00", "3500.05"},
        {0.005, "3500.000", "3500.005"}, {0.002, "3500.000", "3500.002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        CCustomSpinCtrl spin(frame, wxID_ANY, wxID_ANY, "", wxPoint(0, 0), wxSize(80, 24), c.tick);
        spin.SetValue(3500);
        EXPECT_EQ(c.shown, spin.Text->GetValue());
        spin.SpinUp();
        EXPECT_EQ(c.up, spin.Text->GetValue());
        // Stepping back down must restore the very same text, so no rounding residue or lost
        // trailing zero may build up.
        spin.SpinDown();
        EXPECT_EQ(c.shown, spin.Text->GetValue());
    }
    CCustomSpinCtrl spin(frame, wxID_ANY, wxID_ANY, "", wxPoint(0, 30), wxSize(80, 24), 1);
    // Values outside the range, here a negative one and DBL_MAX, show as a dash instead of a
    // number.
    spin.SetValue(-1);
    EXPECT_EQ("-", spin.Text->GetValue());
    spin.SetValue(DBL_MAX);
    EXPECT_EQ("-", spin.Text->GetValue());
    spin.SpinUp();  // "-" reads 0
    EXPECT_EQ("1", spin.Text->GetValue());
    // The step up must leave 999999 in the field, not a seven-digit number.
    spin.SetValue(999998.5);
    spin.SpinUp();
    EXPECT_EQ("999999", spin.Text->GetValue());
    // Writing to Text directly bypasses SetValue, as typing would. One tick below 0.3 is -0.7,
    // which stops at "0" and does not turn into the dash.
    spin.Text->SetValue("0.3");
    spin.SpinDown();
    EXPECT_EQ("0", spin.Text->GetValue());
    // Reading takes the leading number and drops what follows it; an empty field reads as 0.
    spin.Text->SetValue("12a");
    EXPECT_DOUBLE_EQ(12, spin.GetValue());
    spin.Text->SetValue("");
    EXPECT_DOUBLE_EQ(0, spin.GetValue());
    // Destroy defers the deletion of a top-level window, so the spinner on the stack goes out of
    // scope first.
    frame->Destroy();
}

TEST(NumericText, KeysTheFilterLetThrough) {
    struct Case {
        // A null list stands for digits only; a given list decides which further characters pass,
        // such as the minus sign.
        const char* valid;
        int key;
        bool passes;
    } cases[] = {
        {nullptr, '5', true},  {nullptr, 'a', false}, {nullptr, '-', false}, {nullptr, '.', false},
        {"01234567890-", '-', true}, {"01234567890-", '.', false}, {"01234567890.", '.', true},
        {nullptr, WXK_BACK, true}, {nullptr, WXK_DELETE, true}, {nullptr, WXK_LEFT, true},
        {nullptr, WXK_HOME, true}, {nullptr, WXK_UP, false}, {nullptr, WXK_DOWN, false},
        {nullptr, WXK_RETURN, false}, {"01234567890.", 'A', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.passes, CNumericTextCtrl::Accepts(c.valid, c.key)) << (c.valid ? c.valid : "digits") << " " << c.key;
}

// Runs of mixed delimiters count as one, and those at either end add no empty field: ", ,a,,b ,"
// gives just "a" and "b".
TEST(OrderRows, SplittingAndNonZeroTexts) {
    struct Split {
        const char* text;
        std::vector<std::string> fields;
    } splits[] = {
        {"1,2, 3\t4", {"1", "2", "3", "4"}},
        {"", {}},
        {", ,a,,b ,", {"a", "b"}},
    };
    for (const Split& s : splits) {
        std::vector<std::string> out;
        SplitAtDelimiters(s.text, ", \t", out);
        EXPECT_EQ(s.fields, out) << s.text;
    }
    struct NonZero {
        const char* text;
        bool nonZero;
    } texts[] = {{"0", false}, {"0.00", true}, {"", true}, {"-0", true}, {"5", true}};
    // The text is compared, not its numeric value: "0.00", "-0" and even the empty text count as
    // non-zero, and only the exact "0" does not.
    for (const NonZero& t : texts) EXPECT_EQ(t.nonZero, IsNonZeroText(t.text)) << t.text;
}
