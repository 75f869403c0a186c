// The funds panel against the simulated front: both looks, the redraw rules, the query dialog.
#include <gtest/gtest.h>
#include <set>
#include <wx/dcclient.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/FundAccountPanel.h"
#include "terminal/views/FundAccountText.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/views/FundViewsRoadFixture.h"

using namespace fundviews;

namespace {

wxString Label(int columnId) { return qm::LanguageTextToWx(CfgMgr::GetInstance()->GetColumnText(8110, columnId)); }

// The value beside a label in the list look.
wxString ListValue(wxExtListCtrl* list, int columnId)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        for (int c : {0, 2})
            if (list->GetItemText(row, c) == Label(columnId)) return list->GetItemText(row, c + 1);
    return "<absent>";
}

void Relayout(FundAccountPanel* panel)
{
    wxCommandEvent e(wxEVT_MAINFRAME_RELAYOUT);
    e.SetInt(293);
    panel->GetEventHandler()->ProcessEvent(e);
}

} // namespace

TEST_F(ViewsRoad, FundsPanelFollowsTradesInBothLooks)
{
    ShowFrame(3);
    FundAccountPanel* panel = FundAccountPanel::GetInstance(frame);
    ASSERT_EQ(panel->GetId(), 8110);
    ASSERT_EQ(FundAccountPanel::GetInstance(frame), panel);
    Relayout(panel);
    ASSERT_TRUE(panel->IsListLook());
    frame->SendSizeEvent();
    PlatformStru_TradingAccountInfo account, companion;
    ASSERT_EQ(proxy->GetTradingAccount("", account, companion), 0);
    EXPECT_EQ(ListValue(panel->GetList(), 13), FormatThousands(account.Available, 2));
    EXPECT_EQ(ListValue(panel->GetList(), 4), FormatThousands(account.CurrMargin, 2));
    {
        // The export quotes an amount written with thousands commas, so each row keeps four cells.
        const std::string exported = panel->ExportText();
        EXPECT_EQ(exported.rfind(",,,\r\n", 0), 0u);
        const wxString available = ListValue(panel->GetList(), 13);
        ASSERT_TRUE(available.Contains(",")) << available;
        EXPECT_NE(exported.find(",\"" + std::string(available.utf8_str()) + "\""), std::string::npos) << exported;
    }
    // Chinese labels render with a real face, not the fallback box.
    EXPECT_NE(Label(13), "8110013");
    Screenshot(frame, "FundAccountPanel_List");

    // The same record read again redraws nothing.
    const int draws = panel->GetDrawCount();
    wxCommandEvent refresh(wxEVT_MENU, FundAccount::kCmdRefresh);
    panel->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(panel->GetDrawCount(), draws);

    // A trade changes available funds and margin to the cent as the data manager computes them.
    ASSERT_TRUE(BuyAtAsk("rb2510"));
    PlatformStru_TradingAccountInfo after;
    ASSERT_TRUE(Drive([&] {
        proxy->GetTradingAccount("", after, companion);
        return Cents(after.CurrMargin) != Cents(account.CurrMargin)
               && ListValue(panel->GetList(), 4) == FormatThousands(after.CurrMargin, 2)
               && ListValue(panel->GetList(), 13) == FormatThousands(after.Available, 2);
    })) << ListValue(panel->GetList(), 13) << " / " << FormatThousands(after.Available, 2);
    EXPECT_GT(panel->GetDrawCount(), draws);

    // The query button twice opens one dialog, which shows the statement after the answer.
    wxCommandEvent press(wxEVT_BUTTON, 5100);
    panel->GetEventHandler()->ProcessEvent(press);
    FundAccountQryDlg* dlg = panel->GetQueryDialog();
    ASSERT_NE(dlg, nullptr);
    panel->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(panel->GetQueryDialog(), dlg);
    int dialogs = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<FundAccountQryDlg*>(w)) ++dialogs;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(dlg->IsShown());
    // The statement follows the moving quotes: it is the service's text of the moment.
    const wxString inProgress = dlg->GetTextCtrl()->GetValue();
    std::string statement;
    proxy->GetAccountStatementText(statement, 2);
    ASSERT_FALSE(statement.empty());
    ASSERT_TRUE(Drive([&] {
        const wxString shown = dlg->GetTextCtrl()->GetValue();
        return shown != inProgress && shown.Contains(qm::GbkToWx(statement.substr(0, statement.find('\n'))));
    }));
    Screenshot(dlg, "FundAccountQryDlg");
    {
        // The statement's columns line up: a fixed-pitch face, as in the settlement confirmation.
        wxClientDC dc(dlg->GetTextCtrl());
        dc.SetFont(dlg->GetTextCtrl()->GetFont());
        EXPECT_EQ(dc.GetTextExtent("iiii").x, dc.GetTextExtent("MMMM").x);
        // Its rules are not wrapped, and each amount starts where the first one does.
        EXPECT_TRUE(dlg->GetTextCtrl()->HasFlag(wxTE_DONTWRAP));
        const wxString shown = dlg->GetTextCtrl()->GetValue();
        EXPECT_TRUE(shown.Contains(wxString('-', 100) + "\n") || shown.Contains(wxString('-', 100) + "\r\n")) << shown;
        std::set<int> starts;
        int amounts = 0;
        for (wxString line : wxSplit(shown, '\n', 0)) {
            line.Trim();
            // The amount follows the label after a run of blanks; rules and blank lines have none.
            const size_t label = line.find_first_not_of(" \t");
            const size_t blanks = label == wxString::npos ? wxString::npos : line.find("  ", label);
            if (blanks == wxString::npos || line.StartsWith("=====") || line.StartsWith("-----")) continue;
            const size_t amount = line.find_first_not_of(" \t", blanks);
            ASSERT_NE(amount, wxString::npos) << line;
            starts.insert(dc.GetTextExtent(line.substr(0, amount)).x);
            ++amounts;
        }
        EXPECT_GE(amounts, 17);
        EXPECT_EQ(starts.size(), 1u) << shown;
    }
    wxCommandEvent close(wxEVT_BUTTON, 5100);
    dlg->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(dlg->IsShown());

    // A layout of style 0 gives the strip, amounts without decimals.
    frame->layoutStyle = 0;
    Relayout(panel);
    ASSERT_FALSE(panel->IsListLook());
    frame->SetSize(1200, 200);
    Settle(100);
    proxy->GetTradingAccount("", after, companion);
    wxStaticText* available = nullptr;
    for (int pos = 0; pos < panel->GetFieldCount(); ++pos) {
        auto* label = dynamic_cast<wxStaticText*>(panel->FindWindow(600 + pos));
        if (label && label->GetLabel() == Label(13)) available = dynamic_cast<wxStaticText*>(panel->FindWindow(640 + pos));
    }
    ASSERT_NE(available, nullptr);
    EXPECT_EQ(available->GetLabel(), FormatThousands(after.Available, 0));
    Screenshot(frame, "FundAccountPanel_Strip");
    // Narrow: the scroll buttons appear and move one field a click.
    frame->SetSize(500, 200);
    Settle(100);
    EXPECT_TRUE(panel->FindWindow(552)->IsShown());
    wxCommandEvent right(wxEVT_BUTTON, 552);
    panel->GetEventHandler()->ProcessEvent(right);
    EXPECT_EQ(panel->GetFirstShown(), 1);
    Screenshot(frame, "FundAccountPanel_StripScrolled");
}
