/*
 * Opens real message boxes and drives them from inside their own modal loop. ShowMessageBoxDlg
 * doesn't return until the box ends, so each test first installs a hook, which receives the shown
 * box, inspects it and has to end it. One test walks a table of styles and compares looks, buttons
 * and answer; the other opens a box without a parent while another dialog is modal. The fixture
 * supplies the configuration and the main frame and removes the hook afterwards.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/intl.h>

#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/widgets/msgbox/MessageBoxDlg.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

namespace {

using Icon = CMessageBoxDlg::Icon;

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }
const char* const kOk = "\xE7\xA1\xAE\xE5\xAE\x9A";      // 确定
const char* const kCancel = "\xE5\x8F\x96\xE6\xB6\x88";  // 取消
const char* const kYes = "\xE6\x98\xAF";                 // 是
const char* const kNo = "\xE5\x90\xA6";                  // 否

// Halving whole pixels rounds down, so two centres that agree may still differ by one: widths 600
// and 601 both give 300.
bool Near(const wxPoint& a, const wxPoint& b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }
wxPoint Centre(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }

// Esc is handled by the dialog's character hook, so the event is given to the box itself and
// doesn't depend on which window has the keyboard focus.
void SendKey(wxDialog& box, int code)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.SetEventObject(&box);
    box.GetEventHandler()->ProcessEvent(key);
}

// The event starts at the button and travels up to the dialog like a real press. The box must have
// a button with this id.
void Press(wxDialog& box, int id)
{
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(box.FindWindow(id));
    box.FindWindow(id)->GetEventHandler()->ProcessEvent(e);
}

// Boxes in the C locale, so that no label comes from the toolkit's translations.
class MessageBoxDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
        ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(300, 200), wxSize(600, 400));
        frame->Show();
        wxtest::Settle(frame);
    }
    void TearDown() override
    {
        // The hooks capture local variables of the test by reference, so none may outlive it.
        SetModalBoxHook(nullptr);
        frame->Destroy();
        // Destroy is deferred; waiting for the list of top-level windows to empty keeps a leftover
        // window from being found by the next test.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
    }
    // The flag 0 leaves out loading the toolkit's own message catalogue. As a member the locale is
    // in force before SetUp runs and until the fixture is gone.
    wxLocale locale{wxLANGUAGE_ENGLISH_US, 0};
    wxFrame* frame = nullptr;
};

} // namespace

// The icon of the style (drawn, and seen on the screen), the buttons in order with their
// Chinese labels, the default button, the caption, the place centred on the parent, and the
// answer of a button, Esc or the close box.
TEST_F(MessageBoxDlgTest, IconsButtonsCentringAndAnswers)
{
    struct Case {
        const char* name;
        long style;
        Icon icon;
        wxColour iconColour;  // a pixel inside the icon, off its mark
        std::vector<std::pair<int, const char*>> buttons;
        int defaultId;
        // Must end the box by one user action: a button press, Esc or closing the window.
        std::function<void(wxDialog&)> answer;
        // The style code ShowMessageBoxDlg returns, such as wxYES, not the button's id wxID_YES.
        int result;
    };
    const wxColour red(204, 36, 36), blue(38, 110, 200), amber(245, 180, 20);
    // Esc takes the mildest answer the box offers: Cancel if there is one, otherwise No, and OK
    // where that is the only button.
    const Case cases[] = {
        {"error", wxOK | wxICON_ERROR, Icon::Error, red, {{wxID_OK, kOk}}, wxID_OK,
         [](wxDialog& b) { Press(b, wxID_OK); }, wxOK},
        {"question, Esc answers No", wxYES_NO | wxICON_QUESTION, Icon::Question, blue, {{wxID_YES, kYes}, {wxID_NO, kNo}},
         wxID_YES, [](wxDialog& b) { SendKey(b, WXK_ESCAPE); }, wxNO},
        {"yes/no without an icon asks", wxYES_NO | wxNO_DEFAULT, Icon::Question, blue, {{wxID_YES, kYes}, {wxID_NO, kNo}},
         wxID_NO, [](wxDialog& b) { Press(b, wxID_YES); }, wxYES},
        {"ok/cancel, the close box cancels", wxOK | wxCANCEL | wxCENTRE, Icon::Information, blue,
         {{wxID_OK, kOk}, {wxID_CANCEL, kCancel}}, wxID_OK, [](wxDialog& b) { b.Close(); }, wxCANCEL},
        {"warning", wxOK | wxICON_WARNING, Icon::Warning, amber, {{wxID_OK, kOk}}, wxID_OK,
         [](wxDialog& b) { SendKey(b, WXK_ESCAPE); }, wxOK},
        {"yes/no/cancel", wxYES_NO | wxCANCEL | wxICON_QUESTION, Icon::Question, blue,
         {{wxID_YES, kYes}, {wxID_NO, kNo}, {wxID_CANCEL, kCancel}}, wxID_YES,
         [](wxDialog& b) { SendKey(b, WXK_ESCAPE); }, wxCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks sit in the hook, so without this flag a hook that was never called would go
        // unnoticed.
        bool ran = false;
        SetModalBoxHook([&](wxDialog& box) {
            ran = true;
            wxtest::Settle(&box);
            EXPECT_EQ("Caption", box.GetTitle());
            EXPECT_TRUE(Near(Centre(frame->GetScreenRect()), Centre(box.GetScreenRect())))
                << box.GetScreenRect().x << "," << box.GetScreenRect().y;
            EXPECT_EQ(c.icon, static_cast<CMessageBoxDlg&>(box).GetIcon());
            wxWindow* icon = box.FindWindow(CMessageBoxDlg::ID_ICON);
            ASSERT_NE(nullptr, icon);
            const wxImage seen = wxtest::Grab(icon);
            ASSERT_TRUE(seen.IsOk());
            // The point must hit the icon's fill, off its mark; the warning icon needs a point of
            // its own.
            const wxPoint probe = c.icon == Icon::Warning ? wxPoint(8, 27) : wxPoint(4, 16);
            EXPECT_EQ(c.iconColour, wxColour(seen.GetRed(probe.x, probe.y), seen.GetGreen(probe.x, probe.y),
                                             seen.GetBlue(probe.x, probe.y)));
            std::vector<wxButton*> buttons;
            for (wxWindow* w : box.GetChildren())
                if (wxButton* b = dynamic_cast<wxButton*>(w)) buttons.push_back(b);
            ASSERT_EQ(c.buttons.size(), buttons.size());
            for (size_t i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(c.buttons[i].first, buttons[i]->GetId());
                EXPECT_EQ(U(c.buttons[i].second), buttons[i]->GetLabel());
                // Children are listed in the order they were created, which need not be the order
                // on the screen, so the positions are compared as well.
                if (i > 0) { EXPECT_LT(buttons[i - 1]->GetPosition().x, buttons[i]->GetPosition().x); }
            }
            ASSERT_NE(nullptr, box.GetDefaultItem());
            EXPECT_EQ(c.defaultId, box.GetDefaultItem()->GetId());
            if (c.icon == Icon::Error) wxtest::SaveScreenshot(&box, "MessageBoxDlg_Error");
            c.answer(box);
            // If the answer doesn't end the box within three seconds it is ended by force, so that
            // the call below returns instead of blocking the run.
            if (!wxtest::WaitFor([&] { return !box.IsModal(); }, 3000)) box.EndModal(-1);
        });
        EXPECT_EQ(c.result, ShowMessageBoxDlg("Some text for the box", "Caption", c.style, frame));
        EXPECT_TRUE(ran);
    }
}

// Without a parent the box is centred on the innermost modal dialog shown.
TEST_F(MessageBoxDlgTest, WithoutParentCentredOnTheModalDialog)
{
    // Placed well away from the frame's centre: this one's centre is near 300,210, the frame's
    // near 600,400, so a box centred on the wrong window would be noticed.
    wxDialog* outer = new wxDialog(frame, wxID_ANY, "outer", wxPoint(50, 60), wxSize(500, 300));
    wxRect seen;
    SetModalBoxHook([&](wxDialog& box) {
        wxtest::Settle(&box);
        // Kept here because the box can no longer be asked once the call has returned.
        seen = box.GetScreenRect();
        box.Close();
    });
    // Queued now but run by the loop that ShowModal starts below, so the inner box opens while the
    // outer dialog is modal. Captured references stay valid because ShowModal blocks until the job
    // ends the dialog.
    outer->CallAfter([&] {
        ShowMessageBoxDlg("inner", "Caption", wxOK, nullptr);
        outer->EndModal(wxID_OK);
    });
    outer->ShowModal();
    // ShowModal hides the dialog but doesn't delete it, so its rectangle can still be read until
    // Destroy.
    EXPECT_TRUE(Near(Centre(outer->GetScreenRect()), Centre(seen))) << seen.x << "," << seen.y;
    outer->Destroy();
}
