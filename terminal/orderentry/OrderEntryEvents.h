// Event types of the order entry windows, declared once here. Command events.
#pragma once
#include <wx/event.h>

// The contract field changed: int = shared-data id of an entry named by the contract.
wxDECLARE_EVENT(wxEVT_INSTRUMENT_CHANGED, wxCommandEvent);
// A business package for the GUI thread: client data = a heap copy of it, freed by the handler.
wxDECLARE_EVENT(wxEVT_ORDER_PACKAGE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RSP_SUBFORQUOTE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RSP_UNSUBFORQUOTE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_RTN_FORQUOTE, wxCommandEvent);
// Toggle labels: id 31014 or 31015, int = 1 for the automatic or market state.
wxDECLARE_EVENT(wxEVT_AUTO_OPENCLOSE_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PRICE_FOLLOW_CHANGED, wxCommandEvent);
// Clicks on the input fields (the quick-input panes open on them).
wxDECLARE_EVENT(wxEVT_CONTRACT_FIELD_CLICK, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_PRICE_FIELD_CLICK, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_VOLUME_FIELD_CLICK, wxCommandEvent);
// A left click on the field raises the click event of that type (id = the field's id) on the
// panel at once, so that its pane comes before any key typed after the click is handled; the
// mouse event goes on to the field.
void RaiseClickOf(wxWindow* field, wxWindow* panel, wxEventType type);
// Choices of the quick-input panes: int = shared-data id.
wxDECLARE_EVENT(wxEVT_MOUSE_INPUT_DIGIT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_MOUSE_INPUT_CONTRACT, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_MOUSE_INPUT_VOLUME, wxCommandEvent);
// A price clicked in the five-level list: int = shared-data id (entry name = price text).
wxDECLARE_EVENT(wxEVT_FIVEPRICE_CLICK, wxCommandEvent);
