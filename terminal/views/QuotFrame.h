// The quotation module window (8100): the quote panel and the container in which a quote-area
// plug-in shows its window, one of them visible at a time; it relays the main window's notices
// to the quote panel.
#pragma once
#include <wx/panel.h>

#include "terminal/docking/LayoutHost.h"

class CQuotPanel;

// The quote-area plug-in's window becomes the container's first child and fills it.
class CTimeChartContainer : public ybPanel {
public:
    explicit CTimeChartContainer(wxWindow* parent);
    // Sends the plug-in the current group's instruments (0x7006) and the selected one (0x7008).
    void PushGroupToPlugin();
    void OnSwitchRequest(wxEvent& event);
};

class CQuotFrame : public wxPanel, public IQuotePluginArea {
public:
    explicit CQuotFrame(wxWindow* parent, const wxString& name = "panel");

    CQuotPanel* GetQuotPanel() const { return m_panel; }
    CTimeChartContainer* GetContainer() const { return m_container; }
    wxWindow* GetShownView();
    void ShowQuoteView();
    void ShowTimeChartView();
    void SwitchView();
    // Set while a quote-area plug-in is attached (the layout host sets it).
    void SetPluginAttached(bool attached) override { m_pluginAttached = attached; }
    bool IsPluginAttached() const override { return m_pluginAttached; }
    wxWindow* GetPluginContainer() override { return m_container; }
    bool IsShowingPluginContainer() const override { return m_container && m_container->IsShown(); }
    void ShowQuoteList() override { ShowQuoteView(); }
    void ShowPluginContainer() override { ShowTimeChartView(); }

    void OnSize(wxSizeEvent& event);
    void OnSwitchViewRequest(wxCommandEvent& event);
    void ForwardToQuotPanel(wxCommandEvent& event);

private:
    CQuotPanel* m_panel = nullptr;
    CTimeChartContainer* m_container = nullptr;
    bool m_pluginAttached = false;
    bool m_relaying = false;
};

// Raises a window to the foreground ("bring to front").
void RaiseToForeground(wxWindow* window);
