// The shell's small controls in this process under the test display, driven through XTest:
// the synchronous popup menu, the program-drawn radio buttons and the soft keyboard's keys.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "terminal/app/LoginQueries.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/app/UserLoginDlg.h"
#include "terminal/app/VirtualKeyboard.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/widgets/StaticTexts.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

bool PumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return wxtest::WaitFor(cond, static_cast<int>(deadline.count()));
}

bool Shown(wxWindow* w) { return w->IsShownOnScreen() && w->GetScreenRect().width > 0; }

void ClickCentre(wxWindow* w) {
    wxUIActionSimulator sim;
    sim.MouseMove(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
    sim.MouseClick();
}

// A top-level frame destroyed at the end of the test.
struct TestFrame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(50, 50), wxSize(400, 300));
    ~TestFrame() { frame->Destroy(); wxTheApp->ProcessPendingEvents(); }
};

} // namespace

// The chosen item comes back as the answer and no command event reaches the window;
// a dismissed menu answers 0.
TEST(PopupMenu, AnswersTheChosenCommandWithoutSendingIt) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    TestFrame f;
    int commands = 0;
    f.frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++commands; });
    f.frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return Shown(f.frame); }));
    f.frame->Raise();

    struct Case {
        const char* name;
        std::vector<int> keys;
        int answer;
    };
    const Case cases[] = {
        {"first item", {WXK_DOWN, WXK_RETURN}, 501},
        {"second item", {WXK_DOWN, WXK_DOWN, WXK_RETURN}, 502},
        {"dismissed", {WXK_ESCAPE}, 0},
    };
    // The keys go to the menu once it is open (it holds the keyboard while shown).
    const Case* current = nullptr;
    bool opened = false;
    f.frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        e.Skip();
        if (opened || !current) return;
        opened = true;
        const std::vector<int> keys = current->keys;
        f.frame->CallAfter([keys] {
            wxUIActionSimulator sim;
            for (int k : keys) sim.Char(k);
        });
    });
    // Deadline: a menu that never reports opening is closed, and the case fails.
    wxTimer deadline(f.frame);
    f.frame->Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deadline.StartOnce(10000);
        wxMenu menu;
        menu.Append(501, "one");
        menu.Append(502, "two");
        menu.Append(503, "three");
        current = &c;
        opened = false;
        const wxPoint at = f.frame->ClientToScreen(wxPoint(40, 40));
        const int answer = ShowPopupMenu(f.frame, &menu, at.x, at.y);
        current = nullptr;
        deadline.Stop();
        EXPECT_TRUE(opened);
        EXPECT_EQ(c.answer, answer);
        PumpUntil([] { return false; }, std::chrono::milliseconds(0));
        EXPECT_EQ(0, commands);
    }
    EXPECT_EQ(0, ShowPopupMenu(nullptr, nullptr, -1, -1));
}

// A click selects the button clicked and unselects every other of the same parent only.
TEST(RadioButton, ClickSelectsOneOfItsParent) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    TestFrame f;
    wxPanel* a = new wxPanel(f.frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 100));
    wxPanel* b = new wxPanel(f.frame, wxID_ANY, wxPoint(0, 150), wxSize(400, 100));
    std::vector<ybRadioButton*> group, other;
    for (int i = 0; i < 3; ++i) {
        for (auto [parent, list] : {std::make_pair(a, &group), std::make_pair(b, &other)}) {
            ybRadioButton* r = new ybRadioButton;
            r->SetButtonLabel(wxString::Format("choice %d", i));
            r->SetSelectedFlag(i == 0);
            r->Create(parent, wxID_ANY, wxPoint(10 + 120 * i, 10), wxSize(100, 20), wxBORDER_NONE);
            list->push_back(r);
        }
    }
    f.frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return Shown(group[2]); }));
    f.frame->Raise();

    const auto selected = [](const std::vector<ybRadioButton*>& list) {
        std::string s;
        for (ybRadioButton* r : list) s += r->IsSelected() ? '1' : '0';
        return s;
    };
    for (int i : {1, 2, 2, 0}) {
        ClickCentre(group[static_cast<size_t>(i)]);
        std::string want = "000";
        want[static_cast<size_t>(i)] = '1';
        EXPECT_TRUE(PumpUntil([&] { return selected(group) == want; })) << i << ": " << selected(group);
        EXPECT_EQ("100", selected(other));
    }
}

// A radio button's label wraps as the system's word break does: at blanks and between Chinese
// characters, explicit breaks kept, a word wider than the room kept whole.
TEST(RadioButton, LabelWrapsAtBlanksAndBetweenChineseCharacters) {
    const auto tenEach = [](const wxString& t) { return 10 * static_cast<int>(t.length()); };
    const struct {
        const char* text;
        int width;
        const char* lines;  // joined by '|'
    } cases[] = {
        {"aa bb cc", 50, "aa bb|cc"},
        {"aa bb cc", 80, "aa bb cc"},
        {"abcdefgh ij", 30, "abcdefgh|ij"},
        {"\xe5\xbc\x80\xe4\xbb\x93\xe5\xb9\xb3\xe4\xbb\x93", 25, "\xe5\xbc\x80\xe4\xbb\x93|\xe5\xb9\xb3\xe4\xbb\x93"},  // 开仓平仓
        {"ab \xe5\xbc\x80\xe4\xbb\x93", 40, "ab \xe5\xbc\x80|\xe4\xbb\x93"},
        {"one\ntwo", 100, "one|two"},
        {"", 100, ""},
    };
    for (const auto& c : cases) {
        const wxArrayString lines = WrapLabelLines(wxString::FromUTF8(c.text), c.width, tenEach);
        EXPECT_EQ(wxString::FromUTF8(c.lines), wxJoin(lines, '|')) << c.text << " in " << c.width;
    }
}

// The soft keyboard's keys clicked: "&" types one ampersand, Caps switches letters between
// lower and upper case, Backspace takes the last character off.
TEST(SoftKeyboard, AmpersandCapsAndBackspaceKeys) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    std::srand(5);
    wxDialog* login = new wxDialog(nullptr, wxID_ANY, "login", wxPoint(50, 50), wxSize(300, 120));
    wxTextCtrl* password = new wxTextCtrl(login, wxID_ANY, "", wxPoint(10, 10), wxSize(200, 25), wxTE_PASSWORD);
    VirtualKeyboard* keyboard = new VirtualKeyboard(login, password);
    login->Show();
    keyboard->Move(50, 300);
    keyboard->Show();
    ASSERT_TRUE(PumpUntil([&] { return Shown(keyboard->GetKeys().back()); }));

    const auto key = [&](const wxString& shown) -> VirtualKeyButton* {
        for (VirtualKeyButton* k : keyboard->GetKeys())
            if (wxStripMenuCodes(k->GetLabel(), wxStrip_Mnemonics) == shown) return k;
        return nullptr;
    };
    const auto byId = [&](int id) -> VirtualKeyButton* {
        for (VirtualKeyButton* k : keyboard->GetKeys())
            if (k->GetId() == id) return k;
        return nullptr;
    };
    ASSERT_NE(nullptr, key("&"));
    ASSERT_NE(nullptr, key("Q"));
    ASSERT_NE(nullptr, byId(168));
    ASSERT_NE(nullptr, byId(171));

    struct Step {
        VirtualKeyButton* button;
        const char* value;  // the password field after the click
        bool caps;
    };
    const Step steps[] = {
        {key("&"), "&", false},       {key("Q"), "&q", false},   {byId(171), "&q", true},
        {key("Q"), "&qQ", true},      {key("&"), "&qQ&", true},  {byId(168), "&qQ", true},
        {byId(171), "&qQ", false},    {key("Q"), "&qQq", false}, {byId(168), "&qQ", false},
        {byId(168), "&q", false},     {byId(168), "&", false},   {byId(168), "", false},
        {byId(168), "", false},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        ClickCentre(s.button);
        EXPECT_TRUE(PumpUntil([&] { return password->GetValue() == s.value && keyboard->IsCapsOn() == s.caps; }))
            << "\"" << password->GetValue() << "\" caps " << keyboard->IsCapsOn();
    }
    EXPECT_FALSE(byId(171)->IsLockedOn());
    keyboard->Destroy();
    login->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// An error answer of a login query hands the failure path to the GUI thread; when that runs
// after the attempt has ended (finished, cancelled or failed already) nothing more fails.
TEST(LoginDialog, ErrorAnswerFailsOnlyAnAttemptStillRunning) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    int boxes = 0;
    SetModalBoxHook([&](const wxString&, const wxString&, long) { ++boxes; return wxOK; });
    const BusinessPackageInfo* info = GetBusinessPackageInfo(BID_RspQryTradingAccount);
    ASSERT_NE(nullptr, info);
    auto deliverError = [&] {
        std::vector<char> pkg(static_cast<size_t>(info->Size), 0);
        BusinessHead head{BID_RspQryTradingAccount, 0, info->Size};
        std::memcpy(pkg.data(), &head, sizeof(head));
        pkg[16] = 1;
        const int32_t errorId = 90;
        std::memcpy(pkg.data() + info->RspInfoOffset, &errorId, sizeof(errorId));
        return LoginQuerySequence::OnLoginQryPackage(kLoginQueryGID, pkg.data());
    };
    struct Case {
        const char* name;
        bool endedFirst;
        int boxes;
    };
    for (const Case& c : {Case{"attempt running", false, 1}, Case{"dialog ended", true, 0}}) {
        SCOPED_TRACE(c.name);
        boxes = 0;
        UserLoginDlg* dlg = new UserLoginDlg;
        dlg->GetSequence().BeginAttempt();
        dlg->GetTimer().Start(100000);  // the attempt's timer
        if (c.endedFirst) dlg->EndDialog(wxID_OK);
        EXPECT_EQ(-1, deliverError());
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(c.boxes, boxes);
        EXPECT_FALSE(dlg->GetTimer().IsRunning());
        dlg->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    SetModalBoxHook(nullptr);
}
