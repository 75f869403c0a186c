// Event types that carry a copy of a trading package from a data-center callback to the GUI
// thread. Declared once here for every window and service that receives them; the event's client
// data is the heap copy, which the handler frees.
#pragma once
#include <wx/event.h>

wxDECLARE_EVENT(wxEVT_PLATFORM_INSTRUMENTSTATUS, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PLATFORM_RTNORDER, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PLATFORM_RTNTRADE, wxCommandEvent);
