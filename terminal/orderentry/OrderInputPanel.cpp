/*
 * Builds the standard order form, lays out its rows and turns typing, spins, arrow keys and hot
 * keys into order values. A contract edit goes through OnContractText, which expands shortcut
 * keys, informs the mouse panes and notifies the parent; spins and arrow keys meet in StepPrice
 * and StepVolume. The handlers share two guards: m_ready blocks them until construction is done,
 * and m_filling marks text written by code, so that it is not taken for typing. The two toggles
 * read false for automatic and true for manual, and manual edits move them to true. Layout depends
 * on the items of list 8101 and is redone on every resize.
 */
#include "terminal/orderentry/OrderInputPanel.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/odcombo.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanes.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/widgets/StaticTexts.h"

// Both widths are static, so every panel shares them: OnSize of one panel rewrites the values that
// the next panel built will read in CreateControls. With the defaults a row takes 5 + 40 + 128 =
// 173 pixels.
int COrderInputPanel::s_labelWidth = 40;
int COrderInputPanel::s_fieldWidth = 128;

namespace {

const wxColour kPanelBack(255, 255, 240);


// The rows of the configured items: the focusable field first.
struct ItemRow {
    // Compared with the column ids that ConfiguredItems reads from list 8101. An id without a row
    // here is passed over by the layout.
    int item;
    std::vector<int> ids;
};
const ItemRow kRows[] = {
    {1, {ID_OIP_CONTRACT, ID_OIP_CONTRACT_LABEL}},
    {2, {ID_OIP_DIRECTION, ID_OIP_DIRECTION_LABEL, ID_OIP_HEDGE_LABEL}},
    {3, {ID_OIP_OPENCLOSE, ID_OIP_OPENCLOSE_TOGGLE, ID_OIP_SWAP}},
    {4, {ID_OIP_PRICE, ID_OIP_PRICE_TOGGLE, ID_OIP_PRICE_SPIN}},
    {5, {ID_OIP_VOLUME, ID_OIP_VOLUME_LABEL, ID_OIP_VOLUME_SPIN}},
    {6, {ID_OIP_ACCOUNT, ID_OIP_ACCOUNT_LABEL}},
};

// Without a service the hedge choice counts as enabled, so the label is hidden only when a service
// is there and refuses order type 9.
bool HedgeItemEnabled()
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    return !svr || svr->IsOrderTypeEnabled(9);
}

} // namespace

bool IsMarketPriceText(const wxString& text) { return text.CmpNoCase(WxTxt("OLS_MARKET")) == 0; }

double LeadingNumber(const wxString& text)
{
    const std::string s = std::string(text.utf8_str());
    char* end = nullptr;
    // strtod reads the locale's decimal point; the C locale's point is what the fields hold.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    // Parsing stops at the first character that does not belong to a number, so "12.5x" gives
    // 12.5. If the C locale cannot be created, the current locale's decimal point applies.
    double v = c ? strtod_l(s.c_str(), &end, c) : std::strtod(s.c_str(), &end);
    if (c) freelocale(c);
    // strtod also accepts words such as "inf" and "nan"; the finite check turns those, and
    // overflowing numbers, into 0 before they can reach price arithmetic.
    if (end == s.c_str() || !std::isfinite(v)) return 0;
    return v;
}

// Reads the leading whole number, so "12.7" gives 12 and a text without digits gives 0. Values
// outside the int range are clamped to plus or minus 2147483647 instead of being cut by the cast.
int LeadingInteger(const wxString& text)
{
    const std::string s = std::string(text.utf8_str());
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str()) return 0;
    if (v > 2147483647L) return 2147483647;
    if (v < -2147483647L) return -2147483647;
    return (int)v;
}

// Truncates the price to a multiple of the tick, towards zero, then moves one tick on only where
// that multiple is not already on the wanted side. With tick 0.2, 10.3 truncates to 10.2: up gives
// 10.4, down gives 10.2. For -0.3 the multiple is -0.2: up gives -0.2, down gives -0.4. A price on
// the grid always moves a full tick.
double StepByTick(double p, double t, bool up)
{
    if (t < 1e-6) return p;
    // The small push away from zero keeps a price on the grid from falling one tick short: a
    // quotient computed as 51.9999999999 must truncate to 52, not 51.
    const double q = p > 0 ? p / t + 9e-10 : p / t - 9e-10;
    const double d = t * std::trunc(q);
    if (up) return (std::fabs(p - d) < 9e-10 || p > 0) ? d + t : d;
    return (std::fabs(p - d) < 9e-10 || p < 0) ? d - t : d;
}

wxBEGIN_EVENT_TABLE(COrderInputPanel, CBaseInputPanel)
    EVT_PAINT(COrderInputPanel::OnPaint)
    EVT_SIZE(COrderInputPanel::OnSize)
    EVT_TEXT(ID_OIP_CONTRACT, COrderInputPanel::OnContractText)
    EVT_TEXT(ID_OIP_PRICE, COrderInputPanel::OnPriceText)
    EVT_SPIN_UP(ID_OIP_PRICE_SPIN, COrderInputPanel::OnPriceSpinUp)
    EVT_SPIN_DOWN(ID_OIP_PRICE_SPIN, COrderInputPanel::OnPriceSpinDown)
    EVT_SPIN_UP(ID_OIP_VOLUME_SPIN, COrderInputPanel::OnVolumeSpinUp)
    EVT_SPIN_DOWN(ID_OIP_VOLUME_SPIN, COrderInputPanel::OnVolumeSpinDown)
    EVT_COMMAND(wxID_ANY, wxEVT_TOGGLE_STATIC_TEXT, COrderInputPanel::OnToggle)
    EVT_COMMAND(wxID_ANY, wxEVT_CFG_CHANGED, COrderInputPanel::OnStyleChanged)
wxEND_EVENT_TABLE()

COrderInputPanel::COrderInputPanel(wxWindow* parent, const wxString& name)
    : CBaseInputPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    SetBackgroundColour(kPanelBack);
    wxFont bold = GetFont();
    bold.MakeBold();
    SetFont(bold);
    CreateControls();
    m_panes.reset(new OrderInputPanes(this));
    if (IPlatformSingleSvr* svr = OrderEntrySvr()) {
        std::string user, broker;
        svr->GetBrokerIDUserID(user, broker, 0);
        if (!user.empty()) m_account->Append(qm::GbkToWx(user));
    }
    if (m_account->GetCount() > 0) m_account->SetSelection(0);
    // Filling the fields raises text events while m_ready is still 0, so OnContractText and
    // OnPriceText ignore them and the parent gets no contract notice from a half-built panel.
    ClearInput();
    UpdateDirectionColour();
    LayoutItems();
    m_ready = 1;
    // Replaces the texts given in CreateControls, which come partly from other keys. The account
    // label is created empty and gets its text only here.
    ReloadText();
}

COrderInputPanel::~COrderInputPanel() = default;

void COrderInputPanel::CreateControls()
{
    const int L = s_labelWidth, F = s_fieldWidth;
    new wxStaticText(this, ID_OIP_CONTRACT_LABEL, WxTxt("STATIC_CONTACT_TEXT"), wxPoint(5, 5), wxSize(L, 20), 0,
                     "staticText");
    m_contract = new wxTextCtrl(this, ID_OIP_CONTRACT, wxEmptyString, wxPoint(5 + L, 5), wxSize(F, 20), 0,
                                wxDefaultValidator, "text");
    m_contract->SetMaxLength(64);
    // Placed left of the visible area and part of no layout row. It mirrors the contract field:
    // OnContractText copies the text into it and the arrow keys move its selection.
    m_contractList = new wxOwnerDrawnComboBox(this, ID_OIP_CONTRACT_LIST, wxEmptyString, wxPoint(-1000, 5),
                                              wxSize(L, 20), 0, nullptr, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    new wxStaticText(this, ID_OIP_DIRECTION_LABEL, WxTxt("STATIC_DIRECT_TEXT"), wxPoint(5, 27), wxSize(L, 20), 0,
                     "staticText");
    const wxString directions[] = {WxTxt("OLS_BUY"), WxTxt("OLS_SELL")};
    m_direction = new wxOwnerDrawnComboBox(this, ID_OIP_DIRECTION, directions[0], wxPoint(5 + L, 27),
                                           wxSize(F / 2 + 12, 20), 2, directions, wxCB_READONLY, wxDefaultValidator,
                                           "comboBox");
    // The hedge label and the swap box start here, 8 pixels after the half-width combo. With
    // widths 40 and 128 the combo ends at 5 + 40 + 64 + 12 = 121 and hx is 129.
    const int hx = 5 + L + F / 2 + 20;
    m_hedgeLabel = new wxStaticText(this, ID_OIP_HEDGE_LABEL, WxTxt("OLS_SPECULATION"), wxPoint(hx, 28),
                                    wxSize(L + F + 5 - hx, 18),
                                    wxBORDER_STATIC | wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
    IPlatformSingleSvr* svr = OrderEntrySvr();
    // With no hedge label beside it, the direction combo takes the whole field width.
    if (svr && !svr->IsOrderTypeEnabled(9)) {
        m_direction->SetSize(F, 20);
        m_hedgeLabel->Hide();
    }
    m_openCloseToggle = new ToggleStaticText(this, ID_OIP_OPENCLOSE_TOGGLE, WxTxt("STATIC_OFFSETFLAG_TEXT"),
                                             WxTxt("STATIC_OFFSETFLAG_AUTO"), "staticText");
    m_openCloseToggle->SetSize(5, 51, L, 20);
    const wxString offsets[] = {WxTxt("OLS_OPEN"), WxTxt("OLS_CLOSE_TODAY"), WxTxt("OLS_CLOSE")};
    m_openClose = new wxOwnerDrawnComboBox(this, ID_OIP_OPENCLOSE, offsets[0], wxPoint(5 + L, 49),
                                           wxSize(F / 2 + 12, 20), 3, offsets, wxCB_READONLY, wxDefaultValidator,
                                           "comboBox");
    // The toolkit cannot draw a check box with its text in this width: the box alone, its text
    // beside it.
    m_swap = new wxCheckBox(this, ID_OIP_SWAP, wxEmptyString, wxPoint(hx, 49), wxSize(20, 20), 0, wxDefaultValidator,
                            "check");
    m_swapHomeX = hx;
    m_swapLabel = new wxStaticText(this, wxID_ANY, WxTxt("OLS_SWAP"), wxPoint(hx + 20, 51),
                                   wxSize(std::max(L + F + 5 - hx - 20, 1), 18), wxST_NO_AUTORESIZE, "staticText");
    m_priceToggle = new ToggleStaticText(this, ID_OIP_PRICE_TOGGLE, WxTxt("STATIC_AUTOLIMITPRICE_TEXT"),
                                         WxTxt("STATIC_AUTOMARKETPRICE_TEXT"), "staticText");
    m_priceToggle->SetSize(5, 73, L, 20);
    m_price = new wxTextCtrl(this, ID_OIP_PRICE, wxEmptyString, wxPoint(5 + L, 71), wxSize(F - 16, 20), 0,
                             wxDefaultValidator, "text");
    m_price->SetMaxLength(20);
    m_priceSpin = new ArrowSpin(this, ID_OIP_PRICE_SPIN, wxPoint(5 + L + F - 16, 71), wxSize(16, 20), "wxSpinButton");
    new wxStaticText(this, ID_OIP_VOLUME_LABEL, WxTxt("STATIC_VOLUME_TEXT"), wxPoint(5, 93), wxSize(L, 20), 0,
                     "staticText");
    m_volume = new wxTextCtrl(this, ID_OIP_VOLUME, wxEmptyString, wxPoint(5 + L, 93), wxSize(F - 16, 20), 0,
                              wxDefaultValidator, "text");
    // Four characters keep typed volumes within 9999, the same ceiling StepVolume applies.
    m_volume->SetMaxLength(4);
    m_volumeSpin = new ArrowSpin(this, ID_OIP_VOLUME_SPIN, wxPoint(5 + L + F - 16, 93), wxSize(16, 20), "wxSpinButton");
    new wxStaticText(this, ID_OIP_ACCOUNT_LABEL, wxEmptyString, wxPoint(5, 115), wxSize(L, 20), 0, "staticText");
    m_account = new wxOwnerDrawnComboBox(this, ID_OIP_ACCOUNT, wxEmptyString, wxPoint(5 + L, 115), wxSize(F, 20), 0,
                                         nullptr, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    m_account->SetTextCtrlStyle(0);
    if (m_account->GetTextCtrl()) m_account->GetTextCtrl()->SetMaxLength(20);

    // Mouse events do not travel up to the parent window as command events do, so the click must
    // be bound on the label itself.
    m_hedgeLabel->Bind(wxEVT_LEFT_UP, &COrderInputPanel::OnHedgeClick, this);
    m_direction->Bind(wxEVT_COMBOBOX, &COrderInputPanel::OnDirectionChosen, this);
    m_openClose->Bind(wxEVT_COMBOBOX, &COrderInputPanel::OnOpenCloseChosen, this);
    RaiseClickOf(m_contract, this, wxEVT_CONTRACT_FIELD_CLICK);
    RaiseClickOf(m_price, this, wxEVT_PRICE_FIELD_CLICK);
    RaiseClickOf(m_volume, this, wxEVT_VOLUME_FIELD_CLICK);
}

bool COrderInputPanel::Show(bool show)
{
    if (!show && m_panes) m_panes->HideAll();
    return CBaseInputPanel::Show(show);
}

void COrderInputPanel::SetInstrumentID(const std::string& id)
{
    // This flag does not silence OnContractText, which tests m_filling. SetValue still raises the
    // text event, so a caller that wants no shortcut lookup and no notice to the parent must set
    // m_filling first, as SetFromLocalOrder does.
    m_contractListFlag = 0;
    m_contract->SetValue(qm::GbkToWx(id));
    m_contract->SetInsertionPointEnd();
    m_contractListFlag = 1;
}

std::string COrderInputPanel::GetInstrumentID() const { return Gbk(m_contract->GetValue()); }
std::string COrderInputPanel::GetAccount() const { return Gbk(m_account->GetValue()); }
void COrderInputPanel::SetAccountText(const std::string& account) { m_account->SetValue(qm::GbkToWx(account)); }

void COrderInputPanel::SetDirection(bool buy)
{
    // Selecting by code raises no combo event, so OnDirectionChosen does not run: the colour has
    // to be refreshed here, and the automatic open/close choice is left alone.
    m_direction->SetSelection(buy ? 0 : 1);
    UpdateDirectionColour();
}

bool COrderInputPanel::IsBuy() const { return m_direction->GetSelection() == 0; }

void COrderInputPanel::SetOpenClose(int choice)
{
    // A disabled combo keeps its choice, which protects the one fixed by EnableItemsByMode from
    // hot keys, clearing and the automatic choice.
    if (!m_openClose->IsEnabled() || choice < 0 || choice > 2) return;
    m_openClose->SetSelection(choice);
}

int COrderInputPanel::GetOpenClose() const { return m_openClose->GetSelection(); }

void COrderInputPanel::SetHedge(int hedge)
{
    if (hedge < 0 || hedge > 2) return;
    m_hedge = hedge;
    UpdateHedgeLabel();
}

void COrderInputPanel::SetPriceText(const wxString& text)
{
    // Stops OnPriceText from switching the price toggle to manual. The flag ends at 0 whatever it
    // was before, so a caller in the middle of a longer fill must raise it again.
    m_filling = 1;
    m_price->SetValue(text);
    m_filling = 0;
}

wxString COrderInputPanel::GetPriceText() const { return m_price->GetValue(); }

void COrderInputPanel::SetPrice(double price) { SetPriceText(wxString::FromUTF8(FormatPriceByTick(price, m_priceTick))); }

// A text that does not start with a number reads as 0, so a caller must test for the market-price
// word with IsMarketPriceText before relying on this value.
double COrderInputPanel::GetPrice() const { return LeadingNumber(m_price->GetValue()); }

void COrderInputPanel::SetVolume(int volume) { m_volume->SetValue(wxString::Format("%d", volume)); }

int COrderInputPanel::GetVolume() const { return LeadingInteger(m_volume->GetValue()); }

bool COrderInputPanel::IsSwap() const { return m_swap->GetValue(); }

void COrderInputPanel::UpdateHedgeLabel()
{
    static const char* const kKeys[] = {"OLS_SPECULATION", "OLS_ARBITRAGE", "OLS_HEDGE"};
    if (m_hedge >= 0 && m_hedge <= 2) m_hedgeLabel->SetLabel(WxTxt(kKeys[m_hedge]));
}

void COrderInputPanel::UpdateDirectionColour()
{
    // These colours apply only while no order configuration is loaded.
    wxColour buy(255, 255, 240), sell(0, 128, 255);
    if (const OrderCfg* order = LoadedOrderCfg()) {
        buy = ColourFromCfg(order->BuyColor.value);
        sell = ColourFromCfg(order->SellColor.value);
    }
    m_panelColour = IsBuy() ? buy : sell;
    // Relies on the order of the ids: this range holds the labels, the toggles, the hedge label
    // and the swap box, while the input fields come before it and keep their own background. The
    // swap label has no fixed id and is coloured separately.
    for (int id = ID_OIP_CONTRACT_LABEL; id <= ID_OIP_SWAP; ++id)
        if (wxWindow* w = FindWindow(id)) w->SetBackgroundColour(m_panelColour);
    if (m_swapLabel) m_swapLabel->SetBackgroundColour(m_panelColour);
    Refresh();
}

void COrderInputPanel::ClearInput()
{
    SetInstrumentID("");
    SetDirection(true);
    SetOpenClose(0);
    SetPriceText(wxEmptyString);
    m_volume->SetValue("0");
    m_hedge = 0;
    UpdateHedgeLabel();
    m_swap->SetValue(false);
    m_account->SetValue(wxEmptyString);
}

// Action 2 resets contract, direction, open/close, price and volume; 3 empties price and volume; 4
// empties the volume; other values change nothing. Hedge, swap and account survive each of them.
// An emptied volume still reads as 0 through GetVolume.
void COrderInputPanel::ClearAfterOrder(int action)
{
    switch (action) {
    case 2:
        SetInstrumentID("");
        SetDirection(true);
        SetOpenClose(0);
        // Written without m_filling, unlike in ClearInput, so the text event reaches OnPriceText
        // like a typed change.
        m_price->SetValue(wxEmptyString);
        m_volume->SetValue(wxEmptyString);
        break;
    case 3:
        m_price->SetValue(wxEmptyString);
        m_volume->SetValue(wxEmptyString);
        break;
    case 4: m_volume->SetValue(wxEmptyString); break;
    default: break;
    }
}

void COrderInputPanel::SetFromLocalOrder(const PlatformStru_InputOrder& o)
{
    // Held while the order is copied in, so that its contract is neither looked up as a shortcut
    // key nor announced to the parent.
    m_filling = 1;
    SetAccountText(InputOrderAccount(o));
    // The field is a fixed-size array that may be filled to its last byte, so the length is
    // bounded by the array and not by a terminating zero.
    SetInstrumentID(std::string(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID)));
    SetDirection(o.Direction == '0');
    if (m_openClose->IsEnabled()) {
        const char f = o.CombOffsetFlag[0];
        // Offset '0' selects open and '3' close today; every other flag falls to plain close.
        m_openClose->SetSelection(f == '0' ? 0 : f == '3' ? 1 : 2);
    }
    if (o.OrderPriceType == '1') SetPriceText(WxTxt("OLS_MARKET"));
    else SetPrice(o.LimitPrice);
    // SetPriceText, which SetPrice also goes through, has just reset the flag to 0.
    m_filling = 1;
    SetVolume(o.VolumeTotalOriginal);
    // Flags '1' to '3' become 0 to 2; anything else falls back to 0, which keeps m_hedge a valid
    // index for the label keys.
    const int hedge = o.CombHedgeFlag[0] - '1';
    m_hedge = (hedge >= 0 && hedge <= 2) ? hedge : 0;
    UpdateHedgeLabel();
    m_swap->SetValue(o.IsSwapOrder != 0);
    m_filling = 0;
}

void COrderInputPanel::EnableItemsByMode(int mode)
{
    // Everything is enabled first, so that restrictions of the previous mode do not pile up. The
    // loop depends on the ids being contiguous: a new control needs an id inside this range to be
    // covered here and in LayoutItems.
    for (int id = ID_OIP_CONTRACT; id <= ID_OIP_SWAP; ++id)
        if (wxWindow* w = FindWindow(id)) w->Enable(true);
    std::vector<int> off;
    switch (mode) {
    case 1: off = {ID_OIP_CONTRACT, ID_OIP_OPENCLOSE_TOGGLE, ID_OIP_PRICE_TOGGLE}; break;
    case 2:
        off = {ID_OIP_CONTRACT, ID_OIP_DIRECTION, ID_OIP_OPENCLOSE, ID_OIP_PRICE, ID_OIP_VOLUME, ID_OIP_HEDGE_LABEL,
               ID_OIP_SWAP, ID_OIP_PRICE_SPIN, ID_OIP_VOLUME_SPIN, ID_OIP_ACCOUNT, ID_OIP_OPENCLOSE_TOGGLE,
               ID_OIP_PRICE_TOGGLE};
        break;
    case 3:
        // The choice is set directly and the combo then disabled; from then on SetOpenClose
        // refuses to change it.
        m_openClose->SetSelection(0);
        off = {ID_OIP_OPENCLOSE_TOGGLE, ID_OIP_PRICE_TOGGLE, ID_OIP_OPENCLOSE};
        break;
    case 4: off = {ID_OIP_PRICE_TOGGLE, ID_OIP_PRICE, ID_OIP_PRICE_SPIN}; break;
    default: break;
    }
    for (int id : off)
        if (wxWindow* w = FindWindow(id)) w->Enable(false);
    if (mode == 4 && m_openClose->IsEnabled()) m_openClose->SetSelection(2);
}

// Returns the items in configured order, which is also the order of the rows on screen. Without a
// configuration manager the list is empty and the layout shows nothing.
std::vector<int> COrderInputPanel::ConfiguredItems() const
{
    std::vector<int> items;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return items;
    const int n = cfg->GetListColumnCount(8101);
    for (int i = 0; i < n; ++i)
        if (ListColumnCfg* c = cfg->GetListColumn(8101, i)) items.push_back(c->id);
    return items;
}

namespace {
// The swap label after its box, at least as wide as its text. Where the panel's edge would cut
// the text the label moves left over the box's margin, and then the box into the 8 pixels
// between it and the choice before it, keeping 2 of them.
void PlaceSwapLabel(wxWindow* panel, wxWindow* box, int boxHomeX, wxWindow* label, int y)
{
    const int width = std::max(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x);
    const int edge = panel->GetClientSize().x;
    int boxX = boxHomeX;
    // With the box at 129, a panel 178 wide and a text of 35, the label would start at min(149,
    // 143) = 143. That is nearer than 16 pixels to the box, so the box moves 2 left to 127 and the
    // label stays at 143. A text too long even after the full 6 pixel shift runs past the edge.
    int x = std::min(boxX + 20, edge - width);
    if (x < boxX + 16) {
        boxX -= std::min(boxX + 16 - x, 6);
        x = boxX + 16;
    }
    box->Move(boxX, box->GetPosition().y);
    label->SetSize(x, y, width, label->GetSize().y);
}
} // namespace

void COrderInputPanel::LayoutItems()
{
    // Hides every control first, so items no longer configured disappear and only the rows found
    // below come back.
    for (int id = ID_OIP_CONTRACT; id <= ID_OIP_SWAP; ++id)
        if (wxWindow* w = FindWindow(id)) w->Hide();
    m_swapLabel->Hide();
    const std::vector<int> items = ConfiguredItems();
    const int n = (int)items.size();
    int y = 1, pitch = 22;
    if (n >= 2) {
        // Spreads the free height evenly above, between and below the 20 pixel rows. A height of
        // 140 with six items gives (140 - 120) / 7 = 2, so rows start at 2, 24, 46 and so on. If
        // the height is too small the gap stays at 1 and the last rows run past the bottom.
        int gap = (GetClientSize().y - 20 * n) / (n + 1);
        if (gap < 1) gap = 1;
        pitch = gap + 20;
        y = gap;
    }
    m_shownItems.clear();
    if (n == 0) return;
    const bool hedgeShown = HedgeItemEnabled();
    for (int item : items) {
        for (const ItemRow& row : kRows) {
            if (row.item != item) continue;
            // Only the first id of a row is recorded, so IsItemShown answers false for labels,
            // toggles and spins even when they are visible.
            m_shownItems.push_back(row.ids[0]);
            for (int id : row.ids) {
                wxWindow* w = FindWindow(id);
                if (!w) continue;
                if (id == ID_OIP_HEDGE_LABEL && !hedgeShown) continue;
                int dy = 0;
                if (id == ID_OIP_OPENCLOSE_TOGGLE || id == ID_OIP_PRICE_TOGGLE) dy = 2;
                if (id == ID_OIP_HEDGE_LABEL) dy = 1;
                if (item == 6) {
                    // The account row is resized to the current widths, while the other rows keep
                    // their x and size and move only vertically.
                    if (id == ID_OIP_ACCOUNT_LABEL) w->SetSize(5, y, s_labelWidth, 20);
                    else w->SetSize(5 + s_labelWidth, y, s_fieldWidth, 20);
                } else {
                    w->Move(w->GetPosition().x, y + dy);
                }
                w->Show();
                if (id == ID_OIP_SWAP) {
                    PlaceSwapLabel(this, m_swap, m_swapHomeX, m_swapLabel, y + 2);
                    m_swapLabel->Show();
                }
            }
        }
        y += pitch;
    }
}

void COrderInputPanel::GetShownItems(std::vector<int>& out) const
{
    // Appends to the caller's list without clearing it, so lists from several panels can be
    // joined.
    out.insert(out.end(), m_shownItems.begin(), m_shownItems.end());
}

bool COrderInputPanel::IsItemShown(int id) const
{
    for (int s : m_shownItems)
        if (s == id) return true;
    return false;
}

void COrderInputPanel::SetAccountList(const std::vector<std::string>& accounts)
{
    m_account->Clear();
    for (const std::string& a : accounts) m_account->Append(qm::GbkToWx(a));
    if (!accounts.empty()) m_account->SetSelection(0);
}

void COrderInputPanel::FillContractList()
{
    m_contracts.clear();
    m_contractList->Clear();
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr) return;
    std::set<std::string> all;
    svr->GetInstrumentList(all, "");
    // The set delivers the contracts ascending and without duplicates. The arrow keys in
    // ProcessKeyDown need that order, and need the combo to hold the same entries at the same
    // indexes.
    m_contracts.assign(all.begin(), all.end());
    wxArrayString items;
    for (const std::string& c : m_contracts) items.Add(qm::GbkToWx(c));
    m_contractList->Append(items);
    if (m_panes) m_panes->ReloadContracts();
}

void COrderInputPanel::NotifyContract(const std::string& contract, int id) { NotifyContractChanged(this, contract, id); }

bool ContractOfShortKey(std::string& text)
{
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::vector<NumberShortKeyItem>* keys = cfg && cfg->IsLoaded() ? cfg->GetNumberShortKeyList() : nullptr;
    for (size_t i = 0; keys && i < keys->size(); ++i) {
        const NumberShortKeyItem& k = (*keys)[i];
        // The whole text must equal the key, and the first match in the list wins. The text is
        // left untouched when nothing matches.
        if (text != std::string(k.ShortKey, strnlen(k.ShortKey, sizeof k.ShortKey))) continue;
        text = std::string(k.Symbol, strnlen(k.Symbol, sizeof k.Symbol));
        return true;
    }
    return false;
}

void NotifyContractChanged(wxWindow* panel, const std::string& contract, int id)
{
    int32_t entry = 0;
    // The event carries only the number of the shared entry, so without a stored entry there is
    // nothing to announce and the parent is not called.
    if (!PutShareData(contract.c_str(), nullptr, entry, 0, 0)) return;
    wxCommandEvent e(wxEVT_INSTRUMENT_CHANGED, id);
    e.SetInt(entry);
    e.SetEventObject(panel);
    if (panel->GetParent()) panel->GetParent()->GetEventHandler()->ProcessEvent(e);
}

void COrderInputPanel::OnContractText(wxCommandEvent& event)
{
    if (!m_ready || m_filling) return;
    std::string t = GetInstrumentID();
    m_contractList->SetValue(qm::GbkToWx(t));
    // Writing the contract raises the text event again, so this handler first runs nested for the
    // full contract and then continues here with the same text. The parent can therefore be told
    // twice about one shortcut key.
    if (ContractOfShortKey(t)) SetInstrumentID(t);
    if (m_panes) m_panes->OnContractTyped(t);
    NotifyContract(t, event.GetId());
}

void COrderInputPanel::OnPriceText(wxCommandEvent&)
{
    // A price the user changes ends the automatic price: the toggle goes to manual unless it is
    // there already.
    if (m_ready && !m_filling && !m_priceToggle->GetToggle()) m_priceToggle->SetToggle(true);
}

void COrderInputPanel::StepPrice(bool up)
{
    double p = StepByTick(GetPrice(), m_priceTick, up);
    p = LimitPriceToBand(p, m_upperLimit, m_lowerLimit);
    // Written without m_filling on purpose of effect: the text event reaches OnPriceText, so
    // stepping the price switches the toggle to manual just as typing does.
    m_price->SetValue(wxString::FromUTF8(FormatPriceByTick(p, m_priceTick)));
}

void COrderInputPanel::StepVolume(bool up)
{
    int v = GetVolume();
    if (up && v < 9999) ++v;
    if (!up && v > 0) --v;
    SetVolume(v);
}

void COrderInputPanel::OnPriceSpinUp(wxSpinEvent&) { StepPrice(true); }
void COrderInputPanel::OnPriceSpinDown(wxSpinEvent&) { StepPrice(false); }
void COrderInputPanel::OnVolumeSpinUp(wxSpinEvent&) { StepVolume(true); }
void COrderInputPanel::OnVolumeSpinDown(wxSpinEvent&) { StepVolume(false); }

void COrderInputPanel::OnToggle(wxCommandEvent& event)
{
    wxEventType type;
    if (event.GetId() == ID_OIP_OPENCLOSE_TOGGLE) type = wxEVT_AUTO_OPENCLOSE_CHANGED;
    else if (event.GetId() == ID_OIP_PRICE_TOGGLE) type = wxEVT_PRICE_FOLLOW_CHANGED;
    else return;
    ToggleStaticText* t = event.GetId() == ID_OIP_OPENCLOSE_TOGGLE ? m_openCloseToggle : m_priceToggle;
    auto* e = new wxCommandEvent(type, event.GetId());
    // The value sent is the reverse of the toggle: 1 means automatic is on, 0 means manual.
    e->SetInt(t->GetToggle() ? 0 : 1);
    // wxQueueEvent takes ownership of the event and delivers it later from the event loop. Without
    // a parent nobody takes it over, so it is deleted here.
    if (GetParent()) wxQueueEvent(GetParent(), e);
    else delete e;
}

void COrderInputPanel::OnDirectionChosen(wxCommandEvent&)
{
    if (!m_openCloseToggle->GetToggle()) {
        int total = 0, today = 0;
        GetCanCloseVolumes(GetInstrumentID(), IsBuy() ? 0 : 1, m_hedge, total, GetAccount(), today);
        // In automatic mode the closable volume decides: today's volume first, then any volume,
        // otherwise open. A total of 5 with 3 from today selects close today; 5 with none from
        // today selects close; 0 selects open.
        SetOpenClose(today >= 1 ? 1 : total >= 1 ? 2 : 0);
    }
    UpdateDirectionColour();
}

// A choice made by hand switches to manual, so the next change of direction does not overwrite it.
void COrderInputPanel::OnOpenCloseChosen(wxCommandEvent&) { m_openCloseToggle->SetToggle(true); }

void COrderInputPanel::OnHedgeClick(wxMouseEvent& event)
{
    m_hedge = m_hedge >= 2 ? 0 : m_hedge + 1;
    UpdateHedgeLabel();
    event.Skip();
}

void COrderInputPanel::OnStyleChanged(wxCommandEvent& event)
{
    UpdateDirectionColour();
    if (const OrderCfg* order = LoadedOrderCfg()) m_openCloseToggle->SetToggle(!order->bAutoOpenClose.value);
    event.Skip();
}

void COrderInputPanel::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBrush(wxBrush(m_panelColour));
    dc.SetPen(wxPen(wxColour(172, 168, 153), 1));
    dc.DrawRectangle(GetClientRect());
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(1, 1, 1, 139);
}

void COrderInputPanel::OnSize(wxSizeEvent& event)
{
    const int W = GetClientSize().x - 5;
    if (W > 0) {
        // The field gets what the label leaves, less a 5 pixel right margin. A client width of 178
        // gives W = 173, a label of 57 and a field of 111, so the row ends at 5 + 57 + 111 = 173.
        s_labelWidth = W / 3;
        s_fieldWidth = W - W / 3 - 5;
    }
    LayoutItems();
    event.Skip();
}

void COrderInputPanel::ProcessKeyDown(wxKeyEvent& event)
{
    const int id = event.GetId();
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        if (m_panes) m_panes->OnEnter(id);
        event.Skip();
        return;
    }
    if (key == WXK_DOWN || key == WXK_UP) {
        // Down is consumed only when the panes take it into a chooser; otherwise it is passed on
        // like Up.
        if (key == WXK_DOWN && m_panes && m_panes->StepIntoChooser(id)) return;
        event.Skip();
        return;
    }
    if (key == WXK_LEFT || key == WXK_RIGHT) {
        const bool right = key == WXK_RIGHT;
        if (id == ID_OIP_CONTRACT) {
            const std::string text = GetInstrumentID();
            int index = -1;
            if (text.empty() && !m_contracts.empty()) index = 0;
            // Finds the first contract that starts with the text. As the list is ascending, an
            // exact match comes before longer names with the same start, so the equality test
            // below sees it.
            for (size_t i = 0; index < 0 && i < m_contracts.size(); ++i)
                if (m_contracts[i].compare(0, text.size(), text) == 0) index = (int)i;
            if (index < 0) {
                event.Skip();
                return;
            }
            // A partial text only completes to its first match; a full contract moves on to its
            // neighbour. With ag2406 and ag2412 listed, "ag" becomes ag2406, and the next Right
            // gives ag2412. At either end the contract stays and is announced again.
            if (!text.empty() && m_contracts[index] == text) {
                if (right && index + 1 < (int)m_contracts.size()) ++index;
                if (!right && index > 0) --index;
            }
            m_contractList->SetSelection(index);
            // Keeps OnContractText out, so the parent hears of the step once, through the explicit
            // call below.
            m_filling = 1;
            SetInstrumentID(m_contracts[index]);
            m_filling = 0;
            NotifyContract(m_contracts[index], ID_OIP_CONTRACT);
            return;
        }
        if (id == ID_OIP_PRICE) {
            StepPrice(right);
            return;
        }
        if (id == ID_OIP_VOLUME) {
            StepVolume(right);
            return;
        }
        event.Skip();
        return;
    }
    const OrderCfg* order = LoadedOrderCfg();
    if (!order) {
        event.Skip();
        return;
    }
    int c = key;
    // Digits of the number pad count as the ordinary digits, so one configured digit serves both
    // keys.
    if (c >= WXK_NUMPAD0 && c <= WXK_NUMPAD9) c = '0' + (c - WXK_NUMPAD0);
    // A value of 0 means no hot key is set. Key-down codes of letters are upper case, so a
    // configured letter matches only in that form.
    auto is = [c](const CfgChar& hot) { return hot.value != 0 && (int)(unsigned char)hot.value == c; };
    if (id == ID_OIP_DIRECTION) {
        if (is(order->BuyHotKey)) SetDirection(true);
        else if (is(order->SellHotKey)) SetDirection(false);
        else event.Skip();
        return;
    }
    if (id == ID_OIP_OPENCLOSE) {
        if (is(order->OpenOrderHotKey)) SetOpenClose(0);
        else if (is(order->CloseTodayVolumnHotKey)) SetOpenClose(1);
        else if (is(order->CloseOrderHotKey)) SetOpenClose(2);
        else event.Skip();
        return;
    }
    event.Skip();
}

void COrderInputPanel::ReloadText()
{
    if (wxWindow* w = FindWindow(ID_OIP_CONTRACT_LABEL)) w->SetLabel(WxTxt("OLS_CONTRACT"));
    if (wxWindow* w = FindWindow(ID_OIP_DIRECTION_LABEL)) w->SetLabel(WxTxt("OLS_BUY_SELL"));
    if (wxWindow* w = FindWindow(ID_OIP_VOLUME_LABEL)) w->SetLabel(WxTxt("OLS_QTY"));
    if (wxWindow* w = FindWindow(ID_OIP_ACCOUNT_LABEL)) w->SetLabel(WxTxt("OLS_ACCOUNT"));
    UpdateHedgeLabel();
    m_openCloseToggle->SetTexts(WxTxt("OLS_OPENCLOSE"), WxTxt("OLS_AUTO"));
    m_priceToggle->SetTexts(WxTxt("OLS_PRICE3"), WxTxt("OLS_T_PRICE"));
    // The position in the list carries the meaning, with IsBuy testing for index 0, so the texts
    // can be replaced in any language as long as the order stays.
    m_direction->SetString(0, WxTxt("OLS_BUY"));
    m_direction->SetString(1, WxTxt("OLS_SELL"));
    m_openClose->SetString(0, WxTxt("OLS_OPEN"));
    m_openClose->SetString(1, WxTxt("OLS_CLOSE_TODAY"));
    m_openClose->SetString(2, WxTxt("OLS_CLOSE"));
    // Changing an item's string does not by itself refresh the text shown in the closed combo, so
    // the selected item is written back.
    if (m_direction->GetSelection() >= 0) m_direction->SetValue(m_direction->GetString(m_direction->GetSelection()));
    if (m_openClose->GetSelection() >= 0) m_openClose->SetValue(m_openClose->GetString(m_openClose->GetSelection()));
    m_swapLabel->SetLabel(WxTxt("OLS_SWAP"));
}

std::string COrderInputPanel::GetUserInputText() const
{
    // The text is assembled in UTF-8 and converted as a whole at the end. Each part must therefore
    // be UTF-8; the results of getters such as GetInstrumentID have already been through Gbk and
    // would not fit in.
    std::string text = "标准下单数据：\n";
    for (int item : ConfiguredItems()) {
        switch (item) {
        case 1: text += "合约ID=[" + std::string(m_contract->GetValue().utf8_str()) + "],\t "; break;
        case 2: text += "买卖方向=[" + std::string(m_direction->GetValue().utf8_str()) + "],\t "; break;
        case 3: text += "开平=[" + std::string(m_openClose->GetValue().utf8_str()) + "],\t "; break;
        case 4: text += "价格=[" + std::string(m_price->GetValue().utf8_str()) + "],\t "; break;
        case 5: text += "手数=[" + std::string(m_volume->GetValue().utf8_str()) + "],\t "; break;
        case 6: text += "交易账号=[" + std::string(m_account->GetValue().utf8_str()) + "],\t "; break;
        default: break;
        }
    }
    text += "\n";
    return Gbk(wxString::FromUTF8(text));
}
