// The layout name dialog: the name rule, the refused names, deleting the layout in use; and the
// main window's save-layout command writing the user layout under the typed name.
#include <fstream>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "terminal/app/MainFrame.h"
#include "terminal/dialogs/AskNameDlg.h"
#include "terminal/dialogs/AuxDialogsRegistry.h"
#include "terminal/dialogs/FloatPanelDlg.h"
#include "terminal/docking/ImportExport.h"
#include "terminal/docking/LayoutHost.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/ShellEvents.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using dlgtest::Lang;

TEST(AskNameDlg, NameRule) {
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {
        {"  my layout \t", "my layout"},
        {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst"},
        {"一二三四五六七八九十壹", "一二三四五六七八九十"},
        {"一二三四五六七八九a十", "一二三四五六七八九a"},
        {"   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, AskNameDlg::TrimAndCut(wxString::FromUTF8(c.typed)).utf8_string()) << c.typed;
}

TEST(AskNameDlg, RefusedNamesAndTheLayoutInUse) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    CImportExport layouts;
    wxFileName::Mkdir(layouts.GetUserLayoutDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    for (const char* n : {"day", "night"}) std::ofstream(layouts.GetUserLayoutFile(n).utf8_string()) << "<x/>";
    auto* dlg = new AskNameDlg(nullptr, &layouts);
    ASSERT_EQ(2u, dlg->NameBox()->GetCount());
    dlgtest::Boxes boxes;
    dlg->Show();
    for (const char* typed : {"", "  ", "a/b", ".x"}) {
        dlg->NameBox()->SetValue(typed);
        dlgtest::Press(dlg, wxID_OK);
        EXPECT_TRUE(dlg->IsShown()) << typed;
    }
    ASSERT_EQ(2u, boxes.texts.size());  // the two names that are no file names
    EXPECT_EQ(Lang("ASKNAMEDLG_INVALID"), boxes.texts[0]);
    dlg->NameBox()->SetValue("  ok name ");
    dlgtest::Press(dlg, wxID_OK);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ("ok name", dlg->GetInputName().utf8_string());

    // The layout in use is kept; another one is deleted with its file.
    wxFrame* top = new wxFrame(nullptr, wxID_ANY, "top");
    wxTheApp->SetTopWindow(top);
    top->Bind(wxEVT_QUERY_LAYOUT_INFO, [](wxCommandEvent& e) { AnswerCarrier(e, wxString("day")); });
    dlg->NameBox()->SetSelection(0);
    dlgtest::Press(dlg, AskNameDlg::ID_DELETE);
    ASSERT_EQ(3u, boxes.texts.size());
    EXPECT_EQ(Lang("DONOT_DELCUR"), boxes.texts[2]);
    EXPECT_EQ(2u, dlg->NameBox()->GetCount());
    dlg->NameBox()->SetSelection(1);
    dlgtest::Press(dlg, AskNameDlg::ID_DELETE);
    EXPECT_EQ(1u, dlg->NameBox()->GetCount());
    EXPECT_FALSE(wxFileExists(layouts.GetUserLayoutFile("night")));
    EXPECT_TRUE(wxFileExists(layouts.GetUserLayoutFile("day")));
    dlg->Show();
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "AskNameDlg");
    dlg->Destroy();
    top->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// Command 116: the typed name, trimmed, names the layout file in "userlayout" and the layout
// menu lists it.
TEST(AskNameDlg, SaveLayoutCommand) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    RegisterAuxDialogs();
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(800, 600), "frame"));
    // The options menu with its layout submenu, as the menu bars carry it.
    if (!frame->GetMenuBar()) {
        auto* bar = new wxMenuBar;
        auto* options = new wxMenu;
        options->AppendSubMenu(new wxMenu, LangText("ID_CONFIG_LOAD_CAPTION"));
        bar->Append(options, LangText("ID_OPTION_CAPTION"));
        frame->SetMenuBar(bar);
    }
    frame->Show();
    wxtest::Settle(frame);
    wxTimer poll;
    bool typed = false;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<AskNameDlg*>(w))
                if (d->IsModal() && !typed) {
                    typed = true;
                    d->NameBox()->SetValue("  evening  ");
                    dlgtest::Press(d, wxID_OK);
                }
    });
    poll.Start(100);
    wxCommandEvent save(wxEVT_MENU, 116);
    frame->ProcessWindowEvent(save);
    poll.Stop();
    ASSERT_TRUE(typed);
    CImportExport layouts;
    EXPECT_TRUE(wxFileExists(layouts.GetUserLayoutFile("evening")));
    EXPECT_EQ("evening", frame->GetNotebook()->GetLayoutName().utf8_string());
    bool listed = false;
    if (wxMenuBar* bar = frame->GetMenuBar())
        for (size_t m = 0; m < bar->GetMenuCount(); ++m)
            if (bar->GetMenu(m)->FindItem("evening") != wxNOT_FOUND) listed = true;
    EXPECT_TRUE(listed);
    delete frame;
    wxTheApp->ProcessPendingEvents();
}

// The floating host: a size event before a page does nothing; 800 by 500 gives the page 800 by
// 470 at its own position; a page destroyed while the host is open is forgotten.
TEST(FloatPanelDlg, PageTakesTheOuterSizeLessThirty) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    auto* dlg = new CFloatPanelDlg(nullptr);
    wxSizeEvent early(wxSize(800, 500), dlg->GetId());
    dlg->ProcessWindowEvent(early);
    auto* page = new wxPanel(dlg, wxID_ANY, wxPoint(3, 4), wxSize(50, 50));
    dlg->SetPanel(page);
    EXPECT_EQ(wxSize(dlg->GetSize().x, dlg->GetSize().y - 30), page->GetSize());
    wxSizeEvent resized(wxSize(800, 500), dlg->GetId());
    dlg->ProcessWindowEvent(resized);
    EXPECT_EQ(wxSize(800, 470), page->GetSize());
    EXPECT_EQ(wxPoint(3, 4), page->GetPosition());
    dlg->Show();
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "FloatPanelDlg");
    delete page;
    EXPECT_EQ(nullptr, dlg->GetPanel());
    dlg->ProcessWindowEvent(resized);
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}
