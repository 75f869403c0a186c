/*
 * Builds log fields, chooses the dialog that takes order messages and posts the beep event. A
 * dialog given to SetTradeInfoDlg comes first; otherwise a stateless adapter hands messages to the
 * main window's pop-up.
 */
#include "terminal/views/OrderTradeInfo.h"

#include <atomic>

#include <wx/app.h>
#include <wx/window.h>

#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"

namespace {

// Not owned: whoever sets a dialog must clear it here before destroying it.
std::atomic<ITradeInfoDlg*> g_dlg{nullptr};

// The main window's pop-up, which files every message alike.
class PopupDlg : public ITradeInfoDlg {
public:
    void AddMessage(const std::string& message, const std::string& title, bool popup) override
    {
        // Looked up on each call, since the pop-up may have gone after GetTradeInfoDlg handed out
        // this object.
        if (ITradeInfoPopup* p = TradeInfoInstance())
            p->AddMessage(qm::LanguageTextToWx(message), qm::LanguageTextToWx(title), popup);
    }
    void AddMessageWithKey(const std::string& message, const std::string& title, bool popup,
                           const std::string&) override
    {
        AddMessage(message, title, popup);
    }
};

} // namespace

LogParam MakeTextItem(const std::string& text, int kind)
{
    LogParam p;
    p.Text = text;
    p.Kind = kind;
    return p;
}

LogParam MakeCharFieldItem(char c, int kind) { return MakeTextItem(std::string(1, c), kind); }

LogParam MakeNumberItem(int32_t n) { return MakeTextItem(std::to_string(n), kLogNumber); }

ITradeInfoDlg* GetTradeInfoDlg()
{
    if (ITradeInfoDlg* d = g_dlg.load()) return d;
    static PopupDlg popup;
    return TradeInfoInstance() ? &popup : nullptr;
}

void SetTradeInfoDlg(ITradeInfoDlg* dlg) { g_dlg.store(dlg); }

void PostOrderBeep(int code)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    // wxQueueEvent takes ownership, so the event is made on the heap and not deleted here.
    wxCommandEvent* e = new wxCommandEvent(wxEVT_PROMPT_SOUND);
    e->SetInt(code);
    wxQueueEvent(top, e);
}
