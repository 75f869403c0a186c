// Own instrument groups in the built program against ctpfront: a group named and filled in the
// settings dialog (a typed code, the contract picker, the exchange table), shown by the quotation
// window at once; the own-instrument page (command 125) then takes a contract out; after the exit
// the group file holds the groups as the pages left them.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

const std::string kTestGroup = "\xE6\xB5\x8B\xE8\xAF\x95";  // 测试
const std::string kTestGroupGbk = "\xB2\xE2\xCA\xD4";      // 测试 (GBK)

void Settle(const wxRect& rect) { xdrive::WaitScreenStable(rect, 300ms, 10s); }

// The instruments of the group in the group file, in order ("" when the group is absent).
std::string GroupInFile(const std::string& file, const std::string& nameGbk) {
    const size_t at = file.find("name=\"" + nameGbk + "\"");
    if (at == std::string::npos) return std::string();
    const size_t end = file.find("</Group>", at);
    std::string ids;
    for (size_t p = file.find("<Instrument id=\"", at); p != std::string::npos && p < end;
         p = file.find("<Instrument id=\"", p + 1)) {
        const size_t from = p + 16;
        ids += file.substr(from, file.find('"', from) - from) + " ";
    }
    return ids;
}

} // namespace

TEST(GroupsRoad, SettingsPagesThenOwnInstrumentPage) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);

    const wxRect dlg = OpenSettings(window, kDemoOptionsMenu);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    Settle(dlg);
    // Page 54: a new row, named 测试 in its editor (a second add opens the unnamed row's editor).
    ASSERT_TRUE(ShowSettingsPage(dlg, 2)) << xdrive::MappedTitles();
    xdrive::Click(PageAt(dlg, 62, 299));
    Settle(dlg);
    xdrive::Click(PageAt(dlg, 62, 299));
    Settle(dlg);
    xdrive::TypeText(kTestGroup);
    xdrive::Key(WXK_RETURN);
    Settle(dlg);
    xdrive::Screenshot(dlg, "GroupsRoad_Page54");

    // Page 52: the new group chosen (named last, it is the last entry), a code typed in lower
    // case and added.
    const wxRect pageTop(PageAt(dlg, 0, 0), wxSize(470, 40));
    const wxImage page54 = xdrive::GrabScreen(pageTop);
    xdrive::Click(TreeRow(dlg, 1));
    EXPECT_TRUE(xdrive::WaitScreenChange(pageTop, page54, 60s)) << "page 52 not shown";
    Settle(dlg);
    // The group box's list opens over the group's contracts; the keys wait for it (before it
    // they would go to the box itself).
    const wxRect underGroups(PageAt(dlg, 320, 60), wxSize(60, 40));
    const wxImage beforeList = xdrive::GrabScreen(underGroups);
    xdrive::Click(PageAt(dlg, 367, 17));
    EXPECT_TRUE(xdrive::WaitScreenChange(underGroups, beforeList, 60s)) << "no group list";
    xdrive::WaitScreenStable(wxRect(PageAt(dlg, 250, 0), wxSize(250, 250)), 300ms, 10s);
    xdrive::Screenshot(wxRect(PageAt(dlg, 250, 0), wxSize(250, 250)), "GroupsRoad_GroupList");
    xdrive::Key(WXK_END);
    xdrive::Key(WXK_RETURN);
    Settle(dlg);
    xdrive::KeyWith(WXK_TAB, wxMOD_SHIFT);
    xdrive::Type("sr509");
    xdrive::Click(PageAt(dlg, 220, 141));
    Settle(dlg);
    // The picker under the box: the first product button, then its first contract. It is a
    // window of its own: a click sent before it is mapped lands on the page, one sent before it
    // has gone after the pick lands on it (it covers the add button).
    const wxRect underPicker(PageAt(dlg, 70, 40), wxSize(140, 30));
    const wxImage beforePicker = xdrive::GrabScreen(underPicker);
    xdrive::Click(PageAt(dlg, 126, 15));
    EXPECT_TRUE(xdrive::WaitScreenChange(underPicker, beforePicker, 60s)) << "no picker";
    Settle(dlg);
    xdrive::Screenshot(wxRect(PageAt(dlg, 0, 0), wxSize(300, 200)), "GroupsRoad_Picker");
    xdrive::Click(PageAt(dlg, 68 + 26, 25 + 10));
    Settle(dlg);
    xdrive::Screenshot(wxRect(PageAt(dlg, 0, 0), wxSize(300, 200)), "GroupsRoad_PickerList");
    xdrive::Click(PageAt(dlg, 68 + 20, 25 + 8));
    // The pick closes it: the page shows there again as before.
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] {
            const long differing = xdrive::DifferingBytes(xdrive::GrabScreen(underPicker), beforePicker);
            return differing >= 0 && differing < underPicker.width * underPicker.height * 3 / 50;
        },
        60s))
        << "picker still there";
    Settle(dlg);
    xdrive::Click(PageAt(dlg, 220, 141));
    Settle(dlg);
    // A third from the exchange table by double click, then the last row moved up.
    xdrive::DoubleClick(PageAt(dlg, 60, 74 + 23 + 25 * 5 + 12));
    Settle(dlg);
    xdrive::Click(PageAt(dlg, 300, 31 + 23 + 25 * 2 + 12));
    xdrive::Click(PageAt(dlg, 452, 142));
    Settle(dlg);
    xdrive::Screenshot(dlg, "GroupsRoad_Page52");
    const size_t subscribedBefore = Count(run.Read("front.err"), "subscribe SR509");
    xdrive::Click(dlg.GetTopLeft() + wxPoint(515, 390));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSettingsTitle).IsEmpty(); }, 60s));
    // The quotation window shows the new current group: its contracts are subscribed.
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return Count(run.Read("front.err"), "subscribe SR509") > subscribedBefore; }, 60s))
        << run.Read("front.err");
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "GroupsRoad_QuotesOfTheGroup");

    // Command 125: the page shows the group; its first contract taken out, save and return.
    const wxPoint page = OpenPage(window, main, kConfigMenu, 0);
    ASSERT_GE(page.x, 0) << "page 125 not in the side pane";
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "GroupsRoad_OwnInstrumentPage");
    xdrive::DoubleClick(page + wxPoint(339 + 40, 91 + 23 + 12));
    xdrive::WaitScreenStable(AboveStatusBar(main), 300ms, 10s);
    xdrive::Screenshot(main, "GroupsRoad_OwnInstrumentPageRemoved");
    xdrive::Click(page + wxPoint(320 + 52, 15 + 12));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    const std::string groups = run.Read("InstrumentGroup.xml");
    const std::string ids = GroupInFile(groups, kTestGroupGbk);
    // Typed SR509 taken out on page 125; the exchange table's AP604 moved above the picked IC2506.
    EXPECT_EQ("AP604 IC2506 ", ids) << groups;
    EXPECT_LT(groups.find(kTestGroupGbk), groups.find("SR509")) << "the new group first";
}
