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
        // The terminal's handle was checked by main.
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
};

wxIMPLEMENT_APP_NO_MAIN(CTapdealApp);

// Exactly one argument, a live endpoint's handle in decimal; otherwise the program ends at
// once with status 0.
int main(int argc, char** argv) {
    if (argc != 2) return 0;
    char* end = nullptr;
    errno = 0;
    const long handle = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end || errno || handle <= 0 || handle > INT_MAX ||
        !qm::IsPeerWindow(static_cast<int32_t>(handle)))
        return 0;
    State().hostWindow = static_cast<int32_t>(handle);
    wxEntry(argc, argv);
    return 0;
}
