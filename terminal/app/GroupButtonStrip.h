// The instrument-group buttons at the right end of the order toolbar: one control on the
// toolbar holding the buttons in order, each 72 pixels wide and 80 apart, right-aligned when
// they all fit; when they do not, the first ones that fit stay and a "»" button at their right
// lists the rest in a menu. The strip shows at most 64 buttons (5120 pixels); groups past them
// are always in the menu. The buttons are drawn here (a GTK button would not shrink to 72
// pixels under a five-character label).
#pragma once
#include <vector>

#include <wx/control.h>

// Where the buttons of a strip of the given width go: x of each button in order, -1 for one in
// the menu; x of the menu button, -1 when every button shows.
struct GroupStripLayout {
    std::vector<int> buttonX;
    int moreX = -1;
};
constexpr int kGroupButtonWidth = 72;
constexpr int kGroupButtonPitch = 80;
constexpr int kGroupMoreWidth = 20;
constexpr int kMaxShownGroupButtons = 64;
GroupStripLayout LayoutGroupStrip(int width, int buttons);

// One group button: its label centred and clipped to the button, its background colour the one
// set on it; a click sends a button event with its id.
class GroupToolButton : public wxWindow {
public:
    GroupToolButton(wxWindow* parent, const wxString& label, const wxSize& size, const wxString& name,
                    bool shown = true);
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    bool m_pressed = false;
};

class GroupButtonStrip : public wxControl {
public:
    explicit GroupButtonStrip(wxWindow* toolbar);
    bool AcceptsFocus() const override { return false; }
    GroupToolButton* AddButton(const wxString& label, const wxSize& size, const wxString& name);
    // Many buttons at once, laid out once: time in proportion to their number.
    std::vector<GroupToolButton*> AddButtons(const std::vector<wxString>& labels, const wxSize& size,
                                             const wxString& name);
    // Destroys every group button.
    void Clear();
    const std::vector<GroupToolButton*>& Buttons() const { return m_buttons; }
    // Lays the buttons out for the strip's current width.
    void Arrange();
    // The buttons that are in the menu now.
    std::vector<GroupToolButton*> HiddenButtons() const;

private:
    void OnSize(wxSizeEvent& event);
    void OnMore(wxCommandEvent& event);
    std::vector<GroupToolButton*> m_buttons;
    // Hidden parents of the buttons past the ones the strip can show, kHolderButtons each.
    static constexpr size_t kHolderButtons = 64;
    std::vector<wxWindow*> m_holders;
    GroupToolButton* m_more = nullptr;
};
