#include "terminal/orderentry/OrderInputPanes.h"

#include <map>
#include <set>

#include <wx/textctrl.h>

#include "platform/desktop/PaneMouseHook.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/MouseHandyInputPane.h"
#include "terminal/orderentry/OrderEntryEvents.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"

namespace {

// The entry's name, removed from the store; false when it cannot be read.
bool TakeEntry(int id, std::string& name)
{
    if (!GetShareData(id, &name, nullptr, nullptr, 0, nullptr)) return false;
    RemoveShareData(id);
    return true;
}

// Gives the field the focus unless it has it; focusing selects the field's text, so the caret
// goes to its end, where the typing goes on.
void FocusField(wxWindow* panel, int id)
{
    auto* field = dynamic_cast<wxTextCtrl*>(panel->FindWindow(id));
    if (!field || wxWindow::FindFocus() == field) return;
    field->SetFocus();
    field->SetInsertionPointEnd();
}

void SetOnTop(wxWindow* w)
{
    w->SetWindowStyleFlag(w->GetWindowStyleFlag() | wxSTAY_ON_TOP);
}

} // namespace

OrderInputPanes::OrderInputPanes(COrderInputPanel* panel) : m_panel(panel)
{
    m_volume = new MouseHandyInputPaneVolume(panel);
    m_digit = new CMouseHandyInputPaneDigit(panel, wxEmptyString, wxSize(300, 400), "dialog");
    panel->Bind(wxEVT_CONTRACT_FIELD_CLICK, &OrderInputPanes::OnContractClick, this);
    panel->Bind(wxEVT_PRICE_FIELD_CLICK, &OrderInputPanes::OnPriceClick, this);
    panel->Bind(wxEVT_VOLUME_FIELD_CLICK, &OrderInputPanes::OnVolumeClick, this);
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
    int left = r.GetLeft(), top = r.GetBottom() + 1;
    if (fit) {
        const wxRect screen = qm::VirtualScreenRect();
        const wxSize s = pane->GetSize();
        if (top + s.y > screen.GetHeight() - 32) top = screen.GetHeight() - s.y - 32;
        if (left + s.x > screen.GetWidth() - 4) left = screen.GetWidth() - s.x - 4;
    }
    pane->Move(left, top);
}

bool OrderInputPanes::MakeContractPane()
{
    if (m_contract) return true;
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr || !svr->IsSupportProductTree()) return false;
    std::map<std::string, std::set<std::string>> products;
    // A chooser opened before the contracts arrived comes with the next click.
    if (svr->GetProductInstrumentsByExchange(products, "") <= 0 && products.empty()) return false;
    m_contract = new CMouseHandyInputPane(nullptr, wxEmptyString, wxSize(300, 400), "dialog");
    m_contract->m_nOwnerMode = m_panel->m_inputStyle;
    return true;
}

void OrderInputPanes::OnContractClick(wxCommandEvent&)
{
    const OrderCfg* o = LoadedOrderCfg();
    if (o && !o->bMouseInputInstrumentId.value) return;
    if (!MakeContractPane()) return;
    m_contract->SetOwner(m_panel);
    m_contract->m_nOwnerMode = m_panel->m_inputStyle;
    PlaceUnder(m_contract, ID_OIP_CONTRACT, true);
    m_contract->ShowWithoutActivating();
    SetOnTop(m_contract);
    m_contract->UpdateList("", true);
    FocusField(m_panel, ID_OIP_CONTRACT);
}

void OrderInputPanes::OnContractTyped(const std::string& text)
{
    const OrderCfg* o = LoadedOrderCfg();
    if ((o && !o->bInputAbbreviation.value) || !m_panel->m_contractListFlag || !m_contract) return;
    if (text.empty() || (m_panel->m_inputStyle == 3 && o && o->ContractListStyle.value != 1)) {
        if (m_contract->IsShown()) m_contract->Show(false);
        return;
    }
    m_contract->SetOwner(m_panel);
    PlaceUnder(m_contract, ID_OIP_CONTRACT, true);
    if (!m_contract->IsShown()) m_contract->ShowWithoutActivating();
    m_contract->UpdateList(text, false);
    std::set<std::string> all;
    if (IPlatformSingleSvr* svr = OrderEntrySvr()) svr->GetInstrumentList(all, "");
    if (all.count(text)) m_contract->Show(false);
    // The typing goes on in the field.
    FocusField(m_panel, ID_OIP_CONTRACT);
}

void OrderInputPanes::OnPriceClick(wxCommandEvent&)
{
    const OrderCfg* o = LoadedOrderCfg();
    if ((o && !o->bMouseInputPrice.value) || !m_digit) return;
    PlaceUnder(m_digit, ID_OIP_PRICE, false);
    m_digit->ShowWithoutActivating();
    SetOnTop(m_digit);
    FocusField(m_panel, ID_OIP_PRICE);
}

void OrderInputPanes::OnVolumeClick(wxCommandEvent&)
{
    const OrderCfg* o = LoadedOrderCfg();
    wxWindow* field = m_panel->FindWindow(ID_OIP_VOLUME);
    if ((o && !o->bMouseInputVolume.value) || !m_volume || !field) return;
    m_volume->Position(field->GetScreenPosition(), wxSize(0, field->GetSize().y));
    m_volume->Popup();
}

void OrderInputPanes::OnDigit(wxCommandEvent& event)
{
    std::string name;
    if (!TakeEntry(event.GetInt(), name)) return;
    std::vector<std::string> parts;
    SplitString(parts, name.c_str(), ',');
    const int code = parts.empty() ? -1 : atoi(parts[0].c_str());
    const char c = parts.size() >= 2 && !parts[1].empty() ? parts[1][0] : 0;
    auto* price = static_cast<wxTextCtrl*>(m_panel->FindWindow(ID_OIP_PRICE));
    if (!price) return;
    switch (code) {
    case 0: {
        // The character goes into the field as a key press would put it there.
        FocusField(m_panel, ID_OIP_PRICE);
        if (c == 8) {
            long from = 0, to = 0;
            price->GetSelection(&from, &to);
            if (from != to) price->Remove(from, to);
            else if (price->GetInsertionPoint() > 0)
                price->Remove(price->GetInsertionPoint() - 1, price->GetInsertionPoint());
        } else if (c) {
            price->WriteText(wxString(c == 'm' ? '-' : c == 'n' ? '.' : c));
        }
        break;
    }
    case 1: m_panel->SetPriceText(wxEmptyString); break;
    case 2: m_panel->SetPriceText(WxTxt("OLS_MARKET")); break;
    case 3:
    case 4:
    case 5: {
        IPlatformSingleSvr* svr = OrderEntrySvr();
        PlatformStru_DepthMarketData q;
        if (!svr || svr->GetQuotInfo(m_panel->GetInstrumentID(), q) != 0) break;
        const double v = code == 3 ? q.LastPrice : code == 4 ? q.BidPrice1 : q.AskPrice1;
        if (IsInvalidDouble(v)) m_panel->SetPriceText("-");
        else m_panel->SetPrice(v);
        break;
    }
    default: break;
    }
}

void OrderInputPanes::OnContract(wxCommandEvent& event)
{
    std::string name;
    if (!TakeEntry(event.GetInt(), name)) return;
    if (m_contract && m_contract->IsShown()) m_contract->Show(false);
    m_panel->m_contractListFlag = 0;
    m_panel->SetInstrumentID(name);
    m_panel->m_contractListFlag = 1;
    FocusField(m_panel, ID_OIP_CONTRACT);
    event.Skip();
}

void OrderInputPanes::OnVolume(wxCommandEvent& event)
{
    std::string name;
    if (!TakeEntry(event.GetInt(), name)) return;
    m_panel->SetVolume(atoi(name.c_str()));
    event.Skip();
}
