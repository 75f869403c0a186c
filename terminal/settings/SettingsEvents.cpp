/*
 * Holds the single definition of each settings dialog command event.
 */
#include "terminal/settings/SettingsEvents.h"

wxDEFINE_EVENT(wxEVT_CONFIGDLG_SELECT_PAGE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_CONFIGDLG_GROUP_CHANGED, wxCommandEvent);
