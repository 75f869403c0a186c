// The main window's relays to the local orders window's pages in process: the layout's local
// orders window makes its parked and batch pages, the module lookup answers them, and the order
// entry's notices of a new parked or batch order reach each page once.
#include <gtest/gtest.h>

#include "terminal/app/MainFrame.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/BatchOrderPage.h"
#include "terminal/localorderpanels/ParkedOrderPage.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/ShellEvents.h"
#include "tests/config/ConfigTestUtil.h"
#include "tests/widgets/WxTestSupport.h"

extern int qm_LocalOrderPanelsLinked;

TEST(MainFrameLocalOrders, ParkedAndBatchPagesTakeTheirRelaysOnce)
{
    ASSERT_TRUE(wxtest::HaveDisplay());
    ASSERT_EQ(0, qm_LocalOrderPanelsLinked);
    cfgtest::ProgramDirFixture dir;
    dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
    dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
    ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
    SetModalBoxHook([](const wxString&, const wxString&, long) { return static_cast<int>(wxOK); });
    SetModuleSupportQuery([](int) { return true; });
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(900, 600), "frame"));
    frame->Show();
    wxtest::Settle(frame);

    auto* parked = dynamic_cast<CQueryOrderParkedPanel*>(frame->GetModuleWindow(GID_QUERY_ORDER_PARKED));
    auto* batch = dynamic_cast<CQueryOrderBatchPanel*>(frame->GetModuleWindow(GID_QUERY_ORDER_BATCH));
    ASSERT_NE(nullptr, parked);
    ASSERT_NE(nullptr, batch);
    EXPECT_EQ(frame->GetModuleWindow(GID_QUERYLOCAL_ORDER), parked->GetParent());
    EXPECT_EQ(frame->GetModuleWindow(GID_QUERYLOCAL_ORDER), batch->GetParent());

    int parkedNotices = 0, batchNotices = 0;
    parked->Bind(wxEVT_PARKED_ORDER_ADDED, [&](wxCommandEvent& e) {
        ++parkedNotices;
        e.Skip();
    });
    batch->Bind(wxEVT_BATCH_ORDER_ADDED, [&](wxCommandEvent& e) {
        ++batchNotices;
        e.Skip();
    });
    // As the order entry window posts them: to the main window.
    wxQueueEvent(frame, new wxCommandEvent(wxEVT_PARKED_ORDER_ADDED, GID_ORDER_INSERT_PANEL));
    wxCommandEvent* batchAdded = new wxCommandEvent(wxEVT_BATCH_ORDER_ADDED, GID_ORDER_INSERT_PANEL);
    batchAdded->SetExtraLong(1);
    wxQueueEvent(frame, batchAdded);
    EXPECT_TRUE(wxtest::WaitFor([&] { return parkedNotices == 1 && batchNotices == 1; }));
    wxtest::WaitFor([] { return false; }, 200);
    EXPECT_EQ(1, parkedNotices);
    EXPECT_EQ(1, batchNotices);

    frame->Destroy();
    wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
    SetModuleSupportQuery(nullptr);
    SetModalBoxHook(nullptr);
}
