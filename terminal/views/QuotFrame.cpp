/*
 * Switches the quotation area between the quote panel and a plug-in's container, and passes the
 * main window's notices down to the panel. A double click on the container travels up as
 * wxEVT_QUOTGRID_ENTER to the frame, which swaps the views while a plug-in is attached. Before the
 * container appears, the current group's instruments and the selected one are sent to the plug-in,
 * whose window must by then be the container's first child.
 */
#include "terminal/views/QuotFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/app.h>
#include <wx/toplevel.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/MainGrid.h"
#include "terminal/views/QuotHost.h"
#include "terminal/views/QuotPanel.h"

// A child window is shown, but the raise goes to its top-level window; without one, the window
// itself is raised.
void RaiseToForeground(wxWindow* window) {
    if (!window) return;
    window->Show();
    if (wxTopLevelWindow* tlw = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window))) {
        tlw->Show();
        tlw->Raise();
    } else {
        window->Raise();
    }
}

// --- CTimeChartContainer

CTimeChartContainer::CTimeChartContainer(wxWindow* parent) : ybPanel(parent) {
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { OnSwitchRequest(e); });
}

void CTimeChartContainer::OnSwitchRequest(wxEvent&) {
    wxCommandEvent enter(wxEVT_QUOTGRID_ENTER, 0);
    enter.SetEventObject(this);
    if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(enter);
}

void CTimeChartContainer::PushGroupToPlugin() {
    IPlatformSingleSvr* svc = QuotService();
    IQuotPluginHost* host = QuotPluginHost();
    if (!svc || !svc->IsPluginsEnabled() || !host) return;
    std::string selected;
    if (CQuotPanel* panel = FindQuotPanel()) panel->GetSelectedInstrument(selected);
    const wxWindowList& children = GetChildren();
    wxWindow* plugin = children.empty() ? nullptr : children.front();
    if (!plugin) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::vector<std::string>* ids = cfg ? cfg->GetCurrentGroupInstruments() : nullptr;
    if (!ids || ids->empty()) return;
    // One 64-byte slot per instrument, zeroed first, with at most 63 bytes copied, so each id ends
    // in a zero: three ids make 192 bytes, the third starting at 128.
    std::vector<char> block(ids->size() * 64, 0);
    for (size_t i = 0; i < ids->size(); ++i)
        std::memcpy(&block[i * 64], (*ids)[i].data(), std::min<size_t>((*ids)[i].size(), 63));
    host->SendToPlugin(PLUSIN_CMD_PUSH_GROUP_INSTRUMENTS, static_cast<int>(block.size()), block.data(), plugin);
    // With nothing selected this goes out as 64 zero bytes.
    char current[64] = {};
    std::memcpy(current, selected.data(), std::min<size_t>(selected.size(), 63));
    host->SendToPlugin(PLUSIN_CMD_PUSH_CURRENT_INSTRUMENT, 64, current, plugin);
}

// --- CQuotFrame

CQuotFrame::CQuotFrame(wxWindow* parent, const wxString& name)
    : wxPanel(parent, kQuotModuleId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, name) {
    m_panel = new CQuotPanel(this);
    m_container = new CTimeChartContainer(this);
    m_container->Hide();
    Bind(wxEVT_SIZE, &CQuotFrame::OnSize, this);
    // Swallows the erase, since the shown view fills the client area.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_QUOTGRID_ENTER, &CQuotFrame::OnSwitchViewRequest, this);
    for (const auto& t : {wxEVT_CFG_CHANGED, wxEVT_SUBSCRIBE_EVENTS, wxEVT_PANEL_SHORTCUT, wxEVT_TOOLBAR_GROUP_BUTTON,
                          wxEVT_ORDER_INSTRUMENT_CHANGED, wxEVT_TRADING_DAY_STARTED})
        Bind(t, &CQuotFrame::ForwardToQuotPanel, this);
}

wxWindow* CQuotFrame::GetShownView() {
    if (m_panel->IsShown()) return m_panel;
    if (m_container->IsShown()) return m_container;
    return nullptr;
}

void CQuotFrame::ShowQuoteView() {
    m_container->Hide();
    m_panel->Show();
    if (MainGrid* grid = m_panel->GetGrid()) grid->SelectCursorRow();
    // OnSize resizes only the shown view, so a view that was hidden takes the current client size
    // when it appears.
    m_panel->SetSize(GetClientSize());
    if (wxTheApp && wxTheApp->GetTopWindow()) RaiseToForeground(wxTheApp->GetTopWindow());
}

void CQuotFrame::ShowTimeChartView() {
    m_panel->Hide();
    m_container->PushGroupToPlugin();
    m_container->Show();
    m_container->SetSize(GetClientSize());
    const wxWindowList& children = m_container->GetChildren();
    if (!children.empty()) RaiseToForeground(children.front());
}

void CQuotFrame::SwitchView() {
    if (m_panel->IsShown()) ShowTimeChartView();
    else if (m_container->IsShown()) ShowQuoteView();
}

void CQuotFrame::OnSize(wxSizeEvent& event) {
    if (wxWindow* shown = GetShownView()) shown->SetSize(event.GetSize());
}

void CQuotFrame::OnSwitchViewRequest(wxCommandEvent& event) {
    // Without a plug-in the event is skipped and goes on up to the parents.
    if (m_pluginAttached) SwitchView();
    else event.Skip();
}

void CQuotFrame::ForwardToQuotPanel(wxCommandEvent& event) {
    // A notice the panel let pass comes back up here: it is not relayed again. The main
    // window's notices carry the module id 8100 themselves, so the relay itself is the mark.
    if (m_relaying) return;
    const int id = event.GetId();
    // The sender's own event object is passed on, so its id is changed only for the relay and put
    // back afterwards.
    event.SetId(kQuotModuleId);
    // A group button brings the quote view back first, so the panel handles it while shown.
    if (event.GetEventType() == wxEVT_TOOLBAR_GROUP_BUTTON && m_container->IsShown()) ShowQuoteView();
    m_relaying = true;
    m_panel->GetEventHandler()->ProcessEvent(event);
    m_relaying = false;
    event.SetId(id);
}
