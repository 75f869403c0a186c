// The modal quote-request dialog: exchange, underlying product, underlying contract, call or
// put, option and account, then "询价" sends one quote request.
#pragma once
#include <cstdint>

#include <wx/dialog.h>

// The 60-second rule between two accepted presses, one stamp for the whole program.
class ForQuoteStamp {
public:
    // False (stamp unchanged) when the flag is set and at most 60 000 ms, in 32-bit wrapping
    // arithmetic, have passed since the last accepted press; otherwise the stamp moves to now.
    static bool Accept(uint32_t now, bool flagSet);
    static void Reset(uint32_t value = 0);
};

class CForOrderInsertDialog : public wxDialog {
public:
    enum { ID_EXCHANGE = 1001, ID_PRODUCT, ID_UNDERLYING, ID_CALLPUT, ID_OPTION, ID_QUOTE, ID_CLOSE, ID_LABEL,
           ID_ACCOUNT };
    explicit CForOrderInsertDialog(wxWindow* parent);

    void OnExchangeSelected(wxCommandEvent& event);
    void OnProductSelected(wxCommandEvent& event);
    void OnUnderlyingSelected(wxCommandEvent& event);
    void OnForQuote(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

CForOrderInsertDialog* CreateForOrderInsertDialog(wxWindow* parent);
