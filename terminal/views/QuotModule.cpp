// The quotation window becomes module 8100's window, and the main window's toolbar the home
// of its group buttons. The program refers to qm_QuotModuleLinked so that this registration
// is linked in.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/toolbar.h>

#include "terminal/app/FrameBase.h"
#include "terminal/app/ModuleWindows.h"
#include "terminal/views/QuotFrame.h"
#include "terminal/views/QuotPanel.h"
#include "terminal/views/QuotHost.h"

int qm_QuotModuleLinked = 0;

namespace {

// The main window's order toolbar as the quote panel uses it.
class FrameToolBarHost : public IQuotToolBarHost {
public:
    explicit FrameToolBarHost(FrameBase* frame) : m_frame(frame) {}
    wxToolBar* CreateOrderToolBar() override { return m_frame->CreateOrderToolBar(); }
    wxWindow* AddToolButton(wxToolBar* toolbar, const wxString& label, const wxSize& size,
                            const wxString& name) override {
        return m_frame->AddToolButton(toolbar, label, size, name);
    }
    wxToolBar* RealizeOrderToolBar(wxToolBar* toolbar) override { return m_frame->RealizeOrderToolBar(toolbar); }

private:
    FrameBase* m_frame;
};

IQuotToolBarHost* MainFrameToolBar() {
    static FrameToolBarHost* host = nullptr;
    static FrameBase* of = nullptr;
    FrameBase* frame = wxTheApp ? dynamic_cast<FrameBase*>(wxTheApp->GetTopWindow()) : nullptr;
    if (!frame) return nullptr;
    if (frame != of) {
        delete host;
        host = new FrameToolBarHost(frame);
        of = frame;
    }
    return host;
}

const bool g_registered = [] {
    SetModuleCreator(GID_QUOT_TABLE, [](wxWindow* host) -> wxWindow* { return new CQuotFrame(host); });
    SetQuotToolBarFallback(&MainFrameToolBar);
    SetSelectedInstrumentReader([](wxWindow* window) {
        std::string id;
        CQuotFrame* frame = dynamic_cast<CQuotFrame*>(window);
        if (frame && frame->GetQuotPanel()) frame->GetQuotPanel()->GetSelectedInstrument(id);
        return id;
    });
    return true;
}();

}  // namespace
