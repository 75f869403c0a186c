// The main window's order toolbar as the window modules reach it: the main window implements
// it; without one the modules work without buttons.
#pragma once
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

class wxToolBar;
class wxWindow;

// Implemented by the main window (the application's top window).
class IQuotToolBarHost {
public:
    virtual ~IQuotToolBarHost() = default;
    // The order toolbar, stripped back to its fixed tools when it exists.
    virtual wxToolBar* CreateOrderToolBar() = 0;
    // A button on the toolbar, kept in the main window's button list; clicks on it come back
    // to module 8100 as wxEVT_TOOLBAR_GROUP_BUTTON with the button's id.
    virtual wxWindow* AddToolButton(wxToolBar* toolbar, const wxString& label, const wxSize& size,
                                    const wxString& name) = 0;
    // Buttons for each label, in order, as AddToolButton makes them one by one.
    virtual std::vector<wxWindow*> AddToolButtons(wxToolBar* toolbar, const std::vector<wxString>& labels,
                                                  const wxSize& size, const wxString& name) {
        std::vector<wxWindow*> out;
        for (const wxString& label : labels) out.push_back(AddToolButton(toolbar, label, size, name));
        return out;
    }
    // Realizes the toolbar and gives it to the main window when it has none.
    virtual wxToolBar* RealizeOrderToolBar(wxToolBar* toolbar) = 0;
};
// The application's top window when it is a toolbar host, else null.
IQuotToolBarHost* QuotToolBarHost();
