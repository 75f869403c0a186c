// The trade-information pop-up: paging, the pop-up switches, keyed messages, the saved size and
// the kind check box, with the shipped language table.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/dialogs/AuxDialogsRegistry.h"
#include "terminal/dialogs/TradeInfoDlg.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/views/OrderTradeInfo.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using dlgtest::Lang;

namespace {

wxString Title(const char* key) { return LangText(key); }

std::string Caption(CTradeInfoDlg* d) { return d->GetTitle().utf8_string(); }

} // namespace

TEST(TradeInfoDlg, TenMessagesPageBackAndForth) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    auto* dlg = new CTradeInfoDlg(nullptr);
    for (int i = 1; i <= 10; ++i)
        dlg->AddMessage(wxString::Format("order %d", i), wxString::Format("title%d", i), true);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ("(10/10) title10", Caption(dlg));
    EXPECT_TRUE(dlg->PrevButton()->IsShown());
    EXPECT_FALSE(dlg->NextButton()->IsShown());
    // A click on previous, through the pointer.
    wxtest::Settle(dlg);
    wxUIActionSimulator sim;
    sim.MouseMove(dlg->PrevButton()->GetScreenRect().GetPosition() + wxPoint(20, 10));
    sim.MouseClick();
    wxtest::WaitFor([&] { return dlg->CurrentIndex() == 8; });
    EXPECT_EQ("(9/10) title9", Caption(dlg));
    EXPECT_EQ("order 9", dlg->CurrentBody().utf8_string());
    EXPECT_TRUE(dlg->NextButton()->IsShown());
    wxtest::SaveScreenshot(dlg, "TradeInfoDlg_Paging");
    dlgtest::Press(dlg, CTradeInfoDlg::ID_NEXT);
    EXPECT_EQ("(10/10) title10", Caption(dlg));
    EXPECT_FALSE(dlg->NextButton()->IsShown());
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(TradeInfoDlg, AddingRules) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    auto* dlg = new CTradeInfoDlg(nullptr);
    // shown = false: hidden stays hidden and empty; visible keeps what it had.
    dlg->AddMessage(wxString("a"), wxString("t"), false);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(0u, dlg->MessageCount());
    dlg->AddMessage(wxString("a"), wxString("t"), true);
    dlg->AddMessage(wxString("b"), wxString("t"), false);
    EXPECT_EQ(1u, dlg->MessageCount());
    EXPECT_EQ("t", Caption(dlg));

    // A repeated key before OK is dropped, the pop-up still raised; AddMessage never drops.
    dlg->AddMessageWithKey(wxString("k1"), wxString("t"), true, wxString("SYS1"));
    dlg->Hide();
    dlg->AddMessageWithKey(wxString("k1 again"), wxString("t"), true, wxString("SYS1"));
    EXPECT_EQ(2u, dlg->MessageCount());
    EXPECT_TRUE(dlg->IsShown());
    dlg->AddMessage(wxString("a"), wxString("t"), true);
    dlg->AddMessage(wxString("a"), wxString("t"), true);
    EXPECT_EQ(4u, dlg->MessageCount());
    dlgtest::Press(dlg, CTradeInfoDlg::ID_OK);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(0u, dlg->MessageCount());
    EXPECT_EQ("", Caption(dlg));
    dlg->AddMessageWithKey(wxString("k1"), wxString("t"), true, wxString("SYS1"));
    EXPECT_EQ(1u, dlg->MessageCount());

    // "&" shows literally; markers are removed from the text, the title kept.
    dlg->AddMessage(wxString("R&D [[x]]"), wxString("t&t"), true);
    EXPECT_EQ("R&D x", dlg->CurrentBody().utf8_string());
    EXPECT_EQ("R&D x", dlg->MessageText()->GetLabelText().utf8_string());

    // Thousands queued: no limit.
    for (int i = 0; i < 3000; ++i) dlg->AddMessage(wxString("m"), wxString("t"), true);
    EXPECT_EQ(3002u, dlg->MessageCount());
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    dlg->ProcessWindowEvent(close);
    EXPECT_EQ(0u, dlg->MessageCount());
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(TradeInfoDlg, KindCheckBoxAndSettings) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
    ASSERT_NE(nullptr, order);
    order->bTradeDlg.value = true;
    order->bTradeDlg.modified = false;
    auto* dlg = new CTradeInfoDlg(nullptr);
    struct Case {
        const char* name;
        bool ok;  // OK rather than the close box
        bool after;
    } cases[] = {{"close box discards", false, true}, {"OK switches off", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->AddMessage(wxString("fill"), Title("FILL_MESSAGE"), true);
        ASSERT_TRUE(dlg->KindCheck()->IsShown());
        EXPECT_FALSE(dlg->KindCheck()->GetValue());
        EXPECT_EQ(Lang("ID_INFODLG_CONFIG") + Lang("FILL_MESSAGE"), dlg->KindCheck()->GetLabel().utf8_string());
        dlg->KindCheck()->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX, CTradeInfoDlg::ID_KIND);
        tick.SetInt(1);
        dlg->ProcessWindowEvent(tick);
        if (c.ok) {
            dlgtest::Press(dlg, CTradeInfoDlg::ID_OK);
        } else {
            wxCloseEvent close(wxEVT_CLOSE_WINDOW);
            dlg->ProcessWindowEvent(close);
        }
        EXPECT_EQ(c.after, order->bTradeDlg.value);
        EXPECT_EQ(!c.after, order->bTradeDlg.modified);
    }

    // Paging between kinds keeps each kind's tick; a title with a blank shows no check box.
    dlg->AddMessage(wxString("fill"), Title("FILL_MESSAGE"), true);
    dlg->AddMessage(wxString("sent"), Title("SEND_ORDER_OK"), true);
    dlg->AddMessage(wxString("other"), wxString("two words"), true);
    EXPECT_FALSE(dlg->KindCheck()->IsShown());
    EXPECT_EQ(-1, dlg->RecognisedKind());
    dlgtest::Press(dlg, CTradeInfoDlg::ID_PREV);
    EXPECT_TRUE(dlg->KindCheck()->IsShown());
    dlg->KindCheck()->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, CTradeInfoDlg::ID_KIND);
    dlg->ProcessWindowEvent(tick);
    dlgtest::Press(dlg, CTradeInfoDlg::ID_PREV);
    EXPECT_FALSE(dlg->KindCheck()->GetValue());
    dlgtest::Press(dlg, CTradeInfoDlg::ID_NEXT);
    EXPECT_TRUE(dlg->KindCheck()->GetValue());
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "TradeInfoDlg_KindCheck");
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(TradeInfoDlg, SavedSize) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Case {
        int w, h;
        bool applied;
    } cases[] = {{700, 300, false}, {400, 300, true}, {640, 300, true}, {639, 320, true}, {400, 321, false},
                 {349, 300, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        dlgtest::ShippedConfig cfg;
        MainWindowCfg* mw = CfgMgr::GetInstance()->GetMainWindowCfg();
        mw->TradeInfoDlgSize.value = (c.h << 16) | c.w;
        auto* dlg = new CTradeInfoDlg(nullptr);
        if (c.applied) EXPECT_EQ(wxSize(c.w, c.h), dlg->GetSize());
        else EXPECT_NE(wxSize(c.w, c.h), dlg->GetSize());
        dlg->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
}

// The order lists reach the pop-up through SetTradeInfoDlg: two notices of one order before OK
// raise it once with one message; after OK a third is added. Cleared when the pop-up goes.
TEST(TradeInfoDlg, OrderListsKeyedForm) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    RegisterAuxDialogs();
    CTradeInfoDlg::CreateInstance(nullptr);
    auto* dlg = dynamic_cast<CTradeInfoDlg*>(TradeInfoInstance());
    ASSERT_NE(nullptr, dlg);
    ITradeInfoDlg* lists = GetTradeInfoDlg();
    ASSERT_EQ(static_cast<ITradeInfoDlg*>(dlg), lists);
    lists->AddMessageWithKey(std::string("msg"), std::string("t"), true, "  123");
    lists->AddMessageWithKey(std::string("msg"), std::string("t"), true, "  123");
    EXPECT_EQ(1u, dlg->MessageCount());
    dlgtest::Press(dlg, CTradeInfoDlg::ID_OK);
    lists->AddMessageWithKey(std::string("msg"), std::string("t"), true, "  123");
    EXPECT_EQ(1u, dlg->MessageCount());
    EXPECT_TRUE(dlg->IsShown());
    DestroyTradeInfoDlg();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(nullptr, TradeInfoInstance());
    EXPECT_EQ(nullptr, GetTradeInfoDlg());
}

// With one, two and three messages, paged to each: every shown control lies whole inside the
// window, apart from the others, the buttons (of their given size) larger than their texts and
// the check box as large as the toolkit needs for it; the toolkit prints no complaint about
// their sizes.
TEST(TradeInfoDlg, EveryControlWholeAndApart) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    wxtest::StderrCapture err;
    auto* dlg = new CTradeInfoDlg(nullptr);
    const char* kinds[] = {"FILL_MESSAGE", "CONDITION_ORDER_CONVENT_FAILED", "SEND_ORDER_OK"};
    std::string seen;
    for (int count = 1; count <= 3; ++count) {
        dlg->AddMessage(wxString("message"), Title(kinds[count - 1]), true);
        for (int page = count - 1; page >= 0; --page) {
            SCOPED_TRACE(testing::Message() << "page " << page + 1 << " of " << count);
            wxtest::Settle(dlg);
            ASSERT_EQ(page, dlg->CurrentIndex());
            ASSERT_TRUE(dlg->KindCheck()->IsShown());
            EXPECT_EQ(Lang("ID_INFODLG_CONFIG") + Lang(kinds[page]), dlg->KindCheck()->GetLabel().utf8_string());
            std::vector<wxWindow*> shown;
            for (wxWindow* w : {static_cast<wxWindow*>(dlg->PrevButton()), static_cast<wxWindow*>(dlg->NextButton()),
                                static_cast<wxWindow*>(dlg->KindCheck()), static_cast<wxWindow*>(dlg->OkButton())})
                if (w->IsShown()) shown.push_back(w);
            EXPECT_EQ(size_t(2 + (page > 0) + (page < count - 1)), shown.size());
            const wxRect client(wxPoint(0, 0), dlg->GetClientSize());
            for (size_t i = 0; i < shown.size(); ++i) {
                const wxRect r = shown[i]->GetRect();
                const std::string label = shown[i]->GetLabel().utf8_string();
                EXPECT_TRUE(client.Contains(r)) << label;
                const wxSize need = shown[i] == dlg->KindCheck() ? shown[i]->GetBestSize()
                                                                 : shown[i]->GetTextExtent(shown[i]->GetLabel());
                EXPECT_GE(r.width, need.x) << label;
                EXPECT_GE(r.height, need.y) << label;
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(r.Intersects(shown[j]->GetRect())) << label << " / " << shown[j]->GetLabel().utf8_string();
            }
            // The check box starts where the place of its row says, right of the next button.
            EXPECT_EQ(150, dlg->KindCheck()->GetPosition().x);
            if (page == 1 && count == 3) wxtest::SaveScreenshot(dlg, "TradeInfoDlg_ThreeMessages");
            if (page > 0) dlgtest::Press(dlg, CTradeInfoDlg::ID_PREV);
        }
        // Back to the newest message for the next one.
        while (dlg->CurrentIndex() < count - 1) dlgtest::Press(dlg, CTradeInfoDlg::ID_NEXT);
    }
    EXPECT_EQ("", wxtest::ToolkitComplaints(err.Text()));
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}
