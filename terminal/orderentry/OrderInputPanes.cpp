/*
 * Connects the contract, price and volume fields of an order panel to the mouse panes that fill
 * them. A click on a field opens its pane, the pane's choice comes back as a command event bound
 * on the panel, and the handler writes it into the field through an Owner adapter, so the same
 * handlers serve both kinds of panel. The digit and volume panes are made with the object; the
 * contract chooser is made on the first click that finds contracts, so m_contract may be null
 * until then. The chooser opens without taking the keyboard, which lets typing go on in the field
 * and filter the list.
 */
#include "terminal/orderentry/OrderInputPanes.h"

#include <map>
#include <set>

#include <wx/textctrl.h>

#include "platform/desktop/PaneMouseHook.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/MouseHandyInputPane.h"
#include "terminal/orderentry/NorvOrderInputPanel.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"

// The adapter between the panes and one kind of panel: ids and flags are fixed when it is built,
// while the virtual calls read or write the live panel. m_owner destroys it through this base,
// hence the virtual destructor.
struct OrderInputPanes::Owner {
    int contractId, priceId, volumeId;
    bool fitChooser;  // the contract chooser kept inside the screen
    bool fieldPanes;  // clicks on the price and volume fields open their panes
    Owner(int contract, int price, int volume, bool fit, bool panes)
        : contractId(contract), priceId(price), volumeId(volume), fitChooser(fit), fieldPanes(panes)
    {
    }
    virtual ~Owner() = default;
    virtual int InputStyle() const = 0;
    // Whether typing into the contract field filters the chooser now.
    virtual bool AutoComplete() const = 0;
    virtual std::string ContractText() const = 0;
    // The chosen contract written into the field, the chooser left as it is.
    virtual void SetContract(const std::string& id) = 0;
    virtual void SetVolume(int volume) = 0;
    // A digit pad command with its character, for the field of the target id.
    virtual void DigitCommand(int code, char c, int target) = 0;
};

namespace {

// The entry's name, removed from the store; false when it cannot be read.
bool TakeEntry(int id, std::string& name)
{
    // The id is the only handle to the name, so the read comes before the removal. A failed read
    // leaves the store alone, and the callers then drop the event without Skip.
    if (!GetShareData(id, &name, nullptr, nullptr, 0, nullptr)) return false;
    RemoveShareData(id);
    return true;
}

void FocusField(wxWindow* panel, int id) { FocusInputField(dynamic_cast<wxTextCtrl*>(panel->FindWindow(id))); }

struct StandardOwner : OrderInputPanes::Owner {
    COrderInputPanel* panel;
    explicit StandardOwner(COrderInputPanel* p)
        : Owner(ID_OIP_CONTRACT, ID_OIP_PRICE, ID_OIP_VOLUME, true, true), panel(p)
    {
    }
    int InputStyle() const override { return panel->m_inputStyle; }
    bool AutoComplete() const override { return panel->m_contractListFlag != 0; }
    std::string ContractText() const override { return panel->GetInstrumentID(); }
    void SetContract(const std::string& id) override
    {
        // AutoComplete reads this flag, so a filter step run while the text is being set sees 0
        // and leaves the chooser alone. Afterwards the flag is 1 whatever it was before.
        panel->m_contractListFlag = 0;
        panel->SetInstrumentID(id);
        panel->m_contractListFlag = 1;
    }
    void SetVolume(int volume) override { panel->SetVolume(volume); }
    // The target id goes unused: on this panel the commands act on the price field whatever id the
    // event carries.
    void DigitCommand(int code, char c, int) override
    {
        auto* price = static_cast<wxTextCtrl*>(panel->FindWindow(ID_OIP_PRICE));
        if (!price) return;
        switch (code) {
        case 0: TypeDigitPadChar(price, c); break;
        case 1: panel->SetPriceText(wxEmptyString); break;
        case 2: panel->SetPriceText(WxTxt("OLS_MARKET")); break;
        case 3:
        case 4:
        case 5: {
            double v = 0;
            // Codes 3 to 5 ask for a quote price of the panel's contract. When none can be given
            // the field keeps its text; a price that is an invalid double shows as "-".
            if (!DigitPadQuotePrice(code, panel->GetInstrumentID(), v)) break;
            if (IsInvalidDouble(v)) panel->SetPriceText("-");
            else panel->SetPrice(v);
            break;
        }
        default: break;
        }
    }
};

// The order-type panel opens no pane from its price and volume fields; the digit pad's
// commands act on the field its event names.
struct NorvOwner : OrderInputPanes::Owner {
    CNorvOrderInputPanel* panel;
    explicit NorvOwner(CNorvOrderInputPanel* p)
        : Owner(ID_NOIP_CONTRACT, ID_NOIP_PRICE, ID_NOIP_VOLUME, false, false), panel(p)
    {
    }
    int InputStyle() const override { return panel->m_inputMode; }
    bool AutoComplete() const override { return panel->IsAutoCompleteOn(); }
    std::string ContractText() const override { return panel->GetInstrumentID(); }
    void SetContract(const std::string& id) override { panel->SetInstrumentID(id); }
    void SetVolume(int volume) override { panel->SetVolume(volume); }
    // Handles codes 0 to 2; the quote prices 3 to 5 fall to the default branch and change nothing
    // here.
    void DigitCommand(int code, char c, int target) override
    {
        auto* field = dynamic_cast<wxTextCtrl*>(panel->FindWindow(target));
        if (!field) return;
        switch (code) {
        case 0: TypeDigitPadChar(field, c); break;
        // ChangeValue, unlike SetValue, sends no text event, so clearing the field does not look
        // like typing to its handlers.
        case 1: field->ChangeValue(wxEmptyString); break;
        case 2: field->ChangeValue(WxTxt("OLS_MARKET")); break;
        default: break;
        }
    }
};

} // namespace

OrderInputPanes::OrderInputPanes(COrderInputPanel* panel) : OrderInputPanes(panel, new StandardOwner(panel)) {}

OrderInputPanes::OrderInputPanes(CNorvOrderInputPanel* panel) : OrderInputPanes(panel, new NorvOwner(panel)) {}

// Takes ownership of owner through m_owner; both public constructors delegate here with a fresh
// adapter.
OrderInputPanes::OrderInputPanes(wxWindow* panel, Owner* owner) : m_panel(panel), m_owner(owner)
{
    m_volume = new MouseHandyInputPaneVolume(panel);
    m_digit = new CMouseHandyInputPaneDigit(panel, wxEmptyString, wxSize(300, 400), "dialog");
    panel->Bind(wxEVT_CONTRACT_FIELD_CLICK, &OrderInputPanes::OnContractClick, this);
    // Without fieldPanes the clicks on price and volume stay unbound, yet the digit and volume
    // events below are still handled, so a pane opened through Digit() or Volume() can fill the
    // fields.
    if (m_owner->fieldPanes) {
        panel->Bind(wxEVT_PRICE_FIELD_CLICK, &OrderInputPanes::OnPriceClick, this);
        panel->Bind(wxEVT_VOLUME_FIELD_CLICK, &OrderInputPanes::OnVolumeClick, this);
    }
    panel->Bind(wxEVT_MOUSE_INPUT_DIGIT, &OrderInputPanes::OnDigit, this);
    panel->Bind(wxEVT_MOUSE_INPUT_CONTRACT, &OrderInputPanes::OnContract, this);
    panel->Bind(wxEVT_MOUSE_INPUT_VOLUME, &OrderInputPanes::OnVolume, this);
}

OrderInputPanes::~OrderInputPanes()
{
    // Deleted at once, before the panel's children go: a pane never outlives its owner.
    delete m_contract;
    delete m_digit;
    delete m_volume;
}

void OrderInputPanes::HideAll()
{
    if (m_contract && m_contract->IsShown()) m_contract->Show(false);
    if (m_digit && m_digit->IsShown()) m_digit->Show(false);
    // Counterpart of Popup in OnVolumeClick; the other two panes are ordinary windows and are
    // hidden with Show(false).
    if (m_volume && m_volume->IsShown()) m_volume->Dismiss();
}

void OrderInputPanes::ReloadContracts()
{
    if (m_contract) m_contract->LoadContractList();
}

void OrderInputPanes::PlaceUnder(wxWindow* pane, int fieldId, bool fit)
{
    wxWindow* field = m_panel->FindWindow(fieldId);
    if (!field) return;
    const wxRect r = field->GetScreenRect();
    // GetBottom is the last row inside the rectangle, so one more is the first row below the
    // field.
    int left = r.GetLeft(), top = r.GetBottom() + 1;
    if (fit) {
        const wxRect screen = qm::VirtualScreenRect();
        const wxSize s = pane->GetSize();
        // Example: screen 1920 x 1080, pane 300 x 400, top 701 and left 1700. 701 + 400 passes
        // 1048, so top becomes 1080 - 400 - 32 = 648; 1700 + 300 passes 1916, so left becomes
        // 1616.
        if (top + s.y > screen.GetHeight() - 32) top = screen.GetHeight() - s.y - 32;
        if (left + s.x > screen.GetWidth() - 4) left = screen.GetWidth() - s.x - 4;
    }
    pane->Move(left, top);
}

void OrderInputPanes::WatchField(int fieldId)
{
    wxWindow* field = m_panel->FindWindow(fieldId);
    // insert gives false for an id already in the set, so each field is watched once however often
    // its pane opens. A field that is not found is not recorded, and the next opening tries again.
    if (!field || !m_watched.insert(fieldId).second) return;
    const bool contract = fieldId == m_owner->contractId;
    // The pane pointer is read when the focus leaves, not now. The lambda holds this, so the
    // object must live as long as the field can call it.
    HideWhenFocusLeaves(field, [this, contract]() -> wxWindow* {
        if (contract) return m_contract;
        return m_digit;
    });
}

bool OrderInputPanes::MakeContractPane()
{
    if (m_contract) return true;
    IPlatformSingleSvr* svr = OrderEntrySvr();
    // Every failure leaves m_contract null, so the next click starts over from here.
    if (!svr || !svr->IsSupportProductTree()) return false;
    std::map<std::string, std::set<std::string>> products;
    // A chooser opened before the contracts arrived comes with the next click.
    if (svr->GetProductInstrumentsByExchange(products, "") <= 0 && products.empty()) return false;
    // Made without a parent window, so no parent destroys it; the delete in the destructor does.
    m_contract = new CMouseHandyInputPane(nullptr, wxEmptyString, wxSize(300, 400), "dialog");
    m_contract->m_nOwnerMode = m_owner->InputStyle();
    return true;
}

void OrderInputPanes::OnContractClick(wxCommandEvent&)
{
    const OrderCfg* o = LoadedOrderCfg();
    // Settings that are not loaded count as permission; only a loaded "off" stops the click.
    if (o && !o->bMouseInputInstrumentId.value) return;
    if (!MakeContractPane()) return;
    m_contract->SetOwner(m_panel);
    // Set again on each click, because the panel's input style may have changed since the chooser
    // was made.
    m_contract->m_nOwnerMode = m_owner->InputStyle();
    WatchField(m_owner->contractId);
    PlaceUnder(m_contract, m_owner->contractId, m_owner->fitChooser);
    m_contract->ShowWithoutActivating();
    SetPaneOnTop(m_contract);
    m_contract->UpdateList("", true);
    FocusField(m_panel, m_owner->contractId);
}

void OrderInputPanes::OnContractTyped(const std::string& text)
{
    const OrderCfg* o = LoadedOrderCfg();
    // Typing never makes the chooser: until a click has done so through MakeContractPane, this
    // returns without effect.
    if ((o && !o->bInputAbbreviation.value) || !m_owner->AutoComplete() || !m_contract) return;
    // Empty text closes the chooser. Input style 3 closes it too unless ContractListStyle is 1, a
    // test that needs loaded settings.
    if (text.empty() || (m_owner->InputStyle() == 3 && o && o->ContractListStyle.value != 1)) {
        if (m_contract->IsShown()) m_contract->Show(false);
        FocusField(m_panel, m_owner->contractId);
        return;
    }
    m_contract->SetOwner(m_panel);
    WatchField(m_owner->contractId);
    PlaceUnder(m_contract, m_owner->contractId, m_owner->fitChooser);
    if (!m_contract->IsShown()) m_contract->ShowWithoutActivating();
    m_contract->UpdateList(text, false);
    std::set<std::string> all;
    if (IPlatformSingleSvr* svr = OrderEntrySvr()) svr->GetInstrumentList(all, "");
    // A complete contract needs no more choosing. The match is exact, case included: with "ab2405"
    // listed, "ab24" keeps the chooser open and "ab2405" closes it.
    if (all.count(text)) m_contract->Show(false);
    // The typing goes on in the field.
    FocusField(m_panel, m_owner->contractId);
}

void OrderInputPanes::OnEnter(int fieldId)
{
    if (fieldId == m_owner->contractId && m_contract && m_contract->IsShown()) m_contract->Show(false);
    if (fieldId == m_owner->priceId && m_digit && m_digit->IsShown()) m_digit->Show(false);
}

bool OrderInputPanes::OnEscape(int fieldId)
{
    wxWindow* pane = fieldId == m_owner->contractId ? static_cast<wxWindow*>(m_contract)
                     : fieldId == m_owner->priceId  ? static_cast<wxWindow*>(m_digit)
                                                    : nullptr;
    // Also false for a pane not made yet and for a field without one here, such as the volume
    // field.
    if (!pane || !pane->IsShown()) return false;
    pane->Show(false);
    FocusField(m_panel, fieldId);
    return true;
}

bool OrderInputPanes::StepIntoChooser(int fieldId)
{
    if (fieldId != m_owner->contractId || !m_contract || !m_contract->IsShown()) return false;
    m_contract->TakeKeyboard();
    return true;
}

void OrderInputPanes::OnPriceClick(wxCommandEvent&)
{
    const OrderCfg* o = LoadedOrderCfg();
    if ((o && !o->bMouseInputPrice.value) || !m_digit) return;
    WatchField(m_owner->priceId);
    OpenDigitPadUnder(m_digit, dynamic_cast<wxTextCtrl*>(m_panel->FindWindow(m_owner->priceId)));
}

void OrderInputPanes::OnVolumeClick(wxCommandEvent&)
{
    const OrderCfg* o = LoadedOrderCfg();
    wxWindow* field = m_panel->FindWindow(m_owner->volumeId);
    if ((o && !o->bMouseInputVolume.value) || !m_volume || !field) return;
    // The anchor has no width and the field's height, so the pane lines up with the field's left
    // edge and stays clear of its text.
    m_volume->Position(field->GetScreenPosition(), wxSize(0, field->GetSize().y));
    m_volume->Popup();
}

void OrderInputPanes::OnDigit(wxCommandEvent& event)
{
    int code = -1;
    char c = 0;
    // The event's int identifies the pad's command and its id names the target field.
    if (TakeDigitPadCommand(event.GetInt(), code, c)) m_owner->DigitCommand(code, c, event.GetId());
}

void OrderInputPanes::OnContract(wxCommandEvent& event)
{
    std::string name;
    if (!TakeEntry(event.GetInt(), name)) return;
    if (m_contract && m_contract->IsShown()) m_contract->Show(false);
    m_owner->SetContract(name);
    FocusField(m_panel, m_owner->contractId);
    // Skip passes the event on, but its store entry is gone by now, so a later handler has to take
    // the contract from the field.
    event.Skip();
}

void OrderInputPanes::OnVolume(wxCommandEvent& event)
{
    std::string name;
    if (!TakeEntry(event.GetInt(), name)) return;
    // atoi gives 0 for a name that does not start with a number.
    m_owner->SetVolume(atoi(name.c_str()));
    // The typing goes on at the end of the chosen volume.
    if (auto* field = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow(m_owner->volumeId))) {
        FocusInputField(field);
        field->SetInsertionPointEnd();
    }
    event.Skip();
}
