#include "OrderTestSupport.h"

#include <chrono>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>

#include "terminal/config/ShareDataStore.h"
#include "terminal/util/gui/ShellEvents.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class WxEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        static char arg0[] = "views_tests";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        ok = wxEntryStart(argc, argv);
        if (ok) {
            wxTheApp->CallOnInit();
            wxInitAllImageHandlers();
        }
        InitShareDataStore();
    }
    void TearDown() override
    {
        ReleaseShareDataStore();
        if (ok) wxEntryCleanup();
    }
    static bool ok;
};
bool WxEnvironment::ok = false;
testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace

namespace ordertest {

bool HaveDisplay() { return WxEnvironment::ok; }

bool WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return cond();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    return true;
}

void Settle(wxWindow* window)
{
    window->Refresh();
    window->Update();
    int rounds = 0;
    WaitFor([&] { return ++rounds > 20; }, 2000);
    window->Update();
}

std::string SaveScreenshot(wxWindow* window, const std::string& name)
{
    Display* dpy = wxGetX11Display();
    const wxSize size = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    if (!dpy || size.x <= 0 || size.y <= 0) return std::string();
    XSync(dpy, False);
    XImage* xi = XGetImage(dpy, DefaultRootWindow(dpy), origin.x, origin.y, size.x, size.y, AllPlanes, ZPixmap);
    if (!xi) return std::string();
    wxImage img(size.x, size.y);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            img.SetRGB(x, y, (p & xi->red_mask) >> 16, (p & xi->green_mask) >> 8, p & xi->blue_mask);
        }
    XDestroyImage(xi);
    wxFileName::Mkdir(QM_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = std::string(QM_SCREENSHOT_DIR) + "/" + name + ".png";
    img.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

TopFrame::TopFrame() : wxFrame(nullptr, wxID_ANY, "orders", wxPoint(0, 0), wxSize(900, 600))
{
    wxTheApp->SetTopWindow(this);
    Bind(wxEVT_TRADE_INFO_LOG, [this](wxCommandEvent& e) {
        auto* r = static_cast<TradeInfoLog*>(e.GetClientData());
        if (r) logs.push_back(*r);
        delete r;
    });
    Bind(wxEVT_PROMPT_SOUND, [this](wxCommandEvent& e) { beeps.push_back(e.GetInt()); });
    Bind(wxEVT_REPLACE_ORDER, [this](wxCommandEvent& e) { handoffs.push_back({1, e.GetInt()}); });
    Bind(wxEVT_POSITION_QUICK_ORDER, [this](wxCommandEvent& e) { handoffs.push_back({2, e.GetInt()}); });
}

TopFrame::~TopFrame()
{
    if (wxTheApp->GetTopWindow() == this) wxTheApp->SetTopWindow(nullptr);
}

} // namespace ordertest
