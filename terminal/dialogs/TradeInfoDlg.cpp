/*
 * Queues result messages in parallel arrays of titles and bodies and shows one at a time, with a
 * check box that turns off the setting for messages of that kind. A new message is displayed
 * first, then RefreshKindCheck reads its kind back from the window title, so the title must be set
 * before it. Ticks wait in m_shown and m_changed until OK writes them to the configuration; the
 * close box drops them. Both ways end in Empty, which hides the window without destroying it. The
 * queue's lock is recursive because OnOK holds it while calling Empty.
 */
#include "terminal/dialogs/TradeInfoDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "platform/desktop/ModelessBesideModal.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/dialogs/AuxDialogsRegistry.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// The kinds in the order they are looked for.
const char* const kKindKeys[CTradeInfoDlg::kKinds] = {
    "CANCEL_ORDER_OK",       "OLS_SEND_ORDER_FAIL",           "SEND_ORDER_OK",
    "FILL_MESSAGE",          "OLS_CANCEL_ORDER_FAIL",         "CONDITION_ORDER_CONVENT_SUCCESS",
    "CONDITION_ORDER_CONVENT_FAILED"};
// Indexes into kKindKeys, m_shown and m_changed; the order here and in kKindKeys must stay the
// same, or a tick would change another kind's setting.
enum { kCancelOk = 0, kSendFail, kSendOk, kFill, kCancelFail, kConventOk, kConventFail };

// wxStaticText takes a single & as a mnemonic mark and would not draw it, so P&L is kept as P&&L
// in m_texts.
wxString DoubleAmpersands(const wxString& text) {
    wxString out(text);
    out.Replace("&", "&&");
    return out;
}

wxString UndoubleAmpersands(const wxString& text) {
    wxString out(text);
    out.Replace("&&", "&");
    return out;
}

} // namespace

CTradeInfoDlg::CTradeInfoDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(380, 250),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog") {
    LogDialogCreation("TradeInfoDlg.cpp", __LINE__, this);
    AdjustHeightForCaption(this);
    SetBackgroundColour(*wxWHITE);
    m_text = new wxStaticText(this, ID_TEXT, wxEmptyString, wxPoint(20, 20), wxDefaultSize, wxST_NO_AUTORESIZE);
    m_line = new wxStaticLine(this, ID_LINE, wxPoint(10, 200), wxSize(360, 2), wxLI_HORIZONTAL);
    m_prev = new wxButton(this, ID_PREV, wxEmptyString, wxDefaultPosition, wxSize(60, 26));
    m_next = new wxButton(this, ID_NEXT, wxEmptyString, wxDefaultPosition, wxSize(60, 26));
    // Placed with its label (PlaceKindCheck): a height below the toolkit's need upsets its measures.
    m_kindCheck = new wxCheckBox(this, ID_KIND, wxEmptyString);
    m_ok = new wxButton(this, ID_OK, wxEmptyString, wxDefaultPosition, wxSize(60, 26));
    m_prev->Hide();
    m_next->Hide();
    m_controlsReady = true;
    // A result shown over a modal dialog (a transfer's over the transfer dialog) stays usable:
    // the modal dialog's grab holds only the windows of its own group.
    qm::KeepOwnWindowGroup(this);
    SetMinSize(wxSize(380, 250));
    SetMaxSize(wxSize(640, 320));
    if (CfgMgr* cfg = CfgMgr::GetInstance())
        if (MainWindowCfg* mw = cfg->GetMainWindowCfg()) {
            // Height in the upper 16 bits, width in the lower: 400 by 300 is saved as 300 * 65536
            // + 400 = 19661200. A zero record unpacks to 0 by 0, fails the range test and leaves
            // the default size.
            const uint32_t packed = static_cast<uint32_t>(mw->TradeInfoDlgSize.value);
            const int w = packed & 0xFFFF, h = packed >> 16;
            // 640 is the largest width the dialog takes, so a saved 640 is restored too.
            if (w >= 350 && w <= 640 && h >= 250 && h <= 320) SetSize(w, h);
        }
    PlaceControls();
    CentreOnParent();
    m_prev->SetLabel(LangText("ID_INFODLG_PREV"));
    m_next->SetLabel(LangText("ID_INFODLG_NEXT"));
    m_kindCheck->SetLabel(LangText("ID_INFODLG_CONFIG"));
    PlaceKindCheck();
    m_ok->SetLabel(LangText("ASKNAMEDLG_OK"));
    // m_shown and m_changed have no initializers in the class, so they must be set before the
    // first message reads them.
    ResetKinds();
    Bind(wxEVT_BUTTON, &CTradeInfoDlg::OnOK, this, ID_OK);
    Bind(wxEVT_BUTTON, &CTradeInfoDlg::OnPrev, this, ID_PREV);
    Bind(wxEVT_BUTTON, &CTradeInfoDlg::OnNext, this, ID_NEXT);
    Bind(wxEVT_CHECKBOX, &CTradeInfoDlg::OnKindCheck, this, ID_KIND);
    Bind(wxEVT_CLOSE_WINDOW, &CTradeInfoDlg::OnClose, this);
    Bind(wxEVT_SIZE, &CTradeInfoDlg::OnSize, this);
    // A click on the pop-up turns the user to it: the keys follow the pointer again.
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_text), static_cast<wxWindow*>(m_prev),
                        static_cast<wxWindow*>(m_next), static_cast<wxWindow*>(m_kindCheck), static_cast<wxWindow*>(m_ok)})
        w->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            ReleaseKeyboard();
            e.Skip();
        });
    SetTradeInfoDlg(this);
}

CTradeInfoDlg::~CTradeInfoDlg() {
    ReleaseKeyboard();
    // Repeats the check of Destroy for a deletion that does not go through it, such as one by the
    // parent; the comparison leaves another pop-up's registration in place.
    if (GetTradeInfoDlg() == this) SetTradeInfoDlg(nullptr);
    ForgetAuxDialog(this);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_keys.clear();
    m_titles.clear();
    m_texts.clear();
}

// wxWidgets deletes a top-level window later, in idle time, so the registration is taken back here
// rather than left to the destructor.
bool CTradeInfoDlg::Destroy() {
    if (GetTradeInfoDlg() == this) SetTradeInfoDlg(nullptr);
    return wxDialog::Destroy();
}

void CTradeInfoDlg::CreateInstance(wxWindow* parent) {
    RegisterAuxDialogs();
    CreateTradeInfoDlg(parent);
}

void CTradeInfoDlg::AddMessage(const wxString& text, const wxString& title, bool shown) {
    // StripMarkers is given GBK bytes, hence the round trip through GBK.
    const wxString stripped = qm::GbkToWx(CfgMgr::StripMarkers(qm::WxToGbk(text)));
    if (!shown) return;
    AppendMessage(title, stripped, wxString(), true);
    RefreshKindCheck();
    Show();
}

// When AppendMessage drops a key already queued, the pop-up is still shown, on the message it was
// at.
void CTradeInfoDlg::AddMessageWithKey(const wxString& text, const wxString& title, bool shown, const wxString& key) {
    const wxString stripped = qm::GbkToWx(CfgMgr::StripMarkers(qm::WxToGbk(text)));
    if (!shown) return;
    AppendMessage(title, stripped, key, false);
    RefreshKindCheck();
    Show();
}

void CTradeInfoDlg::AddMessage(const std::string& text, const std::string& title, bool shown) {
    AddMessage(qm::LanguageTextToWx(text), qm::LanguageTextToWx(title), shown);
}

void CTradeInfoDlg::AddMessageWithKey(const std::string& text, const std::string& title, bool shown,
                                      const std::string& key) {
    AddMessageWithKey(qm::LanguageTextToWx(text), qm::LanguageTextToWx(title), shown, qm::GbkToWx(key));
}

// Forced messages skip the duplicate test. A new message becomes the current one even while the
// user is reading an earlier one, so the next button has nothing to lead to and is hidden. The
// second message gets (2/2) before its title; a single one has no counter.
void CTradeInfoDlg::AppendMessage(const wxString& title, const wxString& text, const wxString& key, bool forced) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!forced && m_keys.count(key)) return;
    const wxString body = DoubleAmpersands(text);
    m_titles.Add(title);
    m_texts.Add(body);
    m_text->SetLabel(body);
    const int count = static_cast<int>(m_titles.size());
    m_index = count - 1;
    if (count >= 2) {
        SetTitle(wxString::Format("(%d/%d) %s", count, count, title));
        m_prev->Show();
    } else {
        SetTitle(title);
        m_prev->Hide();
    }
    m_next->Hide();
    m_keys.insert(key);
}

// Clamps m_index before use, which is what lets OnPrev and OnNext step without a check: at index 2
// of 3 messages, a further step to 3 comes back to 2.
void CTradeInfoDlg::ShowCurrent() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int count = static_cast<int>(m_titles.size());
    if (count == 0) {
        SetTitle(wxEmptyString);
        m_text->SetLabel(wxEmptyString);
        m_prev->Hide();
        m_next->Hide();
        return;
    }
    if (m_index < 0) m_index = 0;
    if (m_index > count - 1) m_index = count - 1;
    SetTitle(wxString::Format("(%d/%d) %s", m_index + 1, count, m_titles[m_index]));
    m_text->SetLabel(m_texts[m_index]);
    m_prev->Show(m_index != 0);
    m_next->Show(m_index != count - 1);
}

wxString CTradeInfoDlg::CurrentBody() const {
    return m_index >= 0 && static_cast<size_t>(m_index) < m_texts.size() ? UndoubleAmpersands(m_texts[m_index])
                                                                          : wxString();
}

// The counter holds no space, so splitting "(2/3) Fill" gives "(2/3)" and "Fill", and the second
// word is the kind; a lone message titled "Fill" is itself the word.
wxString CTradeInfoDlg::KindWord() const {
    const wxArrayString words = wxStringTokenize(GetTitle(), " ", wxTOKEN_STRTOK);
    if (words.size() >= 2) return words[1];
    if (words.size() == 1) return words[0];
    return wxString();
}

int CTradeInfoDlg::RecognisedKind() const {
    const wxString word = KindWord();
    if (word.empty()) return -1;
    for (int k = 0; k < kKinds; ++k)
        if (LangText(kKindKeys[k]) == word) return k;
    return -1;
}

void CTradeInfoDlg::RefreshKindCheck() {
    m_kindCheck->SetLabel(LangText("ID_INFODLG_CONFIG") + KindWord());
    PlaceKindCheck();
    const int kind = RecognisedKind();
    if (kind >= 0) {
        // The box means "do not show", the opposite of m_shown, and so repeats a tick made earlier
        // on another message of the same kind.
        m_kindCheck->SetValue(!m_shown[kind]);
        m_kindCheck->Show();
    } else {
        m_kindCheck->Hide();
    }
}

void CTradeInfoDlg::ResetKinds() {
    for (int k = 0; k < kKinds; ++k) {
        m_shown[k] = true;
        m_changed[k] = false;
    }
}

void CTradeInfoDlg::OnPrev(wxCommandEvent&) {
    --m_index;
    ShowCurrent();
    RefreshKindCheck();
}

void CTradeInfoDlg::OnNext(wxCommandEvent&) {
    ++m_index;
    ShowCurrent();
    RefreshKindCheck();
}

void CTradeInfoDlg::OnKindCheck(wxCommandEvent&) {
    const int kind = RecognisedKind();
    if (kind < 0) return;
    m_changed[kind] = true;
    m_shown[kind] = !m_kindCheck->GetValue();
}

void CTradeInfoDlg::OnOK(wxCommandEvent&) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (CfgMgr* cfg = CfgMgr::GetInstance()) {
        // Writes only a setting that the user touched and that really differs: a box ticked and
        // unticked again gives m_shown true, and a setting already true is not marked modified.
        auto apply = [this](int kind, CfgBool& setting) {
            if (m_changed[kind] && setting.value != m_shown[kind]) {
                setting.value = m_shown[kind];
                setting.modified = true;
            }
        };
        // The cancel settings are edited in a local copy and handed back through
        // SetCancelOrderCfg, whereas the order settings are changed in place through the pointer.
        CancelOrderCfg cancel{};
        if (cfg->GetCancelOrderCfg(&cancel)) {
            apply(kCancelOk, cancel.bCancelSuccessDlg);
            apply(kCancelFail, cancel.bCancelFailDlg);
            cfg->SetCancelOrderCfg(&cancel);
        }
        if (OrderCfg* order = cfg->GetOrderCfg()) {
            apply(kSendFail, order->bOrderFailDlg);
            apply(kSendOk, order->bOrderSuccessDlg);
            apply(kFill, order->bTradeDlg);
            apply(kConventOk, order->bConventSuccessDlg);
            apply(kConventFail, order->bConventFailDlg);
        }
    }
    Empty();
}

// The event is not skipped, so the default close handling does not run and the window stays for
// the next message.
void CTradeInfoDlg::OnClose(wxCloseEvent&) { Empty(); }

// Clearing m_keys lets a key seen before be queued again. Hide goes through the overridden Show,
// which also gives the keyboard back.
void CTradeInfoDlg::Empty() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ResetKinds();
    m_titles.clear();
    m_texts.clear();
    m_keys.clear();
    m_index = 0;
    SetTitle(wxEmptyString);
    m_text->SetLabel(wxEmptyString);
    m_prev->Hide();
    m_next->Hide();
    Hide();
}

void CTradeInfoDlg::OnSize(wxSizeEvent& event) {
    if (!m_controlsReady) return;
    const wxSize size = event.GetSize();
    const int32_t packed = static_cast<int32_t>((static_cast<uint32_t>(size.y & 0xFFFF) << 16) |
                                                static_cast<uint32_t>(size.x & 0xFFFF));
    if (CfgMgr* cfg = CfgMgr::GetInstance())
        if (MainWindowCfg* mw = cfg->GetMainWindowCfg()) mw->TradeInfoDlgSize.Set(packed);
    PlaceControls();
}

void CTradeInfoDlg::PlaceControls() {
    const wxSize c = GetClientSize();
    const int w = c.x, h = c.y;
    m_text->SetSize(20, 20, w - 40, h - 70);
    m_line->SetSize(10, h - 50, w - 20, 2);
    m_prev->SetSize(10, h - 36, 60, 26);
    m_next->SetSize(80, h - 36, 60, 26);
    m_ok->SetSize(w - 70, h - 36, 60, 26);
    PlaceKindCheck();
}

// The check box keeps its left edge beside the next button and grows to the right, up to the OK
// button, as its text needs; its height is what the toolkit needs for it, about the same middle.
void CTradeInfoDlg::PlaceKindCheck() {
    const wxSize c = GetClientSize();
    m_kindCheck->InvalidateBestSize();
    const wxSize best = m_kindCheck->GetBestSize();
    // The room ends 6 pixels short of the OK button. A client width of 380 leaves 154: a text
    // needing 200 is cut to 154, one needing 90 gets the least width of 120.
    const int room = c.x - 70 - 6 - 150;
    const int width = std::max(120, std::min(best.x, room));
    const int height = std::max(16, best.y);
    // Keeps the middle 22 pixels above the bottom: at height 24 the top is at c.y - 34, at height
    // 16 it is at c.y - 30.
    m_kindCheck->SetSize(150, c.y - 30 - (height - 16) / 2, width, height);
}

void CTradeInfoDlg::ReleaseKeyboard() {
    qm::ReleaseKeyboardHold(m_keyboardHeld);
    m_keyboardHeld = 0;
}

bool CTradeInfoDlg::Show(bool show) {
    // A modal dialog that began while the pop-up was up disabled it; a new result enables it.
    if (show) Enable();
    if (show && !IsShown()) {
        // The OK button is the pop-up's own focus, for when the user turns to it; a result that
        // comes while the user types elsewhere leaves the keyboard there.
        qm::FocusWithinInactiveWindow(m_ok);
        CentreOnScreen();
        // Must come before wxDialog::Show, and only when the pop-up is hidden: a second message
        // while it stands must not overwrite the held id.
        m_keyboardHeld = qm::PrepareShowWithoutActivation(this);
    }
    if (!show) ReleaseKeyboard();
    return wxDialog::Show(show);
}
