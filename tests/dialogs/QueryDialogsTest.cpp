// The Query menu's dialogs over a service double that fills records: cell texts, position
// rows, reports and exchange rates; and the main window's commands 140 to 147.
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "terminal/app/MainFrame.h"
#include "terminal/dialogs/AuxDialogsRegistry.h"
#include "terminal/dialogs/QueryDialogs.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/widgets/WxTestSupport.h"

namespace {

// Clears the whole field, then copies at most N bytes. Text of N or more characters fills the
// field and leaves no NUL, so readers of the records have to stop at the field's size. N comes
// from the array type, so a plain pointer does not compile here.
template <size_t N>
void Put(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(N, std::strlen(text)));
}

// Stands in for the service: a test fills these members before it opens a dialog, and the
// overrides hand them out. The dialogs read their tables while being constructed, so later changes
// to a table do not reach an open one.
class QueryService : public CServiceProxy {
public:
    QueryService() : CServiceProxy("880001", 0, 1, 0) {}
    std::vector<QueryTraderRecord> traders;
    std::vector<QueryExchangeRecord> exchanges;
    std::vector<QueryContractRecord> contracts;
    std::vector<QueryCommodityRecord> commodities;
    // Separate from the size of commodities, so a test can deliver filled rows together with a
    // result of 0.
    int commodityResult = 1;
    std::vector<std::string> accounts = {"880001"};
    std::set<std::string> refused;  // "account/contract" pairs answered false
    // The values are borrowed pointers, so a string behind them must outlive the dialogs that are
    // opened. A null value is passed on as a null text.
    std::map<std::string, const char*> reports;
    int reportResult = 0;
    std::map<std::string, double> rates;
    // Log of calls in order: "+BID/GID" for a subscription, "-BID/GID" for its end.
    std::vector<std::string> subscriptions;

    int GetTraders(std::vector<QueryTraderRecord>& out) override { out = traders; return (int)out.size(); }
    int GetExchanges(std::vector<QueryExchangeRecord>& out) override { out = exchanges; return (int)out.size(); }
    int GetContracts(std::vector<QueryContractRecord>& out) override { out = contracts; return (int)out.size(); }
    int GetCommodities(std::vector<QueryCommodityRecord>& out) override { out = commodities; return commodityResult; }
    int GetAccountList(std::vector<std::string>& out) override { out = accounts; return 1; }
    bool GetQueryPositionByAccount(std::string account, QueryPositionValues& v) override {
        // A bare account name in refused stops only this account-wide query. With "A2" refused,
        // the key "A2/c1" of the next method is still answered.
        if (refused.count(account)) return false;
        Put(v.Amount, "12.500");
        v.Count1 = 3;
        v.Count2 = -2;
        return true;
    }
    bool GetQueryPositionRecord(QueryContractRecord c, std::string account, QueryPositionValues& v) override {
        if (refused.count(account + "/" + c.Text1)) return false;
        Put(v.Amount, "7");
        v.Count1 = 1;
        return true;
    }
    // Answers for each account and contract and ignores refused, so the third page gets a row for
    // each pair.
    bool GetQueryPositionRecord2(QueryContractRecord, std::string, QueryPositionValues&) override { return true; }
    int Reserved207(QueryReportMap& out) override {
        for (const auto& r : reports) {
            char* text = nullptr;
            if (r.second) {
                // Each text is a fresh new[] copy because the receiver takes it over and releases
                // it. Handing out r.second itself would give away memory that the test owns.
                text = new char[std::strlen(r.second) + 1];
                std::strcpy(text, r.second);
            }
            out[r.first] = text;
        }
        // The map is filled before the result is looked at, so a negative result still arrives
        // with texts that need releasing.
        return reportResult;
    }
    // The count check keeps operator[] from inserting a rate of 0 for an unknown currency, which
    // answers 1.0 instead.
    double Reserved208(const std::string& currency) override { return rates.count(currency) ? rates[currency] : 1.0; }
    // The callback is not kept; the rates test calls the dialog's static callback itself.
    int SubscribeBusinessData(int BID, int GID, GuiCallBackFunc, bool) override {
        subscriptions.push_back("+" + std::to_string(BID) + "/" + std::to_string(GID));
        return 0;
    }
    int UnSubscribeBusinessData(int BID, int GID) override {
        subscriptions.push_back("-" + std::to_string(BID) + "/" + std::to_string(GID));
        return 0;
    }
};

std::string S(const wxString& s) { return s.utf8_string(); }

} // namespace

TEST(QueryDialogs, CellTexts) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    QueryService svr;
    // The expected text is the code in hex, then its character in brackets. 65 is 0x41, hence
    // "41(A)". 200 in a signed char is -56, which widens to 32 bits as ffffffc8; that code and 0
    // show a blank instead of a character.
    struct Code {
        char code;
        const char* text;
    } codes[] = {{65, "41(A)"}, {32, "20( )"}, {0, "0( )"}, {static_cast<char>(200), "ffffffc8( )"}};
    for (const Code& c : codes) {
        QueryExchangeRecord r{};
        Put(r.ExchangeID, "SHFE");
        r.Code = c.code;
        svr.exchanges.push_back(r);
    }
    svr.exchanges[0].Int3 = 255;
    // The five flags before this one stay 0, so column 12 must show "F" without ending at those
    // zeros.
    svr.exchanges[0].Flags[5] = 'F';
    svr.exchanges[0].Char2 = 0;
    auto* ex = new CQueryExchangeDlg(nullptr, &svr);
    EXPECT_EQ(4, ex->List()->GetItemCount());
    EXPECT_EQ(14, ex->List()->GetColumnCount());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(codes[i].text, S(ex->GetCellText(i, 6))) << i;
    EXPECT_EQ("ff", S(ex->GetCellText(0, 13)));
    EXPECT_EQ("F", S(ex->GetCellText(0, 12)));
    EXPECT_EQ("", S(ex->GetCellText(0, 2)));  // a character of 0
    EXPECT_EQ("SHFE", S(ex->GetCellText(3, 0)));
    // Rows run from 0 to 3, so -1 and 4 lie just outside on both sides; column 14 below is one
    // past the last. Both must give empty text instead of reading beyond the table.
    for (long row : {-1L, 4L}) EXPECT_EQ("", S(ex->GetCellText(row, 0))) << row;
    EXPECT_EQ("", S(ex->GetCellText(0, 14)));
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(ex->List()->GetColumn(0, heading));
    EXPECT_EQ(S(LangText("QUERYEXCHANGEDLG_COL1")), S(heading.GetText()));
    ex->Destroy();

    // Texts that fill their fields without a NUL stop at the field; bytes show 0 to 255,
    // signed numbers -128 to 127.
    QueryContractRecord contract;
    std::memset(&contract, 'x', sizeof contract);
    contract.Number = -128;
    contract.Int1 = 12;
    contract.Char1 = '1';
    EXPECT_EQ(std::string(11, 'x'), S(CQueryContractDlg::CellText(contract, 0)));
    EXPECT_EQ(std::string(51, 'x'), S(CQueryContractDlg::CellText(contract, 1)));
    EXPECT_EQ("-128", S(CQueryContractDlg::CellText(contract, 8)));
    EXPECT_EQ("12", S(CQueryContractDlg::CellText(contract, 5)));
    EXPECT_EQ("1", S(CQueryContractDlg::CellText(contract, 11)));
    EXPECT_EQ(std::string(31, 'x'), S(CQueryContractDlg::CellText(contract, 15)));
    QueryOrderTypeRecord order{};
    order.Byte1 = 200;
    order.Byte3 = 255;
    Put(order.Text3, "GFD");
    order.Int2 = -5;
    EXPECT_EQ("200", S(CQueryOrderTypeDlg::CellText(order, 3)));
    EXPECT_EQ("0", S(CQueryOrderTypeDlg::CellText(order, 4)));
    EXPECT_EQ("255", S(CQueryOrderTypeDlg::CellText(order, 5)));
    EXPECT_EQ("GFD", S(CQueryOrderTypeDlg::CellText(order, 10)));
    EXPECT_EQ("-5", S(CQueryOrderTypeDlg::CellText(order, 12)));
    QueryTraderRecord trader{};
    Put(trader.TraderID, "T01");
    trader.Type = 'A';
    trader.Value = 7;
    EXPECT_EQ("T01|A|7", S(CQueryTraderDlg::CellText(trader, 0) + "|" + CQueryTraderDlg::CellText(trader, 1) + "|" +
                           CQueryTraderDlg::CellText(trader, 2)));
    QueryCommodityRecord commodity{};
    Put(commodity.CurrencyID, "CNY");
    commodity.Int2 = 3;
    EXPECT_EQ("CNY", S(CQueryCommodityDlg::CellText(commodity, 2)));
    EXPECT_EQ("3", S(CQueryCommodityDlg::CellText(commodity, 7)));
    EXPECT_EQ("", S(CQueryCommodityDlg::CellText(commodity, 8)));

    // An empty table: headings only.
    auto* traders = new CQueryTraderDlg(nullptr, &svr);
    EXPECT_EQ(0, traders->List()->GetItemCount());
    EXPECT_EQ(3, traders->List()->GetColumnCount());
    EXPECT_EQ("", S(traders->GetCellText(0, 0)));
    traders->Destroy();
    // Destroy only queues a dialog for deletion. This call carries it out while svr, which the
    // dialogs were given by pointer, still exists.
    wxTheApp->ProcessPendingEvents();
}

TEST(QueryDialogs, PositionPages) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    // The text is read as a number, rounded to two decimals and stripped of trailing zeros: "
    // 3.456" gives 3.46 and "12.500" gives 12.5. Text without a number counts as 0, and -0.004
    // rounds to zero but keeps its sign.
    struct Amount {
        const char* text;
        const char* shown;
    } amounts[] = {{"12.500", "12.5"}, {"7", "7"}, {"abc", "0"}, {"", "0"}, {"-0.004", "-0"}, {"  3.456", "3.46"}};
    for (const Amount& a : amounts) {
        char field[21];
        Put(field, a.text);
        EXPECT_EQ(a.shown, CQueryPositionChild::AmountText(field)) << a.text;
    }
    // 21 nines leave no room for a NUL and are more digits than a double holds. The nearest double
    // is 10^21, so the result is a 1 followed by 21 zeros.
    char full[21];
    std::memset(full, '9', sizeof full);
    EXPECT_EQ("1000000000000000000000", CQueryPositionChild::AmountText(full));  // read within its 21 bytes

    QueryService svr;
    svr.accounts = {"A1", "A2"};
    for (const char* id : {"c1", "c2", "c3"}) {
        QueryContractRecord c{};
        Put(c.Text1, id);
        Put(c.Text3, "SHFE");
        svr.contracts.push_back(c);
    }
    // "A2" costs the first page one of its two rows. "A1/c2" costs the second page one of its 2 x
    // 3 = 6 rows, leaving 5, while the third page keeps 6.
    svr.refused = {"A2", "A1/c2"};
    auto* dlg = new CQueryPositionDlg(nullptr, &svr);
    ASSERT_EQ(3u, dlg->Notebook()->GetPageCount());
    EXPECT_EQ(S(LangText("QUERYPOSITION_TAB1")), S(dlg->Notebook()->GetPageText(0)));
    // Captures dlg by reference, so after dlg is reassigned below the same lambda reads the pages
    // of the second dialog.
    auto page = [&](int i) { return static_cast<CQueryPositionChild*>(dlg->Notebook()->GetPage(i))->List(); };
    // Kind 1: rows only for the accounts answered.
    ASSERT_EQ(1, page(0)->GetItemCount());
    EXPECT_EQ(4, page(0)->GetColumnCount());
    EXPECT_EQ("A1|12.5|3|-2", S(page(0)->GetItemText(0, 0) + "|" + page(0)->GetItemText(0, 1) + "|" +
                                page(0)->GetItemText(0, 2) + "|" + page(0)->GetItemText(0, 3)));
    // Kind 2: account by account, contract by contract, numbered without gaps.
    ASSERT_EQ(5, page(1)->GetItemCount());
    EXPECT_EQ(7, page(1)->GetColumnCount());
    const char* order[][2] = {{"A1", "c1"}, {"A1", "c3"}, {"A2", "c1"}, {"A2", "c2"}, {"A2", "c3"}};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(order[r][1], S(page(1)->GetItemText(r, 1))) << r;
        EXPECT_EQ(order[r][0], S(page(1)->GetItemText(r, 3))) << r;
    }
    EXPECT_EQ("SHFE", S(page(1)->GetItemText(0, 0)));
    EXPECT_EQ("7", S(page(1)->GetItemText(0, 4)));
    EXPECT_EQ(6, page(2)->GetItemCount());
    dlg->Show();
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "QueryPositionDlg");
    dlg->Destroy();
    // An empty account list: headings only.
    svr.accounts.clear();
    dlg = new CQueryPositionDlg(nullptr, &svr);
    EXPECT_EQ(0, page(0)->GetItemCount());
    EXPECT_EQ(0, page(1)->GetItemCount());
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(QueryDialogs, Reports) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    QueryService svr;
    const std::string big(2 * 1024 * 1024, 'r');
    svr.reports = {{"A", "text A"}, {"AB", "text AB"}, {"C", "text C"}, {"B", nullptr}, {"M", big.c_str()}};
    auto* dlg = new CQueryReportDlg(nullptr, &svr);
    ASSERT_EQ(5u, dlg->Names()->GetCount());
    // The names come in the reverse of the map's order, so "M" is first. Its text is already
    // displayed when the dialog opens, and the 2 MiB must arrive uncut.
    const char* names[] = {"M", "C", "B", "AB", "A"};
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(names[i], S(dlg->Names()->GetString(i)));
    EXPECT_EQ(big.size(), dlg->Text()->GetValue().length());
    // SetSelection sends no event by itself, so the handler is reached by sending the combo box
    // event separately.
    auto choose = [&](int i) {
        dlg->Names()->SetSelection(i);
        wxCommandEvent ev(wxEVT_COMBOBOX, CQueryReportDlg::ID_NAMES);
        dlg->ProcessWindowEvent(ev);
    };
    choose(1);
    EXPECT_EQ("text C", S(dlg->Text()->GetValue()));
    // Choosing the same name twice must not use up its text.
    choose(1);
    EXPECT_EQ("text C", S(dlg->Text()->GetValue()));
    // Index 2 is "B" with its null text, which must clear "text C" from the control.
    choose(2);
    EXPECT_EQ("", S(dlg->Text()->GetValue()));
    const int before = dlg->Text()->GetSize().x;
    dlg->SetSize(dlg->GetSize().x + 100, dlg->GetSize().y);
    // The resize may take effect only after events have run, hence the wait. The text control
    // takes the whole 100 pixels of extra width.
    wxtest::WaitFor([&] { return dlg->Text()->GetSize().x == before + 100; }, 1000);
    EXPECT_EQ(before + 100, dlg->Text()->GetSize().x);
    dlg->Destroy();
    // A negative result shows nothing; what the service put in is still released.
    svr.reportResult = -1;
    dlg = new CQueryReportDlg(nullptr, &svr);
    EXPECT_EQ(0u, dlg->Names()->GetCount());
    EXPECT_EQ("", S(dlg->Text()->GetValue()));
    dlg->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(QueryDialogs, ExchangeRates) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    QueryService svr;
    // USD appears twice but gets a single row, and the rows are sorted by currency: CNY, HKD, USD.
    for (const char* c : {"USD", "CNY", "USD", "HKD"}) {
        QueryCommodityRecord r{};
        Put(r.CurrencyID, c);
        svr.commodities.push_back(r);
    }
    svr.rates = {{"USD", 6.83}, {"CNY", 1.0}, {"HKD", 0.5}};
    auto* dlg = new CQueryExchangeRateDlg(nullptr, &svr);
    ASSERT_EQ(3, dlg->List()->GetItemCount());
    const char* rows[][2] = {{"CNY", "1"}, {"HKD", "0.5"}, {"USD", "6.83"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i][0], S(dlg->List()->GetItemText(i, 0)));
        EXPECT_EQ(rows[i][1], S(dlg->List()->GetItemText(i, 1)));
    }
    EXPECT_EQ("+69/8130", svr.subscriptions.back());
    // Builds a message of three 32-bit integers (12 bytes) with the currency behind them. 12 + 128
    // = 140 is the size that is accepted. The callback runs on another thread, and p is gone once
    // deliver returns, so what the window needs later must have been copied by then.
    auto deliver = [](int32_t size, const char* currency, bool fill) {
        std::vector<char> p(200, 0);
        const int32_t head[3] = {69, 0, size};
        std::memcpy(p.data(), head, sizeof head);
        if (fill) std::memset(p.data() + 12, 'U', 128);  // 128 bytes without a NUL
        else std::strcpy(p.data() + 12, currency);
        std::thread([&] { CQueryExchangeRateDlg::ExchangeRateCallBack(8130, p.data()); }).join();
    };
    // The rates change before the messages to be ignored are sent; a wrongly accepted one for USD
    // would turn 6.83 into 7.1.
    svr.rates["USD"] = 7.1;
    svr.rates["HKD"] = 0.9;
    deliver(139, "USD", false);
    deliver(141, "USD", false);
    // EUR has no row, and the message must not add one.
    deliver(140, "EUR", false);
    deliver(140, "", true);
    // The condition is never true, so this just runs the events for 100 ms and gives a wrongly
    // posted update time to show.
    wxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ("6.83", S(dlg->List()->GetItemText(2, 1)));
    deliver(140, "USD", false);
    wxtest::WaitFor([&] { return dlg->List()->GetItemText(2, 1) == "7.1"; });
    EXPECT_EQ("7.1", S(dlg->List()->GetItemText(2, 1)));
    // The service already answers 0.9 for HKD, but only the currency named in the message is
    // refreshed.
    EXPECT_EQ("0.5", S(dlg->List()->GetItemText(1, 1)));
    EXPECT_EQ(3, dlg->List()->GetItemCount());
    dlg->Show();
    wxtest::Settle(dlg);
    wxtest::SaveScreenshot(dlg, "QueryExchangeRateDlg");
    deliver(140, "HKD", false);  // queued, then the dialog goes
    // Deleted directly, since Destroy would keep the dialog alive until the pending events run.
    // The queued update must then find no dialog to touch.
    delete dlg;
    deliver(140, "HKD", false);  // after it went: freed, not posted
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ("-69/8130", svr.subscriptions.back());
    // Commodities filled but a result of 0: no rows.
    svr.commodityResult = 0;
    dlg = new CQueryExchangeRateDlg(nullptr, &svr);
    EXPECT_EQ(0, dlg->List()->GetItemCount());
    delete dlg;
}

// Commands 140 to 147 posted to the main window each open their dialog (headings, no rows
// with this service) and close cleanly.
TEST(QueryDialogs, MainWindowCommands) {
    ASSERT_TRUE(wxtest::HaveDisplay());
    dlgtest::ShippedConfig cfg;
    RegisterAuxDialogs();
    MainFrame* frame = new MainFrame;
    ASSERT_TRUE(frame->Initialize(wxSize(600, 400), "frame"));
    frame->Show();
    const char* titles[] = {"QUERY_TRADER", "QUERY_EXCHANGE", "QUERY_CONTRACT", "QUERY_COMMODITY",
                            "QUERY_ORDER_TYPE", "QUERY_POSITION", "ID_QUERY_REPORT", "ID_QUERY_EXCHANGE_RATE"};
    for (int command = 140; command <= 147; ++command) {
        SCOPED_TRACE(command);
        std::string seen;
        // ProcessWindowEvent does not return while the command's modal dialog is open, so nothing
        // after it could close that dialog. The timer still fires inside the modal loop, notes the
        // title and ends the dialog.
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w))
                    if (d->IsModal() && seen.empty()) {
                        // Set before the calls below, so that a further tick arriving during them
                        // finds seen filled and leaves the dialog alone.
                        seen = S(d->GetTitle());
                        wxtest::Settle(d);
                        wxtest::SaveScreenshot(d, "QueryCommand" + std::to_string(command));
                        d->EndModal(wxID_CANCEL);
                    }
        });
        poll.Start(100);
        wxCommandEvent ev(wxEVT_MENU, command);
        frame->ProcessWindowEvent(ev);
        poll.Stop();
        // titles must stay in command order, as command - 140 is its index: 145 picks entry 5,
        // "QUERY_POSITION". If no dialog opened, seen is empty and the comparison fails.
        EXPECT_EQ(S(LangText(titles[command - 140])), seen);
    }
    delete frame;
    wxTheApp->ProcessPendingEvents();
}
