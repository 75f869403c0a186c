// The account service pages in process against a service double: the page base's return rules,
// the password checks and answers, the settlement statement and the transfer records, and the
// hand-over of the data-center packages.
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/accountpages/ModifyPwdPage.h"
#include "terminal/accountpages/SettlementPage.h"
#include "terminal/accountpages/TransferRecordsPage.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/accountpages/PageTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// Copies text into a fixed char array of a record. The array's length is deduced, so a plain
// pointer does not compile. At most N - 1 bytes are copied and the zeroed rest ends the string: a
// nine-byte field takes all of "20250612", a tenth character and beyond would be dropped. The cut
// counts bytes, so long GBK text can lose half a character.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Finds a page's entry field by position, because the password fields are told apart here by their
// order among the page's children and not by an id. With the default style bit, 0 is the old
// password, 1 the new one and 2 the confirmation. Null comes back when there are fewer matches,
// and the callers use the result unchecked.
wxTextCtrl* NthText(wxWindow* page, int n, long styleBit = wxTE_PASSWORD) {
    int seen = 0;
    for (wxWindow* w : page->GetChildren())
        if (auto* t = dynamic_cast<wxTextCtrl*>(w))
            if (t->HasFlag(styleBit) && seen++ == n) return t;
    return nullptr;
}

// Runs the page's button handling synchronously, so its direct effects are there on return;
// whatever it posts still needs a Drain. The event starts at the page, not at the button, so a
// disabled button does not stop it. As a command event it climbs to the parent windows when the
// page's handler skips it, which the page base test relies on.
void Click(wxWindow* page, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(page->FindWindow(id));
    page->GetEventHandler()->ProcessEvent(click);
}

// A page that keeps changes, to drive the base's return rules.
class EditingPage : public ConfigPanelBase {
public:
    EditingPage(wxWindow* parent, bool inMainFrame) : ConfigPanelBase(parent, wxSize(500, 300), wxTAB_TRAVERSAL, "panel") {
        m_bInMainFrame = inMainFrame;
        CreateTitleAndButtons("SETTLEMENT");
        // The flag is read when the click arrives, not when the page is built, so a test can set
        // it after construction.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { HandleReturn(e, changed); }, ID_RETURN_NORMAL);
        // The save step is handed over as a callback and only counted, which shows whether the
        // base really ran it before returning.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { HandleSaveAndReturn([this] { ++saves; }); }, ID_SAVE_AND_RETURN);
        Bind(wxEVT_LANGUAGE_CHANGED, [this](wxCommandEvent&) { RefreshBaseTexts(); });
    }
    bool changed = false;
    int saves = 0;
    wxStaticText* Title() const { return m_pTitleText; }
};

// Builds the answer to a password change in a raw buffer of 216 bytes, the size the hand-over test
// uses for both kinds. The matching Init function depends on bid, but the error id and message are
// then written through the user-password layout in both cases, so RspInfo must lie at the same
// offset in the two packages.
std::unique_ptr<char[]> PasswordAnswer(int bid, int errorId, const std::string& msgGbk) {
    std::unique_ptr<char[]> p(new char[216]);
    auto* pkg = reinterpret_cast<Package_RspUserPasswordUpdate*>(p.get());
    if (bid == BID_RspUserPasswordUpdate)
        InitUserPasswordUpdateRsp(pkg);
    else
        InitTradingAccountPasswordUpdateRsp(reinterpret_cast<Package_RspTradingAccountPasswordUpdate*>(p.get()));
    pkg->RspInfo.ErrorID = errorId;
    Put(pkg->RspInfo.ErrorMsg, msgGbk);
    return p;
}

// Makes one package of a statement. The content is copied as raw bytes and not as characters, so
// it may begin or end in the middle of a GBK character; anything beyond the field's size less one
// is dropped. Only the package with last set completes the statement.
Package_RspQrySettlementInfo SettlementPackage(const std::string& content, bool last, int errorId = 0,
                                               const std::string& msg = "") {
    Package_RspQrySettlementInfo p;
    InitSettlementInfoPackage(&p);
    std::memcpy(p.Record.Content, content.data(), std::min(content.size(), sizeof p.Record.Content - 1));
    p.bIsLast = last ? 1 : 0;
    p.RspInfo.ErrorID = errorId;
    Put(p.RspInfo.ErrorMsg, msg);
    return p;
}

// Makes one transfer record with a fixed day and time. Two outcomes travel separately: result is
// the record's own text, which decides whether the row is listed, while errorId belongs to the
// whole answer and makes the page report a failure. The answer's message is not filled from a
// parameter; a test that needs one puts it in afterwards.
Package_RspQryTransferSerial SerialPackage(int serial, const char* code, double amount, const std::string& bankId,
                                           const std::string& result, bool last, int errorId = 0) {
    Package_RspQryTransferSerial p;
    InitRspQryTransferSerialPackage(&p);
    Put(p.Record.TradingDay, "20250612");
    Put(p.Record.TradeTime, "10:11:12");
    Put(p.Record.TradeCode, code);
    Put(p.Record.BankID, bankId);
    Put(p.Record.BrokerBranchID, "branch");
    p.Record.FutureSerial = serial;
    p.Record.TradeAmount = amount;
    Put(p.Record.ErrorMsg, result);
    p.bIsLast = last ? 1 : 0;
    p.RspInfo.ErrorID = errorId;
    return p;
}

// Copies the texts shown in the list, indexed as row and then column, so the checks see what the
// user sees and not the page's own records.
std::vector<std::vector<wxString>> ListRows(wxExtGenericListCtrl* list) {
    std::vector<std::vector<wxString>> rows;
    for (long r = 0; r < list->GetItemCount(); ++r) {
        std::vector<wxString> row;
        for (int c = 0; c < list->GetColumnCount(); ++c) row.push_back(list->GetItemText(r, c));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Page base

TEST(PageBase, ReturnAsksOnlyWithChangesSaveAndReturnPostsTheReturnCommand) {
    // Ends the test before any window is made when there is no display.
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageFixture f;
    struct Case {
        const char* name;
        bool changed;
        int answer;
        bool passesOn;  // the click reaches the window above the page
        size_t boxes;
    } cases[] = {
        {"unchanged", false, wxYES, true, 0},
        {"changed, Yes", true, wxYES, true, 1},
        {"changed, No keeps the page", true, wxNO, false, 1},
    };
    // The fixture replies to each question box with f.answer and records its caption and text in
    // f.boxes. Both are set anew for each case, so no answer or box carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.clear();
        f.answer = c.answer;
        // A panel between the page and the top window catches the click if the page lets it
        // through. With changes and the answer No the page keeps the event, so the count stays 0;
        // in the other two cases it becomes 1.
        auto* holder = new wxPanel(f.top);
        int reached = 0;
        holder->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { reached += e.GetId() == ID_RETURN_NORMAL; });
        auto* page = new EditingPage(holder, true);
        page->changed = c.changed;
        Click(page, ID_RETURN_NORMAL);
        EXPECT_EQ(c.passesOn ? 1 : 0, reached);
        // An ASSERT, because the text check below indexes the first box and must not run when the
        // box is missing.
        ASSERT_EQ(c.boxes, f.boxes.size());
        if (c.boxes) { EXPECT_EQ(PageFixture::Text("CONFIG_IS_CHANGED"), f.boxes[0].second); }
        holder->Destroy();
    }
    // Save and return: saved without a question, the return command posted to the main window,
    // and in the floating host the host is asked to close.
    f.boxes.clear();
    f.returns = 0;
    // The page is built with inMainFrame false inside a dialog of its own, which makes the dialog
    // the floating host that has to be asked to close.
    auto* host = new wxDialog(f.top, wxID_ANY, "host");
    int closeRequests = 0;
    host->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        // The weights keep the cases apart in one number: a total of exactly 1 means one request
        // that could be refused, 2 would be a second request and 100 or more a forced close.
        closeRequests += e.CanVeto() ? 1 : 100;  // a request, never a forced close
        // Refusing the close keeps the host and its page alive for the relabelling checks that
        // follow.
        e.Veto();
    });
    host->Show();
    auto* page = new EditingPage(host, false);
    page->changed = true;
    Click(page, ID_SAVE_AND_RETURN);
    // The return command is posted and not handled inside the click, so the queue has to run
    // before the counts are read.
    Drain();
    EXPECT_EQ(1, page->saves);
    EXPECT_TRUE(f.boxes.empty());
    EXPECT_EQ(1, f.returns);
    EXPECT_EQ(1, closeRequests);
    // Relabelled from the language table.
    page->Title()->SetLabel("x");
    // The label was overwritten first, so finding the table's text again proves that the event set
    // it and not the constructor.
    wxCommandEvent relabel(wxEVT_LANGUAGE_CHANGED);
    page->GetEventHandler()->ProcessEvent(relabel);
    EXPECT_EQ(PageFixture::Text("SETTLEMENT"), page->Title()->GetLabel());
    EXPECT_EQ(PageFixture::Text("SETTLEMENT"), page->GetTitle());
    host->Destroy();
}

TEST(PageBase, TabCarrierMovesTheFocusAndIsMarkedSkippedOtherKeysAreNot) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageFixture f;
    auto* page = new CJ_ModifyPwdDlg(f.top, wxSize(600, 400));
    wxtest::Settle(f.top);
    wxTextCtrl* oldPwd = NthText(page, 0);
    wxTextCtrl* newPwd = NthText(page, 1);
    oldPwd->SetFocus();
    // Focus changes can take effect later than the call, so the test waits. Tab moves on from
    // whatever holds the focus, and the next check means nothing until the first field has it.
    ASSERT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == oldPwd; }));
    wxKeyEvent tab(wxEVT_KEY_DOWN);
    tab.m_keyCode = WXK_TAB;
    // The key travels inside a carrier event given straight to the page. Skipped is how the page
    // marks a Tab it has dealt with; the letter further down must come back unmarked.
    KeyCarrierEvent carrier(wxEVT_KEY_CARRIER, 0, tab);
    page->GetEventHandler()->ProcessEvent(carrier);
    EXPECT_TRUE(carrier.GetSkipped());
    EXPECT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == newPwd; }));
    // Shift is set before the second carrier is built, so that carrier stands for Shift+Tab and
    // the focus has to go back to the first field.
    tab.SetShiftDown(true);
    KeyCarrierEvent back(wxEVT_KEY_CARRIER, 0, tab);
    page->GetEventHandler()->ProcessEvent(back);
    EXPECT_TRUE(wxtest::WaitFor([&] { return wxWindow::FindFocus() == oldPwd; }));
    wxKeyEvent letter(wxEVT_KEY_DOWN);
    letter.m_keyCode = 'A';
    KeyCarrierEvent other(wxEVT_KEY_CARRIER, 0, letter);
    page->GetEventHandler()->ProcessEvent(other);
    EXPECT_FALSE(other.GetSkipped());
    page->Destroy();
}

// ---------------------------------------------------------------------------------------------
// Password change

TEST(PasswordPage, RefusedEntriesSendNothingAcceptedOnesSendAtMostFortyCharacters) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageFixture f;
    // The same 45 characters go into the new and the confirm field, so the entry is not refused
    // for its length; the request must then hold the first 40.
    const std::string p45(45, 'k');
    // The cases also fix the order of the checks. "a1", "b2" and an empty confirmation are both
    // incomplete and unequal, and must give the message for empty fields. Likewise, three empty
    // fields are equal to each other but are not reported as an unchanged password. The comparison
    // of new and confirm is case-sensitive.
    struct Case {
        const char* name;
        std::string oldPwd, newPwd, confirm;
        const char* refusal;  // null: sent
        std::string sentNew;
    } cases[] = {
        {"all empty", "", "", "", "PWDNOTEMPTY", ""},
        {"empty confirm before not same", "a1", "b2", "", "PWDNOTEMPTY", ""},
        {"empty old", "", "b2", "b2", "PWDNOTEMPTY", ""},
        {"confirm differs in case", "a1", "Secret9", "secret9", "PWDNOTSAME", ""},
        {"new equals old", "same1", "same1", "same1", "PWDNOTCHANGE", ""},
        {"accepted", "qm888888", "qm999999", "qm999999", nullptr, "qm999999"},
        {"45 characters sent as 40", "qm888888", p45, p45, nullptr, std::string(40, 'k')},
    };
    // One page serves all cases. That works because each round fills all three fields and clears
    // both the recorded boxes and the recorded requests.
    auto* page = new CJ_ModifyPwdDlg(f.top, wxSize(600, 400));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.clear();
        f.svr.userPwd.clear();
        NthText(page, 0)->SetValue(c.oldPwd);
        NthText(page, 1)->SetValue(c.newPwd);
        NthText(page, 2)->SetValue(c.confirm);
        // On this page, button 1 submits and button 2 clears; 0 and 3 are the combo boxes for the
        // kind of password and the currency.
        Click(page, 1);
        if (c.refusal) {
            ASSERT_EQ(1u, f.boxes.size());
            EXPECT_EQ(PageFixture::Text(c.refusal), f.boxes[0].second);
            EXPECT_EQ(PageFixture::Text("MAINFRAME_INITIALIZE_ERROR_CAPTION"), f.boxes[0].first);
            EXPECT_TRUE(f.svr.userPwd.empty());
            EXPECT_EQ(c.newPwd, NthText(page, 1)->GetValue().ToStdString());  // fields keep their contents
        } else {
            EXPECT_TRUE(f.boxes.empty());
            ASSERT_EQ(1u, f.svr.userPwd.size());
            EXPECT_EQ(c.sentNew, std::string(f.svr.userPwd[0].NewPassword));
            EXPECT_EQ(c.oldPwd, std::string(f.svr.userPwd[0].OldPassword));
            // The subscription has to be in place once the request is out, or the answer would
            // have no way back to the page.
            EXPECT_TRUE(f.svr.IsSubscribed(BID_RspUserPasswordUpdate, GID_MODIFY_PASSWORD));
        }
    }
    // The fund password carries the chosen currency; switching back hides the currency again.
    f.svr.fundPwd.clear();
    auto* kind = dynamic_cast<wxComboBox*>(page->FindWindow(0));
    ASSERT_NE(nullptr, kind);
    // Setting the selection from code raises no event in wxWidgets, so the handler must be called
    // with an event made by hand. That event carries no selection of its own and is used again for
    // the way back, so the page has to read the choice from the box itself.
    kind->SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, 0);
    page->GetEventHandler()->ProcessEvent(chosen);
    auto* currency = dynamic_cast<wxComboBox*>(page->FindWindow(3));
    ASSERT_NE(nullptr, currency);
    EXPECT_TRUE(currency->IsShown());
    EXPECT_EQ("CNY", currency->GetValue());
    // A choice other than the preset one shows that the request carries the selected item and not
    // a default: the box starts at CNY, and item 1 must be sent as RMB.
    currency->SetSelection(1);
    NthText(page, 0)->SetValue("qm666666");
    NthText(page, 1)->SetValue("qm777777");
    NthText(page, 2)->SetValue("qm777777");
    Click(page, 1);
    ASSERT_EQ(1u, f.svr.fundPwd.size());
    EXPECT_STREQ("RMB", f.svr.fundPwd[0].CurrencyID);
    EXPECT_TRUE(f.svr.IsSubscribed(BID_RspTradingAccountPasswordUpdate, GID_MODIFY_PASSWORD));
    kind->SetSelection(0);
    page->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_FALSE(currency->IsShown());
    EXPECT_TRUE(page->IsTradingPassword());
    // Clear empties the three fields.
    Click(page, 2);
    EXPECT_TRUE(NthText(page, 0)->IsEmpty() && NthText(page, 1)->IsEmpty() && NthText(page, 2)->IsEmpty());
    // By now the page has subscribed to both kinds of answer, one for each kind of password sent.
    // Destroying it must end both, not just the last one used.
    page->Destroy();
    Drain();
    EXPECT_FALSE(f.svr.IsSubscribed(BID_RspTradingAccountPasswordUpdate, GID_MODIFY_PASSWORD));
    EXPECT_FALSE(f.svr.IsSubscribed(BID_RspUserPasswordUpdate, GID_MODIFY_PASSWORD));
}

// The message arrives as GBK and is compared as Unicode, so the page has to decode it. A refusal
// shows the front's own message under the error caption; a success shows a text from the language
// table.
TEST(PasswordPage, AnswersShowTheirMessageAndCloseThePage) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageFixture f;
    struct Case {
        const char* name;
        int bid;
        int errorId;
        const char* msgUtf8;
        wxString caption, text;
        bool unsubscribed;
    } cases[] = {
        {"wrong old password", BID_RspUserPasswordUpdate, 14, "CTP:原口令不匹配",
         PageFixture::Text("MAINFRAME_INITIALIZE_ERROR_CAPTION"), wxString::FromUTF8("CTP:原口令不匹配"), false},
        {"user password changed", BID_RspUserPasswordUpdate, 0, "", PageFixture::Text("ABOUTDLG_TITLE"),
         PageFixture::Text("CONFIG_MODIFY_PWD_SUCCESSED"), true},
        {"fund password changed", BID_RspTradingAccountPasswordUpdate, 0, "", PageFixture::Text("ABOUTDLG_TITLE"),
         PageFixture::Text("CONFIG_MODIFY_PWD_SUCCESSED"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.clear();
        f.returns = 0;
        auto* page = new CJ_ModifyPwdDlg(f.top, wxSize(600, 400));
        page->m_bInMainFrame = true;
        // No request is sent in this test, so the subscription is entered by hand to see whether
        // the answer ends it. Only its presence is checked; the page's callback is called directly
        // below.
        f.svr.subscribed[{c.bid, GID_MODIFY_PASSWORD}] = CJ_ModifyPwdDlg::UserPasswordUpdateCallback;
        auto answer = PasswordAnswer(c.bid, c.errorId, PageFixture::Gbk(c.msgUtf8));
        if (c.bid == BID_RspUserPasswordUpdate)
            CJ_ModifyPwdDlg::UserPasswordUpdateCallback(GID_MODIFY_PASSWORD, answer.get());
        else
            CJ_ModifyPwdDlg::TradingAccountPasswordUpdateCallback(GID_MODIFY_PASSWORD, answer.get());
        // The callback only hands the package over. The box, the unsubscribing and the return
        // command come when the queued event is handled.
        Drain();
        ASSERT_EQ(1u, f.boxes.size());
        EXPECT_EQ(c.caption, f.boxes[0].first);
        EXPECT_EQ(c.text, f.boxes[0].second);
        // Only success ends the subscription: the wrong old password leaves it in place, although
        // the page closes in that case as well.
        EXPECT_EQ(!c.unsubscribed, f.svr.IsSubscribed(c.bid, GID_MODIFY_PASSWORD));
        EXPECT_EQ(1, f.returns);  // the page closes itself through the main window
        page->Destroy();
        Drain();
    }
}

// ---------------------------------------------------------------------------------------------
// Package hand-over

TEST(PageHandOver, ExactSizesAcceptedOneByteOffDroppedNothingAfterThePageIsGone) {
    // Calls each static callback with a package of the right size, with one byte more and with one
    // byte less, then once more when the pages are gone. The exact sizes are 216 bytes for 2 and
    // 3, 672 for 32 and 528 for 47.
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageFixture f;
    struct Case {
        const char* name;
        int bid;
        int size;  // 0: the package's own size
        bool accepted;
    } cases[] = {
        {"2 exact", 2, 0, true},    {"2 one more", 2, 217, false},  {"2 one less", 2, 215, false},
        {"3 exact", 3, 0, true},    {"3 one more", 3, 217, false},  {"3 one less", 3, 215, false},
        {"32 exact", 32, 0, true},  {"32 one more", 32, 673, false}, {"32 one less", 32, 671, false},
        {"47 exact", 47, 0, true},  {"47 one more", 47, 529, false}, {"47 one less", 47, 527, false},
        {"47 under 2's callback", 2, -47, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.clear();
        f.returns = 0;
        // The buffer is larger than every package, so a size field that claims one byte too many
        // still describes memory that belongs to the test.
        std::vector<char> buf(2048, 0);
        // A negative size names a package to build that differs from the callback to call. For the
        // last case, bid becomes 47 and the transfer record is built, while callbackBid stays 2,
        // so the password callback receives a package of the wrong kind.
        const int bid = c.size < 0 ? -c.size : c.bid;
        int size = 0;
        switch (bid) {
        case 2: InitUserPasswordUpdateRsp(reinterpret_cast<Package_RspUserPasswordUpdate*>(buf.data())); size = 216; break;
        case 3:
            InitTradingAccountPasswordUpdateRsp(reinterpret_cast<Package_RspTradingAccountPasswordUpdate*>(buf.data()));
            size = 216;
            break;
        case 32: {
            auto p = SettlementPackage("STATEMENT", true);
            std::memcpy(buf.data(), &p, sizeof p);
            size = sizeof p;
            break;
        }
        case 47: {
            auto p = SerialPackage(7, "202001", 100, "1", PageFixture::Gbk("交易成功"), true);
            std::memcpy(buf.data(), &p, sizeof p);
            size = sizeof p;
            break;
        }
        }
        // Only the size in the head is changed and the contents stay valid, so a dropped package
        // can have been refused for nothing but its size.
        if (c.size > 0) reinterpret_cast<BusinessHead*>(buf.data())->Size = c.size;
        // One page of each kind alive; each callback is asked.
        auto* pwd = new CJ_ModifyPwdDlg(f.top, wxSize(600, 400));
        pwd->m_bInMainFrame = true;
        auto* statement = new CJ_JieSuanDlg(f.top, wxSize(900, 500));
        auto* records = new CJ_ChuRuJinDlg(f.top, wxSize(900, 500));
        // The statement and the records page send a query first, because an answer that comes
        // while no query is out is not listed, and a good package would look refused.
        Click(statement, 0);
        Click(records, 0);
        const int callbackBid = c.size < 0 ? c.bid : bid;
        auto call = [&] {
            switch (callbackBid) {
            case 2: CJ_ModifyPwdDlg::UserPasswordUpdateCallback(8115, buf.data()); break;
            case 3: CJ_ModifyPwdDlg::TradingAccountPasswordUpdateCallback(8115, buf.data()); break;
            case 32: CJ_JieSuanDlg::SettlementInfoCallback(8116, buf.data()); break;
            case 47: CJ_ChuRuJinDlg::TransferSerialCallback(8123, buf.data()); break;
            }
        };
        call();
        Drain();
        // Acceptance is judged by its effect: the password page returns, the statement appears, or
        // a row is listed. All three are looked at in every case, so a package that ended up on
        // the wrong page would show too.
        const bool seen = f.returns > 0 || statement->TextArea()->GetValue() == "STATEMENT" ||
                          records->List()->GetItemCount() > 0;
        EXPECT_EQ(c.accepted, seen);
        (void)size;
        // After the pages are destroyed, nothing is posted (AddressSanitizer watches the rest).
        pwd->Destroy();
        statement->Destroy();
        records->Destroy();
        Drain();
        // The first call may have counted a return, so the counter starts again. The same bytes
        // are then delivered with no page left, and even a package accepted before must have no
        // effect.
        f.returns = 0;
        call();
        Drain();
        EXPECT_EQ(0, f.returns);
    }
}

// ---------------------------------------------------------------------------------------------
// Settlement statement

TEST(SettlementPage, StatementShownAfterTheLastPackageJoinedBeforeDecodingAndSaved) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageFixture f;
    auto* page = new CJ_JieSuanDlg(f.top, wxSize(900, 500));
    page->DatePicker()->SetValue(wxDateTime(5, wxDateTime::Mar, 2024));
    // The lambda makes the click happen before the boxes are counted, both inside the one
    // expectation.
    EXPECT_EQ(0, [&] { Click(page, 3); return static_cast<int>(f.boxes.size()); }());  // save before a query: nothing
    Click(page, 0);
    ASSERT_EQ(1u, f.svr.settlementQueries.size());
    EXPECT_STREQ("20240305", f.svr.settlementQueries[0].TradingDay);
    EXPECT_EQ("20240305", page->DayText());
    // The button stays disabled from the query until the last package or an error answer, so no
    // second query can mix its packages into this statement.
    EXPECT_FALSE(page->QueryButton()->IsEnabled());
    EXPECT_TRUE(f.svr.IsSubscribed(BID_RspQrySettlementInfo, GID_SETTLEMENT));
    // "客户" split between two packages: its second byte opens the second package.
    const std::string text = PageFixture::Gbk("交易结算单\n客户:演示账户\n");
    // find gives the offset of the first byte of the pair, and one more lands between its two
    // bytes. The first line is five characters of two bytes and a line feed, 11 bytes, so the cut
    // is at 12. Decoding each package alone would spoil that character; the bytes have to be
    // joined first.
    const size_t cut = text.find(PageFixture::Gbk("客户")) + 1;
    auto first = SettlementPackage(text.substr(0, cut), false);
    auto second = SettlementPackage(text.substr(cut), true);
    CJ_JieSuanDlg::SettlementInfoCallback(8116, reinterpret_cast<char*>(&first));
    Drain();
    EXPECT_TRUE(page->TextArea()->IsEmpty());
    EXPECT_FALSE(page->QueryButton()->IsEnabled());
    CJ_JieSuanDlg::SettlementInfoCallback(8116, reinterpret_cast<char*>(&second));
    Drain();
    EXPECT_EQ(wxString::FromUTF8("交易结算单\n客户:演示账户\n"), page->TextArea()->GetValue());
    EXPECT_TRUE(page->QueryButton()->IsEnabled());
    EXPECT_FALSE(f.svr.IsSubscribed(BID_RspQrySettlementInfo, GID_SETTLEMENT));
    // Fixed pitch: an "i" as wide as an "M".
    wxClientDC dc(page->TextArea());
    dc.SetFont(page->TextArea()->GetFont());
    EXPECT_EQ(dc.GetTextExtent("iiii").x, dc.GetTextExtent("MMMM").x);
    wxtest::Settle(f.top);
    wxtest::SaveScreenshot(page, "SettlementPage_Statement");

    // Save as: the default name, CR LF line ends, readable by the user only.
    wxString offered;
    const std::string path = f.dir.Path("saved.txt");
    // The hook takes the place of the file dialog: it receives the proposed name and returns the
    // path to write. It holds references to locals of this test, so it must be removed before the
    // test ends.
    CJ_JieSuanDlg::SetSavePathHook([&](const wxString& name) {
        offered = name;
        return wxString::FromUTF8(path.c_str());
    });
    Click(page, 3);
    EXPECT_EQ(PageFixture::Text("SETTLEMENT") + "_20240305.txt", offered);
    // The file holds GBK bytes, not the Unicode text of the control, and each line feed has become
    // a CR LF pair.
    EXPECT_EQ(PageFixture::Gbk("交易结算单\r\n客户:演示账户\r\n"), f.dir.Read("saved.txt"));
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // A path that cannot be opened: nothing written, the error shown.
    f.boxes.clear();
    // The directory "none" does not exist, so opening the file fails.
    CJ_JieSuanDlg::SetSavePathHook([&](const wxString&) { return wxString::FromUTF8((f.dir.Path("none/x.txt")).c_str()); });
    Click(page, 3);
    EXPECT_EQ(1u, f.boxes.size());
    EXPECT_FALSE(wxFileExists(f.dir.Path("none/x.txt")));
    CJ_JieSuanDlg::SetSavePathHook(nullptr);

    // A day without a statement: the front's no-record text, the button enabled again.
    Click(page, 0);
    // The message of an answer without a record goes into the text area in place of the earlier
    // statement.
    auto none = SettlementPackage("", true, kNoRecordErrorID, PageFixture::Gbk("查询无记录"));
    CJ_JieSuanDlg::SettlementInfoCallback(8116, reinterpret_cast<char*>(&none));
    Drain();
    EXPECT_EQ(wxString::FromUTF8("查询无记录"), page->TextArea()->GetValue());
    EXPECT_TRUE(page->QueryButton()->IsEnabled());
    // The monitoring centre: without its site in "ctpauth.ini" (as shipped) a box says so and
    // nothing is asked; with one the service is asked.
    for (const bool site : {false, true}) {
        SCOPED_TRACE(site);
        f.dir.Write("ctpauth.ini", site ? "CfmmcHost=cfmmc.test\n" : "CfmmcHost=\n");
        ::chmod(f.dir.Path("ctpauth.ini").c_str(), 0600);
        f.boxes.clear();
        Click(page, 4);
        // The counter is not reset between the rounds, so the round without a site has to come
        // first: it must still read 0 there and 1 after the second.
        EXPECT_EQ(site ? 1 : 0, f.svr.cfmmcQueries);
        ASSERT_EQ(site ? 0u : 1u, f.boxes.size());
        if (!site) { EXPECT_EQ(PageFixture::Text("EXCHANGE_CENTER_SETTLEMENT"), f.boxes[0].first); }
    }
    // The resize follows the page.
    page->SetSize(1000, 700);
    wxtest::Settle(f.top);
    // The text area keeps a fixed margin: 1000 by 700 leaves 900 by 550, which is 100 less in
    // width and 150 less in height.
    EXPECT_EQ(wxSize(900, 550), page->TextArea()->GetSize());
    page->Destroy();
}

TEST(SettlementFile, EveryLineEndsInCrLf) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"a\nb\n", "a\r\nb\r\n"}, {"a\r\nb\n", "a\r\nb\r\n"}, {"a\r\nb\r\n", "a\r\nb\r\n"}, {"\n", "\r\n"}, {"", ""}, {"x", "x"}};
    // A line feed that already has its CR is left alone, so mixed input gets no doubled CR. Text
    // without a final line feed stays as it is: "x" gains no line end.
    for (const Case& c : cases) EXPECT_EQ(c.out, StatementFileBytes(c.in)) << c.in;
}

// ---------------------------------------------------------------------------------------------
// Transfer records

TEST(TransferRecordBook, RowsTotalsAndBanks) {
    // The book needs no window, only the language table. The two files must be in the program
    // directory before Load, as the expected texts are looked up through the same table.
    cfgtest::ProgramDirFixture dir;
    dir.Write("syscfg.xml", cfgtest::ReadFile("syscfg.xml"));
    dir.Write("language.csv", cfgtest::ReadFile("language.csv"));
    CfgMgr::GetInstance()->Load();
    auto text = [](const char* key) { return CfgMgr::GetInstance()->GetText(key); };
    TransferRecordBook book(text);
    const std::string ok = text("CHURUJIN_TRADE_SUCCESS");
    auto add = [&](int serial, const char* code, double amount, const char* bank, const std::string& result) {
        return book.Add(SerialPackage(serial, code, amount, bank, result, false).Record);
    };
    // 202001 and 102001 count as money in, 202002 and 102002 as money out, and the other amount
    // reads 0.00. An unknown code is still listed, but with both amounts blank. A bank id that is
    // not in the table or is not a number gives the text for other banks.
    struct Case {
        const char* code;
        double amount;
        const char* bank;
        const char* in;
        const char* out;
        const char* bankKey;
    } cases[] = {
        {"202001", 12345.67, "1", "12345.67", "0.00", "ICBC"},
        {"102001", 1000000, "5", "1000000.00", "0.00", "BC"},
        {"202002", 0.1, "12", "0.00", "0.10", "CMBC"},
        {"102002", 2.5, "99", "0.00", "2.50", "OTHER_BANK"},
        {"202001", 1, "abc", "1.00", "0.00", "OTHER_BANK"},
        {"999999", 7, "1", "", "", "ICBC"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(add(++serial, c.code, c.amount, c.bank, ok));
        const TransferSerialRow& row = book.Rows().back();
        EXPECT_EQ(c.in, row.amountIn);
        EXPECT_EQ(c.out, row.amountOut);
        EXPECT_EQ(text(c.bankKey), row.bank);
        EXPECT_EQ(text("RMB"), row.currency);
        EXPECT_EQ(text("CASH"), row.fundsType);
        EXPECT_EQ("20250612  10:11:12", row.date);
        EXPECT_EQ(std::to_string(serial), row.serial);
    }
    // Not the success text: not listed.
    EXPECT_FALSE(add(99, "202001", 5, "1", PageFixture::Gbk("银行账户余额不足")));
    // 12345.67 + 1000000 + 1 = 1012346.67. The 7 under the unknown code, the two amounts out and
    // the refused 5 must not be in it.
    EXPECT_EQ(cases[0].amount + cases[1].amount + 1, book.TotalIn());
    // Totals exact to the cent over many rows.
    book.Clear();
    // A cent has no exact binary form, so a plain sum of doubles could drift over a thousand rows.
    // Expected are 1000 x 0.01 = 10.00 in and 333 x 12345.67 = 4111108.11 out.
    for (int i = 0; i < 1000; ++i) add(i, "202001", 0.01, "1", ok);
    for (int i = 0; i < 333; ++i) add(2000 + i, "202002", 12345.67, "1", ok);
    const auto listing = book.Listing("");
    // 1000 rows in, 333 rows out and one total line for each direction make 1335, so the totals
    // are at 1333 and 1334.
    ASSERT_EQ(1335u, listing.size());
    EXPECT_EQ("10.00", listing[1333].amountIn);
    EXPECT_EQ(text("SUM_TEXT"), listing[1333].date);
    EXPECT_EQ("4111108.11", listing[1334].amountOut);
    // The filter lists one direction with its own total line only.
    const auto outOnly = book.Listing(text("OUTPORT_FUNDS"));
    ASSERT_EQ(334u, outOnly.size());
    EXPECT_EQ(text("OUTPORT_FUNDS"), outOnly.back().direction);
    EXPECT_EQ("4111108.11", outOnly.back().amountOut);
    const auto inOnly = book.Listing(text("IMPORT_FUNDS"));
    ASSERT_EQ(1001u, inOnly.size());
    EXPECT_EQ("10.00", inOnly.back().amountIn);
    // Nothing listed: no total line.
    book.Clear();
    add(1, "202002", 3, "1", ok);
    EXPECT_TRUE(book.Listing(text("IMPORT_FUNDS")).empty());
    // One row and one total line: the direction without rows gets no total, even when nothing is
    // filtered.
    EXPECT_EQ(2u, book.Listing("").size());
}

TEST(TransferRecordsPage, OwnQueryOnlyNoDoublingErrorsReported) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    PageFixture f;
    auto* page = new CJ_ChuRuJinDlg(f.top, wxSize(900, 500));
    // The page is subscribed from its construction on, so answers to queries of other windows
    // reach it too, and it has to tell them from its own.
    EXPECT_TRUE(f.svr.IsSubscribed(BID_RspQryTransferSerial, GID_TRANSFER_RECORDS));
    // Every heading shows whole, with rows and without.
    auto headingsWhole = [&] {
        for (int c = 0; c < page->List()->GetColumnCount(); ++c) {
            wxExtListItem col;
            col.m_mask = wxLIST_MASK_TEXT;
            page->List()->GetColumn(c, col);
            // The 8 pixels are room beside the text. The check runs on the empty list and again
            // with rows, since filling the list must not narrow a column below its heading.
            EXPECT_GE(page->List()->GetColumnWidth(c), page->List()->GetTextExtent(col.m_text).x + 8) << col.m_text;
        }
    };
    headingsWhole();
    const std::string ok = PageFixture::Gbk("交易成功");
    auto answer = [&](Package_RspQryTransferSerial p) {
        CJ_ChuRuJinDlg::TransferSerialCallback(8123, reinterpret_cast<char*>(&p));
        Drain();
    };
    // Answers of another window's query (none of ours outstanding): nothing listed.
    answer(SerialPackage(1, "202001", 100, "1", ok, true));
    EXPECT_EQ(0, page->List()->GetItemCount());
    // Our query: rows after the last answer, with the totals.
    Click(page, 0);
    EXPECT_EQ(1, f.svr.serialQueries);
    answer(SerialPackage(1, "202001", 100, "1", ok, false));
    EXPECT_EQ(0, page->List()->GetItemCount());
    answer(SerialPackage(2, "202002", 50, "4", ok, true));
    auto rows = ListRows(page->List());
    // Two records and two totals: row 0 is the 100.00 in, row 1 the 50.00 out, row 2 the total in
    // and row 3 the total out. Column 2 is the direction, 3 the amount out, 4 the amount in and 7
    // the bank.
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ(PageFixture::Text("IMPORT_FUNDS"), rows[0][2]);
    EXPECT_EQ("100.00", rows[0][4]);
    EXPECT_EQ("50.00", rows[1][3]);
    EXPECT_EQ(wxString::FromUTF8("建设银行"), rows[1][7]);
    EXPECT_EQ("100.00", rows[2][4]);
    EXPECT_EQ("50.00", rows[3][3]);
    wxtest::Settle(f.top);
    wxtest::SaveScreenshot(page, "TransferRecordsPage_Rows");
    headingsWhole();
    // A late answer after the last one, then a second query: never doubled.
    answer(SerialPackage(3, "202001", 7, "1", ok, true));
    EXPECT_EQ(4, page->List()->GetItemCount());
    Click(page, 0);
    // The press itself empties the list, before any answer, so the rows of the new query cannot be
    // added to the old ones.
    EXPECT_EQ(0, page->List()->GetItemCount());
    answer(SerialPackage(1, "202001", 100, "1", ok, false));
    answer(SerialPackage(2, "202002", 50, "4", ok, true));
    EXPECT_EQ(4, page->List()->GetItemCount());
    EXPECT_EQ("50.00", ListRows(page->List())[3][3]);
    // A second press within 5 seconds while a query is out: emptied, not sent again.
    Click(page, 0);
    // The count is taken after the first press, so the comparison measures the second press alone.
    const int sent = f.svr.serialQueries;
    Click(page, 0);
    EXPECT_EQ(sent, f.svr.serialQueries);
    // Errors: a positive id is reported, so is the no-record answer; nothing listed.
    struct Case {
        int errorId;
        const char* caption;
    } cases[] = {{14, "FAILED_TO_QUERY"}, {-1, "FAILED_TO_QUERY"}, {kNoRecordErrorID, "QUERY_TRANSFER_FUNDS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorId);
        f.boxes.clear();
        // In the first round a query is still out from the presses above, so this press may send
        // nothing; the answer is accepted either way because a query is outstanding.
        Click(page, 0);
        auto p = SerialPackage(0, "", 0, "", "", true, c.errorId);
        Put(p.RspInfo.ErrorMsg, PageFixture::Gbk("查询无记录"));
        answer(p);
        ASSERT_EQ(1u, f.boxes.size());
        EXPECT_EQ(PageFixture::Text(c.caption), f.boxes[0].first);
        // The box shows the front's message behind one space. A negative id is reported like a
        // positive one; only the no-record answer has the caption of the query instead of the
        // failure caption.
        EXPECT_EQ(wxString::FromUTF8(" 查询无记录"), f.boxes[0].second);
        EXPECT_EQ(0, page->List()->GetItemCount());
        // An error ends the query as a last answer does, which lets the next round's press start a
        // new one.
        EXPECT_FALSE(page->IsQueryOutstanding());
    }
    page->Destroy();
    Drain();
    EXPECT_FALSE(f.svr.IsSubscribed(BID_RspQryTransferSerial, GID_TRANSFER_RECORDS));
}
