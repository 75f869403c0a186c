#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/EditOrderDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shared/SharedRecords.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

using lofields::Field;

namespace {

wxString PriceText(double price, double tick) { return FormatPriceByTick(price, tick); }

// The text as a decimal number from its start; 0 when it starts with none.
double LeadingNumber(const wxString& text)
{
    const std::string s = text.ToStdString();
    return std::strtod(s.c_str(), nullptr);
}

const char* const kHedgeKeys[] = {"OLS_SPECULATION", "OLS_ARBITRAGE", "OLS_HEDGE"};

} // namespace

// ---------------------------------------------------------------- shared frame

CEditOrderDialogFrame::CEditOrderDialogFrame(wxWindow* parent, const wxString& title, const wxSize& size,
                                             const wxString& name, const char* sourceName, int line)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, name)
{
    LogDialogCreation(sourceName, line, this);
    SetBackgroundColour(wxColour(255, 255, 240));
    wxFont font = GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    SetFont(font);
    Bind(wxEVT_CHAR_HOOK, &CEditOrderDialogFrame::OnCharHook, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, ID_CANCEL);
}

bool CEditOrderDialogFrame::OnTick(double tick, double& value)
{
    if (tick < 1e-6) return true;
    const double half = tick / 2 + 9e-10;
    const double snapped = tick * std::trunc((value + (value < 0 ? -half : half)) / tick);
    const bool on = std::fabs(snapped - value) < 9e-10;
    value = snapped;
    return on;
}

void CEditOrderDialogFrame::Finish(int result)
{
    if (IsModal()) EndModal(result);
    else {
        SetReturnCode(result);
        Hide();
    }
}

void CEditOrderDialogFrame::RefuseBy(const char* key)
{
    PageBox(key, "OIP_ERROR", wxOK | wxNO_DEFAULT | wxICON_ERROR, nullptr);
}

bool CEditOrderDialogFrame::Navigate(int keyCode, bool shift)
{
    const bool tab = keyCode == WXK_TAB;
    const bool enter = keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER;
    const bool up = keyCode == WXK_UP || keyCode == 38;
    const bool down = keyCode == WXK_DOWN || keyCode == 40;
    if (!tab && !enter && !up && !down) return false;
    wxWindow* focused = wxWindow::FindFocus();
    if (!focused) return true;
    // A control's inner window (a combo box's entry) stands for the control.
    while (focused && focused != this &&
           std::find(m_FocusOrder.begin(), m_FocusOrder.end(), focused->GetId()) == m_FocusOrder.end())
        focused = focused->GetParent();
    if (!focused || focused == this) return true;
    const int n = static_cast<int>(m_FocusOrder.size());
    const int i = static_cast<int>(std::find(m_FocusOrder.begin(), m_FocusOrder.end(), focused->GetId()) -
                                   m_FocusOrder.begin());
    int next = i;
    if (tab) next = shift ? (i == 0 ? n - 1 : i - 1) : (i + 1 == n ? 0 : i + 1);
    else if (enter || down) next = i + 1 < n ? i + 1 : i;
    else if (up) next = i > 0 ? i - 1 : i;
    if (next != i)
        if (wxWindow* target = FindWindow(m_FocusOrder[next])) {
            target->SetFocus();
            // An entry may take the focus back while the toolkit finishes its key: set it again.
            const int id = m_FocusOrder[next];
            CallAfter([this, id] {
                if (wxWindow* w = FindWindow(id))
                    if (wxWindow::FindFocus() != w) w->SetFocus();
            });
        }
    return true;
}

void CEditOrderDialogFrame::OnCharHook(wxKeyEvent& event)
{
    if (Navigate(event.GetKeyCode(), event.ShiftDown())) return;
    wxWindow* focused = wxWindow::FindFocus();
    if (focused && FieldKey(focused->GetId(), event.GetKeyCode())) return;
    event.Skip();
}

// ---------------------------------------------------------------- condition dialog

CEditOrderConditionDailog::CEditOrderConditionDailog(wxWindow* parent, const wxString& title, const wxSize& size,
                                                     const wxString& name)
    : CEditOrderDialogFrame(parent, title, size, name, "CEditOrderConditionDailog", __LINE__)
{
    std::memset(static_cast<void*>(&m_Order), 0, sizeof m_Order);
    // The order: contract, direction, open/close, price, volume, account, hedge.
    auto* input = new wxPanel(this, wxID_ANY, wxPoint(5, 5), wxSize(174, 154));
    const int labelW = 44, fieldX = 48, fieldW = 124, rowH = 22;
    auto label = [&](int id, const char* key, int row) {
        new wxStaticText(input, id, PageText(key), wxPoint(2, row * rowH + 3), wxSize(labelW, 18));
    };
    label(31010, "OLS_CONTRACT", 0);
    m_contract = new wxTextCtrl(input, ID_CONTRACT, wxString(), wxPoint(fieldX, 0), wxSize(fieldW, 21));
    label(31011, "OLS_DIRECTION", 1);
    m_direction = new wxChoice(input, ID_DIRECTION, wxPoint(fieldX, rowH), wxSize(fieldW, 21));
    m_direction->Append(PageText("OLS_BUY"));
    m_direction->Append(PageText("OLS_SELL"));
    label(31012, "OLS_OFFSET", 2);
    m_offset = new wxChoice(input, ID_OFFSET, wxPoint(fieldX, 2 * rowH), wxSize(fieldW, 21));
    m_offset->Append(PageText("OLS_OPEN"));
    m_offset->Append(PageText("OLS_CLOSE_TODAY"));
    m_offset->Append(PageText("OLS_CLOSE"));
    label(31013, "OLS_PRICE", 3);
    m_price = new wxTextCtrl(input, ID_PRICE, wxString(), wxPoint(fieldX, 3 * rowH), wxSize(fieldW, 21));
    new wxStaticText(input, 31019, PageText("OLS_VOLUME"), wxPoint(2, 4 * rowH + 3), wxSize(labelW, 18));
    m_volume = new wxTextCtrl(input, ID_VOLUME, wxString(), wxPoint(fieldX, 4 * rowH), wxSize(fieldW, 21));
    new wxStaticText(input, 31018, PageText("OLS_ACCOUNT"), wxPoint(2, 5 * rowH + 3), wxSize(labelW, 18));
    m_account = new wxComboBox(input, ID_ACCOUNT, wxString(), wxPoint(fieldX, 5 * rowH), wxSize(fieldW, 21));
    m_hedge = new wxStaticText(input, ID_HEDGE, wxString(), wxPoint(fieldX, 6 * rowH + 3), wxSize(fieldW, 18));
    m_hedge->SetForegroundColour(*wxBLUE);
    m_hedge->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { StepHedge(); });
    for (int id : {ID_CONTRACT, ID_DIRECTION, ID_OFFSET, ID_PRICE, ID_VOLUME, ID_ACCOUNT}) TakeNaturalHeight(FindWindow(id));

    // The trigger: price source, comparison, trigger price.
    auto* cond = new wxPanel(this, wxID_ANY, wxPoint(5, 159), wxSize(174, 54));
    const char* const sources[] = {"OIP_LASTPRICE", "OLS_BIDPRICE", "OLS_ASKPRICE"};
    // The radios keep their 58 pixels unless their labels need more; the dialog then widens.
    int radioX = 0;
    for (int i = 0; i < 3; ++i) {
        m_source[i] = new wxRadioButton(cond, ID_LAST + i, PageText(sources[i]), wxPoint(radioX, 0), wxSize(58, 20),
                                        i == 0 ? wxRB_GROUP : 0);
        const int width = std::max(58, m_source[i]->GetBestSize().x);
        m_source[i]->SetSize(width, 20);
        radioX += width;
    }
    const int extra = std::max(0, radioX - 174);
    cond->SetSize(174 + extra, 54);
    m_compare = new wxChoice(cond, ID_COMPARE, wxPoint(0, 24), wxSize(60, 21));
    for (const char* key : {"OLS_OP_SMEQU", "OLS_OP_LARGEEQU", "OLS_OP_SM", "OLS_OP_LARGE"}) m_compare->Append(PageText(key));
    m_trigger = new wxTextCtrl(cond, ID_TRIGGER, wxString(), wxPoint(64, 24), wxSize(108, 21));
    TakeNaturalHeight(m_compare);
    TakeNaturalHeight(m_trigger);

    new wxButton(this, ID_OK, PageText("OK"), wxPoint(29, 216), wxSize(60, 26));
    new wxButton(this, ID_CANCEL, PageText("CANCEL"), wxPoint(93, 216), wxSize(60, 26));
    Bind(wxEVT_BUTTON, &CEditOrderConditionDailog::OnOK, this, ID_OK);
    SetSize(190 + extra, 284);
    AdjustHeightForCaption(this);
    m_FocusOrder = {ID_DIRECTION, ID_OFFSET, ID_PRICE, ID_VOLUME, ID_ACCOUNT, ID_COMPARE, ID_TRIGGER, ID_OK, ID_CANCEL};
}

bool CEditOrderConditionDailog::Show(bool show)
{
    if (show) {
        // Edit mode: the contract stays as it is.
        m_contract->Enable(false);
        PlatformStru_DepthMarketData quote;
        std::memset(static_cast<void*>(&quote), 0, sizeof quote);
        if (IPlatformSingleSvr* svc = views::CurrentSvr())
            if (svc->GetQuotInfo(Field(m_Order.InstrumentID), quote) != 0) std::memset(static_cast<void*>(&quote), 0, sizeof quote);
        m_UpperLimit = quote.UpperLimitPrice;
        m_LowerLimit = quote.LowerLimitPrice;
        const LocalOrderSource& src = m_Order.orderSrc;
        m_account->SetValue(qm::GbkToWx(Field(m_Order.ref.Account)));
        m_contract->ChangeValue(qm::GbkToWx(Field(m_Order.InstrumentID)));
        m_contract->SetInsertionPointEnd();
        m_direction->SetSelection(src.bIsBuy ? 0 : 1);
        m_offset->SetSelection(src.nOffsetKind == 0 ? 0 : src.nOffsetKind == 1 ? 1 : 2);
        m_price->ChangeValue(src.bIsMarket ? PageText("OLS_MARKET") : PriceText(src.fPrice, m_PriceTick));
        m_volume->ChangeValue(wxString::Format("%d", src.nVolume));
        m_HedgeIndex = src.nHedgeStatus >= 0 && src.nHedgeStatus <= 2 ? src.nHedgeStatus : 0;
        ShowHedge();
        if (m_Order.nPriceType >= 1 && m_Order.nPriceType <= 3) m_source[m_Order.nPriceType - 1]->SetValue(true);
        m_compare->SetSelection(m_Order.nConditionType - 1);
        m_trigger->ChangeValue(PriceText(m_Order.fConditionPrice, m_PriceTick));
        CfgMgr* cfg = CfgMgr::GetInstance();
        const std::string format = cfg ? cfg->GetTextWithFormatCheck("EOCD_ECLCO", "%d") : std::string("%d");
        char title[256];
        std::snprintf(title, sizeof title, format.c_str(), m_Order.QMID);
        SetTitle(qm::LanguageTextToWx(title));
    }
    return wxDialog::Show(show);
}

void CEditOrderConditionDailog::ShowHedge() { m_hedge->SetLabel(PageText(kHedgeKeys[m_HedgeIndex])); }

void CEditOrderConditionDailog::StepHedge()
{
    m_HedgeIndex = (m_HedgeIndex + 1) % 3;
    ShowHedge();
}

double CEditOrderConditionDailog::GetPrice() const
{
    double value = 0;
    return m_price->GetValue().ToCDouble(&value) ? value : LeadingNumber(m_price->GetValue());
}

int CEditOrderConditionDailog::GetVolume() const { return std::atoi(m_volume->GetValue().ToStdString().c_str()); }

void CEditOrderConditionDailog::StepPriceField(wxTextCtrl* field, int direction, bool allowMarket)
{
    if (allowMarket && field->GetValue().CmpNoCase(PageText("OLS_MARKET")) == 0) return;
    double value = LeadingNumber(field->GetValue()) + direction * m_PriceTick;
    value = LimitPriceToBand(value, m_UpperLimit, m_LowerLimit);
    field->ChangeValue(PriceText(value, m_PriceTick));
    field->SetInsertionPointEnd();
}

bool CEditOrderConditionDailog::FieldKey(int focusedId, int keyCode)
{
    if (keyCode != WXK_LEFT && keyCode != WXK_RIGHT) return false;
    const int direction = keyCode == WXK_RIGHT ? 1 : -1;
    if (focusedId == ID_PRICE) StepPriceField(m_price, direction, true);
    else if (focusedId == ID_TRIGGER) StepPriceField(m_trigger, direction, false);
    else return false;
    return true;
}

wxString CEditOrderConditionDailog::InputLogText() const
{
    return wxString::Format(wxString::FromUTF8("标准下单数据：合约=[%s], 买卖=[%s], 开平=[%s], 价格=[%s], 数量=[%s], 账号=[%s], 投保=[%s]\n"),
                            m_contract->GetValue(), m_direction->GetStringSelection(), m_offset->GetStringSelection(),
                            m_price->GetValue(), m_volume->GetValue(), m_account->GetValue(), m_hedge->GetLabel());
}

wxString CEditOrderConditionDailog::ConditionLogText() const
{
    wxString source;
    for (wxRadioButton* r : m_source)
        if (r->GetValue()) source = r->GetLabel();
    return wxString::Format(wxString::FromUTF8("价格类型=[%s], 条件类型=[%s], 触发价格=[%s], 是否在服务器上运行=[否]"), source,
                            m_compare->GetStringSelection(), m_trigger->GetValue());
}

void CEditOrderConditionDailog::OnOK(wxCommandEvent&)
{
    m_Order.nPriceType = -1;
    for (int i = 0; i < 3; ++i)
        if (m_source[i]->GetValue()) m_Order.nPriceType = i + 1;
    m_Order.nConditionType = m_compare->GetSelection() + 1;
    double trigger = 0;
    if (!m_trigger->GetValue().ToCDouble(&trigger)) trigger = LeadingNumber(m_trigger->GetValue());
    m_Order.fConditionPrice = trigger;
    const bool market = m_price->GetValue().CmpNoCase(PageText("OLS_MARKET")) == 0;
    double price = market ? 0 : GetPrice();
    if (!OnTick(m_PriceTick, price)) {
        RefuseBy("CHECKSUM_PRICE_NORMAL");
        return;
    }
    if (!OnTick(m_PriceTick, m_Order.fConditionPrice)) {
        RefuseBy("CHECKSUM_PRICE_CONDITION");
        return;
    }
    const int volume = GetVolume();
    if (volume <= 0) {
        RefuseBy("OIP_QTYBIGZERO");
        return;
    }
    LocalOrderSource& src = m_Order.orderSrc;
    src.nOffsetKind = m_offset->GetSelection();
    src.bIsBuy = m_direction->GetSelection() == 0;
    src.bIsMarket = market ? 1 : 0;
    src.fPrice = price;
    src.nVolume = volume;
    src.nHedgeStatus = m_HedgeIndex;
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("用户编辑条件单，对话框中单击[确认]确认\n") + InputLogText() + ConditionLogText()));
    Finish(wxID_OK);
}

int RunConditionEditDialog(wxWindow* parent, double tick, LocalConditionOrder& order)
{
    return RunEditDialog<CEditOrderConditionDailog>(parent, PageText("CONDITIONCURRENT_TITLE"), tick, order);
}
