// The instrument list against the simulated front: the exchange buttons, the rows, the rate
// columns filled as the rate queries answer, and rate notices after a header sort.
#include <gtest/gtest.h>

#include <wx/button.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/InstrumentListPanel.h"
#include "terminal/views/InstrumentListText.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/views/FundViewsRoadFixture.h"

using namespace fundviews;

// Defined beside the views' entries of the main window's module factory.
extern int qm_FundViewsLinked;

TEST_F(ViewsRoad, InstrumentListFillsRatesAsTheyAnswer)
{
    ShowFrame(3);
    EXPECT_EQ(0, qm_FundViewsLinked);  // the views' factory entries are linked in
    // Made as the main window makes it: without a window name.
    InstrumentListPanel* panel = dynamic_cast<InstrumentListPanel*>(GetModuleCreator(GID_INSTRUMENT)(frame));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ("", panel->GetName());
    frame->SendSizeEvent();
    Settle(50);
    std::vector<std::string> exchanges;
    proxy->GetExchangeIDList(exchanges);
    std::vector<std::string> names;
    for (auto& e : exchanges) names.push_back(proxy->GetExchangeName(e));
    const auto plan = InstrumentList::PlanButtons(exchanges, names, proxy->HasProductClassInExchange("CFFEX", '3'));
    ASSERT_EQ(panel->GetButtons().size(), plan.size());
    for (size_t k = 0; k < plan.size(); ++k) {
        EXPECT_EQ(panel->GetButtons()[k].button->GetId(), (int)k + 1);
        EXPECT_EQ(panel->GetButtons()[k].button->GetLabel(), qm::GbkToWx(plan[k].label));
    }
    wxExtListCtrl* list = panel->GetList();
    std::set<std::string> ids;
    proxy->GetInstrumentList(ids, panel->GetCurrentExchange());
    ASSERT_GT(list->GetItemCount(), 0);
    EXPECT_LE(list->GetItemCount(), (long)ids.size());
    Screenshot(frame, "InstrumentListPanel");
    // Every heading shows whole (the tick column's is wider than its set width).
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        wxExtListItem col;
        col.m_mask = wxLIST_MASK_TEXT;
        list->GetColumn(c, col);
        EXPECT_GE(list->GetColumnWidth(c), list->GetTextExtent(col.m_text).x + 8) << col.m_text;
    }

    // Sort by the instrument column, descending, then activate a row without rates: its own
    // row fills in as the answers arrive, wherever the sort moved it.
    list->GetHeaderWindow()->PressColumn(1);
    list->ResortByHeader();
    std::string target;
    for (const std::string& id : ids)
        if (panel->FindRow(id) >= 0 && !proxy->IsCommissionRateExist(id) && !proxy->IsMarginRateExist(id)) {
            target = id;
            break;
        }
    ASSERT_FALSE(target.empty());
    const long row = panel->FindRow(target);
    EXPECT_EQ(list->GetItemText(row, 1), wxString(target));
    wxExtListEvent activate(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, list->GetId());
    activate.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(activate);
    ASSERT_TRUE(Drive([&] {
        const long r = panel->FindRow(target);
        return r >= 0 && !list->GetItemText(r, 8).empty() && proxy->IsCommissionRateExist(target);
    })) << target;
    PlatformStru_InstrumentMarginRate margin;
    ASSERT_EQ(proxy->GetMarginRate(target, margin), 0);
    const long r = panel->FindRow(target);
    EXPECT_EQ(list->GetItemText(r, 1), wxString(target));
    EXPECT_EQ(list->GetItemText(r, 8), wxString(InstrumentList::RatePercent(margin.LongMarginRatioByMoney)));
    Screenshot(frame, "InstrumentListPanel_Rates");

    // An own group takes the row's instrument id, though the product id is the first column.
    CfgMgr* cfg = CfgMgr::GetInstance();
    const int group = cfg->AddInstrumentGroup("fundviews", true, cfg->NewInstrumentGroupId());
    ASSERT_GE(group, 0);
    list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    panel->GetBehaviour()->AddSelectedToGroup(group);
    ASSERT_EQ(cfg->GetGroupInstrumentCount(group), 1);
    EXPECT_EQ(cfg->GetGroupInstrumentId(group, 0), target);
    cfg->DelGroupInstrument(cfg->GetInstrumentGroup(group)->GetId(), target.c_str());

    // Notices for instruments not listed change nothing.
    int32_t entry = 0;
    PutShareData("nosuch", nullptr, entry, 0, 0);
    wxCommandEvent notice(wxEVT_INSTRUMENT_COMMISSIONRATE, -1);
    notice.SetInt(entry);
    panel->GetEventHandler()->ProcessEvent(notice);
    EXPECT_EQ(panel->FindRow("nosuch"), -1);

    // Another exchange, and clicking the current one again does not refill.
    if (panel->GetButtons().size() > 1) {
        panel->SelectButton(2);
        EXPECT_EQ(panel->GetCurrentButton(), 1);
        const long n = list->GetItemCount();
        list->DeleteItem(0);
        panel->SelectButton(2);
        EXPECT_EQ(list->GetItemCount(), n - 1);
    }
}
