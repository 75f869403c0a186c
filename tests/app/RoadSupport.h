// What the road tests of the built program share: window titles and the login steps.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

inline const std::string kLoginTitle = "\xE7\x94\xA8\xE6\x88\xB7\xE7\x99\xBB\xE5\xBD\x95";                    // 用户登录
inline const std::string kConfirmTitle = "\xE7\xBB\x93\xE7\xAE\x97\xE5\x8D\x95\xE7\xA1\xAE\xE8\xAE\xA4";      // 结算单确认
inline const std::string kKeyboardTitle = "\xE8\xBD\xAF\xE9\x94\xAE\xE7\x9B\x98";  // 软键盘
inline const std::string kMainTitle = "Quillmarsh \xE4\xBA\xA4\xE6\x98\x93\xE7\xBB\x88\xE7\xAB\xAF  -  880001"; // Quillmarsh 交易终端  -  880001
inline const std::string kDeleteTitle = "\xE5\x88\xA0\xE9\x99\xA4\xE5\x90\x88\xE7\xBA\xA6";  // 删除合约
inline const std::string kQuitTitle = "\xE9\x80\x80\xE5\x87\xBA";  // 退出
inline const std::string kAskLayoutNameTitle = "\xE4\xBF\x9D\xE5\xAD\x98\xE7\x89\x88\xE9\x9D\xA2";  // 保存版面
// The side pane's menu of the account settings pages.
inline constexpr int kConfigMenu = 1;

// A window manager (metacity) on the test's display while the object lives, its output in the
// log file.
class WindowManager {
public:
    explicit WindowManager(const std::string& log);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Waits until it has taken the display; false at the deadline or when it did not start.
    bool WaitRunning(std::chrono::milliseconds deadline) const;

private:
    int m_pid = -1;
};

// Positions of the login dialog's controls (client coordinates).
inline const wxPoint kPassword(250, 190), kLoginButton(440, 192);

// The characters the login dialog at dlg shows in its password field (its mask dots); -1 when
// the screen cannot be read.
int MaskDots(const wxRect& dlg);
// Types the password into the login dialog at dlg and presses login (a screenshot first when
// shot is given).
void LogIn(const wxRect& dlg, const std::string& password, const std::string& shot = "");
size_t Count(const std::string& text, const std::string& part);
// The main window without its status bar, whose clock moves every second: the part a wait for a
// still screen watches.
inline wxRect AboveStatusBar(const wxRect& main) { return wxRect(main.x, main.y, main.width, main.height - 30); }

class ProgramRun;
// The trading day the front announces when it listens ("" when it did not within a minute).
std::string FrontTradingDay(const ProgramRun& run);
// The terminal's log of the user's operations so far, readable (UTF-8).
std::string UserOperations(const ProgramRun& run);
// Does what act does (clicks, keys) while the terminal stands still (stopped until act is done,
// then resumed): the terminal takes them all in one go, as a program that has fallen behind on a
// loaded machine does. False when the terminal was not seen stopped.
bool WhileTerminalStopped(const ProgramRun& run, const std::function<void()>& act);
// The trading day the front's settlement began, "" until it settled.
std::string SettledNextDay(const ProgramRun& run);
// Settles the front's day now while the terminal is logged in, waits for the new statement (a
// screenshot of it when shot is given), confirms it with Enter and waits until the terminal's new
// day is ready. The new trading day, "" with why set when a step did not come.
std::string SettleAndConfirm(ProgramRun& run, std::string& why, const std::string& shot = "");
// Confirms the statement with Enter and waits for the main window.
void ConfirmAndWaitMain(ProgramRun& run, const wxRect& confirm, unsigned long& mainWindow);

class ProgramRun;
// Logs in and confirms the statement; the main window's X id, 0 when it did not come.
unsigned long LogInToMainWindow(ProgramRun& run, const std::string& password = "qm888888");
// Starts the front (with the extra arguments) and the terminal without the login check and logs
// in; the main window's X id, 0 when a step failed.
unsigned long StartAndLogIn(ProgramRun& run, const std::vector<std::string>& frontArgs = {});
// Answers the layout's name window (once it shows and is still) with the name, then waits for
// userlayout/<name>.layout; false when either did not come.
bool NameLayout(ProgramRun& run, const std::string& name);
// A copy of the front's data in the run's folder whose positions.csv keeps the lines that do
// not start with drop and ends with the line extra; the copy's path, "" when it could not be made.
std::string FrontDataWithPosition(const ProgramRun& run, const std::string& folder, const std::string& drop,
                                  const std::string& extra);
// Moves the trading day of that copy (its front.ini) to day, the trading day before it being preDay;
// false when the file did not take it.
bool MoveFrontDay(ProgramRun& run, const std::string& folder, const std::string& day, const std::string& preDay);

// Clicks the quotation window's row (0 the first) at column x once the row is drawn (a click on
// the grid before its rows are there selects nothing), again while the row does not show itself
// selected; false when it was not selected within a minute.
bool ClickQuoteRow(const wxRect& main, int x, int row = 0);
// A cell of the quotation grid shows its text, on the grid's black or on a selected row (the bare
// window before the layout shows has none).
bool QuoteCellShown(const wxRect& cell);

// The pixels of the picture that are dark (text on a light list).
int DarkPixels(const wxImage& img);
// Clicks a list's row (its screen band) at the point once the row holds text and the list is
// still, again while its highlight does not stay (a click before the rows, or a refill of the
// list, leaves nothing chosen); true at once when it shows selected already; false when it was
// not selected after that many clicks.
bool ClickListRow(const wxRect& row, const wxPoint& at, const wxRect& list, int clicks = 6);
// The same for the first row of the positions page in the default layout, the page chosen first.
bool ClickFirstPositionRow(const wxRect& main);

// Waits until the tab strip around a tab's label (at the point) shows its labels; false when it
// did not within a minute.
bool WaitTabStripDrawn(const wxPoint& label);
// Clicks a notebook tab (its label at the point) once the tab strip is drawn, again while the tab
// does not show itself chosen (its label on white); false when it was not chosen within a minute.
bool ShowTab(const wxPoint& label);
// Clicks at the point (a tick box's or radio button's mark or its label) again while the mark,
// centred at mark, does not show the toolkit's blue (ticked, chosen); false when it did not.
bool TickMark(const wxPoint& at, const wxPoint& mark);
// Whether the mark centred at the point shows that blue.
bool MarkTicked(const wxPoint& mark);

// With the main window at 0,0 in 1280 by 1000 in the default layout: the positions tab clicked
// (again while the row does not show: the page did not change, or a new order's notice brought
// the order list back) until the positions list's row (0-based) holds text, then the row
// selected; false when a step did not come.
bool SelectPositionRow(int row);

// A click at the screen point, again while the window of that title does not come (a busy
// window lost the click); the window's rectangle, empty when none came after three clicks.
wxRect ClickForWindow(const wxPoint& at, const std::string& titleUtf8);

// A right click at the screen point; returns once its menu is mapped and drawn (keys pressed
// before that go to the window); false when no menu came. A click the window lost (while it
// repainted, or before it was ready) is given again.
bool RightClickForMenu(const wxPoint& at);

// A right click at the screen point, then the n-th entry of the menu it opens (separators are
// skipped) by keys; no keys when no menu came.
void RowMenuEntry(const wxPoint& at, int n);

// Turns off the mouse panes that a click into the order entry's contract, price and volume fields
// opens, for tests that type into those fields as a keyboard user does.
void KeyboardOnlyInput(ProgramRun& run);
// Runs entry (0-based) of menu (0-based) of the main window from the keyboard.
// Opens the menu bar's first menu by a click on its title (F10 is a command's key in the shipped
// settings) and waits until it is drawn; its rectangle, empty when none came.
wxRect OpenMenuBar(unsigned long window);
void MenuCommand(unsigned long window, int menu, int entry);
// Opens the plug-in menu (the one before Help: from the first menu, two to the left) and
// chooses its entry at index (0 the manager); each menu and each highlight is awaited before
// the next key. A screenshot of the open menu under shot when one is named.
void ChoosePluginEntry(unsigned long window, const wxRect& main, int index, const std::string& shot = "");
// The options menu of the shipped demo's menu bar (system, account, order, query, transfer,
// position with plug-ins on, option orders in the option run mode, options).
inline constexpr int kDemoOptionsMenu = 7;
// Confirms the statement whenever it shows until the main window comes; its X id, 0 when it
// did not come.
unsigned long ConfirmToMainWindow(std::chrono::seconds deadline = std::chrono::seconds(120));

inline const std::string kSettingsTitle = "\xE7\xB3\xBB\xE7\xBB\x9F\xE8\xAE\xBE\xE7\xBD\xAE";  // 系统设置
// Opens the settings entry of the options menu with the keys: the first menu opened, Right
// walks to the options menu, Up twice from its top picks the entry above the last one. The
// dialog's rectangle, empty when it did not come.
wxRect OpenSettings(unsigned long window, int optionsMenu);
// Row i of the settings dialog's page tree (all nodes open) and a point of its page area, in
// screen coordinates.
inline wxPoint TreeRow(const wxRect& dlg, int row) { return dlg.GetTopLeft() + wxPoint(80, 21 + 24 * row); }
inline wxPoint PageAt(const wxRect& dlg, int x, int y) { return dlg.GetTopLeft() + wxPoint(172 + x, 8 + y); }
// Clicks the choice control at the point until its list is up, then chooses the list's entry n
// (0 the first) by keys, each step awaited in the list; false when the list did not come, a step
// did not show or the list did not close.
bool ChooseListEntry(const wxPoint& choice, int n);
// Clicks the page tree's row (again while a click is lost) and waits until the page area shows
// the new page and is still; false when it did not (the row's page was shown already).
bool ShowSettingsPage(const wxRect& dlg, int row);
// On the settings dialog's advanced page (opened by the caller): F5 chosen in the key list, a
// row added (the list's row-th, 0-based) and its volume multiple typed; false when the key list,
// the row or its editor did not come.
bool AddF5VolumeMultiple(const wxRect& dlg, int row, const std::string& volume);
// The top-left screen point of the account page in the side pane: the first row of the window
// that holds a long run of the pages' background colour; (-1, -1) when none.
wxPoint FindPage(const wxRect& main);
// Room for a whole side page: the main window moved to the screen's corner and made 1100 by
// 860; its rectangle.
wxRect EnlargeMain(unsigned long window);
// Runs the menu entry and waits for its side page: the window settles, and the page's top row is
// another than before (the order lists share the pages' colour) and stays where it is. The
// page's top-left screen point, (-1, -1) when it did not come.
wxPoint OpenPage(unsigned long window, const wxRect& main, int menu, int entry);

inline const std::string kSaveAsTitle = "\xE5\x8F\xA6\xE5\xAD\x98\xE4\xB8\xBA";  // 另存为
// Answers the program's file chooser of that title (opened by the caller) with path, typed
// relative to shownFolder, the folder the chooser opens in, when it lies there; false when the
// chooser did not come or did not close.
bool AnswerFileChooser(const std::string& title, const std::string& path, const std::string& shownFolder = "");
inline bool AnswerSaveAs(const std::string& path, const std::string& shownFolder = "") {
    return AnswerFileChooser(kSaveAsTitle, path, shownFolder);
}
// Presses the left button at from, moves in steps to to and lets go there (a tab drag) once a
// window has come over to (the drop hint); false when none came (let go all the same).
bool DragTo(const wxPoint& from, const wxPoint& to);
// 选项 (menu optionsMenu of the bar, 0-based) → 载入版面 → the built-in layout n (0-based), from
// the keyboard.
void LoadLayoutByKeys(unsigned long window, int optionsMenu, int n);
// Outside the option run modes: 选项 (the seventh menu) → 载入版面 → 经典版面, the second
// built-in layout (212), from the keyboard.
void LoadClassicLayout(unsigned long window);
// The entries of the terminal's module log that name texts cut off (in a dialog or a page of the
// main window), each with its lines of controls.
std::vector<std::string> CutOffLines(const std::string& log);

// The quotation window's group buttons in the order toolbar row, found by their dark top edges:
// 72 pixels for a group button, 20 for the menu button.
constexpr int kGroupMoreRun = 20;
struct GroupButtons {
    std::vector<int> buttons;  // screen x of each button's left border, left to right
    int more = -1;             // screen x of the menu button's left border
    int y = -1;                // screen row of the buttons' top edge
    int redButtons = 0;        // buttons wearing the selected group's colour
};
GroupButtons FindGroupButtons(const wxRect& main);

// The demo user's local-order file of the day with one paused parked order, saved by an engine of
// the test's own in the run's folder; its path.
// (Defined in LocalOrderRoadTest.cpp, the one road-test file that links the engine.)
std::string WritePausedParkedOrder(const ProgramRun& run, const std::string& day);
// Runs relogin from the main window's system menu (lock, separator, relogin).
void StartRelogin(unsigned long window);
