// The over-band box's services over the engine, and a server condition order refused for its
// band turned into a local one on the condition page.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <wx/app.h>
#include <wx/frame.h>

#include "WxTestSupport.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/LocalOrderServices.h"
#include "terminal/util/gui/ShellEvents.h"
#include "tests/localorderpanels/RefusedOrder.h"

using lopanels::RefusedOrder;

namespace {

// Exercises the box's services object directly, without the box. Given an engine, it turns a
// refused server condition order into an entry of the engine's condition table; its beep needs
// only the application's top window.
const char* const kInstrument = "rb2510";

} // namespace

TEST(LocalOrderBoxServices, ConvertThroughTheEngine)
{
    auto engine = std::make_unique<CLocalOrderService>();
    engine->SetSaveFailBox([](const std::string&, const std::string&) {});
    CLocalOrderBoxServices services(engine.get());
    // '9': ask price above the stop price.
    EXPECT_TRUE(services.ConvertServCondToLocal(RefusedOrder('9')));
    {
        CCritSecGuard guard(engine->GetMutex());
        ASSERT_EQ(1u, engine->ConditionOrders().size());
        const LocalConditionOrder& o = engine->ConditionOrders().begin()->second;
        // The single character '9' becomes the pair price type 3 and condition type 4, with 3105
        // as the condition price.
        EXPECT_EQ(3, o.nPriceType);
        EXPECT_EQ(4, o.nConditionType);
        EXPECT_EQ(3105, o.fConditionPrice);
        EXPECT_EQ(1, o.nStatus);
        EXPECT_EQ(0, o.orderSrc.bIsBuy);
        EXPECT_EQ(2, o.orderSrc.nVolume);
        EXPECT_STREQ(kInstrument, o.InstrumentID);
    }
    // No price condition, or no detail: refused, nothing added.
    EXPECT_FALSE(services.ConvertServCondToLocal(RefusedOrder('1')));
    // No detail was ever added to this engine, so number 99 finds nothing and the answer is 0.
    EXPECT_EQ(0, services.ConvertPLDetailLegToLocal(99, 0));
    CCritSecGuard guard(engine->GetMutex());
    EXPECT_EQ(1u, engine->ConditionOrders().size());
}

TEST(LocalOrderBoxServices, BeepGoesToTheTopWindow)
{
    if (!wxtest::HaveDisplay()) GTEST_SKIP() << "needs a display";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "top");
    wxTheApp->SetTopWindow(frame);
    std::vector<int> beeps;
    frame->Bind(wxEVT_PROMPT_SOUND, [&](wxCommandEvent& e) { beeps.push_back(e.GetInt()); });
    // A null engine is enough here, as the beep goes to the window alone.
    CLocalOrderBoxServices services(nullptr);
    services.Beep(1);
    services.Beep(0);
    // Polling allows the events to arrive after Beep has returned.
    EXPECT_TRUE(wxtest::WaitFor([&] { return beeps.size() == 2; }));
    EXPECT_EQ((std::vector<int>{1, 0}), beeps);
    frame->Destroy();
    // Destroy defers the deletion of a top-level window, so the loop must run until the frame is
    // gone; its handler refers to the local beeps.
    wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
}

