// The batch order page: the engine's batch records in ascending id, refreshed in place when the
// batch dialog announces one again.
#include <wx/menu.h>

#include "LocalOrderPanelsFixture.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/BatchOrderPage.h"
#include "terminal/util/gui/ShellEvents.h"

using namespace lopanels;

namespace {

bool HasGroupItem(wxMenu* menu, int id)
{
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetSubMenu() && item->GetSubMenu()->FindItem(id)) return true;
    return false;
}

LocalBatchOrder Batch(int batchNum, int sequence, char priceType)
{
    LocalBatchOrder b;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    b.nBatchNum = batchNum;
    b.nSequence = sequence;
    b.RequestID = 100 + sequence;
    b.nSendState = 1;
    b.req = simfront::BuyOpenOne(kInstrument, 3000 + sequence);
    b.req.OrderPriceType = priceType;
    return b;
}

} // namespace

TEST_F(LocalOrderWindows, BatchPageListsTheRunsAndRefreshesInPlace)
{
    SetModuleSupportQuery([](int id) { return id == GID_QUERY_ORDER_CONDITION || id == GID_QUERY_ORDER_BATCH; });
    std::vector<int> ids;
    {
        CCritSecGuard guard(engine->GetMutex());
        for (int seq = 1; seq <= 3; ++seq) {
            LocalBatchOrder b = Batch(1, seq, seq == 3 ? '1' : '2');
            ids.push_back(engine->OrderBatchAdd(b));
        }
    }
    ShowWindow();
    Click(container->FindWindow(1604));
    ASSERT_TRUE(wxtest::WaitFor([&] { return container->GetCurrentPageId() == 1604; }));
    auto* page = dynamic_cast<CQueryOrderBatchPanel*>(container->FindWindow(CQueryOrderBatchPanel::kId));
    ASSERT_NE(nullptr, page);
    wxExtListCtrl* list = page->GetList();
    ASSERT_EQ(3, list->GetItemCount());
    const int seqCol = page->ColumnIndex(2), priceCol = page->ColumnIndex(10), stateCol = page->ColumnIndex(4);
    ASSERT_GE(seqCol, 0);
    for (long r = 0; r < 3; ++r) {
        EXPECT_EQ(wxString::Format("%ld", r + 1), list->GetItemText(r, seqCol));
        EXPECT_EQ(9999 + r, list->GetItemData(r));
    }
    EXPECT_EQ("3001", list->GetItemText(0, priceCol));
    EXPECT_EQ(LangText("OLS_MARKET"), list->GetItemText(2, priceCol));
    wxtest::SaveScreenshot(frame, "LocalOrderWindows_BatchPage");

    // The second record's answer came: announced again, its row changes in place.
    {
        CCritSecGuard guard(engine->GetMutex());
        LocalBatchOrder b = engine->BatchOrders().at(ids[1]);
        b.nSendState = 3;
        LocalBatchOrder added = Batch(2, 4, '2');
        ids.push_back(engine->OrderBatchAdd(added));
        // The table's record changed as the engine records answers.
        const_cast<LocalBatchOrder&>(engine->BatchOrders().at(ids[1])) = b;
    }
    for (int id : {ids[1], ids[3], 999}) {
        wxCommandEvent added(wxEVT_BATCH_ORDER_ADDED);
        added.SetExtraLong(id);
        page->GetEventHandler()->ProcessEvent(added);
    }
    ASSERT_EQ(4, list->GetItemCount());
    EXPECT_EQ(LangText("OIP_RESPOK"), list->GetItemText(1, stateCol));
    EXPECT_EQ("4", list->GetItemText(3, seqCol));
    EXPECT_EQ(10002, list->GetItemData(3));
    LocalBatchOrder shown;
    ASSERT_TRUE(page->GetRowRecord(3, shown));
    EXPECT_EQ(ids[3], shown.QMID);

    // The bar's query reloads: keys from 9999 again, in ascending id.
    Click(container->FindWindow(1626));
    ASSERT_TRUE(wxtest::WaitFor([&] { return list->GetItemCount() == 4 && list->GetItemData(3) == 10002; }));
    EXPECT_EQ(9999, list->GetItemData(0));

    // Add to my instruments: offered also below the rows, and taking the selected rows' contract.
    CfgMgr* cfg = CfgMgr::GetInstance();
    cfg->DeleteAllInstrumentGroups();
    cfg->AddInstrumentGroup("own", true, 1);
    std::unique_ptr<wxMenu> below(page->BuildContextMenu(false));
    EXPECT_TRUE(HasGroupItem(below.get(), 550));
    for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    page->RunMenuCommand(550);
    EXPECT_EQ(0, cfg->GetGroupInstrumentCount(0));
    Select(list, 0);
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    page->RunMenuCommand(550);
    EXPECT_EQ(1, cfg->GetGroupInstrumentCount(0));
    cfg->DeleteAllInstrumentGroups();

    // With no column shown neither a reload nor a notice adds a row.
    list->DeleteAllColumns();
    page->ReloadAll();
    wxCommandEvent again(wxEVT_BATCH_ORDER_ADDED);
    again.SetExtraLong(ids[0]);
    page->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(0, list->GetItemCount());
}
