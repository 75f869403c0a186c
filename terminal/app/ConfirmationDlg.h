// The settlement confirmation dialog (the day's statement, OK confirms, Cancel ends the
// start) and the About box.
#pragma once
#include <wx/bitmap.h>
#include <wx/dialog.h>

class ConfirmationDlg : public wxDialog {
public:
    ConfirmationDlg();

private:
    void OnPaint(wxPaintEvent& event);
    wxBitmap m_background;
};

class AboutDlg : public wxDialog {
public:
    explicit AboutDlg(wxWindow* parent);
};

// The version text compiled into the program, "1.2.3.4" form.
wxString ProgramVersionText();
