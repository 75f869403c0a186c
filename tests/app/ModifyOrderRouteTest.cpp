// The change and position commands of the order and position lists reach the order entry
// through the real main window: one event type, handed over once, its entry taken.
#include <gtest/gtest.h>
#include <wx/app.h>

#include "terminal/app/MainFrame.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/ShellEvents.h"
#include "tests/widgets/WxTestSupport.h"

TEST(ModifyOrderRoute, OrderAndPositionListCommandsReachTheOrderEntryOnce) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    const ModuleCreator saved = GetModuleCreator(GID_ORDER_INSERT_PANEL);
    SetModuleCreator(GID_ORDER_INSERT_PANEL, [](wxWindow* host) -> wxWindow* { return CreateOrderInsertPanel(host); });
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    auto* entry = dynamic_cast<OrderInsertPanel*>(frame->GetModuleWindow(GID_ORDER_INSERT_PANEL));
    ASSERT_NE(nullptr, entry);
    int heard = 0;
    // Ahead of the panel's own handler, which takes the entry.
    entry->Bind(wxEVT_MODIFY_ORDER, [&heard](wxCommandEvent& e) {
        ++heard;
        e.Skip();
    });
    struct Sender {
        const char* name;
        int value;
        bool posted;  // the orders list posts, the position list processes at once
    };
    const Sender senders[] = {{"880001,SHFE,      123", 2, true}, {"880001,rb2510,2,1", 1, false},
                              {"880001,rb2510,3,1", 3, false}};
    for (const Sender& s : senders) {
        SCOPED_TRACE(s.name);
        heard = 0;
        int32_t id = 0;
        PutShareData(s.name, nullptr, id, 0, s.value);
        wxCommandEvent e(wxEVT_MODIFY_ORDER, 8114);
        e.SetInt(id);
        if (s.posted) wxPostEvent(frame, e);
        else EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(e));
        wxtest::WaitFor([&] { return heard > 0; }, 2000);
        wxtest::WaitFor([] { return false; }, 100);
        EXPECT_EQ(1, heard);
        EXPECT_FALSE(GetShareData(id, nullptr, nullptr, nullptr, 0, nullptr)) << "entry left behind";
    }
    delete frame;
    wxTheApp->ProcessPendingEvents();
    SetModuleCreator(GID_ORDER_INSERT_PANEL, saved);
}
