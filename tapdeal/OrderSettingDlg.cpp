/*
 * Lets the user choose how ladder clicks place orders, pick a quantity from a small grid and press
 * buttons painted in custom colours. The settings dialog works on its own public fields:
 * OnInitDialog copies them into the controls, and OnConfirm checks the controls and writes them
 * back. The pop-up copies the pressed button's label into m_pTargetEdit, which is forgotten when
 * the pop-up hides. The colour button paints from its stored state and turns a press and release
 * inside itself into a wxEVT_BUTTON.
 */
#include "tapdeal/OrderSettingDlg.h"

#include <cstdlib>

#include <wx/dcbuffer.h>
#include <wx/stattext.h>

#include "tapdeal/TapdealText.h"
#include "terminal/util/gui/FontFaces.h"

using namespace tapdeal;

namespace tapdeal {

wxFont DialogFont() { return MakeMappedFont(9, U("新宋体")); }

wxRect DialogRect(wxWindow* window, int x, int y, int w, int h) {
    const wxPoint p = window->ConvertDialogToPixels(wxPoint(x, y));
    const wxSize s = window->ConvertDialogToPixels(wxSize(w, h));
    return wxRect(p, s);
}

} // namespace tapdeal

// --- The settings dialog (template 174)

CDlgOrderSetting::CDlgOrderSetting(wxWindow* parent) : CTapdealOwnDialog(parent, 174, U("设置")) {
    // Set before the first DialogRect call, because dialog units are converted by the window's
    // current font.
    SetFont(DialogFont());
    struct Row {
        const char* label;
        int y;
    };
    const Row rows[] = {{"自动开平快捷键:", 10}, {"开仓快捷键:", 28}, {"平仓快捷键:", 46}, {"触发下单价格:", 64}, {"下单偏移:", 82}};
    for (const Row& r : rows) {
        // Two units lower and four units shorter than the choice beside it, the label shares its
        // middle: for y 10 it spans 12 to 22 and the choice's template row 10 to 24, both centred
        // on 17.
        const wxRect at = DialogRect(this, 10, r.y + 2, 70, 10);
        new wxStaticText(this, wxID_ANY, U(r.label), at.GetPosition(), at.GetSize());
    }
    auto choice = [&](int id, int y) {
        const wxRect at = DialogRect(this, 82, y, 70, 14);
        return new wxChoice(this, id, at.GetPosition(), wxSize(at.width, -1));
    };
    m_comboAuto = choice(1034, 10);
    m_comboOpen = choice(1035, 28);
    m_comboClose = choice(1036, 46);
    m_comboPrice = choice(1038, 64);
    const wxRect edit = DialogRect(this, 82, 82, 70, 14);
    m_editOffset = new wxTextCtrl(this, 1032, wxString(), edit.GetPosition(), wxSize(edit.width, -1));
    const wxRect check = DialogRect(this, 10, 100, 142, 12);
    m_checkOwn = new wxCheckBox(this, 1033, U("仅当前窗口有效:"), check.GetPosition(), check.GetSize(), wxALIGN_RIGHT);
    const wxRect ok = DialogRect(this, 30, 118, 50, 16), close = DialogRect(this, 100, 118, 50, 16);
    auto* okButton = new wxButton(this, wxID_OK, U("确定"), ok.GetPosition(), ok.GetSize());
    auto* closeButton = new wxButton(this, wxID_CANCEL, U("关闭"), close.GetPosition(), close.GetSize());
    okButton->SetDefault();
    // The handler doesn't skip the event, so wxDialog's own handling of wxID_OK, which would end
    // the dialog, doesn't run and OnConfirm can keep it open.
    okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConfirm(); });
    closeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); });
    SetClientSize(DialogRect(this, 0, 0, 164, 142).GetSize());
}

void CDlgOrderSetting::OnInitDialog() {
    for (wxChoice* c : {m_comboAuto, m_comboOpen, m_comboClose}) {
        c->Clear();
        // An entry's index is the stored key value, so blank must stay 0, Shift 1, Ctrl 2 and Alt
        // 3.
        c->Append(wxString());
        c->Append("Shift");
        c->Append("Ctrl");
        c->Append("Alt");
    }
    // A value outside the list falls back to blank, so 7 selects entry 0; an unknown price type
    // falls back to 1, the limit price.
    m_comboAuto->SetSelection(m_result.autoKey >= 0 && m_result.autoKey <= 3 ? m_result.autoKey : 0);
    m_comboOpen->SetSelection(m_result.openKey >= 0 && m_result.openKey <= 3 ? m_result.openKey : 0);
    m_comboClose->SetSelection(m_result.closeKey >= 0 && m_result.closeKey <= 3 ? m_result.closeKey : 0);
    m_comboPrice->Clear();
    m_comboPrice->Append(U("市价"));
    m_comboPrice->Append(U("限价"));
    m_comboPrice->Append(U("买卖价"));
    m_comboPrice->SetSelection(m_result.priceType >= 0 && m_result.priceType <= 2 ? m_result.priceType : 1);
    // ChangeValue sends no text event, unlike SetValue. The number shown is m_nOffset, not
    // m_result.offset; OnConfirm sets both.
    m_editOffset->ChangeValue(wxString::Format("%d", m_nOffset));
    m_checkOwn->SetValue(m_bOwnSettings != 0);
}

// m_result is written only after the offset and the keys have both passed, so a refused confirm
// leaves it as it was.
bool CDlgOrderSetting::OnConfirm() {
    // The offset: an integer from -10000 to 10000.
    long offset = 0;
    const wxString text = m_editOffset->GetValue().Strip(wxString::both);
    // ToLong needs the whole text to be a number, so an empty field or 5x is refused, as is 10001;
    // -10000 and 10000 pass.
    if (!text.ToLong(&offset) || offset < -10000 || offset > 10000) {
        TapdealMessageBox(this, U("请输入一个介于 -10000 和 10000 之间的整数。"), U("设置"), wxOK | wxICON_WARNING);
        m_editOffset->SetFocus();
        return false;
    }
    m_nOffset = static_cast<int32_t>(offset);
    m_bOwnSettings = m_checkOwn->GetValue() ? 1 : 0;
    const int a = m_comboAuto->GetSelection(), o = m_comboOpen->GetSelection(), c = m_comboClose->GetSelection();
    // Blank counts as a choice too, so at most one of the three may have no key: 0, 2, 1 passes,
    // while 0, 0, 1 is refused.
    if (a == o || a == c || o == c) {
        TapdealMessageBox(this, U("自动/开仓/平仓快捷键设置有重复，解决后再提交。"), U("设置"), wxOK | wxICON_WARNING);
        return false;
    }
    if (m_comboPrice->GetSelection() == 0)
        TapdealMessageBox(this, U("不是所有交易所都支持市价单，请确认您要交易的合约是否支持市价单。"), U("设置"),
                          wxOK | wxICON_WARNING);
    m_result.autoKey = a;
    m_result.openKey = o;
    m_result.closeKey = c;
    m_result.priceType = m_comboPrice->GetSelection();
    m_result.offset = m_nOffset;
    // EndModal is only valid while the dialog runs modally; a modeless one is hidden instead.
    if (IsModal()) EndModal(wxID_OK);
    else Hide();
    return true;
}

void CDlgOrderSetting::OnClose() {
    if (IsModal()) EndModal(wxID_CANCEL);
    else Hide();
}

// --- The quantity pop-up (template 132)

CQtyListDialog::CQtyListDialog(wxWindow* parent)
    : CTapdealOwnDialog(parent, 132, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE) {
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        OnShowWindow(e.IsShown());
        e.Skip();
    });
}

// Creates the buttons, so call it once. The grid fills by rows: index 5 gives column 2, row 1, at
// pixel 72, 32.
void CQtyListDialog::OnInitDialog() {
    for (int i = 0; i < 9; ++i) {
        m_buttons[i] = new wxButton(this, 1022, wxString::Format("%u", static_cast<unsigned>(m_quantities[i])),
                                    wxPoint(36 * (i % 3), 32 * (i / 3)), wxSize(36, 32), wxBU_EXACTFIT);
        m_buttons[i]->SetFont(GetFont());
        // All nine share the id 1022, so the handler tells them apart by the captured pointer.
        wxButton* b = m_buttons[i];
        b->Bind(wxEVT_BUTTON, [this, b](wxCommandEvent&) { OnQtyButton(b); });
    }
    SetSize(110, 98);
}

void CQtyListDialog::SetQuantities(const int32_t quantities[9]) {
    for (int i = 0; i < 9; ++i) {
        m_quantities[i] = quantities[i];
        // Before OnInitDialog there are no buttons yet; the stored values then become their first
        // labels.
        if (m_buttons[i]) m_buttons[i]->SetLabel(wxString::Format("%d", quantities[i]));
    }
}

void CQtyListDialog::OnQtyButton(wxButton* button) {
    if (!button) return;
    if (m_pTargetEdit) {
        // The whole text replaced; the edit's change notification runs.
        m_pTargetEdit->SetValue(button->GetLabel());
        m_pTargetEdit->SetInsertionPointEnd();
    }
    // Hiding raises wxEVT_SHOW, whose handler clears m_pTargetEdit, so the edit has to be written
    // first and the target set again for the next showing.
    Hide();
}

void CQtyListDialog::OnShowWindow(bool shown) {
    if (!shown) m_pTargetEdit = nullptr;
}

// --- The colour button

CColorButton::CColorButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS) {
    SetLabel(label);
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CColorButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CColorButton::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CColorButton::OnMouse, this);
    // A second press soon after the first is a press too.
    Bind(wxEVT_LEFT_DCLICK, &CColorButton::OnMouse, this);
    Bind(wxEVT_MOTION, &CColorButton::OnMouse, this);
    // The capture is already gone here, so the press is dropped without ReleaseMouse and without a
    // click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_bPressed = 0;
        Refresh();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
}

wxSize CColorButton::DoGetBestSize() const {
    const wxSize t = GetTextExtent(GetLabel());
    return wxSize(t.x + 16, t.y + 10);
}

void CColorButton::SetColors(uint32_t text, uint32_t back) {
    m_textColor = text;
    m_backColor = back;
    Refresh();
}

// wxDC leaves the end point out of a line, which the frame methods below count on.
void CColorButton::DrawLine(wxDC& dc, int x1, int y1, int x2, int y2, uint32_t color) {
    dc.SetPen(wxPen(Rgb(color), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(x1, y1, x2, y2);
    dc.SetPen(wxNullPen);
}

void CColorButton::FillRectWithColor(wxDC& dc, const wxRect& r, uint32_t color) {
    dc.SetBrush(wxBrush(Rgb(color)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(r);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

// For a 50 by 20 rectangle at 0, 0, GetRight is 49 and GetBottom 19. The bottom line runs to 50 so
// that it covers the corner pixel 49, 19, which the right line stops short of; the right line in
// turn covers 49, 0, which the top line misses.
void CColorButton::DrawRaisedFrame(wxDC& dc, const wxRect& r) {
    DrawLine(dc, r.x, r.y, r.GetRight(), r.y, 0xFFFFFF);
    DrawLine(dc, r.x, r.y, r.x, r.GetBottom(), 0xFFFFFF);
    DrawLine(dc, r.x, r.GetBottom(), r.GetRight() + 1, r.GetBottom(), 0x010101);
    DrawLine(dc, r.GetRight(), r.y, r.GetRight(), r.GetBottom(), 0x010101);
}

void CColorButton::DrawSunkenFrame(wxDC& dc, const wxRect& r) {
    DrawLine(dc, r.x, r.y, r.GetRight(), r.y, 0x010101);
    DrawLine(dc, r.x, r.y, r.x, r.GetBottom(), 0x010101);
    DrawLine(dc, r.x, r.GetBottom(), r.GetRight() + 1, r.GetBottom(), 0xFFFFFF);
    DrawLine(dc, r.GetRight(), r.y, r.GetRight(), r.GetBottom(), 0xFFFFFF);
}

void CColorButton::DrawItem(wxDC& dc) {
    const wxRect r(wxPoint(0, 0), GetClientSize());
    FillRectWithColor(dc, r, m_backColor);
    if (m_bPressed)
        DrawSunkenFrame(dc, r);
    else
        DrawRaisedFrame(dc, r);
    dc.SetFont(GetFont());
    dc.SetTextForeground(Rgb(m_textColor));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString text = GetLabel().Left(511);
    const wxSize t = dc.GetTextExtent(text);
    // Text 40 wide in a button 60 wide starts at 10; wider text starts left of the edge and is cut
    // at both ends.
    dc.DrawText(text, (r.width - t.x) / 2, (r.height - t.y) / 2);
    if (HasFocus()) {
        dc.SetPen(wxPen(Rgb(m_textColor), 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(r).Deflate(4));
    }
}

void CColorButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawItem(dc);
}

void CColorButton::OnMouse(wxMouseEvent& e) {
    const bool inside = wxRect(wxPoint(0, 0), GetClientSize()).Contains(e.GetPosition());
    if ((e.LeftDown() || e.LeftDClick()) && inside) {
        m_bPressed = 1;
        // The capture brings the release here even when the pointer has left the button.
        if (!HasCapture()) CaptureMouse();
        Refresh();
    } else if (e.LeftUp()) {
        const bool click = m_bPressed && inside;
        m_bPressed = 0;
        if (HasCapture()) ReleaseMouse();
        Refresh();
        if (click) {
            wxCommandEvent ev(wxEVT_BUTTON, GetId());
            ev.SetEventObject(this);
            // Sent last, with the capture released and the state reset, because the handler may
            // open a box or close the dialog.
            ProcessWindowEvent(ev);
        }
    } else if (e.Dragging() && !inside && m_bPressed) {
        // The capture stays until the release, but moving back in doesn't press again.
        m_bPressed = 0;
        Refresh();
    }
}
