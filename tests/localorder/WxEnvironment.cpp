// The toolkit for the engine's tests: a GUI application when there is a display, the toolkit's
// base otherwise (the event queues work either way).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <wx/app.h>
#include <wx/init.h>

#include "tests/localorder/LocalOrderTestUtil.h"

namespace {

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char arg0[] = "localorder_tests";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            base = std::make_unique<wxInitializer>();
            return;
        }
        wxApp::SetInstance(new wxApp);
        gui = wxEntryStart(argc, argv);
        if (gui)
            wxTheApp->CallOnInit();
    }
    void TearDown() override {
        if (gui)
            wxEntryCleanup();
        base.reset();
    }
    static bool gui;
    std::unique_ptr<wxInitializer> base;
};
bool WxEnvironment::gui = false;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace

bool localordertest::HaveDisplay() { return WxEnvironment::gui; }
