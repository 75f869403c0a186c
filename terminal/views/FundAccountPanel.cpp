/*
 * Shows the funds of an account either as a four-column list or as a strip of label and value
 * cells, and an account statement in a separate dialog. Subscription callbacks only queue commands
 * to the panel; the handlers then read the two account records, compare them with the kept pair
 * and redraw on a change. A layout or configuration event picks the look and rebuilds the
 * controls, and until the first one nothing is drawn. Both looks share m_columnPos, which maps a
 * configured column id to its place, so values are written by column id whichever look is up.
 */
#include "terminal/views/FundAccountPanel.h"

#include <algorithm>
#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/ServerParam.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/WriteLog.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/FundAccountText.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/widgets/list/ExtListCtrl.h"

namespace {

// Lines, labels and values get 40 ids each, from 560, 600 and 640. A strip of more than 40 fields
// would run one group into the next, and RemoveControls relies on 560 to 679 holding nothing but
// strip controls.
enum {
    ID_SCROLL_LEFT = 551,
    ID_SCROLL_RIGHT = 552,
    ID_LIST = 554,
    ID_LINE0 = 560,
    ID_LABEL0 = 600,
    ID_VALUE0 = 640,
    ID_LAST_CONTROL = 679,
    ID_QUERY = 5100,
    ID_MENU_COLUMNCONFIG = 451,
    ID_MENU_EXPORT = 452,
};

// The callbacks reach the panel through g_panel, while g_instance serves GetInstance. The
// constructor sets both and the destructor clears both, so they have to be kept in step.
LockedPointer<FundAccountPanel> g_panel;
FundAccountPanel* g_instance = nullptr;

// Subscribe walks this one array both to subscribe and to unsubscribe, so an id added here is also
// released again.
const int kFundsBids[] = {8, 6, 7, 4, 5, 10, 26, 27, 23, 34, 41, 11, 60};

// wxQueueEvent takes ownership of the new event and may be called from another thread; the handler
// runs later, from the panel's own event loop.
void PostCommand(FundAccountPanel& panel, int id)
{
    wxQueueEvent(&panel, new wxCommandEvent(wxEVT_MENU, id));
}

// Character cells a text takes in the fixed-pitch face: two for a wide (Chinese) character.
size_t Cells(const wxString& text)
{
    size_t cells = 0;
    for (wxUniChar c : text) cells += c.GetValue() >= 0x1100 ? 2 : 1;
    return cells;
}

// Where a statement line's amount starts: after the first run of two or more blanks (spaces or
// tabs) that follows its label; npos for a rule or an empty line.
size_t AmountStart(const wxString& line, size_t& labelEnd)
{
    const size_t label = line.find_first_not_of(" \t");
    // A single blank belongs to the label and the search goes on behind it. In "Balance b/f:
    // 100.00" the blank at 7 is passed over, the three blanks from 12 end the label, and 15 is
    // returned with labelEnd 12.
    for (size_t at = label == wxString::npos ? wxString::npos : line.find_first_of(" \t", label);
         at != wxString::npos; at = line.find_first_of(" \t", at)) {
        const size_t after = line.find_first_not_of(" \t", at);
        // Splitting at '\n' leaves a '\r' at the end of a line, so blanks followed only by that
        // are trailing blanks and not the gap before an amount.
        if (after == wxString::npos || line[after] == '\r') return wxString::npos;
        if (after - at >= 2) {
            labelEnd = at;
            return after;
        }
        at = after;
    }
    return wxString::npos;
}

// The statement's blanks between labels and amounts are counted for another face: each amount
// is put in one column, two cells after the widest label.
wxString AlignStatementAmounts(const wxString& text)
{
    // The escape character 0 turns off wxSplit's escaping; with its default, a backslash in the
    // statement would be taken as an escape.
    const wxArrayString lines = wxSplit(text, '\n', 0);
    size_t widest = 0;
    for (const wxString& line : lines) {
        size_t labelEnd = 0;
        if (AmountStart(line, labelEnd) != wxString::npos) widest = std::max(widest, Cells(line.substr(0, labelEnd)));
    }
    wxString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const wxString& line = lines[i];
        size_t labelEnd = 0;
        const size_t amount = AmountStart(line, labelEnd);
        // With a widest label of 12 cells, a label of 8 gets 12 + 2 - 8 = 6 blanks and its amount
        // starts at cell 14. The first pass measured the same lines, so no label exceeds widest
        // and the unsigned subtraction cannot wrap. Lines without an amount pass unchanged.
        if (amount == wxString::npos)
            out += line;
        else
            out += line.substr(0, labelEnd) + wxString(' ', widest + 2 - Cells(line.substr(0, labelEnd))) +
                   line.substr(amount);
        if (i + 1 < lines.size()) out += '\n';
    }
    return out;
}

// The fixed-pitch face at the size nearest 10 points at which a Chinese character takes exactly
// two Latin cells on this screen (whole pixels each), so that mixed lines keep their columns.
wxFont StatementFont(wxWindow* text)
{
    wxClientDC dc(text);
    // Tried by distance from 10 points, so the first size that fits is also the nearest. If none
    // fits, 10 points is used anyway and lines with Chinese text may lose their column.
    for (int points : {10, 9, 11, 12, 8}) {
        const wxFont font = MakeMappedFont(points, "Fixedsys");
        dc.SetFont(font);
        if (dc.GetTextExtent(wxString::FromUTF8("\xE4\xB8\xAD")).x == 2 * dc.GetTextExtent("0").x) return font;  // 中
    }
    return MakeMappedFont(10, "Fixedsys");
}

} // namespace

// ---------------------------------------------------------------- query dialog

wxBEGIN_EVENT_TABLE(FundAccountQryDlg, wxDialog)
    EVT_BUTTON(ID_QUERY, FundAccountQryDlg::OnCloseButton)
    EVT_CLOSE(FundAccountQryDlg::OnClose)
wxEND_EVENT_TABLE()

FundAccountQryDlg::FundAccountQryDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, ListText("FUNDACCOUNTQRYDLG_TEXT"), wxDefaultPosition, wxSize(600, 500),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    // The height of 500 allows for a caption of 26 pixels; a caption of 30 makes the dialog 4
    // pixels higher, which keeps the room inside the same. GetMetric gives -1 for an unknown
    // metric, hence the test.
    const int caption = wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, this);
    if (caption > 0) SetSize(GetSize().GetWidth(), GetSize().GetHeight() + caption - 26);
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    // The statement's rules stay whole lines and its amounts are aligned by characters, as in the
    // settlement confirmation.
    m_text = new wxTextCtrl(this, 100, wxString(), wxDefaultPosition, wxSize(580, 400),
                            wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
    m_text->SetFont(StatementFont(m_text));
    top->Add(m_text, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(this, ID_QUERY, ListText("BtnText_Close")), 0, wxALL, 5);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    static CWriteLog s_log;
    CWriteLog::WriteLog(&s_log, "wxDialog:Create", 2, "[%s][%d]:HWND=[%08X],ID=[%d]", __FILE_NAME__, __LINE__,
                        (unsigned)(uintptr_t)this, GetId());
}

void FundAccountQryDlg::SetMessage(const wxString& text) { m_text->SetValue(text); }

void FundAccountQryDlg::ShowStatement(CServiceProxy* svr)
{
    // Cleared before the service is checked, so without a service the dialog is left empty instead
    // of keeping an older statement.
    m_text->Clear();
    if (!svr) return;
    ServerParamData* param = svr->GetServerParamData();
    std::string text;
    svr->GetAccountStatementText(text, param ? param->language : 2);
    // Alignment comes after the conversion from GBK because Cells counts characters, not bytes.
    m_text->SetValue(AlignStatementAmounts(qm::GbkToWx(text)));
}

// Closing only hides the dialog: the panel keeps its pointer in m_queryDlg, shows the same window
// at the next query and destroys it in its own destructor.
void FundAccountQryDlg::OnCloseButton(wxCommandEvent&) { Hide(); }
void FundAccountQryDlg::OnClose(wxCloseEvent&) { Hide(); }

// ---------------------------------------------------------------- panel

wxBEGIN_EVENT_TABLE(FundAccountPanel, wxScrolledWindow)
    EVT_COMMAND(wxID_ANY, wxEVT_SUBSCRIBE_EVENTS, FundAccountPanel::OnModuleSubscribe)
    EVT_MENU(FundAccount::kCmdRefresh, FundAccountPanel::OnRefresh)
    EVT_MENU(FundAccount::kCmdQueryAnswered, FundAccountPanel::OnQueryAnswered)
    EVT_BUTTON(ID_QUERY, FundAccountPanel::OnQueryButton)
    EVT_BUTTON(ID_SCROLL_LEFT, FundAccountPanel::OnScrollLeft)
    EVT_BUTTON(ID_SCROLL_RIGHT, FundAccountPanel::OnScrollRight)
    EVT_MENU(ID_MENU_COLUMNCONFIG, FundAccountPanel::OnColumnConfig)
    EVT_MENU(ID_MENU_EXPORT, FundAccountPanel::OnExport)
    EVT_SIZE(FundAccountPanel::OnSize)
    EVT_COMMAND(wxID_ANY, wxEVT_MAINFRAME_RELAYOUT, FundAccountPanel::OnLayoutLoaded)
    EVT_COMMAND(wxID_ANY, wxEVT_CFG_CHANGED, FundAccountPanel::OnLayoutLoaded)
wxEND_EVENT_TABLE()

FundAccountPanel* FundAccountPanel::GetInstance(wxWindow* parent)
{
    // The constructor stores itself in g_instance, so the new panel is found by the next call. An
    // existing panel is moved under a different parent, and a null parent leaves it where it is.
    if (!g_instance) return new FundAccountPanel(parent);
    if (parent && g_instance->GetParent() != parent) g_instance->Reparent(parent);
    return g_instance;
}

FundAccountPanel::FundAccountPanel(wxWindow* parent)
    : wxScrolledWindow(parent, kModuleId, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxNO_BORDER | wxTAB_TRAVERSAL, "panel")
{
    // Taken before BuildStripLayout can change the panel's font; SetFieldText falls back to this
    // one for values too wide for their cell.
    m_panelFont = GetFont();
    g_instance = this;
    // Set before subscribing, so that a package delivered at once already finds the panel.
    g_panel.Set(this);
    Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, &FundAccountPanel::OnListContextRequest, this);
    Bind(wxEVT_CONTEXT_MENU, &FundAccountPanel::OnContextMenu, this);
    // Subscribed at once, so that a page first placed by a later layout is kept current too.
    Subscribe(true);
}

FundAccountPanel::~FundAccountPanel()
{
    // Cleared ahead of unsubscribing, so that a package arriving in between has no panel to post
    // to.
    g_panel.Clear(this);
    if (g_instance == this) g_instance = nullptr;
    Subscribe(false);
    // The dialog's parent is the top window, not this panel, so it would outlive the panel if it
    // were not destroyed here.
    if (m_queryDlg) m_queryDlg->Destroy();
}

int FundAccountPanel::OnTradeChanged(int32_t, char* package)
{
    if (!package || reinterpret_cast<const BusinessHead*>(package)->BID != BID_RtnTrade) return 0;
    // The callback only posts; reading the records and drawing are left to OnRefresh, because
    // controls may be touched on the GUI thread only.
    g_panel.With([](FundAccountPanel& p) { PostCommand(p, FundAccount::kCmdRefresh); });
    return 0;
}

int FundAccountPanel::OnFundsChanged(int32_t, char* package)
{
    if (!package) return 0;
    // NoticeFor picks the command from the business id and the package; 0 means that the package
    // does not concern the panel and nothing is posted.
    const int cmd = FundAccount::NoticeFor(reinterpret_cast<const BusinessHead*>(package)->BID, package);
    if (cmd) g_panel.With([cmd](FundAccountPanel& p) { PostCommand(p, cmd); });
    return 0;
}

void FundAccountPanel::Subscribe(bool on)
{
    // Without a current service the call does nothing, and a later subscribe event has to repeat
    // it.
    CServiceProxy* svr = views::CurrentSvr();
    if (!svr) return;
    if (on) {
        svr->SubscribeBusinessData(BID_RtnTrade, kModuleId, &FundAccountPanel::OnTradeChanged, false);
        for (int bid : kFundsBids) svr->SubscribeBusinessData(bid, kModuleId, &FundAccountPanel::OnFundsChanged, false);
    } else {
        svr->UnSubscribeBusinessData(BID_RtnTrade, kModuleId);
        for (int bid : kFundsBids) svr->UnSubscribeBusinessData(bid, kModuleId);
    }
}

// An event value of 1 subscribes; any other value unsubscribes.
void FundAccountPanel::OnModuleSubscribe(wxCommandEvent& event) { Subscribe(event.GetInt() == 1); }

bool FundAccountPanel::ReadRecords(PlatformStru_TradingAccountInfo& account,
                                   PlatformStru_TradingAccountInfo& companion)
{
    CServiceProxy* svr = views::CurrentSvr();
    // False both when there is no service and when GetTradingAccount returns anything but 0;
    // callers must not use the records then.
    return svr && svr->GetTradingAccount(m_accountId, account, companion) == 0;
}

bool FundAccountPanel::Refresh_Internal()
{
    PlatformStru_TradingAccountInfo account, companion;
    if (!ReadRecords(account, companion)) return false;
    // The records are compared byte by byte, and a difference in either one triggers the redraw.
    // Notices that bring no change thus cost a read but do not touch the controls.
    if (std::memcmp(&account, &m_account, sizeof account) != 0
        || std::memcmp(&companion, &m_companion, sizeof companion) != 0) {
        m_account = account;
        m_companion = companion;
        ShowValues();
    }
    // True means that the records could be read, not that they changed; OnQueryAnswered goes on to
    // the statement even when the figures are the same.
    return true;
}

void FundAccountPanel::OnRefresh(wxCommandEvent&) { Refresh_Internal(); }

void FundAccountPanel::OnQueryAnswered(wxCommandEvent&)
{
    if (!Refresh_Internal()) return;
    // A hidden dialog is left alone, since OnQueryButton puts a new message into it before showing
    // it again.
    if (m_queryDlg && m_queryDlg->IsShown()) m_queryDlg->ShowStatement(views::CurrentSvr());
}

void FundAccountPanel::OnQueryButton(wxCommandEvent&)
{
    if (CServiceProxy* svr = views::CurrentSvr()) {
        CThostFtdcQryTradingAccountField req;
        std::memset(&req, 0, sizeof req);
        svr->ReqQryTradingAccount(req, 0);
    }
    if (!m_queryDlg) m_queryDlg = new FundAccountQryDlg(wxTheApp->GetTopWindow());
    m_queryDlg->Hide();
    // The answer comes back as a queued command, which is handled after this handler returns, so
    // the message cannot overwrite a statement already shown for this request.
    m_queryDlg->SetMessage(ListText("QueryInProgress"));
    m_queryDlg->CentreOnScreen();
    m_queryDlg->Show();
}

void FundAccountPanel::OnLayoutLoaded(wxCommandEvent&)
{
    // ProcessEvent runs synchronously and the top window answers in the event's own integer. If
    // nobody answers, -1 remains and the strip is built; 1 and 3 select the list.
    CarrierEvent<wxString> ask(wxEVT_QUERY_LAYOUT_INFO);
    ask.SetInt(-1);
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->GetEventHandler()->ProcessEvent(ask);
    m_displayStyle = ask.GetInt();
    if (m_displayStyle == 1 || m_displayStyle == 3)
        BuildListLayout();
    else
        BuildStripLayout();
}

void FundAccountPanel::RemoveControls()
{
    // Works on a copy, because Destroy takes a child out of the panel's own list while the loop is
    // running.
    const wxWindowList children = GetChildren();
    for (wxWindow* w : children) {
        const int id = w->GetId();
        if ((id >= ID_LINE0 && id <= ID_LAST_CONTROL) || id == ID_QUERY || id == ID_SCROLL_LEFT
            || id == ID_SCROLL_RIGHT || id == ID_LIST)
            w->Destroy();
    }
    // The pointer must not outlive the destroyed list. With m_list null and m_stripLook false,
    // ShowValues and OnSize do nothing until a look is built again. m_firstShown is kept, so a
    // rebuilt strip starts from the earlier scroll position.
    m_list = nullptr;
    m_stripLook = false;
    m_columnPos.clear();
    m_fieldCount = 0;
}

void FundAccountPanel::BuildListLayout()
{
    RemoveControls();
    SetForegroundColour(*wxBLACK);
    SetBackgroundColour(wxColour(255, 255, 240));
    m_list = new wxExtListCtrl(this, ID_LIST, wxPoint(0, 0), wxSize(520, 180),
                               wxLC_REPORT | wxLC_NO_HEADER | wxLC_HRULES | wxLC_VRULES | wxLC_EXT_ALTERNATE_ROWS
                                   | wxLC_EXT_NO_BORDER);
    CfgMgr* cfg = CfgMgr::GetInstance();
    ListAppearance* look = cfg ? cfg->GetListCfg(kModuleId) : nullptr;
    if (look) {
        views::ApplyListLook(m_list, *look, false);
    }
    std::vector<std::pair<int, wxString>> fields;
    const int count = cfg ? cfg->GetListColumnCount(kModuleId) : 0;
    for (int i = 0; i < count; ++i) {
        ListColumnCfg* col = cfg->GetListColumn(kModuleId, i);
        if (col && col->Visibility)
            fields.emplace_back(col->id, qm::LanguageTextToWx(cfg->GetColumnText(kModuleId, col->id)));
    }
    // The four columns hold two pairs of label and value, and ListCell turns a field's number into
    // its row and its two columns. SetFieldText repeats that call with m_listRows, so the count
    // must stay as it was when the list was filled.
    m_listRows = FundAccount::ListRows((int)fields.size());
    for (int c = 0; c < 4; ++c) m_list->InsertColumn(c, wxString(), wxLIST_FORMAT_RIGHT, 100);
    for (int n = 0; n < (int)fields.size(); ++n) {
        int row, lc, vc;
        FundAccount::ListCell(n, m_listRows, row, lc, vc);
        // Only the first m_listRows fields insert a row; later ones write into rows that exist.
        // This needs ListCell to give no field a row that has not been inserted yet.
        if (n < m_listRows) m_list->InsertItem(n, wxString());
        m_list->SetItem(row, lc, fields[n].second);
        // The dash stays for as long as the records cannot be read or FieldText has nothing for
        // the column.
        m_list->SetItem(row, vc, "-");
        m_columnPos[fields[n].first] = n;
    }
    // The font is set before the line height is read, because the height of the list is computed
    // from it. Ten rows of 18 pixels give 180, and the query button then starts at 190.
    if (look) m_list->SetFont(FontFromCfg(look->Font));
    const int lineHeight = m_list->GetMainWindow() ? m_list->GetMainWindow()->GetLineHeight() : m_rowHeight;
    const int height = m_listRows * lineHeight;
    m_list->SetSize(0, 0, 400, height);
    new wxButton(this, ID_QUERY, ListText("ID_QUERY_ACCOUNTBTN"), wxPoint(10, height + 10), wxSize(100, 40));
    SetScrollRate(10, 10);
    SetVirtualSize(400 + 1, height + 2 * m_rowHeight + 11);
    // Reads straight into the kept records instead of calling Refresh_Internal, which would skip
    // drawing when nothing changed and leave the new cells without values.
    if (ReadRecords(m_account, m_companion)) ShowValues();
    Refresh();
}

void FundAccountPanel::BuildStripLayout()
{
    RemoveControls();
    m_stripLook = true;
    SetForegroundColour(*wxWHITE);
    SetBackgroundColour(wxColour(112, 112, 112));
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Comes before the bold and value fonts, which are both derived from GetFont.
    if (ListAppearance* look = cfg ? cfg->GetListCfg(kModuleId) : nullptr)
        SetFont(FontFromCfg(look->Font));
    wxFont bold = GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    for (int id : {ID_SCROLL_RIGHT, ID_SCROLL_LEFT}) {
        // The buttons are created without a position; ArrangeStrip places them and shows them only
        // when the plan asks for scrolling.
        wxButton* b = new wxButton(this, id, id == ID_SCROLL_LEFT ? "<" : ">", wxDefaultPosition,
                                   wxSize(24, m_rowHeight), wxBU_EXACTFIT);
        b->SetForegroundColour(wxColour(77, 97, 133));
        b->SetBackgroundColour(wxColour(177, 203, 250));
        b->SetFont(bold);
    }
    wxFont valueFont = GetFont();
    valueFont.SetWeight(wxFONTWEIGHT_BOLD);
    valueFont.SetPointSize(valueFont.GetPointSize() + 1);
    const int count = cfg ? cfg->GetListColumnCount(kModuleId) : 0;
    int u = 0;
    for (int i = 0; i < count && u < FundAccount::kMaxStripFields; ++i) {
        ListColumnCfg* col = cfg->GetListColumn(kModuleId, i);
        if (!col || !col->Visibility) continue;
        new wxStaticLine(this, ID_LINE0 + u, wxDefaultPosition, wxSize(2, 2 * m_rowHeight - 4), wxLI_VERTICAL);
        wxStaticText* label = new wxStaticText(this, ID_LABEL0 + u, qm::LanguageTextToWx(cfg->GetColumnText(kModuleId, col->id)),
                                               wxDefaultPosition, wxSize(m_cellWidth - 2, m_rowHeight),
                                               wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        label->SetForegroundColour(*wxWHITE);
        wxStaticText* value = new wxStaticText(this, ID_VALUE0 + u, wxString(), wxDefaultPosition,
                                               wxSize(m_cellWidth - 2, m_rowHeight),
                                               wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        value->SetFont(valueFont);
        value->SetForegroundColour(*wxWHITE);
        // u counts visible columns only. If the second configured column is hidden, the third gets
        // u = 1 and the controls 561, 601 and 641, so a value is found through this map and not by
        // the configured index.
        m_columnPos[col->id] = u;
        ++u;
    }
    m_fieldCount = u;
    new wxButton(this, ID_QUERY, ListText("ID_QUERY_ACCOUNTBTN"), wxDefaultPosition,
                 wxSize(2 * m_cellWidth / 3, 2 * m_rowHeight - 2));
    // Called only now because it needs m_fieldCount and returns early if the query button or
    // either scroll button does not exist.
    ArrangeStrip();
    // A virtual size equal to the client size keeps the window's own scroll bars away; the strip
    // moves field by field with its two buttons.
    SetVirtualSize(GetClientSize());
    if (ReadRecords(m_account, m_companion)) ShowValues();
    Refresh();
}

void FundAccountPanel::ArrangeStrip()
{
    if (!m_stripLook) return;
    wxWindow* query = FindWindow(ID_QUERY);
    wxWindow* left = FindWindow(ID_SCROLL_LEFT);
    wxWindow* right = FindWindow(ID_SCROLL_RIGHT);
    if (!query || !left || !right) return;
    const int W = GetClientSize().GetWidth();
    const FundAccount::StripPlan plan = FundAccount::PlanStrip(W, query->GetSize().GetWidth(), left->GetSize().GetWidth(),
                                                               m_cellWidth, m_fieldCount, m_firstShown);
    // The plan's cell width and first field are written back, so what PlanStrip settles on
    // replaces the step made by a scroll button, and the next call starts from there.
    m_fieldCount = std::min(m_fieldCount, FundAccount::kMaxStripFields);
    m_cellWidth = plan.cellWidth;
    m_firstShown = plan.first;
    for (int i = 0; i < m_fieldCount; ++i) {
        wxWindow* line = FindWindow(ID_LINE0 + i);
        wxWindow* label = FindWindow(ID_LABEL0 + i);
        wxWindow* value = FindWindow(ID_VALUE0 + i);
        if (!line || !label || !value) continue;
        const bool shown = i >= plan.first && i < plan.first + plan.shown;
        if (shown) {
            // With first field 2 and cells 100 wide, field 3 lands at x = 100 and its separator at
            // 198, the right edge of its cell.
            const int x = (i - plan.first) * m_cellWidth;
            line->Move(x + m_cellWidth - 2, 3);
            label->Move(x, 5);
            value->Move(x, m_rowHeight + 5);
        }
        // Fields outside the shown range are hidden, not destroyed. SetFieldText still finds them
        // by id, so they are up to date when scrolled into view.
        line->Show(shown);
        label->Show(shown);
        value->Show(shown);
    }
    if (plan.scrollButtons) {
        right->Move(plan.scrollX, 1);
        left->Move(plan.scrollX, m_rowHeight + 1);
    }
    right->Show(plan.scrollButtons);
    left->Show(plan.scrollButtons);
    query->Move(plan.queryX, 2);
    query->Show();
}

void FundAccountPanel::OnScrollLeft(wxCommandEvent&)
{
    if (m_firstShown > 0) --m_firstShown;
    ArrangeStrip();
}

void FundAccountPanel::OnScrollRight(wxCommandEvent&)
{
    // Keeps the first field between 0 and m_fieldCount - 1: with five fields it stops at 4, and
    // with none it does not move.
    if (m_firstShown < m_fieldCount - 1) ++m_firstShown;
    ArrangeStrip();
}

void FundAccountPanel::ShowValues()
{
    // Records that arrive before a look exists are still kept by Refresh_Internal, and the
    // builders read and draw them later.
    if (!m_list && !m_stripLook) return;
    ++m_drawCount;
    // Column ids 0 to 33 are visited; a column with a higher id would need this bound raised to
    // receive a value.
    for (int columnId = 0; columnId <= 33; ++columnId) {
        if (!m_columnPos.count(columnId)) continue;
        std::string text;
        // When FieldText gives no text, the cell keeps what it already shows.
        if (!FundAccount::FieldText(m_account, m_companion, columnId, m_list != nullptr, text)) continue;
        SetFieldText(columnId, qm::GbkToWx(text));
    }
}

void FundAccountPanel::SetFieldText(int columnId, const wxString& text)
{
    auto it = m_columnPos.find(columnId);
    if (it == m_columnPos.end()) return;
    const int pos = it->second;
    if (m_list) {
        int row, lc, vc;
        FundAccount::ListCell(pos, m_listRows, row, lc, vc);
        m_list->SetItem(row, vc, text);
        return;
    }
    wxStaticText* cell = dynamic_cast<wxStaticText*>(FindWindow(ID_VALUE0 + pos));
    if (!cell) return;
    cell->SetLabel(text);
    // In a cell 100 wide, a text wider than 98 switches the value to the panel's smaller font. The
    // size comparison stops the switch from being repeated, and the small font stays until the
    // strip is rebuilt.
    if (m_panelFont.GetPointSize() < cell->GetFont().GetPointSize()
        && cell->GetTextExtent(text).GetWidth() > m_cellWidth - 2)
        cell->SetFont(m_panelFont);
}

void FundAccountPanel::OnListContextRequest(wxContextMenuEvent& event)
{
    // The list's request is sent on as an ordinary context menu event of the panel, so
    // OnContextMenu serves the list and the bare panel alike.
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), event.GetPosition());
    menu.SetEventObject(this);
    GetEventHandler()->ProcessEvent(menu);
}

void FundAccountPanel::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    // Export is offered in the list look only, since ExportText takes its rows from the list.
    if (m_displayStyle == 1 || m_displayStyle == 3) menu.Append(ID_MENU_EXPORT, ListText("CONTEXTMENU_EXPORT"));
    menu.Append(ID_MENU_COLUMNCONFIG, ListText("CONTEXTMENU_COLUMNCONFIG"));
    PopupMenu(&menu);
}

void FundAccountPanel::OnColumnConfig(wxCommandEvent&)
{
    wxCommandEvent open(wxEVT_OPEN_CONFIG_PAGE);
    open.SetInt(85);
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->GetEventHandler()->ProcessEvent(open);
}

std::string FundAccountPanel::ExportText() const
{
    // The list has no header texts, so the first line is four empty cells. Rows follow as GBK text
    // with commas between the cells and CRLF at the end.
    std::string out = ",,,\r\n";
    if (!m_list) return out;
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        for (int c = 0; c < 4; ++c) {
            if (c) out += ",";
            out += qm::WxToGbk(ExportCell(m_list->GetItemText(row, c)));
        }
        out += "\r\n";
    }
    return out;
}

void FundAccountPanel::OnExport(wxCommandEvent&)
{
    if (!m_list) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::string prefix = cfg ? cfg->GetPanelName(kModuleId) : std::string();
    if (!cfg) prefix = "FundPanel";
    // The panel's name comes from the configuration, so it is cleaned before it becomes part of a
    // file name.
    prefix = CleanFileName(prefix);
    const wxString name = qm::GbkToWx(prefix) + wxDateTime::Now().Format("%Y%m%d") + ".csv";
    const wxString path = AskExportFile(this, name);
    if (!path.empty()) WriteExportFile(path, ExportText());
}

void FundAccountPanel::OnSize(wxSizeEvent& event)
{
    // The list keeps the size it was built with, and only its position and that of the button 10
    // pixels below it are restored. The strip is planned anew for the new width.
    if (m_list) {
        m_list->Move(0, 0);
        if (wxWindow* query = FindWindow(ID_QUERY)) query->Move(10, m_list->GetSize().GetHeight() + 10);
    } else if (m_stripLook) {
        ArrangeStrip();
        SetVirtualSize(GetClientSize());
    }
    // Skipped so that the default size handling runs as well.
    event.Skip();
}
