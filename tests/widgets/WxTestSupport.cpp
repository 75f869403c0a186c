#include "WxTestSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/window.h>
#include "tests/ToolkitComplaints.h"
#include "tests/WaitBound.h"

namespace {

// A failed wx check is a test failure, never the toolkit's modal assert box (which would wait
// for a click that no test gives).
void FailOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx check failed in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

class WxEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        static char arg0[] = "widgets_tests";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        wxSetAssertHandler(FailOnWxAssert);
        wxApp::SetInstance(new wxApp);
        ok = wxEntryStart(argc, argv);
        if (ok) {
            wxTheApp->CallOnInit();
            wxInitAllImageHandlers();
        }
    }
    void TearDown() override
    {
        if (ok) wxEntryCleanup();
    }
    static bool ok;
};
bool WxEnvironment::ok = false;
testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace

namespace wxtest {

bool HaveDisplay() { return WxEnvironment::ok; }

bool WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + qmtest::Loaded(std::chrono::milliseconds(timeoutMs));
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return cond();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxMilliSleep(1);  // gives the X server a turn between polls
    }
    return true;
}

void Settle(wxWindow* window)
{
    window->Refresh();
    window->Update();
    // Two round trips through the loop bring idle relayouts and the paints they ask for.
    int rounds = 0;
    WaitFor([&] { return ++rounds > 20; }, 2000);
    window->Update();
}

bool MovePointerTo(const wxPoint& screen)
{
    wxUIActionSimulator().MouseMove(screen);
    return WaitFor([&] { return wxGetMousePosition() == screen; }, 2000);
}

namespace {

// The toolkit's simulator lets this program handle each event before it sends the next; a slow
// program then gets them further apart than a double click's interval or a timer's delay. These
// send straight through XTest, so that events meant to come together arrive together.
using FakeButtonCall = int (*)(Display*, unsigned int, int, unsigned long);
using FakeMotionCall = int (*)(Display*, int, int, int, unsigned long);

FakeButtonCall FakeButton()
{
    static const auto button = reinterpret_cast<FakeButtonCall>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    return button;
}

} // namespace

void DoubleClick()
{
    Display* dpy = wxGetX11Display();
    const FakeButtonCall button = FakeButton();
    if (!dpy || !button) return;
    for (int i = 0; i < 2; ++i) {
        button(dpy, 1, True, CurrentTime);
        button(dpy, 1, False, CurrentTime);
    }
    XFlush(dpy);
}

bool ClickThenMove(const wxPoint& screen)
{
    static const auto motion = reinterpret_cast<FakeMotionCall>(dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent"));
    Display* dpy = wxGetX11Display();
    const FakeButtonCall button = FakeButton();
    if (!dpy || !button || !motion) return false;
    button(dpy, 1, True, CurrentTime);
    button(dpy, 1, False, CurrentTime);
    motion(dpy, DefaultScreen(dpy), screen.x, screen.y, CurrentTime);
    XFlush(dpy);
    return true;
}

bool ClickThenKeys(const std::vector<unsigned long>& keysyms)
{
    using FakeKeyCall = int (*)(Display*, unsigned int, int, unsigned long);
    static const auto key = reinterpret_cast<FakeKeyCall>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    Display* dpy = wxGetX11Display();
    const FakeButtonCall button = FakeButton();
    if (!dpy || !button || !key) return false;
    std::vector<unsigned int> codes;
    for (unsigned long sym : keysyms) {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        if (!code) return false;
        codes.push_back(code);
    }
    button(dpy, 1, True, CurrentTime);
    button(dpy, 1, False, CurrentTime);
    for (unsigned int code : codes) {
        key(dpy, code, True, CurrentTime);
        key(dpy, code, False, CurrentTime);
    }
    // Once the server answers, every event it made of these waits in the queue.
    XSync(dpy, False);
    return true;
}

wxImage Grab(wxWindow* window)
{
    // Straight from the X server's screen, after every drawing request of the program went out.
    Display* dpy = wxGetX11Display();
    const wxSize size = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    if (!dpy || size.x <= 0 || size.y <= 0) return wxImage();
    XSync(dpy, False);
    XImage* xi = XGetImage(dpy, DefaultRootWindow(dpy), origin.x, origin.y, size.x, size.y, AllPlanes, ZPixmap);
    if (!xi) return wxImage();
    wxImage img(size.x, size.y);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            img.SetRGB(x, y, (p & xi->red_mask) >> 16, (p & xi->green_mask) >> 8, p & xi->blue_mask);
        }
    XDestroyImage(xi);
    return img;
}

std::string SaveScreenshot(wxWindow* window, const std::string& name)
{
    wxFileName::Mkdir(QM_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = std::string(QM_SCREENSHOT_DIR) + "/" + name + ".png";
    Grab(window).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

} // namespace wxtest

namespace wxtest {

StderrCapture::StderrCapture() {
    std::fflush(stderr);
    char path[] = "/tmp/qm_stderr_XXXXXX";
    m_file = ::mkstemp(path);
    if (m_file < 0) return;
    ::unlink(path);
    m_saved = ::dup(2);
    ::dup2(m_file, 2);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    if (m_saved >= 0) {
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }
    // What was caught is shown too, as it would have been.
    const std::string text = Text();
    if (!text.empty()) std::fprintf(stderr, "%s", text.c_str());
    if (m_file >= 0) ::close(m_file);
}

std::string StderrCapture::Text() const {
    std::fflush(stderr);
    std::string out;
    if (m_file < 0) return out;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_file, buf, sizeof buf, at);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return out;
}

std::string ToolkitComplaints(const std::string& text) { return qmtest::ToolkitComplaints(text); }

} // namespace wxtest
