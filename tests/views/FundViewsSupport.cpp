/*
 * Forwards event pumping and screenshots to the common widget test helpers and implements the top
 * window that view tests run under. Layout queries are answered from layoutStyle on the event
 * itself. Selection and mouse order events carry the number of a share-store entry, which Take
 * reads, frees and turns into a record in posted. Tests therefore pump events first and look at
 * posted or configPage afterwards.
 */
#include "tests/views/FundViewsSupport.h"

#include <wx/app.h>

#include "WxTestSupport.h"

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/util/gui/CarrierEvent.h"

namespace fundviews {

namespace {

// The toolkit is started by the widget tests' environment; the configuration is loaded once here.
class ConfigEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CfgMgr::GetInstance()->Load(); }
};
::testing::Environment* const g_configEnv = ::testing::AddGlobalTestEnvironment(new ConfigEnvironment);

} // namespace

bool HaveDisplay() { return wxtest::HaveDisplay(); }

bool PumpUntil(const std::function<bool()>& cond, int ms) { return wxtest::WaitFor(cond, ms); }

void Settle(int ms)
{
    // The condition ends the wait after ms; the limit passed to PumpUntil lies a second later so
    // that it does not cut the wait short.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
}

std::string Screenshot(wxWindow* window, const std::string& name)
{
    if (!window || !HaveDisplay()) return std::string();
    Settle(200);
    wxtest::Settle(window);
    return wxtest::SaveScreenshot(window, name);
}

TopFrame::TopFrame(int style) : wxFrame(nullptr, wxID_ANY, "Quillmarsh", wxPoint(0, 0), wxSize(900, 600)), layoutStyle(style)
{
    Bind(wxEVT_QUERY_LAYOUT_INFO, &TopFrame::OnLayoutInfo, this);
    Bind(wxEVT_INSTRUMENT_SELECTED, &TopFrame::OnSelected, this);
    Bind(wxEVT_MOUSE_ORDER, &TopFrame::OnMouseOrder, this);
    Bind(wxEVT_OPEN_CONFIG_PAGE, &TopFrame::OnConfigPage, this);
    wxTheApp->SetTopWindow(this);
}

TopFrame::~TopFrame()
{
    // Another frame may have become the top window by now, and its registration must stay.
    if (wxTheApp->GetTopWindow() == this) wxTheApp->SetTopWindow(nullptr);
}

void TopFrame::OnLayoutInfo(wxCommandEvent& event)
{
    event.SetInt(layoutStyle);
    AnswerCarrier(event, wxString("test"));
}

void TopFrame::Take(const char* kind, wxCommandEvent& event)
{
    std::string name;
    int32_t value = 0;
    // The entry has to be read before it is removed. Removing it here makes this window the one
    // that consumes the entry, so nothing may look it up afterwards.
    GetShareData(event.GetInt(), &name, nullptr, nullptr, 0, &value);
    RemoveShareData(event.GetInt());
    posted.push_back(Posted{kind, name, value, event.GetExtraLong()});
}

void TopFrame::OnSelected(wxCommandEvent& event) { Take("selected", event); }
void TopFrame::OnMouseOrder(wxCommandEvent& event) { Take("mouse", event); }
void TopFrame::OnConfigPage(wxCommandEvent& event) { configPage = event.GetInt(); }

} // namespace fundviews
