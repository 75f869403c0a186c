// The funds, trade record, instrument list and option board windows in the main window's
// module factory.
#include "terminal/shell/ModuleWindows.h"
#include "terminal/views/FundAccountPanel.h"
#include "terminal/views/InstrumentListPanel.h"
#include "terminal/views/OptionTPriceWrapper.h"
#include "terminal/views/TradeRecordPanel.h"

int qm_FundViewsLinked = 0;

namespace {

const bool g_registered = [] {
    SetModuleCreator(GID_ACCOUNT, [](wxWindow* host) -> wxWindow* { return FundAccountPanel::GetInstance(host); });
    SetModuleCreator(GID_THRADE_RECORD, [](wxWindow* host) -> wxWindow* { return new TradeRecordPanel(host); });
    // These two are made without a window name.
    SetModuleCreator(GID_INSTRUMENT,
                     [](wxWindow* host) -> wxWindow* { return new InstrumentListPanel(host, wxEmptyString); });
    SetModuleCreator(GID_OPTION_TPRICE,
                     [](wxWindow* host) -> wxWindow* { return new COptionTPriceWrapper(host, wxEmptyString); });
    return true;
}();

} // namespace
