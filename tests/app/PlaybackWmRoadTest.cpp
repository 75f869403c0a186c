// The playback windows under a window manager (metacity) while the login dialog is up: the
// login's answers come only through the replay, so the windows show beside the modal dialog.
// Their close box, clicks and keys reach them, and the toolkit writes nothing to standard error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace wmroad {
namespace {

const std::string kOriginalTitle = "OriPackage";
const std::string kPlaybackTitle = "PlaybackPackage";

Display* Dpy() {
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

std::string Title(Window w) {
    Display* d = Dpy();
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        title.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return title;
}

bool Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(Dpy(), w, &a) && a.map_state == IsViewable;
}

// The mapped client window of that title, under the window manager's frames (0 when none).
Window FindClient(Window under, const std::string& title, int depth = 0) {
    Display* d = Dpy();
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (!XQueryTree(d, under, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        if (!Viewable(children[i])) continue;
        if (Title(children[i]) == title) found = children[i];
        else if (depth < 3) found = FindClient(children[i], title, depth + 1);
    }
    if (children) XFree(children);
    return found;
}
Window FindClient(const std::string& title) {
    XSync(Dpy(), False);
    return FindClient(DefaultRootWindow(Dpy()), title);
}

wxRect ScreenRect(Window w) {
    Display* d = Dpy();
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return wxRect(x, y, a.width, a.height);
}

Window WaitForClient(const std::string& title, std::chrono::milliseconds deadline) {
    Window w = 0;
    xdrive::WaitUntil([&] { return (w = FindClient(title)) != 0; }, deadline);
    return w;
}

// Metacity on the test's display, ended with the test.
class WindowManager {
public:
    explicit WindowManager(const std::string& log) {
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
    ~WindowManager() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Waits until the window manager has taken the display.
    bool WaitRunning(std::chrono::milliseconds deadline) const {
        Display* d = Dpy();
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        return m_pid > 0 && xdrive::WaitUntil([&] {
                   Atom type;
                   int format;
                   unsigned long n, after;
                   unsigned char* data = nullptr;
                   const bool set = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                                       &format, &n, &after, &data) == Success && data && n == 1;
                   if (data) XFree(data);
                   return set;
               }, deadline);
    }

private:
    pid_t m_pid = -1;
};

// Whether the window was unmapped or destroyed since the last look, as its X events tell (the
// caller selected StructureNotifyMask on it before the act).
bool Unmapped(Window w) {
    XEvent ev;
    while (XCheckWindowEvent(Dpy(), w, StructureNotifyMask, &ev))
        if (ev.type == UnmapNotify || ev.type == DestroyNotify) return true;
    return false;
}

// The client window's rectangle with the frame the window manager draws around it.
wxRect OuterRect(Window w) {
    Display* d = Dpy();
    wxRect r = ScreenRect(w);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                           &format, &n, &after, &data) == Success && data && n == 4) {
        const long* e = reinterpret_cast<const long*>(data);  // left, right, top, bottom
        r = wxRect(r.x - e[0], r.y - e[2], r.width + e[0] + e[1], r.height + e[2] + e[3]);
    }
    if (data) XFree(data);
    return r;
}

// The recording in the user's private folder beside the program ("" while there is none).
std::string Recording(const ProgramRun& run) {
    glob_t found;
    std::string path;
    if (glob((run.Dir() + "/quillmarsh-*/businessdata.rec").c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[0];
    globfree(&found);
    return path;
}

// The toolkit's lines in a standard error.
std::string ToolkitLines(const std::string& err) {
    std::istringstream in(err);
    std::string line, out;
    while (std::getline(in, line))
        for (const char* mark : {"Gtk-", "GLib-", "Gdk-", "Pango-"})
            if (line.find(mark) != std::string::npos) {
                out += line + "\n";
                break;
            }
    return out;
}

// Share of the rectangle's pixels in the blue of a selection.
double SelectionShare(const wxRect& rect) {
    const wxImage img = xdrive::GrabScreen(rect);
    long n = 0;
    for (int y = 0; img.IsOk() && y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetBlue(x, y) > 180 && img.GetBlue(x, y) > img.GetRed(x, y) + 100) ++n;
    return img.IsOk() ? static_cast<double>(n) / (img.GetWidth() * img.GetHeight()) : 0;
}

}  // namespace

TEST(PlaybackWmRoad, ThePlaybackWindowsTakeTheirInputBesideTheLoginDialog) {
    ProgramRun run;
    run.Edit("platform.xml", "<SaveBusinessData>0</SaveBusinessData>", "<SaveBusinessData>1</SaveBusinessData>");
    const unsigned long mainWindow = StartAndLogIn(run);
    ASSERT_NE(0u, mainWindow) << xdrive::MappedTitles() << run.Stderr();
    std::string recording;
    ASSERT_TRUE(xdrive::WaitUntil([&] {
        recording = Recording(run);
        return !recording.empty() && Slurp(recording).size() > 20000;
    }, 60s));
    ASSERT_TRUE(xdrive::SendCloseRequest(mainWindow));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();

    run.Edit("platform.xml", "<SaveBusinessData>1</SaveBusinessData>", "<SaveBusinessData>0</SaveBusinessData>");
    run.Edit("platform.xml", "<PlayBusinessData>0</PlayBusinessData>", "<PlayBusinessData>1</PlayBusinessData>");
    WindowManager wm(run.Dir() + "/metacity.err");
    ASSERT_TRUE(wm.WaitRunning(30s)) << Slurp(run.Dir() + "/metacity.err");
    ASSERT_TRUE(run.StartTerminal());

    const Window login = WaitForClient(kLoginTitle, 60s);
    ASSERT_NE(0u, login) << run.Stderr();
    const wxRect dlg = ScreenRect(login);
    xdrive::WaitScreenStable(dlg, 500ms, 20s);
    xdrive::Focus(login);
    xdrive::Click(dlg.GetTopLeft() + kPassword);
    xdrive::Type("qm888888");
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    xdrive::Click(dlg.GetTopLeft() + kLoginButton);

    const Window played = WaitForClient(kPlaybackTitle, 60s);
    ASSERT_NE(0u, played) << run.Stderr();
    const Window original = WaitForClient(kOriginalTitle, 60s);
    ASSERT_NE(0u, original) << run.Stderr();
    // The login dialog still waits for its answers from the replay.
    ASSERT_TRUE(Viewable(login));
    // The windows keep their place and outer size, the title bar within it.
    const wxRect playedFrame = OuterRect(played), originalFrame = OuterRect(original);
    EXPECT_EQ(wxRect(510, 100, 500, 100), playedFrame);
    EXPECT_EQ(wxRect(10, 100, 500, 100), originalFrame);
    const wxRect playedClient = ScreenRect(played);
    xdrive::WaitScreenStable(playedFrame, 300ms, 20s);
    xdrive::Screenshot(playedFrame, "PlaybackWmRoad_PlaybackPackage");
    xdrive::Screenshot(originalFrame, "PlaybackWmRoad_OriPackage");

    // The close box, at the right end of the title bar, closes the window while the login
    // dialog is still up.
    XSelectInput(Dpy(), played, StructureNotifyMask);
    XSync(Dpy(), False);
    const int title = playedClient.y - playedFrame.y;
    xdrive::Click(wxPoint(playedFrame.GetRight() - title / 2 - 2, playedFrame.y + title / 2));
    bool closed = false;
    xdrive::WaitUntil([&] { return (closed = Unmapped(played)) || !Viewable(login); }, 60s);
    ASSERT_TRUE(closed);
    ASSERT_TRUE(Viewable(login)) << "closed only once the login had ended";

    // The window comes back with the next replayed line; a click into its text box and Ctrl+A
    // select its text.
    Window again = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return (again = FindClient(kPlaybackTitle)) != 0 || !Viewable(login); }, 60s));
    ASSERT_NE(0u, again) << "the login ended before the window came back";
    const wxRect againClient = ScreenRect(again);
    // The box's first line.
    const wxRect box(againClient.x + 8, againClient.y + 4, againClient.width - 40, 10);
    xdrive::Click(box.GetTopLeft() + wxPoint(20, 4));
    // Again while the selection does not show: a replayed line that comes meanwhile replaces the
    // text and the selection with it.
    auto pressed = std::chrono::steady_clock::now() - 1h;
    xdrive::WaitUntil([&] {
        if (SelectionShare(box) > 0.2 || !Viewable(login)) return true;
        if (std::chrono::steady_clock::now() - pressed > 3s) {
            xdrive::KeyWith('A', wxMOD_CONTROL);
            pressed = std::chrono::steady_clock::now();
        }
        return false;
    }, 60s);
    EXPECT_GT(SelectionShare(box), 0.2);
    xdrive::Screenshot(OuterRect(again), "PlaybackWmRoad_Selected");
    EXPECT_TRUE(Viewable(login)) << "the login ended before the text was selected";

    EXPECT_EQ("", ToolkitLines(run.Stderr()));
}

}  // namespace wmroad
