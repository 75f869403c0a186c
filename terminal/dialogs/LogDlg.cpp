/*
 * Turns each notice into a list row and keeps a copy of it, so that the rows can be written anew
 * when the display texts change. AddLogItem stores the record, formats the message and gives the
 * row the record's address as item data; OnRefreshText reads the address back to rebuild the type
 * and message. The records in m_rows must therefore live as long as the rows that point to them.
 * Message formats are looked up by key and take parameters only when their conversions match.
 */
#include "terminal/dialogs/LogDlg.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wx/statusbr.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/dialogs/AuxDialogsRegistry.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/GbkField.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OrderNotices.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// A parameter of this kind enters the format as a 32-bit integer, the other kinds as text.
constexpr int kNumberKind = 6;
constexpr size_t kMaxParams = 7;
// Substituted messages are cut to one byte less, 1023 at most.
constexpr size_t kFormatBuffer = 1024;

// Without a configuration the key itself stands in for the text.
std::string Text(const std::string& key) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetText(key) : key;
}

// Substitutes the parameters into a format whose conversions were checked against them.
std::string Substitute(const std::string& format, const std::vector<LogParam>& params) {
    // Numbers are read in base 10, and text that does not start with one gives 0.
    std::vector<ordernotice::Arg> args;
    for (const LogParam& p : params)
        args.push_back(p.Kind == kNumberKind
                           ? ordernotice::Arg(static_cast<int32_t>(std::strtol(p.Text.c_str(), nullptr, 10)))
                           : ordernotice::Arg(LogDlg::FormatLogParam(p)));
    const std::string out = ordernotice::Format(format, args);
    // GBK characters can take two bytes, so the cut length comes from GbkFitLength instead of
    // being a plain 1023.
    return out.substr(0, GbkFitLength(out, kFormatBuffer - 1));
}

// The wanted conversions are run through the same signature function as the format, so both sides
// compare in one notation. A text followed by a number wants "%s%d": "Order %s, %d lots" fits, "%d
// lots of %s" does not.
bool FormatFits(const std::string& format, const std::vector<LogParam>& params) {
    std::string expected, actual;
    for (const LogParam& p : params) expected += p.Kind == kNumberKind ? "%d" : "%s";
    std::string want;
    return CfgMgr::GetFormatSignature(format, actual) && CfgMgr::GetFormatSignature(expected, want) && actual == want;
}

// Both texts come from one clock reading and so cannot disagree: "2024/03/05 09:07:03:045" goes
// with "09:07:03".
void NowTexts(std::string& full, std::string& shortTime) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    localtime_r(&tv.tv_sec, &t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d:%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(tv.tv_usec / 1000));
    full = buf;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    shortTime = buf;
}

} // namespace

LogDlg::LogDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("LOG_DLG_TITLE"), wxDefaultPosition, wxSize(550, 350),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER, "dialog") {
    LogDialogCreation("LogDlg.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    m_list = new wxExtListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(550, 350), wxLC_REPORT | wxLC_VRULES);
    const char* headers[] = {"LOG_LEVEL", "LOG_TYPE", "LOG_TIME", "LOG_MSG"};
    const int widths[] = {50, 80, 200, 260};
    for (int c = 0; c < 4; ++c) m_list->InsertColumn(c, LangText(headers[c]));
    for (int c = 0; c < 4; ++c) m_list->SetColumnWidth(c, widths[c]);
    Bind(wxEVT_SIZE, &LogDlg::OnSize, this);
    Bind(wxEVT_REFRESH_TEXTS, &LogDlg::OnRefreshText, this);
}

LogDlg::~LogDlg() {
    // LogRowData does not free its Item, so the notices are deleted before m_rows releases the
    // records.
    for (auto& row : m_rows) delete row->Item;
    m_rows.clear();
    ForgetAuxDialog(this);
}

LogDlg* LogDlg::CreateInstance(wxWindow* parent) {
    RegisterAuxDialogs();
    CreateLogDlg(parent);
    // The cast gives null when there is no instance or it is of another class.
    return dynamic_cast<LogDlg*>(LogDlgInstance());
}

std::string LogDlg::FormatLogParam(const LogParam& param) {
    if (param.Text.empty()) return std::string();
    const char first = param.Text[0];
    switch (param.Kind) {
    case 0: return param.Text;
    case 1: return Text(param.Text);
    case 2: {
        // A code that is not positive has no status text, and the parameter is shown unchanged.
        const int32_t code = CFieldValueTool::String2LocalOrderStatus(param.Text);
        return code > 0 ? CFieldValueTool::LocalOrderStatus2String(code) : param.Text;
    }
    case 3: return CFieldValueTool::OrderPriceType2String(first);
    case 4: return CFieldValueTool::Direction2String(first);
    case 5: return CFieldValueTool::OffsetFlag2String(first);
    case kNumberKind: return param.Text;
    default: return std::string();
    }
}

std::string LogDlg::FormatLogItem(const LogMessage* item) {
    if (!item) return std::string();
    std::string result;
    if (!item->Title.empty()) result = Text(item->Title) + ":";
    if (item->FormatKey.empty()) return result;
    const std::string format = Text(item->FormatKey);
    // Without parameters the format is not run through substitution, so a "%" in it stays as
    // written. With more than seven parameters only the title part is returned.
    if (item->Params.empty()) return result + format;
    if (item->Params.size() > kMaxParams) return result;
    return result + (FormatFits(format, item->Params) ? Substitute(format, item->Params) : format);
}

void LogDlg::AddLogItem(const LogMessage& message, const std::string& typeKey, const std::string& time) {
    auto row = std::make_unique<LogRowData>();
    std::memset(row->TypeKey, 0, sizeof row->TypeKey);
    PutGbk(row->TypeKey, typeKey);
    row->Item = new LogMessage(message);
    const wxString text = qm::GbkToWx(CfgMgr::StripMarkers(FormatLogItem(row->Item)));
    const long index = m_list->InsertItem(m_list->GetItemCount(), LangText("LOG_MSG"));
    // Looked up by the stored key, as OnRefreshText does later, so both give the same label.
    m_list->SetItem(index, 1, LangText(row->TypeKey));
    m_list->SetItem(index, 3, text);
    // The parent may be any window; the bar is written only if it is a status bar that has both
    // fields 0 and 1.
    wxStatusBar* bar = dynamic_cast<wxStatusBar*>(GetParent());
    const bool fields = bar && bar->GetFieldsCount() >= 2;
    if (fields) bar->SetStatusText(text, 1);
    std::string full, shortTime;
    if (time.empty()) {
        NowTexts(full, shortTime);
    } else {
        full = time;
        // Nineteen characters reach to the seconds, and the clock part starts at offset 11:
        // "2024/03/05 09:07:03:045" gives "09:07:03". A shorter time is shown whole.
        shortTime = time.size() >= 19 ? time.substr(11, 8) : time;
    }
    m_list->SetItem(index, 2, qm::GbkToWx(full));
    if (fields) bar->SetStatusText(qm::GbkToWx(shortTime), 0);
    // The record is on the heap, so its address stays valid when the pointer moves into m_rows and
    // when that vector grows.
    m_list->SetItemData(index, reinterpret_cast<long>(row.get()));
    m_rows.push_back(std::move(row));
}

void LogDlg::ShowDialog() {
    Show();
    Raise();
}

void LogDlg::OnSize(wxSizeEvent& event) {
    // The first three columns take 50 + 80 + 200 = 330, and 30 more are left free. A width of 700
    // gives the message column 340; at the initial 550 the result would be 190, so the minimum of
    // 260 applies.
    const int width = event.GetSize().x - 360;
    m_list->SetColumnWidth(3, width < 260 ? 260 : width);
    event.Skip();
}

void LogDlg::OnRefreshText(wxCommandEvent& event) {
    event.Skip();
    SetTitle(LangText("LOG_DLG_TITLE"));
    const char* headers[] = {"LOG_LEVEL", "LOG_TYPE", "LOG_TIME", "LOG_MSG"};
    for (int c = 0; c < 4; ++c) {
        wxExtListItem item;
        item.SetText(LangText(headers[c]));
        m_list->SetColumn(c, item);
    }
    wxString last;
    for (long i = 0; i < m_list->GetItemCount(); ++i) {
        const LogRowData* row = reinterpret_cast<const LogRowData*>(m_list->GetItemData(i));
        if (!row) continue;
        m_list->SetItem(i, 0, LangText("LOG_MSG"));
        m_list->SetItem(i, 1, LangText(row->TypeKey));
        last = qm::GbkToWx(CfgMgr::StripMarkers(FormatLogItem(row->Item)));
        m_list->SetItem(i, 3, last);
    }
    wxStatusBar* bar = dynamic_cast<wxStatusBar*>(GetParent());
    // New rows are appended, so the last message built is the newest one. Field 0 holds a time,
    // which does not depend on the texts, and is left alone.
    if (!last.empty() && bar && bar->GetFieldsCount() >= 2) bar->SetStatusText(last, 1);
}
