// The settings dialog in the built program against ctpfront: opened from its menu entry, a
// volume multiple and a volume limit set with clicks and keys, OK, and after the exit the user
// file holds them (readable by the user only); a start with such a file shows them again.
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"
#include "tests/platform/ctp/CtpTestClients.h"

using namespace std::chrono_literals;

// Rows of the tree with the front's service: the group and order nodes open.
constexpr int kGeneralRow = 7, kAdvancedRow = 11, kRiskRow = 13;
constexpr int kOptionsMenu = kDemoOptionsMenu;
// F6 and F8 in the button-key choices of the general page (no empty entry).
constexpr int kF6Key = 62, kF8Key = 64;

// The user file holds the volume limit 50, F5's multiple 3 and F6 on the order button.
void ExpectSavedChoices(const std::string& saved) {
    EXPECT_NE(std::string::npos, saved.find("<VolumeLimit>50</VolumeLimit>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("ShortKey=\"F5\" Volume=\"3\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<OpenOrderBtnHotKey>F6</OpenOrderBtnHotKey>")) << saved;
}

const std::string kDuplicateBox =
    "\xE8\xAF\xA5\xE5\xBF\xAB\xE6\x8D\xB7\xE9\x94\xAE\xE5\xB7\xB2\xE8\xA2\xAB\xE5\x8D\xA0\xE7\x94\xA8";  // 该快捷键已被占用

TEST(SettingsRoad, MenuDialogOkSaved) {
    ProgramRun run;
    // A user file of another mode before the start: the saved one is for the user only.
    {
        std::ofstream old(run.Dir() + "/usercfg.xml");
        old << "<GuiCfgInfo/>";
    }
    chmod((run.Dir() + "/usercfg.xml").c_str(), 0644);
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);

    const wxRect dlg = OpenSettings(window, kOptionsMenu);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    // Advanced page: F5 chosen in the key list, a row added, its multiple typed as 3.
    ASSERT_TRUE(ShowSettingsPage(dlg, kAdvancedRow)) << xdrive::MappedTitles();
    ASSERT_TRUE(AddF5VolumeMultiple(dlg, 0, "3")) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "SettingsRoad_Advanced");
    // Risk page: a volume limit of 50.
    ASSERT_TRUE(ShowSettingsPage(dlg, kRiskRow)) << xdrive::MappedTitles();
    xdrive::Click(PageAt(dlg, 65, 48));
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type("50");
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    xdrive::Screenshot(dlg, "SettingsRoad_Risk");
    // General page: the order button cannot take the cancel button's F8; F6 is free.
    ASSERT_TRUE(ShowSettingsPage(dlg, kGeneralRow)) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "SettingsRoad_General");
    ASSERT_TRUE(ChooseListEntry(PageAt(dlg, 137, 325), kF8Key));
    EXPECT_TRUE(run.WaitStderr("MODALBOX\t", 60s));
    EXPECT_NE(std::string::npos, run.Stderr().find(kDuplicateBox)) << run.Stderr();
    xdrive::WaitScreenStable(dlg, 500ms, 5s);
    ASSERT_TRUE(ChooseListEntry(PageAt(dlg, 137, 325), kF6Key));
    xdrive::WaitScreenStable(dlg, 300ms, 5s);
    xdrive::Screenshot(dlg, "SettingsRoad_GeneralF6");
    // OK closes the dialog.
    xdrive::Click(dlg.GetTopLeft() + wxPoint(515, 390));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSettingsTitle).IsEmpty(); }, 60s));

    // The normal exit writes the user file.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    const std::string saved = run.Read("usercfg.xml");
    ExpectSavedChoices(saved);
    for (const char* file : {"usercfg.xml", "InstrumentGroup.xml"}) {
        struct stat st;
        ASSERT_EQ(0, stat((run.Dir() + "/" + file).c_str(), &st)) << file;
        EXPECT_EQ(0600u, st.st_mode & 0777) << file;
    }

}

// A user file with the choices above, as the last run left it: the dialog shows them again, and
// its OK keeps them.
TEST(SettingsRoad, SavedChoicesShownAgainAtTheNextStart) {
    ProgramRun run;
    {
        std::ofstream user(run.Dir() + "/usercfg.xml");
        user << run.Read("syscfg.xml");
    }
    chmod((run.Dir() + "/usercfg.xml").c_str(), 0600);
    run.Edit("usercfg.xml", "LogonVerify=\"1\"", "LogonVerify=\"0\"");
    run.Edit("usercfg.xml", "<OrderMultiDataNum>0</OrderMultiDataNum>", "<OrderMultiDataNum>1</OrderMultiDataNum>");
    run.Edit("usercfg.xml", "<OrderMultiData/>", "<OrderMultiData><item ShortKey=\"F5\" Volume=\"3\"/></OrderMultiData>");
    run.Edit("usercfg.xml", "<VolumeLimit>0</VolumeLimit>", "<VolumeLimit>50</VolumeLimit>");
    run.Edit("usercfg.xml", "<OpenOrderBtnHotKey>F9</OpenOrderBtnHotKey>", "<OpenOrderBtnHotKey>F6</OpenOrderBtnHotKey>");
    ExpectSavedChoices(run.Read("usercfg.xml"));
    unsigned long window = StartAndLogIn(run);

    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = xdrive::FindWindowRect(kMainTitle);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    const wxRect dlg = OpenSettings(window, kOptionsMenu);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(ShowSettingsPage(dlg, kAdvancedRow)) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "SettingsRoad_AdvancedAgain");
    ASSERT_TRUE(ShowSettingsPage(dlg, kRiskRow)) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "SettingsRoad_RiskAgain");
    ASSERT_TRUE(ShowSettingsPage(dlg, kGeneralRow)) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "SettingsRoad_GeneralAgain");
    // OK takes what the pages show; the exit writes it.
    xdrive::Click(dlg.GetTopLeft() + wxPoint(515, 390));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSettingsTitle).IsEmpty(); }, 60s));
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    ExpectSavedChoices(run.Read("usercfg.xml"));
}

namespace {

constexpr int kFontRow = 5;

struct Rgb {
    int r, g, b;
};
// The looks the test sees: the shipped one, the plan with the black quotation table (second in
// the plan list) and the white plan (fourth).
enum Look { kShipped, kDarkPlan, kWhitePlan };

// A part of a list module shown in the default layout, in the main window of 800 by 600: its
// background in each look. The all-orders list holds three working orders.
struct ListPart {
    const char* name;
    wxRect area;
    Rgb look[3];
};
const ListPart kListParts[] = {
    {"quotation titles", {0, 72, 800, 20}, {{212, 208, 200}, {0, 0, 0}, {128, 128, 128}}},
    {"quotation rows", {0, 93, 800, 230}, {{0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
    {"all-orders titles", {0, 359, 400, 22}, {{240, 243, 245}, {240, 243, 245}, {255, 255, 255}}},
    // The first and second of its three orders: the odd and even row colours.
    {"all-orders first row", {0, 384, 395, 16}, {{255, 255, 224}, {224, 255, 224}, {255, 255, 255}}},
    {"all-orders second row", {0, 403, 395, 16}, {{224, 255, 224}, {255, 255, 255}, {255, 255, 255}}},
};

// The share of the area's pixels (in the main window) with exactly the colour, leaving out those
// under cover (the dialog over the window).
double ColourShare(const wxRect& main, const wxRect& area, const Rgb& c, const wxRect& cover) {
    const wxRect onScreen(main.GetTopLeft() + area.GetTopLeft(), area.GetSize());
    const wxImage img = xdrive::GrabScreen(onScreen);
    int n = 0, seen = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
            if (cover.Contains(onScreen.GetTopLeft() + wxPoint(x, y))) continue;
            ++seen;
            if (img.GetRed(x, y) == c.r && img.GetGreen(x, y) == c.g && img.GetBlue(x, y) == c.b) ++n;
        }
    return seen ? double(n) / seen : 0;
}

// Each shown list's titles and rows are mostly the look's background (where the cover leaves
// them to be seen), once the window has repainted: the lists are watched until they show it (a
// minute on a loaded machine) and the window has settled, then looked at.
void ExpectListsShow(const wxRect& main, Look look, const char* when, const wxRect& cover = wxRect()) {
    auto shown = [&] {
        for (const ListPart& part : kListParts)
            if (ColourShare(main, part.area, part.look[look], cover) < 0.5) return false;
        return true;
    };
    EXPECT_TRUE(xdrive::WaitUntil(shown, 60s)) << "waited a minute for the lists to show the colours, " << when;
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    for (const ListPart& part : kListParts)
        EXPECT_GE(ColourShare(main, part.area, part.look[look], cover), 0.5) << part.name << ", " << when;
}

// Three buy orders of the demo account placed at the front by a second session, far below the
// market so that they stay working; the terminal's all-orders list shows them. The terminal's
// pop-up for the third ("(3/3) 下单成功") tells they arrived; it is closed as a window manager would.
void PlaceRestingOrders(ProgramRun& run) {
    ctptest::TraderClient client(run.FrontPort());
    client.Ready(ctptest::kDemoUser);
    for (double price : {3030.0, 3040.0, 3050.0}) {
        CThostFtdcInputOrderField order = client.Order("rb2601", CtpDirection::Buy, CtpOffsetFlag::Open, price, 1);
        ASSERT_EQ(0, client.api->ReqOrderInsert(&order, ++client.reqId));
        ASSERT_TRUE(client.WaitOrderStatus(order.OrderRef, CtpOrderStatus::NoTradeQueueing)) << price;
    }
    const std::string popup = "(3/3) \xE4\xB8\x8B\xE5\x8D\x95\xE6\x88\x90\xE5\x8A\x9F";
    unsigned long window = 0;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !xdrive::FindWindowRect(popup, &window).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(popup).IsEmpty(); }, 60s));
}

// Chooses plan n of the font page's plan list from the first entry.
bool ChoosePlan(const wxRect& dlg, int n) { return ChooseListEntry(PageAt(dlg, 250, 9), n); }

} // namespace

// A colour plan repaints each shown list (the quotation table, the all-orders list) while the
// dialog is open; OK keeps it, Cancel after another plan puts its colours back.
TEST(SettingsRoad, ColourPlanRepaintsTheListsAtOnce) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    wxRect main = xdrive::FindWindowRect(kMainTitle);
    ASSERT_EQ(wxSize(800, 600), main.GetSize()) << "the list places are those of the default layout";
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    PlaceRestingOrders(run);
    ExpectListsShow(main, kShipped, "before");
    xdrive::Screenshot(main, "SettingsRoad_PlanBefore");

    wxRect dlg = OpenSettings(window, kOptionsMenu);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    ASSERT_TRUE(ShowSettingsPage(dlg, kFontRow)) << xdrive::MappedTitles();
    xdrive::Screenshot(dlg, "SettingsRoad_FontPage");
    ASSERT_TRUE(ChoosePlan(dlg, 4)) << xdrive::MappedTitles();
    EXPECT_TRUE(run.TerminalRunning()) << "a colour plan ended the program";
    ExpectListsShow(main, kWhitePlan, "white plan, dialog open", dlg);
    xdrive::Screenshot(main, "SettingsRoad_PlanLive");
    xdrive::Click(dlg.GetTopLeft() + wxPoint(515, 390));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSettingsTitle).IsEmpty(); }, 60s));
    ExpectListsShow(main, kWhitePlan, "after OK");
    xdrive::Screenshot(main, "SettingsRoad_PlanAfterOk");

    // The dark plan shows at once, then Cancel: the white plan's colours are back.
    dlg = OpenSettings(window, kOptionsMenu);
    ASSERT_FALSE(dlg.IsEmpty());
    ASSERT_TRUE(ShowSettingsPage(dlg, kFontRow)) << xdrive::MappedTitles();
    ASSERT_TRUE(ChoosePlan(dlg, 2)) << xdrive::MappedTitles();
    ExpectListsShow(main, kDarkPlan, "dark plan, dialog open", dlg);
    xdrive::Screenshot(main, "SettingsRoad_PlanDarkLive");
    xdrive::Click(dlg.GetTopLeft() + wxPoint(618, 390));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSettingsTitle).IsEmpty(); }, 60s));
    ExpectListsShow(main, kWhitePlan, "after Cancel");
    xdrive::Screenshot(main, "SettingsRoad_PlanAfterCancel");

    // Saved at exit; the next start shows the white plan.
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    ASSERT_TRUE(run.StartTerminal());
    const unsigned long again = LogInToMainWindow(run);
    ASSERT_NE(0u, again) << xdrive::MappedTitles() << run.Stderr();
    main = xdrive::FindWindowRect(kMainTitle);
    ExpectListsShow(main, kWhitePlan, "after the restart");
    xdrive::Screenshot(main, "SettingsRoad_PlanAfterRestart");
    ASSERT_TRUE(xdrive::SendCloseRequest(again));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

// The all-orders list's "list settings" entry opens the dialog on that list's table page.
TEST(SettingsRoad, ListSettingsFromTheAllOrdersMenu) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    // The lower notebook's first tab is the all-orders list, without orders: its context menu
    // ends with the column settings, chosen from the keyboard.
    ASSERT_TRUE(RightClickForMenu(main.GetTopLeft() + wxPoint(250, 650))) << "no context menu";
    xdrive::Screenshot(main, "SettingsRoad_AllOrdersMenu");
    xdrive::Key(WXK_UP);
    xdrive::Key(WXK_RETURN);
    const wxRect dlg = xdrive::WaitForWindow(kSettingsTitle, 20s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(dlg, 300ms, 10s);
    xdrive::Screenshot(dlg, "SettingsRoad_AllOrdersTablePage");
    xdrive::Click(dlg.GetTopLeft() + wxPoint(618, 390));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSettingsTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(run.TerminalRunning());
}
