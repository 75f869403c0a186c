// Fitting texts in place on a page: what grows, what moves along and what the check calls cut off.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/shell/DialogSupport.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// A page in a frame with a form panel 120 wide inside it, as the order entry holds its forms.
struct Page {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "fit texts", wxPoint(40, 40), wxSize(500, 300));
    wxPanel* page = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 300));
    wxPanel* form = new wxPanel(page, wxID_ANY, wxPoint(10, 10), wxSize(120, 80));
    Page() { frame->Show(); }
    ~Page() {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    int TextWidth(const wxString& text) const { return form->GetTextExtent(text).x; }
};

} // namespace

// A field after a label on its row moves only when the label's text reaches it, however wide the
// label's box was made.
TEST(FitTexts, AFieldMovesAlongOnlyWhenTheLabelsTextReachesIt) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    const struct {
        const char* text;
        int boxWidth;
        bool moves;
    } cases[] = {
        {"Trigger", 96, false},                     // a wide box, a short text: the field stays
        {"A much longer trigger label", 30, true},  // the text runs onto the field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Page p;
        auto* label = new wxStaticText(p.form, wxID_ANY, c.text, wxPoint(5, 31), wxSize(c.boxWidth, 16));
        auto* field = new wxTextCtrl(p.form, wxID_ANY, "", wxPoint(71, 27), wxSize(40, 20));
        wxtest::Settle(p.frame);
        FitTexts(p.page, false);
        const int textEnd = 5 + p.TextWidth(c.text);
        if (c.moves) {
            EXPECT_GE(label->GetSize().x, p.TextWidth(c.text));
            EXPECT_GT(field->GetPosition().x, textEnd);
        } else {
            EXPECT_EQ(71, field->GetPosition().x);
        }
    }
}

// Texts cut off by the edge of the panel that holds them: reported, and then held by the panel
// grown for them; a control parked wholly outside is neither; a later sibling drawn over a text
// covers it, an earlier one under it (a coloured band) does not.
TEST(FitTexts, EdgesAndCovers) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    Page p;
    auto* band = new wxPanel(p.form, wxID_ANY, wxPoint(0, 50), wxSize(120, 14));
    new wxStaticText(p.form, wxID_ANY, "On the band", wxPoint(5, 48), wxSize(p.TextWidth("On the band"), 18));
    new wxRadioButton(p.form, wxID_ANY, "Ask price", wxPoint(80, 5));
    new wxRadioButton(p.form, wxID_ANY, "Parked", wxPoint(5, -30));
    wxtest::Settle(p.frame);
    EXPECT_NE(wxNOT_FOUND, CutOffTexts(p.page).Find("'Ask price' beyond the edge")) << CutOffTexts(p.page);
    FitTexts(p.page, false);
    EXPECT_EQ("", CutOffTexts(p.page));
    EXPECT_GT(p.form->GetClientSize().x, 120);
    EXPECT_EQ(80, p.form->GetClientSize().y);
    EXPECT_EQ(wxSize(120, 14), band->GetSize());

    new wxPanel(p.form, wxID_ANY, wxPoint(0, 44), wxSize(60, 30));  // drawn after the text
    EXPECT_NE(wxNOT_FOUND, CutOffTexts(p.page).Find("'On the band' covered")) << CutOffTexts(p.page);
}
