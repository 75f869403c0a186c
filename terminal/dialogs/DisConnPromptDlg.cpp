#include "terminal/dialogs/DisConnPromptDlg.h"

#include "terminal/shell/CurrentService.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/TickingLabel.h"

namespace {

int CurrentTradeStatus() {
    CServiceProxy* svr = CurrentSvr();
    if (!svr) return 0;
    int quot = 0, trade = 0;
    return svr->GetTradeStatus(&quot, &trade);
}

} // namespace

DisConnPromptDlg::DisConnPromptDlg(wxWindow* mainWindow)
    : wxDialog(mainWindow, wxID_ANY, LangText("DISCONNECTED_PROMPT_TITLE"), wxDefaultPosition, wxSize(300, 200),
               wxBORDER_DOUBLE, "dialog"),
      m_timer(this), m_mainWindow(mainWindow), m_status(&CurrentTradeStatus) {
    LogDialogCreation("DisConnPromptDlg.cpp", __LINE__, this);
    SetBackgroundColour(wxColour(255, 255, 240));
    // Repainted twice a second: the paints take the font and colours from the windows.
    KeepDefaultLook(this);
    m_text = new TickingLabel(this, wxID_STATIC, LangText("DISCONNECTED_PROMPT_TEXT"), wxPoint(20, 90),
                              wxSize(260, 20));
    m_text->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    // The text keeps its place: the toolkit would stretch a dialog's only child over it.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { m_text->SetSize(20, 90, 260, 20); });
    Bind(wxEVT_TIMER, &DisConnPromptDlg::OnTimer, this, m_timer.GetId());
    // The prompt has no title bar: it is dragged by any point of its surface.
    BindDrag(this);
    BindDrag(m_text);
}

bool DisConnPromptDlg::Show(bool show) {
    const bool changed = wxDialog::Show(show);
    if (!show)
        m_timer.Stop();
    else if (m_timed && !m_timer.IsRunning())
        m_timer.Start(500);
    return changed;
}

DisConnPromptDlg::~DisConnPromptDlg() {
    m_timer.Stop();
    if (HasCapture()) ReleaseMouse();
}

void DisConnPromptDlg::BindDrag(wxWindow* w) {
    w->Bind(wxEVT_LEFT_DOWN, &DisConnPromptDlg::OnLeftDown, this);
    w->Bind(wxEVT_MOTION, &DisConnPromptDlg::OnMotion, this);
    w->Bind(wxEVT_LEFT_UP, &DisConnPromptDlg::OnLeftUp, this);
    w->Bind(wxEVT_MOUSE_CAPTURE_LOST, &DisConnPromptDlg::OnCaptureLost, this);
}

wxString DisConnPromptDlg::MessageText() const { return m_text->GetLabel(); }

void DisConnPromptDlg::OnTimer(wxTimerEvent&) { Tick(); }

void DisConnPromptDlg::Tick() {
    if (!m_mainWindow || !m_mainWindow->IsShown() || !IsShown()) return;
    m_text->SetLabel(LangText("DISCONNECTED_PROMPT_TEXT") + wxString('.', m_counter + 1));
    const int status = m_status ? m_status() : 0;
    if ((m_lastState == 3 && status == 3) || (m_lastState == 0 && status == 0)) Hide();
    if (m_counter % 3 == 0) m_lastState = status;
    if (++m_counter > 5) m_counter = 0;
}

void DisConnPromptDlg::OnLeftDown(wxMouseEvent& event) {
    // Follows the pointer while the button is held: the window's new place is the pointer's
    // screen position less where it was grabbed.
    m_dragOffset = wxGetMousePosition() - GetPosition();
    m_dragging = true;
    if (!HasCapture()) CaptureMouse();
    event.Skip();
}

void DisConnPromptDlg::OnMotion(wxMouseEvent& event) {
    if (m_dragging && event.LeftIsDown()) Move(wxGetMousePosition() - m_dragOffset);
    event.Skip();
}

void DisConnPromptDlg::OnLeftUp(wxMouseEvent& event) {
    if (m_dragging) {
        m_dragging = false;
        if (HasCapture()) ReleaseMouse();
    }
    event.Skip();
}

void DisConnPromptDlg::OnCaptureLost(wxMouseCaptureLostEvent&) { m_dragging = false; }
