/*
 * Builds and runs an order form whose rows follow the configured columns of list 8101. The
 * constructor creates the controls once; LayoutItems then hides them and places those that have a
 * configured row. The controls themselves hold the order, as setters write into them and getters
 * parse them back. Text entered in the contract field passes through OnContractText to
 * NotifyContract, while order type, direction and arrow events adjust the fields that depend on
 * them. The flags m_constructed and m_updating keep contract writes made during construction and
 * arrow-key stepping from being handled as typing.
 */
#include "terminal/orderentry/NorvOrderInputPanel.h"

#include <cstring>
#include <set>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/odcombo.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/ListCfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanes.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/widgets/StaticTexts.h"

namespace {

// Per item number: field, label and spin (0 when none).
struct NorvItem {
    int item, field, label, spin;
};
// The item numbers are the column ids of list 8101, and GetUserInputText switches on the same
// numbers, so a new item needs an entry in both places. Item 3 has the open/close toggle where the
// others have a plain label.
const NorvItem kItems[] = {
    {1, ID_NOIP_CONTRACT, ID_NOIP_CONTRACT_LABEL, 0},     {7, ID_NOIP_ORDER_TYPE, ID_NOIP_ORDER_TYPE_LABEL, 0},
    {2, ID_NOIP_DIRECTION, ID_NOIP_DIRECTION_LABEL, 0},   {3, ID_NOIP_OPENCLOSE, ID_NOIP_OPENCLOSE_TOGGLE, 0},
    {4, ID_NOIP_PRICE, ID_NOIP_PRICE_LABEL, ID_NOIP_PRICE_SPIN}, {8, ID_NOIP_LIMIT_PRICE, ID_NOIP_LIMIT_LABEL, ID_NOIP_LIMIT_SPIN},
    {5, ID_NOIP_VOLUME, ID_NOIP_VOLUME_LABEL, ID_NOIP_VOLUME_SPIN}, {6, ID_NOIP_ACCOUNT, ID_NOIP_ACCOUNT_LABEL, 0},
};

// Returns a pointer into the static table, or null for a number without an entry; NorvLayoutRows
// uses the null to drop such numbers.
const NorvItem* ItemOf(int item)
{
    for (const NorvItem& i : kItems)
        if (i.item == item) return &i;
    return nullptr;
}

// Keeps the configured order, which becomes the row order. Null columns are left out, and without
// a configuration manager the list is empty, so LayoutItems shows no row.
std::vector<int> ConfiguredItems()
{
    std::vector<int> items;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return items;
    const int n = cfg->GetListColumnCount(8101);
    for (int i = 0; i < n; ++i)
        if (ListColumnCfg* c = cfg->GetListColumn(8101, i)) items.push_back(c->id);
    return items;
}


} // namespace

std::vector<NorvRow> NorvLayoutRows(const std::vector<int>& items, int& pitch)
{
    // The count includes numbers that ItemOf rejects below, so an unknown item still narrows the
    // pitch although it takes no row.
    const int c = (int)items.size();
    pitch = 22;
    if (c >= 2) {
        // Spreads 20-pixel rows over a height of 154. Six items leave a gap of 34 / 5 = 6.8, and
        // 6.8 + 20 + 0.3 is cut to a pitch of 27; eight items give a negative gap, which is raised
        // to 0 for a pitch of 20.
        float g = (154.0f - 20.0f * c) / (float)(c - 1);
        if (g < 0) g = 0;
        pitch = (int)(g + 20.0f + 0.30000001192092896f);
    }
    std::vector<NorvRow> rows;
    // Starting one pitch above the first row lets the loop add before it stores, so the first
    // accepted item lands at y = 5 and a rejected one leaves no hole.
    int y = 5 - pitch;
    for (int n : items) {
        if (!ItemOf(n)) continue;
        y += pitch;
        rows.push_back({n, y});
    }
    return rows;
}

CNorvOrderInputPanel::CNorvOrderInputPanel(wxWindow* parent, const wxString& name)
    : CBaseInputPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    SetBackgroundColour(wxColour(255, 255, 240));
    // The font is set before the controls are created because children take over the parent's font
    // at creation.
    wxFont bold = GetFont();
    bold.MakeBold();
    SetFont(bold);
    m_panes.reset(new OrderInputPanes(this));
    // Labels start empty and without a position; ReloadText gives them their text and LayoutItems
    // their place.
    auto label = [this](int id) { new wxStaticText(this, id, wxEmptyString, wxDefaultPosition, wxSize(56, 20)); };
    const long ro = wxCB_READONLY;
    label(ID_NOIP_CONTRACT_LABEL);
    auto* contract = new wxTextCtrl(this, ID_NOIP_CONTRACT, wxEmptyString, wxDefaultPosition, wxSize(112, 20));
    contract->SetMaxLength(30);
    // This list is a companion to the contract field: it is created off to the left and
    // LayoutItems hides it. FillContractList fills it and the arrow keys keep its selection in
    // step.
    new wxOwnerDrawnComboBox(this, ID_NOIP_CONTRACT_LIST, wxEmptyString, wxPoint(-1000, 0), wxSize(56, 20), 0, nullptr,
                             wxCB_DROPDOWN);
    label(ID_NOIP_ORDER_TYPE_LABEL);
    // The item positions are the order type codes that SetOrderType switches on, so the order here
    // and in ReloadText must stay the same.
    const wxString types[] = {WxTxt("ORDERTYPE_LIMIT"), WxTxt("ORDERTYPE_MARKET"), WxTxt("ORDERTYPE_STOP"),
                              WxTxt("ORDERTYPE_STOPLIMIT")};
    new wxOwnerDrawnComboBox(this, ID_NOIP_ORDER_TYPE, wxEmptyString, wxDefaultPosition, wxSize(112, 20), 4, types, ro);
    label(ID_NOIP_DIRECTION_LABEL);
    const wxString directions[] = {WxTxt("OLS_BUY"), WxTxt("OLS_SELL")};
    new wxOwnerDrawnComboBox(this, ID_NOIP_DIRECTION, wxEmptyString, wxDefaultPosition, wxSize(56, 20), 2, directions, ro);
    new wxCheckBox(this, ID_NOIP_HEDGE, WxTxt("OLS_HEDGE"), wxDefaultPosition, wxSize(50, 20));
    new ToggleStaticText(this, ID_NOIP_OPENCLOSE_TOGGLE, WxTxt("STATIC_OFFSETFLAG_TEXT"), WxTxt("STATIC_OFFSETFLAG_AUTO"));
    FindWindow(ID_NOIP_OPENCLOSE_TOGGLE)->SetSize(56, 20);
    const wxString offsets[] = {WxTxt("OLS_OPEN"), WxTxt("OLS_CLOSE")};
    new wxOwnerDrawnComboBox(this, ID_NOIP_OPENCLOSE, wxEmptyString, wxDefaultPosition, wxSize(112, 20), 2, offsets, ro);
    label(ID_NOIP_PRICE_LABEL);
    (new wxTextCtrl(this, ID_NOIP_PRICE, wxEmptyString, wxDefaultPosition, wxSize(96, 20)))->SetMaxLength(20);
    new ArrowSpin(this, ID_NOIP_PRICE_SPIN, wxDefaultPosition, wxSize(16, 20), "wxSpinButton");
    label(ID_NOIP_LIMIT_LABEL);
    (new wxTextCtrl(this, ID_NOIP_LIMIT_PRICE, wxEmptyString, wxDefaultPosition, wxSize(96, 20)))->SetMaxLength(20);
    new ArrowSpin(this, ID_NOIP_LIMIT_SPIN, wxDefaultPosition, wxSize(16, 20), "wxSpinButton");
    label(ID_NOIP_VOLUME_LABEL);
    (new wxTextCtrl(this, ID_NOIP_VOLUME, wxEmptyString, wxDefaultPosition, wxSize(96, 20)))->SetMaxLength(4);
    new ArrowSpin(this, ID_NOIP_VOLUME_SPIN, wxDefaultPosition, wxSize(16, 20), "wxSpinButton");
    label(ID_NOIP_ACCOUNT_LABEL);
    auto* account = new wxOwnerDrawnComboBox(this, ID_NOIP_ACCOUNT, wxEmptyString, wxDefaultPosition, wxSize(112, 20),
                                             0, nullptr, wxCB_DROPDOWN);
    if (account->GetTextCtrl()) account->GetTextCtrl()->SetMaxLength(20);
    IPlatformSingleSvr* svr = OrderEntrySvr();
    // Without the hedge box the direction choice takes the full field width of 112; with it, the
    // choice keeps 56 pixels and the box fits to its right.
    if (svr && !HedgeSwitchedOn()) {
        FindWindow(ID_NOIP_DIRECTION)->SetSize(112, 20);
        FindWindow(ID_NOIP_HEDGE)->Hide();
    }
    if (svr) {
        std::string user, broker;
        svr->GetBrokerIDUserID(user, broker, 0);
        if (!user.empty()) account->Append(qm::GbkToWx(user));
    }
    if (account->GetCount() > 0) account->SetSelection(0);

    Bind(wxEVT_TEXT, &CNorvOrderInputPanel::OnContractText, this, ID_NOIP_CONTRACT);
    Bind(wxEVT_TOGGLE_STATIC_TEXT, &CNorvOrderInputPanel::OnToggle, this);
    // The selected index is passed on as the type. Only a user's choice raises this event, so code
    // that selects an item itself must also call SetOrderType, as ClearInput does.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { SetOrderType(e.GetSelection()); }, ID_NOIP_ORDER_TYPE);
    Bind(wxEVT_COMBOBOX, &CNorvOrderInputPanel::OnDirectionChosen, this, ID_NOIP_DIRECTION);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        // A manual choice ends the automatic open/close.
        if (auto* t = static_cast<ToggleStaticText*>(FindWindow(ID_NOIP_OPENCLOSE_TOGGLE)); t && !t->GetToggle())
            t->SetToggle(true);
    }, ID_NOIP_OPENCLOSE);
    // One handler serves the three spins, told apart by id; whatever is neither the volume nor the
    // price spin steps the limit price.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) {
        if (e.GetId() == ID_NOIP_VOLUME_SPIN) StepVolume(true);
        else StepPrice(e.GetId() == ID_NOIP_PRICE_SPIN ? ID_NOIP_PRICE : ID_NOIP_LIMIT_PRICE, true);
    });
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) {
        if (e.GetId() == ID_NOIP_VOLUME_SPIN) StepVolume(false);
        else StepPrice(e.GetId() == ID_NOIP_PRICE_SPIN ? ID_NOIP_PRICE : ID_NOIP_LIMIT_PRICE, false);
    });
    Bind(wxEVT_PAINT, &CNorvOrderInputPanel::OnPaint, this);
    RaiseClickOf(contract, this, wxEVT_CONTRACT_FIELD_CLICK);
    // Runs on showing as well as on hiding, so no pane stays open when the panel's visibility
    // changes.
    Bind(wxEVT_SHOW, [this](wxShowEvent&) {
        if (m_panes) m_panes->HideAll();
    });
    Bind(wxEVT_CFG_CHANGED, [this](wxCommandEvent& e) {
        UpdateDirectionColour();
        // Skipping passes the configuration event on to further handlers.
        e.Skip();
    });
    // ClearInput writes the contract field and so raises a text event; m_constructed is still 0
    // here, which makes OnContractText ignore it.
    ClearInput();
    UpdateDirectionColour();
    LayoutItems();
    m_constructed = 1;
    ReloadText();
}

// Defined here, where OrderInputPanes is a complete type, because the header only forward-declares
// it and the unique_ptr needs the full type to delete it.
CNorvOrderInputPanel::~CNorvOrderInputPanel() = default;

// The cast is unchecked, so the id must be that of a text control of this panel. Choice has the
// same condition for the combo boxes.
wxTextCtrl* CNorvOrderInputPanel::Field(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }
wxOwnerDrawnComboBox* CNorvOrderInputPanel::Choice(int id) const
{
    return static_cast<wxOwnerDrawnComboBox*>(FindWindow(id));
}

// Depends on order type 9 being enabled at the service and is false without a service. It is asked
// again on each layout, not cached.
bool CNorvOrderInputPanel::HedgeSwitchedOn() const
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    return svr && svr->IsOrderTypeEnabled(9);
}

// Looks up the texts afresh on each call, so it can be run again after a language change without
// rebuilding the controls.
void CNorvOrderInputPanel::ReloadText()
{
    static const std::pair<int, const char*> kLabels[] = {
        {ID_NOIP_CONTRACT_LABEL, "STATIC_CONTRACT_TEXT"}, {ID_NOIP_ORDER_TYPE_LABEL, "STATIC_ORDERTYPE_TEXT"},
        {ID_NOIP_DIRECTION_LABEL, "STATIC_DIRECT_TEXT"},  {ID_NOIP_VOLUME_LABEL, "STATIC_VOLUME_TEXT"},
        {ID_NOIP_ACCOUNT_LABEL, "STATIC_ACCOUNT_TEXT"},   {ID_NOIP_HEDGE, "OLS_HEDGE"},
        {ID_NOIP_PRICE_LABEL, "STATIC_PRICE_TEXT"},       {ID_NOIP_LIMIT_LABEL, "STATIC_LIMITPRICE_TEXT"}};
    for (const auto& l : kLabels)
        if (wxWindow* w = FindWindow(l.first)) w->SetLabel(WxTxt(l.second));
    auto relabel = [this](int id, std::initializer_list<const char*> keys) {
        wxOwnerDrawnComboBox* c = Choice(id);
        // The selection is saved and set again after the items are renamed, so the closed box
        // shows the new text and the user's choice survives. The keys must come in the order used
        // at construction.
        const int sel = c->GetSelection();
        unsigned i = 0;
        for (const char* k : keys) c->SetString(i++, WxTxt(k));
        c->SetSelection(sel);
    };
    relabel(ID_NOIP_DIRECTION, {"OLS_BUY", "OLS_SELL"});
    relabel(ID_NOIP_OPENCLOSE, {"OLS_OPEN", "OLS_CLOSE"});
    relabel(ID_NOIP_ORDER_TYPE, {"ORDERTYPE_LIMIT", "ORDERTYPE_MARKET", "ORDERTYPE_STOP", "ORDERTYPE_STOPLIMIT"});
}

// Replaces the whole list and selects the first account; an empty list leaves nothing selected.
void CNorvOrderInputPanel::SetAccountList(const std::vector<std::string>& accounts)
{
    wxOwnerDrawnComboBox* c = Choice(ID_NOIP_ACCOUNT);
    c->Clear();
    for (const std::string& a : accounts) c->Append(qm::GbkToWx(a));
    if (!accounts.empty()) c->SetSelection(0);
}

void CNorvOrderInputPanel::FillContractList()
{
    m_contracts.clear();
    wxOwnerDrawnComboBox* c = Choice(ID_NOIP_CONTRACT_LIST);
    c->Clear();
    // The set delivers the contracts sorted and without duplicates. Both the list control and
    // m_contracts are filled from it, so an index means the same contract in each, which
    // ProcessKeyDown relies on.
    std::set<std::string> all;
    if (IPlatformSingleSvr* svr = OrderEntrySvr()) svr->GetInstrumentList(all, "");
    m_contracts.assign(all.begin(), all.end());
    for (const std::string& id : m_contracts) c->Append(qm::GbkToWx(id));
}

// SetValue raises a text event at once, so OnContractText runs inside this call unless a flag
// stops it. Automatic completion is off for just that time, so a write by the program can be told
// from typing.
void CNorvOrderInputPanel::SetInstrumentID(const std::string& id)
{
    m_autoComplete = false;
    Field(ID_NOIP_CONTRACT)->SetValue(qm::GbkToWx(id));
    Field(ID_NOIP_CONTRACT)->SetInsertionPointEnd();
    m_autoComplete = true;
}

std::string CNorvOrderInputPanel::GetInstrumentID() const { return Gbk(Field(ID_NOIP_CONTRACT)->GetValue()); }
std::string CNorvOrderInputPanel::GetAccount() const { return Gbk(Choice(ID_NOIP_ACCOUNT)->GetValue()); }

// Matches the price fields to the type but does not move the order type choice itself. Fields that
// are switched off are also emptied, so that an old number is not read as part of the order;
// ChangeValue does this without raising a text event. Other values, such as -1 for no selection,
// change nothing.
void CNorvOrderInputPanel::SetOrderType(int type)
{
    auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids) FindWindow(id)->Enable(on);
    };
    switch (type) {
    case 0:
    case 2:
        enable({ID_NOIP_PRICE, ID_NOIP_PRICE_SPIN}, true);
        enable({ID_NOIP_LIMIT_PRICE, ID_NOIP_LIMIT_SPIN}, false);
        Field(ID_NOIP_LIMIT_PRICE)->ChangeValue(wxEmptyString);
        break;
    case 1:
        enable({ID_NOIP_PRICE, ID_NOIP_PRICE_SPIN, ID_NOIP_LIMIT_PRICE, ID_NOIP_LIMIT_SPIN}, false);
        Field(ID_NOIP_PRICE)->ChangeValue(wxEmptyString);
        Field(ID_NOIP_LIMIT_PRICE)->ChangeValue(wxEmptyString);
        break;
    case 3: enable({ID_NOIP_PRICE, ID_NOIP_PRICE_SPIN, ID_NOIP_LIMIT_PRICE, ID_NOIP_LIMIT_SPIN}, true); break;
    default: break;
    }
}

int CNorvOrderInputPanel::GetOrderType() const { return Choice(ID_NOIP_ORDER_TYPE)->GetSelection(); }

// Selecting by code raises no combo event, so OnDirectionChosen does not run: the colour is
// updated here and the open/close choice stays as it was.
void CNorvOrderInputPanel::SetDirection(bool buy)
{
    Choice(ID_NOIP_DIRECTION)->SetSelection(buy ? 0 : 1);
    UpdateDirectionColour();
}

// An empty selection counts as sell, since only index 0 is buy.
bool CNorvOrderInputPanel::IsBuy() const { return Choice(ID_NOIP_DIRECTION)->GetSelection() == 0; }

// A disabled open/close choice keeps its value and the call is ignored.
void CNorvOrderInputPanel::SetOpenClose(int choice)
{
    wxOwnerDrawnComboBox* c = Choice(ID_NOIP_OPENCLOSE);
    if (!c->IsEnabled()) return;
    c->SetSelection(choice == 0 ? 0 : choice == 2 ? 1 : wxNOT_FOUND);
}

// Reverses the mapping of SetOpenClose: item 0 gives 0, item 1 gives 2, and no selection gives -1.
int CNorvOrderInputPanel::GetOpenClose() const
{
    const int sel = Choice(ID_NOIP_OPENCLOSE)->GetSelection();
    return sel == 0 ? 0 : sel == 1 ? 2 : -1;
}

int CNorvOrderInputPanel::GetHedge() const
{
    return static_cast<wxCheckBox*>(FindWindow(ID_NOIP_HEDGE))->GetValue() ? 2 : 0;
}

void CNorvOrderInputPanel::SetHedge(int hedge)
{
    static_cast<wxCheckBox*>(FindWindow(ID_NOIP_HEDGE))->SetValue(hedge == 2);
}

bool CNorvOrderInputPanel::IsAutoOpenClose() const
{
    return !static_cast<ToggleStaticText*>(FindWindow(ID_NOIP_OPENCLOSE_TOGGLE))->GetToggle();
}

// A disabled field is emptied instead of filled, so a price arriving for a market order does not
// appear. Call SetOrderType first when both change. SetLimitPrice works the same way.
void CNorvOrderInputPanel::SetPrice(double price)
{
    wxTextCtrl* f = Field(ID_NOIP_PRICE);
    f->ChangeValue(f->IsEnabled() ? wxString::FromUTF8(FormatPriceByTick(price, m_priceTick)) : wxString());
}

void CNorvOrderInputPanel::SetLimitPrice(double price)
{
    wxTextCtrl* f = Field(ID_NOIP_LIMIT_PRICE);
    f->ChangeValue(f->IsEnabled() ? wxString::FromUTF8(FormatPriceByTick(price, m_priceTick)) : wxString());
}

double CNorvOrderInputPanel::GetPrice() const { return LeadingNumber(Field(ID_NOIP_PRICE)->GetValue()); }
double CNorvOrderInputPanel::GetLimitPrice() const { return LeadingNumber(Field(ID_NOIP_LIMIT_PRICE)->GetValue()); }
wxString CNorvOrderInputPanel::GetPriceText() const { return Field(ID_NOIP_PRICE)->GetValue(); }
wxString CNorvOrderInputPanel::GetLimitPriceText() const { return Field(ID_NOIP_LIMIT_PRICE)->GetValue(); }
void CNorvOrderInputPanel::SetVolume(int volume) { Field(ID_NOIP_VOLUME)->ChangeValue(wxString::Format("%d", volume)); }
int CNorvOrderInputPanel::GetVolume() const { return LeadingInteger(Field(ID_NOIP_VOLUME)->GetValue()); }

// Steps from the number now in the field, so typed text counts: 100.4 with a tick of 0.2 goes to
// 100.6 upwards. Going through the setters keeps the tick format and leaves a disabled field
// empty.
void CNorvOrderInputPanel::StepPrice(int id, bool up)
{
    const double p = LeadingNumber(Field(id)->GetValue()) + (up ? m_priceTick : -m_priceTick);
    id == ID_NOIP_PRICE ? SetPrice(p) : SetLimitPrice(p);
}

// Stays within 0 to 9999, the upper end matching the four characters the volume field accepts.
void CNorvOrderInputPanel::StepVolume(bool up)
{
    int v = GetVolume();
    if (up && v < 9999) ++v;
    if (!up && v > 0) --v;
    SetVolume(v);
}

// Does not touch the automatic open/close toggle, and a disabled open/close choice keeps its item.
// Once the panel is built, resetting the contract goes through OnContractText as typing does.
void CNorvOrderInputPanel::ClearInput()
{
    SetInstrumentID("");
    Choice(ID_NOIP_ORDER_TYPE)->SetSelection(0);
    SetOrderType(0);
    Choice(ID_NOIP_DIRECTION)->SetSelection(0);
    UpdateDirectionColour();
    if (Choice(ID_NOIP_OPENCLOSE)->IsEnabled()) Choice(ID_NOIP_OPENCLOSE)->SetSelection(0);
    Field(ID_NOIP_PRICE)->ChangeValue(wxEmptyString);
    Field(ID_NOIP_LIMIT_PRICE)->ChangeValue(wxEmptyString);
    SetVolume(0);
    static_cast<wxCheckBox*>(FindWindow(ID_NOIP_HEDGE))->SetValue(false);
    Choice(ID_NOIP_ACCOUNT)->SetValue(wxEmptyString);
}

// Uses built-in colours until the order configuration is loaded. The result is kept in
// m_panelColour because OnPaint fills the background with it.
void CNorvOrderInputPanel::UpdateDirectionColour()
{
    wxColour buy(255, 255, 240), sell(0, 128, 255);
    if (const OrderCfg* o = LoadedOrderCfg()) {
        buy = ColourFromCfg(o->BuyColor.value);
        sell = ColourFromCfg(o->SellColor.value);
    }
    m_panelColour = IsBuy() ? buy : sell;
    SetBackgroundColour(m_panelColour);
    // Relies on the ids from the contract label to the hedge box being consecutive: they cover the
    // labels, the toggle and the box, while the input fields lie below the range and keep their
    // own colour.
    for (int id = ID_NOIP_CONTRACT_LABEL; id <= ID_NOIP_HEDGE; ++id)
        if (wxWindow* w = FindWindow(id)) w->SetBackgroundColour(m_panelColour);
    Refresh();
}

// Can be run again after a change to the items, because it hides the whole id range before showing
// the configured rows. The columns fit together: a 56-pixel label at 5 ends at 61, and a 96-pixel
// field at 61 ends at 157, where the spin starts.
void CNorvOrderInputPanel::LayoutItems()
{
    for (int id = ID_NOIP_CONTRACT; id <= ID_NOIP_HEDGE; ++id)
        if (wxWindow* w = FindWindow(id)) w->Hide();
    int pitch = 22;
    const std::vector<NorvRow> rows = NorvLayoutRows(ConfiguredItems(), pitch);
    m_focusIds.clear();
    for (const NorvRow& r : rows) {
        const NorvItem* it = ItemOf(r.item);
        // Recorded in row order, which is the order GetShownItems hands out.
        m_focusIds.push_back(it->field);
        FindWindow(it->label)->Move(5, r.y);
        FindWindow(it->label)->Show();
        FindWindow(it->field)->Move(61, r.y);
        FindWindow(it->field)->Show();
        if (it->spin) {
            FindWindow(it->spin)->Move(157, r.y);
            FindWindow(it->spin)->Show();
        }
        if (r.item == 2 && HedgeSwitchedOn()) {
            FindWindow(ID_NOIP_HEDGE)->Move(123, r.y + 1);
            FindWindow(ID_NOIP_HEDGE)->Show();
        }
    }
}

// Appends to the caller's list without clearing it.
void CNorvOrderInputPanel::GetShownItems(std::vector<int>& out) const
{
    out.insert(out.end(), m_focusIds.begin(), m_focusIds.end());
}

void CNorvOrderInputPanel::NotifyContract(const std::string& contract)
{
    NotifyContractChanged(this, contract, ID_NOIP_CONTRACT);
}

// Ignores events raised before construction ends or while ProcessKeyDown writes a contract. If
// ContractOfShortKey accepts the text, the field is rewritten before the parent side and the panes
// are told.
void CNorvOrderInputPanel::OnContractText(wxCommandEvent&)
{
    if (!m_constructed || m_updating) return;
    std::string t = GetInstrumentID();
    if (ContractOfShortKey(t)) SetInstrumentID(t);
    NotifyContract(t);
    if (m_panes) m_panes->OnContractTyped(t);
}

void CNorvOrderInputPanel::OnToggle(wxCommandEvent& event)
{
    if (event.GetId() != ID_NOIP_OPENCLOSE_TOGGLE || !GetParent()) return;
    // The event is queued, so the parent handles it later from the event loop; wxQueueEvent takes
    // ownership, hence the new without a delete.
    auto* e = new wxCommandEvent(wxEVT_AUTO_OPENCLOSE_CHANGED, ID_NOIP_OPENCLOSE_TOGGLE);
    e->SetInt(IsAutoOpenClose() ? 1 : 0);
    wxQueueEvent(GetParent(), e);
}

void CNorvOrderInputPanel::OnDirectionChosen(wxCommandEvent&)
{
    if (IsAutoOpenClose()) {
        // As the standard panel: close today, else close, else open.
        int total = 0, today = 0;
        // Both volumes start at 0, so with nothing to close the choice falls to open. A total of 3
        // with 0 from today selects close.
        GetCanCloseVolumes(GetInstrumentID(), IsBuy() ? 0 : 1, GetHedge(), total, GetAccount(), today);
        SetOpenClose(today >= 1 ? 1 : total >= 1 ? 2 : 0);
    }
    UpdateDirectionColour();
}

void CNorvOrderInputPanel::OnPaint(wxPaintEvent&)
{
    // A paint handler must create a wxPaintDC, even if it drew nothing, or the area stays invalid
    // and is painted again on Windows.
    wxPaintDC dc(this);
    dc.SetBrush(wxBrush(m_panelColour));
    dc.SetPen(wxPen(wxColour(172, 168, 153)));
    const wxSize s = GetClientSize();
    dc.DrawRectangle(0, 0, s.x, s.y);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(1, 1, 1, 139);
}

// Keys are taken by the field they came from, and those not used here are skipped so that normal
// handling goes on. Arrows are accepted under the wx code and under the plain number paired with
// it.
void CNorvOrderInputPanel::ProcessKeyDown(wxKeyEvent& event)
{
    const int id = event.GetId();
    int code = event.GetKeyCode();
    const bool left = code == WXK_LEFT || code == 37, right = code == WXK_RIGHT || code == 39;
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        m_panes->OnEnter(id);
        event.Skip();
        return;
    }
    // Down is consumed only if the pane takes it; otherwise it falls through to the hot keys and
    // is skipped like other keys.
    if ((code == WXK_DOWN || code == 40) && m_panes->StepIntoChooser(id)) return;
    if (left || right) {
        if (id == ID_NOIP_CONTRACT) {
            const std::string t = GetInstrumentID();
            int index = -1;
            if (t.empty()) {
                // From an empty field either arrow picks the first contract.
                index = m_contracts.empty() ? -1 : 0;
            } else {
                // The list is sorted, so a contract equal to the text comes before longer ones
                // that begin with it, and the first prefix match is the exact one if it exists.
                for (size_t i = 0; i < m_contracts.size(); ++i)
                    if (m_contracts[i].compare(0, t.size(), t) == 0) {
                        index = (int)i;
                        break;
                    }
                if (index < 0) {
                    event.Skip();
                    return;
                }
                // A partial text is only completed, whichever arrow was pressed; an exact one
                // moves to its neighbour and stops at the ends. With a1, a2 and b1, "a" becomes
                // a1, then right gives a2.
                if (m_contracts[index] == t) {
                    if (left && index > 0) --index;
                    if (right && index + 1 < (int)m_contracts.size()) ++index;
                }
            }
            if (index < 0) return;
            // The flag silences the text event that SetInstrumentID raises, so the contract is
            // reported once, by the explicit NotifyContract below.
            m_updating = 1;
            Choice(ID_NOIP_CONTRACT_LIST)->SetSelection(index);
            SetInstrumentID(m_contracts[index]);
            m_updating = 0;
            NotifyContract(m_contracts[index]);
            return;
        }
        if (id == ID_NOIP_PRICE || id == ID_NOIP_LIMIT_PRICE) return StepPrice(id, right);
        if (id == ID_NOIP_VOLUME) return StepVolume(right);
        event.Skip();
        return;
    }
    // Keypad digits are turned into the character codes of the main digits before the hot keys are
    // compared: 98 becomes '2'. A hot key set to a digit thus works from both places.
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) code = '0' + (code - WXK_NUMPAD0);
    else if (code >= 96 && code <= 105) code = '0' + (code - 96);
    const OrderCfg* o = LoadedOrderCfg();
    if (o && id == ID_NOIP_DIRECTION) {
        // Works only while the direction choice has the key. If both hot keys are the same, buy
        // wins.
        if (code == o->BuyHotKey.value || code == o->SellHotKey.value) {
            SetDirection(code == o->BuyHotKey.value);
            return;
        }
    }
    if (o && id == ID_NOIP_OPENCLOSE && Choice(ID_NOIP_OPENCLOSE)->IsEnabled()) {
        if (code == o->OpenOrderHotKey.value) return SetOpenClose(0);
        if (code == o->CloseTodayVolumnHotKey.value) return SetOpenClose(1);
        if (code == o->CloseOrderHotKey.value) return SetOpenClose(2);
    }
    event.Skip();
}

// Gives the raw field texts as one GBK string for the configured items in their configured order,
// each as name=[value]. Values are not parsed, so unfinished typing shows up as entered.
std::string CNorvOrderInputPanel::GetUserInputText() const
{
    std::string text = Gbk(wxString::FromUTF8("Norv标准下单数据：\n"));
    auto part = [&text](const char* name, const wxString& value) {
        text += Gbk(wxString::FromUTF8(name)) + "=[" + Gbk(value) + "],\t ";
    };
    for (int n : ConfiguredItems()) {
        switch (n) {
        case 1: part("合约ID", Field(ID_NOIP_CONTRACT)->GetValue()); break;
        case 7: part("下单类型", Choice(ID_NOIP_ORDER_TYPE)->GetValue()); break;
        case 2: part("买卖方向", Choice(ID_NOIP_DIRECTION)->GetValue()); break;
        case 3: part("开平", Choice(ID_NOIP_OPENCLOSE)->GetValue()); break;
        case 4: part("价格", GetPriceText()); break;
        case 8: part("限价", GetLimitPriceText()); break;
        case 5: part("手数", Field(ID_NOIP_VOLUME)->GetValue()); break;
        case 6: part("交易账号", Choice(ID_NOIP_ACCOUNT)->GetValue()); break;
        default: break;
        }
    }
    return text + "\n";
}
