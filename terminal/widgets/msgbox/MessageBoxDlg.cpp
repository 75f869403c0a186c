/*
 * Builds a message box from wxMessageBox style bits and turns the button pressed back into such a
 * bit. The constructor picks icon, default button and escape id from the style and lets sizers
 * find the size. Button, Escape and close box all end in a window id that AnswerOf maps to wxYES,
 * wxNO, wxOK or wxCANCEL, so ShowModal and GetAnswer speak style bits, not ids.
 */
#include "terminal/widgets/msgbox/MessageBoxDlg.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/NoticeMarks.h"
#include "terminal/widgets/msgbox/YbMessageBox.h"

namespace {

// A button label from the language table, the Chinese word itself without one.
wxString ButtonLabel(const char* key, const char* utf8) {
    CfgMgr* cfg = CfgMgr::GetInstance();
    // YbText returns the key itself when there is no configuration, and that must not become a
    // label.
    if (cfg && cfg->IsLoaded() && cfg->GetLanguageTable() && cfg->GetLanguageTable()->Has(key)) return YbText(key);
    return wxString::FromUTF8(utf8);
}

// The box's icon, painted.
class BoxIcon : public wxWindow {
public:
    BoxIcon(wxWindow* parent, CMessageBoxDlg::Icon icon)
        : wxWindow(parent, CMessageBoxDlg::ID_ICON, wxDefaultPosition, wxSize(32, 32)), m_icon(icon) {
        // wxAutoBufferedPaintDC requires this style; OnPaint then has to fill the background
        // itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &BoxIcon::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC paint(this);
        paint.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        paint.Clear();
        wxGCDC dc(paint);
        PaintNoticeMark(dc, m_icon);
    }

    CMessageBoxDlg::Icon m_icon;
};

} // namespace

CMessageBoxDlg::Icon CMessageBoxDlg::IconOfStyle(long style) {
    // First match wins, so wxICON_NONE beats the other icon bits. An icon asked for beats the
    // button default: wxYES_NO with wxICON_WARNING gives Warning.
    if (style & wxICON_NONE) return Icon::None;
    if (style & wxICON_ERROR) return Icon::Error;
    if (style & wxICON_QUESTION) return Icon::Question;
    if (style & wxICON_WARNING) return Icon::Warning;
    if (style & wxICON_INFORMATION) return Icon::Information;
    return (style & wxYES_NO) ? Icon::Question : Icon::Information;
}

wxWindow* CMessageBoxDlg::DefaultParent() {
    // New top-level windows are appended to this list, so going backwards meets the innermost
    // modal dialog first.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it) {
        wxDialog* dialog = dynamic_cast<wxDialog*>(*it);
        if (dialog && dialog->IsModal() && dialog->IsShown()) return dialog;
    }
    wxWindow* active = wxGetActiveWindow();
    return active && active->IsShown() ? wxGetTopLevelParent(active) : nullptr;
}

CMessageBoxDlg::CMessageBoxDlg(wxWindow* parent, const wxString& text, const wxString& caption, long style)
    : wxDialog(parent ? wxGetTopLevelParent(parent) : DefaultParent(), wxID_ANY, caption, wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_icon(IconOfStyle(style)) {
    SetBackgroundColour(*wxWHITE);
    wxBoxSizer* body = new wxBoxSizer(wxHORIZONTAL);
    if (m_icon != Icon::None) body->Add(new BoxIcon(this, m_icon), 0, wxALL, 16);
    wxStaticText* label = new wxStaticText(this, ID_TEXT, text);
    // Wraps before the sizers measure the label, so long text grows downwards instead of widening
    // the box.
    label->Wrap(420);
    body->Add(label, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 16);
    if (m_icon == Icon::None) body->PrependSpacer(16);

    struct ButtonDef {
        long flag;
        int id;
        const char* key;
        const char* word;
    };
    const ButtonDef buttonDefs[] = {{wxYES, wxID_YES, "ID_BUTTON_YES", "\xE6\x98\xAF"},
                          {wxNO, wxID_NO, "ID_BUTTON_NO", "\xE5\x90\xA6"},
                          {wxOK, wxID_OK, "ID_BUTTON_OK", "\xE7\xA1\xAE\xE5\xAE\x9A"},
                          {wxCANCEL, wxID_CANCEL, "ID_BUTTON_CANCEL", "\xE5\x8F\x96\xE6\xB6\x88"}};
    // Has to precede the two ids below, which are derived from the completed style.
    if (!(style & (wxYES_NO | wxOK | wxCANCEL))) style |= wxOK;
    const int defaultId = (style & wxYES_NO) ? ((style & wxNO_DEFAULT) ? wxID_NO : wxID_YES) : wxID_OK;
    // With wxYES_NO alone, closing answers No; with wxOK alone it answers OK, not cancel.
    m_escapeId = (style & wxCANCEL) ? wxID_CANCEL : (style & wxYES_NO) ? wxID_NO : wxID_OK;
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (const ButtonDef& s : buttonDefs) {
        if (!(style & s.flag)) continue;
        wxButton* b = new wxButton(this, s.id, ButtonLabel(s.key, s.word));
        b->SetMinSize(wxSize(80, -1));
        buttons->Add(b, 0, wxLEFT, 8);
        if (s.id == defaultId) {
            b->SetDefault();
            b->SetFocus();
        }
    }
    wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
    all->Add(body, 1, wxEXPAND);
    all->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(all);
    // SetSizerAndFit has set its own minimum, so the 260 pixel width is put in afterwards and Fit
    // run again.
    SetMinSize(wxSize(260, -1));
    Fit();
    SetEscapeId(m_escapeId);
    Bind(wxEVT_BUTTON, &CMessageBoxDlg::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMessageBoxDlg::OnClose, this);
    if (GetParent()) CentreOnParent();
    else CentreOnScreen();
}

int CMessageBoxDlg::AnswerOf(int id) {
    return id == wxID_YES ? wxYES : id == wxID_NO ? wxNO : id == wxID_OK ? wxOK : wxCANCEL;
}

int CMessageBoxDlg::ShowModal() {
    // Armed first, because the modal loop below does not return until the box closes.
    ArmModalBoxHook(this);
    // Also a loop ended from outside, or a box refused before it showed, answers as its id says.
    m_answer = AnswerOf(wxDialog::ShowModal());
    return m_answer;
}

void CMessageBoxDlg::Answer(int id) {
    m_answer = AnswerOf(id);
    // EndModal is only valid in a modal loop; a box shown with Show() is hidden and keeps its
    // answer for GetAnswer().
    if (IsModal()) EndModal(id);
    else Hide();
}

void CMessageBoxDlg::OnButton(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id == wxID_YES || id == wxID_NO || id == wxID_OK || id == wxID_CANCEL) Answer(id);
    else event.Skip();
}

// The close box counts as the escape button; without Skip() wx does not run its own close
// handling.
void CMessageBoxDlg::OnClose(wxCloseEvent&) { Answer(m_escapeId); }

int ShowMessageBoxDlg(const wxString& text, const wxString& caption, long style, wxWindow* parent) {
    CMessageBoxDlg box(parent, text, caption, style);
    return box.ShowModal();
}
