/*
 * Reads the notice settings from the configuration on each call and keeps no copy, so a change
 * counts from the next call on. Order settings are read in place through Order; cancel settings
 * are copied out through Cancel, and CancelFlag picks one field of the copy or a fallback. The
 * focus test at the end is independent of them.
 */
#include "terminal/views/OrderSettings.h"

#include <wx/window.h>

#include "terminal/config/CfgMgr.h"

namespace {

// The configuration's order settings; null when there is no configuration.
const OrderCfg* Order()
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    return cfg ? cfg->GetOrderCfg() : nullptr;
}

// A copy of the cancel settings; false when there is no configuration.
bool Cancel(CancelOrderCfg& out)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    // Without order settings the cancel settings count as missing too.
    if (!cfg || !cfg->GetOrderCfg()) return false;
    return cfg->GetCancelOrderCfg(&out) != nullptr;
}

// Runs f only on a filled copy; in every other case the fallback is the answer.
template <class F>
bool CancelFlag(F f, bool fallback)
{
    CancelOrderCfg c;
    return Cancel(c) ? f(c) : fallback;
}

} // namespace

bool IsOrderSuccessDlgEnabled() { return Order() ? Order()->bOrderSuccessDlg.value : true; }
bool IsOrderSuccessSoundEnabled() { return Order() ? Order()->bOrderSuccessSound.value : true; }
bool IsOrderFailDlgEnabled() { return Order() ? Order()->bOrderFailDlg.value : true; }
bool IsOrderFailSoundEnabled() { return Order() ? Order()->bOrderFailSound.value : true; }
bool IsTradeDlgEnabled() { return Order() ? Order()->bTradeDlg.value : true; }
bool IsTradeSoundEnabled() { return Order() ? Order()->bTradeSound.value : true; }

bool IsCancelSuccessDlgEnabled()
{
    return CancelFlag([](const CancelOrderCfg& c) { return c.bCancelSuccessDlg.value; }, true);
}
bool IsCancelSuccessSoundEnabled()
{
    return CancelFlag([](const CancelOrderCfg& c) { return c.bCancelSuccessSound.value; }, true);
}
bool IsCancelFailDlgEnabled()
{
    return CancelFlag([](const CancelOrderCfg& c) { return c.bCancelFailDlg.value; }, true);
}
bool IsCancelFailSoundEnabled()
{
    return CancelFlag([](const CancelOrderCfg& c) { return c.bCancelFailSound.value; }, true);
}
bool IsCancelButtonHidden()
{
    // The one fallback that is false: without a configuration the button is not hidden.
    return CancelFlag([](const CancelOrderCfg& c) { return c.bHideCancelButton.value; }, false);
}
bool IsCancelConfirmEnabled()
{
    return CancelFlag([](const CancelOrderCfg& c) { return c.bCancelConfirm.value; }, true);
}
bool IsDoubleClickCancelEnabled()
{
    return CancelFlag([](const CancelOrderCfg& c) { return c.bDoubleClickMouseCancel.value; }, true);
}

bool IsFocusWithin(const wxWindow* window)
{
    if (!window) return false;
    // Climbs from the focused window through its parents. With no focus the loop does not run and
    // the answer is false.
    for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == window) return true;
    return false;
}
