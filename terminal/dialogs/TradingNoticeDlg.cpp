/*
 * Keeps notices in arrival order and shows one of them in a text box, with buttons that step
 * through the list. AddNotice appends and jumps to the newest, and the paging handlers move
 * m_index; each then calls ShowCurrent, which sets the text and the buttons from it. The close box
 * empties the list and hides the window, which can then be filled again.
 */
#include "terminal/dialogs/TradingNoticeDlg.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/FontFaces.h"

TradingNoticeDlg::TradingNoticeDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LangText("TRADING_NOTICE_TITLE"), wxDefaultPosition, wxSize(700, 400),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
    LogDialogCreation("TradingNoticeDlg.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    SetBackgroundColour(wxColour(255, 255, 240));
    m_text = new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxPoint(10, 10), wxSize(680, 320),
                            wxTE_MULTILINE | wxTE_RICH2 | wxTE_WORDWRAP);
    m_text->SetFont(wxFont(14, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                           MapFontFace("Fixedsys")));
    m_prev = new wxButton(this, ID_PREV, LangText("ID_INFODLG_PREV"), wxDefaultPosition, wxSize(70, 24));
    m_next = new wxButton(this, ID_NEXT, LangText("ID_INFODLG_NEXT"), wxDefaultPosition, wxSize(70, 24));
    // With wxID_OK and no handler bound here, wxWidgets just hides a modeless dialog and the
    // notices stay; OnClose is what clears them.
    m_close = new wxButton(this, wxID_OK, LangText("BTN_CLOSE_TEXT"), wxDefaultPosition, wxSize(70, 24));
    m_close->SetFocus();
    PlaceControls();
    Bind(wxEVT_BUTTON, &TradingNoticeDlg::OnPrev, this, ID_PREV);
    Bind(wxEVT_BUTTON, &TradingNoticeDlg::OnNext, this, ID_NEXT);
    Bind(wxEVT_CLOSE_WINDOW, &TradingNoticeDlg::OnClose, this);
    Bind(wxEVT_SIZE, &TradingNoticeDlg::OnSize, this);
}

void TradingNoticeDlg::AddNotice(const wxString& text) {
    m_notices.push_back(text);
    m_index = static_cast<int>(m_notices.size()) - 1;
    ShowCurrent();
}

// An empty list has index 0 and count 0: the text is empty and both buttons are off, since 0 is
// not below -1.
void TradingNoticeDlg::ShowCurrent() {
    const int count = static_cast<int>(m_notices.size());
    m_text->SetValue(m_index >= 0 && m_index < count ? m_notices[m_index] : wxString());
    m_prev->Enable(m_index > 0);
    m_next->Enable(m_index < count - 1);
}

void TradingNoticeDlg::OnPrev(wxCommandEvent&) {
    if (m_index <= 0) return;
    --m_index;
    ShowCurrent();
}

void TradingNoticeDlg::OnNext(wxCommandEvent&) {
    // The cast comes before the subtraction: unsigned, an empty list's size less 1 would wrap to a
    // huge number.
    if (m_index >= static_cast<int>(m_notices.size()) - 1) return;
    ++m_index;
    ShowCurrent();
}

void TradingNoticeDlg::OnClose(wxCloseEvent&) {
    m_notices.clear();
    m_index = 0;
    Hide();
}

void TradingNoticeDlg::OnSize(wxSizeEvent& event) {
    PlaceControls();
    event.Skip();
}

void TradingNoticeDlg::PlaceControls() {
    if (!m_text || !m_prev || !m_next || !m_close) return;
    const wxSize s = GetSize();
    // At a height of 400 the text ends at 330 and the buttons start at 340.
    m_text->SetSize(10, 10, s.x - 20, s.y - 80);
    m_prev->SetSize(10, s.y - 60, 70, 24);
    m_next->SetSize(90, s.y - 60, 70, 24);
    m_close->SetSize(170, s.y - 60, 70, 24);
}
