#include "tests/app/RoadSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <regex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/XDriver.h"
#include "tests/ProcFile.h"
#include "tests/WaitBound.h"
#include "terminal/util/TextScrambler.h"

#include <wx/defs.h>
#include <wx/strconv.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using namespace std::chrono_literals;

// Runs of columns with dark pixels, at least four pixels wide, so that the caret is not counted.
int MaskDots(const wxRect& dlg) {
    const wxImage img = xdrive::GrabScreen(wxRect(dlg.x + 248, dlg.y + 189, 130, 12));
    if (!img.IsOk()) return -1;
    int dots = 0, width = 0;
    for (int x = 0; x <= img.GetWidth(); ++x) {
        bool dark = false;
        for (int y = 0; x < img.GetWidth() && y < img.GetHeight() && !dark; ++y)
            dark = img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 200;
        if (dark) {
            ++width;
        } else {
            if (width >= 4) ++dots;
            width = 0;
        }
    }
    return dots;
}

void LogIn(const wxRect& dlg, const std::string& password, const std::string& shot) {
    unsigned long window = 0;
    xdrive::FindWindowRect(kLoginTitle, &window);
    // The keys go to the login dialog (the soft keyboard beside it does not take them).
    xdrive::Focus(window);
    xdrive::Click(dlg.GetTopLeft() + kPassword);
    // The login goes only once the field shows every character: on a loaded display a key can
    // go astray, and the whole password is typed again over what the field holds.
    int dots = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            std::fprintf(stderr, "LogIn: the password field showed %d of %zu characters, typed again\n", dots,
                         password.size());
            xdrive::Focus(window);
            xdrive::Click(dlg.GetTopLeft() + kPassword);
            xdrive::KeyWith('A', wxMOD_CONTROL);
        }
        xdrive::Type(password);
        if (xdrive::WaitUntil([&] { return (dots = MaskDots(dlg)) == static_cast<int>(password.size()); }, 10s))
            break;
    }
    if (!shot.empty()) {
        xdrive::WaitScreenStable(dlg, 300ms, 10s);
        xdrive::Screenshot(dlg, shot);
    }
    xdrive::Click(dlg.GetTopLeft() + kLoginButton);
}

std::string UserOperations(const ProgramRun& run) {
    std::string text = run.ReadAll("log_quillmarsh/UserOper");
    UnscrambleText(GetUnscrambleTable(), text.data());
    return wxString(text.c_str(), wxCSConv("GBK")).utf8_string();
}

bool WhileTerminalStopped(const ProgramRun& run, const std::function<void()>& act) {
    const pid_t pid = run.TerminalPid();
    ::kill(pid, SIGSTOP);
    const bool stopped = xdrive::WaitUntil(
        [&] {
            const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
            const size_t end = stat.rfind(')');
            return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
        },
        10s);
    act();
    ::kill(pid, SIGCONT);
    return stopped;
}

std::string FrontTradingDay(const ProgramRun& run) {
    std::string day;
    xdrive::WaitUntil(
        [&] {
            std::smatch m;
            const std::string err = run.Read("front.err");
            if (!std::regex_search(err, m, std::regex("trading day ([0-9]{8})"))) return false;
            day = m[1];
            return true;
        },
        60s);
    return day;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Logs in and confirms the statement; the main window's X id, 0 when it did not come.
unsigned long StartAndLogIn(ProgramRun& run, const std::vector<std::string>& frontArgs) {
    run.Edit("syscfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    if (!run.StartFront(frontArgs) || !run.StartTerminal()) return 0;
    return LogInToMainWindow(run);
}

std::string FrontDataWithPosition(const ProgramRun& run, const std::string& folder, const std::string& drop,
                                  const std::string& extra) {
    const std::string dir = run.Dir() + "/" + folder;
    const std::string copy = "cp -r '" + std::string(QM_BIN_DIR) + "/ctpdata' '" + dir + "'";
    if (std::system(copy.c_str()) != 0) return "";
    std::ifstream in(dir + "/positions.csv");
    std::string kept, line;
    while (std::getline(in, line))
        if (line.rfind(drop, 0) != 0) kept += line + "\n";
    in.close();
    std::ofstream(dir + "/positions.csv") << kept << extra << "\n";
    return dir;
}

bool MoveFrontDay(ProgramRun& run, const std::string& folder, const std::string& day, const std::string& preDay) {
    const std::string ini = folder + "/front.ini";
    run.Edit(ini, "PreTradingDay=20250611", "PreTradingDay=" + preDay);
    run.Edit(ini, "\nTradingDay=20250612", "\nTradingDay=" + day);
    return run.Read(ini).find("\nTradingDay=" + day + "\nPreTradingDay=" + preDay + "\n") != std::string::npos;
}

unsigned long LogInToMainWindow(ProgramRun& run, const std::string& password) {
    wxRect dlg = xdrive::WaitForWindow(kLoginTitle, 60s);
    if (dlg.IsEmpty()) return 0;
    // The soft keyboard comes with the dialog when its password field takes the focus at once
    // (an account kept from the last run), else only at the click into that field: waited for
    // briefly once the dialog has been drawn.
    xdrive::WaitScreenStable(dlg, 500ms, 20s);
    xdrive::WaitForWindow(kKeyboardTitle, 3s);
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    LogIn(dlg, password);
    return ConfirmToMainWindow();
}

unsigned long ConfirmToMainWindow(std::chrono::seconds deadline) {
    unsigned long main = 0;
    xdrive::WaitUntil(
        [&] {
            unsigned long confirm = 0;
            if (!xdrive::FindWindowRect(kConfirmTitle, &confirm).IsEmpty()) {
                xdrive::Focus(confirm);
                xdrive::Key(WXK_RETURN);
            }
            return !xdrive::FindWindowRect(kMainTitle, &main).IsEmpty();
        },
        deadline);
    return main;
}

std::string SettledNextDay(const ProgramRun& run) {
    static const std::regex settled("trading day (\\d{8}) settled; trading day (\\d{8}) begins");
    const std::string err = run.Read("front.err");
    std::smatch m;
    return std::regex_search(err, m, settled) ? m[2].str() : std::string();
}

std::string SettleAndConfirm(ProgramRun& run, std::string& why, const std::string& shot) {
    if (::kill(run.FrontPid(), SIGRTMIN + 2) != 0) {
        why = "the front could not be told to settle";
        return std::string();
    }
    if (!xdrive::WaitUntil([&] { return !SettledNextDay(run).empty(); }, 60s)) {
        why = "the front did not settle: " + run.Read("front.err");
        return std::string();
    }
    const std::string next = SettledNextDay(run);
    unsigned long window = 0;
    if (!xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kConfirmTitle, &window).IsEmpty(); }, 120s)) {
        why = "no new statement: " + xdrive::MappedTitles() + run.Stderr();
        return std::string();
    }
    const wxRect confirm = xdrive::FindWindowRect(kConfirmTitle);
    xdrive::WaitScreenStable(confirm, 300ms, 10s);
    if (!shot.empty()) xdrive::Screenshot(confirm, shot);
    xdrive::Focus(window);
    xdrive::Key(WXK_RETURN);
    if (!xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kConfirmTitle).IsEmpty(); }, 60s)) {
        why = "the statement stayed: " + xdrive::MappedTitles();
        return std::string();
    }
    if (!xdrive::WaitUntil(
            [&] { return run.ReadAll("").find("day rollover: trading day " + next + " ready") != std::string::npos; },
            120s)) {
        why = "the terminal's day " + next + " did not get ready: " + run.ReadAll("log");
        return std::string();
    }
    return next;
}

void ConfirmAndWaitMain(ProgramRun& run, const wxRect& confirm, unsigned long& mainWindow) {
    unsigned long confirmWindow = 0;
    xdrive::FindWindowRect(kConfirmTitle, &confirmWindow);
    xdrive::WaitScreenStable(confirm, 300ms, 10s);
    xdrive::Focus(confirmWindow);
    xdrive::Key(WXK_RETURN);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(kMainTitle, &mainWindow).IsEmpty(); }, 60s))
        << xdrive::MappedTitles() << run.Stderr();
}

void KeyboardOnlyInput(ProgramRun& run) {
    for (const char* key : {"bMouseInputInstrumentId", "bMouseInputPrice", "bMouseInputVolume"})
        run.Edit("syscfg.xml", std::string("<") + key + ">1<", std::string("<") + key + ">0<");
}

wxRect OpenMenuBar(unsigned long window) {
    using namespace std::chrono_literals;
    xdrive::Focus(window);
    wxRect rect;
    for (const xdrive::MappedWindow& w : xdrive::MappedWindows())
        if (w.id == window) rect = w.rect;
    if (rect.IsEmpty()) return wxRect();
    xdrive::Click(rect.GetTopLeft() + wxPoint(20, 12));
    return xdrive::WaitForMenuDrawn(60s);
}

// The first menu opened, Right walks to the menu, Down to the entry.
void MenuCommand(unsigned long window, int menu, int entry) {
    OpenMenuBar(window);
    for (int i = 0; i < menu; ++i) xdrive::Key(WXK_RIGHT);
    for (int i = 0; i <= entry; ++i) xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
}

void ChoosePluginEntry(unsigned long window, const wxRect& main, int index, const std::string& shot) {
    using namespace std::chrono_literals;
    xdrive::Focus(window);
    xdrive::Click(main.GetTopLeft() + wxPoint(20, 12));
    // Keys sent before a menu is drawn reach the main window instead.
    wxRect menu = xdrive::WaitForMenuDrawn(60s);
    for (int i = 0; i < 2; ++i) menu = xdrive::KeyToOtherMenu(WXK_LEFT, menu, 60s);
    for (int i = 0; i <= index; ++i) {
        const wxImage before = xdrive::GrabScreen(menu);
        xdrive::Key(WXK_DOWN);
        xdrive::WaitScreenChange(menu, before, 30s);
        xdrive::WaitScreenStable(menu, 200ms, 5s);
    }
    if (!shot.empty()) xdrive::Screenshot(main, shot);
    xdrive::Key(WXK_RETURN);
}

bool ChooseListEntry(const wxPoint& choice, int n) {
    using namespace std::chrono_literals;
    // Keys before the list is up would go to the dialog's tree; a click while the page lays
    // itself out is lost.
    wxRect list;
    for (int attempt = 0; attempt < 3 && list.IsEmpty(); ++attempt) {
        xdrive::Click(choice);
        list = xdrive::WaitForListDrawn(20s);
    }
    if (list.IsEmpty()) return false;
    xdrive::Key(WXK_HOME);
    // Each step is awaited in the list's highlight: keys that a starved program takes after its
    // list has gone walk the closed choice instead, one choice after another.
    for (int i = 0; i < n; ++i) {
        const wxImage before = xdrive::GrabScreen(list);
        // Straight through XTest: the toolkit's simulator takes 70 ms a key.
        xdrive::KeyWith(WXK_DOWN, 0);
        if (!xdrive::WaitScreenChange(list, before, 20s)) return false;
    }
    xdrive::Key(WXK_RETURN);
    // The choice is made once the list has closed.
    return xdrive::WaitUntil([] { return xdrive::FindListRect().IsEmpty(); }, 20s);
}

bool ShowSettingsPage(const wxRect& dlg, int row) {
    using namespace std::chrono_literals;
    // The page area right of the tree, above the dialog's buttons.
    const wxRect page(PageAt(dlg, 0, 0), wxSize(dlg.width - 180, 330));
    const wxImage before = xdrive::GrabScreen(page);
    // A click while the dialog lays itself out is lost: clicked again while the page stays.
    for (int attempt = 0; attempt < 3; ++attempt) {
        xdrive::Click(TreeRow(dlg, row));
        if (xdrive::WaitRepaint(page, before, 300ms, 20s)) return true;
    }
    return false;
}

bool AddF5VolumeMultiple(const wxRect& dlg, int row, const std::string& volume) {
    using namespace std::chrono_literals;
    // F5 in the key choice: the empty entry, then the key names by key code (57 before F1).
    constexpr int kF5Entry = 62;
    if (!ChooseListEntry(PageAt(dlg, 132, 294), kF5Entry)) return false;
    // The row's band in the list: the added row shows there, then the editor of its multiple.
    const wxRect band(PageAt(dlg, 10, 92 + 21 * row), wxSize(460, 17));
    const wxImage empty = xdrive::GrabScreen(band);
    xdrive::Click(PageAt(dlg, 309, 296));
    if (!xdrive::WaitRepaint(band, empty, 300ms, 20s)) return false;
    const wxImage added = xdrive::GrabScreen(band);
    xdrive::Click(PageAt(dlg, 130, 100 + 21 * row));
    if (!xdrive::WaitRepaint(band, added, 300ms, 20s)) return false;
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type(volume);
    xdrive::Key(WXK_RETURN);
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    return true;
}

wxRect OpenSettings(unsigned long window, int optionsMenu) {
    using namespace std::chrono_literals;
    OpenMenuBar(window);
    for (int i = 0; i < optionsMenu; ++i) xdrive::Key(WXK_RIGHT);
    xdrive::Key(WXK_UP);
    xdrive::Key(WXK_UP);
    xdrive::Key(WXK_RETURN);
    return xdrive::WaitForWindow(kSettingsTitle, 60s);
}

wxPoint FindPage(const wxRect& main) {
    const wxImage img = xdrive::GrabScreen(main);
    if (!img.IsOk()) return wxPoint(-1, -1);
    for (int y = 60; y < img.GetHeight(); ++y) {
        int run = 0;
        for (int x = 0; x < img.GetWidth(); ++x) {
            const bool page = img.GetRed(x, y) == 255 && img.GetGreen(x, y) == 255 && img.GetBlue(x, y) == 240;
            run = page ? run + 1 : 0;
            if (run >= 300) return main.GetTopLeft() + wxPoint(x - run + 1, y);
        }
    }
    return wxPoint(-1, -1);
}

wxRect EnlargeMain(unsigned long window) {
    using namespace std::chrono_literals;
    xdrive::MoveResize(window, wxRect(0, 0, 1100, 860));
    wxRect main;
    xdrive::WaitUntil([&] { return (main = xdrive::FindWindowRect(kMainTitle)).width == 1100; }, 60s);
    return main;
}

wxPoint OpenPage(unsigned long window, const wxRect& main, int menu, int entry) {
    using namespace std::chrono_literals;
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    const wxPoint before = FindPage(main);
    // A page that replaces another in the same place: its area shows another picture.
    const wxRect beforeArea = before.x < 0 ? wxRect()
                                           : wxRect(before, wxPoint(main.GetRight(), std::min(main.GetBottom(), before.y + 300)));
    const wxImage beforePicture = xdrive::GrabScreen(beforeArea);
    MenuCommand(window, menu, entry);
    wxPoint at(-1, -1);
    xdrive::WaitUntil(
        [&] {
            xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 5s);
            const wxPoint first = FindPage(main);
            xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 5s);
            at = FindPage(main);
            const bool replaced =
                at == before && xdrive::DifferingBytes(xdrive::GrabScreen(beforeArea), beforePicture) > 3000;
            return at.x >= 0 && at == first && (at != before || replaced);
        },
        60s);
    return at;
}

bool QuoteCellShown(const wxRect& cell) {
    const wxImage img = xdrive::GrabScreen(cell);
    if (!img.IsOk()) return false;
    // The background is the commonest colour; the text's pixels stand apart from it.
    std::map<unsigned long, long> colours;
    const auto rgb = [&](int x, int y) {
        return (unsigned long)img.GetRed(x, y) << 16 | (unsigned long)img.GetGreen(x, y) << 8 | img.GetBlue(x, y);
    };
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) ++colours[rgb(x, y)];
    const unsigned long back =
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    long text = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
            const unsigned long c = rgb(x, y);
            int apart = 0;
            for (int shift : {0, 8, 16}) apart = std::max(apart, std::abs(int((c >> shift) & 255) - int((back >> shift) & 255)));
            text += apart > 30;
        }
    return text > 10;
}

bool ClickQuoteRow(const wxRect& main, int x, int row) {
    // The instrument's name cell: its text shown, on blue once selected.
    const int top = 97 + 23 * row;
    const wxRect name(main.x + 4, main.y + top, 60, 14);
    const auto selected = [&] {
        const wxImage img = xdrive::GrabScreen(name);
        long blue = 0;
        for (int py = 0; py < img.GetHeight(); ++py)
            for (int px = 0; px < img.GetWidth(); ++px) blue += img.GetBlue(px, py) > 150 && img.GetRed(px, py) < 120;
        return blue > name.width * name.height / 3;
    };
    if (!xdrive::WaitUntil([&] { return QuoteCellShown(name); }, 60s)) return false;
    const auto end = std::chrono::steady_clock::now() + qmtest::Loaded(60s);
    for (int clicks = 1;; ++clicks) {
        xdrive::Click(main.GetTopLeft() + wxPoint(x, top + 7));
        if (xdrive::WaitUntil(selected, 15s)) {
            if (clicks > 1) std::printf("quote row %d selected at click %d\n", row, clicks);
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            std::printf("quote row %d not selected after %d clicks\n", row, clicks);
            return false;
        }
    }
}

int DarkPixels(const wxImage& img) {
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            n += img.GetRed(x, y) < 100 && img.GetGreen(x, y) < 100 && img.GetBlue(x, y) < 100;
    return n;
}

bool ClickListRow(const wxRect& row, const wxPoint& at, const wxRect& list, int clicks) {
    if (!xdrive::WaitUntil([&] { return DarkPixels(xdrive::GrabScreen(row)) > 20; }, 60s)) {
        std::printf("the list row at %d,%d did not come\n", row.x, row.y);
        xdrive::Screenshot(list, "ListRowMissing");
        return false;
    }
    xdrive::WaitScreenStable(list, 500ms, 20s);
    const wxImage unselected = xdrive::GrabScreen(row);
    // Chosen already (the lists' highlight behind the row): a click would change nothing.
    if (xdrive::ColourShare(unselected, 189, 189, 255) > 0.5) return true;
    // A refill of the list (a query's answer after a trade) drops the choice: the list is let
    // settle again before each further click.
    for (int tries = 0; tries < clicks; ++tries) {
        if (tries > 0) xdrive::WaitScreenStable(list, 1000ms, 20s);
        xdrive::Click(at);
        if (!xdrive::WaitScreenChange(row, unselected, 10s)) continue;
        xdrive::WaitScreenStable(row, 500ms, 10s);
        if (xdrive::DifferingBytes(unselected, xdrive::GrabScreen(row)) > 100) return true;
    }
    std::printf("the list row at %d,%d not selected after %d clicks\n", row.x, row.y, clicks);
    return false;
}

bool ClickFirstPositionRow(const wxRect& main) {
    const wxRect row(main.x, main.y + 382, main.width / 2 - 10, 20);
    // The positions page is chosen first and again when an order's notice brought its own
    // page forward.
    for (int round = 0; round < 3; ++round) {
        if (!ShowTab(main.GetTopLeft() + wxPoint(216, 345))) continue;
        if (ClickListRow(row, main.GetTopLeft() + wxPoint(120, 392), wxRect(main.x, main.y + 355, main.width / 2, 200), 2))
            return true;
    }
    return false;
}

bool WaitTabStripDrawn(const wxPoint& label) {
    const wxRect strip = wxRect(label.x - 200, label.y - 12, 400, 24).Intersect(wxRect(xdrive::ScreenSize()));
    return xdrive::WaitUntil([&] { return DarkPixels(xdrive::GrabScreen(strip)) > 50; }, 60s);
}

bool ShowTab(const wxPoint& label) {
    // Above the label's text: white on the chosen tab, the strip's warm shade on the others.
    const wxRect above(label.x - 15, label.y - 10, 30, 4);
    const auto chosen = [&] { return xdrive::ColourShare(xdrive::GrabScreen(above), 255, 255, 255) > 0.9; };
    if (!WaitTabStripDrawn(label)) return false;
    for (int tries = 0; tries < 3; ++tries) {
        if (chosen()) return true;
        xdrive::Click(label);
        if (xdrive::WaitUntil(chosen, 15s)) return true;
    }
    std::printf("the tab at %d,%d not chosen after 3 clicks\n", label.x, label.y);
    return false;
}

bool MarkTicked(const wxPoint& mark) {
    const wxImage img = xdrive::GrabScreen(wxRect(mark.x - 8, mark.y - 8, 16, 16));
    int blue = 0;
    for (int y = 0; img.IsOk() && y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            blue += img.GetRed(x, y) < 130 && img.GetGreen(x, y) > 110 && img.GetGreen(x, y) < 190 && img.GetBlue(x, y) > 210;
    return blue > 40;
}

bool TickMark(const wxPoint& at, const wxPoint& mark) {
    if (MarkTicked(mark)) return true;
    for (int tries = 0; tries < 3; ++tries) {
        xdrive::Click(at);
        // Long enough for a slow window: a second click on a box that took the first unticks it.
        if (xdrive::WaitUntil([&] { return MarkTicked(mark); }, 15s)) return true;
    }
    std::printf("the mark at %d,%d not ticked after 3 clicks\n", mark.x, mark.y);
    return false;
}

bool NameLayout(ProgramRun& run, const std::string& name) {
    const wxRect ask = xdrive::WaitForWindow(kAskLayoutNameTitle, 60s);
    if (ask.IsEmpty()) {
        std::printf("no layout name window: %s\n", xdrive::MappedTitles().c_str());
        return false;
    }
    xdrive::WaitScreenStable(ask, 300ms, 10s);
    xdrive::Type(name);
    xdrive::Key(WXK_RETURN);
    return xdrive::WaitUntil([&] { return run.Exists("userlayout/" + name + ".layout"); }, 60s);
}

bool SelectPositionRow(int row) {
    const wxPoint tab(205, 544);
    const int y = 592 + row * 19;
    const wxRect band(0, y - 8, 380, 16);
    // An order's notice brings the orders page forward, also one the terminal hears of late: a
    // click meant for the position list then lands on that page, and the tab is chosen again.
    for (int round = 0; round < 3; ++round) {
        if (!ShowTab(tab)) continue;
        if (!xdrive::WaitUntil([&] { return DarkPixels(xdrive::GrabScreen(band)) > 20; }, 20s)) continue;
        if (ClickListRow(band, wxPoint(40, y), wxRect(0, 562, 620, 300), 2)) return true;
    }
    std::printf("position row %d not selected\n", row);
    return false;
}

wxRect ClickForWindow(const wxPoint& at, const std::string& titleUtf8) {
    wxRect shown;
    for (int attempt = 0; attempt < 3 && shown.IsEmpty(); ++attempt) {
        xdrive::Click(at);
        shown = xdrive::WaitForWindow(titleUtf8, 20s);
    }
    return shown;
}

bool RightClickForMenu(const wxPoint& at) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        xdrive::MoveTo(at + wxPoint(0, 1));
        xdrive::RightClick(at);
        if (!xdrive::WaitForMenuDrawn(20s).IsEmpty()) return true;
    }
    return false;
}

void RowMenuEntry(const wxPoint& at, int n) {
    // Keys pressed before the menu is mapped and drawn go to the list or another window
    // instead; on a loaded machine the menu can take seconds.
    if (!RightClickForMenu(at)) {
        std::printf("no menu at %d,%d\n", at.x, at.y);
        return;
    }
    for (int i = 0; i < n; ++i) xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
}

bool AnswerFileChooser(const std::string& title, const std::string& path, const std::string& shownFolder) {
    unsigned long dlg = 0;
    const wxRect rect = xdrive::WaitForWindow(title, 60s);
    if (rect.IsEmpty()) {
        std::fprintf(stderr, "awaited the file chooser %s\n", title.c_str());
        return false;
    }
    xdrive::FindWindowRect(title, &dlg);
    // Its folder listed.
    xdrive::WaitScreenStable(rect, 500ms, 60s);
    // The chooser lists every folder typed on the way for its completion, on its main thread: a
    // crowded one such as /tmp holds it up for a minute on a busy machine. Below the folder it
    // shows, the path goes in relative to it.
    std::string typed = path;
    if (!shownFolder.empty() && path.rfind(shownFolder + "/", 0) == 0) typed = path.substr(shownFolder.size() + 1);
    // Keys go in order: the location field (Ctrl+L) takes them whether or not it was open.
    const wxImage listed = xdrive::GrabScreen(rect);
    xdrive::Focus(dlg);
    xdrive::KeyWith('L', wxMOD_CONTROL);
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type(typed);
    const auto gone = [&] { return xdrive::FindWindowRect(title).IsEmpty(); };
    // The path shown in the field.
    xdrive::WaitRepaint(rect, listed, 500ms, 60s);
    const wxImage typedIn = xdrive::GrabScreen(rect);
    xdrive::Key(WXK_RETURN);
    if (xdrive::WaitUntil(gone, 30s)) return true;
    // The chooser may take a first Enter for a completion of the typed folder: once it has shown
    // that (and stands still), Enter again; a chooser that has not yet reacted gets no second key.
    if (xdrive::DifferingBytes(xdrive::GrabScreen(rect), typedIn) > 0 && xdrive::WaitScreenStable(rect, 500ms, 30s) &&
        !gone())
        xdrive::Key(WXK_RETURN);
    if (xdrive::WaitUntil(gone, 30s)) return true;
    std::fprintf(stderr, "awaited the file chooser %s closed on %s\n", title.c_str(), typed.c_str());
    xdrive::Screenshot(rect, "FileChooserLeftOpen");
    return false;
}

bool DragTo(const wxPoint& from, const wxPoint& to) {
    wxUIActionSimulator sim;
    const std::vector<wxRect> before = xdrive::MappedRects();
    xdrive::MoveTo(from);
    xdrive::WaitUntil([] { return false; }, 200ms);
    sim.MouseDown();
    for (int i = 1; i <= 20; ++i) {
        xdrive::MoveTo(from + wxPoint((to.x - from.x) * i / 20, (to.y - from.y) * i / 20));
        xdrive::WaitUntil([] { return false; }, 50ms);
    }
    // A drop acts on the hint its drag showed: the button is let go once the hint window stands
    // over the point. A starved program takes the moves above as one, which starts the drag but
    // shows no hint, so the pointer keeps moving a pixel to and fro meanwhile.
    int wiggle = 0;
    const bool hinted = xdrive::WaitUntil(
        [&] {
            for (const wxRect& r : xdrive::MappedRects())
                if (r.Contains(to) && std::find(before.begin(), before.end(), r) == before.end()) return true;
            xdrive::MoveTo(to + wxPoint(++wiggle % 2, 0));
            return false;
        },
        20s);
    xdrive::MoveTo(to);
    xdrive::WaitUntil([] { return false; }, 100ms);
    sim.MouseUp();
    return hinted;
}

void LoadLayoutByKeys(unsigned long window, int optionsMenu, int n) {
    OpenMenuBar(window);
    for (int i = 0; i < optionsMenu; ++i) xdrive::Key(WXK_RIGHT);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RIGHT);
    for (int i = 0; i < n; ++i) xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
}

void LoadClassicLayout(unsigned long window) { LoadLayoutByKeys(window, 6, 1); }

std::vector<std::string> CutOffLines(const std::string& log) {
    std::vector<std::string> lines;
    for (size_t at = log.find("texts cut off"); at != std::string::npos; at = log.find("texts cut off", at + 1)) {
        const size_t start = log.rfind('[', at);
        const size_t next = log.find(" : ", at);  // the time stamp of the next entry
        const size_t end = next == std::string::npos ? next : log.rfind('\n', next);
        lines.push_back(log.substr(start, end == std::string::npos ? end : end - start));
    }
    return lines;
}

namespace {
bool ButtonEdge(const wxImage& img, int x, int y) {
    return img.GetRed(x, y) == 128 && img.GetGreen(x, y) == 128 && img.GetBlue(x, y) == 128;
}
}  // namespace

GroupButtons FindGroupButtons(const wxRect& main) {
    GroupButtons found;
    const wxRect row(main.x, main.y + 20, main.width, 70);
    const wxImage img = xdrive::GrabScreen(row);
    if (!img.IsOk()) return found;
    for (int y = 0; y < img.GetHeight(); ++y) {
        GroupButtons at;
        for (int x = main.width / 3; x < img.GetWidth();) {
            int end = x;
            while (end < img.GetWidth() && ButtonEdge(img, end, y)) ++end;
            if (end - x == 72) at.buttons.push_back(main.x + x);
            if (end - x == kGroupMoreRun) at.more = main.x + x;
            x = end == x ? x + 1 : end;
        }
        if (at.buttons.size() > found.buttons.size() || (found.buttons.empty() && at.more >= 0 && found.more < 0)) {
            at.y = row.y + y;
            found = at;
        }
    }
    // The selected group's button face: 214, 48, 18 in the middle of its left part.
    for (int x : found.buttons) {
        const int px = x - main.x + 6, py = found.y - row.y + 8;
        if (py < img.GetHeight() && img.GetRed(px, py) > 190 && img.GetGreen(px, py) < 80) ++found.redButtons;
    }
    return found;
}


void StartRelogin(unsigned long window) {
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::Focus(window);
    xdrive::Click(main.GetTopLeft() + wxPoint(20, 12));
    xdrive::WaitScreenStable(wxRect(main.x, main.y, 300, 200), 300ms, 5s);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_DOWN);
    xdrive::Key(WXK_RETURN);
}

WindowManager::WindowManager(const std::string& log) {
    m_pid = ::fork();
    if (m_pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execlp("metacity", "metacity", "--sm-disable", "--compositor=none", static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

WindowManager::~WindowManager() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}

bool WindowManager::WaitRunning(std::chrono::milliseconds deadline) const {
    return m_pid > 0 && xdrive::WaitUntil([] { return xdrive::WindowManagerRunning(); }, deadline);
}
