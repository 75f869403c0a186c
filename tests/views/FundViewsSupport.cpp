#include "tests/views/FundViewsSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/util/gui/ShellEvents.h"

namespace fundviews {

namespace {

bool g_gui = false;

// Starts the toolkit once for the binary (another environment may have done it already).
class ViewsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitShareDataStore();
        CfgMgr::GetInstance()->Load();
        if (wxTheApp) {
            g_gui = true;
            return;
        }
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return;
        static char arg0[] = "views_tests";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        m_started = wxEntryStart(argc, argv);
        if (m_started) {
            wxTheApp->CallOnInit();
            wxInitAllImageHandlers();
        }
        g_gui = m_started;
    }
    void TearDown() override
    {
        if (m_started) wxEntryCleanup();
    }

private:
    bool m_started = false;
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new ViewsEnvironment);

} // namespace

bool HaveDisplay() { return g_gui; }

bool PumpUntil(const std::function<bool()>& cond, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (true) {
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
        }
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Settle(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
}

std::string Screenshot(wxWindow* window, const std::string& name)
{
    if (!window || !g_gui) return std::string();
    window->Update();
    Settle(300);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return std::string();
    wxRect r = window->GetScreenRect();
    r.Intersect(wxRect(0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))));
    const int w = std::max(1, r.width), h = std::max(1, r.height);
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), r.x, r.y, w, h, AllPlanes, ZPixmap);
    std::string path;
    if (img) {
        wxImage out(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                out.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        XDestroyImage(img);
        const std::string dir = QM_SCREENSHOT_DIR;
        wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        path = dir + "/" + name + ".png";
        if (!out.SaveFile(path, wxBITMAP_TYPE_PNG)) path.clear();
    }
    XCloseDisplay(dpy);
    return path;
}

TopFrame::TopFrame(int style) : wxFrame(nullptr, wxID_ANY, "Quillmarsh", wxPoint(0, 0), wxSize(900, 600)), layoutStyle(style)
{
    Bind(wxEVT_QUERY_LAYOUT_INFO, &TopFrame::OnLayoutInfo, this);
    Bind(wxEVT_INSTRUMENT_SELECTED, &TopFrame::OnSelected, this);
    Bind(wxEVT_MOUSE_ORDER, &TopFrame::OnMouseOrder, this);
    Bind(wxEVT_OPEN_CONFIG_PAGE, &TopFrame::OnConfigPage, this);
    wxTheApp->SetTopWindow(this);
}

TopFrame::~TopFrame()
{
    if (wxTheApp->GetTopWindow() == this) wxTheApp->SetTopWindow(nullptr);
}

void TopFrame::OnLayoutInfo(wxCommandEvent& event)
{
    event.SetInt(layoutStyle);
    event.SetClientData(new wxString("test"));
}

void TopFrame::Take(const char* kind, wxCommandEvent& event)
{
    std::string name;
    int32_t value = 0;
    GetShareData(event.GetInt(), &name, nullptr, nullptr, 0, &value);
    RemoveShareData(event.GetInt());
    posted.push_back(Posted{kind, name, value, event.GetExtraLong()});
}

void TopFrame::OnSelected(wxCommandEvent& event) { Take("selected", event); }
void TopFrame::OnMouseOrder(wxCommandEvent& event) { Take("mouse", event); }
void TopFrame::OnConfigPage(wxCommandEvent& event) { configPage = event.GetInt(); }

} // namespace fundviews
