// The trading-notice dialog's paging and emptying, and the disconnection prompt's ticks on a
// replaced status source.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/dialogs/DisConnPromptDlg.h"
#include "terminal/dialogs/TradingNoticeDlg.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using dlgtest::Lang;

TEST(TradingNoticeDlg, PagingAndEmptying) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    auto* dlg = new TradingNoticeDlg(frame);
    dlg->Show();
    for (const char* n : {"one", "two", "three"}) dlg->AddNotice(n);
    // Adding a notice also moves to it, so after three of them the last is shown and there is
    // nothing to page forward to.
    EXPECT_EQ("three", dlg->TextBox()->GetValue());
    EXPECT_TRUE(dlg->PrevButton()->IsEnabled());
    EXPECT_FALSE(dlg->NextButton()->IsEnabled());
    wxtest::Settle(dlg);
    wxUIActionSimulator sim;
    // Starting from index 2, the first click must lead to index 1 and the second to index 0. Each
    // click is waited for, because simulated input arrives later through the event loop and a
    // second click sent too early could be lost.
    for (int i = 0; i < 2; ++i) {
        // The offset of (20, 10) from the button's corner puts the pointer inside it rather than
        // on its edge.
        sim.MouseMove(dlg->PrevButton()->GetScreenRect().GetPosition() + wxPoint(20, 10));
        sim.MouseClick();
        wxtest::WaitFor([&] { return dlg->CurrentIndex() == 1 - i; });
    }
    EXPECT_EQ("one", dlg->TextBox()->GetValue());
    EXPECT_FALSE(dlg->PrevButton()->IsEnabled());
    EXPECT_TRUE(dlg->NextButton()->IsEnabled());
    wxtest::SaveScreenshot(dlg, "TradingNoticeDlg_Paging");

    // The close button only hides: the next notice is appended behind the others.
    dlgtest::Press(dlg, wxID_OK);
    EXPECT_FALSE(dlg->IsShown());
    dlg->AddNotice("four");
    // Three notices from before the hiding and the new one: hiding must not touch the stored list.
    EXPECT_EQ(4u, dlg->NoticeCount());
    EXPECT_TRUE(dlg->PrevButton()->IsEnabled());
    // The close box empties them: the next one is alone.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    // The close event is processed here at once, as the window's close box would send it, and
    // takes another path than the OK button pressed above.
    dlg->ProcessWindowEvent(close);
    EXPECT_FALSE(dlg->IsShown());
    dlg->AddNotice("five");
    EXPECT_EQ(1u, dlg->NoticeCount());
    EXPECT_FALSE(dlg->PrevButton()->IsEnabled());
    EXPECT_FALSE(dlg->NextButton()->IsEnabled());
    // A notice of megabytes is shown whole.
    dlg->AddNotice(wxString('x', 2 * 1024 * 1024));
    // Native text controls can have a default length limit, so the length is read back from the
    // control and not from the stored notice.
    EXPECT_EQ(2u * 1024 * 1024, dlg->TextBox()->GetValue().length());
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// The dots are drawn in place: one dot after six shows as the first one did.
TEST(DisConnPromptDlg, DotsRedrawnInPlace) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    auto* dlg = new DisConnPromptDlg(frame);
    dlg->StopTimer();
    dlg->SetStatusSource([] { return 1; });  // logging in: stays up
    dlg->Show();
    std::vector<wxImage> oneDot;
    for (int tick = 0; tick < 7; ++tick) {
        // Seven ticks show one to six dots and then one again, so ticks 1 and 7 are the two
        // pictures to compare.
        dlg->Tick();
        // The dialog must have painted the new text before it is grabbed, or the picture would
        // still show the previous tick.
        wxtest::Settle(dlg);
        if (dlg->MessageText().EndsWith("......")) wxtest::SaveScreenshot(dlg, "DisConnPromptDlg_SixDots");
        // Only a text with a single dot fails to end in "..", so this picks the one-dot ticks
        // without counting them.
        if (!dlg->MessageText().EndsWith("..")) oneDot.push_back(wxtest::Grab(dlg));
    }
    ASSERT_EQ(2u, oneDot.size());
    // Equal sizes are asserted first because the byte comparison below takes its length from the
    // first image and would otherwise read past a smaller second one.
    ASSERT_EQ(oneDot[0].GetSize(), oneDot[1].GetSize());
    // wxImage keeps three bytes per pixel, red, green and blue, hence width times height times 3.
    EXPECT_EQ(0, std::memcmp(oneDot[0].GetData(), oneDot[1].GetData(),
                             3 * oneDot[0].GetWidth() * oneDot[0].GetHeight()));
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// The dots' timer runs only while the prompt is up, also when it hides itself.
TEST(DisConnPromptDlg, TimerRunsOnlyWhileShown) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    auto* dlg = new DisConnPromptDlg(frame);
    dlg->SetStatusSource([] { return 0; });
    EXPECT_FALSE(dlg->TimerRunning());
    dlg->Show();
    EXPECT_TRUE(dlg->TimerRunning());
    dlg->Tick();  // not logged in: hides itself
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_FALSE(dlg->TimerRunning());
    // The second Show checks that a prompt which hid itself starts its timer again, and the Hide
    // after it covers hiding from outside.
    dlg->Show();
    EXPECT_TRUE(dlg->TimerRunning());
    dlg->Hide();
    EXPECT_FALSE(dlg->TimerRunning());
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// Status 0 on the first tick hides the prompt at once. Status 3 has to be seen twice, though not
// in a row: with 3 at ticks 4 and 7 it hides at tick 7. A single 3, as in "every value in turn",
// leaves it up.
TEST(DisConnPromptDlg, HidesWhenTheServiceSettles) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    struct Case {
        const char* name;
        std::vector<int> statuses;  // one per tick
        int hiddenAtTick;           // 1-based; 0 never
        bool mainShown;
    } cases[] = {
        {"not logged in hides at once", {0}, 1, true},
        {"ready twice hides at the second tick", {3, 3}, 2, true},
        {"logging in never hides", {1, 1, 1, 1, 1, 1, 1, 1}, 0, true},
        {"ready after a gap of three ticks", {1, 1, 1, 3, 2, 2, 3}, 7, true},
        {"every value in turn", {4, 2, 1, 0, 3, 4, 2, 1}, 0, true},
        {"hidden main window freezes", {0, 0, 0}, 0, false},
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->Show(c.mainShown);
        auto* dlg = new DisConnPromptDlg(frame);
        dlg->StopTimer();
        size_t tick = 0;
        // The source reads the loop's own tick by reference, so each Tick sees the status of its
        // turn. After the loop tick equals the number of statuses, and the minimum keeps a later
        // call on the last entry instead of past the end.
        dlg->SetStatusSource([&] { return c.statuses[std::min(tick, c.statuses.size() - 1)]; });
        dlg->Show();
        int hiddenAt = 0;
        std::vector<wxString> texts;
        // The loop uses the outer tick on purpose; a new variable here would leave the source
        // stuck at the first status.
        for (tick = 0; tick < c.statuses.size(); ++tick) {
            dlg->Tick();
            texts.push_back(dlg->MessageText());
            if (!dlg->IsShown()) {
                // The index is 0-based and the table 1-based, so one is added. If the prompt stays
                // up, hiddenAt keeps its 0 for "never".
                hiddenAt = static_cast<int>(tick) + 1;
                break;
            }
        }
        EXPECT_EQ(c.hiddenAtTick, hiddenAt);
        if (!c.mainShown) {
            // With the main window hidden a tick does nothing at all: the counter stays 0, and
            // status 0 does not hide the prompt either.
            EXPECT_EQ(0, dlg->Counter());
        }
        if (c.hiddenAtTick == 0 && c.mainShown) {
            // The dots cycle one to six.
            ASSERT_GE(texts.size(), 7u);
            EXPECT_EQ(LangText("DISCONNECTED_PROMPT_TEXT") + ".", texts[0]);
            EXPECT_EQ(LangText("DISCONNECTED_PROMPT_TEXT") + "......", texts[5]);
            EXPECT_EQ(texts[0], texts[6]);
        }
        // Among the cases only "logging in never hides" meets this condition, so the picture and
        // the dragging are done once.
        if (c.mainShown && c.hiddenAtTick == 0 && c.statuses[0] == 1) {
            wxtest::Settle(dlg);
            wxtest::SaveScreenshot(dlg, "DisConnPromptDlg");
            // Dragged by its surface and by its text.
            for (const wxPoint grab : {wxPoint(150, 40), wxPoint(60, 100)}) {
                SCOPED_TRACE(grab.y);
                // Read anew for each grab point, because the first drag has already moved the
                // dialog.
                const wxPoint before = dlg->GetScreenPosition();
                wxUIActionSimulator sim;
                sim.MouseMove(before + grab);
                sim.MouseDown();
                // A condition that is never true makes this a plain wait of 100 ms, which gives
                // the button press time to arrive before the pointer moves.
                wxtest::WaitFor([] { return false; }, 100);
                sim.MouseMove(before + grab + wxPoint(40, 30));
                wxtest::WaitFor([] { return false; }, 100);
                sim.MouseUp();
                wxtest::WaitFor([&] { return dlg->GetScreenPosition() == before + wxPoint(40, 30); }, 2000);
                // The dialog must follow the pointer by exactly the distance moved, wherever
                // inside it the drag began.
                EXPECT_EQ(before + wxPoint(40, 30), dlg->GetScreenPosition());
            }
        }
        // The status source refers to locals of this loop body, so the dialog has to go before
        // they do.
        dlg->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
