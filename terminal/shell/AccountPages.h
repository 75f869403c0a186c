// The account service pages the main window opens from its menu (125 to 129, 138, 139, 148 and
// 456): one table from command id to the page's class name, its maker and its title. Each
// page's issue registers its entry; a command without an entry does nothing.
#pragma once
#include <functional>
#include <map>

#include <wx/string.h>

class wxWindow;

struct AccountPageMaker {
    wxString ClassName;  // also the main window's side panel name
    // Makes the page as a child of parent; inMainFrame tells it that it sits in the side pane.
    std::function<wxWindow*(wxWindow* parent, bool inMainFrame)> Make;
    // The caption of the floating host.
    std::function<wxString(wxWindow* page)> Title;
};

std::map<int, AccountPageMaker>& AccountPageMakers();
// The entry of a command, null when none is registered.
const AccountPageMaker* FindAccountPageMaker(int commandId);
