/*
 * Builds an order entry window from fifteen child windows and places them by a table of cells,
 * chosen by order mode or, on other platforms, fixed. Reads and writes of the order inputs go to
 * one of two input panels, picked afresh on each call by the current service's platform type, with
 * a neutral answer when that panel is missing. Placing the children is left to LayoutForMode; the
 * setters for style and mode just store their values. The text last written to the price field is
 * kept, so that a later change to it can be noticed.
 */
#include "terminal/orderentry/OrderInsertView.h"

#include <wx/app.h>
#include <wx/checkbox.h>

#include <wx/odcombo.h>
#include <wx/textctrl.h>

#include "terminal/orderentry/FivePriceList.h"
#include "terminal/orderentry/NorvOrderInputPanel.h"
#include "terminal/orderentry/OrderAuxPanels.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/orderentry/OrderFAKFOKPanel.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/OrderInsertCommandPanel.h"
#include "terminal/orderentry/OrderRealMsgPanel.h"
#include "terminal/orderentry/OrderList.h"
#include "terminal/orderentry/OrderViewLayouts.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/widgets/StaticTexts.h"

namespace {

// FindWindow searches the panel's descendants too. A null panel, an unknown id and a window of
// another class all give null, so callers have one pointer to test.
ToggleStaticText* Toggle(const wxWindow* panel, int id)
{
    return panel ? dynamic_cast<ToggleStaticText*>(panel->FindWindow(id)) : nullptr;
}

} // namespace

// The event is handled before ProcessEvent returns, so the answer can be read from the same
// object. The zero set beforehand is the result when no handler answers.
int COrderInsertView::AskInputStyle()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return 0;
    wxCommandEvent ask(wxEVT_QUERY_INPUT_STYLE, 0);
    ask.SetInt(0);
    top->GetEventHandler()->ProcessEvent(ask);
    // Client data the answer may carry is the asker's to free.
    delete ask.GetClientObject();
    // The event must not keep a pointer to the object just freed.
    ask.SetClientObject(nullptr);
    return ask.GetInt();
}

// Nothing is cached: when the service appears, goes or changes type, the accessors switch panel at
// once, while the visible layout waits for the next LayoutForMode. Having no service counts as
// another platform.
bool COrderInsertView::IsPlatformTypeOne()
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    return svr && svr->GetPlatformType() == 1;
}

// The children belong to this window as their parent, which destroys them; the members are plain
// pointers for access. Each child is also entered in m_layoutWindows at its entry index, where
// LayoutForMode finds it.
COrderInsertView::COrderInsertView(wxWindow* parent, const wxString& name)
    : wxScrolledWindow(parent, 8101, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL | wxNO_BORDER, name)
{
    // Until its host sizes it: the toolkit cannot lay out scroll bars in an empty window.
    SetSize(345, 256);
    SetBackgroundColour(wxColour(255, 255, 240));
    wxFont font = GetFont();
    font.SetPointSize(9);
    SetFont(font);
    m_fivePriceList = new CStaticFivePriceList(this);
    m_layoutWindows[kEntryFivePrice] = m_fivePriceList;
    // The ids must stay consecutive and the check box entries must keep the same order, since an
    // entry is found by the id's distance from the first: 31206 lands at kEntryCheckFivePrice + 4.
    for (int id = ID_CHECK_FIVE_PRICE; id <= ID_CHECK_CONDITION; ++id) {
        auto* box = new wxCheckBox(this, id, wxEmptyString, id == ID_CHECK_FIVE_PRICE ? wxPoint(0, 0) : wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, "check");
        // Checked before the first layout, which would otherwise shift everything left by the
        // width of the price list.
        if (id == ID_CHECK_FIVE_PRICE) box->SetValue(true);
        m_layoutWindows[kEntryCheckFivePrice + (id - ID_CHECK_FIVE_PRICE)] = box;
    }
    m_commandPanel = new COrderInsertCommandPanel(this, wxEmptyString);
    m_layoutWindows[kEntryCommandRow] = m_commandPanel;
    m_realMsgPanel = new COrderRealMsgPanel(this, wxEmptyString);
    m_layoutWindows[kEntryRealMsg] = m_realMsgPanel;
    m_inputPanel = new COrderInputPanel(this, "panel");
    m_layoutWindows[kEntryInputPanel] = m_inputPanel;
    m_batchPanel = new COrderBatchPanel(this, "panel");
    m_layoutWindows[kEntryBatch] = m_batchPanel;
    m_conditionPanel = new COrderConditionPanel(this, "panel");
    m_layoutWindows[kEntryCondition] = m_conditionPanel;
    m_stopPanel = new COrderStopPanel(this, "panel");
    m_layoutWindows[kEntryStop] = m_stopPanel;
    m_positionPanel = new COrderPositionPanel(this, "panel");
    m_layoutWindows[kEntryStopPL] = m_positionPanel;
    m_norvPanel = new CNorvOrderInputPanel(this, "panel");
    m_layoutWindows[kEntryNorvPanel] = m_norvPanel;
    m_fakFokPanel = new COrderFAKFOKPanel(this, "panel");
    m_layoutWindows[kEntryFakFok] = m_fakFokPanel;
    SetScrollRate(10, 10);
    m_inputStyle = AskInputStyle();
    m_inputPanel->m_inputStyle = m_inputStyle;
    // Needs all the children in place. The qualified name spells out which body runs, as a virtual
    // call from a constructor would not reach a derived override.
    COrderInsertView::LayoutForMode(m_inputStyle, 0);
    // LayoutForMode does not store its mode, so the member is set here to match the layout just
    // made.
    m_orderMode = 0;
}

COrderInsertView::~COrderInsertView() = default;

// The windows stay as they are until LayoutForMode is called. The input panel has its own copy of
// the style, which must be kept equal to this one.
void COrderInsertView::SetStyleAndMode(int style, int mode)
{
    m_inputStyle = style;
    m_orderMode = mode;
    if (m_inputPanel) m_inputPanel->m_inputStyle = style;
}

void COrderInsertView::SetOrderMode(int mode) { m_orderMode = mode; }

// The style argument is ignored. The mode picks the table only with platform type 1; elsewhere one
// table serves every mode, though the command row is still told the mode.
void COrderInsertView::LayoutForMode(int, int mode)
{
    // Child positions count from the visible corner, not from the scrolled content, so the table's
    // coordinates hold only with the view at its origin.
    Scroll(0, 0);
    // Undoes what an earlier layout disabled, such as the price field in mode 1, before the limits
    // of the new mode are applied.
    if (m_inputPanel)
        for (int id = ID_OIP_CONTRACT; id <= ID_OIP_SWAP; ++id)
            if (wxWindow* w = m_inputPanel->FindWindow(id)) w->Enable(true);
    if (m_positionPanel) m_positionPanel->ClearInput();
    // Read once, so that table, virtual size and focus list all follow the same answer.
    const bool typeOne = IsPlatformTypeOne();
    int table = kOtherPlatformTable;
    if (typeOne) {
        // The mode indexes kViewLayouts, so a value outside 0 to 5 ends here with the window
        // positions and the focus list as they were.
        if (mode < 0 || mode > 5) return;
        table = mode;
        // Has to come after the loop that enables the inputs, which would override whatever is
        // disabled here.
        if (mode == 4 && m_inputPanel) m_inputPanel->EnableItemsByMode(4);
    }
    const ViewLayoutCell* cells = kViewLayouts[table];
    auto* five = static_cast<wxCheckBox*>(FindWindow(ID_CHECK_FIVE_PRICE));
    // With the five-price box unchecked every entry moves left by the list's width: for a width of
    // 120, an entry at x 130 goes to 10.
    const int dx = (five && !five->GetValue()) ? -cells[kEntryFivePrice].width : 0;
    for (int e = 0; e < kLayoutEntries; ++e) {
        wxWindow* w = m_layoutWindows[e];
        if (!w) continue;
        const ViewLayoutCell& c = cells[e];
        w->Move(c.x + dx, c.y);
        w->SetSize(c.width, c.height);
        w->Show(c.shown);
        // Enables the child window itself; inputs inside it that were disabled one by one stay
        // disabled.
        w->Enable(true);
    }
    if (typeOne) {
        // The negative dx cancels the hidden list's width: an input panel of 300 and a list of 120
        // need 425 with the list and 305 without it.
        int width = cells[kEntryInputPanel].width + cells[kEntryFivePrice].width + dx + 5;
        if (mode == 3) width += cells[kEntryStopPL].width;
        SetVirtualSize(width, cells[kEntryFivePrice].height);
    }
    if (m_commandPanel) m_commandPanel->ShowButtonsForMode(mode);
    // SetValue raises no check box event, so handlers do not hear of this reset.
    for (int id : {ID_CHECK_CONDITION, ID_CHECK_STOP_PL})
        if (auto* box = static_cast<wxCheckBox*>(FindWindow(id))) {
            box->Enable(true);
            box->SetValue(false);
        }
    // The ids are gathered in a fixed order: the input panel in use, the FAK/FOK panel in mode 5
    // with platform type 1, and the command buttons last.
    m_focusList.clear();
    if (typeOne && m_inputPanel) m_inputPanel->GetShownItems(m_focusList);
    if (!typeOne && m_norvPanel) m_norvPanel->GetShownItems(m_focusList);
    if (typeOne && mode == 5 && m_fakFokPanel)
        m_focusList.insert(m_focusList.end(), m_fakFokPanel->FocusList().begin(), m_fakFokPanel->FocusList().end());
    if (m_commandPanel) m_commandPanel->GetButtonList(m_focusList);
    // Batches priced by the last or the opposite price do not read the price field.
    if (typeOne && mode == 1 && m_batchPanel && m_inputPanel && m_batchPanel->GetPriceSource() != 0)
        if (wxWindow* price = m_inputPanel->FindWindow(ID_OIP_PRICE)) price->Enable(false);
}

// At most one of ActivePanel and ActiveNorvPanel is non-null, so the accessors can try them in
// turn and end with a default value.
COrderInputPanel* COrderInsertView::ActivePanel() const { return IsPlatformTypeOne() ? m_inputPanel : nullptr; }
CNorvOrderInputPanel* COrderInsertView::ActiveNorvPanel() const { return IsPlatformTypeOne() ? nullptr : m_norvPanel; }
wxWindow* COrderInsertView::ActiveInputWindow() const
{
    return IsPlatformTypeOne() ? static_cast<wxWindow*>(m_inputPanel) : static_cast<wxWindow*>(m_norvPanel);
}

void COrderInsertView::SetInstrumentID(const std::string& id)
{
    if (COrderInputPanel* p = ActivePanel()) p->SetInstrumentID(id);
    else if (CNorvOrderInputPanel* n = ActiveNorvPanel()) n->SetInstrumentID(id);
}
std::string COrderInsertView::GetInstrumentID() const
{
    if (COrderInputPanel* p = ActivePanel()) return p->GetInstrumentID();
    if (CNorvOrderInputPanel* n = ActiveNorvPanel()) return n->GetInstrumentID();
    return std::string();
}
void COrderInsertView::SetAccount(const std::string& account)
{
    if (COrderInputPanel* p = ActivePanel()) p->SetAccountText(account);
    else if (CNorvOrderInputPanel* n = ActiveNorvPanel())
        if (auto* c = dynamic_cast<wxOwnerDrawnComboBox*>(n->FindWindow(ID_NOIP_ACCOUNT))) c->SetValue(qm::GbkToWx(account));
}
std::string COrderInsertView::GetAccount() const
{
    if (COrderInputPanel* p = ActivePanel()) return p->GetAccount();
    if (CNorvOrderInputPanel* n = ActiveNorvPanel()) return n->GetAccount();
    return std::string();
}
// Has no effect while the standard panel is in use. A type outside the combo box's entries leaves
// the selection alone but is still handed to the panel.
void COrderInsertView::SetOrderType(int type)
{
    CNorvOrderInputPanel* n = ActiveNorvPanel();
    if (!n) return;
    if (auto* c = dynamic_cast<wxOwnerDrawnComboBox*>(n->FindWindow(ID_NOIP_ORDER_TYPE)))
        if (type >= 0 && type < (int)c->GetCount()) c->SetSelection(type);
    n->SetOrderType(type);
}
int COrderInsertView::GetOrderType() const
{
    CNorvOrderInputPanel* n = ActiveNorvPanel();
    return n ? n->GetOrderType() : -1;
}
// The field is read back instead of keeping the number, because PriceIsPlaced compares text and
// the panel decides how a price is written.
void COrderInsertView::SetPrice(double price)
{
    if (COrderInputPanel* p = ActivePanel()) p->SetPrice(price);
    else if (CNorvOrderInputPanel* n = ActiveNorvPanel()) n->SetPrice(price);
    m_placedPrice = GetPriceText();
}
// Text is compared, not value: with 3500 placed, typing 3500.0 counts as a change, and typing 3500
// again counts as placed.
bool COrderInsertView::PriceIsPlaced() const
{
    const wxString text = GetPriceText();
    return text.empty() || text == m_placedPrice;
}
double COrderInsertView::GetPrice() const
{
    if (COrderInputPanel* p = ActivePanel()) return p->GetPrice();
    if (CNorvOrderInputPanel* n = ActiveNorvPanel()) return n->GetPrice();
    return 0;
}
// ChangeValue raises no text event. On the order-type panel a disabled price field is emptied
// whatever text was given, and the remembered text follows what the field then holds.
void COrderInsertView::SetPriceText(const wxString& text)
{
    if (COrderInputPanel* p = ActivePanel()) p->SetPriceText(text);
    else if (CNorvOrderInputPanel* n = ActiveNorvPanel())
        if (auto* f = static_cast<wxTextCtrl*>(n->FindWindow(ID_NOIP_PRICE)))
            f->ChangeValue(f->IsEnabled() ? text : wxString());
    m_placedPrice = GetPriceText();
}
wxString COrderInsertView::GetPriceText() const
{
    if (COrderInputPanel* p = ActivePanel()) return p->GetPriceText();
    if (CNorvOrderInputPanel* n = ActiveNorvPanel()) return n->GetPriceText();
    return wxString();
}
wxString COrderInsertView::GetLimitPriceText() const
{
    CNorvOrderInputPanel* n = ActiveNorvPanel();
    return n ? n->GetLimitPriceText() : wxString();
}
void COrderInsertView::SetVolume(int volume)
{
    if (COrderInputPanel* p = ActivePanel()) p->SetVolume(volume);
    else if (CNorvOrderInputPanel* n = ActiveNorvPanel()) n->SetVolume(volume);
}
int COrderInsertView::GetVolume() const
{
    if (COrderInputPanel* p = ActivePanel()) return p->GetVolume();
    if (CNorvOrderInputPanel* n = ActiveNorvPanel()) return n->GetVolume();
    return 0;
}
bool COrderInsertView::IsBuy() const
{
    if (COrderInputPanel* p = ActivePanel()) return p->IsBuy();
    if (CNorvOrderInputPanel* n = ActiveNorvPanel()) return n->IsBuy();
    return false;
}
void COrderInsertView::SetDirection(bool buy)
{
    if (COrderInputPanel* p = ActivePanel()) p->SetDirection(buy);
    else if (CNorvOrderInputPanel* n = ActiveNorvPanel()) n->SetDirection(buy);
}
// The order-type panel's answer is reduced to two values: 0 stays 0 and anything else becomes 2.
// With no panel the result is -1, which matches neither.
int COrderInsertView::GetOpenClose() const
{
    if (COrderInputPanel* p = ActivePanel()) return p->GetOpenClose();
    // The order-type panel has open and close only.
    if (CNorvOrderInputPanel* n = ActiveNorvPanel()) return n->GetOpenClose() == 0 ? 0 : 2;
    return -1;
}
void COrderInsertView::SetOpenClose(int choice)
{
    if (COrderInputPanel* p = ActivePanel()) p->SetOpenClose(choice);
    else if (CNorvOrderInputPanel* n = ActiveNorvPanel()) n->SetOpenClose(choice);
}
void COrderInsertView::SetHedge(int hedge)
{
    if (COrderInputPanel* p = ActivePanel()) p->SetHedge(hedge);
    else if (CNorvOrderInputPanel* n = ActiveNorvPanel()) n->SetHedge(hedge);
}
int COrderInsertView::GetHedge() const
{
    if (COrderInputPanel* p = ActivePanel()) return p->m_hedge;
    if (CNorvOrderInputPanel* n = ActiveNorvPanel()) return n->GetHedge();
    return 0;
}
bool COrderInsertView::IsSwap() const
{
    COrderInputPanel* p = ActivePanel();
    return p ? p->IsSwap() : false;
}
namespace {
// The two panels use different ids for the same toggle, so the id must come from the same platform
// test as the window it is looked up in.
int OpenCloseToggleId() { return COrderInsertView::IsPlatformTypeOne() ? static_cast<int>(ID_OIP_OPENCLOSE_TOGGLE) : static_cast<int>(ID_NOIP_OPENCLOSE_TOGGLE); }
int PriceToggleId() { return COrderInsertView::IsPlatformTypeOne() ? static_cast<int>(ID_OIP_PRICE_TOGGLE) : static_cast<int>(ID_NOIP_PRICE_LABEL); }
} // namespace
// The toggle works inverted: off means automatic. A missing toggle reads as not automatic.
bool COrderInsertView::IsAutoOpenClose() const
{
    ToggleStaticText* t = Toggle(ActiveInputWindow(), OpenCloseToggleId());
    return t && !t->GetToggle();
}
void COrderInsertView::SetAutoOpenClose(bool automatic)
{
    if (ToggleStaticText* t = Toggle(ActiveInputWindow(), OpenCloseToggleId())) t->SetToggle(!automatic);
}
// Inverted like the open/close toggle: off means market price, and a missing toggle gives false.
bool COrderInsertView::IsMarketPrice() const
{
    ToggleStaticText* t = Toggle(ActiveInputWindow(), PriceToggleId());
    return t && !t->GetToggle();
}
void COrderInsertView::SetMarketPrice(bool market)
{
    if (ToggleStaticText* t = Toggle(ActiveInputWindow(), PriceToggleId())) t->SetToggle(!market);
}
void COrderInsertView::ResetStopPLCheck()
{
    if (auto* box = static_cast<wxCheckBox*>(FindWindow(ID_CHECK_STOP_PL))) {
        box->Enable(true);
        box->SetValue(false);
    }
}
void COrderInsertView::DetachStopPL()
{
    ResetStopPLCheck();
    if (m_positionPanel) m_positionPanel->ClearInput();
    // The reset above raised no event, so one is made by hand with the 0 that an unchecked box
    // would send. Coming last, it lets handlers find the box and the panel already cleared.
    wxCommandEvent uncheck(wxEVT_CHECKBOX, ID_CHECK_STOP_PL);
    uncheck.SetInt(0);
    uncheck.SetEventObject(FindWindow(ID_CHECK_STOP_PL));
    GetEventHandler()->ProcessEvent(uncheck);
}
