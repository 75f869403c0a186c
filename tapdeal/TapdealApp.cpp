// Tapdeal: the one-click order plug-in. The terminal starts it with its main window's handle
// as the only argument; anything else ends it at once, silently.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <wx/app.h>

#include "hookline/Hookline.h"
#include "platform/desktop/PeerWindows.h"
#include "tapdeal/MainFrame.h"
#include "tapdeal/TapdealSettings.h"
#include "tapdeal/TapdealState.h"

using namespace tapdeal;

class CTapdealApp : public wxApp {
public:
    bool OnInit() override {
        if (argc != 2) return false;
        const std::string arg = wxString(argv[1]).ToStdString();
        char* end = nullptr;
        errno = 0;
        const long handle = std::strtol(arg.c_str(), &end, 10);
        if (end == arg.c_str() || *end || errno || handle <= 0 || handle > INT_MAX ||
            !qm::IsPeerWindow(static_cast<int32_t>(handle)))
            return false;
        State().hostWindow = static_cast<int32_t>(handle);
        ReadSettings();
        State().colorScheme = SchemeOfStyle(State().colorStyle);
        auto* frame = new CMainFrame();
        SetTopWindow(frame);
        if (!frame->OnCreate(true)) {
            frame->Destroy();
            return false;
        }
        return true;
    }
    int OnExit() override {
        SetLink(nullptr);
        Hookline::DestroyInstance();
        WriteSettings();
        return 0;
    }
    // A refused start ends with status 0.
    int OnRun() override { return wxApp::OnRun(), 0; }
};

wxIMPLEMENT_APP(CTapdealApp);
