/*
 * Shows orders in a list, either with four filter radios or fixed to the open ones, and cancels,
 * changes or re-queries them. Services hand raw packages to OnPackage; RouteOrderPackage checks
 * them, and an event brings them to the GUI thread, mostly as a shared-data entry whose id is the
 * event's int. The handlers take the entry, then update rows from the services' own orders or give
 * a notice. Buttons, menu, keys and other windows' events all cancel through CancelSelected or
 * OnCancelAllOrders, which ask, log, stamp the time and send, in that order.
 */
#include "terminal/views/AllOrdersPanel.h"

#include <algorithm>
#include <cstring>

#include <wx/textctrl.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/PlatformSvrMgr.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/CancelRequestTimes.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/OrderCancel.h"
#include "terminal/views/OrderMessageDlg.h"
#include "terminal/views/OrderItemText.h"
#include "terminal/views/OrderListReads.h"
#include "terminal/views/OrderNotices.h"
#include "terminal/views/OrderSettings.h"
#include "terminal/widgets/StaticTexts.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

wxBEGIN_EVENT_TABLE(COrderListPanel, wxPanel)
wxEND_EVENT_TABLE()

namespace {

// These types carry packages from OnPackage to the panel. A new route needs a type here, a case in
// EventOf and an entry in the event table.
wxDEFINE_EVENT(wxEVT_ORDERLIST_QRY_DONE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ORDERLIST_COMMISSION, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ORDERLIST_MARGIN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ORDERLIST_QUOTE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ORDERLIST_RTN_ORDER, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ORDERLIST_RTN_TRADE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ORDERLIST_INSERT_FAIL, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ORDERLIST_NOTICE, wxCommandEvent);

// One slot for each panel kind. OnPackage gets a module id but no object, so it finds the panel
// here; the constructor fills the slot and the destructor empties it.
LockedPointer<CAllOrdersPanel> g_allOrders;
LockedPointer<CAllOrdersPanel> g_openOrders;

const char* const kFreezeLog = "报单冻结UI";

// The three ints that begin a package, 12 bytes in all: the business id, the index that ServiceOf
// looks up and the size that RouteOrderPackage compares.
struct Head {
    int32_t bid, accountIndex, size;
};

Head HeadOf(const char* p)
{
    Head h;
    std::memcpy(&h, p, sizeof h);
    return h;
}

int32_t IntAt(const char* p, int off)
{
    int32_t v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}

template <size_t N>
std::string Field(const char (&f)[N])
{
    // Stops at the first zero or after N bytes, so a field filled to its last byte needs no
    // terminator.
    return std::string(f, strnlen(f, N));
}

std::vector<IPlatformSingleSvr*> AllServices()
{
    std::vector<IPlatformSingleSvr*> out;
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    if (!mgr) return out;
    for (CServiceProxy* p : mgr->GetAllSvr()) out.push_back(p);
    return out;
}

IPlatformSingleSvr* CurrentService()
{
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetCurrentSvr() : nullptr;
}

const std::vector<int>& BothKindIds()
{
    static const std::vector<int> ids = {BID_RspQryOrder, BID_RspQryInstrumentCommissionRate,
                                         BID_RspQryInstrumentMarginRate, BID_RspQryDepthMarketData, BID_RtnOrder};
    return ids;
}

const std::vector<int>& AllOrdersOnlyIds()
{
    // Only the all-orders panel subscribes to these, so a fill or a failure is not reported twice
    // when both panels are open.
    static const std::vector<int> ids = {BID_RspOrderInsert,    BID_ErrRtnOrderInsert,     BID_RspOrderAction,
                                         BID_ErrRtnOrderAction, BID_RtnTrade,              BID_RspForQuoteInsert,
                                         BID_ErrRtnForQuoteInsert, BID_RtnExecOrder,       BID_RspExecOrderInsert,
                                         BID_ErrRtnExecOrderInsert, BID_RspExecOrderAction, BID_ErrRtnExecOrderAction};
    return ids;
}

wxEventType EventOf(OrderPackageRoute r)
{
    switch (r) {
    case OrderPackageRoute::QueryDone: return wxEVT_ORDERLIST_QRY_DONE;
    case OrderPackageRoute::Commission: return wxEVT_ORDERLIST_COMMISSION;
    case OrderPackageRoute::Margin: return wxEVT_ORDERLIST_MARGIN;
    case OrderPackageRoute::Quote: return wxEVT_ORDERLIST_QUOTE;
    case OrderPackageRoute::RtnOrder: return wxEVT_ORDERLIST_RTN_ORDER;
    case OrderPackageRoute::RtnTrade: return wxEVT_ORDERLIST_RTN_TRADE;
    case OrderPackageRoute::InsertFail: return wxEVT_ORDERLIST_INSERT_FAIL;
    case OrderPackageRoute::Notice: return wxEVT_ORDERLIST_NOTICE;
    default: return wxEVT_NULL;
    }
}

void MessageBox(const char* textKey, const char* captionKey, long style)
{
    ordercancel::ShowMessageBox(textKey, captionKey, style);
}

bool MultiAccount() { return PlatformCfg::NetVersion || PlatformCfg::LocalVersion; }

} // namespace

// Decides from module id, business id and size what a package is for; None makes OnPackage drop
// it. The size must match exactly because the handlers use buffers of these sizes and read at
// fixed offsets. For example, BID_RtnOrder with 936 bytes gives RtnOrder for either panel and with
// 935 gives None, while BID_RtnExecOrder gives None for the open-orders panel at any size.
OrderPackageRoute RouteOrderPackage(int32_t gid, const char* p)
{
    if (!p) return OrderPackageRoute::None;
    const Head h = HeadOf(p);
    const bool forAll = gid == CAllOrdersPanel::kAllOrdersId;
    if (!forAll && gid != CAllOrdersPanel::kOpenOrdersId) return OrderPackageRoute::None;
    auto sized = [&](int32_t n) { return h.size == n; };
    switch (h.bid) {
    // A query answer counts only when the byte at offset 16 is not zero, so packages without it
    // cause no refill.
    case BID_RspQryOrder: return sized(1032) && p[16] ? OrderPackageRoute::QueryDone : OrderPackageRoute::None;
    case BID_RspQryInstrumentCommissionRate: return sized(232) ? OrderPackageRoute::Commission : OrderPackageRoute::None;
    case BID_RspQryInstrumentMarginRate: return sized(256) ? OrderPackageRoute::Margin : OrderPackageRoute::None;
    case BID_RspQryDepthMarketData: return sized(784) ? OrderPackageRoute::Quote : OrderPackageRoute::None;
    case BID_RtnOrder: return sized(936) ? OrderPackageRoute::RtnOrder : OrderPackageRoute::None;
    case BID_RtnTrade: return sized(416) ? OrderPackageRoute::RtnTrade : OrderPackageRoute::None;
    case BID_RspOrderInsert:
    case BID_ErrRtnOrderInsert:
        return sized(384) && IntAt(p, 12) >= 0 ? OrderPackageRoute::InsertFail : OrderPackageRoute::None;
    case BID_RspOrderAction: return sized(320) ? OrderPackageRoute::Notice : OrderPackageRoute::None;
    case BID_ErrRtnOrderAction: return sized(512) ? OrderPackageRoute::Notice : OrderPackageRoute::None;
    case BID_RspForQuoteInsert:
    case BID_ErrRtnForQuoteInsert:
    case BID_RtnExecOrder:
    case BID_RspExecOrderInsert:
    case BID_ErrRtnExecOrderInsert:
    case BID_RspExecOrderAction:
    case BID_ErrRtnExecOrderAction:
        return forAll && sized(GetBusinessPackageSize(h.bid)) ? OrderPackageRoute::Notice : OrderPackageRoute::None;
    }
    return OrderPackageRoute::None;
}

// Touches no control: it stores the package as shared data and queues an event, which
// AddPendingEvent allows from any thread. The handler runs later on the GUI thread and takes the
// entry by its id. The return value is 0 whether or not the package was used.
int CAllOrdersPanel::OnPackage(int32_t gid, char* package)
{
    const OrderPackageRoute route = RouteOrderPackage(gid, package);
    if (route == OrderPackageRoute::None) return 0;
    LockedPointer<CAllOrdersPanel>& target = gid == kAllOrdersId ? g_allOrders : g_openOrders;
    target.With([&](CAllOrdersPanel& panel) {
        wxCommandEvent e(EventOf(route));
        // QueryDone gets no entry, since OnQueryDone reads the orders from the services again and
        // would never remove one.
        if (route != OrderPackageRoute::QueryDone) {
            int32_t id = 0;
            PutShareData(nullptr, package, id, HeadOf(package).size, 0);
            e.SetInt(id);
        }
        panel.AddPendingEvent(e);
    });
    return 0;
}

wxBEGIN_EVENT_TABLE(CAllOrdersPanel, COrderListPanel)
    EVT_SIZE(CAllOrdersPanel::OnSize)
    EVT_RADIOBUTTON(wxID_ANY, CAllOrdersPanel::OnRadio)
    EVT_BUTTON(CAllOrdersPanel::ID_REQUERY, CAllOrdersPanel::OnRequery)
    EVT_BUTTON(CAllOrdersPanel::ID_CANCEL, CAllOrdersPanel::OnCancelOrder)
    EVT_BUTTON(CAllOrdersPanel::ID_CANCEL_ALL, CAllOrdersPanel::OnCancelAllOrders)
    EVT_COMMAND(wxID_ANY, wxEVT_CANCEL_ORDER, CAllOrdersPanel::OnCancelOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_CANCEL_ALL_ORDERS, CAllOrdersPanel::OnCancelAllOrders)
    EVT_COMMAND(wxID_ANY, wxEVT_CANCEL_PARKED_ORDER, CAllOrdersPanel::OnCancelParkedOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_SUBSCRIBE_EVENTS, CAllOrdersPanel::OnSubscribe)
    EVT_COMMAND(wxID_ANY, wxEVT_QUERY_RECORD_COUNT, CAllOrdersPanel::OnRowCount)
    EVT_COMMAND(wxID_ANY, wxEVT_CFG_CHANGED, CAllOrdersPanel::OnCfgChanged)
    EVT_COMMAND(wxID_ANY, wxEVT_KEY_CARRIER, CAllOrdersPanel::OnForwardedKey)
    EVT_COMMAND(wxID_ANY, wxEVT_PANEL_SHORTCUT, CAllOrdersPanel::OnModuleFocus)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDERLIST_QRY_DONE, CAllOrdersPanel::OnQueryDone)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDERLIST_COMMISSION, CAllOrdersPanel::OnCommission)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDERLIST_MARGIN, CAllOrdersPanel::OnMargin)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDERLIST_QUOTE, CAllOrdersPanel::OnQuote)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDERLIST_RTN_ORDER, CAllOrdersPanel::OnRtnOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDERLIST_RTN_TRADE, CAllOrdersPanel::OnRtnTrade)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDERLIST_INSERT_FAIL, CAllOrdersPanel::OnInsertFail)
    EVT_COMMAND(wxID_ANY, wxEVT_ORDERLIST_NOTICE, CAllOrdersPanel::OnNotice)
    EVT_EXTLIST_ITEM_ACTIVATED(wxID_ANY, CAllOrdersPanel::OnItemActivated)
    EVT_EXTLIST_COL_END_DRAG(wxID_ANY, CAllOrdersPanel::OnColumnResized)
wxEND_EVENT_TABLE()

CAllOrdersPanel::CAllOrdersPanel(wxWindow* parent, wxWindowID id, int kind)
    : m_kind(kind == 1 ? 1 : 0),
      m_moduleId(kind == 1 ? kOpenOrdersId : kAllOrdersId),
      m_filter(kind == 1 ? 'O' : 'A')
{
    // The base is built without a window, so Create makes it here. A size event may come before
    // the child controls exist, which is why OnSize checks each pointer.
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    SetBackgroundColour(wxColour(255, 255, 240));
    if (m_kind == 0) {
        const struct {
            int id;
            const char* key;
            int width;
        } radios[4] = {{ID_RADIO_ALL, "ALL_ORDER", 60},
                       {ID_RADIO_OPEN, "OPEN_ORDER", 60},
                       {ID_RADIO_FILLED, "OIP_FILLED", 60},
                       {ID_RADIO_CANCELED, "CANCEL_FAIL_ORDER", 90}};
        for (int i = 0; i < 4; ++i) {
            m_radios[i] = new wxRadioButton(this, radios[i].id, YbText(radios[i].key), wxDefaultPosition,
                                            wxSize(radios[i].width, 20), i == 0 ? wxRB_GROUP : 0);
            // A label wider than its width here is not drawn by the toolkit: the button widens.
            const int natural = m_radios[i]->GetBestSize().x;
            if (natural > radios[i].width) m_radios[i]->SetSize(natural, 20);
        }
        m_radios[0]->SetValue(true);
    }
    m_requery = new wxButton(this, ID_REQUERY, YbText("BUTTON_REQRY_CAPTION"), wxDefaultPosition, wxSize(80, 20));
    m_cancel = new wxButton(this, ID_CANCEL, YbText("CONTEXTMENU_REMOVE"), wxDefaultPosition, wxSize(60, 20));
    m_cancelAll = new wxButton(this, ID_CANCEL_ALL, YbText("CONTEXTMENU_REMOVEALL"), wxDefaultPosition, wxSize(60, 20));
    if (IsCancelButtonHidden()) ShowCancelButtons(false);
    m_list = new OrderListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               m_kind == 0 ? &AllOrdersItemText : &OpenOrdersItemText, wxEmptyString);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, &CAllOrdersPanel::OnContextMenu, this);
    (m_kind == 0 ? g_allOrders : g_openOrders).Set(this);
    // Last in the constructor: it needs m_list, and it subscribes, after which OnPackage looks for
    // the panel in the slot set just above.
    ApplyListSettings();
}

CAllOrdersPanel::~CAllOrdersPanel() { (m_kind == 0 ? g_allOrders : g_openOrders).Clear(this); }

std::vector<int> CAllOrdersPanel::SubscribedIds() const
{
    std::vector<int> ids;
    if (m_kind == 0) ids = AllOrdersOnlyIds();
    ids.insert(ids.end(), BothKindIds().begin(), BothKindIds().end());
    return ids;
}

void CAllOrdersPanel::OnSize(wxSizeEvent&)
{
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    if (m_list) m_list->SetSize(0, 0, w, std::max(0, h - 22));
    // Each control stands its gap after the previous one's right edge, the first after x = 0:
    // without radios the re-query button therefore stands at 16.
    int x = 0;
    // Advances x by gap and width, and leaves it alone for a null control. If no radio was
    // widened, the radios start at 8, 76, 144 and 212, the re-query button at 318 and the cancel
    // buttons at 414 and 482. A hidden button keeps its room, so showing it again needs no new
    // layout.
    auto place = [&](wxWindow* c, int gap) {
        if (!c) return;
        x += gap;
        c->SetSize(x, h - 22, c->GetSize().x, c->GetSize().y);
        x += c->GetSize().x;
    };
    for (wxRadioButton* r : m_radios) place(r, 8);
    place(m_requery, 16);
    place(m_cancel, 16);
    place(m_cancelAll, 8);
}

void CAllOrdersPanel::ShowCancelButtons(bool show)
{
    m_cancel->Show(show);
    m_cancelAll->Show(show);
}

void CAllOrdersPanel::OnRadio(wxCommandEvent& e)
{
    char letter = m_filter;
    switch (e.GetId()) {
    case ID_RADIO_ALL: letter = 'A'; break;
    case ID_RADIO_OPEN: letter = 'O'; break;
    case ID_RADIO_FILLED: letter = 'T'; break;
    case ID_RADIO_CANCELED: letter = 'C'; break;
    }
    if (letter == m_filter) return;
    m_filter = letter;
    // The buttons go with the filters 'A' and 'O' alone, and the setting that hides them wins over
    // both.
    ShowCancelButtons((letter == 'A' || letter == 'O') && !IsCancelButtonHidden());
    RefreshAll();
}

// Rebuilds the whole list from the services' own orders, joined in service order. GetAllByFilter
// has to replace what one holds, since the same vector serves each service and a leftover would
// show twice.
void CAllOrdersPanel::RefreshAll()
{
    std::vector<PlatformStru_OrderInfo> all, one;
    for (IPlatformSingleSvr* svr : AllServices()) {
        orderlist::GetAllByFilter(*svr, m_filter, one);
        all.insert(all.end(), one.begin(), one.end());
    }
    m_list->SetData(all);
}

void CAllOrdersPanel::Subscribe(bool on)
{
    const std::vector<int> ids = SubscribedIds();
    for (IPlatformSingleSvr* svr : AllServices())
        for (int bid : ids) {
            // m_moduleId names the subscriber in both calls, and OnPackage picks the panel by the
            // same id.
            if (on) svr->SubscribeBusinessData(bid, m_moduleId, &CAllOrdersPanel::OnPackage, false);
            else svr->UnSubscribeBusinessData(bid, m_moduleId);
        }
}

void CAllOrdersPanel::OnSubscribe(wxCommandEvent& e) { Subscribe(e.GetInt() != 0); }

// Answers only when the int is 1 and leaves the event alone otherwise. The sum goes into the event
// itself, so the sender has to process it synchronously to read it.
void CAllOrdersPanel::OnRowCount(wxCommandEvent& e)
{
    if (e.GetInt() != 1) return;
    long sum = 0;
    std::vector<PlatformStru_OrderInfo> orders;
    for (IPlatformSingleSvr* svr : AllServices()) sum += svr->GetNormalOrders(orders);
    e.SetExtraLong(sum);
}

void CAllOrdersPanel::OnRequery(wxCommandEvent&)
{
    for (IPlatformSingleSvr* svr : AllServices()) {
        CThostFtdcQryOrderField q;
        // The empty fields name no instrument or exchange to narrow the query. The answers arrive
        // later as packages, and OnQueryDone then refills the list.
        std::memset(&q, 0, sizeof q);
        svr->ReqQryOrder(q, 0);
    }
}

// Copies a shared-data entry into buffer and then removes it, so it can be taken once; on false
// the handler must stop, as nothing was read. Handlers call this ahead of their other checks, so
// the entry goes even when the package turns out to be of no use.
bool CAllOrdersPanel::TakePackage(int32_t id, char* buffer, int32_t size)
{
    int32_t length = 0;
    if (!GetShareData(id, nullptr, buffer, &length, size, nullptr)) return false;
    RemoveShareData(id);
    return true;
}

IPlatformSingleSvr* CAllOrdersPanel::ServiceOf(const char* package)
{
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    return mgr ? mgr->GetSvrByIndex(HeadOf(package).accountIndex) : nullptr;
}

void CAllOrdersPanel::OnQueryDone(wxCommandEvent&) { RefreshAll(); }

// Reads the instrument's orders that pass the current filter and hands them to the list; with none
// found the list is not touched. The package that led here is not passed in: the service's orders
// are the source of the new values. out serves OnQuote's log line.
void CAllOrdersPanel::UpdateInstrument(IPlatformSingleSvr* svr, const std::string& instrument,
                                       std::vector<PlatformStru_OrderInfo>* out)
{
    std::vector<PlatformStru_OrderInfo> orders;
    if (orderlist::GetByInstrument(*svr, m_filter, instrument, orders) > 0 && !orders.empty()) m_list->UpdateData(orders);
    if (out) *out = orders;
}

void CAllOrdersPanel::OnCommission(wxCommandEvent& e)
{
    char p[232];
    InitBusinessHead(p, BID_RspQryInstrumentCommissionRate, sizeof p);
    if (!TakePackage(e.GetInt(), p, sizeof p)) return;
    IPlatformSingleSvr* svr = ServiceOf(p);
    if (!svr || IntAt(p, 144) != 0) return;
    const std::string id(p + 24, strnlen(p + 24, 31));
    if (id.empty()) return;
    std::set<std::string> instruments;
    // The id may name a product or a single instrument. If rb stands for rb2510 and rb2601, both
    // are updated; rb2510 itself gives no product set and is updated alone.
    if (svr->GetInstrumentSetByProductID(id, instruments) < 1) {
        UpdateInstrument(svr, id, nullptr);
        return;
    }
    for (const std::string& i : instruments) UpdateInstrument(svr, i, nullptr);
}

void CAllOrdersPanel::OnMargin(wxCommandEvent& e)
{
    char p[256];
    InitBusinessHead(p, BID_RspQryInstrumentMarginRate, sizeof p);
    if (!TakePackage(e.GetInt(), p, sizeof p)) return;
    IPlatformSingleSvr* svr = ServiceOf(p);
    if (!svr || IntAt(p, 168) != 0) return;
    const std::string id(p + 24, strnlen(p + 24, 31));
    if (!id.empty()) UpdateInstrument(svr, id, nullptr);
}

void CAllOrdersPanel::OnQuote(wxCommandEvent& e)
{
    char p[784];
    InitBusinessHead(p, BID_RspQryDepthMarketData, sizeof p);
    if (!TakePackage(e.GetInt(), p, sizeof p)) return;
    IPlatformSingleSvr* svr = ServiceOf(p);
    if (!svr || IntAt(p, 696) != 0) return;
    // The instrument id starts at offset 33 here, not at 24 as in the two rate packages; at most
    // 31 bytes are read, terminator or not.
    const std::string id(p + 24 + 9, strnlen(p + 24 + 9, 31));
    if (id.empty()) return;
    std::vector<PlatformStru_OrderInfo> orders;
    UpdateInstrument(svr, id, &orders);
    std::string line = "OnRspQryDepthMarketData: ";
    for (const PlatformStru_OrderInfo& o : orders) {
        // Bounds the log line: the test comes before the append and buf adds at most 255
        // characters, so the orders end at 1178 characters or fewer.
        if (line.size() >= 924) break;
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s/%s/%g/%g  ", Field(o.InstrumentID).c_str(), Field(o.OrderSysID).c_str(),
                      o.freezeMargin, o.freezeCommission);
        line += buf;
    }
    if (CFileOpr* log = CFileOpr::GetInstance()) log->FormatLog(kFreezeLog, "%s", line.c_str());
}

void CAllOrdersPanel::OnRtnOrder(wxCommandEvent& e)
{
    char p[936];
    InitBusinessHead(p, BID_RtnOrder, sizeof p);
    if (!TakePackage(e.GetInt(), p, sizeof p)) return;
    IPlatformSingleSvr* svr = ServiceOf(p);
    if (!svr) return;
    PlatformStru_OrderInfo order;
    std::memcpy(static_cast<void*>(&order), p + 16, sizeof order);
    const OrderKey key(order);
    PlatformStru_OrderInfo found;
    // The package only names the order; the row comes from the service. An order that no longer
    // passes the filter, such as one just filled while 'O' is shown, is not found and loses its
    // row.
    const bool in = orderlist::GetOneByFilter(*svr, m_kind, m_filter, key, found);
    if (in) m_list->UpdateOne(found);
    else m_list->DeleteOne(key);
    // Both panels get each BID_RtnOrder, so one of them alone gives the notice. It uses the
    // package's order, which is there even when the filter finds nothing.
    if (m_kind == 0) ordernotice::ShowOrderStatusNotice(svr, order);
    if (!in) found.Clear();
    if (CFileOpr* log = CFileOpr::GetInstance())
        log->FormatLog(kFreezeLog, "OnRtnOrder: bvalue=%d InstrumentID=%s OrderSysID=%s freezeMargin=%g freezeCommission=%g",
                       in ? 1 : 0, Field(found.InstrumentID).c_str(), Field(found.OrderSysID).c_str(),
                       found.freezeMargin, found.freezeCommission);
}

void CAllOrdersPanel::OnRtnTrade(wxCommandEvent& e)
{
    char p[416];
    InitBusinessHead(p, BID_RtnTrade, sizeof p);
    if (!TakePackage(e.GetInt(), p, sizeof p)) return;
    IPlatformSingleSvr* svr = ServiceOf(p);
    if (!svr || m_kind != 0) return;
    PlatformStru_TradeInfo trade;
    std::memcpy(static_cast<void*>(&trade), p + 16, sizeof trade);
    // Dialog and sound hang on separate settings, so either can come without the other.
    if (IsTradeDlgEnabled()) ordernotice::ShowFillNotice(svr, trade);
    if (IsTradeSoundEnabled()) PostOrderBeep(2);
}

void CAllOrdersPanel::OnInsertFail(wxCommandEvent& e)
{
    char p[384];
    InitBusinessHead(p, BID_RspOrderInsert, sizeof p);
    if (!TakePackage(e.GetInt(), p, sizeof p)) return;
    if (m_kind != 0 || ordernotice::IsSilentInsertFailure(p)) return;
    if (GetTradeInfoDlg()) ordernotice::ShowOrderInsertFailNotice(p, "OIP_ERROR", IsOrderFailDlgEnabled());
    if (IsOrderFailSoundEnabled()) PostOrderBeep(1);
}

void CAllOrdersPanel::OnNotice(wxCommandEvent& e)
{
    // One handler serves packages of several sizes, so the buffer has the largest size; h.size
    // tells how many bytes belong to this one.
    char p[kMaxBusinessPackageSize];
    std::memset(p, 0, sizeof p);
    if (!TakePackage(e.GetInt(), p, sizeof p)) return;
    IPlatformSingleSvr* svr = ServiceOf(p);
    if (!svr || m_kind != 0) return;
    const Head h = HeadOf(p);
    ordernotice::EventNotice notice;
    if (!ordernotice::BuildEventNotice(h.bid, p, h.size, svr, notice)) return;
    // The notice was built with the service the package came from, but is delivered with the
    // current one.
    ordernotice::DeliverEventNotice(notice, CurrentService());
}

// ---------------------------------------------------------------------------------------------
// Cancelling

long CAllOrdersPanel::FirstSelectedRow() const { return m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

// With several accounts the list mixes their orders, so a cancel must go to the service of the
// order's own account; otherwise the current service is used. The result may be null, and the
// callers check for it.
IPlatformSingleSvr* CAllOrdersPanel::ServiceForOrder(const PlatformStru_OrderInfo& order)
{
    CPlatformSvrMgr* mgr = CPlatformSvrMgr::GetInstance();
    if (!mgr) return nullptr;
    if (MultiAccount()) return mgr->GetSvrByAccount(Field(order.Account));
    return mgr->GetCurrentSvr();
}

void CAllOrdersPanel::OnCancelOrder(wxCommandEvent&) { CancelSelected(false); }
void CAllOrdersPanel::OnCancelParkedOrder(wxCommandEvent&) { CancelSelected(true); }

// Cancels the first selected row and ignores further selected ones. A missing service, a status
// that cannot be cancelled, a refused question about attached orders or a refused confirmation
// ends it before anything is stamped or sent. parked chooses the request type and the log kind, 1
// instead of 0.
void CAllOrdersPanel::CancelSelected(bool parked)
{
    const long row = FirstSelectedRow();
    if (row < 0) {
        MessageBox("SELECT_NOTHING", "SELECT_TITLE", wxOK | wxICON_ERROR);
        return;
    }
    PlatformStru_OrderInfo order;
    // order is a copy, so list updates that arrive while a dialog is open do not change what gets
    // cancelled.
    if (!m_list->GetValueByRow((int)row, order)) return;
    IPlatformSingleSvr* svr = ServiceForOrder(order);
    if (!svr) return;
    if (!ordercancel::IsCancellable(order.OrderStatus)) {
        if (GetTradeInfoDlg())
            ordernotice::ShowKeyedNotice("OIP_ERROR", "CANCELORDER_ERROE_SINGLE", IsCancelFailDlgEnabled());
        return;
    }
    const int attached = ordercancel::CountAttachedPLOrders(order, ordercancel::ReadPLOrders());
    // Asks once for each attached order: with two attached the box comes twice, and an answer
    // other than yes to either ends the cancel.
    for (int i = 0; i < attached; ++i) {
        const int answer =
            ordercancel::ShowMessageBox("MSG_CANCELPLORDER_CONTENT", "MSG_CANCELPLORDER_TITLE", wxYES_NO | wxICON_QUESTION);
        if (answer != wxYES) return;
    }
    const std::string line = ordercancel::ConfirmLine(svr, order, parked);
    const std::string title = ordernotice::Text("TITLE_CANCELORDER_CONFIRM");
    const int kind = parked ? 1 : 0;
    if (IsCancelConfirmEnabled()) {
        CYbMessageBox box(this);
        box.m_ButtonFlags = YBMB_YES | YBMB_NO;
        box.m_SettingKind = YBMB_KIND_CANCEL_CONFIRM;
        box.m_Title = qm::LanguageTextToWx(title);
        box.m_Text = qm::LanguageTextToWx(line);
        const bool yes = box.ShowModal() == wxID_YES;
        // Logged before the answer is acted on, so a refusal leaves a line too. The two flags tell
        // whether the user was asked and whether the answer was yes; without the dialog both are
        // false.
        ordercancel::WriteUserLog(ordercancel::UserLogLine(kind, m_kind == 1, true, yes, title, line));
        if (!yes) return;
    } else {
        ordercancel::WriteUserLog(ordercancel::UserLogLine(kind, m_kind == 1, false, false, title, line));
    }
    // Stamped ahead of the request, so that the time is in place before an answer can arrive.
    CancelRequestTimes::Instance().Stamp(CancelRequestTimes::KeyOf(order));
    if (parked) {
        CThostFtdcParkedOrderActionField action;
        ordercancel::FillParkedAction(order, action);
        svr->ReqParkedOrderAction(action, 0);
    } else {
        CThostFtdcInputOrderActionField action;
        ordercancel::FillAction(order, action);
        svr->ReqOrderAction(action, 0);
    }
}

// Works on the rows now in the list, so the filter limits what is cancelled. One pass collects the
// cancellable orders and their text, one dialog covers them all, and a second pass sends the
// requests. With five rows, two of them not cancellable, the text covers three orders and at most
// three requests go out.
void CAllOrdersPanel::OnCancelAllOrders(wxCommandEvent&)
{
    const long rows = m_list->GetItemCount();
    if (rows <= 0) {
        MessageBox("SELECT_NOTHING", "SELECT_TITLE", wxOK | wxICON_ERROR);
        return;
    }
    const std::string title = ordernotice::Text("TITLE_CANCELORDER_CONFIRM");
    std::string text;
    std::vector<PlatformStru_OrderInfo> kept;
    for (long row = 0; row < rows; ++row) {
        PlatformStru_OrderInfo order;
        if (!m_list->GetValueByRow((int)row, order)) continue;
        IPlatformSingleSvr* svr = ServiceForOrder(order);
        if (!svr || !ordercancel::IsCancellable(order.OrderStatus)) continue;
        text += ordercancel::ConfirmLine(svr, order, false);
        // Kept as copies, because rows may change while the dialog runs.
        kept.push_back(order);
    }
    if (kept.empty()) {
        MessageBox("SELECT_NOTHING", "SELECT_TITLE", wxOK | wxICON_ERROR);
        return;
    }
    if (IsCancelConfirmEnabled()) {
        COrderMessageDlg dlg;
        dlg.SetTitle(qm::LanguageTextToWx(title));
        // The line ends are changed in this copy alone; the log gets text as it was built.
        wxString shown = qm::LanguageTextToWx(text);
        shown.Replace("\n", "\r\n");
        if (auto* box = static_cast<wxTextCtrl*>(dlg.FindWindow(COrderMessageDlg::ID_TEXT))) box->SetValue(shown);
        const bool yes = dlg.ShowModal() == wxYES;
        ordercancel::WriteUserLog(ordercancel::UserLogLine(2, m_kind == 1, true, yes, title, text));
        if (!yes) return;
    } else {
        ordercancel::WriteUserLog(ordercancel::UserLogLine(2, m_kind == 1, false, false, title, text));
    }
    CThostFtdcInputOrderActionField action;
    std::memset(&action, 0, sizeof action);
    for (const PlatformStru_OrderInfo& order : kept) {
        // Looked up anew: the dialog let other events run since the first pass, and a service
        // found then may be gone.
        IPlatformSingleSvr* svr = ServiceForOrder(order);
        if (!svr) continue;
        ordercancel::FillAction(order, action);
        CancelRequestTimes::Instance().Stamp(CancelRequestTimes::KeyOf(order));
        svr->ReqOrderAction(action, 0);
    }
}

void CAllOrdersPanel::OnItemActivated(wxExtListEvent& e)
{
    // Raises the button's event, so a double click goes through OnCancelOrder with all its checks,
    // even while the button is hidden. It runs at once, before Skip passes the activation on.
    if (IsDoubleClickCancelEnabled()) {
        wxCommandEvent click(wxEVT_BUTTON, ID_CANCEL);
        click.SetEventObject(m_cancel);
        ProcessWindowEvent(click);
    }
    e.Skip();
}

// Turns a forwarded key into a button click when its name in the configured key map equals a hot
// key. Skip marks the key as unused; it is left out when the key was used or none was carried.
void CAllOrdersPanel::OnForwardedKey(wxCommandEvent& e)
{
    // The key is the carrier's copy, read here and left to the carrier.
    const wxKeyEvent* key = CarriedCopy<wxKeyEvent>(e);
    if (!key) return;
    const int code = key->GetKeyCode();
    if (!wxWindow::FindFocus()) {
        e.Skip();
        return;
    }
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) {
        e.Skip();
        return;
    }
    const std::map<int, std::string> names = cfg->GetKeyNameMap();
    auto it = names.find(code);
    if (it == names.end()) {
        e.Skip();
        return;
    }
    CancelOrderCfg c;
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    cfg->GetCancelOrderCfg(&c);
    const std::string cancelKey = Field(c.CancelOrderBtnHotKey.value);
    const std::string cancelAllKey = Field(c.CancelAllOrderBtnHotKey.value);
    // The cancel key needs the focus inside this panel and a visible button. The cancel-all key
    // below needs neither, but works in the open-orders panel alone.
    if (it->second == cancelKey && IsFocusWithin(this) && m_cancel->IsShown()) {
        wxCommandEvent click(wxEVT_BUTTON, ID_CANCEL);
        click.SetEventObject(m_cancel);
        // Posted, so the confirmation dialog opens after the handling of this key has ended.
        wxPostEvent(this, click);
        return;
    }
    if (m_kind == 1 && it->second == cancelAllKey) {
        wxCommandEvent click(wxEVT_BUTTON, ID_CANCEL_ALL);
        click.SetEventObject(m_cancelAll);
        wxPostEvent(this, click);
        return;
    }
    e.Skip();
}

void CAllOrdersPanel::OnModuleFocus(wxCommandEvent&)
{
    if (m_list->GetItemCount() <= 0) return;
    m_list->SetFocus();
    // Keeps an existing selection; otherwise row 0 is selected, so that the cancel key has a row
    // to act on.
    if (FirstSelectedRow() < 0) {
        m_list->SetItemState(0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        m_list->EnsureVisible(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Menu, change order, list settings

std::string CAllOrdersPanel::ExportPrefix() const
{
    const char* key = nullptr;
    switch (m_kind == 1 ? 'O' : m_filter) {
    case 'A': key = "ALL_ORDER"; break;
    case 'O': key = "OPEN_ORDER"; break;
    case 'T': key = "OIP_FILLED"; break;
    case 'C': key = "CANCEL_FAIL_ORDER"; break;
    }
    return key ? ordernotice::Text(key) : std::string();
}

CListBehaviour& CAllOrdersPanel::Behaviour()
{
    // Built on first use and again after a filter change, because exportPrefix is passed at
    // construction and names the filter. The old object goes in reset, so do not keep the returned
    // reference across a change of m_filter.
    if (!m_behaviour || m_behaviourFilter != m_filter) {
        ListBehaviourParams params;
        params.listId = m_moduleId;
        params.settingsPage = m_kind == 0 ? 82 : 83;
        params.exportPrefix = qm::LanguageTextToWx(ExportPrefix());
        params.ownGroupEntry = true;
        params.rowSeparator = true;
        // ApplyListSettings left-aligns columns 0 and 1 as well; keep the two in step.
        params.leftAligned = [](int id) { return id == 0 || id == 1; };
        params.refill = [this] { RefreshAll(); };
        m_behaviour.reset(new CListBehaviour(this, m_list, params));
        m_behaviourFilter = m_filter;
    }
    return *m_behaviour;
}

// Puts the order commands above the shared ones, only for a click on a row and by the status of
// the first selected order. In the CTP codes '1' is partly filled and still queueing, '3' unfilled
// and queueing. The caller deletes the returned menu.
wxMenu* CAllOrdersPanel::BuildContextMenu(bool onRow)
{
    wxMenu* menu = new wxMenu;
    const long row = FirstSelectedRow();
    PlatformStru_OrderInfo order;
    const bool found = onRow && row >= 0 && m_list->GetValueByRow((int)row, order);
    if (found && (order.OrderStatus == '1' || order.OrderStatus == '3')) {
        menu->Append(MENU_CANCEL, YbText("CONTEXTMENU_REMOVE"));
        menu->Append(MENU_CANCEL_ALL, YbText("CONTEXTMENU_REMOVEALL"));
        menu->Append(MENU_CHANGE, YbText("CONTEXTMENU_CHANGEORDER"));
        menu->Append(MENU_PARKED_CANCEL, YbText("CONTEXTMENU_PARKEDREMOVE"));
        menu->AppendSeparator();
    } else if (found && order.OrderStatus == 'b') {
        // A stop order waiting at the front: withdrawn, not changed.
        menu->Append(MENU_CANCEL, YbText("CONTEXTMENU_REMOVE"));
        menu->Append(MENU_CANCEL_ALL, YbText("CONTEXTMENU_REMOVEALL"));
        menu->AppendSeparator();
    }
    return Behaviour().BuildContextMenu(onRow, menu);
}

void CAllOrdersPanel::OnContextMenu(wxContextMenuEvent& e)
{
    wxMenu* menu = BuildContextMenu(e.GetId() == 1);
    if (menu->GetMenuItemCount() > 0 && CurrentService()) {
        const wxPoint at = wxGetMousePosition();
        // The cancel commands only post events, so their dialogs open after the menu has been
        // deleted below.
        RunMenuCommand(ShowPopupMenu(this, menu, at.x, at.y));
    }
    delete menu;
    e.Skip();
}

void CAllOrdersPanel::RunMenuCommand(int id)
{
    switch (id) {
    case MENU_CANCEL: wxPostEvent(this, wxCommandEvent(wxEVT_CANCEL_ORDER)); return;
    case MENU_CANCEL_ALL: wxPostEvent(this, wxCommandEvent(wxEVT_CANCEL_ALL_ORDERS)); return;
    case MENU_PARKED_CANCEL: wxPostEvent(this, wxCommandEvent(wxEVT_CANCEL_PARKED_ORDER)); return;
    case MENU_CHANGE: ChangeOrder(); return;
    }
    // Ids in the group range become an index from 0, so kCmdFirstGroup means group 0. Zero does
    // nothing, and other ids go to the shared list behaviour.
    if (id >= qm_list::kCmdFirstGroup && id <= qm_list::kCmdLastGroup) AddSelectedToGroup(id - qm_list::kCmdFirstGroup);
    else if (id != 0) Behaviour().HandleCommand(id);
}

// As the shared routine, with the instrument of each selected row's order.
void CAllOrdersPanel::AddSelectedToGroup(int groupIndex)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    bool added = false;
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        PlatformStru_OrderInfo order;
        if (!m_list->IsSelected(row) || !m_list->GetValueByRow((int)row, order)) continue;
        IPlatformSingleSvr* svr = CurrentService();
        // Checked before each addition, since an earlier row may have raised the count. With a
        // limit of 20 and 19 taken, the first new instrument goes in and the next selected row
        // brings the message; the event below is still sent for the first.
        if (!svr || cfg->GetGroupInstrumentCount(groupIndex) >= svr->GetMaxSubscribeCount()) {
            Behaviour().showMessage(ListText("OVER_LIMIT_OF_GROUP"), ListText("USERLOGINDLG_ERROR"));
            break;
        }
        cfg->AddGroupInstrument(groupIndex, Field(order.InstrumentID).c_str());
        added = true;
    }
    if (!added) return;
    int32_t entry = 0;
    PutShareData("1", nullptr, entry, 0, 0);
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) {
        // With no window to receive the event, the entry would stay behind.
        RemoveShareData(entry);
        return;
    }
    wxCommandEvent* event = new wxCommandEvent(wxEVT_CONFIG_ITEMS_CHANGED, m_moduleId);
    event->SetInt(entry);
    wxQueueEvent(top->GetEventHandler(), event);
}

void CAllOrdersPanel::ChangeOrder()
{
    const long row = FirstSelectedRow();
    PlatformStru_OrderInfo order;
    if (row < 0 || !m_list->GetValueByRow((int)row, order)) return;
    // The entry's name identifies the order by investor, exchange and order number, for example
    // 007,SHFE,123.
    const std::string name = Field(order.InvestorID) + "," + Field(order.ExchangeID) + "," + Field(order.OrderSysID);
    int32_t id = 0;
    if (!PutShareData(name.c_str(), nullptr, id, 0, 2)) return;
    IPlatformSingleSvr* svr = CurrentService();
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) {
        RemoveShareData(id);
        return;
    }
    // Replacing needs a current service with order type 6 enabled; without a service the modify
    // event is sent.
    wxCommandEvent e(svr && svr->IsOrderTypeEnabled(6) ? wxEVT_REPLACE_ORDER : wxEVT_MODIFY_ORDER);
    e.SetInt(id);
    wxPostEvent(top, e);
}

void CAllOrdersPanel::OnColumnResized(wxExtListEvent& e) { Behaviour().OnColumnResized(e.GetColumn()); }

// Clears rows, columns and both maps first, so without settings the list stays empty and neither
// RefreshAll nor Subscribe runs. Otherwise the order counts: the columns and their map must be in
// place before RefreshAll fills the rows, and Subscribe comes last.
void CAllOrdersPanel::ApplyListSettings()
{
    m_list->ClearAll();
    if (m_list->GetColumnCount() > 0) m_list->DeleteAllColumns();
    m_columnMap.clear();
    m_list->m_mapColumnIndex.clear();
    CfgMgr* cfg = CfgMgr::GetInstance();
    ListAppearance* look = cfg ? cfg->GetListCfg(m_moduleId) : nullptr;
    if (!look) return;
    // Every value is applied, changed or not.
    m_list->SetHeadBgColour(ColourFromCfg(look->HeadBgColor));
    m_list->SetHeadTextColour(ColourFromCfg(look->HeadColor));
    m_list->SetBackgroundColour(ColourFromCfg(look->BgColor));
    m_list->SetForegroundColour(ColourFromCfg(look->TextColor));
    m_textColour = (uint32_t)look->TextColor;
    m_list->SetFont(FontFromCfg(look->Font));
    m_list->SetOddLineBgColour(ColourFromCfg(look->OddLineBgColor));
    m_list->SetEvenLineBgColour(ColourFromCfg(look->EvenLineBgColor));
    const int n = cfg->GetListVisibleColumnCount(m_moduleId);
    for (int i = 0; i < n; ++i) {
        ListColumnCfg* c = cfg->GetListVisibleColumn(m_moduleId, i);
        if (!c) continue;
        wxExtListItem col;
        col.m_mask = wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH | wxLIST_MASK_EXT_TEXTCOLOUR;
        col.m_text = qm::LanguageTextToWx(cfg->GetColumnText(m_moduleId, c->id));
        col.m_format = c->id == 0 || c->id == 1 ? wxLIST_FORMAT_LEFT : wxLIST_FORMAT_RIGHT;
        col.m_width = c->Width;
        col.m_textColour = ColourFromCfg(c->TextColor);
        col.m_columnId = c->id;
        // Taken from the list and not from i, because missing entries are skipped: if entry 1 is
        // null, entry 2 lands at position 1, and the map must hold that position.
        const int pos = m_list->GetColumnCount();
        m_list->InsertColumn(pos, col);
        m_columnMap[c->id] = pos;
    }
    m_list->m_TextColour = m_textColour;
    m_list->m_mapColumnIndex = m_columnMap;
    RefreshAll();
    Subscribe(true);
}

void CAllOrdersPanel::OnCfgChanged(wxCommandEvent&)
{
    ApplyListSettings();
    ShowCancelButtons(!IsCancelButtonHidden());
}
