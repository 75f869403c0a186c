/*
 * Supplies the process-wide and window-side support for the order list tests. A global test
 * environment opens the share-data store before the first test and releases it after the last. The
 * top frame makes itself the application's top window and records the events that reach it, so
 * tests read its vectors after running the event loop.
 */
#include "OrderTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include "terminal/config/ShareDataStore.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/util/gui/CarrierEvent.h"

namespace {

// The share-data store of the process, as the program sets it up.
class StoreEnvironment : public testing::Environment {
public:
    void SetUp() override { InitShareDataStore(); }
    void TearDown() override { ReleaseShareDataStore(); }
};
testing::Environment* const g_store = testing::AddGlobalTestEnvironment(new StoreEnvironment);

} // namespace

namespace ordertest {

bool WaitFor(const std::function<bool()>& cond, int timeoutMs) { return wxtest::WaitFor(cond, timeoutMs); }

TopFrame::TopFrame() : wxFrame(nullptr, wxID_ANY, "orders", wxPoint(0, 0), wxSize(900, 600))
{
    wxTheApp->SetTopWindow(this);
    Bind(wxEVT_TRADE_INFO_LOG, [this](wxCommandEvent& e) {
        // The record is copied out of the event; an event that carries none is ignored.
        if (const LogMessage* r = CarriedCopy<LogMessage>(e)) logs.push_back(*r);
    });
    Bind(wxEVT_PROMPT_SOUND, [this](wxCommandEvent& e) { beeps.push_back(e.GetInt()); });
    Bind(wxEVT_REPLACE_ORDER, [this](wxCommandEvent& e) { handoffs.push_back({1, e.GetInt()}); });
    Bind(wxEVT_MODIFY_ORDER, [this](wxCommandEvent& e) { handoffs.push_back({2, e.GetInt()}); });
}

TopFrame::~TopFrame()
{
    // Another frame may have become the top window since, and its registration must survive.
    if (wxTheApp->GetTopWindow() == this) wxTheApp->SetTopWindow(nullptr);
}

} // namespace ordertest
