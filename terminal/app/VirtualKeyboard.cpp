/*
 * Shows an on-screen keyboard with shuffled keys that types into the text control it was given.
 * The constructor lays out the shuffled characters as buttons whose ids run from 100, followed by
 * four special keys. A click arrives as a button command and goes by its id through PressKey,
 * which edits the target or changes the letter case. The buttons handle only their own colours,
 * and dragging the background moves the window.
 */
#include "terminal/app/VirtualKeyboard.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <wx/dcclient.h>
#include <wx/intl.h>

#include "platform/desktop/ModelessBesideModal.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"

namespace {

const char kSymbols[] = {0x60, 0x7E, 0x21, 0x40, 0x23, 0x24, 0x25, 0x5E, 0x2A, 0x28, 0x29, 0x26, 0x3C, 0x3E, 0x3F, 0x2D,
                         0x3D, 0x2F, 0x2B, 0x5F, 0x5C, 0x7C, 0x2C, 0x2E, 0x5B, 0x5D, 0x3B, 0x3A, 0x7B, 0x7D, 0x22, 0x27};

// Fisher-Yates shuffle in place: position k swaps with a random position from 0 to k. The inner
// loop adds 15 random bits at a time only when the string is longer than 32768, so these short
// sets use one rand() per step.
void Shuffle(std::string& s) {
    for (size_t k = 1; k < s.size(); ++k) {
        unsigned long r = static_cast<unsigned long>(std::rand() & 0x7FFF);
        unsigned long range = 0x8000;
        while (range < k + 1) {
            r = (r << 15) | static_cast<unsigned long>(std::rand() & 0x7FFF);
            range <<= 15;
        }
        std::swap(s[k], s[r % (k + 1)]);
    }
}

const wxColour kNormalBg(214, 214, 214), kHoverBg(255, 255, 0), kHoverFg(255, 0, 0), kPressedBg(0, 255, 255);

} // namespace

std::string ShuffledKeyCharacters() {
    // kSymbols has no terminating zero, so its size must be passed.
    std::string digits = "1234567890", letters, symbols(kSymbols, sizeof(kSymbols));
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    Shuffle(digits);
    Shuffle(letters);
    Shuffle(symbols);
    // Each group is shuffled within itself, so digits always come first, then letters, then
    // symbols. The 10 + 26 + 32 = 68 characters fill ids 100 to 167 exactly; a longer set would
    // run into the special keys at 168.
    return digits + letters + symbols;
}

// Matches the constructor's grid of 12 keys a row, 26 pixels apart: k = 13 gives (27, 27).
wxPoint CharacterKeyPosition(int k) { return wxPoint(1 + 26 * (k % 12), 1 + 26 * (k / 12)); }

VirtualKeyButton::VirtualKeyButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size, int toggleKind)
    : wxButton(parent, id, label, pos, size, wxBU_EXACTFIT, wxDefaultValidator, "button"), m_toggleKind(toggleKind) {
    Bind(wxEVT_LEFT_DOWN, &VirtualKeyButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &VirtualKeyButton::OnLeftUp, this);
    Bind(wxEVT_ENTER_WINDOW, &VirtualKeyButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &VirtualKeyButton::OnLeave, this);
    SetNormalColours();
}

void VirtualKeyButton::SetNormalColours() {
    SetBackgroundColour(kNormalBg);
    SetForegroundColour(*wxBLACK);
}

void VirtualKeyButton::OnLeftDown(wxMouseEvent& event) {
    // Only a key of kind 1 latches. While m_lockedOn is set, the release, enter and leave handlers
    // keep the pressed colour.
    if (m_toggleKind == 1) m_lockedOn = !m_lockedOn;
    SetBackgroundColour(kPressedBg);
    SetForegroundColour(*wxBLACK);
    // Skipping passes the event on to the native button, which needs it to produce the click.
    event.Skip();
}

void VirtualKeyButton::OnLeftUp(wxMouseEvent& event) {
    if (!(m_toggleKind == 1 && m_lockedOn)) SetNormalColours();
    event.Skip();
}

void VirtualKeyButton::OnEnter(wxMouseEvent& event) {
    if (!m_lockedOn) {
        SetBackgroundColour(kHoverBg);
        SetForegroundColour(kHoverFg);
    }
    event.Skip();
}

void VirtualKeyButton::OnLeave(wxMouseEvent& event) {
    if (!m_lockedOn) SetNormalColours();
    event.Skip();
}

VirtualKeyboard::VirtualKeyboard(wxWindow* loginDlg, wxTextCtrl* target)
    : wxDialog(loginDlg, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(335, 185), wxSTATIC_BORDER, "dialog"),
      m_target(target),
      m_loginDlg(loginDlg) {
    LogDialogCreation("VirtualKeyboard", __LINE__, this);
    // The login dialog runs modally beside it: its keys must still take the mouse.
    qm::KeepInputBesideModal(this);
    SetTitle(LangText("VIRTUAL_KEYBOARD"));
    // With this style the system does not clear the background, so OnPaint must cover the whole
    // client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const std::string chars = ShuffledKeyCharacters();
    int x = 1, y = 1;
    const int s = 25;
    for (size_t k = 0; k < chars.size(); ++k) {
        // The last x that fits is 309, so a row ends after the key at 287. The 68 keys make five
        // full rows and eight keys in a sixth, leaving x = 209 and y = 131 for the special keys.
        if (x > 334 - s) {
            x = 1;
            y += 26;
        }
        if (y > 184 - s) break;
        // A single ampersand in a label would mark a mnemonic, so it is doubled here and PressKey
        // reduces it to one again.
        wxString label = chars[k] == '&' ? wxString("&&") : wxString(chars[k]);
        m_keys.push_back(new VirtualKeyButton(this, 100 + static_cast<int>(k), label, wxPoint(x, y), wxSize(s, s), -1));
        x += 26;
    }
    VirtualKeyButton* back =
        new VirtualKeyButton(this, 168, LangText("VK_BACKSPACE_TEXT"), wxPoint(x, y), wxSize(2 * s + 1, s), -1);
    VirtualKeyButton* esc = new VirtualKeyButton(this, 169, LangText("VK_ESC_TEXT"),
                                                 wxPoint(x + 2 * s + 1 + 1, y), wxSize(2 * s + 1, s), -1);
    VirtualKeyButton* space =
        new VirtualKeyButton(this, 170, LangText("VK_SPACE_TEXT"), wxPoint(1, y + 26), wxSize(8 * s + 7, s), -1);
    VirtualKeyButton* caps = new VirtualKeyButton(this, 171, LangText("VK_CAPS_TEXT"),
                                                  wxPoint(8 * s + 7 + 2, y + 26), wxSize(4 * s + 3, s), 1);
    m_keys.push_back(back);
    m_keys.push_back(esc);
    m_keys.push_back(space);
    m_keys.push_back(caps);
    m_background = LoadResourceBitmap("IDR_XML_KEYBG");

    Bind(wxEVT_BUTTON, &VirtualKeyboard::OnCommand, this);
    Bind(wxEVT_PAINT, &VirtualKeyboard::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &VirtualKeyboard::OnEraseBackground, this);
    Bind(wxEVT_LEFT_DOWN, &VirtualKeyboard::OnMouseDown, this);
    Bind(wxEVT_MOTION, &VirtualKeyboard::OnMouseMove, this);
    Bind(wxEVT_LEFT_UP, &VirtualKeyboard::OnMouseUp, this);
}

VirtualKeyboard::~VirtualKeyboard() {
    // Destroying a child also removes it from the dialog's child list, so the base destructor does
    // not delete it again.
    for (VirtualKeyButton* key : m_keys) key->Destroy();
    m_keys.clear();
}

void VirtualKeyboard::OnCommand(wxCommandEvent& event) { PressKey(event.GetId()); }

void VirtualKeyboard::PressKey(int id) {
    if (id >= 100 && id <= 167) {
        if (!m_target) return;
        auto it = std::find_if(m_keys.begin(), m_keys.end(), [id](VirtualKeyButton* b) { return b->GetId() == id; });
        if (it == m_keys.end()) return;
        wxString text = wxStripMenuCodes((*it)->GetLabel(), wxStrip_Mnemonics);
        // Letter labels are upper case, so the case typed depends on m_caps alone; digits and
        // symbols are unaffected.
        text = m_caps ? text.Upper() : text.Lower();
        m_target->WriteText(text);
    } else if (id == 168) {
        if (!m_target) return;
        wxString text = m_target->GetValue();
        // Removes the last character wherever the caret stands, then rewrites the whole text,
        // which leaves the caret at the end.
        if (!text.empty()) text.RemoveLast();
        m_target->Clear();
        m_target->WriteText(text);
    } else if (id == 169) {
        // 112 is the login dialog's ID_CODE, so this key moves the focus to the verification code
        // field and types nothing.
        if (wxWindow* code = m_loginDlg ? m_loginDlg->FindWindow(112) : nullptr) code->SetFocus();
    } else if (id == 170) {
        if (m_target) m_target->WriteText(wxGetTranslation(" "));
    } else if (id == 171) {
        m_caps = !m_caps;
    }
}

void VirtualKeyboard::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (m_background.IsOk()) dc.DrawBitmap(m_background, 0, 0, false);
    else {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
}

void VirtualKeyboard::OnMouseDown(wxMouseEvent& event) {
    // Capture keeps motion events coming when the pointer leaves the window during a quick drag.
    CaptureMouse();
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const wxPoint pos = GetPosition();
    // The grab offset stays fixed for the drag. With the window at (100, 200) and the pointer at
    // (130, 215) it is (30, 15), so moving the pointer to (150, 220) puts the window at (120,
    // 205).
    m_grabX = screen.x - pos.x;
    m_grabY = screen.y - pos.y;
}

void VirtualKeyboard::OnMouseMove(wxMouseEvent& event) {
    if (!event.Dragging() || !event.LeftIsDown() || !HasCapture()) return;
    const wxPoint screen = ClientToScreen(event.GetPosition());
    Move(screen.x - m_grabX, screen.y - m_grabY);
}

void VirtualKeyboard::OnMouseUp(wxMouseEvent&) {
    // A release can arrive without a press on the background, and releasing a capture that is not
    // held is an error in wxWidgets.
    if (HasCapture()) ReleaseMouse();
}
