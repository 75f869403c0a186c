// The small widgets of the move and swap dialogs' forms: a text control that takes only given
// characters, and a price spinner that steps by the contract's tick between two bounds.
#pragma once
#include <string>

#include <wx/textctrl.h>

class ArrowSpin;

// The leading number of a text: optional blanks, an optional sign, digits and one decimal point;
// 0 when there is none ("12a" reads 12).
double LeadingNumber(const std::string& text);

class CNumericTextCtrl : public wxTextCtrl {
public:
    CNumericTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                     const wxString& name = "text");
    ~CNumericTextCtrl() override;

    // The characters the control takes (zero-terminated, not owned); null: the ten digits.
    const char* ValidChars = nullptr;

    void OnChar(wxKeyEvent& event);
    // Whether the filter lets the key code through.
    static bool Accepts(const char* validChars, int keyCode);
};

class CCustomSpinCtrl {
public:
    CCustomSpinCtrl(wxWindow* parent, wxWindowID textId, wxWindowID spinId, const wxString& initial, const wxPoint& pos,
                    const wxSize& size, double step);
    virtual ~CCustomSpinCtrl();

    double GetValue() const;
    void SetValue(double x);
    // "-" for -1 and the no-value marker; otherwise with as many decimals as the step has.
    wxString FormatValue(double x) const;
    void SpinUp();
    void SpinDown();

    double Step;
    CNumericTextCtrl* Text = nullptr;
    ArrowSpin* Spin = nullptr;
    int Min = 0;
    int Max = 999999;
};
