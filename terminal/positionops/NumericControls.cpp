/*
 * Reads, filters and steps numbers held as text. A key typed into the text control passes through
 * OnChar to Accepts, and only accepted keys reach the native control. The spinner keeps no number
 * of its own: each step parses the text with LeadingNumber, adds or subtracts Step, clamps to Min
 * and Max, and writes the result back through FormatValue.
 */
#include "terminal/positionops/NumericControls.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "terminal/config/PriceHelpers.h"
#include "terminal/util/gui/ArrowSpin.h"

double LeadingNumber(const std::string& text) {
    double value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Zero means no decimal point yet, so a second point ends the number: "1.25.3" gives 1 + 2 *
    // 0.1 + 5 * 0.01 = 1.25.
    double scale = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

CNumericTextCtrl::CNumericTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                   const wxSize& size, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, 0, wxDefaultValidator, name) {
    Bind(wxEVT_CHAR, &CNumericTextCtrl::OnChar, this);
}

CNumericTextCtrl::~CNumericTextCtrl() = default;

bool CNumericTextCtrl::Accepts(const char* validChars, int code) {
    switch (code) {
    case WXK_BACK:
    case WXK_TAB:
    case WXK_DELETE:
    case WXK_END:
    case WXK_HOME:
    case WXK_LEFT:
    case WXK_RIGHT: return true;
    default: break;
    }
    // Both bounds matter to strchr: it would find code 0 at the terminator, and it narrows the
    // code to a char, so 304 would pass as '0' (48).
    if (code <= 0 || code > 127) return false;
    if (!validChars) return code >= '0' && code <= '9';
    return std::strchr(validChars, code) != nullptr;
}

void CNumericTextCtrl::OnChar(wxKeyEvent& event) {
    // Skip hands the key on to the native control; a key without it is swallowed.
    if (Accepts(ValidChars, event.GetKeyCode())) event.Skip();
}

CCustomSpinCtrl::CCustomSpinCtrl(wxWindow* parent, wxWindowID textId, wxWindowID spinId, const wxString& initial,
                                 const wxPoint& pos, const wxSize& size, double step)
    : Step(step) {
    Text = new CNumericTextCtrl(parent, textId, initial, pos, size, "text");
    // Drawn by the program: the toolkit's spin button needs more room than 16 pixels across.
    Spin = new ArrowSpin(parent, spinId, wxPoint(pos.x + size.x, pos.y), wxSize(16, size.y), "wxSpinButton");
}

CCustomSpinCtrl::~CCustomSpinCtrl() = default;

double CCustomSpinCtrl::GetValue() const {
    return Text ? LeadingNumber(std::string(Text->GetValue().utf8_str())) : 0;
}

wxString CCustomSpinCtrl::FormatValue(double x) const {
    // LeadingNumber reads "-" back as zero, so a step up from it lands on one Step.
    if (x == -1 || std::fabs(x) >= DBL_MAX || !std::isfinite(x)) return "-";
    // The tick's own decimals: 0.005 and 0.002 show three, not none.
    const int decimals = GetTickPrecision(Step);
    return wxString::Format("%.*f", decimals, x);
}

void CCustomSpinCtrl::SetValue(double x) {
    if (Text) Text->SetValue(FormatValue(x));
}

void CCustomSpinCtrl::SpinUp() {
    const double v = GetValue() + Step;
    SetValue(v < Max ? v : Max);
}

void CCustomSpinCtrl::SpinDown() {
    const double v = GetValue() - Step;
    SetValue(Min < v ? v : Min);
}
