// The cancel-all warning dialog: its answers by button, letter, close box and the keys it
// ignores; the check box that switches the cancel confirmation off; the walk of its buttons.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>

#include "ModalDriver.h"
#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/views/OrderMessageDlg.h"

namespace {

// Each test starts from freshly loaded settings with the cancel confirmation on and marked
// unmodified, and drops the settings instance at the end. A box ticked in one test therefore does
// not change the start of the next.
class OrderMessageDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
        SetConfirm(true);
    }
    void TearDown() override
    {
        // The settings go only after the wait for the last top-level window, so a dialog still
        // closing has up to three seconds to finish with them.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        CfgMgr::DestroyInstance();
    }
    static void SetConfirm(bool on)
    {
        // The current settings are read first so that writing the struct back changes only the
        // confirmation. The modified mark is cleared too: if a test later finds it set, the dialog
        // set it.
        CancelOrderCfg c;
        CfgMgr::GetInstance()->GetCancelOrderCfg(&c);
        c.bCancelConfirm.value = on;
        c.bCancelConfirm.modified = false;
        CfgMgr::GetInstance()->SetCancelOrderCfg(&c);
    }
    static CancelOrderCfg Settings()
    {
        CancelOrderCfg c;
        CfgMgr::GetInstance()->GetCancelOrderCfg(&c);
        return c;
    }
    // The key goes straight to the dialog's handler as a char hook event, so it needs neither
    // keyboard focus nor real modifier keys. ProcessEvent handles it before returning, and the
    // caller can look at the result at once.
    static void Press(wxDialog& d, int code, int modifiers)
    {
        wxKeyEvent k(wxEVT_CHAR_HOOK);
        k.m_keyCode = code;
        k.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        k.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        k.SetEventObject(&d);
        d.GetEventHandler()->ProcessEvent(k);
    }
};

} // namespace

TEST_F(OrderMessageDlgTest, LettersAnswerAndEnterAndEscapeDoNothing)
{
    struct Case {
        int code, modifiers, answer;  // 0: still open
    };
    const Case cases[] = {{'y', wxMOD_NONE, wxYES},     {'Y', wxMOD_NONE, wxYES},    {'Y', wxMOD_SHIFT, wxYES},
                          {'Y', wxMOD_CONTROL, wxYES},  {'n', wxMOD_NONE, wxNO},     {'N', wxMOD_NONE, wxNO},
                          {'N', wxMOD_SHIFT, wxNO},     {'N', wxMOD_CONTROL, wxNO},  {WXK_RETURN, wxMOD_NONE, 0},
                          {WXK_ESCAPE, wxMOD_NONE, 0},  {WXK_NUMPAD_ENTER, wxMOD_NONE, 0}};
    for (const Case& c : cases) {
        COrderMessageDlg dlg;
        // The driver acts while ShowModal is running. A key that answers supplies the return value
        // itself; after one that is ignored, such as Escape, the dialog is still modal and is
        // ended with 0, which the table uses for "still open".
        wxtest::ModalDriver<COrderMessageDlg> driver([&](COrderMessageDlg& d) {
            Press(d, c.code, c.modifiers);
            if (d.IsModal()) d.EndModal(0);
            return true;
        });
        EXPECT_EQ(c.answer, dlg.ShowModal()) << c.code << " " << c.modifiers;
    }
}

TEST_F(OrderMessageDlgTest, TheBoxTurnsTheConfirmationOffOnlyWithYes)
{
    struct Case {
        bool before, ticked;
        int button;
        bool after, modified;
    };
    // Only a ticked box together with Yes writes the setting. Ticked with No leaves it on and
    // unmodified, and in the last row it is already off, so Yes changes nothing and the modified
    // mark stays false.
    const Case cases[] = {{true, true, COrderMessageDlg::ID_YES, false, true},
                          {true, false, COrderMessageDlg::ID_YES, true, false},
                          {true, true, COrderMessageDlg::ID_NO, true, false},
                          {false, true, COrderMessageDlg::ID_YES, false, false}};
    for (const Case& c : cases) {
        SetConfirm(c.before);
        COrderMessageDlg dlg;
        // SetValue sends no check box event, so the dialog has to read the box when the button is
        // handled.
        static_cast<wxCheckBox*>(dlg.FindWindow(COrderMessageDlg::ID_CHECK))->SetValue(c.ticked);
        wxtest::ModalDriver<COrderMessageDlg> driver([&](COrderMessageDlg& d) {
            wxCommandEvent click(wxEVT_BUTTON, c.button);
            d.GetEventHandler()->ProcessEvent(click);
            return true;
        });
        EXPECT_EQ(c.button == COrderMessageDlg::ID_YES ? wxYES : wxNO, dlg.ShowModal());
        EXPECT_EQ(c.after, Settings().bCancelConfirm.value) << c.before << c.ticked << c.button;
        EXPECT_EQ(c.modified, Settings().bCancelConfirm.modified) << c.before << c.ticked << c.button;
    }
}

TEST_F(OrderMessageDlgTest, CloseBoxAnswersNoAndTheKeysWalkTheButtons)
{
    {
        COrderMessageDlg dlg;
        wxtest::ModalDriver<COrderMessageDlg> driver([](COrderMessageDlg& d) {
            // Close sends the same close event as the title bar's box, and it has to count as No
            // so that dismissing the warning cancels no orders.
            d.Close();
            return true;
        });
        EXPECT_EQ(wxNO, dlg.ShowModal());
    }
    COrderMessageDlg dlg;
    dlg.SetTitle("cancel all");
    dlg.FindWindow(COrderMessageDlg::ID_TEXT)->SetLabel("line 1\r\nline 2");
    // Shown without a modal loop, so the test can send keys and look at the focus between them.
    dlg.Show();
    // With no focused window the id is -1, which matches none of the buttons.
    auto focused = [] { return wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1; };
    dlg.Raise();
    dlg.FindWindow(COrderMessageDlg::ID_YES)->SetFocus();
    ASSERT_TRUE(wxtest::WaitFor([&] { return focused() == COrderMessageDlg::ID_YES; }));
    struct Step {
        int code, modifiers, focus;
    };
    // Each step starts from the focus the previous one left, so their order matters. The arrows
    // stop at the ends: Up stays on Yes, a second Down stays on No. Tab and Shift+Tab wrap between
    // the two buttons and pass over the check box.
    const Step steps[] = {{WXK_UP, wxMOD_NONE, COrderMessageDlg::ID_YES},
                          {WXK_DOWN, wxMOD_NONE, COrderMessageDlg::ID_NO},
                          {WXK_DOWN, wxMOD_NONE, COrderMessageDlg::ID_NO},
                          {WXK_TAB, wxMOD_NONE, COrderMessageDlg::ID_YES},
                          {WXK_TAB, wxMOD_SHIFT, COrderMessageDlg::ID_NO},
                          {WXK_TAB, wxMOD_SHIFT, COrderMessageDlg::ID_YES}};
    for (const Step& s : steps) {
        Press(dlg, s.code, s.modifiers);
        // The wait's result is not needed, because the comparison after it reports which window
        // really has the focus.
        wxtest::WaitFor([&] { return focused() == s.focus; }, 1000);
        EXPECT_EQ(s.focus, focused()) << s.code << " " << s.modifiers;
    }
    EXPECT_TRUE(dlg.IsShown());
    wxtest::Settle(&dlg);
    wxtest::SaveScreenshot(&dlg, "OrderMessageDlg");
    dlg.Destroy();
}
