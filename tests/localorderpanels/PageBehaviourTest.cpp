// What the local order pages share, on the condition page: the row texts of the log lines, the
// context menu by where it was asked for, and the own-group items.
#include <wx/menu.h>

#include "LocalOrderPanelsFixture.h"
#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/localorderpanels/ParkedOrderPage.h"
#include "terminal/localorderpanels/PosiPLPage.h"
#include "terminal/config/CfgMgr.h"

using namespace lopanels;

namespace {

// Flattens a menu into one list of command ids in display order: a separator becomes 0, and a
// submenu is replaced by the ids of its entries, its own id left out. Deeper nesting is not
// followed.
std::vector<int> MenuIds(wxMenu* menu)
{
    std::vector<int> ids;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) ids.push_back(0);
        else if (item->GetSubMenu())
            for (wxMenuItem* sub : item->GetSubMenu()->GetMenuItems()) ids.push_back(sub->GetId());
        else ids.push_back(item->GetId());
    }
    return ids;
}

} // namespace

TEST(PageLogText, RowAndAllRows)
{
    if (!wxtest::HaveDisplay()) GTEST_SKIP() << "needs a display";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list");
    auto* list = new wxExtListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 200), wxLC_REPORT);
    // Starts non-empty, so the empty result below shows that the call cleared the text.
    wxString text = "stale";
    GetListRowLogText(0, text, list);
    EXPECT_EQ("", text);  // no rows, no columns
    list->InsertColumn(0, "A");
    list->InsertColumn(1, "B");
    for (int r = 0; r < 2; ++r) {
        list->InsertItem(r, wxString::Format("a%d", r));
        list->SetItem(r, 1, wxString::Format("b%d", r));
    }
    EXPECT_EQ("A=[a1], B=[b1]", GetListRowLogText(1, list));
    // With rows 0 and 1 present, 2 is the first index past the end.
    EXPECT_EQ("", GetListRowLogText(2, list));  // the row count
    EXPECT_EQ("", GetListRowLogText(-1, list));
    EXPECT_EQ("", GetListRowLogText(0, nullptr));
    GetListAllRowsLogText(list, text);
    EXPECT_EQ("A=[a0], B=[b0]\nA=[a1], B=[b1]", text);
    // Destroy only schedules a top-level window for deletion; the event loop must run on until it
    // is gone, or the frame would live into the next test.
    frame->Destroy();
    wxtest::WaitFor([] { return wxTopLevelWindows.empty(); }, 2000);
}

TEST_F(LocalOrderWindows, MenuOffersTheRowCommandsOnlyFromTheRowsAndGroupsByTheirIndex)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    cfg->DeleteAllInstrumentGroups();
    // The hidden group takes index 0 and the visible one index 1. The expected id 551 is 550 + 1;
    // counting visible groups alone would give 550.
    cfg->AddInstrumentGroup("hidden", false, 1);
    cfg->AddInstrumentGroup("own", true, 2);
    AddCondition(1);
    // Sends a conditional order to the front and polls until it is listed with an OrderSysID, from
    // which the server row's key is built. The id stays empty if the wait runs out.
    const std::string sysId = [&] {
        PlatformStru_InputOrder order = simfront::BuyOpenOne(kInstrument, 3000);
        order.ContingentCondition = '8';
        order.StopPrice = 1;
        proxy->ReqOrderInsert(order, proxy->GetNextRequestID());
        std::string id;
        simfront::WaitUntil([&] {
            std::vector<PlatformStru_OrderInfo> orders;
            proxy->GetAllOrders(orders);
            for (const auto& o : orders)
                if (o.ContingentCondition == '8' && o.OrderSysID[0]) id = o.OrderSysID;
            return !id.empty();
        });
        return id;
    }();
    ASSERT_FALSE(sysId.empty());
    ShowWindow();
    CQueryOrderConditionPanel* page = ConditionPage();
    const std::vector<int> tail = {471, 452, 451};
    // Takes head by value, so the caller's list stays unchanged and calls can be nested.
    auto with = [](std::vector<int> head, const std::vector<int>& rest) {
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    };
    // From the header: query and the common tail only.
    std::unique_ptr<wxMenu> header(page->BuildContextMenu(false));
    EXPECT_EQ(with({1750, 0}, tail), MenuIds(header.get()));
    // A local row: every command; the visible group's item takes its index among all groups.
    Select(page->GetList(), RowOf(page, "0,1"));
    std::unique_ptr<wxMenu> local(page->BuildContextMenu(true));
    // The row commands 1751 to 1756 stand between the query and the tail; a server row keeps only
    // 1752 and 1756 of them.
    EXPECT_EQ(with(with({1750, 0, 1751, 1752, 1753, 1754, 1755, 1756, 0}, tail), {0, 551}), MenuIds(local.get()));
    // A server row: cancel and cancel all.
    Select(page->GetList(), RowOf(page, "1," + sysId));
    std::unique_ptr<wxMenu> server(page->BuildContextMenu(true));
    EXPECT_EQ(with(with({1750, 0, 1752, 1756, 0}, tail), {0, 551}), MenuIds(server.get()));

    // The group item adds the selected rows' instrument and announces it once.
    std::vector<int> changes;
    // The values are collected rather than flagged, so a notice sent twice would show as a second
    // entry.
    frame->Bind(wxEVT_CONFIG_ITEMS_CHANGED, [&](wxCommandEvent& e) { changes.push_back(e.GetInt()); });
    page->RunMenuCommand(551);
    // Checked straight after the command, while the notice is waited for through the event loop.
    EXPECT_EQ(1, cfg->GetGroupInstrumentCount(1));
    EXPECT_TRUE(wxtest::WaitFor([&] { return changes.size() == 1; }));
    // Nothing selected: nothing added, nothing posted.
    for (long r = 0; r < page->GetList()->GetItemCount(); ++r) page->GetList()->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    page->RunMenuCommand(550 + 1);
    // The condition never holds, so this just runs the event loop for 100 ms, time for a second
    // notice to arrive if one had been posted.
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(1u, changes.size());
    // The groups sit in the shared CfgMgr and would otherwise appear in the menus of later tests.
    cfg->DeleteAllInstrumentGroups();
}

TEST_F(LocalOrderWindows, FactoryBuildsTheContainerAndEachNoticeReachesThePageOnce)
{
    // The registration the program keeps: the module factory makes the window for 8129.
    extern int qm_LocalOrderPanelsLinked;
    // Reading the variable makes a link-time reference to its object file; an object in a static
    // library that nobody refers to is left out, and its registration with it.
    ASSERT_EQ(0, qm_LocalOrderPanelsLinked);
    frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 360));
    auto* host = new wxPanel(frame);
    frame->Show();
    ModuleWindowCache cache;
    // The page is asked for before its container, yet its parent must be the very container that
    // the next request returns.
    wxWindow* page = cache.Get(GID_QUERY_ORDER_CONDITION, host, frame);
    ASSERT_NE(nullptr, dynamic_cast<CQueryOrderConditionPanel*>(page));
    container = dynamic_cast<CQueryLocalOrderPanel*>(cache.Get(GID_QUERYLOCAL_ORDER, host, frame));
    ASSERT_NE(nullptr, container);
    EXPECT_EQ(container, page->GetParent());
    EXPECT_NE(nullptr, dynamic_cast<CQueryOrderParkedPanel*>(cache.Get(GID_QUERY_ORDER_PARKED, host, frame)));
    EXPECT_NE(nullptr, dynamic_cast<CQueryOrderPosiPLPanel*>(cache.Get(GID_QUERY_ORDER_POSIPL, host, frame)));

    int settings = 0;
    // Skip lets the page's own handling run after the count; without it the event would end here.
    page->Bind(wxEVT_CFG_CHANGED, [&](wxCommandEvent& e) {
        ++settings;
        e.Skip();
    });
    // The main window's relay of changed item 11 to the page, and its broadcast to the window.
    wxCommandEvent relay(wxEVT_CFG_CHANGED, page->GetId());
    // This event may climb to the container after the page, so a count of 1 also shows that it is
    // not handed down again.
    page->GetEventHandler()->ProcessEvent(relay);
    EXPECT_EQ(1, settings);
    wxCommandEvent broadcast(wxEVT_CFG_CHANGED, container->GetId());
    // Command events travel upwards only, so the page's count can rise only if the container
    // passes the event down.
    broadcast.StopPropagation();
    container->GetEventHandler()->ProcessEvent(broadcast);
    EXPECT_EQ(2, settings);

    // The order entry's notice of a new condition order, as the main window hands it on.
    const int id = AddCondition(1);
    wxtest::WaitFor([&] { return static_cast<CQueryOrderConditionPanel*>(page)->GetList()->GetItemCount() == 1; });
    auto* list = static_cast<CQueryOrderConditionPanel*>(page)->GetList();
    // Empties the control but leaves the order in the engine, so the row can return only if the
    // notice fills the list again.
    list->DeleteAllItems();
    wxCommandEvent added(wxEVT_CONDITION_ORDER_ADDED, GID_ORDER_INSERT_PANEL);
    added.StopPropagation();
    page->GetEventHandler()->ProcessEvent(added);
    EXPECT_EQ(1, list->GetItemCount());
    EXPECT_EQ(0, RowOf(static_cast<CQueryOrderConditionPanel*>(page), "0," + std::to_string(id)));
}

TEST_F(LocalOrderWindows, ExportNamesStartWithTheCaptionOrTheBatchPagesPanelName)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    struct Case {
        int id;
        const char* expected;  // UTF-8; a language key when captionKey
        bool captionKey;
    } cases[] = {
        {GID_QUERY_ORDER_BATCH, "alias 8119 ", false},  // the user's alias, cleaned
        {GID_QUERY_ORDER_POSITION, "GID_QUERY_ORDER_POSITION_CAPTION", true},
        {GID_QUERY_ORDER_PARKED, "GID_QUERY_ORDER_PARKED_CAPTION", true},
        {GID_QUERY_ORDER_POSIPL, "GID_QUERY_ORDER_POSIPL_CAPTION", true},
    };
    std::map<int, std::string> before;
    for (const Case& c : cases) {
        before[c.id] = cfg->GetPanelName(c.id);
        // The slash and the star test the cleaning: alias/8119* becomes "alias 8119 ", each
        // replaced by a blank, and the date and .csv follow. The other pages must ignore their
        // alias.
        cfg->SetPanelName(c.id, "alias/" + std::to_string(c.id) + "*");
    }
    ShowWindow();
    const wxString day = wxDateTime::Now().Format("%Y%m%d") + ".csv";
    for (const Case& c : cases) {
        auto* page = dynamic_cast<CLocalOrderPage*>(container->FindWindow(c.id));
        ASSERT_NE(nullptr, page) << c.id;
        const std::string prefix = c.captionKey ? LangUtf8(c.expected) : std::string(c.expected);
        EXPECT_EQ(prefix + Utf8(day), Utf8(page->Behaviour().DefaultExportName())) << c.id;
    }
    // The panel names live in the shared CfgMgr and outlast this test, so the saved ones go back.
    for (const auto& [id, name] : before) cfg->SetPanelName(id, name);
}
