/*
 * Holds one log dialog and one trade-information pop-up for the process behind plain pointers.
 * Creating does nothing while an instance exists or no maker is registered. Destroying hands the
 * window to wx for deletion and clears the pointer, so a later create can make a new one.
 * ForgetAuxDialog clears the pointer of a dialog that goes away by another path.
 */
#include "terminal/shell/AuxDialogs.h"

#include <wx/app.h>
#include <wx/window.h>

#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {
ILogDialog* g_logDlg = nullptr;
ITradeInfoPopup* g_tradeInfo = nullptr;
} // namespace

AuxDialogMakers& AuxDialogs() {
    static AuxDialogMakers makers;
    return makers;
}

ILogDialog* LogDlgInstance() { return g_logDlg; }

void CreateLogDlg(wxWindow* parent) {
    if (!g_logDlg && AuxDialogs().LogDlg) g_logDlg = AuxDialogs().LogDlg(parent);
}

void DestroyLogDlg() {
    if (g_logDlg && g_logDlg->Window()) g_logDlg->Window()->Destroy();
    g_logDlg = nullptr;
}

ITradeInfoPopup* TradeInfoInstance() { return g_tradeInfo; }

void CreateTradeInfoDlg(wxWindow* parent) {
    if (!g_tradeInfo && AuxDialogs().TradeInfoDlg) g_tradeInfo = AuxDialogs().TradeInfoDlg(parent);
}

void DestroyTradeInfoDlg() {
    if (g_tradeInfo && g_tradeInfo->Window()) g_tradeInfo->Window()->Destroy();
    g_tradeInfo = nullptr;
}

void ForgetAuxDialog(wxWindow* dialog) {
    if (g_logDlg && g_logDlg->Window() == dialog) g_logDlg = nullptr;
    if (g_tradeInfo && g_tradeInfo->Window() == dialog) g_tradeInfo = nullptr;
}

void PostTradeInfo(const LogMessage& message) {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    // The event is handled later from the queue, and wxQueueEvent takes ownership of it.
    wxQueueEvent(top, new CarrierEvent<LogMessage>(wxEVT_TRADE_INFO_LOG, wxID_ANY, message));
}
