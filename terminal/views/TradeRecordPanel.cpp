/*
 * Shows the trades of all accounts in two lists, single trades and totals, with at most one
 * visible at a time. Static callbacks check a package's head and queue an event to the panel held
 * in g_tradeRecordPanel, adding a copy of the package where the handler needs one. The handlers
 * then read the records afresh from the services instead of showing the package itself. A finished
 * query reloads both lists, while a new trade or commission rate updates only what it names.
 * Changed settings rebuild the columns and must be followed by a full reload.
 */
#include "terminal/views/TradeRecordPanel.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/radiobut.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/WriteLog.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/TradeRecordText.h"
#include "terminal/views/ViewSupport.h"

// This one carries no data; the two below carry in GetInt the share-store id of a package copy,
// which their handler takes out with TakePackage.
wxDEFINE_EVENT(wxEVT_TRADERECORD_QRY_DONE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_TRADERECORD_COMMISSIONRATE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_TRADERECORD_RTN_TRADE, wxCommandEvent);

namespace {

// Window ids inside the panel only. List settings are looked up under kModuleId and kTotalListId
// instead, so the two kinds must not be mixed.
enum { ID_DETAIL_LIST = 0, ID_TOTAL_LIST = 1, ID_RADIO_DETAIL = 2, ID_RADIO_TOTAL = 3, ID_REQUERY = 4 };
// The group entries the panel's menu commands reach.
constexpr int kLastGroupCommand = 600;

// The static callbacks have no object to work on, so they reach the panel through this pointer;
// its lock keeps the panel from going away while an event is being queued.
LockedPointer<TradeRecordPanel> g_tradeRecordPanel;

using TradePackage = BusinessRtnPackage<PlatformStru_TradeInfo>;
using QryTradePackage = BusinessRspPackage<PlatformStru_TradeInfo>;
using CommissionPackage = BusinessRspPackage<PlatformStru_InstrumentCommissionRate>;

std::vector<CServiceProxy*> AllServices()
{
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetAllSvr() : std::vector<CServiceProxy*>();
}

// Posts a copy of the package through the share store.
void PostCopy(const char* package, int32_t size, wxEventType type)
{
    // Storing and queuing both happen inside With, so nothing is put into the store when there is
    // no panel whose handler would take it out again.
    g_tradeRecordPanel.With([&](TradeRecordPanel& p) {
        int32_t id = 0;
        PutShareData(nullptr, package, id, size, 0);
        wxCommandEvent* e = new wxCommandEvent(type);
        e->SetInt(id);
        wxQueueEvent(&p, e);
    });
}

// Takes the package copy out of the share store.
template <class P>
bool TakePackage(int32_t id, P& out)
{
    int32_t length = 0;
    const bool ok = GetShareData(id, nullptr, &out, &length, (int32_t)sizeof(P), nullptr);
    // Removed before the result is judged, so an entry of the wrong length does not stay in the
    // store either.
    RemoveShareData(id);
    return ok && length == (int32_t)sizeof(P);
}

// Stops at the first zero byte or after n bytes, so a field filled to its last byte without a
// terminator is not read past its end.
std::string Field(const char* f, size_t n) { return std::string(f, strnlen(f, n)); }

// The shared list behaviour of one of the two lists; own groups take the row's InstrumentID.
template <class Key, class Record>
std::unique_ptr<CListBehaviour> MakeBehaviour(wxWindow* panel, CDataListCtrl<Key, Record>* list, int listId, int page,
                                              const char* prefixKey)
{
    ListBehaviourParams p;
    p.listId = listId;
    p.settingsPage = page;
    p.exportPrefix = ListText(prefixKey);
    p.rowSeparator = true;
    // The lambda keeps the raw list pointer and runs later, so the list must outlive the
    // behaviour. A row without a record gives an empty id.
    p.rowInstrument = [list](long row) {
        Record r;
        return list->GetValueByRow(row, r) ? Field(r.InstrumentID, sizeof r.InstrumentID) : std::string();
    };
    return std::unique_ptr<CListBehaviour>(new CListBehaviour(panel, list, p));
}

// Rebuilds a list from scratch: rows and columns go first, then the look and the visible columns
// come from the configuration. The list is left without rows, so the caller has to load the data
// again; without a configuration it also stays without columns.
template <class List>
void ApplySettings(List* list, int listId, const std::set<int>& leftAligned)
{
    if (!list) return;
    list->DeleteAllItems();
    {
        std::lock_guard<std::recursive_mutex> lock(list->GetLock());
        list->ClearAll();
    }
    list->DeleteAllColumns();
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    uint32_t textColour = 0;
    if (ListAppearance* look = cfg->GetListCfg(listId)) {
        views::ApplyListLook(list, *look, true);
        textColour = (uint32_t)look->TextColor;
    }
    std::map<int, int> columns;
    const int n = cfg->GetListVisibleColumnCount(listId);
    for (int i = 0; i < n; ++i) {
        ListColumnCfg* col = cfg->GetListVisibleColumn(listId, i);
        if (!col) continue;
        // The position comes from the list, not from i, because a missing column entry is skipped:
        // if entry 1 of 0, 1 and 2 is null, entry 2 lands at position 1.
        const int pos = list->GetColumnCount();
        list->InsertColumn(pos, qm::LanguageTextToWx(cfg->GetColumnText(listId, col->id)),
                           leftAligned.count(col->id) ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT, col->Width);
        columns[col->id] = pos;
    }
    // Set after the loop, so the list gets the complete map at once; a column that is not visible
    // has no entry in it.
    list->m_mapColumnIndex = columns;
    list->m_TextColour = textColour;
}

} // namespace

wxBEGIN_EVENT_TABLE(TradeRecordPanel, wxPanel)
    EVT_SIZE(TradeRecordPanel::OnSize)
    EVT_RADIOBUTTON(ID_RADIO_DETAIL, TradeRecordPanel::OnRadio)
    EVT_RADIOBUTTON(ID_RADIO_TOTAL, TradeRecordPanel::OnRadio)
    EVT_BUTTON(ID_REQUERY, TradeRecordPanel::OnRequery)
    EVT_COMMAND(wxID_ANY, wxEVT_SUBSCRIBE_EVENTS, TradeRecordPanel::OnModuleSubscribe)
    EVT_COMMAND(wxID_ANY, wxEVT_QUERY_RECORD_COUNT, TradeRecordPanel::OnModuleRequery)
    EVT_COMMAND(wxID_ANY, wxEVT_CFG_CHANGED, TradeRecordPanel::OnCfgChanged)
    EVT_COMMAND(wxID_ANY, wxEVT_TRADERECORD_QRY_DONE, TradeRecordPanel::OnQryTradeDone)
    EVT_COMMAND(wxID_ANY, wxEVT_TRADERECORD_COMMISSIONRATE, TradeRecordPanel::OnCommissionRate)
    EVT_COMMAND(wxID_ANY, wxEVT_TRADERECORD_RTN_TRADE, TradeRecordPanel::OnTrade)
    EVT_COMMAND(wxID_ANY, wxEVT_TRADES_RECALCULATED, TradeRecordPanel::OnQryTradeDone)
    EVT_CONTEXT_MENU(TradeRecordPanel::OnContextMenu)
    EVT_MENU(qm_list::kCmdAutoColumnWidth, TradeRecordPanel::OnMenuCommand)
    EVT_MENU(qm_list::kCmdExport, TradeRecordPanel::OnMenuCommand)
    EVT_MENU(qm_list::kCmdColumnConfig, TradeRecordPanel::OnMenuCommand)
    EVT_MENU_RANGE(qm_list::kCmdFirstGroup, kLastGroupCommand, TradeRecordPanel::OnMenuCommand)
wxEND_EVENT_TABLE()

TradeRecordPanel::TradeRecordPanel(wxWindow* parent)
    : wxPanel(parent, kModuleId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    m_log = new CWriteLog(1, "TradeRecordPanel.log");
    SetBackgroundColour(wxColour(255, 255, 240));
    CServiceProxy* svr = views::CurrentSvr();
    if (svr && svr->IsModuleSupported(kModuleId))
        m_detail = new TradeListCtrl(this, ID_DETAIL_LIST, wxDefaultPosition, wxDefaultSize, &TradeInfoItemText);
    if (svr && svr->IsModuleSupported(kTotalListId))
        m_total = new TradeTotalListCtrl(this, ID_TOTAL_LIST, wxDefaultPosition, wxDefaultSize, &TradeTotalInfoItemText);
    // The radio buttons exist only when there are two lists to switch between. wxRB_GROUP on the
    // first starts a group that the second joins, so selecting one clears the other.
    if (m_detail && m_total) {
        m_radioDetail = new wxRadioButton(this, ID_RADIO_DETAIL, ListText("DETAIL_TEXT"), wxDefaultPosition,
                                          wxSize(60, 20), wxRB_GROUP);
        m_radioTotal = new wxRadioButton(this, ID_RADIO_TOTAL, ListText("SUM_TEXT"), wxDefaultPosition, wxSize(60, 20));
    }
    if (m_detail) {
        if (m_radioDetail) m_radioDetail->SetValue(true);
        m_detail->Show();
        if (m_total) m_total->Hide();
    } else if (m_total) {
        m_total->Show();
        // With the totals list alone the mode has to say so, since ShownBehaviour and the settings
        // page are chosen by it.
        m_mode = 1;
    }
    m_requery = new wxButton(this, ID_REQUERY, ListText("BUTTON_REQRY_CAPTION"), wxDefaultPosition, wxSize(80, 20));
    if (m_detail) m_detailBehaviour = MakeBehaviour(this, m_detail, kModuleId, 77, "DETAIL_TEXT");
    if (m_total) m_totalBehaviour = MakeBehaviour(this, m_total, kTotalListId, 78, "SUM_TEXT");
    for (wxExtListCtrl* list : {static_cast<wxExtListCtrl*>(m_detail), static_cast<wxExtListCtrl*>(m_total)}) {
        if (!list) continue;
        list->Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, &TradeRecordPanel::OnContextMenu, this);
        // Each lambda captures the behaviour of its own list, so a resize in one list is not
        // reported for the other; Skip leaves the event to further handlers.
        CListBehaviour* behaviour = list == m_detail ? m_detailBehaviour.get() : m_totalBehaviour.get();
        list->Bind(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, [behaviour](wxExtListEvent& event) {
            behaviour->OnColumnResized(event.GetColumn());
            event.Skip();
        });
    }
    // Set before Subscribe, because a callback may come as soon as it is registered and would
    // otherwise find no panel to post to.
    g_tradeRecordPanel.Set(this);
    ApplyListSettings();
    Subscribe(true);
}

TradeRecordPanel::~TradeRecordPanel()
{
    // Cleared first, so that callbacks still registered find no panel and post nothing. The
    // behaviours go next, while the lists they point to still exist; the base class destroys the
    // child windows later.
    g_tradeRecordPanel.Clear(this);
    m_detailBehaviour.reset();
    m_totalBehaviour.reset();
    delete m_log;
}

// Only the last package of a reply queues an event, so a reply of three packages causes one
// refresh. No copy is needed because the handler reads all trades from the services.
int TradeRecordPanel::OnRspQryTrade(int32_t, char* package)
{
    const auto* head = reinterpret_cast<const BusinessHead*>(package);
    if (!package || head->BID != BID_RspQryTrade || head->Size != (int32_t)sizeof(QryTradePackage)) return 0;
    if (!reinterpret_cast<const QryTradePackage*>(package)->bIsLast) return 0;
    g_tradeRecordPanel.With([](TradeRecordPanel& p) { wxQueueEvent(&p, new wxCommandEvent(wxEVT_TRADERECORD_QRY_DONE)); });
    return 0;
}

// Posts each rate package, last or not, since each names its own instrument or product. One that
// reports an error is posted too and dropped in OnCommissionRate.
int TradeRecordPanel::OnRspQryCommissionRate(int32_t, char* package)
{
    const auto* head = reinterpret_cast<const BusinessHead*>(package);
    if (!package || head->BID != BID_RspQryInstrumentCommissionRate || head->Size != (int32_t)sizeof(CommissionPackage))
        return 0;
    PostCopy(package, head->Size, wxEVT_TRADERECORD_COMMISSIONRATE);
    return 0;
}

int TradeRecordPanel::OnRtnTrade(int32_t, char* package)
{
    const auto* head = reinterpret_cast<const BusinessHead*>(package);
    if (!package || head->BID != BID_RtnTrade || head->Size != (int32_t)sizeof(TradePackage)) return 0;
    PostCopy(package, head->Size, wxEVT_TRADERECORD_RTN_TRADE);
    return 0;
}

// Both branches must use the same subscriber id, kModuleId, or the second could not take off what
// the first registered.
void TradeRecordPanel::Subscribe(bool on)
{
    if (!CPlatformSvrMgr::GetInstance()) return;
    for (CServiceProxy* svr : AllServices()) {
        if (on) {
            svr->SubscribeBusinessData(BID_RspQryTrade, kModuleId, &TradeRecordPanel::OnRspQryTrade, true);
            svr->SubscribeBusinessData(BID_RspQryInstrumentCommissionRate, kModuleId,
                                       &TradeRecordPanel::OnRspQryCommissionRate, false);
            svr->SubscribeBusinessData(BID_RtnTrade, kModuleId, &TradeRecordPanel::OnRtnTrade, true);
        } else {
            svr->UnSubscribeBusinessData(BID_RspQryTrade, kModuleId);
            svr->UnSubscribeBusinessData(BID_RspQryInstrumentCommissionRate, kModuleId);
            svr->UnSubscribeBusinessData(BID_RtnTrade, kModuleId);
        }
    }
}

// The value 1 subscribes; 0 or another value unsubscribes.
void TradeRecordPanel::OnModuleSubscribe(wxCommandEvent& event) { Subscribe(event.GetInt() == 1); }

// Returns the sum of the services' trade counts in the event itself: counts of 3 and 5 give 8. The
// sender can read it only if it has the event processed synchronously. A value other than 1 leaves
// the event unchanged.
void TradeRecordPanel::OnModuleRequery(wxCommandEvent& event)
{
    if (event.GetInt() != 1) return;
    long count = 0;
    for (CServiceProxy* svr : AllServices()) {
        std::vector<PlatformStru_TradeInfo> trades;
        count += svr->GetAllTrades(trades);
    }
    event.SetExtraLong(count);
}

// A mode other than 1 means the detail list. Setting the radio buttons from code sends no radio
// event, so this does not run back into OnRadio.
void TradeRecordPanel::SetMode(int mode)
{
    if (mode == 1) {
        if (m_detail) m_detail->Hide();
        if (m_total) m_total->Show();
        m_mode = 1;
    } else {
        if (m_total) m_total->Hide();
        if (m_detail) m_detail->Show();
        m_mode = 0;
    }
    if (m_radioDetail) m_radioDetail->SetValue(m_mode == 0);
    if (m_radioTotal) m_radioTotal->SetValue(m_mode == 1);
    LayoutControls();
}

void TradeRecordPanel::OnRadio(wxCommandEvent& event) { SetMode(event.GetId() == ID_RADIO_TOTAL ? 1 : 0); }

// Only sends one query per service; the lists change later, when the replies arrive through
// OnRspQryTrade.
void TradeRecordPanel::OnRequery(wxCommandEvent&)
{
    for (CServiceProxy* svr : AllServices()) {
        CThostFtdcQryTradeField req;
        // Zeroed so that no leftover stack bytes are taken for filter values.
        std::memset(&req, 0, sizeof req);
        svr->ReqQryTrade(req, 0);
    }
}

// Gathers the records of all services first, so each list gets them in a single SetData call.
// Without a manager or services it returns early and the lists keep their rows.
void TradeRecordPanel::FullRefresh()
{
    if (!CPlatformSvrMgr::GetInstance()) return;
    const std::vector<CServiceProxy*> services = AllServices();
    if (services.empty()) return;
    std::vector<PlatformStru_TradeInfo> trades;
    std::vector<PlatformStru_TradeTotalInfo> totals;
    for (CServiceProxy* svr : services) {
        std::vector<PlatformStru_TradeInfo> t;
        svr->GetAllTrades(t);
        trades.insert(trades.end(), t.begin(), t.end());
        std::vector<PlatformStru_TradeTotalInfo> s;
        svr->GetAllTradeTotals(s);
        totals.insert(totals.end(), s.begin(), s.end());
    }
    if (m_detail) m_detail->SetData(trades);
    if (m_total) m_total->SetData(totals);
}

// Also handles wxEVT_TRADES_RECALCULATED, which needs the same full reload.
void TradeRecordPanel::OnQryTradeDone(wxCommandEvent&) { FullRefresh(); }

// Rereads the trades and totals that a new commission rate affects, from all services, and updates
// them one instrument at a time.
void TradeRecordPanel::RefreshCommission(const std::string& text)
{
    CServiceProxy* current = views::CurrentSvr();
    if (!current || text.empty()) return;
    std::set<std::string> instruments;
    // The text may name a product or a single instrument. When the product lookup finds nothing,
    // the text itself is taken as the one instrument to refresh.
    if (current->GetInstrumentSetByProductID(text, instruments) < 1) instruments = {text};
    const std::vector<CServiceProxy*> services = AllServices();
    for (const std::string& id : instruments) {
        std::vector<PlatformStru_TradeInfo> trades;
        std::vector<PlatformStru_TradeTotalInfo> totals;
        for (CServiceProxy* svr : services) {
            std::vector<PlatformStru_TradeInfo> t;
            svr->GetTradesOfInstrument(id, t);
            trades.insert(trades.end(), t.begin(), t.end());
            std::vector<PlatformStru_TradeTotalInfo> s;
            svr->GetTradeTotalsOfInstrument(id, s);
            totals.insert(totals.end(), s.begin(), s.end());
        }
        // Instruments without records are skipped, so the lists are not called with empty data.
        if (m_detail && !trades.empty()) m_detail->UpdateData(trades);
        if (m_total && !totals.empty()) m_total->UpdateData(totals);
    }
}

void TradeRecordPanel::OnCommissionRate(wxCommandEvent& event)
{
    CommissionPackage pkg;
    if (!TakePackage(event.GetInt(), pkg)) return;
    if (pkg.RspInfo.ErrorID != 0 || !CPlatformSvrMgr::GetInstance()) return;
    RefreshCommission(Field(pkg.Record.InstrumentID, sizeof pkg.Record.InstrumentID));
}

// Uses the package only to find the account, the trade and the instrument; the rows come from that
// account's service. An unknown account ends the handling, and a trade the service cannot find
// still lets the totals be updated.
void TradeRecordPanel::OnTrade(wxCommandEvent& event)
{
    TradePackage pkg;
    if (!TakePackage(event.GetInt(), pkg)) return;
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    if (!mgr) return;
    CServiceProxy* svr = mgr->GetSvrByAccount(Field(pkg.Record.Account, sizeof pkg.Record.Account));
    if (!svr) return;
    PlatformStru_TradeInfo trade;
    if (svr->GetTradeInfo(TradeKey(pkg.Record), trade) && m_detail) m_detail->UpdateOne(trade);
    std::vector<PlatformStru_TradeTotalInfo> totals;
    if (svr->GetTradeTotalsOfInstrument(Field(pkg.Record.InstrumentID, sizeof pkg.Record.InstrumentID), totals) > 0
        && m_total)
        m_total->UpdateData(totals);
}

// The sets name the column ids aligned to the left; the others are aligned to the right.
// FullRefresh comes last because ApplySettings has emptied both lists.
void TradeRecordPanel::ApplyListSettings()
{
    ApplySettings(m_detail, kModuleId, {0, 9, 10});
    ApplySettings(m_total, kTotalListId, {0});
    FullRefresh();
}

void TradeRecordPanel::OnCfgChanged(wxCommandEvent&) { ApplyListSettings(); }

void TradeRecordPanel::LayoutControls()
{
    const wxSize size = GetClientSize();
    // Keeps 22 pixels at the bottom for the buttons: a height of 300 gives lists of 278. A panel
    // lower than 22 gives 0 instead of a negative height.
    const int h = std::max(0, size.GetHeight() - 22);
    if (m_detail) m_detail->SetSize(0, 0, size.GetWidth(), h);
    if (m_total) m_total->SetSize(0, 0, size.GetWidth(), h);
    int x = 8;
    if (m_radioDetail) {
        m_radioDetail->Move(x, h);
        // GetRight is the last pixel inside the button, hence the 1 before the gap. With buttons
        // 60 wide, the first spans 8 to 67, the second starts at 76 and the requery button at 152.
        x = m_radioDetail->GetRect().GetRight() + 1 + 8;
    }
    if (m_radioTotal) {
        m_radioTotal->Move(x, h);
        x = m_radioTotal->GetRect().GetRight() + 1 + 16;
    } else {
        x = 16;
    }
    if (m_requery) m_requery->Move(x, h);
}

// Null when the list of the current mode was not created, so callers must check.
CListBehaviour* TradeRecordPanel::ShownBehaviour() const
{
    return m_mode == 1 ? m_totalBehaviour.get() : m_detailBehaviour.get();
}

void TradeRecordPanel::OnContextMenu(wxContextMenuEvent& event)
{
    // A request from a row, and the panel's own event (its id is the window's), end the standard
    // entries with a separator before the groups.
    const bool flag = event.GetId() != 0;
    // PopupMenu returns only after the menu is closed, so the local owner keeps it alive long
    // enough and frees it afterwards.
    std::unique_ptr<wxMenu> menu(BuildListContextMenu(flag, true, true));
    PopupMenu(menu.get());
}

void TradeRecordPanel::OnMenuCommand(wxCommandEvent& event)
{
    if (CListBehaviour* behaviour = ShownBehaviour()) {
        behaviour->HandleCommand(event.GetId());
        return;
    }
    // Without the shown list only its column settings remain.
    if (event.GetId() == qm_list::kCmdColumnConfig)
        OpenListSettingsPage(this, m_mode == 1 ? kTotalListId : kModuleId, m_mode == 1 ? 78 : 77);
}

void TradeRecordPanel::OnSize(wxSizeEvent& event)
{
    LayoutControls();
    // Skip lets the default size handling run as well.
    event.Skip();
}
