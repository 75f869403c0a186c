/*
 * Queries the day's bank transfers, collects the answers and lists the successful ones with total
 * lines. OnQuery empties the book and the list and sends the request; the answers reach
 * TransferSerialCallback, which posts a copy of each package to the page as an event.
 * OnTransferSerialRsp puts one record per event into m_book, and FillList shows the result once
 * the last package is in. m_bQryOutstanding ties these steps together: OnQuery sets it, and the
 * last package or an error ends it.
 */
#include "terminal/accountpages/TransferRecordsPage.h"

#include <cstdio>
#include <cstring>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/stattext.h>

#include "platform/win/Clock.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/shell/PackageEvent.h"
#include "terminal/trading/ReplyPackages.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {
// The subscription callback is static and gets no object, so it finds the page through this
// pointer. The constructor sets it and the destructor clears it.
LockedPointer<CJ_ChuRuJinDlg> g_transferPage;

// A field that fills its array to the last byte has no terminator, so the length is bounded by the
// array size N.
template <size_t N>
std::string Field(const char (&f)[N]) {
    return std::string(f, strnlen(f, N));
}

// Without a loaded configuration the key itself is the text, so a row then shows for example
// "ICBC" or "CASH".
std::string GbkText(const char* key) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg && cfg->IsLoaded() ? cfg->GetText(key) : std::string(key);
}

// The order must match the cells array in FillList: the outgoing amount stands before the incoming
// one, although TransferSerialRow declares them the other way round.
const char* const kColumnKeys[9] = {"DATE", "SEQUENCE_NUMBER", "TRANSFER_DIRECTION", "OUTPORT_FUNDS", "IMPORT_FUNDS",
                                    "CURRENCY_NAME", "FUNDS_TYPE", "BT_DETAIL_BANKNAME", "SUMMARY"};
} // namespace

// 1234.5 becomes "1234.50", without thousands separators. snprintf cuts a longer text to the 63
// characters that fit and still terminates it.
std::string FormatTransferAmount(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void TransferRecordBook::Clear() {
    m_rows.clear();
    m_totalIn = m_totalOut = 0;
    m_hasIn = m_hasOut = false;
}

// Reading stops at the first character that is no digit, so "01" and "1" both give ICBC, while
// "102" gives OTHER_BANK. A null or empty text leaves id at 0 and ends in the default. The bound
// on id keeps the number at 999999 or less, so a long run of digits cannot overflow the int.
const char* TransferRecordBook::BankKey(const char* bankId) {
    int id = 0;
    for (const char* p = bankId; p && *p >= '0' && *p <= '9' && id < 100000; ++p) id = id * 10 + (*p - '0');
    switch (id) {
    case 1: return "ICBC";
    case 2: return "ABC";
    case 3: return "CBC";
    case 4: return "CCB";
    case 5: return "BC";
    case 12: return "CMBC";
    default: return "OTHER_BANK";
    }
}

// The texts are looked up while the record is added, so a row keeps the language of that moment. A
// refused record changes neither rows nor totals.
bool TransferRecordBook::Add(const CThostFtdcTransferSerialField& r) {
    if (Field(r.ErrorMsg) != m_text("CHURUJIN_TRADE_SUCCESS")) return false;
    TransferSerialRow row;
    row.date = Field(r.TradingDay) + "  " + Field(r.TradeTime);
    row.serial = std::to_string(r.FutureSerial);
    // The trade code decides the direction. A successful record with another code is still listed,
    // but with empty direction and amounts, and it enters neither total.
    const std::string code = Field(r.TradeCode);
    if (code == "102001" || code == "202001") {
        row.direction = m_text("IMPORT_FUNDS");
        row.amountIn = FormatTransferAmount(r.TradeAmount);
        row.amountOut = "0.00";
        m_totalIn += r.TradeAmount;
        m_hasIn = true;
    } else if (code == "102002" || code == "202002") {
        row.direction = m_text("OUTPORT_FUNDS");
        row.amountOut = FormatTransferAmount(r.TradeAmount);
        row.amountIn = "0.00";
        m_totalOut += r.TradeAmount;
        m_hasOut = true;
    }
    row.currency = m_text("RMB");
    row.fundsType = m_text("CASH");
    row.bank = m_text(BankKey(Field(r.BankID).c_str()));
    row.summary = Field(r.BrokerBranchID);
    m_rows.push_back(row);
    return true;
}

// Rows are matched by their direction text, not by a code. A filter that is neither empty nor the
// incoming text counts as the outgoing one.
std::vector<TransferSerialRow> TransferRecordBook::Listing(const std::string& filter) const {
    const std::string in = m_text("IMPORT_FUNDS"), out = m_text("OUTPORT_FUNDS");
    std::vector<TransferSerialRow> list;
    for (const TransferSerialRow& row : m_rows)
        if (filter.empty() || row.direction == (filter == in ? in : out)) list.push_back(row);
    if (list.empty()) return list;
    // The flags decide here rather than the sums, so an incoming transfer of 0.00 still gets its
    // total line. With a filter the list is known to hold a row of that direction by now.
    const bool showIn = filter.empty() ? m_hasIn : filter == in;
    const bool showOut = filter.empty() ? m_hasOut : filter != in;
    // Incoming transfers of 100 and 50 give a line with "150.00" as amountIn and "0.00" as
    // amountOut. Funds type, bank and summary stay empty in a total line.
    auto total = [&](const std::string& direction, double in, double out) {
        TransferSerialRow row;
        row.date = m_text("SUM_TEXT");
        row.serial = "0";
        row.direction = direction;
        row.amountIn = FormatTransferAmount(in);
        row.amountOut = FormatTransferAmount(out);
        row.currency = m_text("RMB");
        list.push_back(row);
    };
    if (showIn) total(in, m_totalIn, 0);
    if (showOut) total(out, 0, m_totalOut);
    return list;
}

CJ_ChuRuJinDlg::CJ_ChuRuJinDlg(wxWindow* parent, const wxSize& size, const wxString& name)
    : ConfigPanelBase(parent, size, wxTAB_TRAVERSAL | wxNO_BORDER, name), m_book(GbkText) {
    CreateTitleAndButtons("TRANSFER_FUNDS");
    m_pBtnSaveAndReturn->Hide();
    // Return: on to the main window from the side pane, the floating host closes otherwise.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { HandleReturn(e, false); }, ID_RETURN_NORMAL);
    // The 50 x 50 size is provisional; OnSize fits the list to the page.
    m_pList = new wxExtListCtrl_Obsolete(this, wxID_ANY, wxPoint(21, 90), wxSize(50, 50),
                                         wxLC_REPORT | wxLC_SINGLE_SEL);
    // Id 0 is what the OnQuery binding below matches, so the two must change together.
    m_pBtnQuery = new wxButton(this, 0, LangText("BTN_QP_BUTTONQUERY"), wxPoint(219, 54), wxSize(75, 25));
    const wxString items[] = {wxString(), LangText("OUTPORT_FUNDS"), LangText("IMPORT_FUNDS")};
    m_pComboDirection = new wxComboBox(this, 2, wxEmptyString, wxPoint(71, 56), wxSize(92, -1), 3, items, wxCB_READONLY);
    m_pComboDirection->SetSelection(0);
    m_pLabelDirection = new wxStaticText(this, wxID_ANY, LangText("DIRCTION"), wxPoint(25, 59));
    m_pLabelTodayOnly = new wxStaticText(this, wxID_ANY, LangText("QUERY_TODAY_ONLY"), wxPoint(400, 59));
    for (int c = 0; c < 9; ++c) m_pList->InsertColumn(c, LangText(kColumnKeys[c]), wxLIST_FORMAT_LEFT, -1);
    Bind(wxEVT_BUTTON, &CJ_ChuRuJinDlg::OnQuery, this, 0);
    Bind(wxEVT_SIZE, &CJ_ChuRuJinDlg::OnSize, this);
    Bind(wxEVT_TRANSFER_RSP, &CJ_ChuRuJinDlg::OnTransferSerialRsp, this);
    Bind(wxEVT_LANGUAGE_CHANGED, &CJ_ChuRuJinDlg::OnLanguageChanged, this);
    // The handlers are bound and the pointer is set before the subscription, so that a package
    // delivered at once already finds a page able to take it.
    g_transferPage.Set(this);
    if (CServiceProxy* svr = CurrentSvr())
        svr->SubscribeBusinessData(BID_RspQryTransferSerial, GID_TRANSFER_RECORDS, TransferSerialCallback, false);
}

// The pointer is cleared before the subscription ends, so a callback that comes in between no
// longer finds this page.
CJ_ChuRuJinDlg::~CJ_ChuRuJinDlg() {
    g_transferPage.Clear(this);
    if (CServiceProxy* svr = CurrentSvr()) svr->UnSubscribeBusinessData(BID_RspQryTransferSerial, GID_TRANSFER_RECORDS);
}

int CJ_ChuRuJinDlg::TransferSerialCallback(int, char* pPackage) {
    PostPackageCopy(g_transferPage, pPackage, BID_RspQryTransferSerial, sizeof(Package_RspQryTransferSerial), wxEVT_TRANSFER_RSP,
                    -1);
    return 0;
}

void CJ_ChuRuJinDlg::OnQuery(wxCommandEvent&) {
    m_book.Clear();
    m_pList->DeleteAllItems();
    const uint32_t now = GetTickCount();
    // A second query waits for the outstanding one for up to 5000 ms; after that a missing answer
    // no longer blocks the button. The unsigned difference stays right when the tick count wraps:
    // from 4294967000 to 704 it gives 1000.
    if (m_bQryOutstanding && now - m_dwLastQryTick <= 5000) return;
    if (CServiceProxy* svr = CurrentSvr()) {
        CThostFtdcQryTransferSerialField query;
        std::memset(&query, 0, sizeof query);
        svr->ReqQryTransferSerial(query, 0);
    }
    m_dwLastQryTick = now;
    m_bQryOutstanding = true;
}

void CJ_ChuRuJinDlg::OnTransferSerialRsp(wxCommandEvent& event) {
    // The pointer owns the copy from here on, so the early returns below free it too.
    std::unique_ptr<char[]> copy(TakePackageCopy(event));
    // Answers of another window's query (nothing of ours outstanding) are not listed.
    if (!copy || !m_bQryOutstanding) return;
    const auto* package = reinterpret_cast<const Package_RspQryTransferSerial*>(copy.get());
    const bool last = package->bIsLast != 0;
    const int32_t error = package->RspInfo.ErrorID;
    const wxString message =
        " " + qm::GbkToWx(package->RspInfo.ErrorMsg, strnlen(package->RspInfo.ErrorMsg, sizeof package->RspInfo.ErrorMsg));
    // An error ends the query without filling the list. The "no records" answer comes this way as
    // well and differs from a real failure just by the title of the box.
    if (error != 0) {
        m_bQryOutstanding = false;
        ShowModalBox(message, LangText(error == kNoRecordErrorID ? "QUERY_TRANSFER_FUNDS" : "FAILED_TO_QUERY"),
                     wxOK | wxCENTRE | wxICON_INFORMATION);
        return;
    }
    // Add may refuse the record, but the package still counts: when it is the last one, the query
    // ends and the list is filled.
    m_book.Add(package->Record);
    if (!last) return;
    m_bQryOutstanding = false;
    FillList();
}

void CJ_ChuRuJinDlg::FillList() {
    m_pList->DeleteAllItems();
    // The combo text is converted to GBK because the rows hold GBK. The blank first item gives the
    // empty filter and so both directions.
    const std::vector<TransferSerialRow> rows = m_book.Listing(qm::WxToGbk(m_pComboDirection->GetValue()));
    long at = 0;
    for (const TransferSerialRow& row : rows) {
        const std::string* cells[9] = {&row.date,     &row.serial,   &row.direction, &row.amountOut, &row.amountIn,
                                       &row.currency, &row.fundsType, &row.bank,     &row.summary};
        const long item = m_pList->InsertItem(at++, qm::GbkToWx(*cells[0]));
        for (int c = 1; c < 9; ++c) m_pList->SetItem(item, c, qm::GbkToWx(*cells[c]));
    }
    if (!rows.empty()) m_pList->AutoAdjustColumnWidth();
}

void CJ_ChuRuJinDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxSize size = GetClientSize();
    if (!m_pList) return;
    // The list starts at (21, 90), so a client area of 800 x 600 gives it 650 x 500 and leaves 129
    // pixels free on the right and 10 below.
    m_pList->SetSize(size.x - 150, size.y - 100);
}

void CJ_ChuRuJinDlg::SetColumnTexts(bool bankCode) {
    for (int c = 0; c < 9; ++c) {
        wxExtListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(LangText(c == 7 && bankCode ? "BANK_CODE" : kColumnKeys[c]));
        m_pList->SetColumn(c, item);
    }
}

void CJ_ChuRuJinDlg::OnLanguageChanged(wxCommandEvent&) {
    RefreshBaseTexts();
    m_pBtnQuery->SetLabel(LangText("BTN_QP_BUTTONQUERY"));
    // Clear drops the selection along with the items. The saved index still fits because the items
    // return in the same order: blank, outgoing, incoming.
    const int selected = m_pComboDirection->GetSelection();
    m_pComboDirection->Clear();
    m_pComboDirection->Append(wxString());
    m_pComboDirection->Append(LangText("OUTPORT_FUNDS"));
    m_pComboDirection->Append(LangText("IMPORT_FUNDS"));
    m_pComboDirection->SetSelection(selected);
    m_pLabelDirection->SetLabel(LangText("DIRCTION"));
    m_pLabelTodayOnly->SetLabel(LangText("QUERY_TODAY_ONLY"));
    SetColumnTexts(true);
}
