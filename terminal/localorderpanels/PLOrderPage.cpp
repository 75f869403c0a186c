/*
 * Shows the PL orders of the local order engine as a list page and, for a chosen order, a modeless
 * dialog with the details of its fills. The engine's tables, guarded by its mutex, are the source
 * of every row: engine events trigger a reload, and a command turns the selected row into an id,
 * copies the record under the mutex and works on the copy. Edits run a modal dialog without the
 * mutex, then look the record up again before storing. The page keeps one dialog per PL order in
 * m_dialogs under g_pageLock; a dialog that is closed only reports back, and the page destroys it.
 */
#include "terminal/localorderpanels/PLOrderPage.h"

#include <cstring>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/ConditionOrderPage.h"
#include "terminal/localorderpanels/PLEditDialogs.h"
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/PosiPLPage.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/widgets/list/ExtListCtrl.h"

wxDEFINE_EVENT(wxEVT_PLDETAILDLG_CLOSED, wxCommandEvent);

using lofields::Field;

namespace {

// Guards m_dialogs of the page; CommandLock hands the same lock to the base class for the page's
// commands.
CCritSec g_pageLock;
CCritSec g_dialogLock;  // the context-menu commands of every detail dialog

wxString Number(double v) { return wxString::FromUTF8(Double2String(v)); }

// The instrument's tick, 1.0 when it is unknown.
double TickOf(const char* instrument)
{
    PlatformStru_InstrumentInfo info;
    // info is read only after the query has returned 0, and a tick of 0 or less is refused, so the
    // edit dialogs get a positive tick in every case: a PriceTick of 0.2 gives 0.2, while 0, a
    // failed query or no service gives 1.0.
    if (IPlatformSingleSvr* svc = views::CurrentSvr())
        if (svc->GetInstrumentInfo(instrument, info) == 0 && info.PriceTick > 0) return info.PriceTick;
    return 1.0;
}

// The order statuses in which Edit lets a PL order through. Cancel is narrower and sends a request
// only for '1' and '3'.
bool Queueing(char status) { return status == '1' || status == '3' || status == 'a'; }

} // namespace

// ---------------------------------------------------------------- PL order page

std::function<int(wxWindow*, double, LocalPLOrder&)>& CQueryOrderPositionPanel::EditDialogRunner()
{
    // Built on the first call and shared by all pages. Edit fetches it anew each time, so a
    // function assigned through the returned reference takes effect with the next edit.
    static std::function<int(wxWindow*, double, LocalPLOrder&)> runner = RunPLOrderEditDialog;
    return runner;
}

// The setup values are positional, in the order of PLPageSetup. ID_PLDETAIL stands as the last
// command, so ids 1800 to 1804 reach RunCommand, and the box's id 1805 stays outside that range. A
// new command must get an id inside it.
CQueryOrderPositionPanel::CQueryOrderPositionPanel(wxWindow* parent)
    : CPLRecordPage(parent, {kId, 88, [](int id) { return id == 4 || id == 5; }, ID_QUERY, ID_EDIT, ID_CANCEL, ID_CLEAR, ID_PLDETAIL,
                             ID_SHOWDELETED})
{
    Bind(wxEVT_LOCALORDER_PL_CHANGED, [this](wxCommandEvent&) { ReloadFromBoxes(); });
    Bind(wxEVT_PL_ORDER_ADDED, [this](wxCommandEvent&) { ReloadFromBoxes(); });
    // The extra long carries the PL order's id. With no dialog open for it there is nothing to
    // refresh, since a dialog loads its details when it is opened.
    Bind(wxEVT_LOCALORDER_PLDETAIL_CHANGED, [this](wxCommandEvent& e) {
        CCritSecGuard guard(g_pageLock);
        if (CQueryOrderPLDetailDialog* d = DialogOf(static_cast<int>(e.GetExtraLong()))) d->Reload();
    });
    // The second half of closing a detail dialog: OnClose has hidden it and queued this event with
    // its PL order id. The entry leaves the map together with the window, so DialogOf can't return
    // a destroyed dialog.
    Bind(wxEVT_PLDETAILDLG_CLOSED, [this](wxCommandEvent& e) {
        CCritSecGuard guard(g_pageLock);
        auto it = m_dialogs.find(e.GetInt());
        if (it == m_dialogs.end()) return;
        it->second->Destroy();
        m_dialogs.erase(it);
    });
    Bind(wxEVT_CFG_CHANGED, &CQueryOrderPositionPanel::OnConfig, this);
    // The first load has to happen here and not in the base constructor: it calls FillOwnCells,
    // which is pure virtual there and can be reached only once this class is being constructed.
    ReloadFromBoxes();
}

CQueryOrderPositionPanel::~CQueryOrderPositionPanel()
{
    // The dialogs are children of the application's top window, not of this page, so they would
    // outlive it and keep an m_owner pointing at its event handler. They are destroyed here for
    // that reason.
    CCritSecGuard guard(g_pageLock);
    for (auto& entry : m_dialogs) entry.second->Destroy();
    m_dialogs.clear();
}

CCritSec& CQueryOrderPositionPanel::CommandLock() { return g_pageLock; }

// Takes no lock itself. The calls in the page hold g_pageLock for as long as they use the returned
// pointer, because the close event erases entries under that lock.
CQueryOrderPLDetailDialog* CQueryOrderPositionPanel::DialogOf(int plId) const
{
    auto it = m_dialogs.find(plId);
    return it == m_dialogs.end() ? nullptr : it->second;
}

void CQueryOrderPositionPanel::OnConfig(wxCommandEvent& event)
{
    // 25: the detail dialogs' list settings; the page's own stay.
    if (event.GetInt() != 25) {
        // Any other settings change is passed on to the remaining handlers, which Skip makes
        // possible.
        event.Skip();
        return;
    }
    CCritSecGuard guard(g_pageLock);
    for (auto& entry : m_dialogs) {
        // QueueEvent takes ownership, so each dialog needs an event of its own on the heap. The
        // dialog ignores the number in it and runs InitList again with its stored id, which
        // rebuilds both columns and rows.
        auto* notice = new wxCommandEvent(wxEVT_CFG_CHANGED, 0);
        notice->SetInt(0);
        entry.second->GetEventHandler()->QueueEvent(notice);
    }
}

// Fills the cells that belong to PL orders; FillRow has already inserted the row and set column 1.
// The first argument after the row is a column number of the page's settings, so the calls need
// not follow the numeric order.
void CQueryOrderPositionPanel::FillOwnCells(long row, const LocalPLOrder& o)
{
    static const char* const states[] = {"PL_conPLPause",    "PL_conPLActive",       "PL_conPLDelete",
                                         "PL_conPLNoTrade",  "PL_conPLPartTraded",   "PL_conPLAllTraded",
                                         "PL_conPLCancelNoTrade", "PL_conPLCancelPartTraded", "PL_conPLFail"};
    // The status is the index into the texts, so a new status without a text here stops the build
    // instead of reading past the array.
    static_assert(sizeof states / sizeof states[0] == kPLStatusCount, "a text per status");
    SetCell(row, 2, wxString(Field(o.ref.OrderSysID)));
    // A status outside the table leaves the cell empty.
    SetCell(row, 3, o.nStatus >= 0 && o.nStatus < kPLStatusCount ? PageText(states[o.nStatus]) : wxString());
    // Status 2 is the deleted record, and its order status column then shows the delete text
    // whatever status the order reference still holds.
    SetCell(row, 17, o.nStatus == 2 ? PageText("BTN_QP_BUTTONDELETE")
                                    : qm::LanguageTextToWx(CFieldValueTool::OrderStatus2String(o.ref.OrderStatus)));
    SetCell(row, 5, qm::GbkToWx(Field(o.InstrumentID)));
    SetCell(row, 6, PageText(o.orderSrc.bIsBuy ? "OLS_BUY" : "OLS_SELL"));
    SetCell(row, 7, wxString::Format("%d", o.orderSrc.nVolume));
    SetCell(row, 8, o.orderSrc.bIsMarket ? PageText("OLS_MARKET") : Number(o.orderSrc.fPrice));
    SetCell(row, 20, PageText(o.plparam.bDynamicStopLose ? "YES_TEXT" : "NO_TEXT"));
    // An offset of 0 means that this side is not set and shows as "-"; an offset of 5 shows as 5.
    SetCell(row, 18, IsDoubleEqual(o.plparam.fStopGainOffset, 0) ? wxString("-") : Number(o.plparam.fStopGainOffset));
    SetCell(row, 19, IsDoubleEqual(o.plparam.fStopLoseOffset, 0) ? wxString("-") : Number(o.plparam.fStopLoseOffset));
    SetCell(row, 14, PageText(o.plparam.nTriggerPriceType == 1 ? "OLS_LASTPRICE3" : "OLS_B_S_PRICE3"));
    SetCell(row, 15, PageText(o.plparam.nOrderPriceMode == 1 ? "OLS_UPLWPRICE" : "OLS_LIMITPRICE"));
    SetCell(row, 16, Number(o.plparam.fOrderPriceOffset));
}

// Works in three steps: check and copy the record under the engine mutex, run the modal dialog on
// the copy with the mutex released, then take the mutex again and repeat the check. The engine can
// go on changing its table while the dialog is open, so an iterator from the first step must not
// be used in the last.
void CQueryOrderPositionPanel::Edit()
{
    long row = -1;
    const int id = SelectedId(row);
    if (id <= 0 || !m_engine) return;
    LocalPLOrder copy;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->PLOrders().find(id);
        if (it == m_engine->PLOrders().end() || !Queueing(it->second.ref.OrderStatus)) {
            PageBox("PROFIT_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
            return;
        }
        copy = it->second;
    }
    if (EditDialogRunner()(this, TickOf(copy.InstrumentID), copy) != wxID_OK) return;
    CCritSecGuard guard(m_engine->GetMutex());
    // The order may have been filled, cancelled or removed while the dialog was open. In that case
    // the edit is dropped with the same message as at the start.
    auto it = m_engine->PLOrders().find(id);
    if (it == m_engine->PLOrders().end() || !Queueing(it->second.ref.OrderStatus)) {
        PageBox("PROFIT_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
        return;
    }
    // Fills, states and references that arrived meanwhile stay: only the edited fields go in.
    LocalPLOrder stored = it->second;
    // A new editable field of the dialog has to be copied here as well, or the user's change to it
    // is lost without a message.
    stored.plparam = copy.plparam;
    stored.bIsRunInServer = copy.bIsRunInServer;
    m_engine->OrderPLModify(id, stored);
}

// Sends a cancel request for the selected order's server reference. The record is copied first, so
// the mutex is not held during the request; an order that is not in status '1' or '3', or a
// request that doesn't return 1, ends at the error box.
void CQueryOrderPositionPanel::Cancel()
{
    long row = -1;
    const int id = SelectedId(row);
    if (id <= 0 || !m_engine) return;
    LocalPLOrder o;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->PLOrders().find(id);
        if (it == m_engine->PLOrders().end()) {
            PageBox("MSG_POS_DELETEFIALED", "OIP_ERROR", kPageErrorBox, this);
            return;
        }
        o = it->second;
    }
    WritePageUserLine("用户单击盈损单模块按钮[撤单]", GetListRowLogText(row, GetList()));
    if (o.ref.OrderStatus == '1' || o.ref.OrderStatus == '3') {
        PlatformStru_OrderInfo order;
        // Only the fields that identify the order are filled in below, so the rest must read as
        // zero and not as leftover memory.
        std::memset(static_cast<void*>(&order), 0, sizeof order);
        order.FrontID = o.ref.FrontID;
        order.SessionID = o.ref.SessionID;
        // Field stops at the terminator or at the end of the array, and Put cuts to the target's
        // width, so source and target fields may differ in size.
        lofields::Put(order.OrderRef, Field(o.ref.OrderRef));
        lofields::Put(order.ExchangeID, Field(o.ref.ExchangeID));
        lofields::Put(order.OrderSysID, Field(o.ref.OrderSysID));
        lofields::Put(order.InstrumentID, Field(o.InstrumentID));
        if (CQueryOrderConditionPanel::CancelServerOrder(order) == 1) return;
    }
    PageBox("PROFIT_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
}

void CQueryOrderPositionPanel::ShowPLDetailDialog()
{
    long row = -1;
    const int id = SelectedId(row);
    if (id <= 0) return;
    CCritSecGuard guard(g_pageLock);
    // A second request for the same PL order brings its open dialog to the front, which keeps the
    // map at one dialog per id.
    if (CQueryOrderPLDetailDialog* d = DialogOf(id)) {
        d->Show();
        d->Raise();
        return;
    }
    auto* dialog = new CQueryOrderPLDetailDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "panel");
    // The owner has to be set before the user can close the dialog. Without one OnClose destroys
    // the window itself, and m_dialogs would keep a dangling pointer.
    dialog->SetOwner(GetEventHandler());
    dialog->InitList(id);
    CfgMgr* cfg = CfgMgr::GetInstance();
    // The format is checked against "%d" because it is used with exactly one int below. Without a
    // CfgMgr the title is the bare id, so order 12 gets the title "12".
    const std::string format = cfg ? cfg->GetTextWithFormatCheck("PLDETAILDLG_TITLE", "%d") : std::string("%d");
    char title[256];
    std::snprintf(title, sizeof title, format.c_str(), id);
    dialog->SetTitle(qm::LanguageTextToWx(title));
    dialog->SetSize(600, 350);
    dialog->Show();
    m_dialogs[id] = dialog;
}

void CQueryOrderPositionPanel::RunCommand(int id)
{
    switch (id) {
    case ID_QUERY: ReloadFromBoxes(); break;
    case ID_EDIT: Edit(); break;
    case ID_CANCEL: Cancel(); break;
    case ID_PLDETAIL: ShowPLDetailDialog(); break;
    default: break;  // delete all: nothing on this page
    }
}

void CQueryOrderPositionPanel::AppendOwnMenuItems(wxMenu& menu, bool onRow)
{
    menu.Append(ID_QUERY, PageText("CONTEXTMENU_QP_BUTTONQUERY"));
    menu.AppendSeparator();
    // A click beside the rows gets only the query entry, as the other commands need a record.
    if (!onRow) return;
    menu.Append(ID_EDIT, PageText("CONTEXTMENU_QP_BUTTONEDIT"));
    menu.Append(ID_CANCEL, PageText("CONTEXTMENU_QP_BUTTONDELETE"));
    menu.Append(ID_PLDETAIL, PageText("BTN_QP_BUTTONPLDETAIL"));
    menu.AppendSeparator();
}

// ---------------------------------------------------------------- detail dialog

// The dialog's list with the shared list machinery; its commands are the dialog's.
class CPLDetailList : public CLocalOrderPage {
public:
    // The setup is built in a lambda because the base class needs it complete before this
    // constructor's body runs. The control range from 1 to 0 is empty: the buttons and the box are
    // children of the dialog, not of this list page.
    CPLDetailList(CQueryOrderPLDetailDialog* dialog)
        : CLocalOrderPage(dialog, [] {
              LocalOrderPageSetup s;
              s.id = CQueryOrderPLDetailDialog::kId;
              s.settingsPage = 91;
              s.firstColumn = 0;
              s.lastColumn = 24;
              s.firstControl = 1;
              s.lastControl = 0;
              s.leftAligned = [](int id) { return id == 6 || id == 9; };
              s.rowSeparator = false;  // the separator only with a visible group
              return s;
          }()),
          m_dialog(dialog)
    {
    }
    // The base class's reload goes to the dialog, which knows the PL order whose details are to be
    // listed.
    void ReloadFromBoxes() override { m_dialog->Reload(); }

protected:
    void AppendOwnMenuItems(wxMenu& menu, bool onRow) override
    {
        using D = CQueryOrderPLDetailDialog;
        menu.Append(D::ID_QUERY, PageText("CONTEXTMENU_QP_BUTTONQUERY"));
        menu.AppendSeparator();
        if (!onRow) return;
        menu.Append(D::ID_EDIT, PageText("CONTEXTMENU_QP_BUTTONEDIT"));
        menu.Append(D::ID_CANCEL, PageText("CONTEXTMENU_QP_BUTTONDELETE"));
        menu.Append(D::ID_CLEAR, PageText("CONTEXTMENU_QP_BUTTONCLEAR"));
        menu.AppendSeparator();
    }
    // Returns true for the dialog's four commands and false for other ids, which tells the caller
    // that the command was not handled here.
    bool RunOwnCommand(int id) override
    {
        using D = CQueryOrderPLDetailDialog;
        switch (id) {
        case D::ID_QUERY: m_dialog->Reload(); return true;
        case D::ID_EDIT: m_dialog->Edit(); return true;
        case D::ID_CANCEL: m_dialog->CancelOne(); return true;
        case D::ID_CLEAR: m_dialog->CancelAll(); return true;
        default: return false;
        }
    }
    // The dialog's button handler takes this lock too, so menu and button commands share one lock
    // across all detail dialogs.
    CCritSec& CommandLock() override { return g_dialogLock; }
    std::string RowInstrument(long row) override
    {
        const int id = std::atoi(GetList()->GetItemText(row).ToStdString().c_str());
        CLocalOrderService* engine = CLocalOrderService::GetInstance();
        if (id <= 0 || !engine) return std::string();
        CCritSecGuard guard(engine->GetMutex());
        auto it = engine->PLDetails().find(id);
        return it == engine->PLDetails().end() ? std::string() : Field(it->second.InstrumentID);
    }

private:
    CQueryOrderPLDetailDialog* m_dialog;
};

std::function<int(wxWindow*, double, LocalPLDetail&)>& CQueryOrderPLDetailDialog::EditDialogRunner()
{
    // Kept apart from the page's runner because it edits a detail and not a PL order; it can be
    // replaced in the same way.
    static std::function<int(wxWindow*, double, LocalPLDetail&)> runner = RunPLDetailEditDialog;
    return runner;
}

// Creates the buttons, the list page and the event handlers but loads nothing: the dialog stays
// empty until InitList gives it a PL order id.
CQueryOrderPLDetailDialog::CQueryOrderPLDetailDialog(wxWindow* parent, const wxString& name)
    : wxDialog(parent, kId, wxString(), wxDefaultPosition, wxSize(600, 350),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, name)
{
    SetBackgroundColour(wxColour(255, 255, 240));
    // Every detail is listed whatever the box says: it only refreshes.
    new wxCheckBox(this, ID_SHOWDELETED, PageText("BTN_QP_SHOWDELETED"), wxPoint(5, 11), wxSize(112, 14));
    new wxButton(this, ID_QUERY, PageText("BTN_QP_BUTTONQUERY"), wxPoint(0, 5), wxSize(53, 20));
    new wxButton(this, ID_EDIT, PageText("BTN_QP_BUTTONEDIT"), wxPoint(55, 5), wxSize(53, 20));
    new wxButton(this, ID_CANCEL, PageText("BTN_QP_BUTTONDELETE"), wxPoint(110, 5), wxSize(53, 20));
    new wxButton(this, ID_CLEAR, PageText("BTN_QP_BUTTONCLEAR"), wxPoint(165, 5), wxSize(80, 20));
    // Closes the dialog as its close box does; Esc presses it too.
    wxButton* close = new wxButton(this, wxID_CANCEL, PageText("BTN_CLOSE_TEXT"), wxPoint(380, 5), wxSize(53, 20));
    // The handler doesn't skip the event, so wxDialog's own treatment of wxID_CANCEL doesn't run
    // and the close goes through OnClose, which tells the owner.
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    m_page = new CPLDetailList(this);
    m_page->SetSize(0, 30, 600, 320);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        CCritSecGuard guard(g_dialogLock);
        switch (e.GetId()) {
        case ID_QUERY: Reload(); break;
        case ID_EDIT: Edit(); break;
        case ID_CANCEL: CancelOne(); break;
        case ID_CLEAR: CancelAll(); break;
        default: break;
        }
    }, ID_QUERY, ID_CLEAR);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Reload(); }, ID_SHOWDELETED);
    Bind(wxEVT_PL_ORDER_ADDED, [this](wxCommandEvent&) { Reload(); });
    Bind(wxEVT_CFG_CHANGED, [this](wxCommandEvent&) { InitList(m_plId); });
    Bind(wxEVT_CLOSE_WINDOW, &CQueryOrderPLDetailDialog::OnClose, this);
    Bind(wxEVT_SIZE, &CQueryOrderPLDetailDialog::OnSize, this);
}

void CQueryOrderPLDetailDialog::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    // The top 30 pixels belong to the buttons and the list takes the rest: a client height of 350
    // leaves 320, and a height of 20 gives 0 instead of -10.
    if (m_page) m_page->SetSize(0, 30, size.x, std::max(0, size.y - 30));
    event.Skip();
}

// Hides the window at once and leaves its destruction to the owner, which also has to drop its map
// entry. The event is queued, so the owner acts on it after this handler has returned. A dialog
// without an owner destroys itself.
void CQueryOrderPLDetailDialog::OnClose(wxCloseEvent&)
{
    Hide();
    if (!m_owner) {
        Destroy();
        return;
    }
    auto* notice = new wxCommandEvent(wxEVT_PLDETAILDLG_CLOSED, 0);
    notice->SetInt(m_plId);
    m_owner->QueueEvent(notice);
}

void CQueryOrderPLDetailDialog::InitList(int plId)
{
    m_plId = plId;
    // The columns come first, because Reload adds no rows to a list that has none.
    m_page->InitListColumns();
    Reload();
}

// Rebuilds the list from the engine's table under the mutex, which stays locked to the end because
// d refers into that table. The selection is not restored, unlike on the PL order page.
void CQueryOrderPLDetailDialog::Reload()
{
    wxExtListCtrl* list = m_page->GetList();
    list->DeleteAllItems();
    m_page->ClearRowKeys();
    CLocalOrderService* engine = CLocalOrderService::GetInstance();
    if (!engine || list->GetColumnCount() == 0) return;
    CCritSecGuard guard(engine->GetMutex());
    long row = 0;
    for (const auto& [id, d] : engine->PLDetails()) {
        // The table holds the details of all PL orders, and row advances only for the matching
        // ones. If details 3, 5 and 8 belong to orders 7, 9 and 7, the dialog of order 7 shows 3
        // in row 0 and 8 in row 1.
        if (d.nPLNum != m_plId) continue;
        list->InsertItem(row, wxString());
        list->SetItemData(row, id);
        m_page->SetCell(row, 1, wxString::Format("%d", id));
        m_page->SetCell(row, 2, wxString::Format("%d", d.nPLNum));
        m_page->SetCell(row, 4, wxString(Field(d.ref.TradeID)));
        m_page->SetCell(row, 6, CQueryOrderPosiPLPanel::LegsText(d, "zy:%s, ", "zy:%d, ", "zs:%s", "zs:%d"));
        m_page->SetCell(row, 7, CQueryOrderPosiPLPanel::LegStateText(engine, d.plparam.bDoStopGain, d.bGainIsServ, d.refGain));
        m_page->SetCell(row, 8, CQueryOrderPosiPLPanel::LegStateText(engine, d.plparam.bDoStopLose, d.bLoseIsServ, d.refLose));
        m_page->SetCell(row, 9, qm::GbkToWx(Field(d.InstrumentID)));
        m_page->SetCell(row, 11, PageText(d.orderSrc.bIsBuy ? "OLS_BUY" : "OLS_SELL"));
        m_page->SetCell(row, 12, wxString::Format("%d", d.orderSrc.nVolume));
        m_page->SetCell(row, 14, Number(d.fFillPriceDiff));
        m_page->SetCell(row, 15, Number(d.fStopGainTriggerPrice));
        m_page->SetCell(row, 16, Number(d.fStopLoseTriggerPrice));
        m_page->SetCell(row, 19, Number(d.fStopGainOrderPrice));
        m_page->SetCell(row, 20, Number(d.fStopLoseOrderPrice));
        // This key is what SelectedRecordId later turns back into the detail's id, so it must be
        // stored for the same row number as the cells.
        m_page->RememberRow(row, "0," + std::to_string(id));
        ++row;
    }
}

// The list supplies the selection, while the dialog is the parent of the box shown when nothing is
// selected.
int CQueryOrderPLDetailDialog::SelectedId(long& row) { return SelectedRecordId(m_page, this, row); }

// Edits the stop parameters of one detail and carries them over to the condition orders behind its
// two legs. As on the page, the record is checked and copied, edited without the mutex, and
// checked again before anything is stored.
void CQueryOrderPLDetailDialog::Edit()
{
    CLocalOrderService* engine = CLocalOrderService::GetInstance();
    long row = -1;
    const int id = SelectedId(row);
    if (id <= 0 || !engine) return;
    // Decides whether a detail may be edited, and must be called with the engine mutex held
    // because it reads the condition order table. It writes untouched only when a leg is on the
    // server, so the caller sets it to false first.
    auto editable = [&](const LocalPLDetail& d, bool& untouched) {
        // A single leg on the server rules out editing. Status 'b' on such a leg only selects a
        // different message.
        if (d.bGainIsServ || d.bLoseIsServ) {
            untouched = (d.bGainIsServ && d.refGain.OrderStatus == 'b') || (d.bLoseIsServ && d.refLose.OrderStatus == 'b');
            return false;
        }
        auto open = [&](const LocalOrderRef& ref) {
            auto it = engine->ConditionOrders().find(ref.QMID);
            return it != engine->ConditionOrders().end() && (it->second.nStatus == 0 || it->second.nStatus == 1);
        };
        // Both legs have to be open: once one condition order is gone or has left status 0 or 1,
        // the other can't be edited either.
        return open(d.refGain) && open(d.refLose);
    };
    LocalPLDetail copy;
    {
        CCritSecGuard guard(engine->GetMutex());
        auto it = engine->PLDetails().find(id);
        if (it == engine->PLDetails().end()) {
            PageBox("PROFIT_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
            return;
        }
        bool untouched = false;
        if (!editable(it->second, untouched)) {
            PageBox(untouched ? "PLDETAIL_ERROR_MESSAGE_SERVNOTOUCH" : "PLDETAIL_ERROR_MESSAGE", "PROFIT_ERROR_TITLE",
                    kPageErrorBox, this);
            return;
        }
        copy = it->second;
    }
    if (EditDialogRunner()(this, TickOf(copy.InstrumentID), copy) != wxID_OK) return;
    CCritSecGuard guard(engine->GetMutex());
    auto it = engine->PLDetails().find(id);
    if (it == engine->PLDetails().end()) {
        PageBox("PROFIT_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
        return;
    }
    // A leg that fired meanwhile is not brought back: the stored record, re-checked, takes
    // only the edited parameters.
    LocalPLDetail d = it->second;
    bool untouched = false;
    if (!editable(d, untouched)) {
        PageBox("PLDETAIL_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
        return;
    }
    d.plparam = copy.plparam;
    // Brings one leg into line with the edited parameters. ref, trigger and orderPrice refer into
    // d, so what is changed here reaches the engine only with OrderPLDetailModify at the end.
    auto leg = [&](bool isLose, bool wanted, LocalOrderRef& ref, double& trigger, double& orderPrice) {
        auto cond = engine->ConditionOrders().find(ref.QMID);
        if (cond == engine->ConditionOrders().end()) return;
        if (!wanted) {
            // The leg's prices stay as they were.
            engine->OrderConditionSetStatus(ref.QMID, conCondDelete, false);
            // Cuts the link to the deleted condition order, so the stored detail no longer points
            // at it.
            ref.QMID = 0;
            return;
        }
        LocalConditionOrder priced;
        std::memset(static_cast<void*>(&priced), 0, sizeof priced);
        // The fill price is the basis unless the order price is asked for.
        LocalOrderSource basis = d.orderSrc;
        // With an order price of 100 and a fill difference of 0.5 the stops are reckoned from
        // 100.5; with nPriceBase 2 they are reckoned from 100.
        if (d.plparam.nPriceBase != 2) basis.fPrice += d.fFillPriceDiff;
        engine->ConvertPLD2Cond(basis, isLose ? 1 : 0, d.plparam, priced);
        // Starts from the stored condition order and takes over only the price fields, so its
        // status, references and volume survive the edit.
        LocalConditionOrder updated = cond->second;
        updated.nPriceType = priced.nPriceType;
        updated.nConditionType = priced.nConditionType;
        updated.fConditionPrice = priced.fConditionPrice;
        updated.orderSrc.fPrice = priced.orderSrc.fPrice;
        trigger = priced.fConditionPrice;
        orderPrice = priced.orderSrc.fPrice;
        engine->OrderConditionModify(ref.QMID, updated);
    };
    // Both legs must be done before the detail is stored, as they change its references and
    // prices. The mutex is held over all three steps, so no other holder of it sees legs and
    // detail out of step.
    leg(true, d.plparam.bDoStopLose, d.refLose, d.fStopLoseTriggerPrice, d.fStopLoseOrderPrice);
    leg(false, d.plparam.bDoStopGain, d.refGain, d.fStopGainTriggerPrice, d.fStopGainOrderPrice);
    engine->OrderPLDetailModify(id, d);
}

void CQueryOrderPLDetailDialog::CancelOne()
{
    CLocalOrderService* engine = CLocalOrderService::GetInstance();
    long row = -1;
    const int id = SelectedId(row);
    if (id <= 0 || !engine) return;
    WritePageUserLine("用户单击盈损单明细模块按钮[撤单]", GetListRowLogText(row, m_page->GetList()));
    LocalPLDetail d;
    {
        CCritSecGuard guard(engine->GetMutex());
        auto it = engine->PLDetails().find(id);
        if (it == engine->PLDetails().end()) {
            PageBox("MSG_POS_DELETEFIALED", "OIP_ERROR", kPageErrorBox, this);
            return;
        }
        d = it->second;
    }
    // Runs on the copy after the mutex has been released. The list is then loaded again to show
    // the outcome.
    CQueryOrderPosiPLPanel::CancelLegs(engine, d, true);
    Reload();
}

void CQueryOrderPLDetailDialog::CancelAll()
{
    CLocalOrderService* engine = CLocalOrderService::GetInstance();
    // An empty list ends the command before the question is asked.
    if (!engine || m_page->GetList()->GetItemCount() == 0) return;
    if (PageBox("MSG_POS_CLEARNOW", "OIP_QUILLMARSH", kPageClearQuestion, this) != wxYES) return;
    wxString rows;
    GetListAllRowsLogText(m_page->GetList(), rows);
    WritePageUserLine("用户单击盈损单明细模块按钮[全部撤单]并选择[是]确认", rows);
    // Collected after the user has confirmed, and from the engine's table instead of the rows, so
    // a fill that arrived while the question was open is cancelled too. Working from copies also
    // means that the table is not being walked while CancelLegs runs.
    std::vector<LocalPLDetail> details;
    {
        CCritSecGuard guard(engine->GetMutex());
        for (const auto& entry : engine->PLDetails())
            if (entry.second.nPLNum == m_plId) details.push_back(entry.second);
    }
    for (const LocalPLDetail& d : details) CQueryOrderPosiPLPanel::CancelLegs(engine, d, true);
    Reload();
}
