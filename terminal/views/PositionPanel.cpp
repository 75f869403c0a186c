/*
 * Hosts up to three position lists behind radio buttons and feeds them the business packages the
 * trading services deliver. A package reaches Dispatch, RoutePositionPackage decides which lists
 * get it, and Post stores a share-data entry and queues an event for each of them, so the lists do
 * their refreshing in their own event handling. The file-level locked pointers link the static
 * Dispatch to the lists; the constructor sets them before it subscribes, and the destructor clears
 * them. m_current, the index of the visible list, also decides the services' rate request mode and
 * what a requery asks for.
 */
#include "terminal/views/PositionPanel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <wx/button.h>
#include <wx/radiobut.h>

#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/PositionLists.h"
#include "terminal/views/PositionServices.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

namespace {

// Shared by all panels, since Dispatch has no panel instance to work on. Setting them from a
// second panel replaces the lists of the first as targets.
LockedPointer<CPositionInfoList> g_positions;
LockedPointer<CPositionDetailInfoList> g_details;
LockedPointer<CComboPositionInfoList> g_combs;

// Walked for both subscribing and unsubscribing, so the two stay matched. A new id also needs a
// case in CallbackOf and in RoutePositionPackage.
const int kSubscribed[] = {BID_RspQryInvestorPosition,       BID_RspQryInvestorPositionDetail,
                           BID_RspQryInvestorPositionCombDetail, BID_RspQryInstrumentMarginRate,
                           BID_RtnTrade,                     BID_RtnOrder,
                           BID_RtnDepthMarketData,           BID_RtnExecOrder};

// The default branch stands for BID_RtnExecOrder, so an id added to kSubscribed without its own
// case would be given that callback.
GuiCallBackFunc CallbackOf(int bid)
{
    switch (bid) {
    case BID_RspQryInvestorPosition: return &PositionPanel::Callback<BID_RspQryInvestorPosition>;
    case BID_RspQryInvestorPositionDetail: return &PositionPanel::Callback<BID_RspQryInvestorPositionDetail>;
    case BID_RspQryInvestorPositionCombDetail: return &PositionPanel::Callback<BID_RspQryInvestorPositionCombDetail>;
    case BID_RspQryInstrumentMarginRate: return &PositionPanel::Callback<BID_RspQryInstrumentMarginRate>;
    case BID_RtnTrade: return &PositionPanel::Callback<BID_RtnTrade>;
    case BID_RtnOrder: return &PositionPanel::Callback<BID_RtnOrder>;
    case BID_RtnDepthMarketData: return &PositionPanel::Callback<BID_RtnDepthMarketData>;
    default: return &PositionPanel::Callback<BID_RtnExecOrder>;
    }
}

// Byte 16 of a response package: its last-response flag.
bool IsLast(const char* p) { return p[offsetof(BusinessRspPackage<int32_t>, bIsLast)] != 0; }

// Reads the flag by its byte offset, which makes no demand on the alignment of the package. The
// size must have been checked first.
bool HasOpenDetail(const char* p)
{
    return p[offsetof(BusinessQuotPackage<PlatformStru_DepthMarketData>, HasOpenDetail)] != 0;
}

// The event carries only the id of the share-data entry, not the package, so the handler fetches
// the data by that id later. wxQueueEvent takes ownership of the event and may be called from
// another thread; the handler runs when the list's event loop gets to it.
template <class T>
bool Post(LockedPointer<T>& target, wxEventType type, const char* package, int32_t size)
{
    return target.With([&](T& list) {
        int32_t id = 0;
        PutShareData(nullptr, package, id, size, 0);
        wxCommandEvent* e = new wxCommandEvent(type, list.GetId());
        e->SetInt(id);
        wxQueueEvent(list.GetEventHandler(), e);
    });
}

} // namespace

// Decides without touching a list: pos, det and comb say which lists exist, and the targets are 0
// for positions, 1 for details and 2 for combinations. A trade package of 416 bytes with pos and
// comb set but not det gives targets 0 and 2. An empty target list means the package is dropped.
PositionPackageRoute RoutePositionPackage(int32_t gid, const char* p, bool pos, bool det, bool comb)
{
    PositionPackageRoute r;
    if (!p || gid != PositionPanel::kModuleId) return r;
    BusinessHead h;
    std::memcpy(&h, p, sizeof h);
    // Must come before the switch, because IsLast and HasOpenDetail read at offsets well behind
    // the head.
    if (h.Size <= 0 || h.Size != GetBusinessPackageSize(h.BID)) return r;
    auto to = [&](wxEventType type, std::initializer_list<std::pair<bool, int>> lists) {
        for (const auto& l : lists)
            if (l.first) r.targets.push_back(l.second);
        // The event type is set only when some list takes the package.
        if (!r.targets.empty()) r.event = type;
    };
    switch (h.BID) {
    case BID_RspQryInvestorPosition:
        // Responses arrive in several packages; those before the last are ignored, so one query
        // leads to one refresh.
        if (h.Size == 736 && IsLast(p)) to(wxEVT_RSP_QRY_POSITION, {{pos, 0}});
        break;
    case BID_RspQryInvestorPositionDetail:
        if (h.Size == 576 && IsLast(p)) to(wxEVT_RSP_QRY_POSITIONDETAIL, {{det, 1}});
        break;
    case BID_RspQryInvestorPositionCombDetail:
        // The detail list gets this package only when the combination list exists too.
        if (h.Size == 400 && IsLast(p) && comb) to(wxEVT_RSP_QRY_POSITIONCOMBDETAIL, {{comb, 2}, {det, 1}});
        break;
    case BID_RspQryInstrumentMarginRate:
        if (h.Size == 256) to(wxEVT_RSP_QRY_MARGINRATE, {{det, 1}, {pos, 0}});
        break;
    case BID_RtnTrade:
        if (h.Size == 416) to(wxEVT_RTN_TRADE, {{det, 1}, {pos, 0}, {comb, 2}});
        break;
    case BID_RtnOrder:
        if (h.Size == 936) to(wxEVT_RTN_ORDER, {{pos, 0}});
        break;
    case BID_RtnExecOrder:
        if (h.Size == 560) to(wxEVT_RTN_EXECORDER, {{pos, 0}});
        break;
    case BID_RtnDepthMarketData:
        // Quotes without the flag stop here and cause no event.
        if (h.Size == 696 && HasOpenDetail(p)) to(wxEVT_RTN_DEPTHMARKETDATA, {{det, 1}, {pos, 0}});
        break;
    }
    return r;
}

// Returns 0 on every path, whether or not a list took the package. The head's BID must match the
// id the callback was registered for.
int PositionPanel::Dispatch(int bid, int32_t gid, char* package)
{
    if (!package) return 0;
    BusinessHead h;
    std::memcpy(&h, package, sizeof h);
    if (h.BID != bid) return 0;
    auto exists = [](auto& ptr) { return ptr.With([](auto&) {}); };
    const PositionPackageRoute r =
        RoutePositionPackage(gid, package, exists(g_positions), exists(g_details), exists(g_combs));
    for (int target : r.targets) {
        switch (target) {
        // Every target gets a share-data entry of its own, so no list depends on when another has
        // handled its event.
        case 0: Post(g_positions, r.event, package, h.Size); break;
        case 1: Post(g_details, r.event, package, h.Size); break;
        case 2: Post(g_combs, r.event, package, h.Size); break;
        }
    }
    return 0;
}

wxBEGIN_EVENT_TABLE(PositionPanel, wxPanel)
    EVT_SIZE(PositionPanel::OnSize)
    EVT_RADIOBUTTON(wxID_ANY, PositionPanel::OnRadio)
    EVT_BUTTON(PositionPanel::ID_REQUERY, PositionPanel::OnRequery)
    EVT_BUTTON(PositionPanel::ID_MOVE, PositionPanel::OnMove)
    EVT_BUTTON(PositionPanel::ID_SWAP, PositionPanel::OnSwap)
    EVT_COMMAND(wxID_ANY, wxEVT_SUBSCRIBE_EVENTS, PositionPanel::OnSubscribe)
    EVT_COMMAND(wxID_ANY, wxEVT_QUERY_RECORD_COUNT, PositionPanel::OnRowCount)
    EVT_COMMAND(wxID_ANY, wxEVT_PANEL_SHORTCUT, PositionPanel::OnFocus)
    EVT_COMMAND(wxID_ANY, wxEVT_CFG_CHANGED, PositionPanel::OnCfgChanged)
    EVT_COMMAND(PositionPanel::ID_MOVE, wxEVT_QUERY_POSITION_COMMAND, PositionPanel::OnQueryMoveSwap)
    EVT_COMMAND(PositionPanel::ID_SWAP, wxEVT_QUERY_POSITION_COMMAND, PositionPanel::OnQueryMoveSwap)
wxEND_EVENT_TABLE()

PositionPanel::PositionPanel(wxWindow* parent)
{
    Create(parent, kModuleId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    // With no current service, supported() is false for every id and the panel ends up with the
    // requery button alone.
    IPlatformSingleSvr* current = PositionRegistry().Current();
    m_plugins = current && current->IsPluginsEnabled();
    SetBackgroundColour(wxColour(255, 255, 240));
    auto supported = [&](int id) { return current && current->IsModuleSupported(id); };
    int lists = 0;
    if (supported(positionlist::kPositionListId)) {
        m_positions = new CPositionInfoList(this);
        m_positions->Hide();
        m_radios[0] = new wxRadioButton(this, ID_RADIO_POSITION, YbText("Name_Position"), wxDefaultPosition,
                                        wxSize(60, 20), wxRB_GROUP);
        ++lists;
    }
    if (supported(positionlist::kDetailListId)) {
        m_details = new CPositionDetailInfoList(this);
        m_details->Hide();
        // wxRB_GROUP belongs on the first radio button created, whichever list that is; the later
        // ones join its group.
        m_radios[1] = new wxRadioButton(this, ID_RADIO_DETAIL, YbText("Name_PositionDetail"), wxDefaultPosition,
                                        wxSize(80, 20), lists == 0 ? wxRB_GROUP : 0);
        ++lists;
    }
    if (PlatformCfg::UseComb && supported(positionlist::kCombListId)) {
        m_combs = new CComboPositionInfoList(this);
        m_combs->Hide();
        m_radios[2] = new wxRadioButton(this, ID_RADIO_COMB, YbText("Name_PositionComb"), wxDefaultPosition,
                                        wxSize(80, 20), lists == 0 ? wxRB_GROUP : 0);
        ++lists;
    }
    // The first list that exists, in the order positions, details, combinations, becomes the
    // visible one. The position list therefore always starts visible if present, which is why the
    // move and swap buttons need no hiding here.
    wxWindow* shown[3] = {m_positions, m_details, m_combs};
    for (int i = 0; i < 3; ++i)
        if (shown[i]) {
            shown[i]->Show();
            m_radios[i]->SetValue(true);
            m_current = i;
            break;
        }
    // A single list leaves nothing to switch to; Layout_ gives hidden radio buttons no space.
    if (lists == 1)
        for (wxRadioButton* r : m_radios)
            if (r) r->Hide();
    m_requery = new wxButton(this, ID_REQUERY, YbText("BUTTON_REQRY_CAPTION"), wxDefaultPosition, wxSize(80, 20));
    if (m_plugins && m_positions) {
        m_move = new wxButton(this, ID_MOVE, YbText("MOVE_POSITION"), wxDefaultPosition, wxSize(60, 20));
        m_swap = new wxButton(this, ID_SWAP, YbText("SWAP_POSITION"), wxDefaultPosition, wxSize(60, 20));
    }
    // Set before subscribing, so a package that arrives at once already finds its lists.
    g_positions.Set(m_positions);
    g_details.Set(m_details);
    g_combs.Set(m_combs);
    SetRateMode();
    // ProcessEvent runs OnSubscribe before it returns; the value 1 means subscribe.
    wxCommandEvent subscribe(wxEVT_SUBSCRIBE_EVENTS, kModuleId);
    subscribe.SetInt(1);
    GetEventHandler()->ProcessEvent(subscribe);
}

PositionPanel::~PositionPanel()
{
    // The lists are child windows, destroyed by the base class after this body, so the pointers
    // must be cleared here first.
    g_positions.Clear(m_positions);
    g_details.Clear(m_details);
    g_combs.Clear(m_combs);
}

// The mode is the list index plus one: 1 for positions, 2 for details, 3 for combinations. It has
// to be sent again whenever m_current changes.
void PositionPanel::SetRateMode()
{
    for (IPlatformSingleSvr* svr : PositionRegistry().All()) svr->SetRateReqMode(m_current + 1);
}

void PositionPanel::Subscribe(bool on)
{
    for (IPlatformSingleSvr* svr : PositionRegistry().All())
        for (int bid : kSubscribed) {
            if (on) svr->SubscribeBusinessData(bid, kModuleId, CallbackOf(bid), false);
            else svr->UnSubscribeBusinessData(bid, kModuleId);
        }
}

// Any value other than 1 unsubscribes.
void PositionPanel::OnSubscribe(wxCommandEvent& e) { Subscribe(e.GetInt() == 1); }

void PositionPanel::OnSize(wxSizeEvent&) { Layout_(); }

// The lists share one rectangle above a 22 pixel bar, hidden ones included, so switching needs no
// new layout. With radio buttons 60 and 80 wide and the other sizes as requested, they stand at x
// 8 and 76, requery at 172, move at 268 and swap at 336.
void PositionPanel::Layout_()
{
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    wxWindow* lists[3] = {m_positions, m_details, m_combs};
    for (wxWindow* l : lists)
        if (l) l->SetSize(0, 0, w, std::max(0, h - 22));
    int x = 8;
    for (wxRadioButton* r : m_radios)
        if (r && r->IsShown()) {
            r->Move(x, h - 22);
            x += r->GetSize().x + 8;
        }
    x += 8;
    m_requery->Move(x, h - 22);
    x += m_requery->GetSize().x + 8;
    x += 8;
    if (m_move) m_move->Move(x, h - 22);
    x += (m_move ? m_move->GetSize().x : 0) + 8;
    if (m_swap) m_swap->Move(x, h - 22);
}

void PositionPanel::OnRadio(wxCommandEvent& e)
{
    switch (e.GetId()) {
    case ID_RADIO_POSITION: SwitchTo(0); break;
    case ID_RADIO_DETAIL: SwitchTo(1); break;
    case ID_RADIO_COMB: SwitchTo(2); break;
    }
}

// Setting a radio button's value sends no event in wxWidgets, so this does not call itself through
// OnRadio.
void PositionPanel::SwitchTo(int list)
{
    if (list == m_current || list < 0 || list > 2) return;
    m_current = list;
    if (m_radios[list]) m_radios[list]->SetValue(true);
    if (m_move) m_move->Show(list == 0);
    if (m_swap) m_swap->Show(list == 0);
    if (m_positions) m_positions->Show(list == 0);
    if (m_details) m_details->Show(list == 1);
    if (m_combs) m_combs->Show(list == 2);
    SetRateMode();
}

void PositionPanel::OnRequery(wxCommandEvent&)
{
    for (IPlatformSingleSvr* svr : PositionRegistry().All()) {
        if (m_current == 1) {
            // A service with combination-derived details needs a second query beside the plain
            // one.
            const bool comb = svr->HasCombDerivedDetail();
            CThostFtdcQryInvestorPositionDetailField q;
            std::memset(&q, 0, sizeof q);
            svr->ReqQryInvestorPositionDetail(q, 0);
            if (comb) {
                CThostFtdcQryInvestorPositionCombineDetailField c;
                std::memset(&c, 0, sizeof c);
                svr->ReqQryInvestorPositionCombineDetail(c, 0);
            }
        } else {
            CThostFtdcQryInvestorPositionField q;
            std::memset(&q, 0, sizeof q);
            svr->ReqQryInvestorPosition(q, 0);
        }
    }
}

// The whole-number mean of the row counts plus one: 10, 5 and 0 rows give 15 / 3 + 1 = 6. Lists
// that exist but are empty give 1, which sets them apart from no list at all.
long PositionPanel::CountProbe(const std::vector<long>& rowCounts)
{
    // No list at all: nothing to count (and nothing to divide by).
    if (rowCounts.empty()) return 0;
    long sum = 0;
    for (long n : rowCounts) sum += n;
    return sum / (long)rowCounts.size() + 1;
}

// The answer travels back in the event itself, so the sender must process it synchronously and
// read the extra long afterwards.
void PositionPanel::OnRowCount(wxCommandEvent& e)
{
    if (e.GetInt() != 1) return;
    std::vector<long> counts;
    if (m_positions) counts.push_back(m_positions->GetItemCount());
    if (m_details) counts.push_back(m_details->GetItemCount());
    if (m_combs) counts.push_back(m_combs->GetItemCount());
    e.SetExtraLong(CountProbe(counts));
}

// May be null when the panel has no lists, which OnFocus checks.
wxWindow* PositionPanel::CurrentListWindow() const
{
    switch (m_current) {
    case 0: return m_positions;
    case 1: return m_details;
    default: return m_combs;
    }
}

void PositionPanel::OnFocus(wxCommandEvent&)
{
    if (wxWindow* w = CurrentListWindow()) w->SetFocus();
}

void PositionPanel::OnCfgChanged(wxCommandEvent&)
{
    if (m_positions) m_positions->ApplyListSettings();
    if (m_details) m_details->ApplyListSettings();
    if (m_combs) {
        // The combination list is rebuilt from nothing: rows and columns go first, then the
        // settings are applied, and only then are the rows loaded again.
        m_combs->DeleteAllItems();
        m_combs->DeleteAllColumns();
        m_combs->ApplyListSettings();
        m_combs->ReloadAll();
    }
}

void PositionPanel::OnMove(wxCommandEvent&)
{
    if (m_plugins && m_positions) m_positions->OpenMoveDialog();
}

void PositionPanel::OnSwap(wxCommandEvent&)
{
    if (m_plugins && m_positions) m_positions->OpenSwapDialog();
}

// Serves both button ids; without plugins or a position list the event is left as it came.
void PositionPanel::OnQueryMoveSwap(wxCommandEvent& e)
{
    if (m_plugins && m_positions) m_positions->CanMoveOrSwap(e);
}
