/*
 * Lists the engine's own condition orders and the front's in one list, and runs the user's
 * commands on them. Each row has a key from condrows, "0," plus a local id or "1," plus a server
 * order id, and commands split that key to choose between the engine and the trading service.
 * Engine records are read and changed under the engine's mutex, while boxes, dialogs and list
 * filling work on copies outside it. Engine events, order packets, check boxes and several
 * commands end in ReloadFromBoxes, which rebuilds the list from scratch.
 */
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/ConditionOrderPage.h"

#include <cstring>
#include <memory>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/ConditionRows.h"
#include "terminal/localorderpanels/EditOrderDialogs.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "shared/SharedRecords.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OrderTradeInfo.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

wxDEFINE_EVENT(wxEVT_CONDITIONPAGE_ORDER, wxCommandEvent);

using lofields::Field;

namespace {

// The static packet callback has no page object of its own and reaches the live page through this
// pointer. The constructor sets it before subscribing and the destructor clears it after
// unsubscribing.
LockedPointer<CQueryOrderConditionPanel> g_page;
// One lock for the whole program, not one per page object; CommandLock hands it to the base class.
CCritSec g_conditionCommandLock;


// The copy of the engine's condition record, false when it is gone.
bool CopyCondition(CLocalOrderService* engine, int id, LocalConditionOrder& out)
{
    // The caller must pass a non-null engine. The lock covers both the search and the copy, so the
    // caller can go on using the copy after other threads change or erase the record.
    CCritSecGuard guard(engine->GetMutex());
    auto it = engine->ConditionOrders().find(id);
    if (it == engine->ConditionOrders().end()) return false;
    out = it->second;
    return true;
}

// Shows the notice in the trade info dialog and also logs it; without that dialog neither happens.
// Without a configuration the keys themselves serve as texts. The log entry keeps the message key
// in FormatKey, while its title is already translated.
void PostConditionNotice(const char* titleKey, const char* messageKey)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string title = cfg ? cfg->GetText(titleKey) : titleKey;
    const std::string message = cfg ? cfg->GetText(messageKey) : messageKey;
    dlg->AddMessage(message, title, true);
    LogMessage log;
    log.Title = title;
    log.FormatKey = messageKey;
    PostTradeInfo(log);
}

// The button creation, the enabling after a selection and the context menu all work from this one
// table, so the id order here has to agree with what LocalOrderCommands expects.
const LocalOrderCommands kCommands = {CQueryOrderConditionPanel::ID_QUERY, CQueryOrderConditionPanel::ID_EDIT, CQueryOrderConditionPanel::ID_CANCEL, CQueryOrderConditionPanel::ID_PAUSE, CQueryOrderConditionPanel::ID_ACTIVATE, CQueryOrderConditionPanel::ID_RUNNOW, CQueryOrderConditionPanel::ID_CANCELALL};

} // namespace

const std::vector<int>& CQueryOrderConditionPanel::SubscribedIds()
{
    // Subscribing, unsubscribing and the packet size lookup in OnPackage all read this list. Being
    // static, it keeps the returned reference valid for the life of the program.
    static const std::vector<int> ids = {BID_RtnOrder, BID_RspOrderInsert, BID_ErrRtnOrderInsert, BID_RspOrderAction,
                                         BID_ErrRtnOrderAction};
    return ids;
}

std::function<int(wxWindow*, double, LocalConditionOrder&)>& CQueryOrderConditionPanel::EditDialogRunner()
{
    // The function is handed out by reference, so an assignment to it changes the dialog for every
    // later Edit, on any page, until it is assigned again.
    static std::function<int(wxWindow*, double, LocalConditionOrder&)> runner = RunConditionEditDialog;
    return runner;
}

CQueryOrderConditionPanel::CQueryOrderConditionPanel(wxWindow* parent)
    : CLocalOrderPage(parent, [] {
          // The setup is built inside the base class argument because the base needs it before
          // this class's own members exist. The control range runs from 1750 to 1759 and must
          // cover every id in the enum. The left-aligned columns 3, 5 and 12 hold the order id,
          // the instrument and the condition text.
          LocalOrderPageSetup s;
          s.id = kId;
          s.settingsPage = 87;
          s.firstColumn = 0;
          s.lastColumn = 15;
          s.firstControl = ID_QUERY;
          s.lastControl = ID_SHOWSENT;
          s.leftAligned = [](int id) { return id == 3 || id == 5 || id == 12; };
          return s;
      }())
{
    // The boxes must exist before the ReloadFromBoxes call at the end of the constructor, which
    // reads the sent and deleted ones through BoxValue.
    TakeNaturalSize(new wxCheckBox(this, ID_SHOWDELETED, PageText("BTN_QP_SHOWDELETED"), wxPoint(5, 3), wxSize(112, 14)));
    TakeNaturalSize(new wxCheckBox(this, ID_HIDESTOP, PageText("BTN_QP_HIDESTEOPCONDITION"), wxPoint(5, 18), wxSize(112, 14)));
    new wxCheckBox(this, ID_SHOWSENT, PageText("OIP_SENDED"), wxPoint(125, 3));
    CreateCommandButtons(kCommands, {180, 235, 290, 345, 400, 455, 540}, 80);

    // Both bindings rely on consecutive ids: 1750 to 1756 are the commands and 1757 to 1759 the
    // boxes. An id added out of sequence would reach the wrong handler or none.
    Bind(wxEVT_BUTTON, &CQueryOrderConditionPanel::OnButton, this, ID_QUERY, ID_CANCELALL);
    Bind(wxEVT_CHECKBOX, &CQueryOrderConditionPanel::OnBox, this, ID_SHOWDELETED, ID_SHOWSENT);
    Bind(wxEVT_LOCALORDER_CONDITION_CHANGED, &CQueryOrderConditionPanel::OnEngineChanged, this);
    Bind(wxEVT_CONDITION_ORDER_ADDED, &CQueryOrderConditionPanel::OnEngineChanged, this);
    Bind(wxEVT_CONDITIONPAGE_ORDER, &CQueryOrderConditionPanel::OnOrderPackage, this);
    Bind(wxEVT_LOCALORDER_SERVCOND_FAIL, &CQueryOrderConditionPanel::OnServCondFail, this);
    GetList()->Bind(wxEVT_COMMAND_EXTLIST_ITEM_SELECTED, &CQueryOrderConditionPanel::OnItemSelected, this);

    // The engine has to be set before the first reload, since ReloadAll leaves the list empty
    // without one. The listener is registered under the engine's mutex, and the destructor removes
    // it the same way.
    m_engine = CLocalOrderService::GetInstance();
    if (m_engine) {
        CCritSecGuard guard(m_engine->GetMutex());
        m_engine->AddListener(this);
    }
    // The page becomes reachable first, is filled next and subscribes last, so a packet arriving
    // right after the subscription already finds a live, filled page.
    g_page.Set(this);
    ReloadFromBoxes();
    Subscribe(true);
}

CQueryOrderConditionPanel::~CQueryOrderConditionPanel()
{
    // Teardown runs against the order of construction: packets stop first, then the shared pointer
    // goes, then the engine's notices, and the row copies are freed last.
    Subscribe(false);
    g_page.Clear(this);
    if (m_engine) {
        CCritSecGuard guard(m_engine->GetMutex());
        m_engine->RemoveListener(this);
    }
    FreeRowData();
}

CCritSec& CQueryOrderConditionPanel::CommandLock() { return g_conditionCommandLock; }

void CQueryOrderConditionPanel::Subscribe(bool on) { SubscribePage(SubscribedIds(), kId, &CQueryOrderConditionPanel::OnPackage, on); }

int CQueryOrderConditionPanel::OnPackage(int32_t subscriberId, char* package)
{
    // This runs on the data center's thread, so it touches no window or list. The business id in
    // the packet's first integer selects the size to copy, and the copy is posted as an event that
    // OnOrderPackage handles on the page's side.
    if (subscriberId != kId || !package) return 0;
    const int size = SubscribedPackageSize(SubscribedIds(), PackageIntAt(package, 0));
    PostPackageToPage(g_page, wxEVT_CONDITIONPAGE_ORDER, kId, package, size);
    return 0;
}

void CQueryOrderConditionPanel::OnOrderPackage(wxCommandEvent& event)
{
    const std::string* copy = CarriedCopy<std::string>(event);
    // The size is compared before anything is read, so a shorter packet can't be read past its
    // end. Of the subscribed kinds only BID_RtnOrder goes further.
    if (!copy || copy->size() != 936 || PackageIntAt(copy->data(), 0) != BID_RtnOrder) return;
    PlatformStru_OrderInfo order;
    // The order record starts at byte 16 of the packet. It is copied out with memcpy because the
    // string's buffer gives no promise of the alignment the struct needs.
    std::memcpy(static_cast<void*>(&order), copy->data() + 16, sizeof order);
    // A return for an ordinary order changes nothing in this list, so only conditional ones cost a
    // full reload.
    if (condrows::IsServerCondition(order.ContingentCondition)) ReloadFromBoxes();
}

// ---------------------------------------------------------------- rows

void CQueryOrderConditionPanel::ReloadFromBoxes()
{
    // A box value of -1 counts as ticked. The defaults differ: -1 for sent orders, 0 for deleted
    // ones.
    ReloadAll(BoxValue(ID_SHOWSENT, -1) ? 1 : 0, BoxValue(ID_SHOWDELETED, 0) ? 1 : 0);
}

void CQueryOrderConditionPanel::FreeRowData()
{
    // The page owns these copies, and the server rows' item data points at them. Free them only
    // once those rows are gone or the page is closing.
    for (PlatformStru_OrderInfo* order : m_rowOrders) delete order;
    m_rowOrders.clear();
}

void CQueryOrderConditionPanel::ReloadAll(int showSent, int showDeleted)
{
    const bool sent = showSent != 0, deleted = showDeleted != 0;
    // Rows go before the copies their item data points to. Keys and the last row number are reset
    // with them, so the next row is number 0 and no old key can answer for a new row.
    GetList()->DeleteAllItems();
    FreeRowData();
    ClearRowKeys();
    m_lastRow = -1;
    if (!m_engine) return;
    std::map<int, LocalConditionOrder> table;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        // The whole table is copied so that the slower list filling doesn't hold the engine's
        // mutex.
        table = m_engine->ConditionOrders();
    }
    for (const auto& entry : table) {
        const LocalConditionOrder& order = entry.second;
        if (!condrows::ShowLocal(order, sent, deleted)) continue;
        const long row = m_lastRow + 1;
        // The row number advances only after a successful fill. With no columns the fill returns
        // -1, and rows and keys stay in step.
        if (FillLocalRow(row, order, true) == -1) continue;
        m_lastRow = row;
        RememberRow(row, condrows::LocalKey(order.QMID));
    }
    // Server rows continue the numbering: after three local rows m_lastRow is 2 and the first
    // server row is 3. The reference parameter carries the final number back into m_lastRow.
    AddServerRows(m_lastRow, sent, deleted);
}

void CQueryOrderConditionPanel::AddServerRows(long& lastRow, bool showSent, bool showDeleted)
{
    std::map<int, LocalPLDetail> details;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        details = m_engine->PLDetails();
    }
    IPlatformSingleSvr* svc = views::CurrentSvr();
    if (!svc) return;
    std::vector<PlatformStru_OrderInfo> orders;
    if (svc->GetAllOrders(orders) <= 0) return;
    // Server orders that are legs of profit-and-loss details are found by their order ids,
    // computed once here and tested for each order by ShowServer.
    const std::set<std::string> legs = condrows::ServerLegSysIds(details);
    for (const PlatformStru_OrderInfo& order : orders) {
        if (!condrows::ShowServer(order, showSent, showDeleted, legs)) continue;
        const long row = lastRow + 1;
        if (FillServerRow(row, order) == -1) continue;
        lastRow = row;
        RememberRow(row, condrows::ServerKey(order));
    }
}

int CQueryOrderConditionPanel::FillLocalRow(long row, const LocalConditionOrder& order, bool isNew)
{
    wxExtListCtrl* list = GetList();
    const int columns = list->GetColumnCount();
    // Without columns there is nowhere to write, so this returns before inserting and the caller
    // can reuse the same row number.
    if (columns == 0) return -1;
    if (isNew) {
        list->InsertItem(row, wxString(), 0);
        // Item data 0 marks a local row as having no order copy, unlike server rows.
        list->SetItemData(row, 0);
    }
    for (const auto& c : Behaviour().GetColumnMap()) {
        // LocalCell has no text for columns 0, 11 and 15, so they are passed over, and an in-place
        // refresh leaves whatever they show. The map's first is the column id and its second the
        // position in the list.
        if (c.first == 0 || c.first == 11 || c.first == 15) continue;
        list->SetItem(row, c.second, condrows::LocalCell(order, c.first));
    }
    return 0;
}

int CQueryOrderConditionPanel::FillServerRow(long row, const PlatformStru_OrderInfo& order)
{
    wxExtListCtrl* list = GetList();
    if (list->GetColumnCount() == 0) return -1;
    // The row keeps its own copy because the caller's order lives in a vector that ends with the
    // reload. m_rowOrders takes ownership before the pointer is stored in the row.
    auto* copy = new PlatformStru_OrderInfo(order);
    m_rowOrders.push_back(copy);
    list->InsertItem(row, wxString(), 0);
    list->SetItemData(row, reinterpret_cast<long>(copy));
    for (const auto& c : Behaviour().GetColumnMap()) list->SetItem(row, c.second, condrows::ServerCell(order, c.first));
    return 0;
}

std::string CQueryOrderConditionPanel::RowInstrument(long row)
{
    int kind = 0;
    std::string id;
    // A row without a usable key gives an empty instrument, as does an order that can no longer be
    // found. Key "0,42" is looked up as engine record 42, while a "1," key is matched by order id
    // among the service's conditional orders.
    if (!SplitRowKey(KeyOfRow(row), kind, id)) return std::string();
    if (kind == 0) {
        LocalConditionOrder order;
        if (!m_engine || !CopyCondition(m_engine, std::atoi(id.c_str()), order)) return std::string();
        return Field(order.InstrumentID);
    }
    IPlatformSingleSvr* svc = views::CurrentSvr();
    std::vector<PlatformStru_OrderInfo> orders;
    if (!svc || svc->GetAllOrders(orders) <= 0) return std::string();
    for (const PlatformStru_OrderInfo& o : orders)
        if (condrows::IsServerCondition(o.ContingentCondition) && Field(o.OrderSysID) == id) return Field(o.InstrumentID);
    return std::string();
}

// ---------------------------------------------------------------- events

void CQueryOrderConditionPanel::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_QUERY: ReloadFromBoxes(); break;
    case ID_EDIT: Edit(); break;
    case ID_CANCEL: Cancel(); break;
    case ID_PAUSE: SetPaused(true); break;
    case ID_ACTIVATE: SetPaused(false); break;
    case ID_RUNNOW: RunNow(); break;
    case ID_CANCELALL: CancelAll(); break;
    }
}

void CQueryOrderConditionPanel::OnBox(wxCommandEvent&) { ReloadFromBoxes(); }

void CQueryOrderConditionPanel::OnEngineChanged(wxCommandEvent&) { ReloadFromBoxes(); }

void CQueryOrderConditionPanel::OnItemSelected(wxExtListEvent& event)
{
    // Skip lets other handlers of the selection, such as the list's own, run as well.
    event.Skip();
    EnableLocalCommands(kCommands);
}

void CQueryOrderConditionPanel::OnServCondFail(wxCommandEvent& event)
{
    const std::string* copy = CarriedCopy<std::string>(event);
    // Only a payload of exactly the structure's size is copied, since memcpy would read beyond a
    // shorter one.
    if (!copy || copy->size() != sizeof(CThostFtdcInputOrderField)) return;
    CThostFtdcInputOrderField input;
    std::memcpy(static_cast<void*>(&input), copy->data(), sizeof input);
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string kind = cfg ? cfg->GetText("CONDS2L_OverBoundFail_COND") : std::string();
    // The language text serves as a printf format, so it is checked against "%s%s": the instrument
    // first, then the condition name. The buffer cuts a longer result at 511 characters.
    const std::string format = cfg ? cfg->GetTextWithFormatCheck("CONDS2L_OverBoundFailMSG", "%s%s") : "%s%s";
    char message[512];
    std::snprintf(message, sizeof message, format.c_str(), Field(input.InstrumentID).c_str(), kind.c_str());
    if (GetTradeInfoDlg()) {
        LogMessage log;
        log.Title = cfg ? cfg->GetText("CONDS2L_OverBoundFailTitle") : std::string();
        log.Params.push_back(MakeTextItem(message));
        PostTradeInfo(log);
    }
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    ReportOverBoundOrder(top, &input, 0, 0, qm::LanguageTextToWx(message));
}

// ---------------------------------------------------------------- menu

void CQueryOrderConditionPanel::AppendOwnMenuItems(wxMenu& menu, bool onRow) { AppendCommandMenu(menu, onRow, kCommands); }

bool CQueryOrderConditionPanel::RunOwnCommand(int id)
{
    // Ids outside the command range are left for the base class. The rest are sent through
    // OnButton as a made-up button event, so the menu and the buttons share one path.
    if (id < ID_QUERY || id > ID_CANCELALL) return false;
    wxCommandEvent event(wxEVT_BUTTON, id);
    OnButton(event);
    return true;
}

// ---------------------------------------------------------------- commands

bool CQueryOrderConditionPanel::CopyLocalForCommand(int id, LocalConditionOrder& order)
{
    // Both refusals show their own box, so callers just return on false. The caller must have
    // checked m_engine, because CopyCondition uses it without a test.
    if (!CopyCondition(m_engine, id, order)) {
        PageBox("CONDITION_ERROR_MESSAGE", "CONDITION_ERROR_TITLE", kPageErrorBox, this);
        return false;
    }
    // Legs of details are not listed here; a row older than the record may still name one.
    if (order.bIsPLLeg == 1) {
        PageBox("MSG_PRO_CANNOTDELETE", "USERLOGINDLG_INFORMATION", kPageErrorBox, this);
        return false;
    }
    return true;
}

void CQueryOrderConditionPanel::Edit()
{
    int kind = 0;
    std::string key;
    long row = -1;
    // Only local rows can be edited; a server row ends here without a box.
    if (!SelectedForCommand(kind, key, row) || kind != 0 || !m_engine) return;
    const int id = std::atoi(key.c_str());
    LocalConditionOrder order;
    if (id <= 0 || !CopyLocalForCommand(id, order)) return;
    // Statuses 0 and 1, paused and active, are the ones still open to change.
    if (order.nStatus != 0 && order.nStatus != 1) {
        PageBox("CONDITION_ERROR_MESSAGE", "CONDITION_ERROR_TITLE", kPageErrorBox, this);
        return;
    }
    // The dialog's price step falls back to 1.0 when there is no service, the instrument is
    // unknown or its tick isn't positive.
    double tick = 1.0;
    if (IPlatformSingleSvr* svc = views::CurrentSvr()) {
        PlatformStru_InstrumentInfo info;
        if (svc->GetInstrumentInfo(Field(order.InstrumentID), info) == 0 && info.PriceTick > 0) tick = info.PriceTick;
    }
    // The dialog works on a second copy with no lock held, so the engine runs on while the user
    // types. That is why the record is looked up and its status checked again afterwards.
    LocalConditionOrder edited = order;
    if (EditDialogRunner()(this, tick, edited) != wxID_OK) return;
    // Only the edited fields go into the stored record, and only while it has not fired.
    bool replaced = false;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->ConditionOrders().find(id);
        if (it != m_engine->ConditionOrders().end() && (it->second.nStatus == 0 || it->second.nStatus == 1) &&
            it->second.bIsPLLeg != 1) {
            // Starting from the record as it is now keeps whatever the engine changed meanwhile;
            // taking the dialog's copy whole would put old values back.
            LocalConditionOrder stored = it->second;
            stored.nPriceType = edited.nPriceType;
            stored.nConditionType = edited.nConditionType;
            stored.fConditionPrice = edited.fConditionPrice;
            stored.orderSrc.nOffsetKind = edited.orderSrc.nOffsetKind;
            stored.orderSrc.bIsBuy = edited.orderSrc.bIsBuy;
            stored.orderSrc.bIsMarket = edited.orderSrc.bIsMarket;
            stored.orderSrc.fPrice = edited.orderSrc.fPrice;
            stored.orderSrc.nVolume = edited.orderSrc.nVolume;
            stored.orderSrc.nHedgeStatus = edited.orderSrc.nHedgeStatus;
            replaced = m_engine->OrderConditionModify(id, stored) != 0;
            // The row is then drawn from what was really stored, not from the copy taken before
            // the dialog.
            if (replaced) edited = stored;
        }
    }
    if (!replaced) {
        PageBox("CONDITION_ERROR_MESSAGE", "CONDITION_ERROR_TITLE", kPageErrorBox, this);
        return;
    }
    PostConditionNotice("CONDITION_EDIT_TITLE", "CONDITION_EDIT_MESSAGE");
    // A reload during the dialog may have moved the rows. The key comparison prevents drawing this
    // record over another order's row; after such a move the reloaded row is left alone.
    if (KeyOfRow(row) == condrows::LocalKey(id)) FillLocalRow(row, edited, false);
}

void CQueryOrderConditionPanel::Cancel()
{
    int kind = 0;
    std::string key;
    long row = -1;
    if (!SelectedForCommand(kind, key, row) || !m_engine) return;
    WritePageUserLine("用户单击条件单模块按钮[撤单]", GetListRowLogText(row, GetList()));
    if (kind == 1) {
        bool leg = false;
        {
            CCritSecGuard guard(m_engine->GetMutex());
            // The leg test is made anew at the time of the command, because a detail may have
            // taken this order as a leg since the list was filled.
            leg = condrows::ServerLegSysIds(m_engine->PLDetails()).count(key) != 0;
        }
        if (leg) {
            PageBox("MSG_PRO_CANNOTDELETE", "USERLOGINDLG_INFORMATION", kPageErrorBox, this);
            return;
        }
        IPlatformSingleSvr* svc = views::CurrentSvr();
        std::vector<PlatformStru_OrderInfo> orders;
        if (!svc || svc->GetAllOrders(orders) <= 0) return;
        for (const PlatformStru_OrderInfo& o : orders) {
            if (!condrows::IsServerCondition(o.ContingentCondition) || Field(o.OrderSysID) != key) continue;
            // Status 'b' is a condition not yet triggered, the only state in which a cancel is
            // sent. The list isn't reloaded here; a later order return does that through
            // OnOrderPackage.
            if (o.OrderStatus == 'b') CancelServerOrder(o);
            return;
        }
        return;
    }
    if (kind != 0) return;
    const int id = std::atoi(key.c_str());
    LocalConditionOrder order;
    // The copy itself isn't used further; the call is made for its checks and their boxes.
    if (id <= 0 || !CopyLocalForCommand(id, order)) return;
    int done = 0;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        done = m_engine->OrderConditionSetStatus(id, conCondDelete, false);
    }
    // The list follows at once: the row leaves it, or shows its deleted state under the box.
    if (done) ReloadFromBoxes();
    else PageBox("MSG_PRO_DELETEFIALED", "USERLOGINDLG_INFORMATION", kPageErrorBox, this);
}

void CQueryOrderConditionPanel::SetPaused(bool pause)
{
    int kind = 0;
    std::string key;
    long row = -1;
    if (!SelectedForCommand(kind, key, row) || kind != 0 || !m_engine) return;
    const int id = std::atoi(key.c_str());
    if (id <= 0) return;
    WritePageUserLine(pause ? "用户单击条件单模块按钮[暂停]" : "用户单击条件单模块按钮[激活]",
                      GetListRowLogText(row, GetList()));
    // Each direction accepts exactly one starting state: pausing needs an active order, activating
    // a paused one. A second click on the same button is therefore refused.
    const int accepted = pause ? conCondActive : conCondPause;
    LocalConditionOrder copy;
    const char* refusal = nullptr;
    {
        // Check and change share one lock, so the status can't move between them. Refusals are
        // only noted here and shown later, because a modal box would keep the engine's mutex
        // locked while it waits for the user.
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->ConditionOrders().find(id);
        if (it == m_engine->ConditionOrders().end()) refusal = pause ? "MSG_PRO_PAUSEFIALED" : "MSG_PRO_ACTIVEFIALED";
        else if (it->second.bIsPLLeg == 1) refusal = "MSG_PRO_CANNOTDELETE";
        else if (it->second.nStatus != accepted) refusal = "CONDITION_ERROR_MESSAGE";
        else {
            copy = it->second;
            copy.nStatus = pause ? conCondPause : conCondActive;
            m_engine->OrderConditionModify(id, copy);
        }
    }
    if (!refusal) {
        // One row is enough, since ShowLocal lets paused and active orders through whatever the
        // boxes say.
        FillLocalRow(row, copy, false);
        return;
    }
    // The text is compared, not the pointer, as equal string literals need not share an address.
    const bool stateError = std::strcmp(refusal, "CONDITION_ERROR_MESSAGE") == 0;
    PageBox(refusal, stateError ? "CONDITION_ERROR_TITLE" : "USERLOGINDLG_INFORMATION", kPageErrorBox, this);
}

void CQueryOrderConditionPanel::RunNow()
{
    int kind = 0;
    std::string key;
    long row = -1;
    if (!SelectedForCommand(kind, key, row)) return;
    if (kind == 1) {
        PageBox("SELECT_NOTHING", "SELECT_TITLE", kPageErrorBox, this);
        return;
    }
    // The question depends on the user's order confirmation setting and comes before the engine's
    // lock is taken. Any answer but yes ends the command.
    if (PageOrderSetting(&OrderCfg::bOrderConfirm, true) &&
        PageBox("MSG_PRO_DONOWLOCAL", "OIP_ORDERCONF", kPageQuestion, this) != wxYES)
        return;
    const int id = std::atoi(key.c_str());
    if (id <= 0 || !m_engine || kind != 0) return;
    WritePageUserLine("用户单击条件单模块按钮[立即执行]", GetListRowLogText(row, GetList()));
    const char* refusal = nullptr;
    std::string failure;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->ConditionOrders().find(id);
        // A send state other than 0 means the order was already sent, so it can't be run twice.
        if (it == m_engine->ConditionOrders().end()) refusal = "MSG_PRO_CANNOTDONOW";
        else if (it->second.nSendState != 0) refusal = "MSG_PRO_ORDERFINAL";
        else {
            if (!m_engine->OrderConditionRunNow(id)) refusal = "MSG_PRO_CANNOTDONOW";
            // The record is searched again because the run may have altered the table. Send state
            // 2 is a failed send, and its result text is copied while the lock still protects it.
            auto after = m_engine->ConditionOrders().find(id);
            if (after != m_engine->ConditionOrders().end() && after->second.nSendState == 2)
                failure = Field(after->second.szResult);
        }
    }
    // The row shows the send state at once, whatever the returns bring later.
    ReloadFromBoxes();
    // At most one box appears. An order sent earlier comes first, then the engine's own failure
    // text, which says more than the general refusal, and that refusal last.
    if (refusal && std::strcmp(refusal, "MSG_PRO_ORDERFINAL") == 0) {
        PageBox(refusal, "OIP_ERROR", kPageErrorBox, this);
        return;
    }
    if (!failure.empty()) {
        PageBoxText(qm::GbkToWx(failure), "OIP_ERROR", kPageErrorBox, this);
        return;
    }
    if (refusal) PageBox(refusal, "USERLOGINDLG_INFORMATION", kPageErrorBox, this);
}

void CQueryOrderConditionPanel::CancelAll()
{
    if (!m_engine) return;
    IPlatformSingleSvr* svc = views::CurrentSvr();
    std::vector<PlatformStru_OrderInfo> orders;
    // A failed or empty query clears the vector, so partial results can't be counted or cancelled.
    // Without a service it is empty anyway and only local orders are handled.
    if (svc && svc->GetAllOrders(orders) <= 0) orders.clear();
    size_t serverCount = 0;
    for (const PlatformStru_OrderInfo& o : orders)
        if (condrows::IsServerCondition(o.ContingentCondition)) ++serverCount;
    size_t localCount = 0;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        localCount = m_engine->ConditionOrders().size();
    }
    if (serverCount == 0 && localCount == 0) {
        PageBox("SELECT_NOTHING", "SELECT_TITLE", kPageErrorBox, this);
        return;
    }
    if (PageBox("MSG_PRO_CLEARCONDITION", "OIP_QUILLMARSH", kPageClearQuestion, this) != wxYES) return;
    wxString rows;
    // The rows are logged after the yes and before any cancel, so the log holds the list as the
    // user saw it.
    GetListAllRowsLogText(GetList(), rows);
    WritePageUserLine("用户单击条件单模块按钮[全部撤单]并选择[是]确认", rows);
    std::set<std::string> legs;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        // Ids are gathered first and changed in a second loop, so the engine can alter its table
        // without disturbing the iteration. Legs of details and orders past status 1 are left out.
        std::vector<int> ids;
        for (const auto& entry : m_engine->ConditionOrders())
            if (entry.second.bIsPLLeg == 0 && (entry.second.nStatus == 0 || entry.second.nStatus == 1))
                ids.push_back(entry.first);
        for (int id : ids) m_engine->OrderConditionSetStatus(id, conCondDelete, false);
        // Read under the same lock, the leg ids keep the loop below from cancelling server orders
        // that belong to a detail.
        legs = condrows::ServerLegSysIds(m_engine->PLDetails());
    }
    for (const PlatformStru_OrderInfo& o : orders)
        if (condrows::IsServerCondition(o.ContingentCondition) && o.OrderStatus == 'b' &&
            legs.count(Field(o.OrderSysID)) == 0)
            CancelServerOrder(o);
    ReloadFromBoxes();
    PageBox("MSG_PRO_CANNOTDELETE", "USERLOGINDLG_INFORMATION", kPageInfoBox, this);
}

int CQueryOrderConditionPanel::CancelServerOrder(const PlatformStru_OrderInfo& order, bool nextRequestId)
{
    IPlatformSingleSvr* svc = views::CurrentSvr();
    if (!svc) return 0;
    CThostFtdcInputOrderActionField action;
    // Zeroing first leaves every field not set below empty. The order is named both by front,
    // session and reference and by exchange and order id.
    std::memset(&action, 0, sizeof action);
    lofields::Put(action.OrderRef, Field(order.OrderRef));
    action.FrontID = order.FrontID;
    action.SessionID = order.SessionID;
    lofields::Put(action.ExchangeID, Field(order.ExchangeID));
    lofields::Put(action.OrderSysID, Field(order.OrderSysID));
    lofields::Put(action.InstrumentID, Field(order.InstrumentID));
    // The service reports success as 0, which is turned into 1 here; a missing service also gives
    // 0 to the caller.
    return svc->ReqOrderAction(action, nextRequestId ? svc->GetNextRequestID() : 0) == 0 ? 1 : 0;
}
