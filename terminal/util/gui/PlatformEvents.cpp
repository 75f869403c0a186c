/*
 * Gives each of the three declared event types its definition.
 */
#include "terminal/util/gui/PlatformEvents.h"

wxDEFINE_EVENT(wxEVT_PLATFORM_INSTRUMENTSTATUS, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLATFORM_RTNORDER, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PLATFORM_RTNTRADE, wxCommandEvent);
