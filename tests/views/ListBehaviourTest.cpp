/*
 * Checks the shared list behaviour on a real list window: context menu, columns, export, adding to
 * groups and reaction to changed settings. The fixture first fills the configuration singleton
 * with texts, columns and groups, then builds the window and lets the behaviour apply those
 * settings. Tests act through menu commands or events and read the outcome from the list, the
 * configuration and the fixture's recorders. Messages and refills arrive through callbacks, while
 * group changes and page requests arrive as events at the frame. Configuration outlives a test, so
 * SetUp puts columns and groups back each time.
 */
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "WxTestSupport.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/TradeRecordPanel.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

constexpr int kList = 9991;

// Configuration texts and exports are GBK while the literals here are UTF-8, so expected texts are
// converted before comparing.
std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

class ListBehaviourTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before the frame exists, yet TearDown still runs, which is why it
        // checks frame for null.
        if (!wxtest::HaveDisplay()) GTEST_SKIP() << "no display";
        cfg = CfgMgr::GetInstance();
        // A heading's key is the list id times 1000 plus the column id: 9991 and column 1 give
        // 9991001.
        cfg->GetLanguageTable()->Parse(Gbk("9991001,合约\r\n9991002,价格\r\n9991003,备注\r\n"));
        SetColumns(false);
        cfg->DeleteAllInstrumentGroups();
        cfg->AddInstrumentGroup("hidden", false, 1);
        // Group ids and group indexes differ: "own" has id 2 but index 1, behind the hidden group
        // at index 0. Menu commands and the count calls go by index, DelGroupInstrument goes by
        // id.
        cfg->AddInstrumentGroup("own", true, 2);

        frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(500, 300));
        panel = new wxPanel(frame);
        list = new wxExtListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        panel->SetSizer(sizer);
        ListBehaviourParams params;
        params.listId = kList;
        params.settingsPage = 81;
        params.exportPrefix = "A/B";
        params.leftAligned = [](int id) { return id == 1; };
        // The callback merely counts and adds no rows, so a list emptied by a settings change
        // stays empty in these tests.
        params.refill = [this] { ++refills; };
        behaviour = std::make_unique<CListBehaviour>(panel, list, params);
        behaviour->showMessage = [this](const wxString& text, const wxString&) { messages.push_back(text); };
        // Columns, texts and groups must be in the configuration before this call, which creates
        // the list's columns from them. Called with true it does not ask for a refill, so refills
        // is still 0 when a test starts.
        behaviour->ApplySettings(true);
        frame->Bind(wxEVT_CONFIG_ITEMS_CHANGED, [this](wxCommandEvent& e) { changes.push_back(e.GetInt()); });
        frame->Bind(wxEVT_OPEN_CONFIG_PAGE, [this](wxCommandEvent& e) { pages.push_back(e.GetInt()); });
        frame->Show();
    }
    void TearDown() override
    {
        // The behaviour works on the panel and list, which go down with the frame, so it is
        // released first.
        behaviour.reset();
        if (frame) frame->Destroy();
        // Destroy only schedules the deletion. Events are pumped until the frame is really gone,
        // so the next test does not meet an old top-level window.
        wxtest::WaitFor([] { return wxTopLevelWindows.empty(); });
        // One test creates the service manager; dropping it here lets the following tests start
        // without a service.
        CPlatformSvrMgr::DestroyInstance();
    }

    void SetColumns(bool thirdVisible, int32_t odd = 0xFFFFFF)
    {
        ListAppearance look{};
        std::snprintf(look.Font, sizeof(look.Font), "Sans 9");
        look.BgColor = 0xFFFFFF;
        look.HeadBgColor = 0xF0E0D0;
        look.EvenLineBgColor = 0xFFFFFF;
        look.OddLineBgColor = odd;
        // The values are column id, width, an unused-here zero and visibility. Column 3 starts
        // hidden, so the list normally shows two columns.
        ListColumnCfg a{1, 80, 0, 1}, b{2, 90, 0, 1}, c{3, 70, 0, thirdVisible ? 1 : 0};
        cfg->GetListCfgMgr()->SetColumns(kList, look, {&a, &b, &c});
    }

    void AddRow(const char* instrument, const char* price, bool selected = false)
    {
        // Inserting at the current count appends the row, and the returned index is needed to fill
        // its second cell.
        const long row = list->InsertItem(list->GetItemCount(), wxString::FromUTF8(instrument));
        list->SetItem(row, 1, wxString::FromUTF8(price));
        if (selected) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    static std::vector<int> Ids(wxMenu* menu)
    {
        std::vector<int> ids;
        for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
            wxMenuItem* item = menu->FindItemByPosition(i);
            // Separators become 0 and submenus -1, so one vector describes both the order and the
            // structure of a menu.
            ids.push_back(item->IsSeparator() ? 0 : item->IsSubMenu() ? -1 : item->GetId());
        }
        return ids;
    }

    CfgMgr* cfg = nullptr;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxExtListCtrl* list = nullptr;
    std::unique_ptr<CListBehaviour> behaviour;
    int refills = 0;
    std::vector<wxString> messages;
    // The entries of changes are share-store numbers, which the receiving test must look up and
    // remove; those of pages are settings page numbers.
    std::vector<int> changes, pages;
};

} // namespace

TEST_F(ListBehaviourTest, MenuHasTheOwnGroupSubmenuOnlyOnARowWithAVisibleGroup)
{
    std::unique_ptr<wxMenu> onRow(behaviour->BuildContextMenu(true));
    EXPECT_EQ(Ids(onRow.get()), (std::vector<int>{471, 452, 451, 0, -1}));
    wxMenu* groups = onRow->FindItemByPosition(4)->GetSubMenu();
    ASSERT_EQ(groups->GetMenuItemCount(), 1u);
    // The command is 550 plus the group's index, and hidden groups count in that index. The single
    // visible entry is therefore 551, not 550.
    EXPECT_EQ(groups->FindItemByPosition(0)->GetId(), 551);
    EXPECT_EQ(groups->FindItemByPosition(0)->GetItemLabelText(), "own");

    std::unique_ptr<wxMenu> empty(behaviour->BuildContextMenu(false));
    EXPECT_EQ(Ids(empty.get()), (std::vector<int>{471, 452, 451}));

    cfg->DeleteAllInstrumentGroups();
    cfg->AddInstrumentGroup("hidden", false, 1);
    std::unique_ptr<wxMenu> noGroup(behaviour->BuildContextMenu(true));
    // With no visible group the separator disappears along with the submenu, so the menu does not
    // end in a line.
    EXPECT_EQ(Ids(noGroup.get()), (std::vector<int>{471, 452, 451}));
}

TEST_F(ListBehaviourTest, RowSeparatorStandsWhetherOrNotAGroupIsVisible)
{
    ListBehaviourParams params = behaviour->GetParams();
    params.rowSeparator = true;
    // A second behaviour on the same list differs from the fixture's in this one option, which
    // keeps the separator on a row even when no submenu follows.
    CListBehaviour separated(panel, list, params);
    struct Case {
        bool visibleGroup;
        bool onRow;
        std::vector<int> ids;
    } cases[] = {
        {true, true, {471, 452, 451, 0, -1}},
        {false, true, {471, 452, 451, 0}},
        {true, false, {471, 452, 451}},
        {false, false, {471, 452, 451}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible group " << c.visibleGroup << ", on a row " << c.onRow);
        cfg->DeleteAllInstrumentGroups();
        cfg->AddInstrumentGroup("hidden", false, 1);
        if (c.visibleGroup) cfg->AddInstrumentGroup("own", true, 2);
        std::unique_ptr<wxMenu> menu(separated.BuildContextMenu(c.onRow));
        EXPECT_EQ(Ids(menu.get()), c.ids);
    }
    // The list's own entries stay in front.
    auto* own = new wxMenu;
    own->Append(463, "own entry");
    std::unique_ptr<wxMenu> menu(separated.BuildContextMenu(true, own));
    // The last case left just the hidden group, hence the closing 0 without a -1.
    EXPECT_EQ(Ids(menu.get()), (std::vector<int>{463, 471, 452, 451, 0}));
}

TEST_F(ListBehaviourTest, ColumnsComeFromTheSettingsAndWidthsGoBack)
{
    ASSERT_EQ(list->GetColumnCount(), 2);
    // The map leads from column id to position in the list, which differ as soon as an earlier
    // column is hidden.
    EXPECT_EQ(behaviour->GetColumnMap(), (std::map<int, int>{{1, 0}, {2, 1}}));
    EXPECT_EQ(list->GetColumnWidth(1), 90);
    wxExtListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    list->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText(), wxString::FromUTF8("合约"));
    EXPECT_EQ(heading.GetAlign(), wxLIST_FORMAT_LEFT);

    // The text must be wider than the configured 80 pixels, or fitting the columns with command
    // 471 would not show as growth.
    AddRow("rb2410-a-rather-long-instrument-text", "3512.0");
    behaviour->HandleCommand(471);
    EXPECT_GT(list->GetColumnWidth(0), 80);
    // Fitting also writes the new widths to the settings; otherwise the next ApplySettings would
    // undo them.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cfg->GetListVisibleColumn(kList, i)->Width, list->GetColumnWidth(i));

    list->SetColumnWidth(1, 150);
    // Setting a width in code does not store it. This call does, taking the position among the
    // visible columns.
    behaviour->OnColumnResized(1);
    EXPECT_EQ(cfg->GetListVisibleColumn(kList, 1)->Width, 150);
    behaviour->OnColumnResized(2);  // not a visible column
    behaviour->OnColumnResized(-1);
    wxtest::Settle(frame);
    wxtest::SaveScreenshot(frame, "ListBehaviour");
}

TEST_F(ListBehaviourTest, ExportWritesHeadingsAndShownRowsAsGbk)
{
    // An empty list still exports its heading line.
    EXPECT_EQ(behaviour->BuildExportText(), Gbk("合约,价格\r\n"));
    AddRow("rb2410", "1,000");
    AddRow("say \"hi\"", "2");
    AddRow("two\nlines", "a\rb");
    // The three rows cover each reason for quoting: a comma, a quote, and a line feed or carriage
    // return. A plain value such as 2 stays unquoted.
    const std::string text = behaviour->BuildExportText();
    // A quote, CR or LF is quoted too, with the quotes doubled: the row stays one row.
    EXPECT_EQ(text, Gbk("合约,价格\r\nrb2410,\"1,000\"\r\n\"say \"\"hi\"\"\",2\r\n\"two\nlines\",\"a\rb\"\r\n"));
    // Checking raw bytes proves the encoding without relying on the conversion helper: the two
    // characters of the first heading take two GBK bytes each.
    EXPECT_EQ(text.substr(0, 4), "\xba\xcf\xd4\xbc");

    // The process id keeps test runs going on at the same time from writing to the same file.
    const std::string path = std::string(P_tmpdir) + "/qm_list_export_" + std::to_string(::getpid()) + ".csv";
    ASSERT_TRUE(behaviour->ExportTo(path));
    // Binary mode leaves the CR LF line ends as written, so the file can be compared byte for
    // byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    EXPECT_EQ(read.str(), text);
    std::remove(path.c_str());
    EXPECT_FALSE(behaviour->ExportTo("/nonexistent-folder/x.csv"));

    // The slash of the prefix "A/B" becomes a space, since it would otherwise split the file name
    // into a folder and a name.
    EXPECT_EQ(behaviour->DefaultExportName(), "A B" + wxDateTime::Now().Format("%Y%m%d") + ".csv");
}

TEST_F(ListBehaviourTest, AddingToAGroupStopsAtTheLimitAndStillAnnounces)
{
    // No service: the message, nothing added, nothing announced.
    AddRow("a1", "1", true);
    behaviour->HandleCommand(551);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(cfg->GetGroupInstrumentCount(1), 0);
    EXPECT_TRUE(changes.empty());

    CPlatformSvrMgr::CreateInstance()->AddAccount("acc");
    PlatformCfg::MaxSubscribeCount = 20;
    // Nineteen ids leave one free place under the limit of 20.
    for (int i = 0; i < 19; ++i) cfg->AddGroupInstrument(1, ("x" + std::to_string(i)).c_str());
    AddRow("b1", "1", true);
    AddRow("skip", "1");
    AddRow("c1", "1", true);
    messages.clear();
    // Rows a1, b1 and c1 are selected. The first takes place 20, b1 meets the limit and raises the
    // message, and c1 brings no second one.
    behaviour->HandleCommand(551);
    EXPECT_EQ(cfg->GetGroupInstrumentCount(1), 20);
    EXPECT_EQ(cfg->GetGroupInstrumentId(1, 19), "a1");
    EXPECT_EQ(messages.size(), 1u);
    // The announcement is delivered later through the event queue, so events have to run before it
    // can be checked.
    ASSERT_TRUE(wxtest::WaitFor([&] { return changes.size() == 1; }));
    std::string name;
    ASSERT_TRUE(GetShareData(changes[0], &name, nullptr, nullptr, 0, nullptr));
    // The entry's name is the group's index as text, not its id 2 or its title.
    EXPECT_EQ(name, "1");
    RemoveShareData(changes[0]);

    // An id the group holds counts against the limit and is not repeated.
    cfg->DelGroupInstrument(2, "x0");
    list->DeleteAllItems();
    AddRow("x1", "1", true);
    AddRow("d1", "1", true);
    AddRow("e1", "1", true);
    messages.clear();
    // x1 is already in the group and takes no new place, d1 becomes the twentieth, and e1 is
    // refused with the single message.
    behaviour->HandleCommand(551);
    EXPECT_EQ(cfg->GetGroupInstrumentCount(1), 20);
    EXPECT_EQ(cfg->GetGroupInstrumentId(1, 19), "d1");
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_TRUE(wxtest::WaitFor([&] { return changes.size() == 2; }));
    RemoveShareData(changes[1]);
}

TEST_F(ListBehaviourTest, ColumnSettingsRequestGoesToTheTopWindowAtOnce)
{
    behaviour->HandleCommand(451);
    // No events are pumped in between, so the request must have been handled before HandleCommand
    // returned.
    EXPECT_EQ(pages, std::vector<int>{81});
    EXPECT_FALSE(behaviour->HandleCommand(9));
}

// Without a service the trade record panel has no list: of its menu's commands only the column
// settings act, on the page of the list its mode names.
TEST_F(ListBehaviourTest, TradeRecordPanelWithoutListsStillOpensItsColumnSettings)
{
    CPlatformSvrMgr* services = CPlatformSvrMgr::GetInstance();
    // The case rests on there being no current service, so an instance left by another test would
    // make it meaningless.
    ASSERT_TRUE(!services || !services->GetCurrentSvr());
    auto* trades = new TradeRecordPanel(frame);
    ASSERT_EQ(trades->GetDetailList(), nullptr);
    ASSERT_EQ(trades->GetTotalList(), nullptr);
    const struct {
        int mode;
        int command;
        std::vector<int> pages;
    } cases[] = {
        {0, 471, {}}, {0, 452, {}}, {0, 550, {}}, {0, 451, {77}}, {1, 451, {78}}, {1, 600, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", command " << c.command);
        trades->SetMode(c.mode);
        // The recorder is shared by the cases, so an earlier case's page must not be taken for
        // this one's.
        pages.clear();
        wxCommandEvent command(wxEVT_MENU, c.command);
        trades->GetEventHandler()->ProcessEvent(command);
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(ListBehaviourTest, SettingsChangeRebuildsColumnsAndRows)
{
    AddRow("a1", "1");
    SetColumns(true, 0x0000FF);
    // Passing false asks the owner to refill, because rebuilding the columns clears the rows.
    behaviour->ApplySettings(false);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(behaviour->GetColumnMap().at(3), 2);
    EXPECT_EQ(behaviour->GetColumnRecords().at(3).Width, 70);
    // Colours are stored with red in the lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(list->GetMainWindow()->m_oddColour, wxColour(255, 0, 0));
}

TEST_F(ListBehaviourTest, BoundNoticesStoreWidthsAndReapplySettings)
{
    behaviour->BindNotices(false);
    list->SetColumnWidth(0, 123);
    // This is the event a finished header drag sends. SetColumnWidth alone would leave the stored
    // width at 80.
    wxExtListEvent resized(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, list->GetId());
    resized.m_col = 0;
    resized.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(resized);
    EXPECT_EQ(cfg->GetListVisibleColumn(kList, 0)->Width, 123);

    wxCommandEvent changed(wxEVT_CFG_CHANGED);
    panel->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(refills, 1);
    // The settings are applied again from the stored values, so 123 survives because the drag
    // notice saved it first.
    EXPECT_EQ(list->GetColumnWidth(0), 123);
}
