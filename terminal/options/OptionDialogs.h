// The option dialogs as the main window and the position list open them.
#pragma once

class wxWindow;

// Gives the position list's "期权行权" its dialog, keeping the other dialogs it was given.
void RegisterOptionDialogs();
// Create with the parent, run modally, destroy: 207 quote request, 209 exercise orders, 210
// quote-request subscriptions.
void RunForQuoteDialog(wxWindow* parent);
void RunExecOrderManagerDialog(wxWindow* parent);
void RunSubsForQuoteDialog(wxWindow* parent);
