// Small shared controls: the transparent label ybStaticText (optionally working a check box),
// the two-state label ToggleStaticText, the program-drawn radio button ybRadioButton and the
// synchronous context menu ShowPopupMenu.
#pragma once
#include <functional>

#include <wx/arrstr.h>
#include <wx/checkbox.h>
#include <wx/control.h>
// First: the generic header keeps the port's wxStaticText out of a unit that has not seen it yet.
#include <wx/stattext.h>
#include <wx/generic/stattextg.h>
#include <wx/menu.h>

// GTK draws wxStaticText as a windowless label that takes no paint or mouse handlers, so
// these labels are the generic static text, painted by the program.
class ybStaticText : public wxGenericStaticText {
public:
    ybStaticText() = default;
    ybStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0,
                 const wxString& name = "TransparentStaticTextControl");

    void SetCheckBox(wxCheckBox* box) { m_checkBox = box; }
    wxCheckBox* GetCheckBox() const { return m_checkBox; }
    bool IsRightAligned() const { return m_rightAligned; }

    // The picture the parent paints at its (0, 0): a label over it shows the picture's pixels
    // under itself, so that it looks transparent (the parent keeps the bitmap alive).
    static void SetParentBackground(wxWindow* parent, const wxBitmap* picture);

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnLeftUp(wxMouseEvent& event);

    wxCheckBox* m_checkBox = nullptr;
    bool m_rightAligned = false;

    wxDECLARE_DYNAMIC_CLASS(ybStaticText);
    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_EVENT(wxEVT_TOGGLE_STATIC_TEXT, wxCommandEvent);

class ToggleStaticText : public wxGenericStaticText {
public:
    ToggleStaticText() = default;
    ToggleStaticText(wxWindow* parent, wxWindowID id, const wxString& onText, const wxString& offText,
                     const wxString& name = "staticText");

    void SetToggle(bool on);
    bool GetToggle() const { return m_state; }
    // New texts for both states; the state stays and its new text shows.
    void SetTexts(const wxString& onText, const wxString& offText);

private:
    void OnLeftUp(wxMouseEvent& event);

    bool m_state = true;
    wxString m_onText;
    wxString m_offText;

    wxDECLARE_DYNAMIC_CLASS(ToggleStaticText);
    wxDECLARE_EVENT_TABLE();
};

class ybRadioButton : public wxControl {
public:
    ybRadioButton() = default;
    bool IsSelected() const { return m_selected; }

    // What a click does: select this one, unselect every other of the same parent.
    void Select();
    // Label and initial selection, for the owner that creates one.
    void SetButtonLabel(const wxString& label) { m_label = label; }
    void SetSelectedFlag(bool on) { m_selected = on; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnLeftUp(wxMouseEvent& event);

    bool m_selected = false;
    wxString m_label;

    wxDECLARE_DYNAMIC_CLASS(ybRadioButton);
    wxDECLARE_EVENT_TABLE();
};

// The lines of a label drawn with word wrap into a width: breaks at blanks and between Chinese
// characters, explicit line breaks kept; a word wider than the width stays whole.
wxArrayString WrapLabelLines(const wxString& text, int width, const std::function<int(const wxString&)>& measure);

// Shows the menu at the screen position (x = y = -1: the pointer) and answers the chosen
// command id, 0 when dismissed; the menu's command events are not sent.
int ShowPopupMenu(wxWindow* window, wxMenu* menu, int x, int y);
