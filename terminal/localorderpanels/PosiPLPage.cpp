/*
 * Lists the engine's stop-profit/stop-loss details and carries out query, edit, cancel and clear
 * on them. A leg is either local, a condition order found in the engine by QMID, or held at the
 * server and known by its OrderSysID and OrderStatus; display, edit check and cancel all branch on
 * that. Edit works on a copy while the modal dialog runs, looks the detail up again under the
 * engine mutex, then has RebuildLegsAndStore turn the parameters into condition orders and store
 * the detail. Cancel acts on the legs of the selected detail, while clear sets the status of every
 * detail itself. Reads of the engine's maps happen under its mutex, and message boxes about a
 * detail that has to be looked up twice can therefore appear with it held.
 */
#include "terminal/localorderpanels/PosiPLPage.h"

#include <cfloat>
#include <cstring>

#include <wx/app.h>
#include <wx/menu.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/ConditionOrderPage.h"
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/PosiPLDialogs.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/RecordKeyMakers.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/OrderTradeInfo.h"
#include "terminal/views/ViewSupport.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

using lofields::Field;

namespace {

// At file level, so every instance of the page gets the same lock from CommandLock.
CCritSec g_posiPLCommandLock;

const LocalOrderCommands kPosiPLCommands = {CQueryOrderPosiPLPanel::ID_QUERY, CQueryOrderPosiPLPanel::ID_EDIT,
                                      CQueryOrderPosiPLPanel::ID_CANCEL, 0, 0, 0, CQueryOrderPosiPLPanel::ID_CLEAR};

wxString Lang(const std::string& gbk) { return qm::LanguageTextToWx(gbk); }
// Without a configuration object the key itself serves as the text, so callers never get a null.
std::string Gbk(const char* key)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetText(key) : std::string(key);
}

} // namespace

// A dash means the leg is not wanted, while an empty text means a local leg whose condition order
// the engine does not hold, or one with a status outside the table. A server leg shows the status
// kept in its reference and needs no lookup.
wxString CQueryOrderPosiPLPanel::LegStateText(CLocalOrderService* engine, bool wanted, bool server, const LocalOrderRef& ref)
{
    if (!engine || !wanted) return "-";
    if (server) return Lang(CFieldValueTool::OrderStatus2String(ref.OrderStatus));
    auto it = engine->ConditionOrders().find(ref.QMID);
    if (it == engine->ConditionOrders().end()) return wxString();
    static const char* const keys[] = {"OIP_PAUSE", "OIP_ACTIVE", "OIP_DELETEED", "OIP_SUBMITORDER", "OIP_SYSCANCEL", "OIP_COMPLETE"};
    const int s = it->second.nStatus;
    // The status indexes the six keys directly, so 1 gives OIP_ACTIVE; the range check keeps any
    // other value from reading past the table.
    return s >= 0 && s <= 5 ? PageText(keys[s]) : wxString();
}

// The server formats must take a string and the local ones an integer, as OrderSysID is text and
// QMID a number. The stop-gain part comes first and an unwanted leg adds nothing, so a detail with
// neither leg gives an empty text.
wxString CQueryOrderPosiPLPanel::LegsText(const LocalPLDetail& d, const wxString& gainServer, const wxString& gainLocal,
                                          const wxString& loseServer, const wxString& loseLocal)
{
    wxString text;
    if (d.plparam.bDoStopGain)
        text += d.bGainIsServ ? wxString::Format(gainServer, wxString(Field(d.refGain.OrderSysID)))
                              : wxString::Format(gainLocal, d.refGain.QMID);
    if (d.plparam.bDoStopLose)
        text += d.bLoseIsServ ? wxString::Format(loseServer, wxString(Field(d.refLose.OrderSysID)))
                              : wxString::Format(loseLocal, d.refLose.QMID);
    return text;
}

namespace {

wxString Number(double v) { return wxString::FromUTF8(Double2String(v)); }

} // namespace

// Returns a reference to one function-local object, so assigning to the result replaces the dialog
// for all later edits, in every instance of the page.
std::function<int(wxWindow*, LocalPLDetail&)>& CQueryOrderPosiPLPanel::EditDialogRunner()
{
    static std::function<int(wxWindow*, LocalPLDetail&)> runner = RunEditPosiPLDialog;
    return runner;
}

CQueryOrderPosiPLPanel::CQueryOrderPosiPLPanel(wxWindow* parent)
    : CPLRecordPage(parent, {kId, 92, [](int id) { return id == 3 || id == 6; }, ID_QUERY, ID_EDIT, ID_CANCEL, ID_CLEAR, ID_CLEAR,
                             ID_SHOWDELETED})
{
    // The event's content is not used: any change of a detail rebuilds the list.
    Bind(wxEVT_LOCALORDER_PLDETAIL_CHANGED, [this](wxCommandEvent&) { ReloadFromBoxes(); });
    Bind(wxEVT_LOCALORDER_SERVCOND_FAIL, &CQueryOrderPosiPLPanel::OnServCondFail, this);
    ReloadFromBoxes();
}

CQueryOrderPosiPLPanel::~CQueryOrderPosiPLPanel() = default;

CCritSec& CQueryOrderPosiPLPanel::CommandLock() { return g_posiPLCommandLock; }

void CQueryOrderPosiPLPanel::FillOwnCells(long row, const LocalPLDetail& d)
{
    // The placeholders added here must match what LegsText passes: %s for server ids, %d for local
    // ones. The stop-gain formats end in a comma because the stop-loss part follows them.
    const wxString conditions = LegsText(d, PageText("POSIPL_COND_ZY_SERVER") + " %s, ", PageText("POSIPL_COND_ZY_LOCAL") + " %d, ",
                                         PageText("POSIPL_COND_ZS_SERVER") + " %s", PageText("POSIPL_COND_ZS_LOCAL") + " %d");
    SetCell(row, 3, conditions);
    {
        // LegStateText searches the engine's condition orders, so the mutex is taken for these two
        // cells; the others read only the detail passed in.
        CCritSecGuard guard(m_engine->GetMutex());
        SetCell(row, 4, LegStateText(m_engine, d.plparam.bDoStopGain, d.bGainIsServ, d.refGain));
        SetCell(row, 5, LegStateText(m_engine, d.plparam.bDoStopLose, d.bLoseIsServ, d.refLose));
    }
    SetCell(row, 6, qm::GbkToWx(Field(d.InstrumentID)));
    SetCell(row, 7, PageText(d.orderSrc.bIsBuy ? "OLS_BUY" : "OLS_SELL"));
    SetCell(row, 8, wxString::Format("%d", d.orderSrc.nVolume));
    SetCell(row, 10, Number(d.fStopGainTriggerPrice));
    SetCell(row, 11, Number(d.fStopLoseTriggerPrice));
    SetCell(row, 12, Number(d.fStopGainOrderPrice));
    SetCell(row, 13, Number(d.fStopLoseOrderPrice));
    const int type = d.plparam.nTriggerPriceType;
    // Types 1, 2 and 3 are tested in turn and any other value shows as the ask price.
    SetCell(row, 16, PageText(type == 1 ? "OLS_LASTPRICE3" : type == 2 ? "OLS_B_S_PRICE3" : type == 3 ? "OLS_BIDPRICE" : "OLS_ASKPRICE"));
    SetCell(row, 17, PageText(d.plparam.nOrderPriceMode == 1 ? "OLS_UPLWPRICE" : "OLS_LIMITPRICE"));
    SetCell(row, 18, Number(d.plparam.fOrderPriceOffset));
    SetCell(row, 19, PageText(d.plparam.bDynamicStopLose ? "YES_TEXT" : "NO_TEXT"));
    SetCell(row, 20, Number(d.fExtremePrice));
}

// True only when both legs are local, at least one is wanted, and each wanted leg is still open.
// The flag untouched is set but never cleared here, so the caller must start it at false. Example:
// stop gain at status 1 with stop loss at status 3 gives false, since one leg has already been
// submitted.
bool CQueryOrderPosiPLPanel::CanEditPLDetail(bool& untouched, CLocalOrderService* engine, const LocalPLDetail& d)
{
    if (d.bGainIsServ || d.bLoseIsServ) {
        if ((d.bGainIsServ && d.refGain.OrderStatus == 'b') || (d.bLoseIsServ && d.refLose.OrderStatus == 'b')) untouched = true;
        return false;
    }
    if (!d.plparam.bDoStopGain && !d.plparam.bDoStopLose) return false;
    auto legOpen = [&](bool wanted, const LocalOrderRef& ref) {
        if (!wanted) return true;
        auto it = engine->ConditionOrders().find(ref.QMID);
        // Statuses 0 and 1 are paused and active. A wanted leg with no condition order counts as
        // open too, because RebuildLegsAndStore adds a new one for it.
        return it == engine->ConditionOrders().end() || it->second.nStatus == 0 || it->second.nStatus == 1;
    };
    return legOpen(d.plparam.bDoStopGain, d.refGain) && legOpen(d.plparam.bDoStopLose, d.refLose);
}

void CQueryOrderPosiPLPanel::RebuildLegsAndStore(CLocalOrderService* engine, LocalPLDetail& d)
{
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    // The quote is cleared again on a non-zero result, so nothing a failed lookup may have written
    // is used.
    if (IPlatformSingleSvr* svc = views::CurrentSvr())
        if (svc->GetQuotInfo(Field(d.InstrumentID), quote) != 0) std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    const bool buy = d.orderSrc.bIsBuy != 0;
    auto leg = [&](bool wanted, double& trigger, double& orderPrice, LocalOrderRef& ref, int comparison) {
        if (!wanted) {
            // DBL_MAX marks a price without a value. The old condition order is deleted before
            // QMID is zeroed, since the id is needed to reach it.
            trigger = DBL_MAX;
            orderPrice = DBL_MAX;
            if (ref.QMID > 0) engine->OrderConditionSetStatus(ref.QMID, conCondDelete, false);
            ref.QMID = 0;
            return;
        }
        LocalConditionOrder cond;
        auto it = engine->ConditionOrders().find(ref.QMID);
        const bool exists = ref.QMID > 0 && it != engine->ConditionOrders().end();
        // Starting from the stored condition order keeps the fields not set below, its status
        // among them, so a paused leg is passed on as paused.
        if (exists) cond = it->second;
        else {
            // A new condition order starts active and carries the detail's QMID, which ties the
            // leg back to its detail.
            std::memset(static_cast<void*>(&cond), 0, sizeof cond);
            cond.nStatus = conCondActive;
            cond.bIsPLLeg = 1;
            cond.nPLDetailNum = d.QMID;
            cond.orderSrc = d.orderSrc;
            lofields::Put(cond.InstrumentID, Field(d.InstrumentID));
        }
        const int type = d.plparam.nTriggerPriceType;
        // Here 2 is the bid and 3 the ask. Type 2 takes the opposite side of the closing order, so
        // a buy watches the ask (3) and a sell the bid (2); types 3 and 4 map to 2 and 3 by
        // subtracting one.
        cond.nPriceType = type == 1 ? 1 : type == 2 ? (cond.orderSrc.bIsBuy ? 3 : 2) : type - 1;
        cond.fConditionPrice = trigger;
        cond.nConditionType = comparison;
        // Mode 1 orders at the day's limit, upper for a buy and lower for a sell. Otherwise the
        // offset moves the price in the direction that helps the fill: with trigger 3500 and
        // offset 2, a buy goes in at 3502 and a sell at 3498.
        orderPrice = d.plparam.nOrderPriceMode == 1 ? (buy ? quote.UpperLimitPrice : quote.LowerLimitPrice)
                                                   : trigger + (buy ? 1 : -1) * d.plparam.fOrderPriceOffset;
        cond.orderSrc.fPrice = orderPrice;
        if (exists) engine->OrderConditionModify(ref.QMID, cond);
        else ref.QMID = engine->OrderConditionAdd(cond);
    };
    // The comparison codes swap with the side: a buy closes a short position, which loses as the
    // price rises, and a sell closes a long one, which loses as it falls.
    leg(d.plparam.bDoStopLose, d.fStopLoseTriggerPrice, d.fStopLoseOrderPrice, d.refLose, buy ? 2 : 1);
    leg(d.plparam.bDoStopGain, d.fStopGainTriggerPrice, d.fStopGainOrderPrice, d.refGain, buy ? 1 : 2);
    // Must come after both legs, because they write the order prices and the condition ids into
    // the detail.
    engine->OrderPLDetailModify(d.QMID, d);
}

void CQueryOrderPosiPLPanel::Edit()
{
    long row = -1;
    const int id = SelectedId(row);
    if (id <= 0 || !m_engine) return;
    LocalPLDetail copy;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->PLDetails().find(id);
        if (it == m_engine->PLDetails().end()) {
            PageBox("PROFIT_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
            return;
        }
        bool untouched = false;
        if (!CanEditPLDetail(untouched, m_engine, it->second)) {
            PageBox(untouched ? "PLDETAIL_ERROR_MESSAGE_SERVNOTOUCH" : "PLDETAIL_ERROR_MESSAGE", "PROFIT_ERROR_TITLE",
                    kPageErrorBox, this);
            return;
        }
        copy = it->second;
    }
    // The mutex is released before the modal dialog, so the engine is not blocked while the user
    // types. The detail may change or vanish meanwhile, which is why it is looked up and checked
    // again below.
    if (EditDialogRunner()(this, copy) != wxID_OK) return;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->PLDetails().find(id);
        if (it == m_engine->PLDetails().end()) {
            PageBox("PROFIT_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
            return;
        }
        // What changed meanwhile (fills, fired legs) stays: only the edited fields go in.
        LocalPLDetail stored = it->second;
        bool untouched = false;
        // A leg may have fired while the dialog was open; the edit is then dropped and nothing is
        // stored.
        if (!CanEditPLDetail(untouched, m_engine, stored)) {
            PageBox("PLDETAIL_ERROR_MESSAGE", "PROFIT_ERROR_TITLE", kPageErrorBox, this);
            return;
        }
        stored.plparam.nPriceBase = copy.plparam.nPriceBase;
        stored.plparam.bDoStopLose = copy.plparam.bDoStopLose;
        stored.plparam.bDoStopGain = copy.plparam.bDoStopGain;
        stored.plparam.nTriggerPriceType = copy.plparam.nTriggerPriceType;
        stored.plparam.nOrderPriceMode = copy.plparam.nOrderPriceMode;
        stored.plparam.fOrderPriceOffset = copy.plparam.fOrderPriceOffset;
        stored.fStopLoseTriggerPrice = copy.fStopLoseTriggerPrice;
        stored.fStopGainTriggerPrice = copy.fStopGainTriggerPrice;
        RebuildLegsAndStore(m_engine, stored);
    }
    ReloadFromBoxes();
}

void CQueryOrderPosiPLPanel::Cancel()
{
    long row = -1;
    const int id = SelectedId(row);
    if (id <= 0 || !m_engine) return;
    LocalPLDetail d;
    bool found = false;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        auto it = m_engine->PLDetails().find(id);
        if (it != m_engine->PLDetails().end()) {
            d = it->second;
            found = true;
        }
    }
    // A detail with nStatus 2 is refused with the same message as one that no longer exists.
    if (!found || d.nStatus == 2) {
        PageBox("MSG_POS_DELETEFIALED", "OIP_ERROR", kPageErrorBox, this);
        return;
    }
    // Logged before the reload, while the row number still refers to the selected detail.
    WritePageUserLine("用户单击持仓止盈止损模块按钮[撤单]", GetListRowLogText(row, GetList()));
    CancelLegs(m_engine, d);
    ReloadFromBoxes();
}

// Takes the engine mutex itself, and only around the change of a local leg. Cancel therefore
// passes a copy of the detail and calls this after releasing its own guard.
void CQueryOrderPosiPLPanel::CancelLegs(CLocalOrderService* engine, const LocalPLDetail& d, bool nextRequestId)
{
    auto cancelLeg = [&](bool wanted, bool server, const LocalOrderRef& ref) {
        if (!server) {
            if (!wanted || ref.QMID <= 0) return;
            CCritSecGuard guard(engine->GetMutex());
            engine->OrderConditionSetStatus(ref.QMID, conCondDelete, true);
            return;
        }
        // For a server leg the status alone decides, whatever the wanted flag says: anything but
        // 'b', not yet touched, is left as it is.
        if (ref.OrderStatus != 'b') return;
        IPlatformSingleSvr* svc = views::CurrentSvr();
        if (!svc) return;
        OrderKey key;
        MakeOrderKey(key, ref.Account, d.InstrumentID, ref.FrontID, ref.SessionID, ref.OrderRef);
        PlatformStru_OrderInfo order;
        // The reference holds only the parts of the key, so the full order is fetched from the
        // service; if it does not know the order, nothing is sent.
        if (svc->GetOrder(key, order)) CQueryOrderConditionPanel::CancelServerOrder(order, nextRequestId);
    };
    cancelLeg(d.plparam.bDoStopGain, d.bGainIsServ, d.refGain);
    cancelLeg(d.plparam.bDoStopLose, d.bLoseIsServ, d.refLose);
}

void CQueryOrderPosiPLPanel::ClearAll()
{
    if (!m_engine) return;
    size_t count = 0;
    {
        CCritSecGuard guard(m_engine->GetMutex());
        count = m_engine->PLDetails().size();
    }
    if (count == 0) {
        PageBox("SELECT_NOTHING", "SELECT_TITLE", kPageErrorBox, this);
        return;
    }
    // The mutex is not held during the question, so the ids are collected afresh after the answer
    // instead of relying on the earlier count.
    if (PageBox("MSG_POS_CLEARNOW", "OIP_QUILLMARSH", kPageClearQuestion, this) != wxYES) return;
    CCritSecGuard guard(m_engine->GetMutex());
    std::vector<int> ids;
    // The ids are copied first so that the status changes cannot disturb the walk over the map.
    for (const auto& entry : m_engine->PLDetails()) ids.push_back(entry.first);
    // The last argument is true only for the final id: three details pass false, false, true.
    for (size_t i = 0; i < ids.size(); ++i) m_engine->OrderPLDetailSetStatus(ids[i], conPLDetailDelete, i + 1 == ids.size());
}

void CQueryOrderPosiPLPanel::RunCommand(int id)
{
    switch (id) {
    case ID_QUERY: ReloadFromBoxes(); break;
    case ID_EDIT: Edit(); break;
    case ID_CANCEL: Cancel(); break;
    case ID_CLEAR: ClearAll(); break;
    default: break;
    }
}

void CQueryOrderPosiPLPanel::OnServCondFail(wxCommandEvent& event)
{
    const int leg = static_cast<int>(event.GetExtraLong());
    // Leg 1 is the stop gain and 2 the stop loss; an event with any other value is ignored.
    if (leg != 1 && leg != 2) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    const std::string kind = Gbk(leg == 1 ? "CONDS2L_OverBoundFail_SP" : "CONDS2L_OverBoundFail_SL");
    const std::string format = cfg ? cfg->GetTextWithFormatCheck("CONDS2L_OverBoundFailMSG", "%s%s") : "%s%s";
    char message[512];
    // The format must take exactly two strings, the event's text and then the leg's kind. A longer
    // message is cut to fit the 512 bytes.
    std::snprintf(message, sizeof message, format.c_str(), event.GetString().ToStdString().c_str(), kind.c_str());
    // The log entry needs the trade info window, but the report below is made with or without it.
    if (GetTradeInfoDlg()) {
        LogMessage log;
        log.Title = Gbk("CONDS2L_OverBoundFailTitle");
        log.Params.push_back(MakeTextItem(message));
        PostTradeInfo(log);
    }
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    ReportOverBoundOrder(top, nullptr, event.GetInt(), leg, qm::LanguageTextToWx(message));
}

void CQueryOrderPosiPLPanel::AppendOwnMenuItems(wxMenu& menu, bool onRow)
{
    menu.Append(ID_QUERY, PageText("CONTEXTMENU_QP_BUTTONQUERY"));
    menu.AppendSeparator();
    // Off a row only the query is offered, since edit and cancel need a selected detail.
    if (!onRow) return;
    menu.Append(ID_EDIT, PageText("CONTEXTMENU_QP_BUTTONEDIT"));
    menu.Append(ID_CANCEL, PageText("CONTEXTMENU_QP_BUTTONDELETE"));
    menu.Append(ID_CLEAR, PageText("CONTEXTMENU_QP_BUTTONCLEAR"));
    menu.AppendSeparator();
}

