// The log dialog: how a notice is formatted (only checked formats take parameters), the time
// and message it writes into the status bar, and the message column's width.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/statusbr.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/dialogs/LogDlg.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using dlgtest::Lang;

namespace {

// LogMessage texts and the formatted result are GBK while the literals here are UTF-8, so inputs
// go in through Gbk and results come back through Utf8 before they are compared.
std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }
std::string Utf8(const std::string& gbk) { return qm::GbkToWx(gbk).utf8_string(); }

LogMessage Item(const std::string& title, const std::string& format, std::vector<LogParam> params = {}) {
    LogMessage m;
    m.Title = title;
    m.FormatKey = format;
    m.Params = std::move(params);
    return m;
}

} // namespace

TEST(LogDlg, FormatLogItem) {
    dlgtest::ShippedConfig cfg;
    // The label is taken from the tool itself, so the "kind 2 status" row asks only that a known
    // status text comes out unchanged, whatever its wording is.
    const std::string status = CFieldValueTool::LocalOrderStatus2String(100);
    // Three %s and one %d: the "5" for %d is given with kind 6 and is accepted, while the "%d with
    // text" row gives the same "5" with kind 0 and gets the raw format back.
    const std::string exercise = Gbk("合约: %s\n行权: %s\n数量: %d\n状态信息: \n%s");
    std::vector<LogParam> eight(8, LogParam{"x", 0}), hundred(100, LogParam{"x", 0});
    struct Case {
        const char* name;
        LogMessage item;
        std::string want;  // UTF-8
    } cases[] = {
        {"title key alone", Item("LOG_TYPE_ORDER", ""), Lang("LOG_TYPE_ORDER") + ":"},
        {"message alone", Item("", "RECONNECT"), Lang("RECONNECT")},
        {"title text and message", Item(Gbk("成交"), "RECONNECT"), "成交:" + Lang("RECONNECT")},
        {"eight parameters", Item("LOG_TYPE_ORDER", "%s%s%s%s%s%s%s%s", eight), Lang("LOG_TYPE_ORDER") + ":"},
        {"a hundred parameters, empty keys", Item("", "", hundred), ""},
        {"kind 4 buy", Item("", "%s", {{"0", 4}}), Lang("CFieldValueTool_Buy")},
        {"kind 5 close today", Item("", "[%s]", {{"3", 5}}), "[" + Lang("CFieldValueTool_CloseToday") + "]"},
        {"kind 1 key", Item("", "%s!", {{"LOG_TYPE_SYSTEM", 1}}), Lang("LOG_TYPE_SYSTEM") + "!"},
        {"kind 2 status", Item("", "%s", {{status, 2}}), Utf8(status)},
        {"kind 2 no status", Item("", "%s", {{"no such", 2}}), "no such"},
        {"unknown kind empty", Item("", "<%s>", {{"x", 9}}), "<>"},
        {"exercise with a number", Item("", exercise, {{"m2501-C-3000", 0}, {Gbk("执行"), 0}, {"5", 6}, {"ok", 2}}),
         "合约: m2501-C-3000\n行权: 执行\n数量: 5\n状态信息: \nok"},
        {"%d with text", Item("", "%d lots", {{"5", 0}}), "%d lots"},
        {"two conversions, one parameter", Item("", "%s%s", {{"a", 0}}), "%s%s"},
        {"%n", Item("", "%s%n", {{"a", 0}, {"b", 0}}), "%s%n"},
        {"widths pass", Item("", "[%5s]", {{"ab", 0}}), "[   ab]"},
        {"star width refused", Item("", "%*s", {{"ab", 0}}), "%*s"},
        {"percent sign kept", Item("", "100%% %s", {{"ab", 0}}), "100% ab"},
    };
    // A refused format is returned as it was written, with its conversions unfilled: "%s%s" with
    // one parameter stays "%s%s". In an accepted one "%%" becomes a single percent sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, Utf8(LogDlg::FormatLogItem(&c.item)));
    }
    EXPECT_EQ("", LogDlg::FormatLogItem(nullptr));
    // A long parameter is cut at the buffer, never past it.
    const LogMessage huge = Item("", "%s", {{std::string(5000, 'x'), 0}});
    // 5000 characters come back as 1023, which is a buffer of 1024 less its terminating zero.
    EXPECT_EQ(1023u, LogDlg::FormatLogItem(&huge).size());
}

TEST(LogDlg, RowsStatusBarAndWidths) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(600, 300));
    wxStatusBar* bar = frame->CreateStatusBar(3);
    frame->Show();
    // The dialog is given the bar it reports to: AddLogItem puts the time into field 0 and the
    // message into field 1.
    auto* dlg = new LogDlg(bar);
    // The time column repeats the given text. Field 0 shows the 8 characters from offset 11 once
    // the text has at least 19: "2026/12/13 05:30:01" gives "05:30:01", but with one character
    // less the whole text is shown.
    struct Case {
        const char* time;
        const char* column;
        const char* field0;
    } cases[] = {
        {"2026/12/13 05:30:01:123", "2026/12/13 05:30:01:123", "05:30:01"},
        {"2026/12/13 05:30:0", "2026/12/13 05:30:0", "2026/12/13 05:30:0"},
        {"2026/12/13 05:30:01", "2026/12/13 05:30:01", "05:30:01"},
    };
    long row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        dlg->AddLogItem(Item("LOG_TYPE_ORDER", "RECONNECT"), "LOG_TYPE_ORDER", c.time);
        EXPECT_EQ(c.column, dlg->List()->GetItemText(row, 2).utf8_string());
        EXPECT_EQ(c.field0, bar->GetStatusText(0).utf8_string());
        EXPECT_EQ(Lang("LOG_TYPE_ORDER") + ":" + Lang("RECONNECT"), bar->GetStatusText(1).utf8_string());
        EXPECT_EQ(Lang("LOG_MSG"), dlg->List()->GetItemText(row, 0).utf8_string());
        EXPECT_EQ(Lang("LOG_TYPE_ORDER"), dlg->List()->GetItemText(row, 1).utf8_string());
        ++row;
    }
    // An empty time: now, in the generated form.
    dlg->AddLogItem(Item("", "[[re]]connect"), "LOG_TYPE_SYSTEM", "");
    // The clock is not fixed, so only lengths are compared: 23 for the form "2026/12/13
    // 05:30:01:123" and 8 for its "05:30:01" part.
    EXPECT_EQ(23u, dlg->List()->GetItemText(row, 2).length());
    EXPECT_EQ(8u, bar->GetStatusText(0).length());
    // The double brackets are dropped from the status bar text, and with an empty title no colon
    // is put in front.
    EXPECT_EQ("reconnect", bar->GetStatusText(1).utf8_string());
    // A type key longer than its field is cut.
    dlg->AddLogItem(Item("", "RECONNECT"), std::string(100, 'K'), "");
    // The row is row + 1 because the counter was not raised after the item with the generated
    // time. Of 100 characters 63 remain.
    EXPECT_EQ(std::string(63, 'K'), dlg->List()->GetItemText(row + 1, 1).utf8_string());

    struct Width {
        int dialog, column;
    } widths[] = {{900, 540}, {620, 260}, {500, 260}, {621, 261}};
    // The column takes the dialog's width less 360 but not under 260: 900 gives 540, 621 gives
    // 261, and 500 would give 140 and so stays at 260. The event is handed in directly, so the
    // dialog itself need not be resized.
    for (const Width& w : widths) {
        wxSizeEvent ev(wxSize(w.dialog, 400), dlg->GetId());
        dlg->ProcessWindowEvent(ev);
        EXPECT_EQ(w.column, dlg->List()->GetColumnWidth(3)) << w.dialog;
    }
    dlg->SetSize(700, 350);
    dlg->Show();
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "LogDlg_Rows");
    frame->Destroy();
    // Destroy on a top-level window only schedules its deletion; this call carries it out before
    // the next test starts.
    wxTheApp->ProcessPendingEvents();
}
