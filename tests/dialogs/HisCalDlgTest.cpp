// The settlement history dialog: pieces joined on the last one, error and refused queries, the
// saved file's name and line ends, and answers that come after the dialog closed.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/textctrl.h>

#include "terminal/dialogs/HisCalDlg.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/ReplyPackages.h"
#include "terminal/util/gui/GbkText.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

using dlgtest::Press;

namespace {

// Stands in for the trading service in the settlement queries. The flag tracks just the one
// subscription the dialog needs and hides the base class's map of the same name, which these
// overrides leave unfilled.
class SettlementService : public dlgtest::FakeService {
public:
    // Return value of the next query; a test sets it negative to play a refusal.
    int answer = 0;
    std::vector<std::string> days;
    bool subscribed = false;
    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc, bool) override {
        if (BID == BID_RspQrySettlementInfo && GID == GID_SETTLEMENT) subscribed = true;
        return 0;
    }
    int UnSubscribeBusinessData(int BID, int GID) override {
        if (BID == BID_RspQrySettlementInfo && GID == GID_SETTLEMENT) subscribed = false;
        return 0;
    }
    int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField& f, int) override {
        days.push_back(f.TradingDay);
        return answer;
    }
};

// Builds one answer package. Text longer than its field is cut one byte short of the field's size,
// leaving the last byte as the initialisation set it. The message must already be GBK.
Package_RspQrySettlementInfo Piece(const std::string& content, bool last, int errorId = 0, const std::string& msg = "") {
    Package_RspQrySettlementInfo p;
    InitSettlementInfoPackage(&p);
    std::memcpy(p.Record.Content, content.data(), std::min(content.size(), sizeof p.Record.Content - 1));
    p.bIsLast = last ? 1 : 0;
    p.RspInfo.ErrorID = errorId;
    std::memcpy(p.RspInfo.ErrorMsg, msg.data(), std::min(msg.size(), sizeof p.RspInfo.ErrorMsg - 1));
    return p;
}

// Hands the package to the static callback, then waits 30 ms on a condition that is never true, so
// that work the callback has queued can run before the test looks at the dialog.
void Deliver(Package_RspQrySettlementInfo p) {
    HisCalDlg::SettlementInfoCallBack(GID_SETTLEMENT, reinterpret_cast<char*>(&p));
    wxtest::WaitFor([] { return false; }, 30);
}

std::string ReadAll(const std::string& path) {
    // Binary mode keeps CR LF as two bytes, which the line-end checks depend on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Fixture {
    dlgtest::ShippedConfig cfg;
    dlgtest::Boxes boxes;
    SettlementService svr;
    Fixture() { OverrideCurrentSvr(&svr); }
    // The override and the path hook are global to the program. They are cleared here, while the
    // service member still exists, so that nothing carries over into the next test.
    ~Fixture() {
        OverrideCurrentSvr(nullptr);
        HisCalDlg::SetSavePathHook(nullptr);
    }
};

} // namespace

TEST(HisCalDlg, PiecesJoinedOnTheLastAndSaved) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    // Created on the heap because the window deletes itself after it is destroyed.
    auto* dlg = new HisCalDlg(nullptr);
    dlg->Show();
    // Saving before any query does nothing.
    int asked = 0;
    // Counts how often a path is asked for; the count staying at 0 shows that saving stopped
    // before that point.
    HisCalDlg::SetSavePathHook([&](const wxString&) { ++asked; return wxString(); });
    Press(dlg, HisCalDlg::ID_SAVE);
    EXPECT_EQ(0, asked);
    dlg->DatePicker()->SetValue(wxDateTime(11, wxDateTime::Jun, 2025));
    Press(dlg, HisCalDlg::ID_DAILY);
    ASSERT_EQ((std::vector<std::string>{"20250611"}), f.svr.days);
    EXPECT_FALSE(dlg->DailyButton()->IsEnabled());
    EXPECT_TRUE(f.svr.subscribed);
    Deliver(Piece("line one\nline ", false));
    // A piece that is not the last is held back. The split falls inside a line, so the joined text
    // also proves that nothing is inserted between pieces.
    EXPECT_TRUE(dlg->TextArea()->IsEmpty());
    Deliver(Piece("two\n", true));
    EXPECT_EQ("line one\nline two\n", dlg->TextArea()->GetValue());
    EXPECT_TRUE(dlg->DailyButton()->IsEnabled());
    // The last piece ends the query: the button comes back and the subscription is dropped.
    EXPECT_FALSE(f.svr.subscribed);
    // Monthly and print change nothing.
    Press(dlg, HisCalDlg::ID_MONTHLY);
    Press(dlg, HisCalDlg::ID_PRINT);
    EXPECT_EQ("line one\nline two\n", dlg->TextArea()->GetValue());
    // Still one query, so the monthly button sent none.
    EXPECT_EQ(1u, f.svr.days.size());
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "HisCalDlg");
    // The offered name carries the queried day even after the picker moved; bare LF become CR LF.
    dlg->DatePicker()->SetValue(wxDateTime(1, wxDateTime::Jan, 2025));
    const std::string path = f.cfg.dir.Path("statement.txt");
    wxString offered;
    HisCalDlg::SetSavePathHook([&](const wxString& name) {
        offered = name;
        return wxString::FromUTF8(path);
    });
    Press(dlg, HisCalDlg::ID_SAVE);
    EXPECT_EQ(LangText("SETTLEMENT") + "_20250611.txt", offered);
    EXPECT_EQ("line one\r\nline two\r\n", ReadAll(path));
    // A statement that already holds CR LF is written unchanged.
    Press(dlg, HisCalDlg::ID_DAILY);
    Deliver(Piece("a\r\nb\r\n", true));
    Press(dlg, HisCalDlg::ID_SAVE);
    // Existing CR LF pairs are not doubled, and the second statement has replaced the first one
    // rather than being appended to it.
    EXPECT_EQ("a\r\nb\r\n", ReadAll(path));
    dlg->Destroy();
    wxtest::WaitFor([] { return false; }, 30);
    // An answer after the dialog closed is dropped.
    Deliver(Piece("late", true));
}

TEST(HisCalDlg, ErrorAnswerAndRefusedQuery) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    Fixture f;
    auto* dlg = new HisCalDlg(nullptr);
    dlg->Show();
    Press(dlg, HisCalDlg::ID_DAILY);
    // The answer has no content and error id 1, so the message takes the place of the statement.
    // It goes in as GBK and has to be readable again in the text area.
    Deliver(Piece("", true, 1, qm::WxToGbk(wxString::FromUTF8("查询无记录"))));
    EXPECT_EQ(wxString::FromUTF8("查询无记录"), dlg->TextArea()->GetValue());
    EXPECT_TRUE(dlg->DailyButton()->IsEnabled());
    // A refused query (queue full) shows its code and gives the button back.
    f.svr.answer = -2;
    Press(dlg, HisCalDlg::ID_DAILY);
    // No answer is delivered here: the negative return value alone produces the text and enables
    // the button again.
    EXPECT_EQ(wxString::Format(LangText("QUERY_NOT_SENT_F"), -2), dlg->TextArea()->GetValue());
    EXPECT_TRUE(dlg->DailyButton()->IsEnabled());
    dlg->Destroy();
    wxtest::WaitFor([] { return false; }, 30);
}
