// The pop-up message window, the web pop-up windows against a loopback web server, and the
// update question and progress pop-up of the running terminal, under the test display.
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include "terminal/app/Handoffs.h"
#include "terminal/app/Update.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/util/gui/PopMsgWin.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/util/gui/WebPopup.h"
#include "tests/app/UpdateServerKit.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// Exercises message pop-ups, web pop-ups and the update dialogs as real windows on the test
// display. A test makes a window, acts on it directly or from a second thread, then waits on a
// condition, because much of the work is queued to the toolkit's thread and is finished only when
// queued events have run. OwnerFrame collects the result events of message pop-ups, and
// LocalWebServer records what the web views request. Pop-ups are released before the frames they
// belong to, and destroyed frames are cleared by processing pending events.
bool WaitFor(const std::function<bool()>& cond, int ms = 10000) { return wxtest::WaitFor(cond, ms); }

// Takes the first shown window in the toolkit's list whose title matches exactly. Hidden windows
// and those already marked for deletion are passed over, so a window on its way out is not
// mistaken for a new one; the result is nullptr when nothing matches.
wxTopLevelWindow* FindTopLevel(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && static_cast<wxTopLevelWindow*>(w)->GetTitle() == title && !w->IsBeingDeleted())
            return static_cast<wxTopLevelWindow*>(w);
    return nullptr;
}

// Stands in for the program's window that owns a pop-up and keeps each result event as a pair of
// id and value, for example (1234, 1) after OK. The handler captures this object's address, so the
// object must stay in place while events can still arrive.
struct OwnerFrame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(10, 10), wxSize(200, 100));
    std::vector<std::pair<int, int>> results;
    OwnerFrame() {
        frame->Bind(wxEVT_POPMSG_RESULT, [this](wxCommandEvent& e) { results.emplace_back(e.GetId(), e.GetInt()); });
    }
    ~OwnerFrame() {
        // Destroy only schedules the deletion of a top-level window; processing the pending events
        // carries it out before the next test looks at the window list.
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
};

// The toolkit has taken the top-level window's map from the display: a map handled later would
// mark a window hidden in between as shown again.
bool MapHandled(wxWindow* window) {
    using GetWindow = void* (*)(void*);
    using GetState = int (*)(void*);
    using EventsPending = int (*)();
    // Looked up among the libraries already loaded in the process, so no toolkit headers are
    // needed. A symbol that is not found stays null and makes the function return false, which a
    // waiting test reports as a timeout.
    static const auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto getState = reinterpret_cast<GetState>(dlsym(RTLD_DEFAULT, "gdk_window_get_state"));
    static const auto pending = reinterpret_cast<EventsPending>(dlsym(RTLD_DEFAULT, "gdk_events_pending"));
    const int kWithdrawn = 1;  // GDK_WINDOW_STATE_WITHDRAWN, cleared when the map comes in
    void* gdkWindow = getWindow ? getWindow(window->GetHandle()) : nullptr;
    // Both conditions count: the withdrawn bit is cleared when the map is handled, and an empty
    // event queue shows that no further display event is waiting behind it.
    return gdkWindow && getState && pending && !(getState(gdkWindow) & kWithdrawn) && !pending();
}

} // namespace

// The X calls of the focus test, declared here: Xlib's macros clash with the toolkit's names.
extern "C" {
// These must agree with Xlib's own signatures: windows and times are unsigned long there, and its
// Bool and Status results are int.
struct _XDisplay;
_XDisplay* XOpenDisplay(const char*);
int XCloseDisplay(_XDisplay*);
unsigned long XDefaultRootWindow(_XDisplay*);
int XGetInputFocus(_XDisplay*, unsigned long*, int*);
int XSetInputFocus(_XDisplay*, unsigned long, int, unsigned long);
int XQueryPointer(_XDisplay*, unsigned long, unsigned long*, unsigned long*, int*, int*, int*, int*, unsigned int*);
int XSync(_XDisplay*, int);
}

// Without a window manager the keys follow the pointer (PointerRoot): a notice that comes up
// under the pointer leaves them with the window that had them, until the notice goes.
TEST(PopMsgWin, NoticeUnderThePointerLeavesTheKeysWhereTheyWere) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    // A connection of the test's own, separate from the toolkit's. Requests on it are buffered,
    // hence the XSync after the focus is set.
    _XDisplay* d = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, d);
    wxFrame* typing = new wxFrame(nullptr, wxID_ANY, "typing", wxPoint(100, 100), wxSize(400, 300));
    typing->Show();
    wxtest::Settle(typing);
    // The typing frame covers x 100 to 499 and y 100 to 399, so the pointer is inside it. The
    // notice is later placed at (150, 150), up and left of the pointer.
    ASSERT_TRUE(wxtest::MovePointerTo(wxPoint(250, 200)));
    const int kPointerRoot = 1;
    // The first 1 is the focus PointerRoot, the second the revert mode of the same value, and the
    // time 0 means the current time.
    XSetInputFocus(d, kPointerRoot, kPointerRoot, 0);
    XSync(d, 0);
    unsigned long root = 0, under = 0, focus = 0;
    int rx, ry, wx, wy, revert;
    unsigned int mask;
    // Without a window manager's frames a top-level window is a direct child of the root, so the
    // child reported here is the typing window itself. It is 0 until that window is mapped under
    // the pointer.
    ASSERT_TRUE(WaitFor([&] {
        XQueryPointer(d, XDefaultRootWindow(d), &root, &under, &rx, &ry, &wx, &wy, &mask);
        return under != 0;
    }));
    PopMsgWinParam p;
    p.Visible = 0;
    p.X = 150;
    p.Y = 150;
    std::snprintf(p.Title, sizeof p.Title, "%s", "询价通知");
    auto win = std::make_unique<CPopMsgWin>(p);
    ASSERT_TRUE(win->WaitWindowReady());
    win->ShowMsgEx(false, true, false, false, "a quote request");
    ASSERT_TRUE(WaitFor([&] { return win->GetWindow()->IsShownOnScreen(); }));
    wxtest::Settle(win->GetWindow());
    XGetInputFocus(d, &focus, &revert);
    // While the notice is up the focus must be the typing window by its id. Had it stayed
    // PointerRoot, keys would go to whichever window is under the pointer.
    EXPECT_EQ(under, focus) << "the keys went with the pointer to the notice";
    win->GetWindow()->Close();
    // The hold is given back when the closed notice is gone: wait for it.
    EXPECT_TRUE(WaitFor([&] {
        XGetInputFocus(d, &focus, &revert);
        return focus == (unsigned long)kPointerRoot;
    })) << "the keys follow the pointer again; focus " << focus;
    win.reset();
    typing->Destroy();
    wxTheApp->ProcessPendingEvents();
    XCloseDisplay(d);
}

// Checks the text computation alone, without a window: what the box holds after one message, given
// its present text, the three flags, the limit and a fixed time prefix.
TEST(PopMsgWin, TextOfOneMessage) {
    const wxString ninety(wxUniChar('x'), 90);
    struct Case {
        const char* what;
        wxString current;
        // The flags come in the order ShowMsgEx takes them after its first argument. With limit
        // 100, 90 + 5 characters lose the first 45 and gain a leading space, while 75 + 5 stay
        // whole. Limit 0 trims nothing. In the last case the space, the 13 characters of the
        // prefix and 86 letters make exactly 100, so the line end is cut off as well.
        bool append, noNewline, noTime;
        wxString text;
        int limit;
        wxString expected;
    } cases[] = {
        {"limit trims the first half", ninety + "", true, true, true, "abcde", 100, " " + ninety.Mid(45) + "abcde"},
        {"below the bound nothing is trimmed", wxString(wxUniChar('x'), 75), true, true, true, "abcde", 100,
         wxString(wxUniChar('x'), 75) + "abcde"},
        {"time prefix and line end", "old\r\n", true, false, false, "hello", 0, "old\r\n12:34:56.789 hello\r\n"},
        {"replace", "old", false, false, true, "new", 0, "new\r\n"},
        {"the box holds no more than the limit", "", true, false, false, wxString(wxUniChar('a'), 150), 100,
         " 12:34:56.789 " + wxString(wxUniChar('a'), 86)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PopMsgNextText(c.current, c.append, c.noNewline, c.noTime, c.text, c.limit,
                                             "12:34:56.789 "))
            << c.what;
}

// Follows one pop-up from before its window exists to its result event, then a second one that is
// ended with OK.
TEST(PopMsgWin, WindowLinesCloseAndResult) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    OwnerFrame owner;
    PopMsgWinParam p;
    p.Owner = owner.frame;
    p.ResultID = 1234;
    std::snprintf(p.Title, sizeof p.Title, "%s", "消息");
    auto win = std::make_unique<CPopMsgWin>(p);
    win->ShowMsg("before the window"); // nothing: the window does not exist yet
    ASSERT_TRUE(win->WaitWindowReady());
    wxTextCtrl* text = win->GetTextBox();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("", text->GetValue());

    // Lines from another thread arrive in order, each with its time prefix.
    std::thread([&] {
        for (int i = 0; i < 5; ++i) win->ShowMsgEx(false, true, false, false, wxString::Format("line %d", i));
    }).join();
    ASSERT_TRUE(WaitFor([&] { return text->GetValue().Find("line 4") != wxNOT_FOUND; }));
    const wxString all = text->GetValue();
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(all.Find(wxString::Format("line %d", i)), all.Find(wxString::Format("line %d", i + 1)));
    // The pattern is matched from the start of the whole text, so it checks the prefix of the
    // first line; the star takes in the rest.
    EXPECT_TRUE(all.Matches("??:??:??.??? line 0*"));
    EXPECT_TRUE(WaitFor([&] { return win->GetWindow()->IsShownOnScreen(); }));
    wxtest::SaveScreenshot(win->GetWindow(), "PopMsgWin");

    // Close hides and empties; the next text shows the window with only that line.
    win->GetWindow()->Close();
    // No wait is needed here or after the next message: on the main thread both the close and
    // ShowMsgEx take effect before they return.
    EXPECT_FALSE(win->GetWindow()->IsShown());
    EXPECT_EQ("", text->GetValue());
    win->ShowMsgEx(false, true, true, true, "again");
    EXPECT_TRUE(win->GetWindow()->IsShown());
    EXPECT_EQ("again", text->GetValue());

    // Without OK the result is 0; after OK it is 1.
    win.reset();
    // The result is sent when the pop-up object goes, not when its window is closed, so the
    // earlier Close has left the list empty.
    ASSERT_TRUE(WaitFor([&] { return owner.results.size() == 1; }));
    EXPECT_EQ(std::make_pair(1234, 0), owner.results[0]);
    p.TextLimit = 100;
    auto second = std::make_unique<CPopMsgWin>(p);
    ASSERT_TRUE(second->WaitWindowReady());
    // 90 characters and a 5-character text with the limit 100: the first half goes.
    second->ShowMsgEx(false, false, true, true, wxString(wxUniChar('y'), 45) + wxString(wxUniChar('z'), 45));
    second->ShowMsgEx(false, true, true, true, "12345");
    EXPECT_EQ(" " + wxString(wxUniChar('z'), 45) + "12345", second->GetTextBox()->GetValue());
    wxButton* ok = dynamic_cast<wxButton*>(second->GetWindow()->FindWindow(CPopMsgWin::kOkId));
    ASSERT_NE(nullptr, ok);
    // The click is handed straight to the button's handler, so the test does not depend on the
    // pointer or on the window being painted.
    wxCommandEvent click(wxEVT_BUTTON, CPopMsgWin::kOkId);
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(second->IsOkPressed());
    EXPECT_FALSE(second->GetWindow()->IsShown());
    second.reset();
    // The list still holds the first pop-up's result, so the second one is at index 1.
    ASSERT_TRUE(WaitFor([&] { return owner.results.size() == 2; }));
    EXPECT_EQ(std::make_pair(1234, 1), owner.results[1]);
}

// Texts that another thread sent before the user closed the window reach it after the close:
// they were the window's before the close, so they neither bring it back nor, with
// ClearOnClose, stay in it. A text sent after the close shows it again.
TEST(PopMsgWin, TextsSentBeforeACloseLeaveTheWindowClosed) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    // With the program's main window there a close hides the pop-up.
    wxFrame* mainWindow = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(600, 10), wxSize(200, 100));
    mainWindow->Show();
    // The bars in the texts mark where one message ends and the next begins, as the messages are
    // sent without line ends. Without ClearOnClose the late texts are still added to the hidden
    // box.
    const struct {
        bool clearOnClose;
        const char* afterClose;
        const char* afterNext;
    } cases[] = {
        {true, "", "|next"},
        {false, "first|late 0|late 1|late 2", "first|late 0|late 1|late 2|next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clearOnClose ? "ClearOnClose" : "without ClearOnClose");
        PopMsgWinParam p;
        p.ClearOnClose = c.clearOnClose;
        auto win = std::make_unique<CPopMsgWin>(p);
        ASSERT_TRUE(win->WaitWindowReady());
        win->ShowMsgEx(false, true, true, true, "first");
        ASSERT_TRUE(WaitFor([&] { return MapHandled(win->GetWindow()); }));
        // The main thread is blocked in join and handles no events meanwhile, so the three texts
        // are certain to be still queued when Close runs.
        std::thread([&] {
            for (int i = 0; i < 3; ++i) win->ShowMsgEx(false, true, true, true, wxString::Format("|late %d", i));
        }).join();
        win->GetWindow()->Close();
        EXPECT_FALSE(win->GetWindow()->IsShown());
        // Everything queued before this has been handled once it has run.
        bool handled = false;
        // Pending calls run in the order they were queued, so this one marks the point behind the
        // late texts. Waiting for a window not to appear would otherwise need an arbitrary delay.
        wxTheApp->CallAfter([&handled] { handled = true; });
        ASSERT_TRUE(WaitFor([&] { return handled; }));
        EXPECT_FALSE(win->GetWindow()->IsShown());
        EXPECT_EQ(c.afterClose, win->GetTextBox()->GetValue());

        std::thread([&] { win->ShowMsgEx(false, true, true, true, "|next"); }).join();
        // Visibility and text are waited for together; the comparison after it repeats the text
        // check so that a failure prints what the box held.
        EXPECT_TRUE(WaitFor([&] { return win->GetWindow()->IsShown() && win->GetTextBox()->GetValue() == c.afterNext; }));
        EXPECT_EQ(c.afterNext, win->GetTextBox()->GetValue());
    }
    mainWindow->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// The window is a child of its owner, carries the painted information mark as its icon, and its
// white text box shows the text on BackColor.
TEST(PopMsgWin, OwnerIconAndColours) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    OwnerFrame owner;
    PopMsgWinParam p;
    p.Owner = owner.frame;
    p.X = 120;
    p.Y = 120;
    // The value is laid out as 0x00BBGGRR: FF is red, E0 green and C0 blue, which gives the
    // wxColour(0xFF, 0xE0, 0xC0) expected below.
    p.BackColor = 0x00C0E0FF; // light orange
    std::snprintf(p.Title, sizeof p.Title, "%s", "消息");
    auto win = std::make_unique<CPopMsgWin>(p);
    ASSERT_TRUE(win->WaitWindowReady());
    wxFrame* frame = win->GetWindow();
    EXPECT_EQ(owner.frame, frame->GetParent());

    const wxIconBundle icons = frame->GetIcons();
    ASSERT_EQ(1u, icons.GetIconCount());
    wxBitmap mark;
    mark.CopyFromIcon(icons.GetIconByIndex(0));
    const wxImage markImage = mark.ConvertToImage();
    ASSERT_TRUE(markImage.HasAlpha());
    EXPECT_EQ(0, markImage.GetAlpha(0, 0)) << "a transparent corner";
    const wxColour blue(markImage.GetRed(8, 16), markImage.GetGreen(8, 16), markImage.GetBlue(8, 16));
    EXPECT_EQ(wxColour(38, 110, 200), blue) << "the blue disc of the information mark";

    win->ShowMsgEx(false, true, false, true, "MMMMMMMMMMMMMMMM");
    wxTextCtrl* text = win->GetTextBox();
    ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    EXPECT_EQ(*wxWHITE, text->GetBackgroundColour());
    wxTextAttr style;
    // Position 3 lies within the sixteen letters, so this reads the background of the text itself,
    // as opposed to the white of the box checked before.
    ASSERT_TRUE(text->GetStyle(3, style));
    EXPECT_EQ(wxColour(0xFF, 0xE0, 0xC0), style.GetBackgroundColour());

    // On screen: the line stands on light orange, the rest of the box is white.
    const wxColour orange(0xFF, 0xE0, 0xC0);
    // Counts exact colour matches over the full width in rows y0 up to but not including y1;
    // blended edge pixels of letters do not count.
    auto count = [](const wxImage& img, int y0, int y1, const wxColour& c) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                if (img.GetRed(x, y) == c.Red() && img.GetGreen(x, y) == c.Green() && img.GetBlue(x, y) == c.Blue())
                    ++n;
        return n;
    };
    wxImage shown;
    // A grab can catch the box half painted, so it is repeated until both colours show. A height
    // above 60 keeps the top 30 rows apart from the lower half.
    const bool painted = WaitFor([&] {
        shown = wxtest::Grab(text);
        const int h = shown.GetHeight();
        return h > 60 && count(shown, 0, 30, orange) > 20 && count(shown, h / 2, h - 4, *wxWHITE) > 0;
    });
    // Saved before the assertion, so that a failed run leaves its picture too.
    wxtest::SaveScreenshot(frame, "PopMsgWin_Colours");
    ASSERT_TRUE(painted) << "the line on orange and a white box";
    const int h = shown.GetHeight();
    EXPECT_EQ(0, count(shown, h / 2, h - 4, orange)) << "no orange below the line";
    // The bound allows for 30 columns that are not white: with a height of 200 and a width of 400,
    // more than 96 × 370 = 35520 of the 38400 pixels must be white.
    EXPECT_GT(count(shown, h / 2, h - 4, *wxWHITE), (h / 2 - 4) * (shown.GetWidth() - 30))
        << "the box is white below the line";
    win.reset();
}

namespace {

// Answers every request with a small page and records method, path, headers and body.
class LocalWebServer {
public:
    // The head runs from the request line through the last header's line end, without the blank
    // line; HasHeader relies on that line end to match the last header.
    struct Request {
        std::string head;
        std::string body;
    };
    // Listening starts before the thread does, so the port is known once the constructor returns
    // and early connections wait in the queue.
    LocalWebServer() {
        m_listen = qmtest::ListenOnLoopback(16, &m_port);
        m_thread = std::thread([this] { Run(); });
    }
    // The accepting thread is joined first because it adds to the connection threads; only after
    // that is their list complete and can be walked without a lock.
    ~LocalWebServer() {
        m_stop = true;
        m_thread.join();
        for (std::thread& t : m_conns) t.join();
        ::close(m_listen);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // The requests for path, in arrival order.
    std::vector<Request> For(const std::string& method, const std::string& path) {
        // Returns copies taken under the lock, since connection threads may append while the test
        // reads. The space after the path is part of the comparison: "GET /get.htm " is 13
        // characters and does not match a request for "/get.html".
        std::lock_guard<std::mutex> g(m_mutex);
        std::vector<Request> out;
        for (const Request& r : m_requests)
            if (r.head.compare(0, method.size() + path.size() + 2, method + " " + path + " ") == 0) out.push_back(r);
        return out;
    }

private:
    void Run() {
        while (!m_stop) {
            const int fd = qmtest::AcceptWithinWait(m_listen);
            if (fd >= 0) m_conns.emplace_back([this, fd] { Serve(fd); });
        }
    }
    // Serves one connection until the client closes it or the server stops. Bytes are gathered
    // until a head and its full body are there; what follows stays in the buffer as the start of
    // the next request.
    void Serve(int fd) {
        std::string buf;
        char chunk[4096];
        while (!m_stop) {
            const size_t h = buf.find("\r\n\r\n");
            if (h != std::string::npos) {
                size_t length = 0;
                const size_t cl = buf.find("Content-Length: ");
                // The 16 skips "Content-Length: " itself. The name must stand before the blank
                // line, so the same words in a body are not taken for the header; without it the
                // body counts as empty.
                if (cl != std::string::npos && cl < h) length = std::strtoul(buf.c_str() + cl + 16, nullptr, 10);
                if (buf.size() >= h + 4 + length) {
                    Request r{buf.substr(0, h + 2), buf.substr(h + 4, length)};
                    buf.erase(0, h + 4 + length);
                    {
                        std::lock_guard<std::mutex> g(m_mutex);
                        // Recorded before the answer goes out, so a page that shows has its
                        // request in the list already.
                        m_requests.push_back(r);
                    }
                    const std::string page = "<html><head><title>served</title></head><body><h3>page</h3><p>answer of the server</p></body></html>";
                    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                               std::to_string(page.size()) + "\r\n\r\n" + page;
                    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                    // Looks at the buffer again before waiting for input, as a further complete
                    // request may already be in it.
                    continue;
                }
            }
            pollfd p{fd, POLLIN, 0};
            // The 20 ms limit lets an idle connection notice the stop flag; otherwise the
            // destructor's join would wait for the client to hang up.
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buf.append(chunk, static_cast<size_t>(n));
        }
        ::close(fd);
    }

    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    // Guards the list of requests, which the connection threads write and the test reads.
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
    std::vector<std::thread> m_conns;
};

// Matches a whole header line, case included. The line ends on both sides keep "Content-Length: 7"
// from matching "Content-Length: 70", and the request line, which has none before it, is left out.
bool HasHeader(const std::string& head, const std::string& line) {
    return head.find("\r\n" + line + "\r\n") != std::string::npos;
}

} // namespace

// Opens three web pop-ups from another thread and checks their order, place, icon, requests and
// page, then both ways of closing them.
TEST(WebPopup, WindowsInCallOrderWithTheirPages) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    LocalWebServer server;
    const std::string longTitle(300, 't');
    RegisterWebPopups();  // as the program does at start-up
    std::thread([&] {
        ShowWebPopup(400, 300, "first", server.Base() + "/get.htm", "");
        ShowWebPopup(500, 200, "second", server.Base() + "/post.do", "a=1&b=2");
        ShowWebPopup(300, 200, longTitle, server.Base() + "/third.htm", "");
    }).join();
    ASSERT_TRUE(WaitFor([] { return WebPopupWindows().size() == 3; }));
    const std::vector<wxFrame*> windows = WebPopupWindows();
    EXPECT_EQ("first", windows[0]->GetTitle());
    EXPECT_EQ("second", windows[1]->GetTitle());
    EXPECT_EQ(wxString(longTitle.substr(0, 255)), windows[2]->GetTitle());
    const wxSize screen = wxGetDisplaySize();
    // Each window is centred on the display: on one of 1280 by 1024 the first would stand at (440,
    // 362).
    EXPECT_EQ(wxPoint((screen.x - 400) / 2, (screen.y - 300) / 2), windows[0]->GetPosition());
    EXPECT_EQ(wxPoint((screen.x - 500) / 2, (screen.y - 200) / 2), windows[1]->GetPosition());
    // Each carries the application's icon.
    wxBitmap appIcon;
    appIcon.CopyFromIcon(LoadMainIcon());
    const wxImage appImage = appIcon.ConvertToImage();
    ASSERT_TRUE(appImage.IsOk());
    for (wxFrame* w : windows) {
        const wxIconBundle icons = w->GetIcons();
        ASSERT_EQ(1u, icons.GetIconCount()) << w->GetTitle();
        wxBitmap shown;
        shown.CopyFromIcon(icons.GetIconByIndex(0));
        const wxImage image = shown.ConvertToImage();
        ASSERT_EQ(appImage.GetSize(), image.GetSize());
        // Compares the three colour bytes of each pixel; transparency is not compared. The size
        // check before it keeps the comparison within both images.
        EXPECT_EQ(0, std::memcmp(appImage.GetData(), image.GetData(), 3 * image.GetWidth() * image.GetHeight()));
    }

    ASSERT_TRUE(WaitFor([&] { return !server.For("GET", "/get.htm").empty() && !server.For("POST", "/post.do").empty(); },
                        30000));
    const LocalWebServer::Request get = server.For("GET", "/get.htm")[0];
    const LocalWebServer::Request post = server.For("POST", "/post.do")[0];
    EXPECT_EQ("", get.body);
    // Seven is the length of the other window's form data, so this shows that the POST body did
    // not leak into the GET.
    EXPECT_EQ(std::string::npos, get.head.find("Content-Length: 7"));
    EXPECT_EQ("a=1&b=2", post.body);
    EXPECT_TRUE(HasHeader(post.head, "Content-Length: 7"));
    for (const std::string& head : {get.head, post.head}) {
        EXPECT_TRUE(HasHeader(head, "Content-Type: application/x-www-form-urlencoded")) << head;
        EXPECT_TRUE(HasHeader(head, "Cache-Control: no-cache")) << head;
    }
    // The answer is shown as the page.
    wxWebView* view = nullptr;
    for (wxWindow* c : windows[1]->GetChildren())
        if (wxWebView* v = dynamic_cast<wxWebView*>(c)) view = v;
    ASSERT_NE(nullptr, view);
    // The title comes from the served page, not from the window's own title, so it shows that the
    // answer to the POST was loaded.
    EXPECT_TRUE(WaitFor([&] { return view->GetCurrentTitle() == "served"; }, 20000));
    windows[1]->Raise();
    wxtest::Settle(windows[1]);
    wxtest::SaveScreenshot(windows[1], "WebPopup");

    // Every page has come before the windows close: a web view torn down in the middle of a load
    // may take the process down on a loaded machine.
    EXPECT_TRUE(WaitFor([&] { return !server.For("GET", "/third.htm").empty(); }, 30000));
    for (wxFrame* w : windows)
        for (wxWindow* c : w->GetChildren())
            if (wxWebView* v = dynamic_cast<wxWebView*>(c)) {
                EXPECT_TRUE(WaitFor([v] { return !v->IsBusy(); }, 30000));
            }

    // Closing one leaves the others; the end of the web pop-ups closes the rest.
    windows[0]->Close();
    // The list is waited for because a closed window may leave it only when later events are
    // handled; the stop below is expected to empty it at once.
    ASSERT_TRUE(WaitFor([] { return WebPopupWindows().size() == 2; }));
    StopWebPopupThread();
    EXPECT_TRUE(WebPopupWindows().empty());
    ShowWebPopup(400, 300, "late", server.Base() + "/late.htm", "");
    // The condition is never met, so this just gives a window that should not come 200 ms to
    // appear.
    wxtest::WaitFor([] { return false; }, 200);
    EXPECT_TRUE(WebPopupWindows().empty());
}

TEST(WebPopup, RequestRecordCutsEachText) {
    const WebPopupRequest r = MakeWebPopupRequest(std::string(300, 't'), std::string(300, 'u'), 800, 600,
                                                  std::string(2000, 'p'));
    EXPECT_EQ(255u, std::strlen(r.Title));
    EXPECT_EQ(255u, std::strlen(r.Url));
    EXPECT_EQ(1023u, std::strlen(r.PostData));
    // A GBK character is never split.
    const WebPopupRequest g = MakeWebPopupRequest(std::string(254, 'a') + "\xD6\xD0", "", 0, 0, "");
    // 254 letters and a two-byte character make 256 bytes. A plain cut at 255 would keep the
    // character's first byte alone, so the whole character is dropped.
    EXPECT_EQ(254u, std::strlen(g.Title));
}

TEST(UpdateOnScreen, QuestionAndProgressThenTheLoginDialogClosesAsCancelled) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    // The slash at the end is needed, as file names are appended to the directory directly.
    const std::string dir = qmtest::MakeTempDir() + "/";
    qmtest::SigningKey key;
    qmtest::UpdateServer server;
    qmtest::PublishTwoFileUpdate(dir, server, key, "1.2.3.10", "AAAA", "BBBB");

    qmupd::UpdateEnv env = qmupd::DefaultUpdateEnv();
    env.ProgramDir = dir;
    env.LocalVersion = "1.2.3.4";
    env.KeyFile = dir + "UpdateKey.pem";
    wxDialog* login = new wxDialog(nullptr, wxID_ANY, "login", wxPoint(20, 20), wxSize(300, 200));
    // Set before the updater starts, so that it has the dialog to report to from the beginning.
    Updater::SetReportWindow(login);
    qmupd::Cdoupdate updater(env);
    updater.Start();

    // The question is answered once it is on screen; a deadline ends the dialog otherwise.
    bool asked = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    wxTimer timer;
    // ShowModal blocks the test below, so the timer does the answering from inside the modal loop.
    // The flag keeps the question from being answered twice.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!asked) {
            wxTopLevelWindow* q = FindTopLevel(wxString::FromUTF8("Quillmarsh升级提示"));
            if (q && q->IsShownOnScreen()) {
                asked = true;
                wxtest::SaveScreenshot(q, "UpdateQuestion");
                static_cast<wxDialog*>(q)->EndModal(wxID_YES);
            }
        }
        // The result 999 differs from wxID_CANCEL, so a run ended by the deadline fails the check
        // below instead of passing as a cancelled login.
        if (std::chrono::steady_clock::now() > deadline && login->IsModal()) login->EndModal(999);
    });
    timer.Start(50);
    const int result = login->ShowModal();
    timer.Stop();
    EXPECT_TRUE(asked);
    EXPECT_EQ(wxID_CANCEL, result);
    EXPECT_EQ(qmupd::Cdoupdate::STATE_UPDATER_STARTED, updater.GetState());
    // The file tells that the started updater has run; it may come a while after the dialog has
    // ended.
    EXPECT_TRUE(WaitFor([&] { return !qmtest::ReadFileBytes(dir + "updater-ran").empty(); }));
    EXPECT_EQ("0\n", qmtest::ReadFileBytes(dir + "updater-ran"));

    wxTopLevelWindow* popup = FindTopLevel(wxString::FromUTF8("升级Quillmarsh"));
    ASSERT_NE(nullptr, popup);
    wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(popup->FindWindow(CPopMsgWin::kTextId));
    ASSERT_NE(nullptr, text);
    // The completion text follows the lines of the single files, so once it is there both of them
    // can be checked without waiting.
    ASSERT_TRUE(WaitFor([&] { return text->GetValue().Find(wxString::FromUTF8("下载完毕")) != wxNOT_FOUND; }));
    const wxString shown = text->GetValue();
    EXPECT_NE(wxNOT_FOUND, shown.Find(wxString::FromUTF8("1/2 \t下载a.dll......")));
    EXPECT_NE(wxNOT_FOUND, shown.Find(wxString::FromUTF8("2/2 \t下载b.exe......")));
    EXPECT_EQ(wxSize(720, 480), popup->GetSize());
    wxtest::SaveScreenshot(popup, "UpdateProgress");
    login->Destroy();
    // Takes back the pointer to the dialog that has just been destroyed, so that later reports do
    // not go to it.
    Updater::SetReportWindow(nullptr);
}
