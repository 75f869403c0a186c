/*
 * Draws a row of buttons inside a toolbar and moves those that do not fit into a pop-up menu.
 * LayoutGroupStrip does the arithmetic alone, from a width and a count; Arrange applies its answer
 * to the windows and runs after a resize, an addition or a clearing. Which buttons are in the menu
 * is not stored separately: the shown flag of each button window is the record, and the menu is
 * built from it at the moment it opens. A choice in the menu sends the same button event as a
 * press on the button itself, so listeners need not tell the two apart.
 */
#include "terminal/app/GroupButtonStrip.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>

// Three buttons in 300 pixels need 240, so they sit at 60, 140 and 220. A fourth would need 320:
// then the row starts from the left at 0, 80 and 160, the fourth gets -1 and the menu button goes
// to 240.
GroupStripLayout LayoutGroupStrip(int width, int buttons) {
    GroupStripLayout out;
    if (buttons <= 0) return out;
    // The last button's cell ends at the strip's right edge, its gap after the button.
    if (buttons <= kMaxShownGroupButtons && buttons * kGroupButtonPitch <= width) {
        for (int i = 0; i < buttons; ++i) out.buttonX.push_back(width - kGroupButtonPitch * (buttons - i));
        return out;
    }
    // Room for the menu button comes off first: 340 pixels give (340 - 20) / 80 = 4 buttons, and
    // the menu button fills the last 20 pixels exactly.
    const int shown = std::min(kMaxShownGroupButtons, std::max(0, (width - kGroupMoreWidth) / kGroupButtonPitch));
    for (int i = 0; i < buttons; ++i) out.buttonX.push_back(i < shown ? kGroupButtonPitch * i : -1);
    // Under 20 pixels not even the menu button fits, so both it and all the buttons stay at -1.
    if (width >= kGroupMoreWidth) out.moreX = kGroupButtonPitch * shown;
    return out;
}

GroupToolButton::GroupToolButton(wxWindow* parent, const wxString& label, const wxSize& size, const wxString& name,
                                 bool shown) {
    // The window does not exist yet at this point; hiding it before Create makes it come up
    // hidden, without a flash at the default position.
    if (!shown) Hide();
    Create(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, name);
    SetLabel(label);
    // The buffered paint DC in OnPaint requires this style: the handler paints the whole surface,
    // and the toolkit must not erase it beforehand.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Comes after SetLabel because a default component of the size is filled from DoGetBestSize,
    // which measures the label.
    SetInitialSize(size);
    Bind(wxEVT_PAINT, &GroupToolButton::OnPaint, this);
    // The second press of a quick pair arrives as a double click instead of a button-down; without
    // it every other fast click would be lost.
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK})
        Bind(type, &GroupToolButton::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &GroupToolButton::OnCaptureLost, this);
}

// The width ignores the label, so long labels are cut when painted and do not widen the cell. Only
// the height follows the font: 16 pixels of text give 30.
wxSize GroupToolButton::DoGetBestSize() const {
    const wxSize text = GetTextExtent(GetLabel());
    return wxSize(kGroupButtonWidth, text.y + 14);
}

void GroupToolButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect r(GetClientSize());
    const wxColour face = GetBackgroundColour();
    // A raised face: light top and left edges, a dark frame; pressed, the edges swap.
    const wxColour dark(128, 128, 128), light(255, 255, 255);
    dc.SetBrush(wxBrush(face));
    dc.SetPen(wxPen(dark));
    dc.DrawRectangle(r);
    dc.SetPen(wxPen(m_pressed ? dark : light));
    dc.DrawLine(r.x + 1, r.y + 1, r.GetRight(), r.y + 1);
    dc.DrawLine(r.x + 1, r.y + 1, r.x + 1, r.GetBottom());
    // The label centred; a label wider than the button keeps its middle and loses its ends.
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const wxRect inner = r.Deflate(3, 2);
    wxDCClipper clip(dc, inner);
    const wxSize text = dc.GetTextExtent(GetLabel());
    const int shift = m_pressed ? 1 : 0;
    // For a 72-pixel button the inner area starts at 3 and is 66 wide; a 90-pixel label then
    // starts at 3 + (66 - 90) / 2 = -9 and the clipper cuts 12 pixels from each end. A pressed
    // label moves one pixel right and down.
    dc.DrawText(GetLabel(), inner.x + (inner.width - text.x) / 2 + shift, inner.y + (inner.height - text.y) / 2 + shift);
}

void GroupToolButton::OnMouse(wxMouseEvent& event) {
    if (event.GetEventType() != wxEVT_LEFT_UP) {
        m_pressed = true;
        // With the capture held, the release reaches this button even when the pointer has left
        // it, so it cannot stay drawn as pressed.
        if (!HasCapture()) CaptureMouse();
        Refresh();
        return;
    }
    // Decided before the state is reset. A release outside the button, or one whose press was
    // cancelled by a lost capture, is no click.
    const bool click = m_pressed && wxRect(GetClientSize()).Contains(event.GetPosition());
    m_pressed = false;
    if (HasCapture()) ReleaseMouse();
    Refresh();
    if (!click) return;
    wxCommandEvent press(wxEVT_BUTTON, GetId());
    press.SetEventObject(this);
    // Capture and pressed state are already settled, and no member is touched after this call, so
    // the handler may open a menu or a dialog.
    ProcessWindowEvent(press);
}

// The toolkit requires a window that captures the mouse to handle this event. Clearing the state
// also keeps a later release from counting as a click.
void GroupToolButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_pressed = false;
    Refresh();
}

GroupButtonStrip::GroupButtonStrip(wxWindow* toolbar)
    : wxControl(toolbar, wxID_ANY, wxDefaultPosition, wxSize(kGroupMoreWidth, -1), wxBORDER_NONE, wxDefaultValidator,
                "groupbuttons") {
    Bind(wxEVT_SIZE, &GroupButtonStrip::OnSize, this);
}

GroupToolButton* GroupButtonStrip::AddButton(const wxString& label, const wxSize& size, const wxString& name) {
    return AddButtons({label}, size, name).front();
}

// Only the height of the given size is used; the width is fixed. The results are in label order,
// and the strip keeps the pointers too, until Clear.
std::vector<GroupToolButton*> GroupButtonStrip::AddButtons(const std::vector<wxString>& labels, const wxSize& size,
                                                           const wxString& name) {
    std::vector<GroupToolButton*> added;
    if (labels.empty()) return added;
    // Made with the first buttons and kept through Clear, which merely leaves it hidden.
    if (!m_more) {
        m_more = new GroupToolButton(this, wxString::FromUTF8("\xC2\xBB"), wxSize(kGroupMoreWidth, size.y), "more");
        m_more->Bind(wxEVT_BUTTON, &GroupButtonStrip::OnMore, this);
    }
    // Made hidden: Arrange shows the ones that fit, once for all of them.
    added.reserve(labels.size());
    m_buttons.reserve(m_buttons.size() + labels.size());
    for (const wxString& label : labels) {
        // Past what the strip can show the buttons only serve the menu: they go into hidden
        // holders of a few each, as every window the toolkit adds or moves walks its parent's
        // list of children.
        wxWindow* parent = this;
        // Buttons 1 to 64 are children of the strip, 65 to 128 go into the first holder, and the
        // 129th opens the second.
        if (m_buttons.size() >= static_cast<size_t>(kMaxShownGroupButtons)) {
            if (m_holders.empty() || m_holders.back()->GetChildren().GetCount() >= kHolderButtons) {
                auto* holder = new wxWindow;
                holder->Hide();
                holder->Create(this, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxBORDER_NONE, "groupholder");
                m_holders.push_back(holder);
            }
            parent = m_holders.back();
        }
        auto* b = new GroupToolButton(parent, label, wxSize(kGroupButtonWidth, size.y), name, false);
        m_buttons.push_back(b);
        added.push_back(b);
    }
    // The strip is as tall as its buttons.
    const int height = std::max(GetSize().y, added.front()->GetBestSize().y);
    // Buttons added earlier follow a new height as well. Since the height starts from the strip's
    // present one, it can grow here but not shrink.
    for (GroupToolButton* w : m_buttons)
        if (w->GetSize().y != height) w->SetSize(w->GetSize().x, height);
    m_more->SetSize(kGroupMoreWidth, height);
    SetMinSize(wxSize(GetMinSize().x, height));
    if (GetSize().y != height) SetSize(GetSize().x, height);
    // Needed even after the resize above, as no size event comes when the height stayed the same.
    Arrange();
    return added;
}

void GroupButtonStrip::Clear() {
    // Buttons go before holders: destroying a holder destroys its children, which would leave
    // dangling pointers in the button list.
    for (GroupToolButton* b : m_buttons) b->Destroy();
    m_buttons.clear();
    for (wxWindow* h : m_holders) h->Destroy();
    m_holders.clear();
    Arrange();
}

void GroupButtonStrip::Arrange() {
    const wxSize size = GetClientSize();
    const GroupStripLayout layout = LayoutGroupStrip(size.x, static_cast<int>(m_buttons.size()));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        GroupToolButton* b = m_buttons[i];
        const bool shown = layout.buttonX[i] >= 0;
        // A button in the menu is left as it is: only the shown ones cost the toolkit anything.
        if (shown) b->SetSize(layout.buttonX[i], (size.y - b->GetSize().y) / 2, kGroupButtonWidth, b->GetSize().y);
        // Buttons inside the hidden holders have an index of 64 or more, for which the layout
        // gives -1, so they are not shown here.
        if (b->IsShown() != shown) b->Show(shown);
    }
    if (m_more) {
        if (layout.moreX >= 0) m_more->Move(layout.moreX, (size.y - m_more->GetSize().y) / 2);
        m_more->Show(layout.moreX >= 0);
    }
    Refresh();
}

// IsShown reports the button's own flag, not its parents', so hiding the whole strip does not make
// its buttons count as being in the menu.
std::vector<GroupToolButton*> GroupButtonStrip::HiddenButtons() const {
    std::vector<GroupToolButton*> hidden;
    for (GroupToolButton* b : m_buttons)
        if (!b->IsShown()) hidden.push_back(b);
    return hidden;
}

void GroupButtonStrip::OnSize(wxSizeEvent& event) {
    event.Skip();
    Arrange();
}

void GroupButtonStrip::OnMore(wxCommandEvent&) {
    const std::vector<GroupToolButton*> hidden = HiddenButtons();
    if (hidden.empty()) return;
    wxMenu menu;
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    for (size_t i = 0; i < hidden.size(); ++i) {
        // The item id carries the index into the hidden list, which is turned back into an index
        // after the menu closes.
        wxMenuItem* item = menu.AppendCheckItem(wxID_HIGHEST + 1 + static_cast<int>(i), hidden[i]->GetLabel());
        // The shown group's button wears another colour than the others.
        item->Check(hidden[i]->GetBackgroundColour() != face);
    }
    const int chosen = GetPopupMenuSelectionFromUser(menu, m_more->GetPosition() + wxPoint(0, m_more->GetSize().y));
    const int index = chosen - wxID_HIGHEST - 1;
    // A menu dismissed without a choice returns wxID_NONE, which gives a negative index.
    if (index < 0 || index >= static_cast<int>(hidden.size())) return;
    wxCommandEvent press(wxEVT_BUTTON, hidden[index]->GetId());
    press.SetEventObject(hidden[index]);
    // Sent from the hidden button itself, so handlers bound to it or to its parents run as for a
    // real click.
    hidden[index]->ProcessWindowEvent(press);
}
