/*
 * Runs the settings dialog against a freshly loaded configuration and drives it with simulated
 * mouse and keyboard input. The fixture replaces the service facts and the message box by hooks,
 * owns the dialog, and keeps the ids that the dialog posts to its parent frame until Announced
 * turns them into texts. The hooks are global, so the destructor must take them back before
 * another test runs. Input helpers pump the event loop after acting, because simulated input and
 * posted events arrive late.
 */
#include "tests/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/odcombo.h>
#include <wx/uiaction.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/settings/ConfigAppDlg.h"
#include "terminal/settings/PageTree.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/ShellEvents.h"
#include "tests/widgets/WxTestSupport.h"

namespace settingstest {

// The files must be in the directory before Load reads them, and the hooks in place before a
// dialog opens. The load is checked with EXPECT because a fatal assertion, which returns, cannot
// be used in a constructor.
Fixture::Fixture(int platformType, const std::string& userCfg) : m_messages(std::make_shared<std::vector<wxString>>()) {
    dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
    dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
    if (!userCfg.empty()) dir.WriteUser(userCfg);
    EXPECT_EQ(1, CfgMgr::GetInstance()->Load());
    // The platform type is captured by value, since the source is called long after this
    // constructor has returned.
    SetSettingsServiceFactsSource([platformType] {
        SettingsServiceFacts facts;
        facts.present = true;
        facts.platformType = platformType;
        facts.moduleSupported = [](int) { return true; };
        return facts;
    });
    auto messages = m_messages;
    // Records the text and answers OK at once, so that no real box waits for a user and blocks the
    // test. The shared list keeps the hook independent of the fixture's own lifetime.
    SetModalBoxHook([messages](const wxString& text, const wxString&, long) {
        messages->push_back(text);
        return wxOK;
    });
    parent = new wxFrame(nullptr, wxID_ANY, "settings parent", wxPoint(0, 0), wxSize(200, 100));
    // The event carries a share id, not the text. Reading is left to Announced, so a test can
    // first look at the ids handed out.
    parent->Bind(wxEVT_CONFIG_ITEMS_CHANGED, [this](wxCommandEvent& e) { m_entries.push_back(e.GetInt()); });
    parent->Bind(wxEVT_COLOR_PLAN_CHANGED, [this](wxCommandEvent& e) { planEvents.push_back(e.GetInt()); });
}

// The dialog goes first, while its parent and the hooks still exist. The parent's handlers refer
// to this fixture, so the frame is destroyed before the members are.
Fixture::~Fixture() {
    Close();
    SetModalBoxHook(nullptr);
    SetSettingsServiceFactsSource(nullptr);
    SetSettingsPageMaker(nullptr);
    SetChangeTextStore(nullptr);
    parent->Destroy();
    wxTheApp->ProcessPendingEvents();
}

CConfigAppDlg* Fixture::Open(int page) {
    // A fixture has one dialog at a time; pointers to an earlier one and its pages are invalid
    // after this.
    Close();
    m_dlg = new CConfigAppDlg(parent, page);
    m_dlg->Move(60, 60);
    m_dlg->Show();
    m_dlg->Raise();
    wxtest::WaitFor([&] { return m_dlg->IsShownOnScreen(); });
    wxtest::Settle(m_dlg);
    return m_dlg;
}

void Fixture::Close() {
    // Makes a second call harmless, so a test may close the dialog itself before the destructor
    // does.
    if (!m_dlg) return;
    delete m_dlg;
    m_dlg = nullptr;
    wxTheApp->ProcessPendingEvents();
}

std::vector<std::string> Fixture::Announced() {
    // Let posted events arrive.
    int rounds = 0;
    // The condition becomes true at its eleventh evaluation, which keeps the loop running for ten
    // rounds.
    wxtest::WaitFor([&] { return ++rounds > 10; });
    std::vector<std::string> texts;
    for (int32_t id : m_entries) {
        std::string name;
        if (GetShareData(id, &name, nullptr, nullptr, 0, nullptr)) texts.push_back(name);
        // Each entry is removed once read, and the ids are cleared below, so a second call returns
        // only what was announced since.
        RemoveShareData(id);
    }
    m_entries.clear();
    return texts;
}

void Fixture::ClickOk() {
    Click(m_dlg->FindWindow(wxID_OK));
    wxtest::WaitFor([&] { return !m_dlg->IsShown(); });
}

void Fixture::ClickCancel() {
    Click(m_dlg->FindWindow(wxID_CANCEL));
    wxtest::WaitFor([&] { return !m_dlg->IsShown(); });
}

int32_t Fixture::LastShareId() {
    int32_t id = 0;
    // The id is learned by storing a probe, which is removed again. Each call therefore uses up
    // one id.
    PutShareData("probe", nullptr, id, 0, 0);
    RemoveShareData(id);
    return id;
}

void ClickAt(wxWindow* window, const wxPoint& client) {
    // A fatal assertion leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(window);
    const wxPoint screen = window->ClientToScreen(client);
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    // The pointer moves asynchronously, and a click sent too early would land at its old place.
    wxtest::WaitFor([&] { return wxGetMousePosition() == screen; }, 2000);
    sim.MouseClick();
    int rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 10; });
}

void Click(wxWindow* window) {
    ASSERT_TRUE(window);
    const wxSize size = window->GetClientSize();
    ClickAt(window, wxPoint(size.x / 2, size.y / 2));
}

void TypeInto(wxWindow* field, const std::string& text) {
    Click(field);
    // Without the focus the keys below would go to another control.
    wxtest::WaitFor([&] { return wxWindow::FindFocus() == field; });
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    sim.Char(WXK_DELETE);
    // With an empty text the field is just cleared.
    if (!text.empty()) sim.Text(text.c_str());
    int rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 10; });
}

void ChooseEntry(wxOwnerDrawnComboBox* list, int i) {
    // Through the open list: keys move its highlight, Enter chooses (one selection event).
    // The list ignores clicks for a moment after it closed: the click is repeated.
    for (int attempt = 0; attempt < 5 && !list->IsPopupShown(); ++attempt) {
        Click(list);
        wxtest::WaitFor([&] { return list->IsPopupShown(); }, 400);
    }
    // Stops here, because keys meant for the list would otherwise change whatever has the focus.
    if (!list->IsPopupShown()) {
        ADD_FAILURE() << "the list did not open";
        return;
    }
    wxUIActionSimulator sim;
    // Home gives a known start, so entry i is reached with i steps down: entry 9 takes nine,
    // whatever was selected before.
    sim.Char(WXK_HOME);
    for (int k = 0; k < i; ++k) sim.Char(WXK_DOWN);
    sim.Char(WXK_RETURN);
    wxtest::WaitFor([&] { return !list->IsPopupShown(); }, 2000);
    int rounds = 0;
    wxtest::WaitFor([&] { return ++rounds > 10; });
}

} // namespace settingstest
