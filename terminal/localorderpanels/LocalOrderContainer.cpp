#include "terminal/localorderpanels/LocalOrderContainer.h"

#include <algorithm>
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "terminal/localorderpanels/BatchOrderPage.h"
#include "terminal/localorderpanels/ConditionOrderPage.h"
#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/localorderpanels/ParkedOrderPage.h"
#include "terminal/localorderpanels/PLOrderPage.h"
#include "terminal/localorderpanels/PosiPLPage.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

// moduleId finds the page's maker, radioId is the key of the built page in m_pages, and width is
// the least width of the radio button.
struct PageRow {
    int moduleId;
    int radioId;
    const char* key;
    int width;
};
// In the order of the bar, left to right.
const PageRow kPages[] = {
    {GID_QUERY_ORDER_CONDITION, 1600, "QUERY_LOCALORDER_CONDITION", 43},
    {GID_QUERY_ORDER_POSIPL, 1602, "QUERY_LOCALORDER_POSIPL", 82},
    {GID_QUERY_ORDER_POSITION, 1601, "QUERY_LOCALORDER_PROFIT", 43},
    {GID_QUERY_ORDER_PARKED, 1603, "QUERY_LOCALORDER_PARKED", 43},
    {GID_QUERY_ORDER_BATCH, 1604, "QUERY_LOCALORDER_BATCH", 43},
};

struct SharedRow {
    int radioId;
    int id;
    bool check;
    const char* key;
    int x, width;
    int pageControl;
};
// Rows of one page must stay in left-to-right order, because the constructor pushes each control
// past the one before it. Ids must lie between ID_SHARED_FIRST and ID_SHARED_LAST, since binding,
// hiding and moving run over that range; 1626 already uses its end.
const SharedRow kShared[] = {
    {1600, 1608, true, "BTN_QP_SHOWDELETED", 0, 70, 1757},   {1600, 1609, true, "OIP_SENDED", 70, 56, 1759},
    {1600, 1611, false, "BTN_QP_BUTTONQUERY", 126, 42, 1750}, {1600, 1612, false, "BTN_QP_BUTTONDELETE", 168, 42, 1752},
    {1600, 1613, false, "BTN_QP_BUTTONDONOW", 210, 56, 1755}, {1601, 1615, false, "BTN_QP_BUTTONQUERY", 0, 42, 1800},
    {1601, 1616, false, "BTN_QP_BUTTONDELETE", 42, 42, 1802}, {1602, 1619, false, "BTN_QP_BUTTONQUERY", 0, 42, 1900},
    {1602, 1620, false, "BTN_QP_BUTTONDELETE", 42, 42, 1902}, {1603, 1621, true, "BTN_QP_SHOWDELETED", 0, 70, 2107},
    {1603, 1622, true, "OIP_SENDED", 70, 56, 2108},           {1603, 1623, false, "BTN_QP_BUTTONQUERY", 126, 42, 2100},
    {1603, 1624, false, "BTN_QP_BUTTONDELETE", 168, 42, 2102}, {1603, 1625, false, "BTN_QP_BUTTONDONOW", 210, 56, 2105},
    {1604, 1626, false, "BTN_QP_BUTTONQUERY", 0, 42, 1700},
};

// The map is built on first use, so SetPageMaker also works when called from another file's static
// initialiser.
std::map<int, CQueryLocalOrderPanel::PageMaker>& Makers()
{
    static std::map<int, CQueryLocalOrderPanel::PageMaker> makers = {
        {GID_QUERY_ORDER_CONDITION, [](wxWindow* parent) -> wxWindow* { return new CQueryOrderConditionPanel(parent); }},
        {GID_QUERY_ORDER_POSIPL, [](wxWindow* parent) -> wxWindow* { return new CQueryOrderPosiPLPanel(parent); }},
        {GID_QUERY_ORDER_POSITION, [](wxWindow* parent) -> wxWindow* { return new CQueryOrderPositionPanel(parent); }},
        {GID_QUERY_ORDER_PARKED, [](wxWindow* parent) -> wxWindow* { return new CQueryOrderParkedPanel(parent); }},
        {GID_QUERY_ORDER_BATCH, [](wxWindow* parent) -> wxWindow* { return new CQueryOrderBatchPanel(parent); }},
    };
    return makers;
}

const SharedRow* SharedOf(int id)
{
    for (const SharedRow& s : kShared)
        if (s.id == id) return &s;
    return nullptr;
}

} // namespace

// Replaces the maker only for windows constructed afterwards. A null maker leaves the page and its
// radio button out.
void CQueryLocalOrderPanel::SetPageMaker(int moduleId, PageMaker maker) { Makers()[moduleId] = maker; }

CQueryLocalOrderPanel::CQueryLocalOrderPanel(wxWindow* parent, const wxString& name)
    : wxPanel(parent, kId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name), m_timer(this, ID_TIMER)
{
    SetBackgroundColour(wxColour(255, 255, 240));
    int offset = 0;
    bool first = true;
    for (const PageRow& p : kPages) {
        auto maker = Makers().find(p.moduleId);
        // A page left out takes no room, since the offset grows only for built ones. With all five
        // at table widths the radio buttons start at 5, 50, 134, 179 and 224, the separator at
        // 269, and the shared area at 284.
        if (maker == Makers().end() || !maker->second || !IsModuleSupportedNow(p.moduleId)) continue;
        auto* radio = new wxRadioButton(this, p.radioId, PageText(p.key), wxPoint(offset + 5, 1), wxSize(p.width, 20),
                                        first ? wxRB_GROUP : 0);
        // The bar's widths, or the label's own where this toolkit draws it wider.
        const int width = std::max(p.width, radio->GetBestSize().x);
        radio->SetSize(width, 20);
        // Only the first radio button really built opens the group, whichever table row it comes
        // from; the later ones join it and exclude each other.
        first = false;
        wxWindow* page = maker->second(this);
        page->Hide();
        m_pages[p.radioId] = page;
        offset += width + 2;
    }
    new wxStaticText(this, ID_SEPARATOR, "|", wxPoint(offset + 5, 1), wxSize(15, 20));
    offset += 20;
    m_sharedOffset = offset;
    // Each page's controls from the offset on; a control keeps its width unless its label needs more,
    // and the ones after it move along.
    std::map<int, int> pageX;
    for (const SharedRow& s : kShared) {
        if (!m_pages.count(s.radioId)) continue;
        // The controls of different pages overlap here, as only one page's set is visible at a
        // time. If 1608 needs 80 instead of 70 from x 284, it ends at 364, so 1609 starts there
        // and not at 354.
        const int x = std::max(offset + s.x, pageX.count(s.radioId) ? pageX[s.radioId] : offset);
        wxWindow* control = s.check ? static_cast<wxWindow*>(new wxCheckBox(this, s.id, PageText(s.key),
                                                                            wxPoint(x, 1), wxSize(s.width, 20)))
                                    : new wxButton(this, s.id, PageText(s.key), wxPoint(x, 1), wxSize(s.width, 20),
                                                   wxBU_EXACTFIT);
        const int width = std::max(s.width, control->GetBestSize().x);
        control->SetSize(width, 20);
        if (s.check) TakeNaturalHeight(control);
        pageX[s.radioId] = x + width;
        m_sharedX[s.id] = x;
        control->Hide();
    }
    Bind(wxEVT_RADIOBUTTON, &CQueryLocalOrderPanel::OnRadio, this, ID_RADIO_FIRST, ID_RADIO_FIRST + 4);
    Bind(wxEVT_CHECKBOX, &CQueryLocalOrderPanel::OnShared, this, ID_SHARED_FIRST, ID_SHARED_LAST);
    Bind(wxEVT_BUTTON, &CQueryLocalOrderPanel::OnShared, this, ID_SHARED_FIRST, ID_SHARED_LAST);
    Bind(wxEVT_SIZE, &CQueryLocalOrderPanel::OnSize, this);
    Bind(wxEVT_TIMER, &CQueryLocalOrderPanel::OnTimer, this, ID_TIMER);
    // The timer runs once after a page's run-now button changed, not while nothing changes.
    Bind(wxEVT_LOCAL_RUNNOW_STATE, [this](wxCommandEvent&) { MirrorSoon(); });
    Bind(wxEVT_CFG_CHANGED, &CQueryLocalOrderPanel::OnConfigChanged, this);
    Bind(wxEVT_REFRESH_TEXTS, [this](wxCommandEvent& e) { PassToPages(e); });
    Bind(wxEVT_SUBSCRIBE_EVENTS, [this](wxCommandEvent& e) { PassToPages(e); });
    // Opens the first of these pages that was built. Page 1602 is not a candidate, so with none of
    // the four present no page is shown and m_currentId stays -1.
    for (int radio : {1600, 1601, 1603, 1604}) {
        if (!m_pages.count(radio)) continue;
        static_cast<wxRadioButton*>(FindWindow(radio))->SetValue(true);
        ShowPage(radio);
        break;
    }
}

CQueryLocalOrderPanel::~CQueryLocalOrderPanel() { m_timer.Stop(); }

wxWindow* CQueryLocalOrderPanel::PageOfRadio(int radioId) const
{
    auto it = m_pages.find(radioId);
    return it == m_pages.end() ? nullptr : it->second;
}

// Does nothing for the page already shown or one that was not built, so the current page is hidden
// only once its successor is known to exist.
void CQueryLocalOrderPanel::ShowPage(int radioId)
{
    if (radioId < 0 || radioId == m_currentId) return;
    wxWindow* page = PageOfRadio(radioId);
    if (!page) return;
    if (m_current) m_current->Hide();
    for (int id = ID_SHARED_FIRST; id <= ID_SHARED_LAST; ++id)
        if (wxWindow* w = FindWindow(id)) w->Hide();
    m_current = page;
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(radioId))) radio->SetValue(true);
    for (const SharedRow& s : kShared)
        if (s.radioId == radioId)
            if (wxWindow* w = FindWindow(s.id)) w->Show();
    m_currentId = radioId;
    // The window's size has not changed but the visible controls have, and OnSize measures those
    // to choose between one and two bar rows. It therefore runs after they are shown and before
    // the page appears.
    wxSizeEvent size(GetSize());
    OnSize(size);
    m_current->Show();
    MirrorSoon();
}

// A burst of state changes within 25 ms leads to one copy, which reads the buttons as they are
// when the timer fires.
void CQueryLocalOrderPanel::MirrorSoon()
{
    if (!m_timer.IsRunning()) m_timer.StartOnce(25);
}

void CQueryLocalOrderPanel::OnRadio(wxCommandEvent& event) { ShowPage(event.GetId()); }

// The replayed click carries the page control's id, such as 1757. That lies outside the range
// bound here, so the event does not start this handler again if it climbs back up.
void CQueryLocalOrderPanel::OnShared(wxCommandEvent& event)
{
    const SharedRow* s = SharedOf(event.GetId());
    wxWindow* page = s ? PageOfRadio(s->radioId) : nullptr;
    if (!page) return;
    if (s->check) {
        auto* own = dynamic_cast<wxCheckBox*>(page->FindWindow(s->pageControl));
        if (!own) return;
        // SetValue raises no event, so the click is sent by hand afterwards; its int must be set
        // too, because IsChecked on the event reads it.
        own->SetValue(event.IsChecked());
        wxCommandEvent click(wxEVT_CHECKBOX, s->pageControl);
        click.SetInt(event.IsChecked() ? 1 : 0);
        click.SetEventObject(own);
        own->GetEventHandler()->ProcessEvent(click);
        return;
    }
    wxWindow* own = page->FindWindow(s->pageControl);
    wxCommandEvent click(wxEVT_BUTTON, s->pageControl);
    // If the page has no control with this id, the page itself receives the button event under
    // that id.
    click.SetEventObject(own ? own : page);
    (own ? own : page)->GetEventHandler()->ProcessEvent(click);
}

void CQueryLocalOrderPanel::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    // Labels wider than the bar's widths can push the shown page's controls past the right edge:
    // then they take a row of their own above the radio buttons, from the left.
    int right = 0;
    for (const auto& c : m_sharedX)
        if (wxWindow* w = FindWindow(c.first))
            if (w->IsShown()) right = std::max(right, c.second + w->GetSize().x);
    // The test uses the single-row x from m_sharedX and not the current positions, so the bar
    // returns to one row when the window widens. At table widths page 1600 ends at 284 + 210 + 56
    // = 550: a client width of 500 gives two rows, and 1613 moves from 494 to 494 - 284 + 5 = 215.
    const bool ownRow = right > client.x;
    const int barHeight = ownRow ? 44 : 22;
    // Hidden pages are sized as well, so they fit when shown. The clamp keeps a very small window
    // from giving a negative size, where -1 has a special default meaning.
    for (const auto& p : m_pages) p.second->SetSize(0, 0, std::max(0, client.x), std::max(0, client.y - barHeight));
    for (int id = ID_RADIO_FIRST; id <= ID_SHARED_LAST; ++id) {
        wxWindow* w = FindWindow(id);
        // FindWindow also searches inside the pages, so a page's control with an id in this range
        // could turn up; only the bar's own children may be moved.
        if (!w || w->GetParent() != this) continue;
        auto shared = m_sharedX.find(id);
        if (shared == m_sharedX.end())
            w->Move(w->GetPosition().x, client.y - (id == ID_SEPARATOR ? 20 : 22));
        else
            w->Move(ownRow ? shared->second - m_sharedOffset + 5 : shared->second, client.y - barHeight);
    }
    event.Skip();
}

void CQueryLocalOrderPanel::MirrorRunNow()
{
    const struct {
        int radio, own, shared;
    } mirrors[] = {{1600, 1755, 1613}, {1603, 2105, 1625}};
    for (const auto& m : mirrors) {
        wxWindow* page = PageOfRadio(m.radio);
        auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(m.radio));
        if (!page || !radio || !radio->GetValue()) continue;
        wxWindow* own = page->FindWindow(m.own);
        wxWindow* shared = FindWindow(m.shared);
        // A run-now button that its page has hidden counts as disabled too. Only the page whose
        // radio button is selected is copied.
        if (own && shared) shared->Enable(own->IsEnabled() && own->IsShown());
    }
}

void CQueryLocalOrderPanel::OnTimer(wxTimerEvent&) { MirrorRunNow(); }

// Each page gets its own clone under its own id, so one page's handling cannot affect the next.
// Without StopPropagation an unhandled clone could climb back to this panel and be handed out
// again.
void CQueryLocalOrderPanel::PassToPages(wxEvent& event)
{
    for (int radio : {1600, 1601, 1602, 1603, 1604}) {
        wxWindow* page = PageOfRadio(radio);
        if (!page) continue;
        std::unique_ptr<wxEvent> copy(event.Clone());
        copy->StopPropagation();
        copy->SetId(page->GetId());
        page->GetEventHandler()->ProcessEvent(*copy);
    }
}

void CQueryLocalOrderPanel::OnConfigChanged(wxCommandEvent& event)
{
    // A notice for one page (the main window's relay) climbs here from that page: not again.
    if (event.GetId() == kId) PassToPages(event);
}
