/*
 * Shows an account's exercise orders in a modal list and keeps it current. QueryExecOrders
 * subscribes two static callbacks and sends the request; the callbacks copy each package and post
 * it as an event, so the store and the list are changed only in the window's event handlers. Query
 * answers gather in m_store and reach the list with the last one, while a single notice updates
 * both at once. Removing an order goes from the context menu through a queued event to OnRemove,
 * which sends the cancel request. The shared g_dialog pointer links callbacks and window and must
 * be cleared before the window goes.
 */
#include "terminal/options/ExecOrderManagerDialog.h"

#include <algorithm>
#include <cstring>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/MultiAccountCore.h"
#include "terminal/datamgr/ExecOrderDataSet.h"
#include "terminal/options/ExecOrderList.h"
#include "terminal/options/OptionSupport.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/shell/PackageEvent.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/PositionServices.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/widgets/StaticTexts.h"

using namespace options;

namespace {

using RspPackage = BusinessRspPackage<PlatformStru_ExecOrderField>;
using RtnPackage = BusinessRtnPackage<PlatformStru_ExecOrderField>;
// Packages arrive as raw bytes and are copied into these types, so a changed layout would misplace
// each field without any error; the asserts turn that into a failed build.
static_assert(sizeof(RspPackage) == 656, "exercise-order answer package");
static_assert(offsetof(RspPackage, Record) == 20 && offsetof(RspPackage, RspInfo) == 568, "answer layout");
static_assert(sizeof(RtnPackage) == 560, "exercise-order notice package");

wxDEFINE_EVENT(wxEVT_EXECORDER_RSPQRY, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_EXECORDER_RTN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_EXECORDER_REMOVE, wxCommandEvent);

// The callbacks are static and have no object, so they reach the open dialog through this pointer.
// It is set in the constructor and cleared in the destructor.
LockedPointer<CExecOrderManagerDialog> g_dialog;

// The answer code treated as "no records found" instead of as a failure.
const int kNoRecords = 123456789;


// Copies at most max characters and leaves the rest of the target zero. The N - 1 limit keeps the
// last byte as terminator: with a 9-byte target and max 8, a text of 10 characters is cut to 8.
template <size_t N, size_t M>
void CopyCut(char (&to)[N], const char (&from)[M], size_t max)
{
    std::memset(to, 0, N);
    std::memcpy(to, from, std::min({N - 1, max, strnlen(from, M)}));
}

// field is the number of the record field as ExecOrderItemText counts it, and width is the least
// width, which a longer heading may exceed.
struct Column {
    const char* heading;
    int width, field;
};
// The order here is the order on screen and is independent of the field numbers. Heading and
// number must fit together: 24 is ExecResult, 22 StatusMsg, 23 OrderSubmitStatus.
const Column kColumns[] = {
    {"交易所", 60, 2},          {"合约", 120, 3},        {"数量", 40, 5},
    {"开平标志", 60, 8},        {"投机套保", 60, 9},     {"执行类型", 60, 10},
    {"执行结果", 80, 24},       {"状态", 80, 22},        {"执行宣告提交状态", 100, 23},
    {"保留头寸申请的持仓方向", 60, 11}, {"行权后是否保留期货头寸", 60, 12}, {"行权后生成的头寸是否自动平仓", 100, 13},
    {"引用编号", 80, 14},       {"本地编号", 80, 15},    {"系统编号", 160, 16},
    {"报单日期", 80, 28},       {"插入时间", 80, 29},    {"撤销时间", 80, 30},
};

} // namespace

wxBEGIN_EVENT_TABLE(CExecOrderManagerDialog, wxDialog)
    EVT_COMMAND(wxID_ANY, wxEVT_EXECORDER_RSPQRY, CExecOrderManagerDialog::OnRspQryExecOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_EXECORDER_RTN, CExecOrderManagerDialog::OnRtnExecOrder)
    EVT_COMMAND(wxID_ANY, wxEVT_EXECORDER_REMOVE, CExecOrderManagerDialog::OnRemove)
wxEND_EVENT_TABLE()

CExecOrderManagerDialog::CExecOrderManagerDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, U("期权行权查询和管理"), wxDefaultPosition, wxSize(1024, 650),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_store(new ExecOrderDataSet(&m_recordIds, &m_updateSeqs))
{
    StyleDialog(this);
    new wxStaticText(this, ID_LABEL, Text("账号　:"), wxPoint(25, 15));
    std::vector<std::string> names;
    std::string preselected;
    if (MultiAccountMode()) {
        const CMultiAccountCore& core = *CMultiAccountCore::GetInstance();
        bool fromStore = false;
        names = MultiAccountNames(&fromStore);
        // The first enabled account is preferred, then the first checked one; with neither, the
        // box may stay without a choice.
        preselected = core.GetFirstEnabledAccount();
        if (preselected.empty()) {
            const std::vector<std::string> checked = core.GetCheckedAccountNames();
            if (!checked.empty()) preselected = checked.front();
        }
        // No multi-account settings: the logged-in accounts, the first one chosen.
        if (!fromStore && !names.empty() && preselected.empty()) preselected = names.front();
    } else if (IPlatformSingleSvr* svr = CurrentService()) {
        const std::string user = svr->GetUserID();
        if (!user.empty()) names.push_back(preselected = user);
    }
    wxOwnerDrawnComboBox* account = MakeList(this, ID_ACCOUNT, wxPoint(97, 13), wxSize(76, 21));
    for (const std::string& n : names) account->Append(qm::GbkToWx(n));
    if (!preselected.empty()) account->SetStringSelection(qm::GbkToWx(preselected));
    // The empty handler does not call Skip, so a choice ends here and is not passed on to parent
    // windows. A new choice alone starts no query.
    account->Bind(wxEVT_COMBOBOX, [](wxCommandEvent&) {});
    wxButton* query = new wxButton(this, ID_QUERY, Text("查询"), wxPoint(177, 15), wxSize(60, 26));
    query->Bind(wxEVT_BUTTON, &CExecOrderManagerDialog::OnQuery, this);
    // Closes the modal dialog; Esc presses it too.
    new wxButton(this, wxID_CANCEL, Text("关闭"), wxPoint(247, 15), wxSize(60, 26));
    m_list = new CExecOrderListCtrl(this, wxPoint(0, 61), wxSize(1008, 545));
    m_list->Bind(wxEVT_COMMAND_EXTLIST_CONTEXT_MENU, &CExecOrderManagerDialog::OnListContextMenu, this);
    m_list->Bind(wxEVT_COMMAND_EXTLIST_ITEM_ACTIVATED, [](wxExtListEvent&) {});
    SetSize(wxSize(1024, 650));
    Centre(wxBOTH);
    // Set before the first query below, since a callback finds the dialog only through this
    // pointer. The columns also have to be there before rows arrive.
    g_dialog.Set(this);
    InitListColumns();
    LogDialogCreation(__FILE_NAME__, __LINE__, this);
    // With one account there is nothing to choose, so its orders are queried at once; with several
    // the trader presses the query button.
    if (!MultiAccountMode()) QueryExecOrders();
}

CExecOrderManagerDialog::~CExecOrderManagerDialog()
{
    // No callback posts to this dialog once the pointer is cleared.
    g_dialog.Clear(this);
    // The account may have been changed between queries, leaving subscriptions at several
    // services, so both are withdrawn from each registered service and not just from the current
    // one.
    for (IPlatformSingleSvr* svr : PositionRegistry().All()) {
        svr->UnSubscribeBusinessData(BID_RspQryExecOrder, kSubscriber);
        svr->UnSubscribeBusinessData(BID_RtnExecOrder, kSubscriber);
    }
}

// Can be called again: old columns and the map are dropped first. Without the appearance settings
// the method returns early and leaves the list without columns.
void CExecOrderManagerDialog::InitListColumns()
{
    m_list->ClearAll();
    if (m_list->GetColumnCount() > 0) m_list->DeleteAllColumns();
    m_columnMap.clear();
    CfgMgr* cfg = CfgMgr::GetInstance();
    ListAppearance* look = cfg ? cfg->GetListCfg(8104) : nullptr;
    if (!look) return;
    views::ApplyListLook(m_list, *look, true);
    for (const Column& c : kColumns) {
        wxExtListItem col;
        col.m_mask = wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH | wxLIST_MASK_EXT_TEXTCOLOUR;
        col.m_text = U(c.heading);
        col.m_format = wxLIST_FORMAT_LEFT;
        // Wide enough for its heading in the list's font.
        col.m_width = views::HeadingWidth(m_list, col.m_text, c.width);
        col.m_textColour = *wxBLACK;
        // The column id carries the field number to ExecOrderItemText, while pos is the place on
        // screen. m_columnMap leads from the first to the second: field 2 is at 0, field 24 at 6.
        col.m_columnId = c.field;
        const int pos = m_list->GetColumnCount();
        m_list->InsertColumn(pos, col);
        m_columnMap[c.field] = pos;
    }
    // The list gets its map only after the loop, when each field has its position.
    m_list->m_mapColumnIndex = m_columnMap;
}

void CExecOrderManagerDialog::QueryExecOrders()
{
    auto* account = dynamic_cast<wxOwnerDrawnComboBox*>(FindWindow(ID_ACCOUNT));
    if (!account) return;
    std::string name;
    if (account->GetSelection() == wxNOT_FOUND)
        ShowModalBox(U("请选择账号"), "Message", wxOK, this);
    else
        name = qm::WxToGbk(SelectedText(account));
    IPlatformSingleSvr* svr = ServiceFor(name);
    if (!svr) return;
    // Both subscriptions come before the request, so that an early answer already finds its
    // callback.
    svr->SubscribeBusinessData(BID_RspQryExecOrder, kSubscriber, &QryExecOrderCallBackFunc, false);
    svr->SubscribeBusinessData(BID_RtnExecOrder, kSubscriber, &RtnExecOrderCallBackFunc, false);
    CThostFtdcQryExecOrderField q;
    std::memset(&q, 0, sizeof q);
    // Old rows go only when the request was accepted; after a refusal the previous result stays
    // visible. The answers come as events to this window and are handled after this method, so the
    // clearing cannot wipe out records of the new query.
    if (svr->ReqQryExecOrder(q, 0) == 0) {
        m_list->ClearAll();
        m_store->Clear();
    }
}

void CExecOrderManagerDialog::OnQuery(wxCommandEvent&) { QueryExecOrders(); }

int CExecOrderManagerDialog::QryExecOrderCallBackFunc(int32_t, char* package)
{
    // The package id and size passed here are the ones the helper checks against; a package that
    // does not fit is not posted.
    PostPackageCopy(g_dialog, package, BID_RspQryExecOrder, (int32_t)sizeof(RspPackage), wxEVT_EXECORDER_RSPQRY, -1);
    return 0;
}

int CExecOrderManagerDialog::RtnExecOrderCallBackFunc(int32_t, char* package)
{
    PostPackageCopy(g_dialog, package, BID_RtnExecOrder, (int32_t)sizeof(RtnPackage), wxEVT_EXECORDER_RTN, -1);
    return 0;
}

void CExecOrderManagerDialog::OnRspQryExecOrder(wxCommandEvent& event)
{
    // The handler owns the copy made by the callback; the unique_ptr frees it on each return path.
    std::unique_ptr<char[]> copy(TakePackageCopy(event));
    if (!copy) return;
    RspPackage p;
    std::memcpy(&p, copy.get(), sizeof p);
    // The no-records answer carries no order, so it must not reach the store. The message waits
    // for the last package and therefore appears once per query.
    if (p.RspInfo.ErrorID == kNoRecords) {
        if (p.bIsLast) ShowModalBox(U("查询结果为空"), U("期权行权查询"), wxOK, this);
        return;
    }
    // An answer with another error code is dropped, record included, so an error in the last
    // package also leaves the list without its refill.
    if (p.RspInfo.ErrorID != 0) return;
    m_store->NewOrUpdate(p.Record);
    if (p.bIsLast) {
        // The refilled list keeps the row selected before (an answer may come while the trader
        // works on it).
        const long was = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        PlatformStru_ExecOrderField selected;
        // selected is filled only when the call succeeds, and hadSelection keeps the loop below
        // from reading it otherwise.
        const bool hadSelection = was >= 0 && m_list->GetValueByRow((int)was, selected);
        std::vector<PlatformStru_ExecOrderField> all;
        m_store->GetAll(all);
        m_list->SetData(all);
        for (long row = 0; hadSelection && row < m_list->GetItemCount(); ++row) {
            PlatformStru_ExecOrderField r;
            // Front, session and order reference together identify an order. The row number cannot
            // be used, because SetData may have put the order on another row.
            if (m_list->GetValueByRow((int)row, r) && r.FrontID == selected.FrontID && r.SessionID == selected.SessionID &&
                std::strncmp(r.ExecOrderRef, selected.ExecOrderRef, sizeof r.ExecOrderRef) == 0) {
                m_list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                break;
            }
        }
    }
}

void CExecOrderManagerDialog::OnRtnExecOrder(wxCommandEvent& event)
{
    std::unique_ptr<char[]> copy(TakePackageCopy(event));
    if (!copy) return;
    RtnPackage p;
    std::memcpy(&p, copy.get(), sizeof p);
    // The store is updated along with the row, so that a later refill from the store does not
    // bring back the older state.
    m_store->NewOrUpdate(p.Record);
    m_list->UpdateOne(p.Record);
}

// An empty menu means that nothing can be done here. The entry depends on the selected row, which
// is also the one OnRemove will act on.
void CExecOrderManagerDialog::BuildContextMenu(bool onRow, wxMenu& menu)
{
    if (!onRow) return;
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    PlatformStru_ExecOrderField r;
    if (row >= 0 && m_list->GetValueByRow((int)row, r) && (r.ExecResult == 'n' || r.ExecResult == 'a'))
        menu.Append(kMenuRemove, Text("CONTEXTMENU_REMOVE"));
}

void CExecOrderManagerDialog::OnListContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    // The event's id serves as a flag here: nonzero stands for a click on a row.
    BuildContextMenu(event.GetId() != 0, menu);
    if (menu.GetMenuItemCount() > 0 && CurrentService()) {
        const wxPoint at = wxGetMousePosition();
        if (ShowPopupMenu(this, &menu, at.x, at.y) == kMenuRemove) {
            // Queued, not called, so the request is sent after this handler and its menu are
            // finished. wxQueueEvent takes over the event object, which must not be deleted here.
            wxCommandEvent* remove = new wxCommandEvent(wxEVT_EXECORDER_REMOVE, 0);
            wxQueueEvent(this, remove);
        }
    }
    event.Skip();
}

void CExecOrderManagerDialog::OnRemove(wxCommandEvent&)
{
    // The selection is read again because the list may have changed between the menu and this
    // event.
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) {
        ShowModalBox(Text("SELECT_NOTHING"), Text("SELECT_TITLE"), wxOK | wxICON_ERROR, this);
        return;
    }
    PlatformStru_ExecOrderField r;
    if (!m_list->GetValueByRow((int)row, r)) return;
    CThostFtdcInputExecOrderActionField a;
    // Zeroed first, so that the fields not set below go out empty.
    std::memset(&a, 0, sizeof a);
    CopyCut(a.ExecOrderRef, r.ExecOrderRef, 12);
    a.RequestID = 0;
    a.FrontID = r.FrontID;
    a.SessionID = r.SessionID;
    CopyCut(a.ExchangeID, r.ExchangeID, 8);
    CopyCut(a.ExecOrderSysID, r.ExecOrderSysID, 20);
    // '0' is the delete action in CTP.
    a.ActionFlag = '0';
    CopyCut(a.InstrumentID, r.InstrumentID, 30);
    // With several accounts the order's own investor decides the service, not the account box,
    // which may have been changed since the query.
    IPlatformSingleSvr* svr = MultiAccountMode() ? ServiceFor(std::string(r.InvestorID, strnlen(r.InvestorID, sizeof r.InvestorID)))
                                                 : CurrentService();
    if (!svr) return;
    // The row is not touched here; it changes when a notice of the order reaches OnRtnExecOrder.
    svr->ReqExecOrderAction(a, 0);
}

CExecOrderManagerDialog* CreateExecOrderManagerDialog(wxWindow* parent) { return new CExecOrderManagerDialog(parent); }
