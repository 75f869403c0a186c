// The events between the settings dialog and its pages (command events, posted to the dialog).
#pragma once
#include <wx/event.h>

// int: the page id to show.
wxDECLARE_EVENT(wxEVT_CONFIGDLG_SELECT_PAGE, wxCommandEvent);
// The instrument-group page changed the group list.
wxDECLARE_EVENT(wxEVT_CONFIGDLG_GROUP_CHANGED, wxCommandEvent);
