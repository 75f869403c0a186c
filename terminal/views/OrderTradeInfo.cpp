#include "terminal/views/OrderTradeInfo.h"

#include <atomic>

#include <wx/app.h>
#include <wx/window.h>

#include "terminal/util/gui/ShellEvents.h"

namespace {
std::atomic<ITradeInfoDlg*> g_dlg{nullptr};
} // namespace

TradeInfoField TradeInfoField::MakeText(const std::string& text, int kind)
{
    TradeInfoField f;
    f.Text = text;
    f.Kind = kind;
    return f;
}

TradeInfoField TradeInfoField::MakeCharFieldItem(char c, int kind)
{
    TradeInfoField f;
    f.Text = std::string(1, c);
    f.Kind = kind;
    return f;
}

TradeInfoField TradeInfoField::MakeNumber(int32_t n)
{
    TradeInfoField f;
    f.Text = std::to_string(n);
    f.Kind = kNumber;
    f.Number = n;
    return f;
}

ITradeInfoDlg* GetTradeInfoDlg() { return g_dlg.load(); }
void SetTradeInfoDlg(ITradeInfoDlg* dlg) { g_dlg.store(dlg); }

void PostTradeInfo(const TradeInfoLog& record)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    wxCommandEvent* e = new wxCommandEvent(wxEVT_TRADE_INFO_LOG);
    e->SetClientData(new TradeInfoLog(record));
    wxQueueEvent(top, e);
}

void PostOrderBeep(int code)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    wxCommandEvent* e = new wxCommandEvent(wxEVT_PROMPT_SOUND);
    e->SetInt(code);
    wxQueueEvent(top, e);
}
