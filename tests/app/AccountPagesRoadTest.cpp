// The account service pages in the built program against ctpfront, in the default layout:
// opened from the menu into the side pane, driven through XTest, checked at the front and in
// the files they write.
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "tests/app/ProgramRun.h"
#include "tests/app/RoadSupport.h"
#include "tests/app/XDriver.h"

using namespace std::chrono_literals;

namespace {

// Menus of the default menu bar and the entries used here (0-based).
constexpr int kQueryMenu = 3, kTransferMenu = 4;
// In the enlarged main window: the lower left notebook's third tab, a point in the lower middle
// of its page area; in the floating settlement host, the page's return button.
const wxPoint kThirdLowerTab(150, 470), kLowerDropPoint(260, 760), kFloatingReturn(271, 27);

// The terminal's queries after the login are paced; the bank register comes among the last,
// and the trading codes are asked for once its answer is in.
void WaitForLoginQueries(ProgramRun& run) {
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return run.Read("front.err").find("query ReqQryTradingCode") != std::string::npos; }, 90s))
        << "awaited the login's queries up to the trading codes:\n" << run.Read("front.err");
}

// Inside the statement page's text box.
wxRect StatementText(const wxPoint& page) { return wxRect(page + wxPoint(19, 124), wxSize(780, 200)); }

// Waits until the area shows none of the pictures before (a query clears the text box at once,
// its answer fills it), then until it stays the same for a second.
// The transfer records page's list, below its controls, above the status bar.
wxRect RecordsList(const wxRect& main, const wxPoint& page) {
    return wxRect(page + wxPoint(10, 100), wxPoint(main.GetRight() - 10, main.GetBottom() - 40));
}

bool WaitForNewText(const wxRect& area, const std::vector<wxImage>& before) {
    const bool changed = xdrive::WaitUntil(
        [&] {
            const wxImage now = xdrive::GrabScreen(area);
            for (const wxImage& b : before)
                if (xdrive::DifferingBytes(now, b) == 0) return false;
            return true;
        },
        60s);
    return changed && xdrive::WaitScreenStable(area, 1s, 20s);
}

// A read-only combo box's entry, from the keyboard: a click on its text gives it the focus (its
// caret shows), each Down moves it to the next entry (its text changes). False when a step did
// not show.
bool ChooseComboEntry(const wxPoint& combo, int downs) {
    const wxRect text(combo.x - 44, combo.y - 9, 80, 18);
    const wxImage before = xdrive::GrabScreen(text);
    // Already focused when the caret showed before: clicked all the same, no change awaited.
    xdrive::Click(combo);
    xdrive::WaitRepaint(text, before, 300ms, 10s);
    for (int i = 0; i < downs; ++i) {
        const wxImage was = xdrive::GrabScreen(text);
        xdrive::KeyWith(WXK_DOWN, 0);
        if (!xdrive::WaitRepaint(text, was, 300ms, 20s)) return false;
    }
    xdrive::Key(WXK_RETURN);
    return true;
}

// Clicks a page's query button until the front has logged more of the query than before: a
// click while the page lays itself out, or right after the file chooser closed while the toolkit
// hands the input back to the main window, is lost (a button still disabled by the query before
// ignores it). False when none came after four clicks.
bool ClickForQuery(ProgramRun& run, const wxPoint& button, const std::string& query, size_t before) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        xdrive::Click(button);
        if (xdrive::WaitUntil([&] { return Count(run.Read("front.err"), query) > before; }, 30s)) return true;
    }
    return false;
}

// The statement page's query button, the statement query at the front.
bool ClickForStatement(ProgramRun& run, const wxPoint& page, size_t before) {
    return ClickForQuery(run, page + wxPoint(67, 62), "query ReqQrySettlementInfo", before);
}

// Types a day into the page's date picker (shown as month/day/two-digit year).
void TypeDay(const wxPoint& page, const std::string& mmddyy) {
    xdrive::Click(page + wxPoint(190, 103));
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type(mmddyy);
    xdrive::Key(WXK_TAB);
}

// Saves the statement page's text through its file dialog, which opens in the program's folder,
// under the name there. A bare name: the chooser completes a typed folder as the keys come, and
// in a temporary folder of many entries it loses keys doing so on a busy machine.
bool SaveStatementAs(const wxPoint& page, const std::string& name) {
    xdrive::Click(page + wxPoint(182, 62));
    return AnswerSaveAs(name);
}

std::string ReadWhole(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}


// The panel's amount, operation (Down presses from the combo's current entry) and send; the
// front logs the transfer and the terminal handles its notice.
void SendTransfer(ProgramRun& run, const wxPoint& page, const std::string& amount, int downs, const std::string& atFront,
                  int noticeBid) {
    xdrive::Click(page + wxPoint(368, 159));
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type(amount);
    ASSERT_TRUE(ChooseComboEntry(page + wxPoint(350, 105), downs)) << "no operation chosen";
    xdrive::Click(page + wxPoint(394, 192));
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("front.err").find(atFront) != std::string::npos; }, 60s))
        << run.Read("front.err");
    const std::string handled = "ProcessRcvRspTransfer: BID=" + std::to_string(noticeBid);
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("").find(handled) != std::string::npos; }, 60s));
}

} // namespace

// 139: the previous trading day's statement, saved with CR LF line ends and readable by the user
// only; a day the front has not kept shows its no-record text and the query can be repeated.
// 监控中心查询 says that the demo names no site for it.
TEST(AccountPagesRoad, SettlementStatementQueriedSavedAndADayWithoutOne) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    WaitForLoginQueries(run);
    const wxPoint page = OpenPage(window, main, kQueryMenu, 1);
    ASSERT_GE(page.x, 0) << "no page in the side pane";
    const size_t queries = Count(run.Read("front.err"), "query ReqQrySettlementInfo");
    const wxImage empty = xdrive::GrabScreen(StatementText(page));
    TypeDay(page, "06/11/25");
    ASSERT_TRUE(ClickForStatement(run, page, queries)) << run.Read("front.err");
    ASSERT_TRUE(WaitForNewText(StatementText(page), {empty})) << "awaited the statement on the page";
    const wxImage statement = xdrive::GrabScreen(StatementText(page));
    xdrive::Screenshot(main, "AccountPagesRoad_Settlement");
    const std::string saved = run.Dir() + "/statement.txt";
    ASSERT_TRUE(SaveStatementAs(page, "statement.txt")) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !ReadWhole(saved).empty(); }, 60s));
    const std::string text = ReadWhole(saved);
    EXPECT_NE(std::string::npos, text.find("880001")) << text.substr(0, 400);
    EXPECT_NE(std::string::npos, text.find("\r\n"));
    EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n")) << "every line ends in CR LF";
    struct stat st;
    ASSERT_EQ(0, ::stat(saved.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    // A day without a statement.
    TypeDay(page, "01/01/25");
    const size_t firstQueries = Count(run.Read("front.err"), "query ReqQrySettlementInfo");
    ASSERT_TRUE(ClickForStatement(run, page, firstQueries)) << run.Read("front.err");
    ASSERT_TRUE(WaitForNewText(StatementText(page), {empty, statement})) << "awaited the no-record text on the page";
    const std::string none = run.Dir() + "/none.txt";
    ASSERT_TRUE(SaveStatementAs(page, "none.txt")) << xdrive::MappedTitles();
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !ReadWhole(none).empty(); }, 60s));
    EXPECT_EQ("\xB2\xE9\xD1\xAF\xCE\xDE\xBC\xC7\xC2\xBC", ReadWhole(none));  // 查询无记录 (GBK)
    xdrive::Screenshot(main, "AccountPagesRoad_SettlementNone");
    // The query button is enabled again: a third query reaches the front.
    EXPECT_TRUE(ClickForStatement(run, page, Count(run.Read("front.err"), "query ReqQrySettlementInfo")))
        << run.Read("front.err");

    // 监控中心查询 without a site in ctpauth.ini.
    xdrive::Click(page + wxPoint(324, 62));
    const std::string box = "MODALBOX\t\xE7\x9B\x91\xE6\x8E\xA7\xE4\xB8\xAD\xE5\xBF\x83\xE6\x9F\xA5\xE8\xAF\xA2\t"  // 监控中心查询
                            "\xE6\x9C\xAA\xE8\xAE\xBE\xE7\xBD\xAE\xE7\x9B\x91\xE6\x8E\xA7\xE4\xB8\xAD\xE5\xBF\x83";  // 未设置监控中心
    EXPECT_TRUE(run.WaitStderr(box, 20s)) << "awaited the monitoring centre's box: " << run.Stderr();
}

// A tab of the lower notebook dragged into the lower part of its own page area splits that
// notebook: the layout loses the side pane's shape, and 139 then opens its page in the floating
// host, a dialog of its own that the page's return button closes.
TEST(AccountPagesRoad, SettlementPageFloatsOnceATabDropSplitTheLowerNotebook) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    // A busy terminal shows its empty frame still for a while before the pages come.
    ASSERT_TRUE(WaitTabStripDrawn(main.GetTopLeft() + kThirdLowerTab));
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    xdrive::Screenshot(main, "AccountPagesRoad_BeforeTabDrop");
    // The open orders' tab (the third of the lower left notebook), pressed and moved in steps to
    // the lower middle of that notebook's page area.
    EXPECT_TRUE(DragTo(main.GetTopLeft() + kThirdLowerTab, main.GetTopLeft() + kLowerDropPoint)) << "no drop hint";
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "AccountPagesRoad_AfterTabDrop");

    MenuCommand(window, kQueryMenu, 1);
    const std::string kSettlementTitle = "\xE7\xBB\x93\xE7\xAE\x97\xE5\x8D\x95";  // 结算单
    const wxRect floating = xdrive::WaitForWindow(kSettlementTitle, 20s);
    ASSERT_FALSE(floating.IsEmpty()) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(floating, 500ms, 10s);
    xdrive::Screenshot(floating, "AccountPagesRoad_FloatingSettlement");
    // The page's return button closes the host.
    xdrive::Click(floating.GetTopLeft() + kFloatingReturn);
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(kSettlementTitle).IsEmpty(); }, 60s));
    EXPECT_TRUE(run.TerminalRunning());
}

// 148, then 138: two transfers through the panel reach the front and come back as rows; the
// transfer records list both with their totals and the filter keeps one direction.
TEST(AccountPagesRoad, BankTransferPanelThenTransferRecords) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    WaitForLoginQueries(run);
    const wxPoint page = OpenPage(window, main, kTransferMenu, 0);
    ASSERT_GE(page.x, 0) << "no page in the side pane";
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    // Fund password, bank password, amount 100, bank to futures, send.
    xdrive::Click(page + wxPoint(150, 131));
    xdrive::Type("qm666666");
    xdrive::Click(page + wxPoint(150, 159));
    xdrive::Type("123456");
    SendTransfer(run, page, "100", 2, "bank-to-futures account=880001 bank=1 amount=100.00", 49);
    // Futures to bank, 50.
    SendTransfer(run, page, "50", 1, "futures-to-bank account=880001 bank=1 amount=50.00", 50);
    // The funds are asked for again after each notice; the quota is re-read a second later.
    xdrive::WaitUntil([] { return false; }, 1500ms);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "AccountPagesRoad_BankTransfer");

    // The transfer records: both, with the totals; then money in only.
    const wxPoint records = OpenPage(window, main, kQueryMenu, 0);
    ASSERT_GE(records.x, 0);
    const size_t serials = Count(run.Read("front.err"), "query ReqQryTransferSerial");
    const wxRect list = RecordsList(main, records);
    const wxImage empty = xdrive::GrabScreen(list);
    ASSERT_TRUE(ClickForQuery(run, records + wxPoint(256, 66), "query ReqQryTransferSerial", serials))
        << run.Read("front.err");
    ASSERT_TRUE(WaitForNewText(list, {empty})) << "awaited the transfers in the list";
    xdrive::Screenshot(main, "AccountPagesRoad_TransferRecords");
    const wxImage both = xdrive::GrabScreen(list);
    // Once the answer is in, the page takes the next query at once.
    ASSERT_TRUE(ChooseComboEntry(records + wxPoint(117, 66), 2)) << "no direction chosen";
    ASSERT_TRUE(ClickForQuery(run, records + wxPoint(256, 66), "query ReqQryTransferSerial", serials + 1))
        << "awaited the second query at the front\n" << run.Read("front.err");
    ASSERT_TRUE(WaitForNewText(list, {empty, both})) << "awaited the money-in transfer alone in the list";
    xdrive::Screenshot(main, "AccountPagesRoad_TransferRecordsIn");
}

// 128: Tab walks the password fields, the user password changes at the front, the page closes,
// and the next login takes the new password.
TEST(AccountPagesRoad, PasswordChangedAndTheNextLoginTakesTheNewOne) {
    ProgramRun run;
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    const wxPoint page = OpenPage(window, main, kConfigMenu, 3);
    ASSERT_GE(page.x, 0) << "no page in the side pane";
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Click(page + wxPoint(183, 110));
    xdrive::Type("qm888888");
    xdrive::Key(WXK_TAB);
    xdrive::Type("qm999999");
    xdrive::Key(WXK_TAB);
    xdrive::Type("qm999999");
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 10s);
    xdrive::Screenshot(main, "AccountPagesRoad_Password");
    xdrive::Click(page + wxPoint(93, 236));
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return run.Read("front.err").find("user password update") != std::string::npos; }, 60s));
    EXPECT_NE(std::string::npos, run.Read("front.err").find("accepted")) << run.Read("front.err");
    ASSERT_TRUE(run.WaitStderr("MODALBOX\t\xE5\x85\xB3\xE4\xBA\x8E\t\xE5\xAF\x86\xE7\xA0\x81\xE4\xBF\xAE\xE6\x94\xB9"
                               "\xE6\x88\x90\xE5\x8A\x9F",  // 关于, 密码修改成功
                               20s))
        << run.Stderr();
    // The page is gone: the quotation's lower half is back.
    EXPECT_TRUE(xdrive::WaitUntil([&] { return FindPage(main) != page; }, 60s));
    // No password in the terminal's files.
    EXPECT_EQ(std::string::npos, run.ReadAll("").find("qm999999"));

    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    ASSERT_EQ(0, run.WaitExit(60s)) << run.Stderr();
    ASSERT_TRUE(run.StartTerminal());
    EXPECT_NE(0u, LogInToMainWindow(run, "qm999999")) << xdrive::MappedTitles() << run.Stderr();
}


// Waits for the trade-information pop-up with a transfer's result and moves it off the
// transfer dialog, as a trader would: while the dialog is modal the pop-up takes no close.
// The result pop-up over the modal transfer dialog takes its OK click and goes; the dialog stays.
static void CloseResultPopup(const std::string& title, const std::string& dialogTitle) {
    wxRect at;
    ASSERT_TRUE(xdrive::WaitUntil([&] { return !(at = xdrive::FindWindowRect(title)).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
    xdrive::WaitScreenStable(at, 300ms, 10s);
    xdrive::Screenshot(at, "AccountPagesRoad_TransferResult");
    xdrive::Click(at.GetTopLeft() + wxPoint(at.width - 40, at.height - 23));  // 确定
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(title).IsEmpty(); }, 60s))
        << xdrive::MappedTitles();
    EXPECT_FALSE(xdrive::FindWindowRect(dialogTitle).IsEmpty());
}

// Command 111 of the second built-in layout's menu bar (style 0): the transfer dialog moves
// money in at the front, lists the notice and the serials, and the funds are asked for again.
TEST(AccountPagesRoad, BankFutureTransferDialogOfTheSecondLayout) {
    ProgramRun run;
    // The layout sets are in the 选项 menu outside the option run modes.
    run.Edit("platform.xml", "<RunMode>2</RunMode>", "<RunMode>1</RunMode>");
    const unsigned long window = StartAndLogIn(run);
    ASSERT_NE(0u, window) << xdrive::MappedTitles() << run.Stderr();
    xdrive::WaitScreenStable(EnlargeMain(window), 500ms, 20s);
    LoadClassicLayout(window);
    const std::string second = ReadWhole(std::string(QM_BIN_DIR) + "/layout/2.layout");
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.Read("layout.xml") == second; }, 60s)) << run.Stderr();
    xdrive::WaitUntil([] { return false; }, 2s);
    const wxRect main = EnlargeMain(window);
    xdrive::WaitScreenStable(AboveStatusBar(main), 500ms, 20s);
    WaitForLoginQueries(run);
    const std::string title = "\xE9\x93\xB6\xE6\x9C\x9F\xE8\xBD\xAC\xE8\xB4\xA6";  // 银期转账
    MenuCommand(window, 1, 0);
    wxRect dlg = xdrive::WaitForWindow(title, 20s);
    ASSERT_FALSE(dlg.IsEmpty()) << xdrive::MappedTitles();
    unsigned long dialog = 0;
    xdrive::FindWindowRect(title, &dialog);
    EXPECT_EQ(320, dlg.width);
    xdrive::WaitScreenStable(dlg, 500ms, 10s);
    const wxPoint at = dlg.GetTopLeft();
    xdrive::Focus(dialog);
    xdrive::Click(at + wxPoint(195, 65));
    xdrive::Type("qm666666");
    xdrive::Click(at + wxPoint(195, 90));
    xdrive::Type("123456");
    xdrive::Click(at + wxPoint(195, 115));
    xdrive::Type("100");
    xdrive::Screenshot(dlg, "AccountPagesRoad_TransferDialogNarrow");
    const size_t fundsQueries = Count(run.Read("front.err"), "query ReqQryTradingAccount");
    xdrive::Click(at + wxPoint(235, 207));  // bank to futures
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return run.Read("front.err").find("bank-to-futures account=880001 bank=1 amount=100.00") != std::string::npos; },
        60s))
        << run.Read("front.err");
    ASSERT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("").find("ProcessRcvRspTransfer: BID=49") != std::string::npos; },
                                  60s));
    // The main window asks for the funds again.
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return Count(run.Read("front.err"), "query ReqQryTradingAccount") > fundsQueries; }, 120s));
    // The result comes up in the trade-information pop-up, which stands over the dialog.
    ASSERT_NO_FATAL_FAILURE(CloseResultPopup("\xE9\x93\xB6\xE8\xA1\x8C\xE8\xBD\xAC\xE6\x9C\x9F\xE8\xB4\xA7", title));  // 银行转期货
    // Futures to bank 50, the bank balance, then the serials in the wide form.
    xdrive::Click(at + wxPoint(195, 115));
    xdrive::KeyWith('A', wxMOD_CONTROL);
    xdrive::Type("50");
    xdrive::Click(at + wxPoint(80, 207));
    ASSERT_TRUE(xdrive::WaitUntil(
        [&] { return run.Read("front.err").find("futures-to-bank account=880001 bank=1 amount=50.00") != std::string::npos; },
        60s))
        << run.Read("front.err");
    ASSERT_NO_FATAL_FAILURE(CloseResultPopup("\xE6\x9C\x9F\xE8\xB4\xA7\xE8\xBD\xAC\xE9\x93\xB6\xE8\xA1\x8C", title));  // 期货转银行
    xdrive::Click(at + wxPoint(80, 172));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return run.ReadAll("").find("ProcessRcvRspTransfer: BID=51") != std::string::npos; },
                                  120s));
    ASSERT_NO_FATAL_FAILURE(CloseResultPopup("\xE9\x93\xB6\xE8\xA1\x8C\xE4\xBD\x99\xE9\xA2\x9D", title));  // 银行余额
    const size_t serials = Count(run.Read("front.err"), "query ReqQryTransferSerial");
    xdrive::Click(at + wxPoint(80, 242));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(title).width == 800; }, 60s));
    EXPECT_TRUE(xdrive::WaitUntil(
        [&] { return Count(run.Read("front.err"), "query ReqQryTransferSerial") > serials; }, 120s));
    dlg = xdrive::FindWindowRect(title);
    xdrive::WaitUntil([] { return false; }, 2s);
    xdrive::WaitScreenStable(dlg, 500ms, 10s);
    xdrive::Screenshot(dlg, "AccountPagesRoad_TransferDialogWide");
    // Close hides it; a second use makes a new one; the main window closes with one kept.
    xdrive::Click(at + wxPoint(235, 242));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(title).IsEmpty(); }, 60s));
    MenuCommand(window, 1, 0);
    EXPECT_FALSE(xdrive::WaitForWindow(title, 60s).IsEmpty());
    xdrive::FindWindowRect(title, &dialog);
    ASSERT_TRUE(xdrive::SendCloseRequest(dialog));
    EXPECT_TRUE(xdrive::WaitUntil([&] { return xdrive::FindWindowRect(title).IsEmpty(); }, 60s));
    ASSERT_TRUE(xdrive::SendCloseRequest(window));
    EXPECT_EQ(0, run.WaitExit(60s)) << run.Stderr();
}

