// The soft keyboard beside the modal login dialog of the built program: it stands above the
// dialog, its keys take the hover colours, and clicks type the password (Caps, Backspace and
// Space included) that then logs in; closing the dialog while it is open ends the program
// cleanly. The terminal runs with rand() answering 0, so its keys stand in a known order.
#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/defs.h>
#include <wx/image.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const char kSymbols[] = {0x60, 0x7E, 0x21, 0x40, 0x23, 0x24, 0x25, 0x5E, 0x2A, 0x28, 0x29, 0x26, 0x3C, 0x3E, 0x3F, 0x2D,
                         0x3D, 0x2F, 0x2B, 0x5F, 0x5C, 0x7C, 0x2C, 0x2E, 0x5B, 0x5D, 0x3B, 0x3A, 0x7B, 0x7D, 0x22, 0x27};

// The shuffle with a random source that always answers 0 turns each block right by one.
std::string RotatedRight(const std::string& s) { return s.substr(s.size() - 1) + s.substr(0, s.size() - 1); }

std::string KnownKeyOrder() {
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    return RotatedRight("1234567890") + RotatedRight(letters) + RotatedRight(std::string(kSymbols, sizeof kSymbols));
}

// A key's rectangle within the keyboard window: the character keys by the character they show,
// the function keys by name.
wxRect KeyRect(const std::string& key) {
    if (key == "Back") return wxRect(209, 131, 51, 25);
    if (key == "Esc") return wxRect(261, 131, 51, 25);
    if (key == "Space") return wxRect(1, 157, 207, 25);
    if (key == "Caps") return wxRect(209, 157, 103, 25);
    const size_t k = KnownKeyOrder().find(static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    return wxRect(1 + 26 * static_cast<int>(k % 12), 1 + 26 * static_cast<int>(k / 12), 25, 25);
}

// The colour inside a key, off its label.
wxColour KeyColour(const wxRect& keyboard, const std::string& key) {
    const wxRect r = KeyRect(key);
    const wxImage img = xdrive::GrabScreen(wxRect(keyboard.GetTopLeft() + r.GetTopLeft() + wxPoint(4, 4), wxSize(1, 1)));
    return img.IsOk() ? wxColour(img.GetRed(0, 0), img.GetGreen(0, 0), img.GetBlue(0, 0)) : wxColour();
}

bool WaitKeyColour(const wxRect& keyboard, const std::string& key, const wxColour& want) {
    return xdrive::WaitUntil([&] { return KeyColour(keyboard, key) == want; }, 10s);
}

const wxColour kNormal(214, 214, 214), kHover(255, 255, 0), kLocked(0, 255, 255);

// The pointer onto the key until it shows its hover colour; false when it never did. A motion
// can be lost on a busy machine, and moves within the key bring no new entry: each new try
// comes from off the keyboard.
bool HoverKey(const wxRect& keyboard, const std::string& key) {
    const wxPoint at = keyboard.GetTopLeft() + KeyRect(key).GetTopLeft();
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            std::fprintf(stderr, "key %s not lit within 20 s: the pointer comes again\n", key.c_str());
            xdrive::MoveTo(keyboard.GetTopLeft() + wxPoint(keyboard.width / 2, -40));
        }
        xdrive::MoveTo(at + wxPoint(8, 8));
        xdrive::MoveTo(at + wxPoint(12, 12));
        if (xdrive::WaitUntil([&] { return KeyColour(keyboard, key) == kHover; }, 20s)) return true;
    }
    return false;
}

// Started with the keys in the known order; the login dialog and its keyboard are up and quiet.
bool Start(ProgramRun& run, wxRect& login, wxRect& keyboard) {
    // Beside what the runner preloads.
    const char* preloaded = std::getenv("LD_PRELOAD");
    run.AddTerminalEnv("LD_PRELOAD=" + std::string(QM_TEST_BIN_DIR) + "/libqm_fixed_rand.so" +
                       (preloaded && *preloaded ? std::string(":") + preloaded : std::string()));
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    if (!run.StartFront() || !run.StartTerminal()) return false;
    login = xdrive::WaitForWindow(kLoginTitle, 30s);
    // The dialog gets the focus as from a window manager; its password field shows the keyboard.
    unsigned long window = 0;
    xdrive::FindWindowRect(kLoginTitle, &window);
    xdrive::Focus(window);
    keyboard = xdrive::WaitForWindow(kKeyboardTitle, 30s);
    if (login.IsEmpty() || keyboard.IsEmpty()) return false;
    xdrive::WaitScreenStable(login.Union(keyboard), 300ms, 10s);
    return true;
}

// Clicks a key of the keyboard and waits for what it changes on the screen: the Caps key's own
// colour (cyan while locked on, else the normal grey), the password field for the other keys.
void Press(const wxRect& login, const wxRect& keyboard, const std::string& key, bool& caps) {
    const wxRect r = KeyRect(key);
    const wxRect field(login.GetTopLeft() + wxPoint(245, 185), wxSize(160, 20));
    const wxImage before = xdrive::GrabScreen(field);
    xdrive::Click(keyboard.GetTopLeft() + r.GetTopLeft() + wxPoint(r.width / 2, r.height / 2));
    if (key == "Caps") {
        caps = !caps;
        EXPECT_TRUE(WaitKeyColour(keyboard, "Caps", caps ? kLocked : kNormal)) << caps;
        return;
    }
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            const wxImage now = xdrive::GrabScreen(field);
            return now.IsOk() && before.IsOk() &&
                   std::memcmp(now.GetData(), before.GetData(), static_cast<size_t>(field.width * field.height * 3)) != 0;
        },
        60s))
        << key;
}

} // namespace

// Keys typed with the mouse while the login dialog is modal: with Caps on the letters come out
// in capitals and the front refuses the password; with Caps off (and a symbol and a blank
// taken back with Backspace) the password logs in.
TEST(LoginKeyboardRoad, KeysAboveTheModalDialogTypeThePassword) {
    ProgramRun run;
    wxRect login, keyboard;
    ASSERT_TRUE(Start(run, login, keyboard)) << xdrive::MappedTitles() << run.Stderr();

    // The keyboard stands above the dialog: its first key lies over the dialog and shows.
    const wxRect firstKey(keyboard.GetTopLeft() + KeyRect("0").GetTopLeft(), KeyRect("0").GetSize());
    ASSERT_TRUE(login.Contains(firstKey)) << "keyboard " << keyboard.x << "," << keyboard.y;
    EXPECT_TRUE(WaitKeyColour(keyboard, "0", kNormal)) << KeyColour(keyboard, "0").GetAsString();

    // Hover colours while the pointer is over a key, normal again when it leaves.
    EXPECT_TRUE(HoverKey(keyboard, "q")) << KeyColour(keyboard, "q").GetAsString();
    EXPECT_TRUE(HoverKey(keyboard, "m"));
    EXPECT_TRUE(WaitKeyColour(keyboard, "q", kNormal));

    struct Attempt {
        const char* name;
        std::vector<std::string> keys;
        bool logsIn;
    };
    const Attempt attempts[] = {
        {"caps on", {"Caps", "q", "m", "8", "8", "8", "8", "8", "8", "Caps"}, false},
        {"caps off", {"q", "m", "&", "Back", "8", "8", "Space", "Back", "8", "8", "8", "8"}, true},
    };
    // CTP:不合法的登录
    const std::string refused = "MODALBOX\t\xE7\x99\xBB\xE5\xBD\x95\xE9\x94\x99\xE8\xAF\xAF\tCTP:\xE4\xB8\x8D\xE5\x90\x88"
                                "\xE6\xB3\x95\xE7\x9A\x84\xE7\x99\xBB\xE5\xBD\x95";
    bool caps = false;
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.name);
        for (const std::string& key : a.keys) Press(login, keyboard, key, caps);
        if (a.logsIn) {
            EXPECT_TRUE(HoverKey(keyboard, "q")) << KeyColour(keyboard, "q").GetAsString();
            xdrive::WaitScreenStable(login.Union(keyboard), 300ms, 10s);
            xdrive::Screenshot(login.Union(keyboard), "LoginKeyboardRoad_Typing");
        }
        xdrive::Click(login.GetTopLeft() + kLoginButton);
        if (!a.logsIn) {
            ASSERT_TRUE(run.WaitStderr(refused, 60s)) << run.Stderr();
            // The login button took the focus and hid the keyboard; the refusal gives the focus
            // back to the password field, which shows the keyboard again: keys clicked before it
            // is mapped would land on the dialog (and hide it once more).
            keyboard = xdrive::WaitForWindow(kKeyboardTitle, 30s);
            ASSERT_FALSE(keyboard.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
            EXPECT_TRUE(WaitKeyColour(keyboard, "0", kNormal)) << KeyColour(keyboard, "0").GetAsString();
            xdrive::WaitScreenStable(login.Union(keyboard), 500ms, 20s);
            continue;
        }
        unsigned long confirm = 0;
        ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kConfirmTitle, &confirm).IsEmpty(); }, 120s))
            << xdrive::MappedTitles() << run.Stderr();
        EXPECT_EQ(1u, Count(run.Stderr(), refused)) << run.Stderr();
        xdrive::WaitWindowSettled(kConfirmTitle, 10s);
        xdrive::Focus(confirm);
        xdrive::Key(WXK_ESCAPE);
    }
    EXPECT_NE(-1, run.WaitExit(60s)) << run.Stderr();
}

// Closing the login dialog while its keyboard is shown ends the program without a crash,
// whichever way it is closed.
TEST(LoginKeyboardRoad, DialogClosedWithTheKeyboardOpen) {
    // (The exit button lies under the keyboard.)
    enum How { CloseBox, EscKey };
    struct Case {
        const char* name;
        How how;
    };
    for (const Case& c : {Case{"close box", CloseBox}, Case{"Esc", EscKey}}) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        wxRect login, keyboard;
        ASSERT_TRUE(Start(run, login, keyboard)) << xdrive::MappedTitles() << run.Stderr();
        unsigned long window = 0;
        xdrive::FindWindowRect(kLoginTitle, &window);
        // A key pressed first: the keyboard has been working when the dialog goes.
        bool caps = false;
        Press(login, keyboard, "5", caps);
        switch (c.how) {
        case CloseBox: xdrive::SendCloseRequest(window); break;
        case EscKey:
            xdrive::Focus(window);
            xdrive::Key(WXK_ESCAPE);
            break;
        }
        // The program ends as after any login it gave up (its start-up answers false), not by a signal.
        EXPECT_EQ(255, run.WaitExit(60s)) << run.Stderr();
        EXPECT_EQ(std::string::npos, run.Stderr().find("Gtk-CRITICAL")) << run.Stderr();
    }
}
