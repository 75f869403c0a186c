/*
 * Drives ModuleWindowCache through one long scenario: windows are requested by id, and the test
 * checks which are reused, refused, shared or made anew. Creators and the support query are global
 * hooks, so the test replaces them first and resets them at the end. The steps build on each
 * other, as later checks count on windows and containers made earlier.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "terminal/shell/ModuleWindows.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// Destroying a frame is deferred, so pending work is processed at once to delete it and its child
// windows before the next test.
struct TestFrame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "module windows", wxPoint(40, 40), wxSize(1000, 400));
    ~TestFrame() {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
};

}  // namespace

TEST(ModuleWindows, OneWindowPerIdContainerOnceUnsupportedPagesAndCaptions) {
    ASSERT_TRUE(wxtest::HaveDisplay()) << "run under xvfb-run";
    TestFrame f;
    wxPanel* host = new wxPanel(f.frame, wxID_ANY);
    const ModuleCreator standIn = GetModuleCreator(GID_QUERYLOCAL_ORDER);
    int containers = 0;
    // Wraps the registered creator to count its calls. The lambda refers to a local counter, so it
    // must not stay registered after the test.
    SetModuleCreator(GID_QUERYLOCAL_ORDER, [&](wxWindow* parent) {
        ++containers;
        return standIn(parent);
    });
    SetModuleSupportQuery([](int id) { return id != GID_QUERY_ORDER_PARKED; });

    // Declared after the frame, so the cache is destroyed first, while the windows still exist.
    ModuleWindowCache cache;
    EXPECT_EQ(nullptr, cache.Get(GID_QUOT_TABLE, nullptr, f.frame));  // no host yet
    EXPECT_EQ(0u, cache.Size());

    wxWindow* quote = cache.Get(GID_QUOT_TABLE, host, f.frame);
    ASSERT_NE(nullptr, quote);
    EXPECT_EQ(GID_QUOT_TABLE, quote->GetId());
    EXPECT_EQ(host, quote->GetParent());
    EXPECT_EQ(quote, cache.Get(GID_QUOT_TABLE, host, f.frame));

    // Asking for the inner page first builds its container too, but the cache holds the
    // container's id only once that is requested itself.
    wxWindow* batch = cache.Get(GID_QUERY_ORDER_BATCH, host, f.frame);
    ASSERT_NE(nullptr, batch);
    EXPECT_EQ(GID_QUERY_ORDER_BATCH, batch->GetId());
    EXPECT_FALSE(cache.Holds(GID_QUERYLOCAL_ORDER));
    wxWindow* container = cache.Get(GID_QUERYLOCAL_ORDER, host, f.frame);
    EXPECT_EQ(batch->GetParent(), container);
    EXPECT_EQ(1, containers);
    // Asked twice to show that a refusal is neither remembered as a window nor builds another
    // container.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(nullptr, cache.Get(GID_QUERY_ORDER_PARKED, host, f.frame));
    EXPECT_FALSE(cache.Holds(GID_QUERY_ORDER_PARKED));
    EXPECT_EQ(1, containers);

    for (int id : {int(GID_TRADE_TOTAL_LIST), int(GID_POSITIONCOMB), int(GID_LOGIN_QUERY), int(GID_MAIN_FRAME), 8107, 8099, 8139})
        EXPECT_EQ(nullptr, cache.Get(id, host, f.frame)) << id;

    // The funds panel exists once, whichever host asks.
    wxPanel* other = new wxPanel(f.frame, wxID_ANY);
    ModuleWindowCache second;
    wxWindow* funds = cache.Get(GID_ACCOUNT, host, f.frame);
    EXPECT_EQ(funds, second.Get(GID_ACCOUNT, other, f.frame));
    // The second request moved the shared panel from host to other.
    EXPECT_EQ(other, funds->GetParent());

    // A destroyed window leaves the cache; the next request makes a new one.
    quote->Destroy();
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(cache.Holds(GID_QUOT_TABLE));
    EXPECT_NE(nullptr, cache.Get(GID_QUOT_TABLE, host, f.frame));

    EXPECT_STREQ("GID_THRADE_RECORD_CAPTION", ModuleCaptionKey(GID_THRADE_RECORD));
    // Captions do not depend on windows: GID_POSITIONCOMB has one although Get returned null for
    // it above.
    for (int id : {int(GID_POSITIONCOMB), int(GID_MULTI_ACCOUNT), int(GID_MULTI_POSITION), int(GID_OPTION_TPRICE)})
        EXPECT_FALSE(GetModuleCaption(id).empty()) << id;
    EXPECT_TRUE(GetModuleCaption(GID_TRADE_TOTAL_LIST).empty());

    SetModuleCreator(GID_QUERYLOCAL_ORDER, standIn);
    SetModuleSupportQuery(nullptr);
}
