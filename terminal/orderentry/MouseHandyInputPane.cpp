/*
 * Turns clicks and a few keys on three pop-up panes into text for the window that owns the input
 * field. Each choice is stored as a shared-data entry and travels in a command event's int; the
 * digit pad and the volume keys deliver it synchronously, while contract choices and volume clicks
 * are queued. The digit pad and the contract chooser keep a PaneClass per dialog type, which
 * counts shown panes and holds one mouse hook, so their shows and hides must pass through the Show
 * overrides. The chooser reads its products once, in its constructor; UpdateList or a product
 * button then decides which contracts it lists.
 */
#include "terminal/orderentry/MouseHandyInputPane.h"

#include <cstdint>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/desktop/LateMapNotice.h"
#include "platform/desktop/ModelessBesideModal.h"
#include "platform/desktop/PaneMouseHook.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/refdata/PlatformDataMgr_Instruments.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"

std::string g_strLastHandyContract;

namespace {

// The live panes of a class, its mouse hook while one is shown and its show counter.
struct PaneClass {
    // Holds hidden panes too, from construction to destruction; the hook checks IsShown itself.
    std::set<wxDialog*> panes;
    // 0 means that no hook is installed.
    int hook = 0;
    // The hook is installed when this leaves 0 and removed when it returns to 0.
    int shown = 0;
};
// One record per dialog type: the static_cast in TrackShow's hook relies on a record holding panes
// of a single class.
PaneClass g_digitPanes, g_contractPanes;

// Whether the screen point lies on the pane: its client area grown by 2 pixels left, right and
// below and by 22 above (the field the pane opened for).
bool NearPane(wxDialog* pane, const wxPoint& screen)
{
    // In client coordinates the pane starts at 0,0, so a 109 by 145 pad accepts x from -2 to 110
    // and y from -22 to 146.
    const wxPoint p = pane->ScreenToClient(screen);
    const wxSize s = pane->GetClientSize();
    return p.x >= -2 && p.x < s.x + 2 && p.y >= -22 && p.y < s.y + 2;
}

bool TopSettingOn()
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    MainWindowCfg* main = cfg && cfg->IsLoaded() ? cfg->GetMainWindowCfg() : nullptr;
    return main && main->Top.value;
}

void SetTopWindowOnTop(bool on)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    const long style = top->GetWindowStyleFlag();
    top->SetWindowStyleFlag(on ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP));
}

// The activation check has work only while its pane is shown.
void RunWhileShown(wxTimer& timer, bool shown)
{
    // A repeated show leaves a running timer alone, so frequent Show(true) calls cannot keep
    // postponing the check.
    if (!shown)
        timer.Stop();
    else if (!timer.IsRunning())
        timer.Start(500);
}

// Show and hide of a pane of the class: the hook while one is shown, the main window's
// stay-on-top flag dropped meanwhile when its "Top" setting is on.
template <class Pane>
void TrackShow(PaneClass& cls, bool show, bool wasShown, bool (*hides)(Pane*, wxEventType))
{
    // Only real changes are counted. A second Show(true) would otherwise raise the counter without
    // a matching hide, and the hook would stay installed.
    if (show == wasShown) return;
    if (show) {
        // The lambda keeps a reference to cls, which works because both records are globals that
        // outlive the hook.
        if (cls.shown++ == 0)
            cls.hook = qm::InstallMouseHook([&cls, hides](wxEventType type, const wxPoint& screen) {
                // Works on a copy and looks each pane up again before touching it: handlers run by
                // one hide may destroy another pane, whose Unregister then erases it from the set.
                const std::set<wxDialog*> panes = cls.panes;
                for (wxDialog* d : panes)
                    if (cls.panes.count(d) && d->IsShown() && !NearPane(d, screen) && hides(static_cast<Pane*>(d), type))
                        d->Show(false);
            });
    } else if (cls.shown > 0 && --cls.shown == 0) {
        // May run inside the hook's own callback, when that callback hides the last shown pane.
        qm::RemoveMouseHook(cls.hook);
        cls.hook = 0;
    }
    if (TopSettingOn()) SetTopWindowOnTop(!show);
}

// A pane of the class: its shown state (what its show, the hook and the owner's keys read)
// stays with the screen also when a hide overtakes the display's answer to its show.
void Register(PaneClass& cls, wxDialog* pane)
{
    cls.panes.insert(pane);
    qm::KeepShownStateOnLateMap(pane);
}

// A pane destroyed while shown never passes through Show(false), so its destructor hands in the
// shown state and the count is corrected here. Without this the counter would stay above 0 and the
// hook would outlive the last pane.
void Unregister(PaneClass& cls, wxDialog* pane, bool shown)
{
    cls.panes.erase(pane);
    if (shown && cls.shown > 0) --cls.shown;
    if ((cls.panes.empty() || cls.shown == 0) && cls.hook) {
        qm::RemoveMouseHook(cls.hook);
        cls.hook = 0;
        cls.shown = 0;
    }
}

// The owner's event carrying the text as a shared-data entry.
wxCommandEvent* ChoiceEvent(wxEventType type, int id, const std::string& text)
{
    // The entry number is filled in by PutShareData and is all the event carries; the receiver
    // reads the text back through it. The returned event belongs to the caller.
    int32_t entry = 0;
    PutShareData(text.c_str(), nullptr, entry, 0, 0);
    auto* e = new wxCommandEvent(type, id);
    e->SetInt(entry);
    return e;
}

// Posts the text to the owner as a shared-data entry.
void PostChoice(wxWindow* owner, wxEventType type, int id, const std::string& text)
{
    // wxQueueEvent takes ownership of the event. Without an owner no entry is created, so none is
    // left behind in the store.
    if (owner) wxQueueEvent(owner, ChoiceEvent(type, id, text));
}

// Hands the text to the owner at once: a key already waiting behind the click or key that chose
// it finds the choice in place.
void HandChoice(wxWindow* owner, wxEventType type, int id, const std::string& text)
{
    if (!owner) return;
    std::unique_ptr<wxCommandEvent> e(ChoiceEvent(type, id, text));
    owner->GetEventHandler()->ProcessEvent(*e);
}

std::string LowerText(std::string s)
{
    for (char& c : s) c = (char)tolower((unsigned char)c);
    return s;
}

// Reads at most n bytes, so a record field filled to its last byte without a terminator is still
// read correctly.
std::string Field(const char* text, size_t n) { return std::string(text, strnlen(text, n)); }

// The set gives the ids sorted and without duplicates; it is empty when there is no trading
// service.
std::set<std::string> AllContracts()
{
    std::set<std::string> all;
    if (IPlatformSingleSvr* svr = OrderEntrySvr()) svr->GetInstrumentList(all, "");
    return all;
}

} // namespace

// Reverses ButtonText: "0,7" gives code 0 and '7', "3,0" gives code 3 and '0'. The entry is
// removed once read, so each event must be decoded only once. On failure code and c keep their old
// values.
bool TakeDigitPadCommand(int entry, int& code, char& c)
{
    std::string name;
    if (!GetShareData(entry, &name, nullptr, nullptr, 0, nullptr)) return false;
    RemoveShareData(entry);
    std::vector<std::string> parts;
    SplitString(parts, name.c_str(), ',');
    // A text without parts gives -1, which differs from 0, the command that types a character.
    code = parts.empty() ? -1 : atoi(parts[0].c_str());
    c = parts.size() >= 2 && !parts[1].empty() ? parts[1][0] : 0;
    return true;
}

// The codes come from pad buttons 16 to 18. A nonzero result of GetQuotInfo counts as no quote,
// and price is then left as it was.
bool DigitPadQuotePrice(int code, const std::string& contract, double& price)
{
    if (code < 3 || code > 5) return false;
    IPlatformSingleSvr* svr = OrderEntrySvr();
    PlatformStru_DepthMarketData q;
    if (!svr || svr->GetQuotInfo(contract, q) != 0) return false;
    price = code == 3 ? q.LastPrice : code == 4 ? q.BidPrice1 : q.AskPrice1;
    return true;
}

// A field that already has the focus keeps its caret and selection, so the pad can insert or
// delete in the middle of the text instead of only at its end.
void FocusInputField(wxTextCtrl* field)
{
    // Focusing selects the field's text, so the caret goes to its end, where the typing goes on.
    if (!field || wxWindow::FindFocus() == field) return;
    field->SetFocus();
    field->SetInsertionPointEnd();
}

void TypeDigitPadChar(wxTextCtrl* field, char c)
{
    if (!field) return;
    FocusInputField(field);
    // Backspace removes the selection if there is one, otherwise the character before the caret:
    // with "12.5" and the caret at 4 it removes positions 3 to 4 and leaves "12.". At position 0
    // nothing happens.
    if (c == 8) {
        long from = 0, to = 0;
        field->GetSelection(&from, &to);
        if (from != to) field->Remove(from, to);
        else if (field->GetInsertionPoint() > 0)
            field->Remove(field->GetInsertionPoint() - 1, field->GetInsertionPoint());
    } else if (c) {
        // A c of 0 never gets here; it only moves the focus to the field.
        field->WriteText(wxString(c == 'm' ? '-' : c == 'n' ? '.' : c));
    }
}

void HideWhenFocusLeaves(wxWindow* field, std::function<wxWindow*()> pane)
{
    // The deferred check is queued on the field, so wxWidgets drops it if the field is destroyed
    // first and the captured pointer is not used afterwards.
    field->Bind(wxEVT_KILL_FOCUS, [field, pane](wxFocusEvent& event) {
        event.Skip();
        // Where the focus went is known once the toolkit has moved it; no focus at all (another
        // program, or a window still coming up) leaves the pane to its mouse and activation checks.
        field->CallAfter([field, pane] {
            wxWindow* p = pane();
            wxWindow* focus = wxWindow::FindFocus();
            if (!p || !p->IsShown() || !focus || focus == field) return;
            for (wxWindow* w = focus; w; w = w->GetParent())
                if (w == p) return;
            // Hide calls the virtual Show(false), so for the pad and the chooser the hook count
            // and the timer are updated as well.
            p->Hide();
        });
    });
}

void SetPaneOnTop(wxWindow* pane) { pane->SetWindowStyleFlag(pane->GetWindowStyleFlag() | wxSTAY_ON_TOP); }

// The pad is placed before it is shown so that it does not appear elsewhere first. GetBottom is
// the last pixel row inside the field: one at y 100 with height 24 ends at 123, and the pad starts
// at 124. The field then lies largely in the 22 pixel band above the pad that NearPane accepts, so
// using the mouse there does not hide the pad.
void OpenDigitPadUnder(CMouseHandyInputPaneDigit* pad, wxTextCtrl* field)
{
    if (!pad || !field) return;
    const wxRect r = field->GetScreenRect();
    pad->Move(r.GetLeft(), r.GetBottom() + 1);
    pad->ShowWithoutActivating();
    SetPaneOnTop(pad);
    FocusInputField(field);
    // Above the window of the field also where no window manager keeps it there.
    pad->CallAfter([pad] { qm::RaiseWithoutFocus(pad); });
}

// ---------------------------------------------------------------------------------------------
// Digit pad

CMouseHandyInputPaneDigit::CMouseHandyInputPaneDigit(wxWindow* parent, const wxString& title, const wxSize& size,
                                                     const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxBORDER_NONE | wxBORDER_STATIC, name),
      m_timer(this)
{
    LogDialogCreation("CMouseHandyInputPaneDigit", __LINE__, this);
    // The pad takes clicks beside a modal dialog (the confirm dialog's rows) and never the keyboard.
    qm::KeepInputBesideModal(this);
    // Must precede any Show, since the hook only looks at registered panes.
    Register(g_digitPanes, this);
    std::vector<std::string> labels;
    SplitString(labels, Txt("MHIP_DIGITS").c_str(), '#');
    // The loop below reads exactly 18 labels; a shorter text leaves the remaining buttons blank
    // instead of reading past the vector.
    labels.resize(18);
    // Ids run from 1 to 18 row by row, and ButtonText depends on this order. Button i = 4 has id 5
    // and sits at x 37, y 25.
    for (int i = 0; i < 18; ++i)
        new wxButton(this, i + 1, qm::LanguageTextToWx(labels[i]), wxPoint(36 * (i % 3) + 1, 24 * (i / 3) + 1),
                     wxSize(36, 24), 0, wxDefaultValidator, "button");
    Bind(wxEVT_BUTTON, &CMouseHandyInputPaneDigit::OnButton, this, 1, 19);
    Bind(wxEVT_TIMER, &CMouseHandyInputPaneDigit::OnTimer, this);
    // Three columns of 36 and six rows of 24 plus one pixel each; this replaces the size passed to
    // the constructor.
    SetSize(109, 145);
}

CMouseHandyInputPaneDigit::~CMouseHandyInputPaneDigit()
{
    m_timer.Stop();
    Unregister(g_digitPanes, this, IsShown());
}

bool CMouseHandyInputPaneDigit::Show(bool show)
{
    // Must run before wxDialog::Show, because IsShown has to return the old state; afterwards both
    // values would be equal and the hook would never change. The pad gives way to every event the
    // hook reports outside it, not only to clicks.
    TrackShow<CMouseHandyInputPaneDigit>(g_digitPanes, show, IsShown(),
                                         [](CMouseHandyInputPaneDigit*, wxEventType) { return true; });
    RunWhileShown(m_timer, show);
    return wxDialog::Show(show);
}

// Kind 0 types the character after the comma. Kinds 1 to 5 are commands whose '0' is only a
// filler; 3 to 5 are the ones DigitPadQuotePrice answers.
std::string CMouseHandyInputPaneDigit::ButtonText(int id)
{
    if (id >= 1 && id <= 9) return std::string("0,") + char('0' + id);
    switch (id) {
    case 10: return "0,0";
    case 11: return "0,m";
    case 12: return "0,n";
    case 13: return std::string("0,") + char(8);
    case 14: return "1,0";
    case 15: return "2,0";
    case 16: return "3,0";
    case 17: return "4,0";
    case 18: return "5,0";
    default: return std::string();
    }
}

void CMouseHandyInputPaneDigit::OnButton(wxCommandEvent& event)
{
    // The parent has handled the choice by the time this returns, so the entry is normally
    // consumed before the next input event.
    HandChoice(GetParent(), wxEVT_MOUSE_INPUT_DIGIT, m_nTargetId, ButtonText(event.GetId()));
    event.Skip();
}

void CMouseHandyInputPaneDigit::OnTimer(wxTimerEvent&)
{
    // Going through Show(false) also stops this timer and releases the mouse hook.
    if (IsShown() && !qm::IsApplicationActive()) Show(false);
}

// ---------------------------------------------------------------------------------------------
// Contract chooser

CMouseHandyInputPane::CMouseHandyInputPane(wxWindow* parent, const wxString& title, const wxSize& size,
                                           const wxString& name)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxBORDER_NONE | wxBORDER_STATIC, name),
      m_pItems(new HandyProductItem[kMaxHandyProducts]()),
      m_timer(this)
{
    LogDialogCreation("CMouseHandyInputPane", __LINE__, this);
    Register(g_contractPanes, this);
    IPlatformSingleSvr* svr = OrderEntrySvr();
    // 1. The products of the service's product text.
    std::string text;
    if (svr) svr->GetProductInfoText(text);
    // Each call returns where the next entry starts; a null pointer, the end of the text or a full
    // item array ends the loop.
    for (const char* at = text.c_str(); at && *at && m_nItemCount < kMaxHandyProducts;) {
        HandyProductItem item;
        // Fields the parser does not set stay zero, so their text reads as empty and the code
        // count as 0.
        std::memset(&item, 0, sizeof item);
        bool hasCodes = false;
        at = ParseProductEntry(at, hasCodes, item);
        if (!hasCodes) continue;
        // Without UseComb only products of class '1' get a button.
        if (PlatformCfg::UseComb || item.cls == '1') m_pItems[m_nItemCount++] = item;
    }
    // 2. The product records by id, and the width unit from the longest short name (its
    // characters as the record holds them, GBK), widened to what this font needs to draw it.
    std::map<std::string, PlatformStru_ProductInfo> records;
    std::string longest;
    auto consider = [&longest](const std::string& name) {
        if (name.size() > longest.size()) longest = name;
    };
    if (svr) {
        std::vector<ExchangeProductInfoGroup> groups;
        svr->GetExchangeProductInfoGroups(groups);
        for (const ExchangeProductInfoGroup& g : groups)
            for (const PlatformStru_ProductInfo& p : g.Items) {
                // The last record wins when groups repeat a product id.
                records[Field(p.ProductID, sizeof p.ProductID)] = p;
                consider(Field(p.ProductName, sizeof p.ProductName));
            }
    }
    for (int i = 0; i < m_nItemCount; ++i) consider(Field(m_pItems[i].name, sizeof m_pItems[i].name));
    wxFont font = GetFont();
    font.SetPointSize(8);
    SetFont(font);
    const int chars = std::max<int>(1, (int)longest.size());
    // Four columns share this width. A longest name of 8 bytes gives 6 * 8 = 48; if it draws 44
    // pixels wide, 44 + 14 = 58 wins.
    const int w = std::max(6 * chars, GetTextExtent(qm::GbkToWx(longest)).x + 14);
    // Rounds up to full rows of four: 9 products need (9 + 3) / 4 = 3 rows.
    const int rows = (m_nItemCount + 3) / 4;
    const long style = wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL;
    // Both lists cover the same area as the buttons; the code shows one of the three views at a
    // time. The list ids start at 1001, just above the highest possible button id of 1000, so
    // FindWindow(i) over the button ids never hits a list.
    m_pContractList = new wxListCtrl(this, ID_CONTRACT_LIST, wxPoint(0, 0), wxSize(4 * w, 20 * rows), style,
                                     wxDefaultValidator, "listCtrl");
    m_pContractList->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, std::max(14 * chars, 4 * w - 4));
    m_pAllContractList = new wxListCtrl(this, ID_ALL_CONTRACT_LIST, wxPoint(0, 0), wxSize(4 * w, 20 * rows), style,
                                        wxDefaultValidator, "listCtrl");
    m_pAllContractList->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, svr && svr->GetPlatformType() == 2 ? 230 : 180);
    m_pContractList->Hide();
    m_pAllContractList->Hide();
    LoadContractList();
    // 6. The product buttons, banded by exchange.
    int band = 0;
    std::string lastExchange;
    for (int i = 0; i < m_nItemCount; ++i) {
        auto* b = new wxButton(this, i + 1, qm::GbkToWx(Field(m_pItems[i].name, sizeof m_pItems[i].name)),
                               wxPoint(w * (i % 4) + 1, 20 * (i / 4) + 1), wxSize(w - 1, 20), 0, wxDefaultValidator,
                               "button");
        // Only the product's first code is looked up, to find its exchange.
        const auto rec = records.find(Field(m_pItems[i].codes[0], sizeof m_pItems[i].codes[0]));
        if (rec != records.end()) {
            const std::string exchange = Field(rec->second.ExchangeID, sizeof rec->second.ExchangeID);
            // The band changes whenever the exchange differs from the previous known one, so
            // exchanges A, A, B, A give bands 1, 1, 2, 3: light, light, dark, light. A product
            // without a record keeps the current band.
            if (exchange != lastExchange) ++band;
            lastExchange = exchange;
        }
        b->SetBackgroundColour(band % 2 == 0 ? wxColour(201, 201, 201) : wxColour(239, 239, 239));
    }
    SetSize(4 * w + 1, 20 * rows + 1);
    // 8. The short name of every contract's product.
    for (const std::string& id : AllContracts()) {
        std::string product = LowerText(id);
        // Cuts the id at its first digit or space: "IF2401" becomes "if", while an id with neither
        // is compared whole.
        const size_t cut = product.find_first_of("0123456789 ");
        if (cut != std::string::npos) product.resize(cut);
        // The first product with a matching code names the contract; the map check ends the search
        // as soon as a name is stored. The limit of 32 keeps the index inside the code table
        // whatever count says.
        for (int i = 0; i < m_nItemCount && !m_mapContractName.count(id); ++i)
            for (int k = 0; k < m_pItems[i].count && k < 32; ++k)
                if (LowerText(Field(m_pItems[i].codes[k], 24)) == product) {
                    m_mapContractName[id] = Field(m_pItems[i].name, sizeof m_pItems[i].name);
                    break;
                }
    }
    Bind(wxEVT_BUTTON, &CMouseHandyInputPane::OnButton, this, 1, kMaxHandyProducts);
    Bind(wxEVT_TIMER, &CMouseHandyInputPane::OnTimer, this);
    for (wxListCtrl* list : {m_pContractList, m_pAllContractList}) {
        // The rows are drawn by an inner window of the control, which gets the mouse and keys.
        std::set<wxWindow*> surfaces{list};
        for (wxWindow* child : list->GetChildren()) surfaces.insert(child);
        for (wxWindow* surface : surfaces) {
            surface->Bind(wxEVT_KEY_DOWN, &CMouseHandyInputPane::OnListKeyDown, this);
            // Taking the press without Skip keeps the list's own press handling from running; the
            // row is chosen on release.
            surface->Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {});
            surface->Bind(wxEVT_LEFT_UP, &CMouseHandyInputPane::OnListLeftUp, this);
            surface->Bind(wxEVT_MOTION, &CMouseHandyInputPane::OnListMotion, this);
        }
    }
}

CMouseHandyInputPane::~CMouseHandyInputPane()
{
    m_timer.Stop();
    Unregister(g_contractPanes, this, IsShown());
}

bool CMouseHandyInputPane::Show(bool show)
{
    // Cleared on every call, also when the pane is already shown. A Show(true) after UpdateList
    // has listed matching contracts would therefore make mere mouse movement outside hide the pane
    // again.
    m_bContractListShown = 0;
    // While a list of contracts is shown only clicks outside hide the pane.
    TrackShow<CMouseHandyInputPane>(g_contractPanes, show, IsShown(), [](CMouseHandyInputPane* p, wxEventType t) {
        return !p->IsContractListShown() || qm::IsMouseButtonEvent(t);
    });
    RunWhileShown(m_timer, show);
    return wxDialog::Show(show);
}

void CMouseHandyInputPane::LoadContractList()
{
    std::vector<std::string> rows;
    for (const std::string& id : AllContracts()) rows.push_back(id);
    FillList(m_pAllContractList, rows);
}

void CMouseHandyInputPane::FillList(wxListCtrl* list, const std::vector<std::string>& rows)
{
    // Frozen so that the list is repainted once rather than per row. Refilling discards the old
    // rows, and with them the selection.
    list->Freeze();
    list->DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) list->InsertItem((long)i, qm::GbkToWx(rows[i]));
    list->Thaw();
}

// Expects m_pContractList to be filled already. The product buttons stay hidden until UpdateList
// is asked for them again.
void CMouseHandyInputPane::ShowContractList()
{
    m_pAllContractList->Hide();
    for (int i = 1; i <= m_nItemCount; ++i)
        if (wxWindow* b = FindWindow(i)) b->Hide();
    m_pContractList->Show();
    FocusWithin(m_pContractList);
    m_bContractListShown = 1;
}

void CMouseHandyInputPane::UpdateList(const std::string& text, bool showButtons)
{
    const OrderCfg* o = LoadedOrderCfg();
    const int style = o ? o->ContractListStyle.value : 1;
    // Style 1 offers the buttons, and style 0 does so unless the owner mode is 3; any other style
    // uses the plain list, where text and showButtons have no effect. Without a loaded
    // configuration style 1 applies.
    const bool buttons = style == 1 || (style == 0 && m_nOwnerMode != 3);
    if (!buttons) {
        m_pContractList->Hide();
        for (int i = 1; i <= m_nItemCount; ++i)
            if (wxWindow* b = FindWindow(i)) b->Hide();
        LoadContractList();  // the day's contracts, those that expired gone
        m_pAllContractList->Show();
        FocusWithin(m_pAllContractList);
        return;
    }
    if (showButtons) {
        m_pAllContractList->Hide();
        m_pContractList->Hide();
        for (int i = 1; i <= m_nItemCount; ++i)
            if (wxWindow* b = FindWindow(i)) b->Show();
        if (wxWindow* first = FindWindow(1)) FocusWithin(first);
        m_bContractListShown = 0;
        return;
    }
    // SelectedContract gets the id back by cutting at '(' and trimming blanks, so a change to this
    // row format has to be made there too. A contract without a known name shows empty
    // parentheses.
    auto display = [this](const std::string& id) {
        const auto n = m_mapContractName.find(id);
        return id + "  (" + (n == m_mapContractName.end() ? std::string() : n->second) + ")";
    };
    // A contract found both by its id and through its product yields the same row text, so the set
    // lists it once.
    std::set<std::string> rows;
    const std::string lower = LowerText(text);
    const std::set<std::string> all = AllContracts();
    // Matches the start of the id regardless of case; an empty text matches every contract.
    for (const std::string& id : all)
        if (LowerText(id).compare(0, lower.size(), lower) == 0) rows.insert(display(id));
    for (int i = 0; i < m_nItemCount; ++i) {
        const std::string key = Field(m_pItems[i].key, sizeof m_pItems[i].key);
        // Here the typed text is compared with the product key as typed, case included. Empty text
        // is skipped because the loop above has already listed everything.
        if (text.empty() || key.compare(0, text.size(), text) != 0) continue;
        for (int k = 0; k < m_pItems[i].count && k < 32; ++k) {
            const std::string product = LowerText(Field(m_pItems[i].codes[k], 24));
            for (const std::string& id : all) {
                const std::string l = LowerText(id);
                // The product code must be followed by a digit or a space, so code "a" takes
                // "a2401" but not "al2401".
                if (l.size() > product.size() && l.compare(0, product.size(), product) == 0 &&
                    (isdigit((unsigned char)l[product.size()]) || l[product.size()] == ' '))
                    rows.insert(display(id));
            }
        }
    }
    FillList(m_pContractList, std::vector<std::string>(rows.begin(), rows.end()));
    ShowContractList();
}

void CMouseHandyInputPane::OnButton(wxCommandEvent& event)
{
    const int n = event.GetId();
    // The handler is bound for all 1000 possible ids, so the upper check keeps the index within
    // the loaded products.
    if (n < 1 || n > m_nItemCount) return;
    const HandyProductItem& item = m_pItems[n - 1];
    const std::string name = Field(item.name, sizeof item.name);
    std::set<std::string> rows;
    const std::set<std::string> all = AllContracts();
    for (int k = 0; k < item.count && k < 32; ++k) {
        const std::string product = Field(item.codes[k], 24);
        if (product.empty()) continue;
        for (const std::string& id : all) {
            // Drops the first occurrence of the code, case included, and looks at what the rest
            // begins with. "IF" in "IF2401" leaves "2401" and is kept; "l" in "al2401" leaves
            // "a2401" and is not.
            const size_t at = id.find(product);
            if (at == std::string::npos) continue;
            const std::string rest = id.substr(0, at) + id.substr(at + product.size());
            if (!rest.empty() && (isdigit((unsigned char)rest[0]) || rest[0] == '-' || rest[0] == ' '))
                rows.insert(id + "  (" + name + ")");
        }
    }
    FillList(m_pContractList, std::vector<std::string>(rows.begin(), rows.end()));
    ShowContractList();
}

// Returns the contract list also when neither list is shown, so a caller that cares has to test
// IsShown, as TakeKeyboard does.
wxListCtrl* CMouseHandyInputPane::ShownList() const
{
    return m_pAllContractList->IsShown() ? m_pAllContractList : m_pContractList;
}

std::vector<std::string> CMouseHandyInputPane::ShownRows() const
{
    std::vector<std::string> rows;
    wxListCtrl* list = ShownList();
    for (long i = 0; i < list->GetItemCount(); ++i) rows.push_back(qm::WxToGbk(list->GetItemText(i)));
    return rows;
}

// "IF2401  (name)" is cut to "IF2401  " and trimmed to "IF2401"; a plain row without parentheses
// is returned as it is. No selection gives an empty text, which Send ignores.
std::string CMouseHandyInputPane::SelectedContract() const
{
    wxListCtrl* list = ShownList();
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return std::string();
    std::vector<std::string> parts;
    SplitString(parts, qm::WxToGbk(list->GetItemText(row)).c_str(), '(');
    std::string id = parts.empty() ? std::string() : parts[0];
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return id;
}

void CMouseHandyInputPane::Send(const std::string& contract)
{
    if (contract.empty()) return;
    // Queued, so the owner acts only after the list has finished handling the current click or
    // key.
    PostChoice(m_owner ? m_owner : GetParent(), wxEVT_MOUSE_INPUT_CONTRACT, 0, contract);
}

void CMouseHandyInputPane::ChooseRow(long row)
{
    wxListCtrl* list = ShownList();
    // Also absorbs the -1 that HitTest returns for a release beside the rows.
    if (row < 0 || row >= list->GetItemCount()) return;
    // The selection has to come first, because SelectedContract reads the contract from the
    // selected row.
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    g_strLastHandyContract = SelectedContract();
    Send(g_strLastHandyContract);
}

void CMouseHandyInputPane::FocusWithin(wxWindow* control)
{
    if (IsActive()) {
        control->SetFocus();
        return;
    }
    // The rows of a list are drawn and keyed by its inner window.
    auto* list = dynamic_cast<wxListCtrl*>(control);
    qm::FocusWithinInactiveWindow(list && !list->GetChildren().empty() ? list->GetChildren().front() : control);
}

void CMouseHandyInputPane::TakeKeyboard()
{
    Raise();
    wxListCtrl* list = ShownList();
    // Neither list shown means the product buttons are up.
    if (!list->IsShown()) {
        if (wxWindow* first = FindWindow(1)) first->SetFocus();
        return;
    }
    list->SetFocus();
    // An existing selection is kept; otherwise the first row is selected so that Enter has
    // something to send.
    if (list->GetItemCount() > 0 && list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) < 0)
        list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void CMouseHandyInputPane::OnListMotion(wxMouseEvent& event)
{
    wxListCtrl* list = ShownList();
    int flags = 0;
    // The event may come from the inner window, whose origin can differ from the list's, so the
    // position is converted through screen coordinates.
    const wxPoint at = list->ScreenToClient(static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(event.GetPosition()));
    const long row = list->HitTest(at, flags);
    // The selection follows the mouse, so Enter sends the row last pointed at. Off the rows the
    // selection stays, and a row already selected is not set again on each movement.
    if (row >= 0 && !(list->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
        list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void CMouseHandyInputPane::OnListLeftUp(wxMouseEvent& event)
{
    wxListCtrl* list = ShownList();
    int flags = 0;
    const wxPoint at = list->ScreenToClient(static_cast<wxWindow*>(event.GetEventObject())->ClientToScreen(event.GetPosition()));
    ChooseRow(list->HitTest(at, flags));
}

void CMouseHandyInputPane::OnListKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_RETURN && event.GetKeyCode() != WXK_NUMPAD_ENTER) {
        // Other keys go on to the list, which keeps its own arrow key navigation working.
        event.Skip();
        return;
    }
    // Enter sends the selected row (nothing without one), not the last click of any chooser.
    const std::string contract = SelectedContract();
    Show(false);
    Send(contract);
}

void CMouseHandyInputPane::OnTimer(wxTimerEvent&)
{
    if (IsShown() && !qm::IsApplicationActive()) Show(false);
}

// ---------------------------------------------------------------------------------------------
// Volume chooser

MouseHandyInputPaneVolume::MouseHandyInputPaneVolume(wxWindow* parent) : wxPopupTransientWindow(parent, wxBORDER_NONE)
{
    m_panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel");
    m_panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* column = new wxBoxSizer(wxVERTICAL);
    // No button exists yet, so this only loads the numbers the labels below are made from.
    RefreshVolumes();
    wxBoxSizer* row = nullptr;
    for (int i = 0; i < 9; ++i) {
        if (i % 3 == 0) row = new wxBoxSizer(wxHORIZONTAL);
        const wxString label = wxString::Format("%d", m_nVolume[i]);
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log",
                                                Gbk("即将创建m_button[%d], pParent=%lx, id=%d, label=%s").c_str(), i,
                                                (unsigned long)(uintptr_t)m_panel, i + 1,
                                                qm::WxToGbk(label).c_str());
        m_button[i] = new wxButton(m_panel, i + 1, label, wxDefaultPosition, wxSize(36, 32), 0, wxDefaultValidator,
                                   "button");
        CFileOpr::GetInstance()->FormatDailyLog("log_Quillmarsh", "log", Gbk("完成创建m_button[%d]=%lx").c_str(), i,
                                                (unsigned long)(uintptr_t)m_button[i]);
        row->Add(m_button[i], 0, wxALL, 0);
        // A row joins the column once its third button is in, at i = 2, 5 and 8.
        if (i % 3 == 2) column->Add(row, 0, wxALL, 0);
    }
    m_panel->SetSizer(column);
    // Sizes the panel to its buttons first; the pop-up then takes its client size from the panel.
    column->SetSizeHints(m_panel);
    SetClientSize(m_panel->GetSize());
    m_panel->Bind(wxEVT_BUTTON, &MouseHandyInputPaneVolume::OnButton, this, 1, 9);
    Bind(wxEVT_CHAR_HOOK, &MouseHandyInputPaneVolume::OnKey, this);
}

void MouseHandyInputPaneVolume::RefreshVolumes()
{
    const OrderCfg* o = LoadedOrderCfg();
    // Without a loaded configuration the previous volumes stay, at first the defaults of the
    // member.
    if (!o) return;
    for (int i = 0; i < 9; ++i) {
        m_nVolume[i] = o->Volume.v[i];
        if (m_button[i]) m_button[i]->SetLabel(wxString::Format("%d", m_nVolume[i]));
    }
}

void MouseHandyInputPaneVolume::Popup(wxWindow* focus)
{
    // The configured volumes may have changed since the last opening, so numbers and labels are
    // reloaded each time.
    RefreshVolumes();
    wxPopupTransientWindow::Popup(focus ? focus : m_panel);
}

void MouseHandyInputPaneVolume::OnButton(wxCommandEvent& event)
{
    const int n = event.GetId();
    Dismiss();
    // The volume comes from the array, not the label: with the defaults, button 6 sends "10".
    if (n >= 1 && n <= 9) PostChoice(GetParent(), wxEVT_MOUSE_INPUT_VOLUME, 0, wxString::Format("%d", m_nVolume[n - 1]).ToStdString());
    event.Skip();
}

void MouseHandyInputPaneVolume::OnKey(wxKeyEvent& event)
{
    int code = event.GetKeyCode();
    // Maps keypad digits to the ordinary ones, so both take the same path below.
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) code = '0' + (code - WXK_NUMPAD0);
    if (code == WXK_ESCAPE) {
        Dismiss();
        return;
    }
    // Keys that are not plain digits pass on and leave the pop-up open.
    if (code < '0' || code > '9' || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    Dismiss();
    // Handled before the next key: that one goes on in the field after this digit.
    HandChoice(GetParent(), wxEVT_MOUSE_INPUT_VOLUME, 0, std::string(1, char(code)));
}
