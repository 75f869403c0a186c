// The modal quote-request dialog: exchange, underlying product, underlying contract, call or
// put, option and account, then "询价" sends one quote request.
#pragma once
#include <cstdint>

#include <wx/dialog.h>

// The 60-second rule between two requests sent, one stamp for the whole program.
class ForQuoteStamp {
public:
    // False when the flag is set and at most 60 000 ms, in 32-bit wrapping arithmetic, have
    // passed since the stamp.
    static bool Allowed(uint32_t now, bool flagSet);
    // A request went out at now.
    static void Stamp(uint32_t now);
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
