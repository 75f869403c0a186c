#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/ModalLoops.h"
#include "terminal/widgets/StaticTexts.h"
#include "terminal/widgets/msgbox/MessageBoxDlg.h"

namespace {

// A dialog with the buttons of the ids; a press of Cancel is counted before the dialog ends as
// the toolkit ends it.
class ButtonsDialog : public wxDialog {
public:
    ButtonsDialog(wxWindow* parent, std::initializer_list<int> ids) : wxDialog(parent, wxID_ANY, "buttons") {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        for (int id : ids) row->Add(new wxButton(this, id, wxString::Format("%d", id)));
        SetSizerAndFit(row);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            if (e.GetId() == wxID_CANCEL) ++cancelPressed;
            e.Skip();
        });
    }
    int cancelPressed = 0;
};

// Once a modal loop runs (a timer, as the loops of GTK's own dialogs run the toolkit's timers
// too), every loop is ended and a job queued for when none runs.
class EndWhenShown {
public:
    EndWhenShown() {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (ended || !qm::ModalDialogsRunning() || !ready()) return;
            ended = true;
            qm::EndModalDialogs();
            qm::WhenNoModalDialog([this] {
                jobRan = true;
                jobUnderLoop = qm::ModalDialogsRunning();
            });
        });
        m_timer.Start(30);
    }
    std::function<bool()> ready = [] { return true; };
    bool ended = false;
    bool jobRan = false;
    bool jobUnderLoop = false;

private:
    wxTimer m_timer;
};

class ModalLoopsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wxtest::HaveDisplay()) << "no display";
        ASSERT_EQ(CfgMgr::GetInstance()->Load(), 1);
        qm::WatchModalDialogs();
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(300, 200), wxSize(600, 400));
        frame->Show();
        wxtest::Settle(frame);
    }
    void TearDown() override {
        qm::AcceptModalDialogs();
        frame->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
    }
    wxFrame* frame = nullptr;
};

} // namespace

// Each kind of modal loop the program runs ends as its Cancel or No would end it: the box's No,
// a dialog's Cancel button pressed (its handler runs), a dialog without such a button ended with
// Cancel, GTK's own message box answered No or Cancel, a box over a dialog both, innermost
// first, and a pop-up menu with nothing chosen. The queued job runs once the last loop has
// returned, and a dialog shown after that answers at once as refused.
TEST_F(ModalLoopsTest, EveryKindEndsAsRefusedAndTheJobWaitsForTheLastLoop) {
    struct Case {
        const char* name;
        std::function<int(wxFrame*, std::function<bool()>& ready)> show;
        int answer;
        bool refusedAfter = true;  // shown again after the end, it answers at once
    };
    int cancelPressed = 0;
    int innerAnswer = 0;
    const Case cases[] = {
        {"YesNoBox", [](wxFrame* f, auto&) { return ShowMessageBoxDlg("q", "c", wxYES_NO, f); }, wxNO},
        {"OkCancelBox", [](wxFrame* f, auto&) { return ShowMessageBoxDlg("q", "c", wxOK | wxCANCEL, f); }, wxCANCEL},
        {"BoxWithoutParent", [](wxFrame*, auto&) { return ShowMessageBoxDlg("q", "c", wxYES_NO); }, wxNO},
        {"DialogWithCancel",
         [&](wxFrame* f, auto&) {
             ButtonsDialog dlg(f, {wxID_OK, wxID_CANCEL});
             const int answer = dlg.ShowModal();
             cancelPressed = dlg.cancelPressed;
             return answer;
         },
         wxID_CANCEL},
        {"DialogWithNo", [](wxFrame*, auto&) { return ButtonsDialog(nullptr, {wxID_YES, wxID_NO}).ShowModal(); }, wxID_NO},
        {"DialogWithoutStandardButtons", [](wxFrame*, auto&) { return ButtonsDialog(nullptr, {7001, 7002}).ShowModal(); },
         wxID_CANCEL},
        {"NativeYesNo", [](wxFrame* f, auto&) { return wxMessageDialog(f, "q", "c", wxYES_NO).ShowModal(); }, wxID_NO},
        {"NativeOk", [](wxFrame*, auto&) { return wxMessageDialog(nullptr, "q", "c", wxOK).ShowModal(); }, wxID_CANCEL},
        {"BoxOverDialog",
         [&](wxFrame* f, std::function<bool()>& ready) {
             ButtonsDialog dlg(f, {wxID_OK, wxID_CANCEL});
             bool boxShown = false;
             wxTimer later;
             later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                 boxShown = true;
                 innerAnswer = ShowMessageBoxDlg("q", "c", wxYES_NO, &dlg);
             });
             later.StartOnce(20);
             ready = [&] { return boxShown; };
             const int answer = dlg.ShowModal();
             ready = [] { return true; };
             return answer;
         },
         wxID_CANCEL},
        // A pop-up menu runs the toolkit's loop until it goes: it goes with nothing chosen.
        {"PopupMenu",
         [](wxFrame* f, auto&) {
             wxMenu menu;
             menu.Append(7100, "first");
             return ShowPopupMenu(f, &menu, f->GetScreenPosition().x + 20, f->GetScreenPosition().y + 20);
         },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cancelPressed = 0;
        innerAnswer = 0;
        int answer = 0, again = 0, pressed = 0, inner = 0;
        {
            EndWhenShown ender;
            answer = c.show(frame, ender.ready);
            pressed = cancelPressed;
            inner = innerAnswer;
            EXPECT_TRUE(ender.ended);
            EXPECT_FALSE(ender.jobRan) << "ran before the loop's caller returned";
            EXPECT_TRUE(wxtest::WaitFor([&] { return ender.jobRan; }, 5000));
            EXPECT_FALSE(ender.jobUnderLoop);
            // Refused from now on: answered at once, no loop runs.
            if (c.refusedAfter) {
                again = c.show(frame, ender.ready);
                EXPECT_FALSE(qm::ModalDialogsRunning());
                EXPECT_EQ(c.answer, again);
            }
        }
        qm::AcceptModalDialogs();
        EXPECT_EQ(c.answer, answer);
        if (std::string(c.name) == "DialogWithCancel") {
            EXPECT_EQ(1, pressed);
        }
        if (std::string(c.name) == "BoxOverDialog") {
            EXPECT_EQ(wxNO, inner);
        }
    }
}
