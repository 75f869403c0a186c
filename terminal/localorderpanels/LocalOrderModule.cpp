// The local orders window in the main window's module factory, and the over-band box's
// services over the local order engine, registered when the program starts.
#include <cstring>

#include <wx/app.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/localorderpanels/LocalOrderContainer.h"
#include "terminal/localorderpanels/LocalOrderServices.h"
#include "terminal/localorderpanels/PosiPLDialogs.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/views/OrderTradeInfo.h"
#include "terminal/views/PositionServices.h"

// Referring to this variable from elsewhere makes the linker keep this object file when it sits in
// a static library, and with it the registration below.
int qm_LocalOrderPanelsLinked = 0;

// Rebuilds the input order as a server order record, the form the engine's conversion takes;
// fields not copied stay zero. Returns false without an engine, when the conversion refuses, or
// when adding the order returns 0.
bool CLocalOrderBoxServices::ConvertServCondToLocal(const CThostFtdcInputOrderField& input)
{
    CLocalOrderService* engine = Engine();
    if (!engine) return false;
    PlatformStru_OrderInfo server;
    std::memset(static_cast<void*>(&server), 0, sizeof server);
    std::memcpy(server.InstrumentID, input.InstrumentID, sizeof server.InstrumentID);
    server.OrderPriceType = input.OrderPriceType;
    server.Direction = input.Direction;
    std::memcpy(server.CombOffsetFlag, input.CombOffsetFlag, sizeof server.CombOffsetFlag);
    std::memcpy(server.CombHedgeFlag, input.CombHedgeFlag, sizeof server.CombHedgeFlag);
    server.LimitPrice = input.LimitPrice;
    server.VolumeTotalOriginal = input.VolumeTotalOriginal;
    server.ContingentCondition = input.ContingentCondition;
    server.StopPrice = input.StopPrice;
    // The length is that of the source here, so Account must be at least as long as InvestorID.
    std::memcpy(server.Account, input.InvestorID, sizeof input.InvestorID);
    // Held until return, so converting and adding happen under one lock.
    CCritSecGuard guard(engine->GetMutex());
    LocalConditionOrder order;
    std::memset(static_cast<void*>(&order), 0, sizeof order);
    if (!engine->ConvertServCondToLocalCond(order, server)) return false;
    return engine->OrderConditionAdd(order) != 0;
}

int CLocalOrderBoxServices::ConvertPLDetailLegToLocal(int plDetailId, int leg)
{
    CLocalOrderService* engine = Engine();
    if (!engine) return 0;
    CCritSecGuard guard(engine->GetMutex());
    return engine->ConvertPLDetailLegToLocal(plDetailId, leg);
}

bool CLocalOrderBoxServices::TradeInfoDlgExists() { return GetTradeInfoDlg() != nullptr; }

// The message is dropped when there is no dialog. Only the detail is looked up as a key, or shown
// as the bare key without a configuration; the title goes through as given.
void CLocalOrderBoxServices::AddTradeInfoMessage(const std::string& detailKey, const std::string& title, bool show)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    dlg->AddMessage(cfg ? cfg->GetText(detailKey) : detailKey, title, show);
}

// The call below needs its leading :: because this member hides the global function of the same
// name.
void CLocalOrderBoxServices::PostTradeInfo(const std::string& title, const std::string& detail)
{
    LogMessage log;
    log.Title = title;
    log.Params.push_back(MakeTextItem(detail));
    ::PostTradeInfo(log);
}

void CLocalOrderBoxServices::Beep(int value) { PostOrderBeep(value); }

// An engine set in m_engine takes precedence over the shared instance. The result can be null, so
// callers test it.
CLocalOrderService* CLocalOrderBoxServices::Engine() { return m_engine ? m_engine : CLocalOrderService::GetInstance(); }

namespace {

// Its address is registered below, so it must live as long as the program; it stands before
// g_registered because objects in one file are initialised in order.
CLocalOrderBoxServices g_services;

// Runs during static initialisation, before any window exists, so it only stores functions; the
// panel is created when the module creator is called.
const bool g_registered = [] {
    SetModuleCreator(GID_QUERYLOCAL_ORDER, [](wxWindow* host) -> wxWindow* { return new CQueryLocalOrderPanel(host); });
    SetYbMessageBoxServices(&g_services);
    // Only the stop-profit/stop-loss member: the other dialogs' makers stay as registered.
    PositionDialogFactory factory = GetPositionDialogFactory();
    factory.runStopProfitLoss = [](wxWindow* parent, const PlatformStru_Position& position) {
        RunAddPosiPLDialog(parent, position);
    };
    SetPositionDialogFactory(factory);
    return true;
}();

} // namespace
