// The main window's relays to the local orders window's pages in process: the layout's local
// orders window makes its pages, the module lookup answers them, and the order entry's notices
// of a new condition, parked, batch or profit-and-loss order and the changed settings reach each
// page once.
#include <map>

#include <gtest/gtest.h>

#include "terminal/app/MainFrame.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/localorderpanels/BatchOrderPage.h"
#include "terminal/localorderpanels/ConditionOrderPage.h"
#include "terminal/localorderpanels/PLOrderPage.h"
#include "terminal/localorderpanels/ParkedOrderPage.h"
#include "terminal/localorderpanels/PosiPLPage.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/ShellEvents.h"
#include "tests/config/ConfigTestUtil.h"
#include "tests/widgets/WxTestSupport.h"

extern int qm_LocalOrderPanelsLinked;

namespace {

// The real main window with its layout's local orders window, every module supported.
class MainFrameLocalOrders : public ::testing::Test {
protected:
    cfgtest::ProgramDirFixture dir;
    MainFrame* frame = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(wxtest::HaveDisplay());
        ASSERT_EQ(0, qm_LocalOrderPanelsLinked);
        dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
        dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
        ASSERT_EQ(1, CfgMgr::GetInstance()->Load());
        SetModalBoxHook([](const wxString&, const wxString&, long) { return static_cast<int>(wxOK); });
        SetModuleSupportQuery([](int) { return true; });
        frame = new MainFrame;
        ASSERT_TRUE(frame->Initialize(wxSize(900, 600), "frame"));
        frame->Show();
        wxtest::Settle(frame);
    }
    void TearDown() override
    {
        if (frame) frame->Destroy();
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 3000);
        SetModuleSupportQuery(nullptr);
        SetModalBoxHook(nullptr);
    }
};

} // namespace

TEST_F(MainFrameLocalOrders, ConditionPageTakesTheNewOrderNoticeAndItsSettingsItemOnce)
{
    auto* page = dynamic_cast<CQueryOrderConditionPanel*>(frame->GetModuleWindow(GID_QUERY_ORDER_CONDITION));
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(frame->GetModuleWindow(GID_QUERYLOCAL_ORDER), page->GetParent());
    int added = 0, settings = 0;
    page->Bind(wxEVT_CONDITION_ORDER_ADDED, [&](wxCommandEvent& e) {
        ++added;
        e.Skip();
    });
    page->Bind(wxEVT_CFG_CHANGED, [&](wxCommandEvent& e) {
        ++settings;
        e.Skip();
    });
    // The order entry's notice, posted to the main window as the order entry posts it.
    wxQueueEvent(frame, new wxCommandEvent(wxEVT_CONDITION_ORDER_ADDED, GID_ORDER_INSERT_PANEL));
    // The settings dialog's changed item 11 (the condition list) and an item of another window.
    int32_t entry = 0;
    ASSERT_TRUE(PutShareData("11-12", nullptr, entry, 0, 0));
    wxCommandEvent items(wxEVT_CONFIG_ITEMS_CHANGED, 0);
    items.SetInt(entry);
    frame->ProcessWindowEvent(items);
    EXPECT_TRUE(wxtest::WaitFor([&] { return added == 1 && settings == 1; })) << added << " " << settings;
    wxtest::WaitFor([] { return false; }, 200);
    EXPECT_EQ(1, added);
    EXPECT_EQ(1, settings);
}

TEST_F(MainFrameLocalOrders, ParkedAndBatchPagesTakeTheirRelaysOnce)
{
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
}

// The new PL order notice and the changed settings items 9, 25 and 26 reach the profit-and-loss
// and position stop-profit/stop-loss pages once each.
TEST_F(MainFrameLocalOrders, ProfitAndLossPagesTakeTheirRelaysOnce)
{
    auto* pl = dynamic_cast<CQueryOrderPositionPanel*>(frame->GetModuleWindow(GID_QUERY_ORDER_POSITION));
    auto* posi = dynamic_cast<CQueryOrderPosiPLPanel*>(frame->GetModuleWindow(GID_QUERY_ORDER_POSIPL));
    ASSERT_NE(nullptr, pl);
    ASSERT_NE(nullptr, posi);
    EXPECT_EQ(frame->GetModuleWindow(GID_QUERYLOCAL_ORDER), pl->GetParent());
    EXPECT_EQ(frame->GetModuleWindow(GID_QUERYLOCAL_ORDER), posi->GetParent());

    // What each page heard: "added" for the new-order notice, the int of each settings notice.
    std::map<wxWindow*, std::vector<std::string>> heard;
    for (wxWindow* page : std::initializer_list<wxWindow*>{pl, posi}) {
        page->Bind(wxEVT_PL_ORDER_ADDED, [&heard, page](wxCommandEvent& e) {
            heard[page].push_back("added");
            e.Skip();
        });
        page->Bind(wxEVT_CFG_CHANGED, [&heard, page](wxCommandEvent& e) {
            heard[page].push_back(std::to_string(e.GetInt()));
            e.Skip();
        });
    }
    auto settle = [] { wxtest::WaitFor([] { return false; }, 200); };
    // As the order entry window posts it: to the main window.
    wxQueueEvent(frame, new wxCommandEvent(wxEVT_PL_ORDER_ADDED, GID_ORDER_INSERT_PANEL));
    settle();
    EXPECT_EQ((std::vector<std::string>{"added"}), heard[pl]);
    EXPECT_TRUE(heard[posi].empty());

    // Changed settings items, as the settings dialog hands them over.
    const struct {
        const char* items;
        std::vector<std::string> pl, posi;
    } cases[] = {
        {"1-25", {"25"}, {}},
        {"1-9", {"0"}, {}},
        {"1-26", {}, {"0"}},
        {"1-9-25-26", {"25", "0"}, {"0"}},
        {"1-3", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        heard.clear();
        int32_t entry = 0;
        PutShareData(c.items, nullptr, entry, 0, 0);
        wxCommandEvent items(wxEVT_CONFIG_ITEMS_CHANGED, 0);
        items.SetInt(entry);
        frame->ProcessWindowEvent(items);
        settle();
        EXPECT_EQ(c.pl, heard[pl]);
        EXPECT_EQ(c.posi, heard[posi]);
    }
}
