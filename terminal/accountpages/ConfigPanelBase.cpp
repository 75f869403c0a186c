/*
 * Builds the head that account pages share and carries out leaving a page, which depends on the
 * host. CreateTitleAndButtons must run first, since it makes the controls and stores the key that
 * RefreshBaseTexts and GetTitle look up again. In the side pane the return command travels on to
 * the main window; in the floating host the parent is asked to close. Both ways of leaving read
 * m_bInMainFrame at the moment of the click.
 */
#include "terminal/accountpages/ConfigPanelBase.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/ShellEvents.h"

ConfigPanelBase::ConfigPanelBase(wxWindow* parent, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, style, name) {
    Bind(wxEVT_KEY_CARRIER, &ConfigPanelBase::OnKeyCarrier, this);
}

ConfigPanelBase::~ConfigPanelBase() = default;

void ConfigPanelBase::CreateTitleAndButtons(const std::string& titleKey) {
    SetBackgroundColour(wxColour(255, 255, 240));
    m_strTitleKey = titleKey;
    m_pTitleText = MakePageTitle(this, LangText(titleKey.c_str()), wxPoint(10, 15));
    m_pBtnReturn = new wxButton(this, ID_RETURN_NORMAL, LangText("RETURN_NORMAL"), wxPoint(234, 15), wxSize(75, 25));
    m_pBtnSaveAndReturn =
        new wxButton(this, ID_SAVE_AND_RETURN, LangText("SAVE_AND_RETURN"), wxPoint(320, 15), wxSize(105, 25));
    new wxStaticLine(this, wxID_ANY, wxPoint(10, 45), wxSize(450, -1), wxLI_HORIZONTAL);
}

wxStaticText* MakePageTitle(wxWindow* parent, const wxString& text, const wxPoint& at) {
    const wxFont font(16, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false);
    auto* title = new wxStaticText(parent, wxID_ANY, text, at);
    title->SetFont(font);
    // Sized from the large face itself: the control's own measure may still hold the default one.
    wxClientDC dc(title);
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(text);
    title->SetSize(wxSize(extent.x + 4, extent.y + 4));
    return title;
}

void ConfigPanelBase::RefreshBaseTexts() {
    if (m_pTitleText) {
        const wxString text = LangText(m_strTitleKey.c_str());
        m_pTitleText->SetLabel(text);
        // The new label can have another width, so the control is measured again with its own
        // font; the old size could cut a longer title.
        wxClientDC dc(m_pTitleText);
        dc.SetFont(m_pTitleText->GetFont());
        m_pTitleText->SetSize(dc.GetTextExtent(text) + wxSize(4, 4));
    }
    if (m_pBtnReturn) m_pBtnReturn->SetLabel(LangText("RETURN_NORMAL"));
    if (m_pBtnSaveAndReturn) m_pBtnSaveAndReturn->SetLabel(LangText("SAVE_AND_RETURN"));
}

wxString ConfigPanelBase::GetTitle() const { return LangText(m_strTitleKey.c_str()); }

void ConfigPanelBase::HandleReturn(wxCommandEvent& event, bool changed) {
    if (changed && ShowModalBoxByKey("CONFIG_IS_CHANGED", "USERLOGINDLG_INFORMATION", wxYES_NO) != wxYES) return;
    // Skipping lets the button event propagate from the panel through its parents to the main
    // window; for a floating page it ends here.
    if (m_bInMainFrame)
        event.Skip();
    else
        CloseFloatingHost();
}

void ConfigPanelBase::HandleSaveAndReturn(const std::function<void()>& save) {
    if (save) save();
    // The command is queued, so it is handled after this handler has returned, with save already
    // done.
    PostReturnToMainWindow();
    if (!m_bInMainFrame) CloseFloatingHost();
}

void ConfigPanelBase::CloseFloatingHost() {
    // Close(false) lets the host veto, so the page may still be there afterwards.
    if (!m_bInMainFrame && GetParent()) GetParent()->Close(false);
}

void ConfigPanelBase::PostReturnToMainWindow() {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (top) wxQueueEvent(top->GetEventHandler(), new wxCommandEvent(wxEVT_BUTTON, ID_RETURN_NORMAL));
}

void ConfigPanelBase::OnKeyCarrier(wxCommandEvent& event) {
    const wxKeyEvent* key = CarriedCopy<wxKeyEvent>(event);
    if (!key || key->GetKeyCode() != WXK_TAB || key->ControlDown() || key->AltDown()) return;
    const int flags = key->ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward;
    wxWindow* focus = wxWindow::FindFocus();
    bool inside = false;
    for (wxWindow* w = focus; w; w = w->GetParent())
        if (w == this) inside = true;
    // Navigate moves on from the focused control. With the focus elsewhere, on the page itself or
    // nowhere, NavigateIn enters at the first control, or at the last for Shift+Tab.
    if (inside && focus != this)
        focus->Navigate(flags);
    else
        NavigateIn(flags);
    event.Skip();
}
