/*
 * Defines the event types that the order entry windows use to talk to each other, and turns a
 * mouse click on an input field into one of them. Each definition gets its own type number while
 * the program starts, so the types are not for use in other static initialisers.
 */
#include "terminal/orderentry/OrderEntryEvents.h"

#include <wx/window.h>

wxDEFINE_EVENT(wxEVT_INSTRUMENT_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_ORDER_PACKAGE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_RSP_SUBFORQUOTE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_RSP_UNSUBFORQUOTE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_RTN_FORQUOTE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_AUTO_OPENCLOSE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PRICE_FOLLOW_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_CONTRACT_FIELD_CLICK, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PRICE_FIELD_CLICK, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_VOLUME_FIELD_CLICK, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MOUSE_INPUT_DIGIT, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MOUSE_INPUT_CONTRACT, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_MOUSE_INPUT_VOLUME, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_FIVEPRICE_CLICK, wxCommandEvent);

// The handler keeps both plain pointers, so the panel must live as long as the field, as a parent
// does.
void RaiseClickOf(wxWindow* field, wxWindow* panel, wxEventType type)
{
    field->Bind(wxEVT_LEFT_UP, [field, panel, type](wxMouseEvent& e) {
        // Handled here, not queued: queued, it would wait behind the keys already typed.
        wxCommandEvent click(type, field->GetId());
        click.SetEventObject(field);
        panel->GetEventHandler()->ProcessEvent(click);
        e.Skip();
    });
}
