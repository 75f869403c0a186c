/*
 * Builds the two modal dialogs that edit the stop-loss and take-profit parameters of a
 * profit-and-loss order or of one of its details. Their common base places an input panel for the
 * order beside a position panel for the parameters, fills both each time the dialog is shown, and
 * checks the entries on OK. Each dialog keeps its record in m_Order, which changes only once all
 * checks pass; a refused entry returns before Finish. The record and the price tick have to be set
 * before Show, because filling reads both.
 */
#include "terminal/localorderpanels/PLEditDialogs.h"

#include <cstring>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/localorderpanels/PanelFields.h"
#include "terminal/localorderpanels/PosiPLRules.h"
#include "terminal/orderentry/OrderPositionPanel.h"
#include "terminal/shell/DialogSupport.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

using lofields::Field;

CEditPLParamDialog::CEditPLParamDialog(wxWindow* parent, const wxString& title, bool detail, const char* sourceName,
                                       int line)
    : CEditOrderDialogFrame(parent, title, detail ? wxSize(385, 240) : wxSize(385, 274), "dialog", sourceName, line),
      m_detail(detail)
{
    m_passKeysWithoutFocus = true;
    m_input = new COrderInputPanel(this, "panel");
    m_input->SetSize(5, 5, 174, 154);
    m_input->LayoutItems();
    m_input->ReloadText();
    m_position = new COrderPositionPanel(this, "panel");
    m_position->SetSize(182, -2, 220, 264);
    m_position->ReloadText();
    // The detail dialog uses its own button ids, and its OnOK is bound to 1900, so the two places
    // must agree.
    const int okId = detail ? 1900 : ID_OK, cancelId = detail ? 1901 : ID_CANCEL;
    const int y = detail ? 171 : 189;
    new wxButton(this, okId, PageText("OK"), wxPoint(29, y), wxSize(60, 26));
    new wxButton(this, cancelId, PageText("CANCEL"), wxPoint(93, y), wxSize(60, 26));
    // Id 1901 is not a standard dialog id, so wxDialog would not close on it without this handler.
    if (detail) Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, cancelId);
    SetSize(385, detail ? 240 : 274);
    AdjustHeightForCaption(this);
    // Only parameter fields and the two buttons are listed; the input panel just displays the
    // order, so the focus order leaves it out.
    m_FocusOrder = {ID_POS_PRICE_BASE,  ID_POS_STOP_LOSS,          ID_POS_STOP_LOSS_OFFSET, ID_POS_TAKE_PROFIT,
                    ID_POS_TAKE_PROFIT_OFFSET, ID_POS_REVERSE_OFFSET, okId,                    cancelId};
}

void CEditPLParamDialog::Fill(int qmid, const char* instrument, int runInServer, const LocalOrderSource& src,
                              const LocalPLParam& p)
{
    // The quote is zeroed before the query and again if the query fails, so a partly written
    // answer is never used. Without a service or a quote both price limits are 0.
    PlatformStru_DepthMarketData quote;
    std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    if (IPlatformSingleSvr* svc = views::CurrentSvr())
        if (svc->GetQuotInfo(instrument, quote) != 0) std::memset(static_cast<void*>(&quote), 0, sizeof quote);
    if (!m_detail) m_input->EnableItemsByMode(2);
    m_input->m_upperLimit = quote.UpperLimitPrice;
    m_input->m_lowerLimit = quote.LowerLimitPrice;
    m_input->m_priceTick = m_PriceTick;
    m_input->SetInstrumentID(instrument);
    m_input->SetDirection(src.bIsBuy != 0);
    m_input->UpdateDirectionColour();
    // Kinds 1 and 2 pass through and anything else becomes 0. The order dialog leaves this choice
    // on the panel as it is.
    if (m_detail) m_input->SetOpenClose(src.nOffsetKind == 1 ? 1 : src.nOffsetKind == 2 ? 2 : 0);
    // The record's price: a detail's basis, also for a market order's fill.
    m_input->SetPrice(src.fPrice);
    m_input->SetVolume(src.nVolume);
    m_position->m_upperLimit = quote.UpperLimitPrice;
    m_position->m_lowerLimit = quote.LowerLimitPrice;
    m_position->m_priceTick = m_PriceTick;
    if (auto* server = dynamic_cast<wxCheckBox*>(m_position->FindWindow(ID_POS_RUN_IN_SERVER)))
        server->SetValue(runInServer == 1);
    // The record counts price bases from 1 and the box from 0, so base 2 selects entry 1. A value
    // outside 1 and 2 leaves the present selection, as with the two radio pairs below.
    if (auto* base = dynamic_cast<wxComboBox*>(m_position->FindWindow(ID_POS_PRICE_BASE)))
        if (p.nPriceBase == 1 || p.nPriceBase == 2) base->SetSelection(p.nPriceBase - 1);
    m_position->SetStopLoss(p.bDoStopLose != 0, p.fStopLoseOffset);
    m_position->SetTakeProfit(p.bDoStopGain != 0, p.fStopGainOffset);
    auto radio = [this](int id) {
        if (auto* r = dynamic_cast<wxRadioButton*>(m_position->FindWindow(id))) r->SetValue(true);
    };
    if (p.nTriggerPriceType == 1 || p.nTriggerPriceType == 2) radio(p.nTriggerPriceType == 1 ? ID_POS_TRIGGER_LAST : ID_POS_TRIGGER_BS);
    if (p.nOrderPriceMode == 1 || p.nOrderPriceMode == 2) radio(p.nOrderPriceMode == 1 ? ID_POS_CLOSE_LIMIT : ID_POS_CLOSE_REVERSE);
    m_position->SetReverseOffset(p.fOrderPriceOffset);
    // For a detail this has to follow the calls above, so that the enabling works on the record's
    // values and not on those the panel held before.
    if (m_detail) {
        m_input->EnableItemsByMode(2);
        m_position->EnableByChecks();
    }
    CfgMgr* cfg = CfgMgr::GetInstance();
    // The format is language text loaded at run time and goes to snprintf with a single int, so it
    // has to match "%d". Longer results are cut to fit the 256-byte buffer, terminator included.
    const std::string format = cfg ? cfg->GetTextWithFormatCheck("EOPD_ECLSO", "%d") : std::string("%d");
    char title[256];
    std::snprintf(title, sizeof title, format.c_str(), qmid);
    SetTitle(qm::LanguageTextToWx(title));
}

bool CEditPLParamDialog::ReadChecked(LocalPLParam& p, int* runInServer)
{
    // Nothing is written to the outputs until every check has passed, and the order of the checks
    // decides which refusal the user sees. The comma in the return statements reports the reason
    // first and then yields false.
    double lose = 0, gain = 0;
    const bool doLose = m_position->GetStopLoss(lose);
    const bool doGain = m_position->GetTakeProfit(gain);
    double offset = m_position->GetReverseOffset();
    if (!doLose && !doGain) return posipl::ReportRefusal("OIP_SOPPO"), false;
    if (doLose && lose <= 0) return posipl::ReportRefusal("OIP_STEOPPRCBIGZERO"), false;
    if (doGain && gain <= 0) return posipl::ReportRefusal("OIP_PRCDELTABIGZERO"), false;
    // The tick checks do not depend on whether a leg is switched on. The reverse offset is tested
    // only for its tick, not for its sign.
    if (!OnTick(m_PriceTick, lose)) return RefuseBy("CHECKSUM_PRICE_LOSE"), false;
    if (!OnTick(m_PriceTick, gain)) return RefuseBy("CHECKSUM_PRICE_GAIN"), false;
    if (!OnTick(m_PriceTick, offset)) return RefuseBy("CHECKSUM_PRICE_CLOSEREVERSE"), false;
    // The detail dialog passes null, as it does not take over this flag.
    if (runInServer) *runInServer = m_position->IsRunInServer() ? 1 : 0;
    p.nPriceBase = m_position->GetPriceBase();
    p.bDoStopLose = doLose;
    // A leg that is off is stored with offset 0. With stop loss on at 5 and take profit off at 8,
    // the record gets 5 and 0, and the 8 is dropped.
    p.fStopLoseOffset = doLose ? lose : 0;
    p.bDoStopGain = doGain;
    p.fStopGainOffset = doGain ? gain : 0;
    p.nTriggerPriceType = m_position->GetTriggerPriceType();
    p.nOrderPriceMode = m_position->GetCloseMode();
    p.fOrderPriceOffset = offset;
    // The confirmation is logged only here, after the last check, so refused attempts leave no
    // such line.
    const char* lead = m_detail ? "用户编辑盈损单明细，对话框中单击[确认]确认\n" : "用户编辑盈损单，对话框中单击[确认]确认\n";
    views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8(lead)) + m_input->GetUserInputText() +
                            m_position->GetUserInputText());
    return true;
}

bool CEditPLParamDialog::FieldKey(int focusedId, int keyCode)
{
    if (keyCode != WXK_LEFT && keyCode != WXK_RIGHT) return false;
    // Arrow keys step a value only in the three offset fields; elsewhere false tells the caller
    // that the key was not used here. Right passes true to StepOffset and left false.
    if (focusedId != ID_POS_STOP_LOSS_OFFSET && focusedId != ID_POS_TAKE_PROFIT_OFFSET && focusedId != ID_POS_REVERSE_OFFSET)
        return false;
    m_position->StepOffset(focusedId, keyCode == WXK_RIGHT);
    return true;
}

CEditOrderPositionDailog::CEditOrderPositionDailog(wxWindow* parent, const wxString& title, const wxSize&, const wxString&)
    : CEditPLParamDialog(parent, title, false, "CEditOrderPositionDailog", __LINE__)
{
    // Clearing by memset works only while the record is plain data; a member such as std::string
    // would be corrupted by it. The size and name arguments are ignored, as the base picks the
    // size from its detail flag.
    std::memset(static_cast<void*>(&m_Order), 0, sizeof m_Order);
    Bind(wxEVT_BUTTON, &CEditOrderPositionDailog::OnOK, this, ID_OK);
}

bool CEditOrderPositionDailog::Show(bool show)
{
    // ShowModal goes through Show, so the panels are filled from m_Order just before the window
    // appears. Showing again discards unsaved entries.
    if (show) Fill(m_Order.QMID, m_Order.InstrumentID, m_Order.bIsRunInServer, m_Order.orderSrc, m_Order.plparam);
    return wxDialog::Show(show);
}

void CEditOrderPositionDailog::OnOK(wxCommandEvent&)
{
    // Starting from a copy keeps the parameters that ReadChecked does not set and leaves the
    // record as it was on a refusal.
    LocalPLParam p = m_Order.plparam;
    int server = m_Order.bIsRunInServer;
    if (!ReadChecked(p, &server)) return;
    m_Order.plparam = p;
    m_Order.bIsRunInServer = server;
    Finish(wxID_OK);
}

CEditOrderPLDetailDailog::CEditOrderPLDetailDailog(wxWindow* parent, const wxString& title, const wxSize&, const wxString&)
    : CEditPLParamDialog(parent, title, true, "CEditOrderPLDetailDailog", __LINE__)
{
    std::memset(static_cast<void*>(&m_Order), 0, sizeof m_Order);
    Bind(wxEVT_BUTTON, &CEditOrderPLDetailDailog::OnOK, this, 1900);
}

bool CEditOrderPLDetailDailog::Show(bool show)
{
    if (show) Fill(m_Order.QMID, m_Order.InstrumentID, m_Order.bIsRunInServer, m_Order.orderSrc, m_Order.plparam);
    return wxDialog::Show(show);
}

void CEditOrderPLDetailDailog::OnOK(wxCommandEvent&)
{
    LocalPLParam p = m_Order.plparam;
    // Null here means that the panel's run-in-server box, though filled from the record, has no
    // effect on the detail.
    if (!ReadChecked(p, nullptr)) return;
    m_Order.plparam = p;
    Finish(wxID_OK);
}

int RunPLOrderEditDialog(wxWindow* parent, double tick, LocalPLOrder& order)
{
    // The dialog class has to fit the record type, since its m_Order is a LocalPLOrder here and a
    // LocalPLDetail in the function below.
    return RunEditDialog<CEditOrderPositionDailog>(parent, PageText("CONDITIONCURRENT_TITLE"), tick, order);
}

int RunPLDetailEditDialog(wxWindow* parent, double tick, LocalPLDetail& detail)
{
    return RunEditDialog<CEditOrderPLDetailDailog>(parent, PageText("CONDITIONCURRENT_TITLE"), tick, detail);
}
