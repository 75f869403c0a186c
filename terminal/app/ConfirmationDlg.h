// The settlement confirmation dialog (the day's statement, OK confirms, Cancel ends the
// start) and the About box.
#pragma once
#include <functional>

#include <wx/bitmap.h>
#include <wx/dialog.h>

class ConfirmationDlg : public wxDialog {
public:
    ConfirmationDlg();

private:
    void OnPaint(wxPaintEvent& event);
    wxBitmap m_background;
};

class IPlatformSingleSvr;

// Shows the statement until it is confirmed and the confirmation sent (a refused send is shown
// and the statement asked for again); false when the user cancelled. shown gets each dialog
// before it runs.
bool ConfirmStatement(IPlatformSingleSvr* svr, const std::function<void(wxWindow*)>& shown = {});

class AboutDlg : public wxDialog {
public:
    explicit AboutDlg(wxWindow* parent);
};

// The version text compiled into the program, "1.2.3.4" form.
wxString ProgramVersionText();
