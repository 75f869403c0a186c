// The settings commands of the main window in process: menu 118 runs the settings dialog
// modally and OK's change codes reach the order windows; a list's page request opens it on that
// page or, with a page in the side pane, refuses; 119 brings back the shipped settings.
#include <sys/stat.h>

#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/odcombo.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "terminal/app/MainFrame.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/settings/AdvancedSetPanel.h"
#include "terminal/settings/KeyboardOrderSetPanel.h"
#include "terminal/settings/ShowSetPanel.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/RiskManagerSetPanel.h"
#include "terminal/settings/SettingsPage.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "terminal/widgets/list/ExtListItem.h"
#include "tests/config/ConfigTestUtil.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// A main window whose side page the test can set.
class SettingsFrame : public MainFrame {
public:
    // Only stores the pointer: the panel stays owned by its wx parent, and the test clears the
    // pointer again before it deletes the frame.
    void SetSidePage(wxWindow* page) { m_sidePanel = page; }
};

// Stand-ins for the order entry (8101) and the open orders (8113) that count their refreshes.
struct StandIns {
    // Keyed by module id; reading an id that has had no event yet creates a zero entry, so a wait
    // can poll it before the first refresh.
    std::map<int, int> refreshes;
    std::map<int, ModuleCreator> saved;
    StandIns() {
        // The creators must be in place before the frame's Initialize, which builds the module
        // windows through them. Creators and event handlers keep this object's address, so it has
        // to outlive the frame.
        for (int id : {GID_ORDER_INSERT_PANEL, GID_OPEN_ORDER}) {
            saved[id] = GetModuleCreator(id);
            SetModuleCreator(id, [this, id](wxWindow* host) -> wxWindow* {
                wxPanel* panel = new wxPanel(host, id);
                panel->Bind(wxEVT_CFG_CHANGED, [this, id](wxCommandEvent&) { ++refreshes[id]; });
                return panel;
            });
        }
    }
    // Puts the former creators back, so a later test in the same process does not call lambdas
    // that point at a destroyed object.
    ~StandIns() {
        for (auto& s : saved) SetModuleCreator(s.first, s.second);
    }
};

// Looks through wx's list of top-level windows for a settings dialog that is shown. A hidden one
// does not count, so nullptr means that none is on the screen.
CConfigAppDlg* OpenDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<CConfigAppDlg*>(w))
            if (dlg->IsShown()) return dlg;
    return nullptr;
}

// Runs the command; while its modal dialog runs, drive(dialog) is called once.
void RunWithDialog(MainFrame* frame, const std::function<void(wxCommandEvent&)>& command,
                   const std::function<void(CConfigAppDlg*)>& drive, bool& driven) {
    driven = false;
    // Queued before the command starts, because the command blocks in the dialog's modal loop and
    // that loop is what runs the callback. For the same reason drive has to end the dialog itself
    // (OK or EndModal), or the command would not return.
    frame->CallAfter([&] {
        // The callback can be dispatched before the dialog is on the screen, so it waits for it
        // and then looks it up again.
        wxtest::WaitFor([&] { return OpenDialog() != nullptr; });
        CConfigAppDlg* dlg = OpenDialog();
        // Leaves driven false, which is how the caller tells that no dialog came from a drive that
        // ran.
        if (!dlg) return;
        driven = true;
        drive(dlg);
    });
    // An empty event to satisfy the signature; the commands passed in here ignore it and send
    // their own.
    wxCommandEvent event;
    command(event);
}

// The event is handled synchronously: when 118 opens the dialog, this returns only after the modal
// run has ended.
void Menu118(MainFrame* frame) {
    wxCommandEvent menu(wxEVT_MENU, 118);
    frame->ProcessWindowEvent(menu);
}

// A program folder with the shipped settings and language file, the configuration loaded from it,
// and message boxes answered without a user. The files have to be written before Load reads them.
// The hook holds this object's address, so the destructor takes it out again.
struct Env {
    cfgtest::ProgramDirFixture dir;
    Env() {
        dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
        dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
        EXPECT_EQ(1, CfgMgr::GetInstance()->Load());
        // Records each box's text and answers at once. Only a box with Yes or No buttons gets the
        // test's answer: wxYES_NO is 2|8, so a plain wxOK box (4) masks to 0 and returns wxOK.
        SetModalBoxHook([this](const wxString& text, const wxString&, long style) {
            boxes.push_back(text);
            return style & wxYES_NO ? answer : wxOK;
        });
    }
    ~Env() { SetModalBoxHook(nullptr); }
    std::vector<wxString> boxes;
    int answer = wxYES;
};

} // namespace

TEST(MainFrameSettings, MenuRunsTheDialogAndOkRefreshesTheOrderWindows) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Env env;
    StandIns standIns;
    SettingsFrame* frame = new SettingsFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    frame->Show();
    wxtest::Settle(frame);
    // A user file of another mode is replaced by one for the user only.
    env.dir.Write("usercfg.xml", "<GuiCfgInfo/>");
    // Sets the mode explicitly, whatever the umask gave, so that the 0600 found after Save can
    // only come from the save. The file is written after Load, so its content does not enter the
    // configuration.
    chmod(env.dir.Path("usercfg.xml").c_str(), 0644);

    bool driven = false;
    RunWithDialog(
        frame,
        [&](wxCommandEvent&) { Menu118(frame); },
        [&](CConfigAppDlg* dlg) {
            EXPECT_EQ(frame, dlg->GetParent());
            dlg->SelectPage(64);
            auto* advanced = dynamic_cast<CAdvancedSetPanel*>(dlg->GetPage(64));
            ASSERT_TRUE(advanced);
            // The page's add handler is called directly after the key is chosen, with an empty
            // event in place of a button click.
            advanced->KeyChoice()->SetSelection(advanced->KeyChoice()->FindString("F5"));
            wxCommandEvent none;
            advanced->OnAdd(none);
            // The new row is the only one, hence row 0; column 1 is the volume, which comes out
            // below as OrderMultiData[0].Volume == 3.
            advanced->KeyList()->SetItem(0, 1, "3");
            dlg->SelectPage(73);
            auto* risk = dynamic_cast<CRiskManagerSetPanel*>(dlg->GetPage(73));
            ASSERT_TRUE(risk);
            // ChangeValue sends no text event, so the 50 reaches VolumeLimit only if the page's
            // field is read when OK is handled.
            risk->VolumeField()->ChangeValue("50");
            wxtest::Settle(dlg);
            wxtest::SaveScreenshot(dlg, "MainFrameSettings_Dialog");
            // A hand-made click on OK, with the real button as its source; handling it applies the
            // pages and ends the modal run.
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dlg->FindWindow(wxID_OK));
            dlg->ProcessWindowEvent(ok);
        },
        driven);
    EXPECT_TRUE(driven);
    EXPECT_EQ(nullptr, OpenDialog()) << "the dialog is destroyed after its run";
    // One change text "22-23": the order entry and the open orders are refreshed once each.
    EXPECT_TRUE(wxtest::WaitFor([&] { return standIns.refreshes[GID_ORDER_INSERT_PANEL] > 0; }));
    EXPECT_TRUE(wxtest::WaitFor([&] { return standIns.refreshes[GID_OPEN_ORDER] > 0; }));
    // The waits above stop at the first refresh; the exact count then catches a window that was
    // refreshed once for each of the two changed settings.
    EXPECT_EQ(1, standIns.refreshes[GID_ORDER_INSERT_PANEL]);
    EXPECT_EQ(1, standIns.refreshes[GID_OPEN_ORDER]);
    OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
    EXPECT_EQ(50, order->VolumeLimit.value);
    ASSERT_EQ(1, order->OrderMultiDataNum);
    EXPECT_STREQ("F5", order->OrderMultiData[0].ShortKey);
    EXPECT_EQ(3, order->OrderMultiData[0].Volume);
    // Saved at exit: readable by the user only.
    ASSERT_TRUE(CfgMgr::GetInstance()->Save());
    struct stat st;
    ASSERT_EQ(0, stat(env.dir.Path("usercfg.xml").c_str(), &st));
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    EXPECT_EQ(0600u, st.st_mode & 0777);
    const std::string saved = env.dir.Read("usercfg.xml");
    EXPECT_NE(std::string::npos, saved.find("<VolumeLimit>50</VolumeLimit>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("ShortKey=\"F5\" Volume=\"3\"")) << saved;
    // The frame goes first, while standIns and env still live, because its module panels' handlers
    // write into standIns. Events still queued are then run before the locals are destroyed.
    delete frame;
    wxTheApp->ProcessPendingEvents();
}

TEST(MainFrameSettings, PageRequestOpensThePageOrIsRefusedWithASidePage) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Env env;
    SettingsFrame* frame = new SettingsFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    frame->Show();
    // The page number travels in the event's int; the event's own id is 0.
    auto request = [&](wxCommandEvent&) {
        wxCommandEvent open(wxEVT_OPEN_CONFIG_PAGE, 0);
        open.SetInt(83);
        frame->ProcessWindowEvent(open);
    };
    bool driven = false;
    int shown = 0;
    RunWithDialog(frame, request,
                  [&](CConfigAppDlg* dlg) {
                      // The second GetPage test keeps two null pointers from passing as equal:
                      // shown is 83 only when the page exists and is the one on display, otherwise
                      // -1.
                      shown = dlg->ShownPage() == dlg->GetPage(83) && dlg->GetPage(83) ? 83 : -1;
                      // Ends the run without OK, which also lets the request return.
                      dlg->EndModal(wxID_CANCEL);
                  },
                  driven);
    EXPECT_TRUE(driven);
    EXPECT_EQ(83, shown);
    EXPECT_TRUE(env.boxes.empty());

    // With a page in the side pane: refused, and 118 is greyed.
    wxPanel* side = new wxPanel(frame);
    frame->SetSidePage(side);
    wxCommandEvent open(wxEVT_OPEN_CONFIG_PAGE, 0);
    open.SetInt(83);
    // Sent without RunWithDialog, since a refusal opens no dialog to drive; the hook answers the
    // message box, so the call comes straight back.
    frame->ProcessWindowEvent(open);
    ASSERT_EQ(1u, env.boxes.size());
    EXPECT_EQ(LangText("GUI_LOADCONFIGAPP"), env.boxes[0]);
    EXPECT_EQ(nullptr, OpenDialog());
    wxUpdateUIEvent update(118);
    frame->ProcessWindowEvent(update);
    EXPECT_FALSE(update.GetEnabled());
    // The panel is still the frame's child and is destroyed with it; only the stored pointer is
    // cleared beforehand.
    frame->SetSidePage(nullptr);
    delete frame;
    wxTheApp->ProcessPendingEvents();
}

// 119: Yes removes the user file and brings back the shipped values and layout, the window
// keeping its size; No changes nothing; without a user file there is no error.
TEST(MainFrameSettings, RestoreDefaults) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    // Each answer gets its own Env, and with it a new program folder, a newly loaded configuration
    // and an empty list of boxes, so the second round does not depend on the first.
    for (int answer : {wxNO, wxYES}) {
        SCOPED_TRACE(answer == wxYES ? "yes" : "no");
        Env env;
        env.answer = answer;
        SettingsFrame* frame = new SettingsFrame;
        ASSERT_TRUE(frame->Initialize(wxSize(900, 700), "frame"));
        frame->Show();
        wxtest::Settle(frame);
        OrderCfg* order = CfgMgr::GetInstance()->GetOrderCfg();
        // The dialog is not used here, so the value and its modified flag are set together by
        // hand; the assertions after Save make sure there is a user file to remove.
        order->VolumeLimit.value = 50;
        order->VolumeLimit.modified = true;
        ASSERT_TRUE(CfgMgr::GetInstance()->Save());
        ASSERT_TRUE(cfgtest::Exists(env.dir.Path("usercfg.xml")));
        const wxSize before = frame->GetSize();
        wxCommandEvent menu(wxEVT_MENU, 119);
        frame->ProcessWindowEvent(menu);
        wxTheApp->ProcessPendingEvents();  // run once the menu has closed
        ASSERT_EQ(1u, env.boxes.size());
        EXPECT_EQ(LangText("GUI_APPLYDEFAULT"), env.boxes[0]);
        // Fetched again so that the check does not rest on a pointer taken before the restore. Yes
        // gives the shipped 0, No keeps the 50 set above.
        order = CfgMgr::GetInstance()->GetOrderCfg();
        EXPECT_EQ(answer == wxYES ? 0 : 50, order->VolumeLimit.value);
        EXPECT_EQ(answer != wxYES, cfgtest::Exists(env.dir.Path("usercfg.xml")));
        EXPECT_TRUE(frame->IsShown());
        if (answer == wxYES) {
            // Lets the restored layout finish before the size is compared.
            wxtest::Settle(frame);
            EXPECT_EQ(before, frame->GetSize());
            // Again without a user file: no error.
            frame->ProcessWindowEvent(menu);
            wxTheApp->ProcessPendingEvents();
            // One more box than before: the question was asked a second time, and no error box
            // followed it.
            EXPECT_EQ(2u, env.boxes.size());
        } else {
            EXPECT_EQ(before, frame->GetSize());
        }
        delete frame;
        wxTheApp->ProcessPendingEvents();
    }
}

// After OK the panel page's key and alias show on the tab caption at once (code 2), and the
// keyboard page's new quick order goes the key-order route to the order entry.
TEST(MainFrameSettings, PanelCaptionAndKeyOrderAfterOk) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Env env;
    std::vector<std::string> keyOrders;
    wxTextCtrl* quoteEditor = nullptr;
    const int ids[] = {GID_QUOT_TABLE, GID_ORDER_INSERT_PANEL, GID_THRADE_RECORD};
    std::map<int, ModuleCreator> saved;
    // The creators hold references to this test's locals, so the frame must be deleted and the old
    // creators put back before the function ends. The id is captured by value because the loop
    // variable changes.
    for (int id : ids) {
        saved[id] = GetModuleCreator(id);
        SetModuleCreator(id, [id, &keyOrders, &quoteEditor](wxWindow* host) -> wxWindow* {
            wxPanel* page = new wxPanel(host, id);
            wxTextCtrl* text = new wxTextCtrl(page, wxID_ANY, "", wxPoint(4, 4), wxSize(120, 24));
            if (id == GID_QUOT_TABLE) quoteEditor = text;
            // The event's int is a key into the shared data store, not the order itself. The
            // handler copies name and item out, then removes the entry. A failed read leaves the
            // lambda early and records nothing, so the final comparison fails too.
            page->Bind(wxEVT_KEY_ORDER, [&keyOrders](wxCommandEvent& e) {
                std::string name;
                KeyOrderItem item{};
                int32_t length = 0;
                ASSERT_TRUE(GetShareData(e.GetInt(), &name, &item, &length, sizeof(item), nullptr));
                RemoveShareData(e.GetInt());
                keyOrders.push_back(name + ":" + item.ShortKey + ":" + std::to_string(item.OverPrice));
            });
            return page;
        });
    }
    // Stands in for a selected row in the quotes: whichever window asks, the instrument is rb2510.
    // It is global, so the test resets it at the end.
    SetSelectedInstrumentReader([](wxWindow*) { return std::string("rb2510"); });
    CfgMgr::GetInstance()->GetOrderCfg()->bOpenQuotKeyBoardOrder.value = true;
    SettingsFrame* frame = new SettingsFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(900, 600), "frame"));
    for (int id : ids) ASSERT_NE(nullptr, frame->GetModuleWindow(id)) << id;
    frame->Show();
    // The key press later is a simulated one that goes to the active window, so the frame has to
    // be in front.
    frame->Raise();
    wxtest::Settle(frame);
    ybAuiNotebook* host = frame->GetNotebook();
    const int tradePage = host->FindPageIndex(frame->GetModuleWindow(GID_THRADE_RECORD));
    ASSERT_GE(tradePage, 0);
    // Checked beforehand, so that the "(F3)" seen after OK is known to come from the dialog.
    EXPECT_FALSE(host->GetPageCaption(tradePage).EndsWith("(F3)"));

    bool driven = false;
    RunWithDialog(
        frame,
        [&](wxCommandEvent&) { Menu118(frame); },
        [&](CConfigAppDlg* dlg) {
            dlg->SelectPage(56);
            auto* panels = dynamic_cast<CShowSetPanel*>(dlg->GetPage(56));
            ASSERT_TRUE(panels);
            const std::vector<PanelSetItem>& items = *CfgMgr::GetInstance()->GetPanelSetList();
            long row = -1;
            // The panel list's rows follow the order of the configured items, so the item's index
            // serves as the row; -1 stays when the id is not configured.
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].id == GID_THRADE_RECORD) row = static_cast<long>(i);
            ASSERT_GE(row, 0);
            panels->PanelList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            panels->KeyChoice()->SetSelection(panels->KeyChoice()->FindString("F3"));
            // Selecting an entry from code sends no event, so the handler is called by hand. The
            // row is selected first because the chosen key goes to the selected row.
            wxCommandEvent chosen(wxEVT_COMBOBOX, 101);
            panels->OnKeyChoiceSelected(chosen);
            panels->PanelList()->SetItem(row, 2, wxString::FromUTF8("\xE6\x88\x90\xE4\xBA\xA4"));  // 成交
            panels->CheckBox(105)->SetValue(true);
            dlg->SelectPage(62);
            auto* keyboard = dynamic_cast<CKeyboardOpenOrderSetPanel*>(dlg->GetPage(62));
            ASSERT_TRUE(keyboard);
            wxOwnerDrawnComboBox* key = keyboard->Choice(CKeyboardOpenOrderSetPanel::CHOICE_KEY);
            key->SetSelection(key->FindString("F2"));
            wxCommandEvent none;
            keyboard->OnAdd(none);
            // The added row is the last one. Its column 3 is the over price: the "2" set here
            // returns as the last part of "rb2510:F2:2".
            const long added = keyboard->KeyList()->GetItemCount() - 1;
            keyboard->KeyList()->SetItem(added, 3, "2");
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dlg->FindWindow(wxID_OK));
            dlg->ProcessWindowEvent(ok);
        },
        driven);
    ASSERT_TRUE(driven);
    EXPECT_TRUE(wxtest::WaitFor([&] { return host->GetPageCaption(tradePage).EndsWith("(F3)"); }))
        << host->GetPageCaption(tradePage);
    EXPECT_TRUE(host->GetPageCaption(tradePage).StartsWith(wxString::FromUTF8("\xE6\x88\x90\xE4\xBA\xA4")));
    ASSERT_EQ(1u, frame->KeyOrders().count("F2"));
    // F2 in the quotes: the order entry gets the key order with the selected instrument.
    quoteEditor->SetFocus();
    // Focus can arrive only after events have been processed, and the key goes to whichever
    // control holds it.
    wxtest::WaitFor([&] { return wxWindow::FindFocus() == quoteEditor; }, 3000);
    wxUIActionSimulator sim;
    sim.Char(WXK_F2);
    EXPECT_TRUE(wxtest::WaitFor([&] { return !keyOrders.empty(); }, 5000));
    // Comparing the whole list also shows that the key press produced exactly one order, not one
    // per page.
    EXPECT_EQ(std::vector<std::string>{"rb2510:F2:2"}, keyOrders);
    delete frame;
    wxTheApp->ProcessPendingEvents();
    // Done after the frame is gone, so no window made by the test's creators is left when they are
    // replaced.
    for (int id : ids) SetModuleCreator(id, saved[id]);
    SetSelectedInstrumentReader(nullptr);
}
