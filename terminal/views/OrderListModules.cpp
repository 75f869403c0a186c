// The order list windows in the main window's module factory, and the local order engine's
// profit-and-loss table as the cancel commands read it.
#include <cstring>

#include "terminal/shell/ModuleWindows.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/views/AllOrdersPanel.h"
#include "terminal/views/OrderCancel.h"

int qm_OrderListsLinked = 0;

namespace {

// Returns copies, so the caller can use them after the engine's lock is released. Without an
// engine the list is empty.
std::vector<ordercancel::PLOrderRef> ReadEnginePLOrders()
{
    std::vector<ordercancel::PLOrderRef> refs;
    CLocalOrderService* engine = CLocalOrderService::GetInstance();
    if (!engine) return refs;
    // Held until the function returns, because the loop reads the engine's table through
    // references.
    CCritSecGuard guard(engine->GetMutex());
    for (const auto& entry : engine->PLOrders()) {
        const LocalOrderRef& r = entry.second.ref;
        ordercancel::PLOrderRef out{};
        std::memcpy(out.OrderSysID, r.OrderSysID, sizeof out.OrderSysID);
        out.FrontID = r.FrontID;
        out.SessionID = r.SessionID;
        std::memcpy(out.OrderRef, r.OrderRef, sizeof out.OrderRef);
        refs.push_back(out);
    }
    return refs;
}

wxWindow* MakeOrderList(wxWindow* host, int id, int kind)
{
    // Set again for each list created; it replaces the reader with the same one.
    ordercancel::SetPLOrderSource(&ReadEnginePLOrders);
    return new CAllOrdersPanel(host, id, kind);
}

// The initialiser runs during static initialisation and only registers the two creators; a panel
// is built later, when its creator is called with a host. Kind 1 is the open-orders list and 0 the
// all-orders list.
const bool g_registered = [] {
    SetModuleCreator(GID_OPEN_ORDER, [](wxWindow* host) { return MakeOrderList(host, GID_OPEN_ORDER, 1); });
    SetModuleCreator(GID_ALL_ORDER, [](wxWindow* host) { return MakeOrderList(host, GID_ALL_ORDER, 0); });
    return true;
}();

} // namespace
