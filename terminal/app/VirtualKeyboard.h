// The soft keyboard of the login dialog's password field: 68 shuffled character keys (digits,
// letters and symbols each shuffled within their own block) and Backspace, Esc, Space, Caps.
#pragma once
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

// The 68 characters in key order: shuffled digits, letters, symbols (rand() of the caller).
std::string ShuffledKeyCharacters();
// Position of character key k (0-based).
wxPoint CharacterKeyPosition(int k);

class VirtualKeyButton : public wxButton {
public:
    VirtualKeyButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                     int toggleKind);
    bool IsLockedOn() const { return m_lockedOn; }
    void SetNormalColours();

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    int m_toggleKind;
    bool m_lockedOn = false;
};

class VirtualKeyboard : public wxDialog {
public:
    VirtualKeyboard(wxWindow* loginDlg, wxTextCtrl* target);
    ~VirtualKeyboard() override;

    bool IsCapsOn() const { return m_caps; }
    const std::vector<VirtualKeyButton*>& GetKeys() const { return m_keys; }
    // The command of a key id (100..171), as a click gives it.
    void PressKey(int id);

private:
    void OnCommand(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);

    wxTextCtrl* m_target;
    wxWindow* m_loginDlg;
    int m_grabX = 0;
    int m_grabY = 0;
    bool m_caps = false;
    wxBitmap m_background;
    std::vector<VirtualKeyButton*> m_keys;
};
