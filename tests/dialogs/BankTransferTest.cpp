// The bank transfer core and panel in process against a service double: input checks, the
// requests sent, the answers turned into rows, boxes and pop-up entries, the quota, the layout
// and the hand-over of the data-center packages.
#include <cfloat>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "terminal/dialogs/BankFutureTransferDlg.h"
#include "terminal/dialogs/BankTransferPanel.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/accountpages/PageTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// Fills the whole field with zeros, then copies at most N - 1 bytes, so the text always ends in a
// zero byte. Longer text is cut: "12345" in a char[4] becomes "123". The cut counts bytes, so it
// can split a two-byte GBK character.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Hands the click straight to the window's handler, without going through the button itself.
// ProcessEvent is synchronous, so the handler has finished when this returns; events it posted
// still need Drain.
void Click(wxWindow* w, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    w->GetEventHandler()->ProcessEvent(click);
}

// Gives null when no child has the id or the child is no text control. The callers use the result
// unchecked, so a wrong id ends in a crash rather than a failed expectation.
wxTextCtrl* TextById(wxWindow* w, int id) { return dynamic_cast<wxTextCtrl*>(w->FindWindow(id)); }

// Keeps pop-up messages in memory so that the tests can count and read them. An entry holds the
// title first and the detail second, the reverse of AddMessage's parameters; shown reflects the
// latest call alone.
class RecordingPopup : public ITradeInfoPopup {
public:
    void AddMessage(const wxString& detail, const wxString& title, bool show) override {
        entries.push_back({title, detail});
        shown = show;
    }
    wxWindow* Window() override { return nullptr; }
    std::vector<std::pair<wxString, wxString>> entries;
    bool shown = false;
};

// Builds a transfer notice as the service would deliver it. Any bid other than
// BID_RtnFromBankToFutureByFuture yields a futures-to-bank package, so pass one of the two. msg is
// copied as raw bytes and must already be GBK if it holds Chinese text.
Package_RtnTransferByFuture Notice(int bid, int serial, const char* code, double amount, int errorId = 0,
                                   const std::string& msg = "") {
    Package_RtnTransferByFuture p;
    if (bid == BID_RtnFromBankToFutureByFuture)
        InitRtnFromBankToFutureByFuturePackage(&p);
    else
        InitRtnFromFutureToBankByFuturePackage(&p);
    p.Record.FutureSerial = serial;
    Put(p.Record.TradeCode, code);
    Put(p.Record.BankAccount, "6222020200112233445");
    Put(p.Record.BankID, "1");
    Put(p.Record.CurrencyID, "CNY");
    Put(p.Record.TradeTime, "10:11:12");
    p.Record.TradeAmount = amount;
    p.Record.ErrorID = errorId;
    // The success text is filled in just for errorId 0 with no message. An error code with an
    // empty msg leaves the message empty.
    Put(p.Record.ErrorMsg, msg.empty() && errorId == 0 ? PageFixture::Gbk("交易成功") : msg);
    return p;
}

// Adds to the page fixture one registered bank, a withdraw quota, a recording pop-up and a counter
// of funds queries. Windows under test must be created after it, because they choose the single
// bank while being constructed.
struct BankFixture : PageFixture {
    BankFixture() {
        svr.AddBank("1", Gbk("工商银行"), "6222020200112233445", "CNY");
        svr.quota = 12345.6;
        // Parent of the popup double: the trade-information pop-up of the main window.
        // The real pop-up's maker comes back afterwards: other tests register it only once.
        previousMaker = AuxDialogs().TradeInfoDlg;
        // The maker captures this and returns a member's address, so it must not stay registered
        // once the fixture is gone.
        AuxDialogs().TradeInfoDlg = [this](wxWindow*) { return &popup; };
        CreateTradeInfoDlg(top);
        // Counts the requests for fresh funds that reach the top window; no query is carried out
        // here.
        top->Bind(wxEVT_REQUERY_TRADING_ACCOUNT, [this](wxCommandEvent&) { ++fundsQueries; });
    }
    ~BankFixture() {
        // Runs before the members are destroyed, so the popup double still exists while the pop-up
        // is being taken down.
        DestroyTradeInfoDlg();
        AuxDialogs().TradeInfoDlg = previousMaker;
    }
    std::function<ITradeInfoPopup*(wxWindow*)> previousMaker;
    RecordingPopup popup;
    int fundsQueries = 0;
};

} // namespace

TEST(BankCore, AmountsAndMaskedAccounts) {
    struct Amount {
        const char* text;
        double value;
    } amounts[] = {{"abc", 0},     {"0", 0},         {"-5", -5},     {"0x10", 0},  {"inf", 0},
                   {"nan", 0},     {"  100", 100},   {"100.5", 100.5}, {"100abc", 100}, {"1e6", 1},
                   {"", 0},        {".5", 0.5},      {"1.2.3", 1.2}};
    // The leading decimal number counts and reading stops at the first character that does not
    // fit: "100abc" gives 100, "1e6" gives 1 because the exponent is not read, "0x10" gives 0.
    // Text without a leading number gives 0, and so do "inf" and "nan". The sign is kept, so
    // refusing -5 is left to the caller.
    for (const Amount& a : amounts) EXPECT_DOUBLE_EQ(a.value, ReadTransferAmount(a.text)) << a.text;
    struct Mask {
        const char* in;
        const char* out;
    } masks[] = {{"123456789", "123456789"}, {"1234567890", "12345*7890"},
                 {"6222020200112233445", "62220**********3445"}, {"", ""}};
    // The first five and last four characters stay and stars fill the middle, so the length is
    // unchanged: 19 digits become 5 + 10 stars + 4. Nine characters or fewer leave nothing to hide
    // and come back as they are.
    for (const Mask& m : masks) EXPECT_EQ(m.out, CBankCore::MaskBankAccount(m.in)) << m.in;
}

TEST(BankTransferPanel, OneBankChosenInputChecksAndTheRequestSent) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    BankFixture f;
    auto* panel = new CBankTransferDlg(f.top, wxSize(927, 500));
    // The only bank is chosen at once; the quota waits for a click on its row.
    EXPECT_EQ("1", TextById(panel, 1008)->GetValue());
    EXPECT_EQ(wxString::FromUTF8("工商银行"), TextById(panel, 1005)->GetValue());
    EXPECT_EQ("62220**********3445", panel->BankList()->GetItemText(0, 2));
    EXPECT_EQ("CNY", panel->CurrencyCombo()->GetValue());
    EXPECT_TRUE(panel->QuotaText()->IsEmpty());
    for (int bid : {44, 45, 46, 47, 49, 50, 51}) EXPECT_TRUE(f.svr.IsSubscribed(bid, GID_BANK_TRANSFER)) << bid;
    // The selection event is built by hand and passed to the handler directly, with row 0 as the
    // clicked bank.
    wxExtListEvent pick(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, 1024);
    pick.m_itemIndex = 0;
    panel->OnBankListSelected(pick);
    EXPECT_EQ("12345.6", panel->QuotaText()->GetValue());

    struct Case {
        const char* name;
        // Index in the type box: 0 asks for the bank balance, 1 moves money from bank to futures,
        // 2 from futures to bank. -1 clears the selection.
        int type;
        const char* fundPwd;
        const char* amount;
        const char* box;  // null: sent
    } cases[] = {
        {"no operation", -1, "qm666666", "100", "BankTransfer_NoType"},
        {"blank fund password", 1, "   ", "100", "BankTransfer_MSG1"},
        {"letters", 1, "qm666666", "abc", "BT_ERROR_AMOUNT"},
        {"zero", 1, "qm666666", "0", "BT_ERROR_AMOUNT"},
        {"negative", 2, "qm666666", "-5", "BT_ERROR_AMOUNT"},
        {"hex", 1, "qm666666", "0x10", "BT_ERROR_AMOUNT"},
        {"infinity", 1, "qm666666", "inf", "BT_ERROR_AMOUNT"},
        {"bank to futures", 1, "qm666666", "  100", nullptr},
        {"exponent reads its digits", 1, "qm666666", "1e6", nullptr},
        {"a decimal amount", 1, "qm666666", "100.5", nullptr},
        {"futures to bank", 2, "qm666666", "50abc", nullptr},
        {"balance", 0, "qm666666", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.clear();
        // The service double keeps its requests across the cases, so the number sent is the growth
        // of the three lists together. Counting all three also catches a request that went out by
        // the wrong route.
        const size_t before = f.svr.toFutures.size() + f.svr.toBank.size() + f.svr.balanceQueries.size();
        if (c.type < 0)
            panel->TypeCombo()->SetSelection(wxNOT_FOUND);
        else
            panel->TypeCombo()->SetSelection(c.type);
        TextById(panel, 1016)->SetValue(c.fundPwd);
        // A bank password of two blanks must neither stop the request nor be trimmed; the check of
        // BankPassWord further down relies on it.
        TextById(panel, 1021)->SetValue("  ");
        TextById(panel, 1018)->SetValue(c.amount);
        Click(panel, 1022);
        const size_t sent = f.svr.toFutures.size() + f.svr.toBank.size() + f.svr.balanceQueries.size() - before;
        if (c.box) {
            // An assertion, not an expectation, since the next line reads the first box.
            ASSERT_EQ(1u, f.boxes.size());
            EXPECT_EQ(PageFixture::Text(c.box), f.boxes[0].second);
            EXPECT_EQ(0u, sent);
        } else {
            EXPECT_TRUE(f.boxes.empty());
            EXPECT_EQ(1u, sent);
        }
    }
    // What went out: trade code, bank from the register, passwords (the bank's as typed), amount.
    ASSERT_EQ(1u, f.svr.toBank.size());
    // In table order these are "  100", "1e6" and "100.5"; the refused cases left nothing behind.
    ASSERT_EQ(3u, f.svr.toFutures.size());
    EXPECT_STREQ("202001", f.svr.toFutures[0].TradeCode);
    EXPECT_DOUBLE_EQ(100, f.svr.toFutures[0].TradeAmount);
    EXPECT_DOUBLE_EQ(1, f.svr.toFutures[1].TradeAmount);
    EXPECT_DOUBLE_EQ(100.5, f.svr.toFutures[2].TradeAmount);
    const CThostFtdcReqTransferField& out = f.svr.toBank[0];
    EXPECT_STREQ("202002", out.TradeCode);
    EXPECT_STREQ("1", out.BankID);
    EXPECT_STREQ("0000", out.BankBranchID);
    EXPECT_STREQ("9999", out.BrokerID);
    EXPECT_STREQ("880001", out.AccountID);
    EXPECT_STREQ("qm666666", out.Password);
    EXPECT_STREQ("  ", out.BankPassWord);
    EXPECT_STREQ("CNY", out.CurrencyID);
    // Read from "50abc".
    EXPECT_DOUBLE_EQ(50, out.TradeAmount);
    EXPECT_STREQ("204002", f.svr.balanceQueries.at(0).TradeCode);
    panel->Destroy();
    Drain();
    // Destroying the panel must withdraw what its constructor subscribed, or the service would go
    // on calling for a window that is gone.
    for (int bid : {44, 45, 46, 47, 49, 50, 51}) EXPECT_FALSE(f.svr.IsSubscribed(bid, GID_BANK_TRANSFER)) << bid;
}

TEST(BankTransferPanel, NoticesRowsPopupFundsQueryAndTheQuotaASecondLater) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    BankFixture f;
    auto* panel = new CBankTransferDlg(f.top, wxSize(927, 500));
    // Calls the static callback as the service would. The package reaches the panel through the
    // event queue, so Drain has to run before any row, box or entry is checked.
    auto deliver = [&](const void* package) {
        CBankTransferDlg::rspOnTransferCallBackFunc(GID_BANK_TRANSFER, static_cast<char*>(const_cast<void*>(package)));
        Drain();
    };
    auto in = Notice(BID_RtnFromBankToFutureByFuture, 11, "202001", 100);
    deliver(&in);
    wxExtListCtrl* list = panel->DetailList();
    ASSERT_EQ(1, list->GetItemCount());
    EXPECT_EQ("11", list->GetItemText(0, 0));
    EXPECT_EQ("62220**********3445", list->GetItemText(0, 1));
    EXPECT_EQ(PageFixture::Text("IMPORT_FUNDS"), list->GetItemText(0, 2));
    EXPECT_EQ("100.00", list->GetItemText(0, 3));
    EXPECT_EQ(wxString::FromUTF8("交易成功"), list->GetItemText(0, 5));
    // The package carries just the bank id "1"; the name comes from the bank register.
    EXPECT_EQ(wxString::FromUTF8("工商银行"), list->GetItemText(0, 7));
    EXPECT_EQ("1", list->GetItemText(0, 8));
    // A successful notice asks for the funds once and adds one pop-up entry.
    EXPECT_EQ(1, f.fundsQueries);
    ASSERT_EQ(1u, f.popup.entries.size());
    EXPECT_EQ(PageFixture::Text("BankTransfer_MSG7"), f.popup.entries[0].first);
    EXPECT_TRUE(f.popup.shown);
    // The one-second timer re-reads the quota.
    ASSERT_TRUE(panel->Timer()->IsRunning());
    f.svr.quota = 12445.6;
    // The timer event is made by hand, which spares the test the wait of a second. The quota was
    // raised by 100 beforehand, so a text left from an earlier read would not match.
    wxTimerEvent tick(*panel->Timer());
    panel->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ("12445.6", panel->QuotaText()->GetValue());
    // Money out stands above; a refused notice adds no row but its pop-up entry, text unchanged.
    auto out = Notice(BID_RtnFromFutureToBankByFuture, 12, "202002", 50);
    deliver(&out);
    // Error 31 marks the notice as refused. Its amount of 9e9 must not reach the list.
    auto refused = Notice(BID_RtnFromFutureToBankByFuture, 13, "202002", 9e9, 31, "%d%s refused");
    deliver(&refused);
    ASSERT_EQ(2, list->GetItemCount());
    // New rows go in at index 0, which puts serial 12 above serial 11.
    EXPECT_EQ("12", list->GetItemText(0, 0));
    EXPECT_EQ(PageFixture::Text("OUTPORT_FUNDS"), list->GetItemText(0, 2));
    ASSERT_EQ(3u, f.popup.entries.size());
    // The message holds format specifiers on purpose: it must be shown as plain text and never
    // used as a format string.
    EXPECT_EQ("%d%s refused", f.popup.entries[2].second);
    // One query each for serials 11 and 12; the refused 13 moved no money and asks for nothing.
    EXPECT_EQ(2, f.fundsQueries);
    // A serial answer for a listed serial adds nothing; after the detail query it lists it again.
    Package_RspQryTransferSerial serial;
    InitRspQryTransferSerialPackage(&serial);
    serial.Record.FutureSerial = 11;
    Put(serial.Record.TradeCode, "202001");
    serial.Record.TradeAmount = 100;
    deliver(&serial);
    EXPECT_EQ(2, list->GetItemCount());
    // The detail query empties the list and forgets the serials listed so far. Without the second
    // step the answer for serial 11 would still count as a duplicate and the list would stay
    // empty.
    Click(panel, 1025);
    EXPECT_EQ(1, f.svr.serialQueries);
    EXPECT_EQ(0, list->GetItemCount());
    deliver(&serial);
    EXPECT_EQ(1, list->GetItemCount());
    // A front refusal of the request: the box with the front's text, no row.
    Package_RspTransferByFuture rsp;
    InitRspFromBankToFutureByFuturePackage(&rsp);
    // In an answer to a request the error stands in RspInfo, whereas notices carry it in Record.
    // The caption of a box is the pair's first part, its text the second.
    rsp.RspInfo.ErrorID = 2001;
    Put(rsp.RspInfo.ErrorMsg, PageFixture::Gbk("CTP:资金密码错误"));
    f.boxes.clear();
    deliver(&rsp);
    ASSERT_EQ(1u, f.boxes.size());
    EXPECT_EQ(PageFixture::Text("BankTransfer_MSG2"), f.boxes[0].first);
    EXPECT_EQ(wxString::FromUTF8("CTP:资金密码错误"), f.boxes[0].second);
    // The balance notice: a row with the fetchable amount and the pop-up with the account unmasked.
    Package_RtnQueryBankAccountMoneyByFuture balance;
    InitRtnQueryBankAccountMoneyByFuturePackage(&balance);
    balance.Record.FutureSerial = 14;
    Put(balance.Record.TradeCode, "204002");
    Put(balance.Record.BankAccount, "6222020200112233445");
    Put(balance.Record.CurrencyID, "CNY");
    // The two balances differ so that a row showing the usable amount instead of the fetchable one
    // would fail.
    balance.Record.BankUseAmount = 1;
    balance.Record.BankFetchAmount = 499900;
    deliver(&balance);
    // The list groups thousands, while the pop-up text further down prints the same amount as
    // 499900.00.
    EXPECT_EQ("499,900.00", list->GetItemText(0, 3));
    EXPECT_EQ(PageFixture::Text("BTN_QP_BUTTONQUERY"), list->GetItemText(0, 2));
    EXPECT_EQ(PageFixture::Text("BankTransfer_BankRsp1Title"), f.popup.entries.back().first);
    EXPECT_NE(wxNOT_FOUND, f.popup.entries.back().second.Find("6222020200112233445"));
    EXPECT_NE(wxNOT_FOUND, f.popup.entries.back().second.Find("499900.00"));
    wxtest::Settle(f.top);
    wxtest::SaveScreenshot(panel, "BankTransferPanel_Rows");
    panel->Destroy();
    Drain();
}

TEST(BankTransferPanel, QuotaTextsLayoutAndHandOver) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    struct Quota {
        int result;
        double value;
        const char* text;
    } quotas[] = {{0, 12345.60, "12345.6"}, {0, 0, "0"}, {-1, DBL_MAX, "-"}, {0, DBL_MAX, "-"}, {0, 100, "100"}};
    // Trailing zeros are dropped, so 12345.60 reads "12345.6" and 100 reads "100". DBL_MAX means
    // no value and gives "-" even when the result code is 0.
    for (const Quota& q : quotas) EXPECT_EQ(q.text, WithdrawQuotaText(q.result, q.value)) << q.value;

    BankFixture f;
    auto* panel = new CBankTransferDlg(f.top, wxSize(927, 500));
    // The expected box width is the panel width less 30, held between 570 and 897: 800 gives 770,
    // 1000 would give 970 and stops at 897, 500 would give 470 and is raised to 570. The bank list
    // is 437 narrower than the box, as in 770 - 437 = 333.
    struct Size {
        int width;
        int box, bankList, detail;
    } sizes[] = {{1000, 897, 460, 897}, {500, 570, 133, 570}, {800, 770, 333, 770}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.width);
        panel->SetSize(s.width, 600);
        wxtest::Settle(f.top);
        EXPECT_EQ(s.box, panel->FindWindow(1003)->GetSize().x);
        EXPECT_EQ(s.bankList, panel->BankList()->GetSize().x);
        EXPECT_EQ(s.detail, panel->DetailList()->GetSize().x);
        // The detail list takes the height that is left, whatever the width.
        EXPECT_EQ(panel->GetClientSize().y - 225, panel->DetailList()->GetSize().y);
    }
    // Each business id at its exact size accepted (a row or a box), one byte off dropped.
    struct Case {
        int bid;
        // Added to the size stated in the package header; the record itself stays intact.
        int delta;
        bool accepted;
    } cases[] = {{49, 0, true}, {49, 1, false}, {49, -1, false}, {50, 0, true}, {50, 1, false},
                 {47, 0, true}, {47, -1, false}, {51, 0, true}, {51, 1, false}, {48, 0, false}};
    for (const Case& c : cases) {
        // Puts id and delta in one number for the failure message: id 49 with delta -1 shows as
        // 489.
        SCOPED_TRACE(c.bid * 10 + c.delta);
        // Also makes the repeated serial 21 count as new in the next case.
        Click(panel, 1025);  // empties the list
        // Larger than the packages placed in it, so a stated size one byte too big still lies
        // within the buffer.
        std::vector<char> buf(2048, 0);
        if (c.bid == 47) {
            InitRspQryTransferSerialPackage(reinterpret_cast<Package_RspQryTransferSerial*>(buf.data()));
        } else if (c.bid == 51) {
            InitRtnQueryBankAccountMoneyByFuturePackage(reinterpret_cast<Package_RtnQueryBankAccountMoneyByFuture*>(buf.data()));
        } else {
            auto n = Notice(c.bid == 48 ? 49 : c.bid, 21, "202001", 1);
            std::memcpy(buf.data(), &n, sizeof n);
            // Id 48 gets a well-formed package of id 49 with the id rewritten, so it is dropped
            // for its id and not for its size.
            if (c.bid == 48) reinterpret_cast<BusinessHead*>(buf.data())->BID = 48;
        }
        reinterpret_cast<BusinessHead*>(buf.data())->Size += c.delta;
        CBankTransferDlg::rspOnTransferCallBackFunc(GID_BANK_TRANSFER, buf.data());
        Drain();
        EXPECT_EQ(c.accepted ? 1 : 0, panel->DetailList()->GetItemCount());
    }
    panel->Destroy();
    Drain();
    // After the panel is gone nothing is posted.
    auto n = Notice(BID_RtnFromBankToFutureByFuture, 30, "202001", 1);
    const int before = f.fundsQueries;
    CBankTransferDlg::rspOnTransferCallBackFunc(GID_BANK_TRANSFER, reinterpret_cast<char*>(&n));
    Drain();
    EXPECT_EQ(before, f.fundsQueries);
}

TEST(BankFutureTransferDlg, BanksCurrenciesWidthsAndClose) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    BankFixture f;
    {
        // The inner block ends with this dialog deleted, before a second bank is registered for
        // the next one.
        auto* dlg = new CBankFutureTransferDlg(f.top);
        // One bank: chosen at once, its currency then USD.
        EXPECT_EQ(wxString::FromUTF8("工商银行"), dlg->BankCombo()->GetValue());
        ASSERT_EQ(2u, dlg->CurrencyCombo()->GetCount());
        EXPECT_EQ("CNY", dlg->CurrencyCombo()->GetString(0));
        EXPECT_EQ("USD", dlg->CurrencyCombo()->GetString(1));
        EXPECT_EQ("CNY", dlg->CurrencyCombo()->GetValue());
        EXPECT_EQ(wxSize(320, 310), dlg->GetSize());
        Click(dlg, 1014);
        // Button 1014 widens the dialog to show the details and sends the serial query with it;
        // 1018 brings the narrow width back.
        EXPECT_EQ(wxSize(800, 310), dlg->GetSize());
        EXPECT_EQ(1, f.svr.serialQueries);
        Click(dlg, 1018);
        EXPECT_EQ(wxSize(320, 310), dlg->GetSize());
        // Bank to futures from the dialog's fields.
        TextById(dlg, 1005)->SetValue("qm666666");
        TextById(dlg, 1020)->SetValue("123456");
        TextById(dlg, 1008)->SetValue("100");
        Click(dlg, 1013);
        ASSERT_EQ(1u, f.svr.toFutures.size());
        EXPECT_STREQ("202001", f.svr.toFutures[0].TradeCode);
        EXPECT_STREQ("CNY", f.svr.toFutures[0].CurrencyID);
        // A notice puts its row at the top with the dialog's type text.
        auto in = Notice(BID_RtnFromBankToFutureByFuture, 11, "202001", 100);
        CBankFutureTransferDlg::rspOnTransferCallBackFunc(GID_BANK_TRANSFER, reinterpret_cast<char*>(&in));
        Drain();
        ASSERT_EQ(1, dlg->DetailList()->GetItemCount());
        EXPECT_EQ(PageFixture::Text("BankTransfer_MSG7"), dlg->DetailList()->GetItemText(0, 2));
        EXPECT_EQ("100.00", dlg->DetailList()->GetItemText(0, 3));
        // The bank's message stands in column 6 here, one further right than in the panel's list.
        EXPECT_EQ(wxString::FromUTF8("交易成功"), dlg->DetailList()->GetItemText(0, 6));
        // Cancel (the toolkit's id) hides the dialog; it lives on.
        dlg->Show();
        Click(dlg, 5101);
        EXPECT_FALSE(dlg->IsShown());
        EXPECT_EQ(dlg, CBankFutureTransferDlg::Instance());
        wxtest::Settle(f.top);
        // The destructor clears the instance pointer, so Instance can be tested for null
        // afterwards.
        delete dlg;
        EXPECT_EQ(nullptr, CBankFutureTransferDlg::Instance());
    }
    // Two banks: none chosen, the currency box holds "RMB" alone; no bank stops at the box.
    f.svr.AddBank("4", PageFixture::Gbk("建设银行"), "6217000010055667788", "CNY");
    // With two banks the user has to choose, so the bank box starts empty.
    auto* dlg = new CBankFutureTransferDlg(f.top);
    EXPECT_TRUE(dlg->BankCombo()->GetValue().empty());
    ASSERT_EQ(1u, dlg->CurrencyCombo()->GetCount());
    EXPECT_EQ("RMB", dlg->CurrencyCombo()->GetValue());
    f.boxes.clear();
    // No bank is chosen at this point, so the click must end at the message box.
    Click(dlg, 1010);
    ASSERT_EQ(1u, f.boxes.size());
    EXPECT_EQ(PageFixture::Text("BT_ERROR_SELECTBANK"), f.boxes[0].second);
    dlg->SetSize(800, 310);
    dlg->Show();
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "BankFutureTransferDlg_Wide");
    delete dlg;
}

TEST(BankFutureTransferDlg, TheWindowMadeLastReceivesAndEitherGoingEndsBoth) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    BankFixture f;
    // Goes through the service's subscription table instead of calling a window's callback,
    // because the test is about which window is registered. When nobody is, the lookup finds no
    // entry and the notice is dropped.
    auto deliver = [&](int serial) {
        auto n = Notice(BID_RtnFromBankToFutureByFuture, serial, "202001", 1);
        // The service calls whatever is registered under 8117 for 49.
        auto it = f.svr.subscribed.find({BID_RtnFromBankToFutureByFuture, GID_BANK_TRANSFER});
        if (it != f.svr.subscribed.end()) it->second(GID_BANK_TRANSFER, reinterpret_cast<char*>(&n));
        Drain();
    };
    auto* panel = new CBankTransferDlg(f.top, wxSize(927, 500));
    auto* dlg = new CBankFutureTransferDlg(f.top);
    deliver(1);
    // Both windows subscribe under the same ids, so the dialog made later replaces the panel's
    // callback.
    EXPECT_EQ(0, panel->DetailList()->GetItemCount());
    EXPECT_EQ(1, dlg->DetailList()->GetItemCount());
    delete dlg;
    deliver(2);
    // Deleting the dialog removed the shared entry without handing it back, so the panel receives
    // nothing although it is still open.
    EXPECT_EQ(0, panel->DetailList()->GetItemCount());
    auto* again = new CBankFutureTransferDlg(f.top);
    deliver(3);
    // A newly made window subscribes again and gets the notices from then on.
    EXPECT_EQ(1, again->DetailList()->GetItemCount());
    delete again;
    panel->Destroy();
    Drain();
}

TEST(BankCore, RefusalsOfTheFrontAndTheBank) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    BankFixture f;
    auto* dlg = new CBankFutureTransferDlg(f.top);
    // Refusals take two routes. An answer to the request itself opens a message box; a notice or
    // balance result from the bank adds a pop-up entry. In each row one of boxCaption and
    // popupTitle is therefore null.
    struct Case {
        const char* name;
        int bid;
        int errorId;
        const char* msgUtf8;
        const char* boxCaption;    // null: no box
        const char* popupTitle;    // null: no pop-up entry
    } cases[] = {
        {"wrong fund password", BID_RspFromBankToFutureByFuture, 2001, "CTP:资金密码错误", "BankTransfer_MSG2", nullptr},
        {"wrong bank password", BID_RspFromBankToFutureByFuture, 1035, "CTP:银期转账：银行密码错误", "BankTransfer_MSG2", nullptr},
        {"above the quota", BID_RspFromFutureToBankByFuture, 31, "CTP:资金不足", "BankTransfer_MSG2", nullptr},
        {"bank short of money", BID_RtnFromBankToFutureByFuture, 1036, "CTP:银期转账：银行账户余额不足", nullptr,
         "BankTransfer_MSG7"},
        {"quota at the bank's notice", BID_RtnFromFutureToBankByFuture, 31, "CTP:资金不足", nullptr, "BankTransfer_MSG5"},
        {"balance refused", BID_RtnQueryBankAccountMoneyByFuture, 1035, "CTP:银期转账：银行密码错误", nullptr,
         "BankTransfer_MSG10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.clear();
        f.popup.entries.clear();
        // One zeroed buffer serves the different package types; the init function for the id fills
        // in the header.
        std::vector<char> buf(2048, 0);
        const std::string msg = PageFixture::Gbk(c.msgUtf8);
        if (c.bid == BID_RspFromBankToFutureByFuture || c.bid == BID_RspFromFutureToBankByFuture) {
            auto* p = reinterpret_cast<Package_RspTransferByFuture*>(buf.data());
            c.bid == BID_RspFromBankToFutureByFuture ? InitRspFromBankToFutureByFuturePackage(p)
                                                     : InitRspFromFutureToBankByFuturePackage(p);
            p->RspInfo.ErrorID = c.errorId;
            Put(p->RspInfo.ErrorMsg, msg);
        } else if (c.bid == BID_RtnQueryBankAccountMoneyByFuture) {
            auto* p = reinterpret_cast<Package_RtnQueryBankAccountMoneyByFuture*>(buf.data());
            InitRtnQueryBankAccountMoneyByFuturePackage(p);
            p->Record.ErrorID = c.errorId;
            Put(p->Record.ErrorMsg, msg);
        } else {
            // The trade code follows the direction, 202001 into the futures account and 202002 out
            // of it, so the package is consistent and the error alone causes the refusal.
            auto n = Notice(c.bid, 40, c.bid == BID_RtnFromBankToFutureByFuture ? "202001" : "202002", 700000, c.errorId, msg);
            std::memcpy(buf.data(), &n, sizeof n);
        }
        CBankFutureTransferDlg::rspOnTransferCallBackFunc(GID_BANK_TRANSFER, buf.data());
        Drain();
        // Refused transfers and balance queries leave no row, and as no money moved the funds are
        // not asked for again.
        EXPECT_EQ(0, dlg->DetailList()->GetItemCount());
        EXPECT_EQ(0, f.fundsQueries);
        // Checks that the other route stayed silent too: an expected null demands a count of zero.
        // Being an assertion, it also guards the read of the first box.
        ASSERT_EQ(c.boxCaption ? 1u : 0u, f.boxes.size());
        if (c.boxCaption) {
            EXPECT_EQ(PageFixture::Text(c.boxCaption), f.boxes[0].first);
            EXPECT_EQ(wxString::FromUTF8(c.msgUtf8), f.boxes[0].second);
        }
        ASSERT_EQ(c.popupTitle ? 1u : 0u, f.popup.entries.size());
        if (c.popupTitle) {
            EXPECT_EQ(PageFixture::Text(c.popupTitle), f.popup.entries[0].first);
            // The message went in as GBK bytes and must come back as the same characters, with the
            // bank's prefix kept.
            EXPECT_EQ(wxString::FromUTF8(c.msgUtf8), f.popup.entries[0].second);
        }
    }
    delete dlg;
}
