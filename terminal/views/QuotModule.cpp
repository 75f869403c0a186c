// The quotation window becomes module 8100's window. The program refers to qm_QuotModuleLinked so that this registration
// is linked in.
#include <wx/app.h>

#include "terminal/shell/ModuleWindows.h"
#include "terminal/views/QuotFrame.h"
#include "terminal/views/QuotPanel.h"
#include "terminal/views/QuotHost.h"

int qm_QuotModuleLinked = 0;

namespace {

const bool g_registered = [] {
    SetModuleCreator(GID_QUOT_TABLE, [](wxWindow* host) -> wxWindow* { return new CQuotFrame(host); });
    SetSelectedInstrumentReader([](wxWindow* window) {
        std::string id;
        CQuotFrame* frame = dynamic_cast<CQuotFrame*>(window);
        if (frame && frame->GetQuotPanel()) frame->GetQuotPanel()->GetSelectedInstrument(id);
        return id;
    });
    return true;
}();

}  // namespace
