// GoogleTest main of the window tests: the toolkit is initialised once (the tests need the
// display for XTest, screenshots and text measurement).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display: the window tests run under xvfb-run\n");
        return 1;
    }
    wxTheApp->OnInit();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
