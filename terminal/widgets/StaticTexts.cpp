/*
 * Draws and runs small label-like controls whose clicks change state directly. The transparent
 * label copies its parent's registered picture under its text and can pass a click on to a check
 * box. The toggle label switches text and colour, then notifies its parent. Radio buttons need no
 * group object: selecting one clears its siblings under the same parent. Its painting relies on
 * the word wrapper, which knows nothing of drawing and takes the text measure as a function.
 */
#include "terminal/widgets/StaticTexts.h"

#include <map>
#include <vector>

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/utils.h>

namespace {
// One map for all labels, keyed by parent window. It holds plain pointers and owns nothing, so an
// entry has to be removed with a null picture before its bitmap or window goes away.
std::map<wxWindow*, const wxBitmap*>& ParentPictures() {
    static std::map<wxWindow*, const wxBitmap*> pictures;
    return pictures;
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ybStaticText, wxGenericStaticText);
wxBEGIN_EVENT_TABLE(ybStaticText, wxGenericStaticText)
    EVT_PAINT(ybStaticText::OnPaint)
    EVT_ERASE_BACKGROUND(ybStaticText::OnEraseBackground)
    EVT_LEFT_UP(ybStaticText::OnLeftUp)
wxEND_EVENT_TABLE()

ybStaticText::ybStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name)
    : wxGenericStaticText(parent, id, label, pos, size, style | wxTRANSPARENT_WINDOW, name) {
    // Right only if wxALIGN_RIGHT is the sole bit set within 0xF00; otherwise the text is drawn
    // left.
    m_rightAligned = (style & 0xF00) == wxALIGN_RIGHT;
    // Leaves the whole background to OnPaint, with no separate erase beforehand.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void ybStaticText::SetParentBackground(wxWindow* parent, const wxBitmap* picture) {
    if (picture) ParentPictures()[parent] = picture;
    else ParentPictures().erase(parent);
}

void ybStaticText::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxRect rc = GetClientRect();
    auto it = ParentPictures().find(GetParent());
    if (it != ParentPictures().end() && it->second && it->second->IsOk()) {
        const wxPoint at = GetPosition();
        const wxBitmap& pic = *it->second;
        // The label's position in the parent is also its position in the picture. GetSubBitmap
        // needs a rectangle inside the bitmap, so a 50 wide label at x = 80 over a 100 wide
        // picture takes only 20 columns.
        const wxRect src = wxRect(at, rc.GetSize()).Intersect(wxRect(0, 0, pic.GetWidth(), pic.GetHeight()));
        if (!src.IsEmpty()) dc.DrawBitmap(pic.GetSubBitmap(src), 0, 0, false);
    } else {
        dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
        dc.Clear();
    }
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(GetForegroundColour());
    dc.SetTextBackground(GetBackgroundColour());
    dc.SetFont(GetFont());
    dc.SetClippingRegion(rc);
    dc.DrawLabel(GetLabel(), rc, (m_rightAligned ? wxALIGN_RIGHT : wxALIGN_LEFT) | wxALIGN_TOP);
}

// Makes the label act as part of its check box. SetValue sends no event, so one is built here
// under the box's id for its usual handlers.
void ybStaticText::OnLeftUp(wxMouseEvent&) {
    if (!m_checkBox || !m_checkBox->IsEnabled()) return;
    m_checkBox->SetValue(!m_checkBox->GetValue());
    wxCommandEvent ev(wxEVT_CHECKBOX, m_checkBox->GetId());
    m_checkBox->GetEventHandler()->ProcessEvent(ev);
}

wxDEFINE_EVENT(wxEVT_TOGGLE_STATIC_TEXT, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(ToggleStaticText, wxGenericStaticText);
wxBEGIN_EVENT_TABLE(ToggleStaticText, wxGenericStaticText)
    EVT_LEFT_UP(ToggleStaticText::OnLeftUp)
wxEND_EVENT_TABLE()

ToggleStaticText::ToggleStaticText(wxWindow* parent, wxWindowID id, const wxString& onText, const wxString& offText,
                                   const wxString& name)
    : wxGenericStaticText(parent, id, onText, wxDefaultPosition, wxDefaultSize, wxSTATIC_BORDER, name),
      m_onText(onText),
      m_offText(offText) {}

// Black text stands for on, red for off. No event is sent from here; only a click notifies the
// parent.
void ToggleStaticText::SetToggle(bool on) {
    m_state = on;
    SetLabel(on ? m_onText : m_offText);
    SetForegroundColour(on ? wxColour(0, 0, 0) : wxColour(255, 0, 0));
    Refresh(true);
}

void ToggleStaticText::SetTexts(const wxString& onText, const wxString& offText) {
    m_onText = onText;
    m_offText = offText;
    SetLabel(m_state ? m_onText : m_offText);
}

// The state changes before the event goes out, so a handler that calls GetToggle sees the new
// value.
void ToggleStaticText::OnLeftUp(wxMouseEvent&) {
    SetToggle(!m_state);
    wxCommandEvent ev(wxEVT_TOGGLE_STATIC_TEXT, GetId());
    ev.SetEventObject(this);
    if (GetParent()) GetParent()->ProcessWindowEvent(ev);
}

wxIMPLEMENT_DYNAMIC_CLASS(ybRadioButton, wxControl);
wxBEGIN_EVENT_TABLE(ybRadioButton, wxControl)
    EVT_PAINT(ybRadioButton::OnPaint)
    EVT_ERASE_BACKGROUND(ybRadioButton::OnEraseBackground)
    EVT_LEFT_UP(ybRadioButton::OnLeftUp)
wxEND_EVENT_TABLE()

void ybRadioButton::Select() {
    // A click on the selected button changes nothing, so a group cannot be cleared by clicking.
    if (m_selected) return;
    m_selected = true;
    if (wxWindow* parent = GetParent()) {
        for (wxWindow* child : parent->GetChildren()) {
            if (child == this) continue;
            if (ybRadioButton* other = dynamic_cast<ybRadioButton*>(child)) other->m_selected = false;
        }
        // Repainting the parent also redraws the sibling that has just lost its mark.
        parent->Refresh(true);
    }
}

void ybRadioButton::OnLeftUp(wxMouseEvent&) { Select(); }

void ybRadioButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    wxRect rc = GetClientRect();
    if (m_selected) dc.GradientFillLinear(rc, wxColour(249, 231, 218), wxColour(249, 231, 218));
    wxRendererNative::Get().DrawRadioBitmap(this, dc, wxRect(1, 3, 13, 13), m_selected ? static_cast<int>(wxCONTROL_CHECKED) : 0);
    // The picture covers x 1 to 13, so the text begins just right of it and wraps in the remaining
    // width.
    rc.x += 15;
    rc.width -= 15;
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(GetForegroundColour());
    dc.SetFont(GetFont());
    // Measures with the font set on dc above, so the wrapping matches what is drawn; lines below
    // the client area are clipped.
    const wxArrayString lines =
        WrapLabelLines(m_label, rc.width, [&dc](const wxString& t) { return dc.GetTextExtent(t).x; });
    wxDCClipper clip(dc, rc);
    int y = rc.y;
    for (const wxString& line : lines) {
        dc.DrawText(line, rc.x, y);
        y += dc.GetCharHeight();
    }
}

namespace {
// A break may fall before or after a Chinese (or other wide) character.
bool WideChar(wxUniChar c) { return c.GetValue() >= 0x2E80; }
} // namespace

// Collects pieces greedily until the next would exceed the width. With every character measuring 1
// and a width of 5, "ab cd ef" gives "ab cd" and "ef".
wxArrayString WrapLabelLines(const wxString& text, int width,
                             const std::function<int(const wxString&)>& measure) {
    wxArrayString lines;
    for (const wxString& para : wxSplit(text, '\n', '\0')) {
        // Pieces: a run of non-blank narrow characters, one wide character, or one blank.
        std::vector<wxString> pieces;
        for (wxUniChar c : para) {
            // A character extends the last piece only if both it and that piece's end are narrow
            // and not blank.
            const bool joins = !pieces.empty() && c != ' ' && !WideChar(c) && !pieces.back().empty() &&
                               pieces.back().Last() != ' ' && !WideChar(pieces.back().Last());
            if (joins) pieces.back() += c;
            else pieces.emplace_back(1, c);
        }
        wxString line;
        for (const wxString& piece : pieces) {
            // Blanks at the start of a line are dropped.
            if (line.empty() && piece == " ") continue;
            const wxString longer = line + piece;
            // An empty line accepts any piece, so an overlong word still gets placed and no empty
            // line precedes it.
            if (line.empty() || measure(longer) <= width) {
                line = longer;
                continue;
            }
            line.Trim();
            lines.Add(line);
            // The piece that did not fit opens the next line, unless it is the blank at which the
            // line broke.
            line = piece == " " ? wxString() : piece;
        }
        line.Trim();
        lines.Add(line);
    }
    return lines;
}

// Returns 0 for a null window or menu too, so callers cannot tell that from a dismissal, and no
// menu item should use id 0.
int ShowPopupMenu(wxWindow* window, wxMenu* menu, int x, int y) {
    if (!window || !menu) return 0;
    menu->UpdateUI();
    wxPoint at = (x == -1 && y == -1) ? wxGetMousePosition() : wxPoint(x, y);
    // The menu call expects client coordinates, while both sources of the point are in screen
    // coordinates.
    const int id = window->GetPopupMenuSelectionFromUser(*menu, window->ScreenToClient(at));
    return id == wxID_NONE ? 0 : id;
}
