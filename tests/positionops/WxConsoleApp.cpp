// The tests run a console application: its pending-event queue carries the service's events.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "terminal/config/ShareDataStore.h"

namespace {

class TestApp : public wxAppConsole {
public:
    bool OnInit() override { return true; }
};

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wxApp::SetInstance(new TestApp);
        ASSERT_TRUE(wxInitialize());
        InitShareDataStore();
    }
    void TearDown() override {
        ReleaseShareDataStore();
        wxUninitialize();
    }
};

::testing::Environment* const g_wxEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

}  // namespace
