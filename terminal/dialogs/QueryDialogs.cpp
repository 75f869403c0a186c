/*
 * Shows data of the trading service in modal dialogs that RunQueryDialog opens by command number.
 * The five plain tables share one template: its constructor fetches the records once, and a
 * virtual list then asks for the text of single cells, which the derived class supplies. The
 * position and report dialogs also read their data while being built. The exchange-rate dialog
 * alone stays subscribed: an update goes from the static callback through g_rateDialog and a
 * posted event to the handler, which rewrites the matching row.
 */
#include "terminal/dialogs/QueryDialogs.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <set>

#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/PackageEvent.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/ValueToString.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListCtrl.h"

// Carries a copied rate package from the service callback to OnExchangeRate.
wxDEFINE_EVENT(wxEVT_EXCHANGE_RATE, wxCommandEvent);

namespace {

constexpr long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER;

// A service passed in takes precedence over the current one. The result can still be null, so
// callers test it before use.
IPlatformSingleSvr* ServiceOr(IPlatformSingleSvr* svr) { return svr ? svr : CurrentSvr(); }

// The text of a field up to its NUL, never past the field.
template <size_t N>
wxString FieldText(const char (&field)[N]) {
    return qm::GbkToWx(field, strnlen(field, N));
}

// A NUL gives an empty cell, not a string holding a NUL character.
wxString OneChar(char c) { return c ? wxString(qm::GbkToWx(std::string(1, c))) : wxString(); }
wxString Int(int32_t v) { return wxString::Format("%d", v); }

// Cuts like FieldText but keeps the raw bytes, for use as a key or in service calls. The explicit
// length also lets it read from a plain pointer, as OnExchangeRate does.
std::string StdText(const char* field, size_t n) { return std::string(field, strnlen(field, n)); }

// Inserts the columns of a report list: 100 pixels, the first left, the others right.
template <class List>
void InsertColumns(List* list, const std::vector<wxString>& headings) {
    for (size_t i = 0; i < headings.size(); ++i)
        list->InsertColumn(static_cast<long>(i), headings[i], i == 0 ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT, 100);
}

} // namespace

// D is the derived dialog itself and supplies a static CellText, so the cell text is resolved at
// compile time without a virtual call. The fetch parameter is a pointer to the service method that
// fills a vector of R.
template <class R, class D>
CQueryTableDlg<R, D>::CQueryTableDlg(wxWindow* parent, const char* titleKey, const char* columnPrefix, int columns,
                                     int (IPlatformSingleSvr::*fetch)(std::vector<R>&), IPlatformSingleSvr* svr)
    : wxDialog(parent, wxID_ANY, LangText(titleKey), wxDefaultPosition, wxSize(800, 280), kDialogStyle, "dialog"),
      m_columns(columns) {
    LogDialogCreation("QueryDialogs.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    m_list = new VirtualList<CQueryTableDlg>(this, 0, wxDefaultPosition, GetClientSize(),
                                             wxLC_REPORT | wxLC_VIRTUAL | wxLC_VRULES);
    std::vector<wxString> headings;
    // Language keys count from 1 while CellText counts from 0: with the prefix QUERYTRADERDLG_COL,
    // the heading ..._COL1 stands over case 0.
    for (int n = 1; n <= columns; ++n) headings.push_back(LangText((std::string(columnPrefix) + std::to_string(n)).c_str()));
    InsertColumns(m_list, headings);
    // The returned number isn't looked at; whatever arrived in m_records is shown. Without a
    // service the vector stays empty and the list has headings only.
    if (IPlatformSingleSvr* s = ServiceOr(svr)) (s->*fetch)(m_records);
    // Has to follow the fetch: a virtual list holds no text and knows only this count. Anything
    // that changes m_records later must set the count again.
    m_list->SetItemCount(static_cast<long>(m_records.size()));
}

template <class R, class D>
wxString CQueryTableDlg<R, D>::GetCellText(long row, long column) const {
    // The row test comes before m_records is indexed, so a request outside the table gives an
    // empty text.
    if (row < 0 || row >= static_cast<long>(m_records.size()) || column < 0 || column >= m_columns) return wxString();
    return D::CellText(m_records[row], column);
}

CQueryTraderDlg::CQueryTraderDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : CQueryTableDlg(parent, "QUERY_TRADER", "QUERYTRADERDLG_COL", kColumns, &IPlatformSingleSvr::GetTraders, svr) {}

wxString CQueryTraderDlg::CellText(const QueryTraderRecord& r, long column) {
    switch (column) {
    case 0: return FieldText(r.TraderID);
    case 1: return OneChar(r.Type);
    case 2: return Int(r.Value);
    default: return wxString();
    }
}

CQueryExchangeDlg::CQueryExchangeDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : CQueryTableDlg(parent, "QUERY_EXCHANGE", "QUERYEXCHANGEDLG_COL", kColumns, &IPlatformSingleSvr::GetExchanges,
                     svr) {}

wxString CQueryExchangeDlg::CellText(const QueryExchangeRecord& r, long column) {
    switch (column) {
    case 0: return FieldText(r.ExchangeID);
    case 1: return OneChar(r.Char1);
    case 2: return OneChar(r.Char2);
    case 3: return Int(r.Int1);
    case 4: return OneChar(r.Char3);
    case 5: return Int(r.Int2);
    case 6: {
        // The signed char makes the result the same on platforms where plain char is unsigned.
        // Byte 0x41 shows as "41(A)" and 0x0a as "a( )", while 0x80 becomes -128 and shows as
        // "ffffff80( )". Values up to 32, negative ones included, get a blank between the
        // brackets.
        const int v = static_cast<signed char>(r.Code);
        return wxString::Format("%x(%c)", static_cast<unsigned>(v), v > 32 ? static_cast<char>(v) : ' ');
    }
    // Columns 7 to 12 map to Flags[0] to Flags[5].
    case 7: case 8: case 9: case 10: case 11: case 12: return OneChar(r.Flags[column - 7]);
    case 13: return wxString::Format("%x", static_cast<unsigned>(r.Int3));
    default: return wxString();
    }
}

CQueryContractDlg::CQueryContractDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : CQueryTableDlg(parent, "QUERY_CONTRACT", "QUERYCONTRACTDLG_COL", kColumns, &IPlatformSingleSvr::GetContracts,
                     svr) {}

wxString CQueryContractDlg::CellText(const QueryContractRecord& r, long column) {
    // The column order isn't the numbering of the fields: column 7 is Text6 and column 8 is
    // Number. The headings are tied to the column number, so moving a case also means moving its
    // heading text.
    switch (column) {
    case 0: return FieldText(r.Text1);
    case 1: return FieldText(r.Text2);
    case 2: return FieldText(r.Text3);
    case 3: return FieldText(r.Text4);
    case 4: return FieldText(r.Text5);
    case 5: return Int(r.Int1);
    case 6: return Int(r.Int2);
    case 7: return FieldText(r.Text6);
    case 8: return Int(r.Number);
    case 9: return Int(r.Int3);
    case 10: return FieldText(r.Text7);
    case 11: return OneChar(r.Char1);
    case 12: return FieldText(r.Text8);
    case 13: return FieldText(r.Text9);
    case 14: return FieldText(r.Text10);
    case 15: return FieldText(r.Text11);
    default: return wxString();
    }
}

CQueryCommodityDlg::CQueryCommodityDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : CQueryTableDlg(parent, "QUERY_COMMODITY", "QUERYCOMMODITYDLG_COL", kColumns,
                     &IPlatformSingleSvr::GetCommodities, svr) {}

wxString CQueryCommodityDlg::CellText(const QueryCommodityRecord& r, long column) {
    switch (column) {
    case 0: return FieldText(r.Text1);
    case 1: return FieldText(r.Text2);
    // The exchange-rate dialog collects its currencies from this same field.
    case 2: return FieldText(r.CurrencyID);
    case 3: return FieldText(r.Text4);
    case 4: return FieldText(r.Text5);
    case 5: return Int(r.Int1);
    case 6: return FieldText(r.Text6);
    case 7: return Int(r.Int2);
    default: return wxString();
    }
}

CQueryOrderTypeDlg::CQueryOrderTypeDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : CQueryTableDlg(parent, "QUERY_ORDER_TYPE", "QUERYORDERTYPEDLG_COL", kColumns,
                     &IPlatformSingleSvr::GetOrderTypes, svr) {}

wxString CQueryOrderTypeDlg::CellText(const QueryOrderTypeRecord& r, long column) {
    switch (column) {
    case 0: return FieldText(r.Text1);
    case 1: return FieldText(r.Text2);
    case 2: return Int(r.Int1);
    // The Byte fields go through Int and show as numbers, the Char fields as characters: a value
    // of 49 reads "49" here and "1" through OneChar.
    case 3: return Int(r.Byte1);
    case 4: return Int(r.Byte2);
    case 5: return Int(r.Byte3);
    case 6: return OneChar(r.Char1);
    case 7: return OneChar(r.Char2);
    case 8: return OneChar(r.Char3);
    case 9: return OneChar(r.Char4);
    case 10: return FieldText(r.Text3);
    case 11: return OneChar(r.Char5);
    case 12: return Int(r.Int2);
    case 13: return FieldText(r.Text4);
    case 14: return FieldText(r.Text5);
    default: return wxString();
    }
}

// The template's bodies are in this source file, so these instantiations provide the code that
// other files link against. A further table dialog needs its own line here.
template class CQueryTableDlg<QueryTraderRecord, CQueryTraderDlg>;
template class CQueryTableDlg<QueryExchangeRecord, CQueryExchangeDlg>;
template class CQueryTableDlg<QueryContractRecord, CQueryContractDlg>;
template class CQueryTableDlg<QueryCommodityRecord, CQueryCommodityDlg>;
template class CQueryTableDlg<QueryOrderTypeRecord, CQueryOrderTypeDlg>;

// Positions.

CQueryPositionChild::CQueryPositionChild(wxWindow* notebook, int kind, IPlatformSingleSvr* svr)
    : wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_kind(kind) {
    m_list = new wxExtListCtrl(this, wxID_ANY, wxDefaultPosition, GetClientSize(), wxLC_REPORT | wxLC_VRULES);
    std::vector<wxString> headings;
    // Kind 1 has one row per account and starts at heading 4: the account and three values. The
    // other kinds put three contract texts in front and use all seven. The cells built below must
    // match these counts, 1 + 3 and 4 + 3.
    for (int k = kind == 1 ? 4 : 1; k <= 7; ++k)
        headings.push_back(LangText(("QUERYPOSITION_COL" + std::to_string(k)).c_str()));
    InsertColumns(m_list, headings);
    Bind(wxEVT_SIZE, &CQueryPositionChild::OnSize, this);
    // The service is asked for again before each position query, not held. If the current service
    // goes away during the fill, the loops end and the rows added so far remain.
    auto service = [svr]() { return ServiceOr(svr); };
    if (!service()) return;
    std::vector<std::string> accounts;
    service()->GetAccountList(accounts);
    auto values = [](const QueryPositionValues& v) {
        return std::vector<std::string>{AmountText(v.Amount), std::to_string(v.Count1), std::to_string(v.Count2)};
    };
    if (kind == 1) {
        for (const std::string& account : accounts) {
            IPlatformSingleSvr* s = service();
            if (!s) return;
            QueryPositionValues v;
            // Zeroed before each query, so a field the service leaves alone reads as an empty
            // amount or a zero count.
            std::memset(&v, 0, sizeof v);
            // An account without a result gets no row, and the loop goes on with the next.
            if (!s->GetQueryPositionByAccount(account, v)) continue;
            std::vector<std::string> cells{account};
            for (const std::string& c : values(v)) cells.push_back(c);
            AddRow(cells);
        }
        return;
    }
    if (IPlatformSingleSvr* s = service()) s->GetContracts(m_contracts);
    // One query runs for each pair of account and contract, so 2 accounts and 300 contracts mean
    // 600 calls, all before the constructor returns.
    for (const std::string& account : accounts)
        for (const QueryContractRecord& contract : m_contracts) {
            IPlatformSingleSvr* s = service();
            if (!s) return;
            QueryPositionValues v;
            std::memset(&v, 0, sizeof v);
            // Kinds 2 and 3 differ only in the service method asked; rows and columns are built
            // alike.
            const bool ok = kind == 2 ? s->GetQueryPositionRecord(contract, account, v)
                                      : s->GetQueryPositionRecord2(contract, account, v);
            if (!ok) continue;
            std::vector<std::string> cells{StdText(contract.Text3, sizeof contract.Text3),
                                           StdText(contract.Text1, sizeof contract.Text1),
                                           StdText(contract.Text2, sizeof contract.Text2), account};
            for (const std::string& c : values(v)) cells.push_back(c);
            AddRow(cells);
        }
}

std::string CQueryPositionChild::AmountText(const char (&amount)[21]) {
    // The amount may fill all 21 bytes without a NUL, so the length is bounded before strtod needs
    // a terminated string.
    const std::string text(amount, strnlen(amount, sizeof amount));
    // Created once and kept for later calls. The "C" locale makes the point the decimal sign
    // whatever the program's locale is; where that uses a comma, plain strtod would read "12.50"
    // as 12. It remains the fallback if the locale can't be created. Text that isn't a number
    // gives 0.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const double value = c ? strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
    return ValueToString<double>(value, 2);
}

// Needs at least one cell, since cells[0] creates the row; the others are set on the row number
// that InsertItem returns.
void CQueryPositionChild::AddRow(const std::vector<std::string>& cells) {
    const long row = m_list->InsertItem(m_list->GetItemCount(), qm::GbkToWx(cells[0]));
    for (size_t c = 1; c < cells.size(); ++c) m_list->SetItem(row, static_cast<int>(c), qm::GbkToWx(cells[c]));
}

void CQueryPositionChild::OnSize(wxSizeEvent& event) {
    if (m_list) m_list->SetSize(GetClientSize());
    event.Skip();
}

CQueryPositionDlg::CQueryPositionDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : wxDialog(parent, wxID_ANY, LangText("QUERY_POSITION"), wxDefaultPosition, wxSize(800, 280), kDialogStyle,
               "dialog") {
    LogDialogCreation("QueryDialogs.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, GetClientSize(), wxNB_TOP, "notebook");
    // The number picks both the child's query and its tab text. All three pages run their queries
    // here, not when their tab is first opened.
    for (int kind = 1; kind <= 3; ++kind)
        m_notebook->AddPage(new CQueryPositionChild(m_notebook, kind, svr),
                            LangText(("QUERYPOSITION_TAB" + std::to_string(kind)).c_str()));
    Bind(wxEVT_SIZE, &CQueryPositionDlg::OnSize, this);
}

void CQueryPositionDlg::OnSize(wxSizeEvent& event) {
    if (m_notebook) m_notebook->SetSize(GetClientSize());
    event.Skip();
}

// Reports.

CQueryReportDlg::CQueryReportDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : wxDialog(parent, wxID_ANY, LangText("ID_QUERY_REPORT"), wxDefaultPosition, wxSize(1000, 600), kDialogStyle,
               "dialog") {
    LogDialogCreation("QueryDialogs.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    new wxStaticText(this, wxID_ANY, LangText("ID_REPORT_TYPE"), wxPoint(5, 10), wxSize(70, 20), 0, "staticText");
    m_names = new wxComboBox(this, ID_NAMES, wxEmptyString, wxPoint(80, 10), wxSize(120, 20), 0, nullptr, 0,
                             wxDefaultValidator, "comboBox");
    TakeNaturalHeight(m_names);
    const wxSize client = GetClientSize();
    // Leaves a margin of 5 at the left, right and bottom: in a client area of 990 by 560 the text
    // is 980 by 520 and ends at 985, 555. OnSize repeats the same sums, so the two must change
    // together.
    m_text = new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxPoint(5, 35), wxSize(client.x - 10, client.y - 40),
                            wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL, wxDefaultValidator, "text");
    m_text->SetFont(MakeMappedFont(9, "Fixedsys"));
    Bind(wxEVT_COMBOBOX, &CQueryReportDlg::OnSelect, this, ID_NAMES);
    Bind(wxEVT_SIZE, &CQueryReportDlg::OnSize, this);
    m_reports.clear();
    IPlatformSingleSvr* s = ServiceOr(svr);
    // On success the entries hold text buffers that now belong to the dialog. After a failure the
    // choice and the text stay empty, and the destructor still frees whatever entries there are.
    if (!s || s->Reserved207(m_reports) < 0) return;
    bool first = true;
    // Runs from back to front, so the last report heads the choice and is shown at once.
    for (auto it = m_reports.rbegin(); it != m_reports.rend(); ++it) {
        m_names->Append(qm::GbkToWx(it->first));
        if (first) {
            first = false;
            m_names->SetSelection(0);
            // SetSelection sends no selection event, so OnSelect doesn't run and the first text is
            // put in here.
            if (it->second) m_text->AppendText(qm::GbkToWx(it->second));
        }
    }
}

CQueryReportDlg::~CQueryReportDlg() {
    // The buffers are arrays, hence delete[]. A null text is harmless to it.
    for (auto& entry : m_reports) delete[] entry.second;
    m_reports.clear();
}

void CQueryReportDlg::OnSelect(wxCommandEvent&) {
    m_text->Clear();
    // The report is looked up by name because the choice lists the entries in reverse, so a
    // position there isn't a position in m_reports. An entry without text leaves the field blank.
    const std::string name = qm::WxToGbk(m_names->GetValue());
    if (name.empty() || m_reports.empty()) return;
    for (const auto& entry : m_reports)
        if (entry.first == name && entry.second) m_text->AppendText(qm::GbkToWx(entry.second));
}

void CQueryReportDlg::OnSize(wxSizeEvent& event) {
    const wxSize client = GetClientSize();
    if (m_text) m_text->SetSize(client.x - 10, client.y - 40);
    event.Skip();
}

// Exchange rates.

namespace {
// The service callback is static and receives no dialog, so it reaches the open one through this
// pointer. The constructor sets it and the destructor clears it.
LockedPointer<CQueryExchangeRateDlg> g_rateDialog;
}

// The service is settled once in m_svr, so the destructor unsubscribes from the one that was
// subscribed to, even if the current service has changed since.
CQueryExchangeRateDlg::CQueryExchangeRateDlg(wxWindow* parent, IPlatformSingleSvr* svr)
    : wxDialog(parent, wxID_ANY, LangText("ID_QUERY_EXCHANGE_RATE"), wxDefaultPosition, wxSize(600, 400),
               kDialogStyle, "dialog"),
      m_svr(ServiceOr(svr)) {
    LogDialogCreation("QueryDialogs.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    m_list = new wxExtListCtrl(this, 0, wxDefaultPosition, GetClientSize(), wxLC_REPORT | wxLC_VRULES);
    InsertColumns(m_list, {LangText("EXCHANGE_RATE_CURRENCY"), LangText("EXCHANGE_RATE")});
    // The set drops repeats and sorts: commodities in USD, CNY, USD give the two rows CNY and USD.
    std::set<std::string> currencies;
    std::vector<QueryCommodityRecord> commodities;
    if (m_svr && m_svr->GetCommodities(commodities) >= 1)
        for (const QueryCommodityRecord& c : commodities) currencies.insert(StdText(c.CurrencyID, sizeof c.CurrencyID));
    long i = 0;
    for (const std::string& currency : currencies) {
        m_list->InsertItem(i, qm::GbkToWx(currency));
        if (m_svr) m_list->SetItem(i, 1, ValueToString<double>(m_svr->Reserved208(currency), 4));
        ++i;
    }
    Bind(wxEVT_SIZE, &CQueryExchangeRateDlg::OnSize, this);
    Bind(wxEVT_EXCHANGE_RATE, &CQueryExchangeRateDlg::OnExchangeRate, this);
    // The handler is bound and the pointer set before subscribing, so an update that arrives at
    // once already finds the dialog ready.
    g_rateDialog.Set(this);
    if (m_svr) m_svr->SubscribeBusinessData(kBusinessID, kSubscriberID, &ExchangeRateCallBack, false);
}

CQueryExchangeRateDlg::~CQueryExchangeRateDlg() {
    // Cleared before unsubscribing, so a callback that comes between the two steps no longer finds
    // a dialog that is being destroyed.
    g_rateDialog.Clear(this);
    if (m_svr) m_svr->UnSubscribeBusinessData(kBusinessID, kSubscriberID);
}

int CQueryExchangeRateDlg::ExchangeRateCallBack(int32_t, char* pPackage) {
    // Passes on a copy of the package as an event, so the list is changed when the dialog handles
    // that event and not inside the service's call.
    PostPackageCopy(g_rateDialog, pPackage, kBusinessID, kPackageSize, wxEVT_EXCHANGE_RATE, 0);
    return 0;
}

void CQueryExchangeRateDlg::OnExchangeRate(wxCommandEvent& event) {
    // The handler owns the copy from here on, and the unique_ptr frees it on each way out.
    std::unique_ptr<char[]> copy(TakePackageCopy(event));
    if (!copy || !m_svr) return;
    // The currency text starts at byte 12 of the package, and the rest of the package bounds its
    // length, so a missing NUL can't lead past the copy.
    const std::string currency = StdText(copy.get() + 12, kPackageSize - 12);
    // The package only says which currency changed; the rate itself is asked from the service
    // again, with four decimals as in the constructor.
    const wxString rate = ValueToString<double>(m_svr->Reserved208(currency), 4);
    const wxString shown = qm::GbkToWx(currency);
    // Rows are matched by their shown text. A currency that wasn't in the list at opening adds no
    // row.
    for (long i = 0; i < m_list->GetItemCount(); ++i)
        if (m_list->GetItemText(i, 0) == shown) m_list->SetItem(i, 1, rate);
}

void CQueryExchangeRateDlg::OnSize(wxSizeEvent& event) {
    if (m_list) m_list->SetSize(GetClientSize());
    event.Skip();
}

void RunQueryDialog(int command, wxWindow* parent) {
    std::unique_ptr<wxDialog> dlg;
    switch (command) {
    case 140: dlg.reset(new CQueryTraderDlg(parent)); break;
    case 141: dlg.reset(new CQueryExchangeDlg(parent)); break;
    case 142: dlg.reset(new CQueryContractDlg(parent)); break;
    case 143: dlg.reset(new CQueryCommodityDlg(parent)); break;
    case 144: dlg.reset(new CQueryOrderTypeDlg(parent)); break;
    case 145: dlg.reset(new CQueryPositionDlg(parent)); break;
    case 146: dlg.reset(new CQueryReportDlg(parent)); break;
    case 147: dlg.reset(new CQueryExchangeRateDlg(parent)); break;
    // Other command numbers return before any dialog is made.
    default: return;
    }
    // Blocks until the dialog is closed; the unique_ptr then destroys it, which for command 147
    // also ends the rate subscription.
    dlg->ShowModal();
}
