// The order entry window in the main window's module factory.
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/shell/ModuleWindows.h"

int qm_OrderEntryLinked = 0;

namespace {

const bool g_registered = [] {
    SetModuleCreator(GID_ORDER_INSERT_PANEL, [](wxWindow* host) -> wxWindow* { return CreateOrderInsertPanel(host); });
    SetOrderModeReader([](wxWindow* entry) {
        auto* panel = dynamic_cast<OrderInsertPanel*>(entry);
        return panel ? panel->GetOrderMode() : -1;
    });
    return true;
}();

} // namespace
