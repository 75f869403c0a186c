/*
 * Shows an account's positions, position details and combination positions in three keyed lists
 * and runs their menu commands. Events carry the id of a shared-store entry; a handler takes the
 * package out of the store and uses it at most to learn which account and instrument changed. The
 * rows themselves are read again from the trading service, either for one instrument or for the
 * whole list. The position and detail lists keep a sequence number per service and instrument,
 * passed along with such a read. Menu choices go through RunMenuCommand, or straight to the list's
 * behaviour object, and selected positions leave as events processed by the top window.
 */
#include "terminal/views/PositionLists.h"

#include <cstddef>
#include <cstring>

#include <wx/app.h>
#include <wx/menu.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/WriteLog.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/OrderCancel.h"
#include "terminal/views/OrderNotices.h"
#include "terminal/views/PositionItemText.h"
#include "terminal/views/PositionServices.h"
#include "terminal/views/QuotHost.h"
#include "terminal/widgets/StaticTexts.h"
#include "terminal/widgets/msgbox/MessageBoxDlg.h"

using namespace positionlist;

namespace {

using PositionPackage = BusinessRspFilterPackage<PlatformStru_Position>;
using DetailPackage = BusinessRspFilterPackage<PlatformStru_PositionDetail>;
using CombDetailPackage = BusinessRspFilterPackage<PlatformStru_PositionDetailComb>;
using MarginRatePackage = BusinessRspPackage<PlatformStru_InstrumentMarginRate>;
using TradePackage = BusinessRtnPackage<PlatformStru_TradeInfo>;
using OrderPackage = BusinessRtnPackage<PlatformStru_OrderInfo>;
using ExecOrderPackage = BusinessRtnPackage<PlatformStru_ExecOrderField>;
using QuotePackage = BusinessQuotPackage<PlatformStru_DepthMarketData>;
// TakePackage fills these structures as raw bytes from the shared store, so their sizes have to
// agree with whoever puts the entries there. A changed record field stops the build here instead
// of shifting the fields read at run time.
static_assert(sizeof(PositionPackage) == 736, "position answer package");
static_assert(sizeof(DetailPackage) == 576, "position-detail answer package");
static_assert(sizeof(CombDetailPackage) == 400, "combination-detail answer package");
static_assert(sizeof(MarginRatePackage) == 256, "margin-rate answer package");
static_assert(sizeof(TradePackage) == 416, "trade package");
static_assert(sizeof(OrderPackage) == 936, "order package");
static_assert(sizeof(ExecOrderPackage) == 560, "exercise-order package");
static_assert(sizeof(QuotePackage) == 696, "quote package");

// Fixed record fields may be filled to their last byte with no terminator. The length is therefore
// bounded by N: a char[4] holding "ABCD" gives four characters and does not read on into the next
// field.
template <size_t N>
std::string Field(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}

// Copies the entry into the zero-filled package; false (entry kept) when it is gone or too large.
template <class P>
bool TakePackage(int32_t id, P& package)
{
    // Zeroing first means that fields the copy does not reach read as empty strings and zero
    // numbers.
    std::memset(static_cast<void*>(&package), 0, sizeof package);
    int32_t length = 0;
    if (!GetShareData(id, nullptr, &package, &length, (int32_t)sizeof package, nullptr)) return false;
    // Taking an entry uses it up. A handler that calls this twice with one id gets its data the
    // first time only.
    RemoveShareData(id);
    return true;
}

// Either flag is enough. PositionService then finds the service by the record's investor instead
// of taking the current one.
bool MultiAccount() { return PlatformCfg::NetVersion || PlatformCfg::LocalVersion; }

wxWindow* TopWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// The list's looks and columns from its settings; false when there are none.
struct LookParams {
    // Id under which the settings hold this list's looks, visible columns and column captions.
    int listId;
    // True for the combination list only; the other two take the settings as they stand.
    bool swapLineColours;   // even-line setting to the odd lines and back
    bool columnColours;     // each column takes its record's text colour
    // Asked with the column's settings id, not its place on screen, so alignment follows a column
    // when the order changes.
    bool (*leftAligned)(int columnId);
};

// Appends the visible columns and records in columnMap where each id landed. Without settings it
// returns false with columnMap emptied and textColour untouched.
bool ApplyLook(wxExtGenericListCtrl* list, const LookParams& lp, std::map<int, int>& columnMap, uint32_t& textColour)
{
    columnMap.clear();
    CfgMgr* cfg = CfgMgr::GetInstance();
    ListAppearance* look = cfg ? cfg->GetListCfg(lp.listId) : nullptr;
    if (!look) return false;
    list->SetHeadBgColour(ColourFromCfg(look->HeadBgColor));
    list->SetHeadTextColour(ColourFromCfg(look->HeadColor));
    list->SetBackgroundColour(ColourFromCfg(look->BgColor));
    list->SetForegroundColour(ColourFromCfg(look->TextColor));
    list->SetFont(FontFromCfg(look->Font));
    const wxColour odd = ColourFromCfg(look->OddLineBgColor), even = ColourFromCfg(look->EvenLineBgColor);
    list->SetOddLineBgColour(lp.swapLineColours ? even : odd);
    list->SetEvenLineBgColour(lp.swapLineColours ? odd : even);
    textColour = (uint32_t)look->TextColor;
    const int n = cfg->GetListVisibleColumnCount(lp.listId);
    for (int i = 0; i < n; ++i) {
        ListColumnCfg* c = cfg->GetListVisibleColumn(lp.listId, i);
        // A missing column entry is passed over, and the rest still go in.
        if (!c) continue;
        wxExtListItem col;
        col.m_mask = wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH;
        col.m_text = qm::LanguageTextToWx(cfg->GetColumnText(lp.listId, c->id));
        col.m_format = lp.leftAligned(c->id) ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT;
        col.m_width = c->Width;
        if (lp.columnColours) {
            col.m_mask |= wxLIST_MASK_EXT_TEXTCOLOUR;
            col.m_textColour = ColourFromCfg(c->TextColor);
        }
        col.m_columnId = c->id;
        // The position comes from the control and not from i, so a skipped entry leaves no gap: if
        // entry 1 of 0..2 is missing, entry 2 becomes column 1 and is mapped there.
        const int pos = list->GetColumnCount();
        list->InsertColumn(pos, col);
        columnMap[c->id] = pos;
    }
    return true;
}

// Deletes rows, records and columns, then builds the columns anew from the settings.
template <class List>
void ResetColumns(List* list, const LookParams& lp)
{
    // The rows go together with the columns, so a caller that wants data on screen has to load it
    // afterwards. If there are no settings, the list ends with no columns and an empty column map.
    list->ClearAll();
    if (list->GetColumnCount() > 0) list->DeleteAllColumns();
    list->m_mapColumnIndex.clear();
    std::map<int, int> columns;
    ApplyLook(list, lp, columns, list->m_TextColour);
    list->m_mapColumnIndex = columns;
}

// The records of every service, first service first.
template <class Record>
std::vector<Record> FromEveryService(int (IPlatformSingleSvr::*getter)(std::vector<Record>&))
{
    // The getter is a member pointer, so one loop serves both positions and combination positions.
    // The buffer is emptied before each call, which keeps one service's records from being
    // appended twice.
    std::vector<Record> all, one;
    for (IPlatformSingleSvr* svr : PositionRegistry().All()) {
        one.clear();
        (svr->*getter)(one);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// Builds the object that supplies the standard menu and its commands. The refill callback captures
// the list, so the list has to outlive the returned object; each list keeps it in m_behaviour.
std::unique_ptr<CListBehaviour> MakeBehaviour(wxWindow* list, wxExtGenericListCtrl* ctrl, int listId, int page,
                                              const char* prefixKey, bool (*left)(int), std::function<void()> refill)
{
    ListBehaviourParams params;
    params.listId = listId;
    params.settingsPage = page;
    params.exportPrefix = ListText(prefixKey);
    params.ownGroupEntry = true;
    params.rowSeparator = true;
    params.leftAligned = left;
    params.refill = std::move(refill);
    std::unique_ptr<CListBehaviour> behaviour(new CListBehaviour(list, ctrl, params));
    // The drag handler holds a bare pointer, so the behaviour must stay alive as long as the
    // control can send this event.
    CListBehaviour* b = behaviour.get();
    // A resized column stores its width in the list settings.
    ctrl->Bind(wxEVT_COMMAND_EXTLIST_COL_END_DRAG, [b](wxExtListEvent& e) {
        b->OnColumnResized(e.GetColumn());
        // Skipping lets other handlers of the same event run as well.
        e.Skip();
    });
    return behaviour;
}

// Adds each selected row's instrument (from its record) to the group, up to the subscription
// limit, and announces the group change. service(record) gives the service whose limit holds;
// without one the walk ends, with the limit message unless silent.
template <class List, class Record>
void AddRecordsToGroup(List* list, int groupIndex, IPlatformSingleSvr* (*service)(const Record&), bool silentWithoutService)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    bool added = false;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        Record r;
        // A row whose record cannot be read is passed over and does not stop the walk.
        if (!list->IsSelected(row) || !list->GetValueByRow((int)row, r)) continue;
        IPlatformSingleSvr* svr = service(r);
        if (!svr && silentWithoutService) return;
        // The group's size is read again for each row because earlier rows may have filled it.
        // With a limit of 50 and 49 instruments in the group, a first new instrument goes in, and
        // the next selected row brings the message and ends the walk. What was added before that
        // stays and is still announced.
        if (!svr || cfg->GetGroupInstrumentCount(groupIndex) >= svr->GetMaxSubscribeCount()) {
            list->Behaviour().showMessage(ListText("OVER_LIMIT_OF_GROUP"), ListText("USERLOGINDLG_ERROR"));
            break;
        }
        cfg->AddGroupInstrument(groupIndex, Field(r.InstrumentID).c_str());
        added = true;
    }
    if (!added) return;
    int32_t entry = 0;
    // The entry travels by id inside the event, and whoever receives the event is expected to take
    // it from the store.
    PutShareData("1", nullptr, entry, 0, 0);
    wxWindow* top = TopWindow();
    if (!top) {
        // With no window to receive the event nobody would collect the entry, so it is taken back
        // here.
        RemoveShareData(entry);
        return;
    }
    // wxQueueEvent takes ownership and delivers later, so the event has to be on the heap and must
    // not be deleted here.
    wxCommandEvent* event = new wxCommandEvent(wxEVT_CONFIG_ITEMS_CHANGED, kPanelId);
    event->SetInt(entry);
    wxQueueEvent(top->GetEventHandler(), event);
}

// With several accounts the record's InvestorID picks the service, and the result may be null.
// Otherwise the current service answers for any record.
IPlatformSingleSvr* PositionService(const PlatformStru_Position& p)
{
    IPositionRegistry& reg = PositionRegistry();
    return MultiAccount() ? reg.ByAccount(Field(p.InvestorID)) : reg.Current();
}

// The record is not looked at; the parameter is there to fit the service callback of
// AddRecordsToGroup.
IPlatformSingleSvr* CurrentService(const PlatformStru_PositionDetail&) { return PositionRegistry().Current(); }

bool LeftFirstColumn(int id) { return id == 0; }
bool LeftFirstTwoColumns(int id) { return id == 0 || id == 1; }

void DefaultMessage(const wxString& text, const wxString& caption) { ShowMessageBoxDlg(text, caption, wxOK); }
// One pointer shared by all detail lists; SetMessageFn replaces it for every one of them.
void (*g_detailMessage)(const wxString&, const wxString&) = &DefaultMessage;

// Puts the row text on a line of its own between two quote lines, below the leading sentence. The
// row is read from the control, so the log has what the user saw.
void WriteUserLog(const std::string& leading, wxExtGenericListCtrl* list, long row)
{
    ordercancel::WriteUserLog(leading + "\n\"\n" + RowLogText(list, row) + "\n\"");
}

} // namespace

namespace positionlist {

// Decides how far a trade reaches. For these flags the trade handlers refresh each instrument that
// has details; for others, such as '0' or '5', just the traded one.
bool IsClosingOffset(char f) { return f == '1' || f == '2' || f == '3' || f == '4' || f == '6'; }

// Gives -1 when nothing is selected. With several rows selected, the topmost one counts and the
// others are ignored.
long FirstSelectedRow(const wxExtGenericListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Joins the cells in column order as "caption=[cell], caption=[cell]", in GBK. A list without
// columns gives an empty string.
std::string RowLogText(wxExtGenericListCtrl* list, long row)
{
    std::string out;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        wxExtListItem head;
        head.m_mask = wxLIST_MASK_TEXT;
        list->GetColumn(c, head);
        if (c > 0) out += ", ";
        out += qm::WxToGbk(head.m_text) + "=[" + qm::WxToGbk(list->GetItemText(row, c)) + "]";
    }
    return out;
}

std::string StatisticsText(const std::string& text, int rows)
{
    // At most 462 bytes, never ending on the first byte of a double-byte character.
    size_t end = 0;
    // Steps by whole characters, taking a byte of 0x81 or more as the first of two. After 461
    // single-byte characters a double-byte one would reach 463, so the cut falls at 461. The limit
    // covers the text alone; the row count is appended after it.
    while (end < text.size()) {
        const size_t step = (unsigned char)text[end] >= 0x81 ? 2 : 1;
        if (end + step > 462) break;
        end += step;
    }
    // If the text ends on a lone first byte, end runs one past its size; substr clamps the length,
    // so this stays in range.
    return text.substr(0, end) + std::to_string(rows);
}

} // namespace positionlist

// =============================================================================================
// Position list

CPositionInfoList::CPositionInfoList(wxWindow* parent, const wxString& name)
    : PositionListCtrl(parent, kPositionListId, wxDefaultPosition, wxDefaultSize, &PositionItemText, name)
{
    // The behaviour has to exist before the first event or menu can reach the list, as the menu
    // code uses m_behaviour without a null test.
    m_behaviour = MakeBehaviour(this, this, kPositionListId, 79, "Name_Position", &LeftFirstColumn, [this] { ReloadAll(); });
    m_log = new CWriteLog(1, "PositionInfoList.log");
    Bind(wxEVT_RSP_QRY_POSITION, &CPositionInfoList::OnRspQryPosition, this);
    Bind(wxEVT_RSP_QRY_MARGINRATE, &CPositionInfoList::OnMarginRate, this);
    Bind(wxEVT_RTN_TRADE, &CPositionInfoList::OnRtnTrade, this);
    Bind(wxEVT_RTN_ORDER, &CPositionInfoList::OnRtnOrder, this);
    Bind(wxEVT_RTN_EXECORDER, &CPositionInfoList::OnRtnExecOrder, this);
    Bind(wxEVT_RTN_DEPTHMARKETDATA, &CPositionInfoList::OnQuote, this);
    Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &CPositionInfoList::OnItemSelected, this);
    Bind(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, &CPositionInfoList::OnItemActivated, this);
    Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, &CPositionInfoList::OnContextMenu, this);
    // Comes last because it builds the columns and then loads the rows.
    ApplyListSettings();
}

CPositionInfoList::~CPositionInfoList()
{
    // The dialogs are released while the list and its log still exist, and not later with the
    // other members.
    m_move.reset();
    m_swap.reset();
    delete m_log;
}

// ResetColumns drops the rows too, so the reload has to follow it.
void CPositionInfoList::ApplyListSettings()
{
    ResetColumns(this, {kPositionListId, false, true, &LeftFirstColumn});
    ReloadAll();
}

// Replaces the whole content. The sequences in m_sequences stay as they are, so later refreshes go
// on from the numbers already seen.
void CPositionInfoList::ReloadAll() { SetData(FromEveryService<PlatformStru_Position>(&IPlatformSingleSvr::GetPositions)); }

// Looks up with find so that asking adds no entry. The 0 for an unknown pair equals the value
// RefreshInstrument starts from.
int CPositionInfoList::SeenSequence(int accountIndex, const std::string& instrumentId) const
{
    auto a = m_sequences.find(accountIndex);
    if (a == m_sequences.end()) return 0;
    auto i = a->second.find(instrumentId);
    return i == a->second.end() ? 0 : i->second;
}

// Reads one instrument of one account again and replaces its rows. Note the argument order,
// instrument first: the detail list's method of the same name takes the account first, and as both
// are strings the compiler cannot tell them apart.
void CPositionInfoList::RefreshInstrument(const std::string& instrumentId, const std::string& account)
{
    IPositionRegistry& reg = PositionRegistry();
    IPlatformSingleSvr* svr = reg.ByAccount(account);
    if (!svr) return;
    // Creates the entry with 0 on first use. The reference stays valid during the call below
    // because std::map does not move its elements.
    int& seen = m_sequences[reg.IndexOf(svr)][instrumentId];
    std::set<PositionKey> keys;
    std::vector<PlatformStru_Position> records;
    int seq = seen;
    // The last seen sequence goes in and the service's own comes back in seq. A result of 1 leaves
    // both the rows and the stored sequence alone.
    if (svr->GetPositionKeysOfInstrument(instrumentId, keys, records, seq) == 1) return;
    seen = seq;
    std::set<int32_t> ids;
    for (const PlatformStru_Position& p : records) ids.insert(p.RecordID);
    // The update needs one distinct key and one distinct RecordID per record. Three records with
    // the ids 7, 7 and 9 give a set of two, so the rows on screen stay as they were.
    if (keys.size() != records.size() || ids.size() != records.size()) return;
    UpdateInstrumentData(account, instrumentId, records, ids);
}

void CPositionInfoList::OnRspQryPosition(wxCommandEvent& e)
{
    PositionPackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    // The filter tells what the query was for: an instrument refreshes just that one, an empty
    // filter reloads the whole list. From the record only the account is used.
    const std::string instrument = Field(p.QryFilter);
    if (!instrument.empty()) RefreshInstrument(instrument, Field(p.Record.Account));
    else ReloadAll();
}

void CPositionInfoList::OnMarginRate(wxCommandEvent& e)
{
    MarginRatePackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    const std::string instrument = Field(p.Record.InstrumentID);
    // A failed answer or one without an instrument changes nothing. A good one is applied to each
    // account, since the handler does not narrow it to one.
    if (p.RspInfo.ErrorID != 0 || instrument.empty()) return;
    for (const std::string& account : PositionRegistry().AccountNames()) RefreshInstrument(instrument, account);
}

void CPositionInfoList::OnRtnTrade(wxCommandEvent& e)
{
    TradePackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    const std::string account = Field(p.Record.Account);
    IPlatformSingleSvr* svr = PositionRegistry().ByAccount(account);
    if (!svr) return;
    std::set<std::string> instruments;
    // After a closing trade the instruments to refresh are those the service has details for.
    if (IsClosingOffset(p.Record.OffsetFlag)) svr->GetPositionDetailInstruments(instruments);
    // Added in any case, so the traded instrument is refreshed even if the service no longer lists
    // details for it. The set keeps it from being refreshed twice.
    instruments.insert(Field(p.Record.InstrumentID));
    for (const std::string& id : instruments)
        if (!id.empty()) RefreshInstrument(id, account);
}

// Refreshes what an order touches. An id containing '&' names a combination, whose two legs are
// refreshed in its place; if it does not split into two non-empty legs, nothing happens.
void CPositionInfoList::RefreshOrderInstrument(const std::string& account, const std::string& instrumentId)
{
    if (instrumentId.empty() || !PositionRegistry().ByAccount(account)) return;
    if (instrumentId.find('&') == std::string::npos) {
        RefreshInstrument(instrumentId, account);
        return;
    }
    std::string leg1, leg2;
    if (!SplitCombInstrumentID(instrumentId, leg1, leg2) || leg1.empty() || leg2.empty()) return;
    RefreshInstrument(leg1, account);
    RefreshInstrument(leg2, account);
}

void CPositionInfoList::OnRtnOrder(wxCommandEvent& e)
{
    OrderPackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    RefreshOrderInstrument(Field(p.Record.Account), Field(p.Record.InstrumentID));
}

void CPositionInfoList::OnRtnExecOrder(wxCommandEvent& e)
{
    ExecOrderPackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    // Exercise orders give the account through InvestorID, where ordinary orders use the Account
    // field.
    RefreshOrderInstrument(Field(p.Record.InvestorID), Field(p.Record.InstrumentID));
}

void CPositionInfoList::OnQuote(wxCommandEvent& e)
{
    QuotePackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    const std::string instrument = Field(p.Record.InstrumentID);
    if (instrument.empty()) return;
    // Quotes come often, so the early return in RefreshInstrument matters here: when the service
    // answers 1, the list is not touched.
    for (const std::string& account : PositionRegistry().AccountNames()) RefreshInstrument(instrument, account);
}

// ---------------------------------------------------------------------------------------------
// Commands

IPlatformSingleSvr* CPositionInfoList::ServiceOfRecord(const PlatformStru_Position& p) { return PositionService(p); }

// The row is reported even when its record cannot be read. The menu commands rely on this: they
// log whenever a row was selected, but act only on a true result.
bool CPositionInfoList::FirstSelected(PlatformStru_Position& out, long* row)
{
    const long r = FirstSelectedRow(this);
    if (row) *row = r;
    return r >= 0 && GetValueByRow((int)r, out);
}

// Lets the top window process the hand-over; the carried copy goes with the event.
void CPositionInfoList::HandOver(int how, const PlatformStru_Position& p)
{
    // The event is processed before this returns, so it can live on the stack, and a receiver must
    // copy what it wants to keep. The code in how is 1 for a selected row, 2 for an activated one
    // and 3 for the quick close.
    wxWindow* top = TopWindow();
    if (!top) return;
    CarrierEvent<PlatformStru_Position> e(wxEVT_POSITION_TO_ORDER, kPositionListId, p);
    e.SetInt(how);
    top->GetEventHandler()->ProcessEvent(e);
}

void CPositionInfoList::SelectRow(long row)
{
    PlatformStru_Position p;
    if (row < 0 || !GetValueByRow((int)row, p)) return;
    // Logged before the service is looked up, so the click is on record even when nothing is
    // handed over.
    WriteUserLog(ordernotice::Gbk("用户单击持仓列表"), this, row);
    IPlatformSingleSvr* svr = ServiceOfRecord(p);
    if (!svr) return;  // the copy is not made: nothing to hand over
    if (svr->IsPluginsEnabled())
        if (IQuotPluginHost* host = QuotPluginHost()) host->SetCurrentInstrument(Field(p.InstrumentID));
    HandOver(1, p);
}

// Unlike SelectRow, this needs no service: the position is handed over as soon as its record can
// be read.
void CPositionInfoList::ActivateRow(long row)
{
    PlatformStru_Position p;
    if (row < 0 || !GetValueByRow((int)row, p)) return;
    WriteUserLog(ordernotice::Gbk("用户双击持仓列表"), this, row);
    HandOver(2, p);
}

void CPositionInfoList::OnItemSelected(wxExtListEvent& e)
{
    SelectRow(e.GetIndex());
    e.Skip();
}

void CPositionInfoList::OnItemActivated(wxExtListEvent& e)
{
    ActivateRow(e.GetIndex());
    e.Skip();
}

// The caller owns the returned menu. The result is null when the selected position needs an
// instrument lookup for the exercise entry and its service is not found; the half-built menu is
// then freed by the unique_ptr.
wxMenu* CPositionInfoList::BuildContextMenu(bool onRow)
{
    std::unique_ptr<wxMenu> menu(new wxMenu);
    IPlatformSingleSvr* current = PositionRegistry().Current();
    if (PlatformCfg::RunMode == 1 && current && current->GetPlatformType() == 1) {
        menu->Append(MENU_BACKHAND, ListText("CONTEXTMENU_PRICEBACKHAND"));
        menu->Append(MENU_LOCK, ListText("CONTEXTMENU_FASTLOCK"));
        menu->Append(MENU_STOP_PROFIT_LOSS, ListText("持仓止盈止损"));
    }
    menu->Append(MENU_QUICK_CLOSE, ListText("CONTEXTMENU_FASTCLOSE"));
    if (PlatformCfg::RunMode == 2 || PlatformCfg::RunMode == 3) {
        PlatformStru_Position p;
        // The exercise entry depends on the selected row: direction '2' and product class '2' or
        // '6'. RunMenuCommand tests the same again before it opens the dialog.
        if (FirstSelected(p) && p.PosiDirection == '2') {
            IPlatformSingleSvr* svr = ServiceOfRecord(p);
            if (!svr) return nullptr;
            PlatformStru_InstrumentInfo info;
            std::memset(static_cast<void*>(&info), 0, sizeof info);
            if (svr->GetInstrumentInfo(Field(p.InstrumentID), info) == 0 &&
                (info.ProductClass == '2' || info.ProductClass == '6')) {
                menu->AppendSeparator();
                menu->Append(MENU_EXERCISE, ListText("期权行权"));
            }
        }
    }
    menu->AppendSeparator();
    // The standard entries are appended to the same menu, after this list's own commands.
    m_behaviour->BuildContextMenu(onRow, menu.get());
    return menu.release();
}

void CPositionInfoList::OnContextMenu(wxContextMenuEvent& e)
{
    std::unique_ptr<wxMenu> menu(BuildContextMenu(e.GetId() == 1));
    // Null means that no menu is to be shown.
    if (!menu) return;
    const wxPoint at = wxGetMousePosition();
    RunMenuCommand(ShowPopupMenu(this, menu.get(), at.x, at.y));
}

// Handles this list's own commands in the switch, where each case returns. What falls through is a
// group entry, a standard command or 0. The cases log the choice as soon as a row is selected,
// even if its record then cannot be read.
void CPositionInfoList::RunMenuCommand(int id)
{
    PlatformStru_Position p;
    long row = -1;
    const std::string menuLog = ordernotice::Gbk("用户选择持仓列表菜单项[%s]");
    auto leading = [&](const char* what) {
        std::string s = menuLog;
        // The placeholder is replaced as plain text and the template is never used as a format
        // string.
        const size_t at = s.find("%s");
        if (at != std::string::npos) s.replace(at, 2, ordernotice::Gbk(what));
        return s;
    };
    switch (id) {
    case MENU_BACKHAND:
    case MENU_LOCK: {
        const bool found = FirstSelected(p, &row);
        if (row >= 0) WriteUserLog(leading(id == MENU_BACKHAND ? "市价反手" : "快捷锁仓"), this, row);
        if (!found) return;
        char name[160];
        // The entry's name itself carries the request, as account, instrument, direction and hedge
        // flag: "A1,X1,2,1" for example. The number stored with it tells the two commands apart, 1
        // for the first and 3 for the lock. Longer text is cut to fit the buffer.
        std::snprintf(name, sizeof name, "%s,%s,%c,%c", Field(p.Account).c_str(), Field(p.InstrumentID).c_str(),
                      p.PosiDirection, p.HedgeFlag);
        int32_t entry = 0;
        if (!PutShareData(name, nullptr, entry, 0, id == MENU_BACKHAND ? 1 : 3)) return;
        wxWindow* top = TopWindow();
        wxCommandEvent e(wxEVT_MODIFY_ORDER, kPositionListId);
        e.SetInt(entry);
        // ProcessEvent is true when a handler took the event, and the entry is then the handler's
        // to remove. Otherwise it is removed here, or it would stay in the store.
        if (!top || !top->GetEventHandler()->ProcessEvent(e)) RemoveShareData(entry);
        return;
    }
    case MENU_QUICK_CLOSE: {
        const bool found = FirstSelected(p, &row);
        if (row >= 0) WriteUserLog(leading("快捷平仓"), this, row);
        if (!found) return;
        wxWindow* top = TopWindow();
        int32_t entry = 0;
        PutShareData(Field(p.InstrumentID).c_str(), nullptr, entry, 0, 0);
        // Two steps in a fixed order: this event selects the instrument, then HandOver passes the
        // position. Both are processed at once, so the selection is done before the position
        // arrives.
        wxCommandEvent select(wxEVT_INSTRUMENT_SELECTED, kPositionListId);
        select.SetInt(entry);
        select.SetExtraLong(kPanelId);
        if (!top || !top->GetEventHandler()->ProcessEvent(select)) RemoveShareData(entry);
        HandOver(3, p);
        return;
    }
    case MENU_STOP_PROFIT_LOSS: {
        const bool found = FirstSelected(p, &row);
        if (row >= 0) WriteUserLog(leading("持仓止盈止损"), this, row);
        if (found) OpenStopProfitLossDialog(p);
        return;
    }
    case MENU_EXERCISE: {
        const bool found = FirstSelected(p, &row);
        if (row >= 0) WriteUserLog(leading("执行"), this, row);
        // The record is read anew when the command runs, so the conditions under which the menu
        // offered the entry are tested again here and below.
        if (!found || p.PosiDirection != '2') return;
        CWriteLog::WriteLog(m_log, "CPositionInfoList", 2,
                            "[%s][%d]:GetValueByRow(row, OrgStru) : StrikeFrozen=[%d] row=%d,OrgStru.UpdateSeq=%d",
                            __FILE_NAME__, __LINE__, p.StrikeFrozen, (int)row, p.UpdateSeq);
        IPlatformSingleSvr* svr = ServiceOfRecord(p);
        if (!svr) return;
        PlatformStru_InstrumentInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        if (svr->GetInstrumentInfo(Field(p.InstrumentID), info) != 0) return;
        if (info.ProductClass != '2' && info.ProductClass != '6') return;
        const PositionDialogFactory& f = GetPositionDialogFactory();
        // Without a registered dialog the command ends quietly. In the log text below, the literal
        // is split before "CreateDailog" because a hex escape takes in any hex digits that follow,
        // and the C would become part of the last one.
        if (!f.runExercise) return;
        // Two full-width colons, GBK.
        CWriteLog::WriteLog(m_log, "CPositionInfoList", 2,
                            "[%s][%d]:COptionExecOrderDialog\xA3\xBA\xA3\xBA" "CreateDailog : StrikeFrozen=[%d]",
                            __FILE_NAME__, __LINE__, p.StrikeFrozen);
        f.runExercise(this, p);
        return;
    }
    }
    // Group entries are numbered in sequence, so the offset from the first is the group's index:
    // kCmdFirstGroup + 2 means group 2. An id of 0 means that nothing was chosen.
    if (id >= qm_list::kCmdFirstGroup && id <= qm_list::kCmdLastGroup) AddSelectedToGroup(id - qm_list::kCmdFirstGroup);
    else if (id != 0) m_behaviour->HandleCommand(id);
}

// Passing true ends the walk without a message when a record has no service.
void CPositionInfoList::AddSelectedToGroup(int groupIndex)
{
    AddRecordsToGroup<CPositionInfoList, PlatformStru_Position>(this, groupIndex, &PositionService, true);
}

// The dialog comes from the factory; if none is registered, the user is told that the function is
// not offered.
void CPositionInfoList::OpenStopProfitLossDialog(const PlatformStru_Position& position)
{
    const PositionDialogFactory& f = GetPositionDialogFactory();
    if (f.runStopProfitLoss)
        f.runStopProfitLoss(this, position);
    else
        ordercancel::ShowMessageBox("FUNCTION_NOT_OFFERED", "SELECT_TITLE", wxOK | wxICON_INFORMATION);
}

// The warning is for an empty selection only. If a row is selected but its record cannot be read,
// the result is false without a message.
bool CPositionInfoList::SelectedOrWarn(PlatformStru_Position& out)
{
    long row = -1;
    const bool found = FirstSelected(out, &row);
    if (row < 0) {
        ordercancel::ShowMessageBox("SELECT_NOTHING", "SELECT_TITLE", wxOK | wxICON_ERROR);
        return false;
    }
    return found;
}

void CPositionInfoList::OpenMoveDialog()
{
    PlatformStru_Position p;
    if (!SelectedOrWarn(p)) return;
    const PositionDialogFactory& f = GetPositionDialogFactory();
    // Made on first use and kept until the list is destroyed, so later calls reuse it.
    if (!m_move && f.makeMove) m_move = f.makeMove(TopWindow());
    if (!m_move) return;
    // A reused dialog still holds the previous position, so it is filled again before each
    // showing.
    m_move->InitData(p);
    m_move->ShowDialog();
}

void CPositionInfoList::OpenSwapDialog()
{
    PlatformStru_Position p;
    if (!SelectedOrWarn(p)) return;
    const PositionDialogFactory& f = GetPositionDialogFactory();
    if (!m_swap && f.makeSwap) m_swap = f.makeSwap(TopWindow());
    if (!m_swap) return;
    // The account's positions are read at this moment and given to the dialog along with the
    // selected one. Without a service the dialog is not shown.
    IPlatformSingleSvr* svr = PositionRegistry().ByAccount(Field(p.Account));
    if (!svr) return;
    std::vector<PlatformStru_Position> positions;
    svr->GetPositions(positions);
    m_swap->InitData(p, positions);
    m_swap->ShowDialog();
}

// Answers through the event: 1 means that a position is selected and neither dialog is open. In
// the other cases the value is left as it came, so the sender has to start from something other
// than 1.
void CPositionInfoList::CanMoveOrSwap(wxCommandEvent& e)
{
    PlatformStru_Position p;
    if (!FirstSelected(p)) return;
    if (m_move && m_move->IsDialogShown()) return;
    if (m_swap && m_swap->IsDialogShown()) return;
    e.SetInt(1);
}

// =============================================================================================
// Position-detail list

CPositionDetailInfoList::CPositionDetailInfoList(wxWindow* parent)
    : PositionDetailListCtrl(parent, kDetailListId, wxDefaultPosition, wxDefaultSize, &PositionDetailItemText,
                             "PositionDetailInfoList")
{
    m_behaviour = MakeBehaviour(this, this, kDetailListId, 80, "Name_PositionDetail", &LeftFirstTwoColumns,
                                [this] { ReloadAll(); });
    m_log = new CWriteLog(1, "PositionDetailInfoList.log");
    Bind(wxEVT_RSP_QRY_POSITIONDETAIL, &CPositionDetailInfoList::OnRspQryDetail, this);
    Bind(wxEVT_RSP_QRY_POSITIONCOMBDETAIL, &CPositionDetailInfoList::OnRspQryCombDetail, this);
    Bind(wxEVT_RSP_QRY_MARGINRATE, &CPositionDetailInfoList::OnMarginRate, this);
    Bind(wxEVT_RTN_TRADE, &CPositionDetailInfoList::OnRtnTrade, this);
    Bind(wxEVT_RTN_DEPTHMARKETDATA, &CPositionDetailInfoList::OnQuote, this);
    Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, &CPositionDetailInfoList::OnContextMenu, this);
    ApplyListSettings();
}

CPositionDetailInfoList::~CPositionDetailInfoList() { delete m_log; }

// Null brings back the default message box.
void CPositionDetailInfoList::SetMessageFn(void (*fn)(const wxString&, const wxString&))
{
    g_detailMessage = fn ? fn : &DefaultMessage;
}

void CPositionDetailInfoList::ApplyListSettings()
{
    // The rows are about to be dropped, so the marks go too; a mark left behind could make
    // RefreshInstrument turn down data the list no longer shows.
    m_marks.clear();
    // Without a settings store the list is left empty, with neither columns nor rows, and nothing
    // is reloaded.
    if (!CfgMgr::GetInstance()) {
        ClearAll();
        if (GetColumnCount() > 0) DeleteAllColumns();
        m_mapColumnIndex.clear();
        return;
    }
    ResetColumns(this, {kDetailListId, false, true, &LeftFirstTwoColumns});
    ReloadAll();
}

void CPositionDetailInfoList::ReloadAll()
{
    IPositionRegistry& reg = PositionRegistry();
    // With no registry the rows on screen stay.
    if (!reg.Exists()) return;
    std::vector<PlatformStru_PositionDetail> all, one;
    for (IPlatformSingleSvr* svr : reg.All()) {
        one.clear();
        int seq = 0;
        svr->GetPositionDetails(one, seq);
        all.insert(all.end(), one.begin(), one.end());
        // Raises the marks already held for this service to the sequence just loaded. With marks 5
        // and 8 and a load at 12 both become 12, and a refresh that also reports 12 is then
        // skipped as already shown. Instruments without a mark get none here.
        auto marks = m_marks.find(reg.IndexOf(svr));
        if (marks != m_marks.end())
            for (auto& m : marks->second) m.second = seq;
    }
    SetData(all);
}

// Returns -1 for an instrument that was never refreshed, which keeps it apart from a mark of 0.
int CPositionDetailInfoList::Mark(int accountIndex, const std::string& instrumentId) const
{
    auto a = m_marks.find(accountIndex);
    if (a == m_marks.end()) return -1;
    auto i = a->second.find(instrumentId);
    return i == a->second.end() ? -1 : i->second;
}

// Reads one instrument's details again and replaces its rows. The account comes first here, the
// reverse of the position list's method.
void CPositionDetailInfoList::RefreshInstrument(const std::string& account, const std::string& instrumentId)
{
    IPositionRegistry& reg = PositionRegistry();
    if (!reg.Exists()) return;
    IPlatformSingleSvr* svr = reg.ByAccount(account);
    if (!svr) return;
    // A new mark starts at 0, so the first answer has to report a sequence of at least 1 to be
    // applied.
    int& mark = m_marks[reg.IndexOf(svr)][instrumentId];
    std::set<PositionDetailKey> keys;
    std::vector<PlatformStru_PositionDetail> records;
    int seq = mark;
    // Stricter than the position list: the call must return 0 and the sequence must have moved on.
    // With a mark of 12, an answer at 12 is dropped and one at 13 is used.
    if (svr->GetPositionDetailsOfInstrument(instrumentId, keys, records, seq) != 0 || seq <= mark) return;
    mark = seq;
    std::set<int32_t> ids;
    for (const PlatformStru_PositionDetail& d : records) ids.insert(d.RecordID);
    // A repeated key or RecordID would make the rows ambiguous, so such an answer is not applied.
    if (keys.size() != records.size() || ids.size() != records.size()) return;
    UpdateInstrumentData(account, instrumentId, records, ids);
}

// The text is the query's filter: an instrument narrows the refresh to it, an empty one reloads
// all accounts.
void CPositionDetailInfoList::RefreshByKeyText(const std::string& account, const std::string& keyText)
{
    if (!keyText.empty()) RefreshInstrument(account, keyText);
    else ReloadAll();
}

// For events that name an instrument but no account. An empty id does nothing, where
// RefreshByKeyText would reload the list.
void CPositionDetailInfoList::RefreshEveryAccount(const std::string& instrumentId)
{
    IPositionRegistry& reg = PositionRegistry();
    if (instrumentId.empty() || !reg.Exists()) return;
    for (const std::string& account : reg.AccountNames()) RefreshInstrument(account, instrumentId);
}

void CPositionDetailInfoList::OnRspQryDetail(wxCommandEvent& e)
{
    DetailPackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    RefreshByKeyText(Field(p.Record.Account), Field(p.QryFilter));
}

void CPositionDetailInfoList::OnRspQryCombDetail(wxCommandEvent& e)
{
    CombDetailPackage p;
    // A combination-detail answer is only a signal here: account and filter are used, and the
    // detail rows are read from the service.
    if (!TakePackage(e.GetInt(), p)) return;
    RefreshByKeyText(Field(p.Record.Account), Field(p.QryFilter));
}

void CPositionDetailInfoList::OnMarginRate(wxCommandEvent& e)
{
    MarginRatePackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    if (p.RspInfo.ErrorID != 0) return;
    RefreshEveryAccount(Field(p.Record.InstrumentID));
}

void CPositionDetailInfoList::OnRtnTrade(wxCommandEvent& e)
{
    TradePackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    IPositionRegistry& reg = PositionRegistry();
    const std::string account = Field(p.Record.Account);
    IPlatformSingleSvr* svr = reg.Exists() ? reg.ByAccount(account) : nullptr;
    if (!svr) return;
    std::set<std::string> instruments;
    // As in the position list, a closing trade refreshes each instrument with details, and the
    // traded one is always included.
    if (IsClosingOffset(p.Record.OffsetFlag)) svr->GetPositionDetailInstruments(instruments);
    instruments.insert(Field(p.Record.InstrumentID));
    for (const std::string& id : instruments)
        if (!id.empty()) RefreshInstrument(account, id);
}

void CPositionDetailInfoList::OnQuote(wxCommandEvent& e)
{
    QuotePackage p;
    if (!TakePackage(e.GetInt(), p)) return;
    RefreshEveryAccount(Field(p.Record.InstrumentID));
}

wxMenu* CPositionDetailInfoList::BuildContextMenu(bool onRow)
{
    // The standard entries with the column settings before the export, then the statistics.
    wxMenu* menu = m_behaviour->BuildContextMenu(onRow);
    // Remove detaches the item without deleting it, so the same object can go back in at position
    // 2. The separator then takes 3 and the statistics 4. These fixed places count on at least two
    // other entries in the behaviour's menu.
    if (wxMenuItem* exportItem = menu->Remove(qm_list::kCmdExport)) menu->Insert(2, exportItem);
    menu->InsertSeparator(3);
    menu->Insert(4, MENU_STATISTICS, ListText("CONTEXTMENU_Statisticsofnumber"));
    return menu;
}

void CPositionDetailInfoList::OnContextMenu(wxContextMenuEvent& e)
{
    std::unique_ptr<wxMenu> menu(BuildContextMenu(e.GetId() == 1));
    const wxPoint at = wxGetMousePosition();
    RunMenuCommand(ShowPopupMenu(this, menu.get(), at.x, at.y));
}

void CPositionDetailInfoList::RunMenuCommand(int id)
{
    // Counts all rows of the list, whatever is selected. The text is cut as bytes before it is
    // converted to wide characters; without settings the message is the number alone.
    if (id == MENU_STATISTICS) {
        CfgMgr* cfg = CfgMgr::GetInstance();
        const std::string text = cfg ? cfg->GetText("STATISTICSOFNUMBER_PositionDetail") : std::string();
        g_detailMessage(qm::LanguageTextToWx(StatisticsText(text, GetItemCount())), ListText("USERLOGINDLG_INFORMATION"));
        return;
    }
    if (id >= qm_list::kCmdFirstGroup && id <= qm_list::kCmdLastGroup) AddSelectedToGroup(id - qm_list::kCmdFirstGroup);
    else if (id != 0) m_behaviour->HandleCommand(id);
}

// Uses the current service's limit for each row, whichever account the row belongs to. Passing
// false shows the limit message when there is no current service.
void CPositionDetailInfoList::AddSelectedToGroup(int groupIndex)
{
    AddRecordsToGroup<CPositionDetailInfoList, PlatformStru_PositionDetail>(this, groupIndex, &CurrentService, false);
}

// =============================================================================================
// Combination-position list

CComboPositionInfoList::CComboPositionInfoList(wxWindow* parent)
    : PositionListCtrl(parent, kCombListId, wxDefaultPosition, wxDefaultSize, &ComboPositionItemText,
                       "ComboPositionInfoList")
{
    // This list listens to neither quotes nor margin rates, so its rows change with
    // combination-detail answers, trades and a refill.
    m_behaviour = MakeBehaviour(this, this, kCombListId, 90, "Name_PositionComb", &LeftFirstColumn, [this] { ReloadAll(); });
    Bind(wxEVT_RSP_QRY_POSITIONCOMBDETAIL, &CComboPositionInfoList::OnRspQryCombDetail, this);
    Bind(wxEVT_RTN_TRADE, &CComboPositionInfoList::OnRtnTrade, this);
    Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, &CComboPositionInfoList::OnContextMenu, this);
    ApplyListSettings();
    // ApplyListSettings builds only the columns in this list, so the first rows are loaded by a
    // call of their own.
    ReloadAll();
}

CComboPositionInfoList::~CComboPositionInfoList() = default;

// Odd and even line colours are exchanged and columns get no text colour of their own, unlike in
// the other two lists.
void CComboPositionInfoList::ApplyListSettings() { ResetColumns(this, {kCombListId, true, false, &LeftFirstColumn}); }

// There is no refresh by instrument here: each change replaces the whole content, and so no
// sequences are kept.
void CComboPositionInfoList::ReloadAll()
{
    SetData(FromEveryService<PlatformStru_Position>(&IPlatformSingleSvr::GetPositionCombs));
}

void CComboPositionInfoList::OnRspQryCombDetail(wxCommandEvent& e)
{
    CombDetailPackage p;
    // The package is taken to clear its entry from the store and its fields are not used. If the
    // entry is gone, the list is not reloaded.
    if (!TakePackage(e.GetInt(), p)) return;
    ReloadAll();
}

void CComboPositionInfoList::OnRtnTrade(wxCommandEvent& e)
{
    TradePackage p;
    // Any trade reloads the list, whatever its account or offset flag, since combinations are not
    // matched to the traded instrument.
    if (!TakePackage(e.GetInt(), p)) return;
    ReloadAll();
}

wxMenu* CComboPositionInfoList::BuildContextMenu(bool onRow)
{
    return m_behaviour->BuildContextMenu(onRow);
}

void CComboPositionInfoList::OnContextMenu(wxContextMenuEvent& e)
{
    std::unique_ptr<wxMenu> menu(BuildContextMenu(e.GetId() == 1));
    const wxPoint at = wxGetMousePosition();
    const int id = ShowPopupMenu(this, menu.get(), at.x, at.y);
    // The list has no commands of its own, so any choice, group entries included, goes straight to
    // the behaviour; 0 means that the menu was closed without one.
    if (id != 0) m_behaviour->HandleCommand(id);
}
