// The account pages in an in-process main window: each page of the menu opens in the side pane
// with its check mark, return and save-and-return bring the normal view back after the page's
// handler, and a layout without the side-pane shape gets the floating host.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "terminal/accountpages/ConfigPanelBase.h"
#include "terminal/app/MainFrame.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/shell/AccountPages.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/ShellEvents.h"
#include "tests/accountpages/PageTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// A real MainFrame is built from one of two layout strings and driven by commands and events sent
// straight to its handlers, with the service double behind it. The layout decides the route of an
// account page: with the side-pane shape it sits inside the frame and OpenAccountPage returns at
// once, without it the page runs in a modal dialog and the call blocks until that closes. Tests
// that meet a modal dialog therefore queue their checks and the closing click before they open it.
// Removal of a side page is deferred, so its results are checked after Drain.
const char kStandardLayout[] =
    "<splitterlayout style=\"3\"><splitter dir=\"horizontal\" position=\"0.5\" gravity=\"0.5\"><page>8100S</page>"
    "<splitter dir=\"vertical\" position=\"0.5\" gravity=\"0.5\"><page>8114,8102</page><page>8101</page></splitter>"
    "</splitter></splitterlayout>";
// A tab dropped beside a lower notebook split it: the lower half is no longer two panes.
const char kSplitLayout[] =
    "<splitterlayout style=\"3\"><splitter dir=\"horizontal\" position=\"0.5\" gravity=\"0.5\"><page>8100S</page>"
    "<splitter dir=\"vertical\" position=\"0.5\" gravity=\"0.5\"><splitter dir=\"horizontal\" position=\"0.5\" "
    "gravity=\"0.5\"><page>8114</page><page>8102</page></splitter><page>8101</page></splitter>"
    "</splitter></splitterlayout>";

// Asks the frame as a menu does when it refreshes an item. The first condition tells whether a
// handler set the check state at all, so false means either unchecked or not answered.
bool Checked(MainFrame* frame, int id) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(update);
    return update.GetSetChecked() && update.GetChecked();
}

struct HostFixture {
    explicit HostFixture(const char* layout) {
        // The folder exists once the page member is built, and the layout has to be in it before
        // the frame is initialized.
        page.dir.Write("layout.xml", layout);
        frame = new MainFrame;
        frame->Initialize(wxSize(1000, 700), "frame");
        frame->Show();
        wxtest::Settle(frame);
    }
    // The frame goes first, while the service, the hook and the folder of the page member are
    // still there; members are destroyed only after this body.
    ~HostFixture() {
        delete frame;
        Drain();
    }
    PageFixture page;
    MainFrame* frame = nullptr;
};

} // namespace

TEST(AccountPageHost, EachPageInTheSidePaneCheckedAndReturnedAfterItsHandler) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    HostFixture f(kStandardLayout);
    ybAuiNotebook* host = f.frame->GetNotebook();
    ASSERT_NE(nullptr, host);
    ASSERT_TRUE(host->HasSidePaneShape());
    struct Case {
        int command;
        const char* className;
        // True queues the command to the frame, as a page does after saving; false sends a click
        // through the page's own return button.
        bool viaPostedSaveAndReturn;
    } cases[] = {{128, "CJ_ModifyPwdDlg", false}, {138, "CJ_ChuRuJinDlg", true}, {139, "CJ_JieSuanDlg", false},
                 {148, "CBankTransferDlg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        f.frame->OpenAccountPage(c.command);
        wxWindow* shown = f.frame->SidePanel();
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(c.className, f.frame->SidePanelName());
        EXPECT_TRUE(shown->IsShown());
        EXPECT_TRUE(ybAuiNotebook::IsTabsLocked());
        // Only the first case expects the check mark on 128; the other three pages must leave it
        // off.
        EXPECT_EQ(c.command == 128, Checked(f.frame, 128));
        EXPECT_FALSE(Checked(f.frame, 126));
        wxtest::Settle(f.frame);
        if (c.command == 128 || c.command == 148)
            wxtest::SaveScreenshot(f.frame, std::string("AccountPageHost_") + c.className);
        if (c.viaPostedSaveAndReturn) {
            // Queued, so nothing happens until the Drain below.
            wxQueueEvent(f.frame->GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, ID_RETURN_NORMAL));
        } else {
            // The page's own return button: the page is still alive when its handler returns.
            wxCommandEvent click(wxEVT_BUTTON, ID_RETURN_NORMAL);
            click.SetEventObject(shown->FindWindow(ID_RETURN_NORMAL));
            // Runs the handlers before it returns, and the page must outlive them because the
            // click comes from one of its children. The frame lets go of it in the Drain that
            // follows.
            shown->FindWindow(ID_RETURN_NORMAL)->GetEventHandler()->ProcessEvent(click);
            EXPECT_EQ(shown, f.frame->SidePanel());
        }
        Drain();
        EXPECT_EQ(nullptr, f.frame->SidePanel());
        EXPECT_TRUE(f.frame->SidePanelName().empty());
        EXPECT_FALSE(Checked(f.frame, 128));
        EXPECT_TRUE(host->HasSidePaneShape()) << "the lower splitter is back";
    }
    // A second page replaces the first.
    f.frame->OpenAccountPage(139);
    // Opened with no return in between, so the frame itself has to put the settlement page away.
    f.frame->OpenAccountPage(128);
    EXPECT_EQ("CJ_ModifyPwdDlg", f.frame->SidePanelName());
    // A command without a page does nothing.
    f.frame->OpenAccountPage(130);
    EXPECT_EQ("CJ_ModifyPwdDlg", f.frame->SidePanelName());
}

TEST(AccountPageHost, WithoutTheSidePaneShapeTheFloatingHostTakesThePage) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    HostFixture f(kSplitLayout);
    ASSERT_FALSE(f.frame->GetNotebook()->HasSidePaneShape());
    wxString title;
    wxSize client, pageSize;
    bool inMainFrame = true;
    // Queued before the page is opened, since OpenAccountPage does not return while the dialog is
    // modal; the dialog's own event loop runs this. The locals captured by reference are still
    // alive then, as the test waits inside that call.
    wxTheApp->CallAfter([&] {
        wxDialog* dlg = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w))
                if (d->IsModal()) dlg = d;
        ASSERT_NE(nullptr, dlg);
        title = dlg->GetTitle();
        client = dlg->GetClientSize();
        auto* page = dynamic_cast<ConfigPanelBase*>(dlg->GetChildren().GetFirst()->GetData());
        ASSERT_NE(nullptr, page);
        pageSize = page->GetSize();
        inMainFrame = page->m_bInMainFrame;
        wxtest::Settle(dlg);
        wxtest::SaveScreenshot(dlg, "AccountPageHost_Floating");
        // Return closes the floating host.
        wxCommandEvent click(wxEVT_BUTTON, ID_RETURN_NORMAL);
        page->FindWindow(ID_RETURN_NORMAL)->GetEventHandler()->ProcessEvent(click);
    });
    f.frame->OpenAccountPage(139);
    EXPECT_EQ(PageFixture::Text("SETTLEMENT"), title);
    // The page leaves 30 pixels of the client height free: a client area of 800 x 500 would hold a
    // page of 800 x 470.
    EXPECT_EQ(wxSize(client.x, client.y - 30), pageSize);
    EXPECT_FALSE(inMainFrame);
    EXPECT_EQ(nullptr, f.frame->SidePanel());
    // The dialog went with its page.
    Drain();
    for (wxWindow* w : wxTopLevelWindows) EXPECT_NE(title, w->GetLabel());
}

// A key order that fires anywhere (action area 0) starts only while the side page takes part in
// the key route: with no window focused the page's send answers false and the route stops there.
TEST(AccountPageHost, WithoutAFocusTheSidePageEndsTheKeyRoute) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    std::vector<std::string> fired;
    // The creator is shared by the whole process, so the present one is kept and put back at the
    // end.
    const ModuleCreator saved = GetModuleCreator(GID_ORDER_INSERT_PANEL);
    SetModuleCreator(GID_ORDER_INSERT_PANEL, [&fired](wxWindow* host) -> wxWindow* {
        wxPanel* entry = new wxPanel(host, GID_ORDER_INSERT_PANEL);
        entry->Bind(wxEVT_KEY_ORDER, [&fired](wxCommandEvent& e) {
            std::string name;
            // The event carries only a key; the order's name is fetched with it and the shared
            // entry is then removed.
            GetShareData(e.GetInt(), &name, nullptr, nullptr, 0, nullptr);
            RemoveShareData(e.GetInt());
            fired.push_back(name);
        });
        return entry;
    });
    SetSelectedInstrumentReader([](wxWindow*) { return std::string("rb2510"); });
    {
        // The inner block ends the frame before the creator is restored and before the list
        // captured by reference goes.
        HostFixture f(kStandardLayout);
        OrderCfg* orders = CfgMgr::GetInstance()->GetOrderCfg();
        ASSERT_NE(nullptr, orders);
        orders->bOpenQuotKeyBoardOrder.value = true;
        orders->KeyOrderDataNum = 1;
        orders->KeyOrderData[0] = KeyOrderItem{};
        std::strcpy(orders->KeyOrderData[0].ShortKey, "F2");
        orders->KeyOrderData[0].ActionArea = 0;
        // The key order was written straight into the configuration, so the frame has to rebuild
        // its table before F2 is known to it.
        f.frame->RebuildKeyOrders();
        f.frame->OpenAccountPage(128);
        wxWindow* page = f.frame->SidePanel();
        ASSERT_NE(nullptr, page);
        wxtest::Settle(f.frame);
        struct Case {
            const char* name;
            bool focused;
            size_t fires;
        } cases[] = {{"a control of the page focused", true, 1}, {"no window focused", false, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            fired.clear();
            wxTextCtrl* editor = new wxTextCtrl(page, wxID_ANY, "", wxPoint(0, 0), wxSize(60, 22));
            editor->SetFocus();
            // Focus arrives through the event loop, not with SetFocus, hence the wait.
            ASSERT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == editor; }, 5000));
            // A focused window that goes leaves none focused.
            if (!c.focused) delete editor;
            // Confirms the premise of the case, so that a count of 0 cannot come from a focus left
            // elsewhere.
            ASSERT_EQ(c.focused, wxWindow::FindFocus() != nullptr);
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_F2;
            f.frame->OnCharHook(key);
            EXPECT_EQ(c.fires, fired.size());
            // The unfocused case has deleted its editor already; this way each one is deleted
            // once.
            if (c.focused) delete editor;
        }
    }
    SetModuleCreator(GID_ORDER_INSERT_PANEL, saved);
    SetSelectedInstrumentReader(nullptr);
}

TEST(BankFutureTransferCommand, EachUseReplacesTheKeptDialogAndTheWindowClosesWithOneKept) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    HostFixture f(kStandardLayout);
    f.page.svr.AddBank("1", PageFixture::Gbk("工商银行"), "6222020200112233445", "CNY");
    // Weak references: the second dialog may take the first one's freed address.
    std::vector<wxWeakRef<wxDialog>> shown;
    // Has to be called before the command, which blocks while the dialog is modal. It queues one
    // check that notes the dialog and then cancels it, so every use needs its own call.
    auto closeWhenShown = [&] {
        wxTheApp->CallAfter([&] {
            wxDialog* dlg = f.frame->BankFutureTransferDialog();
            ASSERT_NE(nullptr, dlg);
            EXPECT_TRUE(dlg->IsModal());
            shown.push_back(dlg);
            wxtest::Settle(dlg);
            wxCommandEvent cancel(wxEVT_BUTTON, 5101);
            dlg->GetEventHandler()->ProcessEvent(cancel);
        });
    };
    for (int use = 0; use < 2; ++use) {
        closeWhenShown();
        wxCommandEvent command(wxEVT_MENU, 111);
        f.frame->GetEventHandler()->ProcessEvent(command);
        Drain();
    }
    ASSERT_EQ(2u, shown.size());
    // The weak reference turns null when its window is destroyed, which a plain pointer would not
    // show.
    EXPECT_EQ(nullptr, shown[0].get());  // the first was destroyed by the second use
    ASSERT_NE(nullptr, shown[1].get());
    // One transfer dialog window exists: the second, hidden and kept.
    int dialogs = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (w->GetLabel() == PageFixture::Text("BankTransfer_DLGTitle")) ++dialogs;
    EXPECT_EQ(1, dialogs);
    EXPECT_FALSE(shown[1]->IsShown());
    // Hiding does not end the subscription; the kept dialog holds it until it is destroyed below.
    EXPECT_TRUE(f.page.svr.IsSubscribed(BID_RtnFromBankToFutureByFuture, 8117));
    f.frame->DestroyBankFutureTransferDialog();
    EXPECT_FALSE(f.page.svr.IsSubscribed(BID_RtnFromBankToFutureByFuture, 8117));
}
