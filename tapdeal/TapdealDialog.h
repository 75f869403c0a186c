// The one-click window of one instrument.
#pragma once
#include <string>

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "tapdeal/TapdealOperations.h"

class CTapdealDialog : public CTapdealOperations {
public:
    CTapdealDialog();
    ~CTapdealDialog() override;
    // Creates the window hidden, at the remembered size.
    bool CreateWindow();
    // A reply or push the frame routes to this window.
    void OnApiMessage(int command, int length, const char* payload, int status, int requestId);
    // The instrument edit's text and the caption (label and title).
    void SetInstrumentText(const std::string& instrument);
    void SetCaption(const wxString& caption);
    wxString InstrumentText() const;
    wxString CaptionText() const;
    // Lays the controls out for the client size.
    void LayoutForClientSize();

private:
    void OnClose(wxCloseEvent& e);

    wxTextCtrl* m_editInstrument = nullptr;  // 1004
    wxStaticText* m_caption = nullptr;       // 1030
    wxStaticText* m_quote = nullptr;
};
