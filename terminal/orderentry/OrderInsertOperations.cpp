/*
 * Carries an order from a record to the service: InsertOrder builds an order list, fills the view,
 * asks the confirmation and risk questions and sends. ExecuteKeyOrder and ReversePosition prepare
 * a view and a record and then take the same path. A list has one owner at a time: InsertOrder
 * deletes it on each exit unless it is waiting in m_pendingLists for cancels. The opening half of
 * a reversal moves to m_heldOpens until notices have come for all its closes, one close is refused
 * or its ticks run out.
 */
#include "terminal/orderentry/OrderInsertOperations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <set>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorder/LocalOrderService.h"
#include "terminal/orderentry/OrderConfirmDlg.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInputPanel.h"
#include "terminal/orderentry/NorvOrderInputPanel.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/shell/ModalBox.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/ValueToString.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/util/gui/ShellEvents.h"
#include "terminal/views/OrderTradeInfo.h"
#include "terminal/views/ViewSupport.h"

namespace {

// When set, it answers the confirmation in place of the dialog, for every view in the process.
ConfirmHook g_confirmHook;

// The contract's latest quote; zero-filled when the service has none.
bool ReadQuote(const std::string& contract, PlatformStru_DepthMarketData& quote)
{
    qm::stru::ZeroFill(quote);
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (!svr) return false;
    if (svr->GetQuotInfo(contract, quote) == 0) return true;
    // Cleared a second time, so nothing a failed call may have written reaches the caller.
    qm::stru::ZeroFill(quote);
    return false;
}


// A question of the risk prompts and the tick messages; true for Yes.
bool AskYesNo(const char* textKey, const char* captionKey, long icon)
{
    // No is the default button, and any result other than Yes counts as No.
    return ShowModalBox(WxTxt(textKey), WxTxt(captionKey), wxYES_NO | wxNO_DEFAULT | icon) == wxYES;
}

} // namespace

void SetConfirmHook(ConfirmHook hook) { g_confirmHook = std::move(hook); }

double GetQuoteRefPrice(const PlatformStru_DepthMarketData& q, bool marketMaker, bool buy)
{
    // Before the first trade of the day the previous settlement stands in: Volume 0 with
    // PreSettlementPrice 3500 gives 3500 whatever LastPrice holds. For a market maker the long or
    // short settlement is used, by the side of the order.
    const bool traded = q.Volume > 0;
    if (!marketMaker) return traded ? q.LastPrice : q.PreSettlementPrice;
    if (buy) return traded ? q.SettlementPriceLong : q.PreSettlementPriceLong;
    return traded ? q.SettlementPriceShort : q.PreSettlementPriceShort;
}

COrderInsertOperations::COrderInsertOperations(wxWindow* parent, const wxString& name)
    : COrderInsertView(parent, name)
{
    m_localOrders = CLocalOrderService::GetInstance();
    RebuildHotKeyVolumes();
    if (const OrderCfg* order = LoadedOrderCfg()) {
        SetAutoOpenClose(order->bAutoOpenClose.value);
    } else {
        SetAutoOpenClose(true);
    }
}

void COrderInsertOperations::RebuildHotKeyVolumes()
{
    // Cleared before the settings are checked, so keys that were removed disappear and missing
    // settings leave the map empty. When two items use the same short key, the later one wins.
    m_hotKeyVolumes.clear();
    const OrderCfg* order = LoadedOrderCfg();
    if (!order) return;
    for (int i = 0; i < order->OrderMultiCount(); ++i) {
        const OrderMultiItem& item = order->OrderMultiData[i];
        m_hotKeyVolumes[Bounded(item.ShortKey, sizeof item.ShortKey)] = item.Volume;
    }
}

COrderInsertOperations::~COrderInsertOperations()
{
    // The lists are the keys of these maps and belong to this object; those still waiting are
    // freed without being sent.
    for (auto& entry : m_pendingLists) DeleteOrderList(entry.first);
    m_pendingLists.clear();
    for (auto& entry : m_pendingChangeLists) DeleteOrderList(entry.first);
    m_pendingChangeLists.clear();
    for (HeldOpens& held : m_heldOpens) DeleteOrderList(held.opens);
    m_heldOpens.clear();
}

int COrderInsertOperations::IsOrderConfirmSet()
{
    const OrderCfg* o = LoadedOrderCfg();
    return o ? o->bOrderConfirm.value : 1;
}
int COrderInsertOperations::GetAutoOpenCloseSetting(int& closeMode)
{
    const OrderCfg* o = LoadedOrderCfg();
    // closeMode stays untouched when the settings are not loaded, so the caller has to give it a
    // value first.
    if (!o) return 1;
    closeMode = o->ProcessPositionType.value;
    return o->bAutoOpenClose.value;
}
int COrderInsertOperations::IsReTrackSet()
{
    const OrderCfg* o = LoadedOrderCfg();
    return o ? o->bReTrack.value : 1;
}
int COrderInsertOperations::IsSimulateMarketSet()
{
    const OrderCfg* o = LoadedOrderCfg();
    return o ? o->bSimulate.value : 1;
}
int COrderInsertOperations::GetVolumeLimitSetting()
{
    const OrderCfg* o = LoadedOrderCfg();
    // Without loaded settings the limit is 1, so InsertOrder asks about any order of 2 lots or
    // more.
    return o ? o->VolumeLimit.value : 1;
}
int COrderInsertOperations::GetDifferPriceSetting()
{
    const OrderCfg* o = LoadedOrderCfg();
    return o ? o->DifferPrice.value : 1;
}

void COrderInsertOperations::WriteContract(COrderInsertView* view, const std::string& contract)
{
    // The old values are saved and put back instead of being set to fixed ones, so a call made
    // during another fill leaves the outer state as it was.
    const int32_t react = m_reactToInput, filling = m_filling;
    m_reactToInput = 0;
    m_filling = 1;
    view->SetInstrumentID(contract);
    m_reactToInput = react;
    m_filling = filling;
}

void COrderInsertOperations::FillView(COrderInsertView* view, const OrderInputRecord& record, int)
{
    SplitResult split;
    SplitOrderVolume(split, record);
    view->SetDirection(record.buy != 0);
    // A position's close carries the position's hedge.
    view->SetHedge(record.hedge);
    // The view has room for one volume and offset, so the first used part of the split wins. With
    // parts 1 and 3 used it shows the volume of part 1 with choice 1. With no part used, both
    // fields keep what they show.
    static const int kChoiceOfPart[4] = {0, 1, 2, 0};
    for (int p = 0; p < 4; ++p) {
        if (!split.parts[p].used) continue;
        view->SetVolume(split.parts[p].volume);
        SetCommandOffset(view, kChoiceOfPart[p]);
        break;
    }
}

void COrderInsertOperations::SetCommandOffset(COrderInsertView* view, int choice)
{
    // Example: the trader has 0 and a command sets 2, so 0 is remembered. A second command setting
    // 1 finds its predecessor's 2 still shown and keeps 0. Had the trader picked 1 in between, 1
    // would be remembered.
    const int shown = view->GetOpenClose();
    // An offset the trader chose after the last command is the one to go back to.
    if (m_commandOffset < 0 || shown != m_commandOffset) m_offsetBeforeCommand = shown;
    view->SetOpenClose(choice);
    // Read back instead of copied from choice, so later comparisons are with what the view really
    // shows.
    m_commandOffset = view->GetOpenClose();
}

void COrderInsertOperations::ReturnCommandOffset()
{
    // Goes back only while the command's own offset is still shown; a later choice by the trader
    // stays. Setting -1 afterwards makes a second call do nothing.
    if (m_commandOffset >= 0 && GetOpenClose() == m_commandOffset && m_offsetBeforeCommand >= 0)
        SetOpenClose(m_offsetBeforeCommand);
    m_commandOffset = -1;
}

bool COrderInsertOperations::AskRisk(const char* textKey) { return AskYesNo(textKey, "OIP_QUILLMARSH", wxICON_WARNING); }

// Modes 3 to 9 only fill the view, and from 4 on also move the focus. Modes 0 to 2 send: 0
// confirms if the settings ask for it, 1 always, 2 never. The result is 0 only when a risk
// question is answered No. sent becomes 1 once the send step has run, even if an order failed, and
// is otherwise untouched, so the caller sets it to 0 first.
int COrderInsertOperations::InsertOrder(OrderInputRecord& record, int& sent, COrderInsertView* view, int mode,
                                        const ConfirmContext& context)
{
    if (!view) view = this;
    if (mode >= 3 && mode <= 9) {
        FillView(view, record, mode);
        // Indexed by mode; the zeros are never used, as the lookup needs mode 4 or more. The last
        // entries here and in the next table equal ID_CMD_SEND and ID_CMD_NORV.
        static const int kFocus[10] = {0, 0, 0, 0, ID_OIP_CONTRACT, ID_OIP_DIRECTION, ID_OIP_OPENCLOSE,
                                       ID_OIP_VOLUME, ID_OIP_PRICE, 31100};
        static const int kNorvFocus[10] = {0, 0, 0, 0, ID_NOIP_CONTRACT, ID_NOIP_DIRECTION, ID_NOIP_OPENCLOSE,
                                           ID_NOIP_VOLUME, ID_NOIP_PRICE, 31108};
        if (mode >= 4) {
            view->SetFocus();
            const int target = IsPlatformTypeOne() ? kFocus[mode] : kNorvFocus[mode];
            if (wxWindow* w = view->FindWindow(target)) w->SetFocus();
        }
        return 1;
    }
    if (mode < 0 || mode > 2) return 1;

    // 1. Split and build; automatic closing cancels the working close orders first.
    OrderList* list = BuildOrderList(record);
    // The mark travels with the list: one left in m_pendingLists outlives this call, after which
    // m_reversing is false again.
    list->holdOpens = m_reversing ? 1 : 0;
    // Nothing to send because waiting closes hold every lot: said, not silent.
    int listVolume = 0;
    for (int i = 0; i < list->itemCount; ++i) listVolume += ViewOfItem(list->items[i]).volume;
    if (record.automatic && listVolume <= 0) {
        int position = 0, today = 0, held = 0, heldToday = 0;
        // The side asked for is the one this order would close: a buy closes a short position, a
        // sell a long one.
        QueryPositionVolumes(record.contract, record.buy ? 0 : 1, record.hedge, record.account, position, today);
        QueryHeldCloseVolumes(record.contract, record.buy ? 0 : 1, record.hedge, record.account, position, today,
                              held, heldToday);
        if (held > 0) {
            // Example: position 5 with 5 lots held reports 5 held and 0 still closable.
            ShowHeldCloseMessage(record.contract, held, std::max(0, position - held), m_reversing);
            DeleteOrderList(list);
            return 1;
        }
    }
    std::string cancelText;
    if (record.automatic) {
        BuildCloseCancelList(cancelText, list, record.contract, record.buy);
        // The order text joins the cancel text only when there is something to cancel; otherwise
        // the confirmation gets an empty cancel text.
        if (list->cancelCount > 0) cancelText += FormatOrderListText(list);
        else cancelText.clear();
    }
    // A market order turned into a limit without a quote would go out at price 0.
    for (int i = 0; i < list->itemCount; ++i) {
        const OrderItemView v = ViewOfItem(list->items[i]);
        if (record.market && v.priceType == '2' && (IsInvalidDouble(v.price) || IsDoubleEqual(v.price, 0))) {
            if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_NO_LIMIT_PRICE", true);
            DeleteOrderList(list);
            return 1;
        }
    }
    // 2. The order into the view.
    FillView(view, record, mode);
    // 3. Confirmation.
    bool confirmed = true;
    if (mode == 1 || (mode == 0 && IsOrderConfirmSet())) {
        ConfirmRequest request{m_priceTick, m_upperLimit, m_lowerLimit, record.automatic, record.market, context,
                               Txt(record.parked ? "OIP_PARKCONF" : "OIP_ORDERCONF"), cancelText, list};
        ConfirmAnswer answer;
        if (g_confirmHook) answer = g_confirmHook(request);
        else answer = RunOrderConfirmDialog(request);
        confirmed = answer.yes;
        // Logged before the early exit below, so a No leaves a trace as well.
        views::LogUserOperation(qm::WxToGbk(wxString::FromUTF8("提示选择，标题[")) +
                                request.title + qm::WxToGbk(wxString::FromUTF8("]，\n用户选择[")) +
                                qm::WxToGbk(wxString::FromUTF8(confirmed ? "是" : "否")) + "]\n" + answer.logText +
                                "\n");
        if (!confirmed) {
            DeleteOrderList(list);
            return 1;
        }
    }
    // 4. Volume limit.
    int total = 0;
    // Counted anew, since the confirmation was handed the list. With a limit of 10, items of 6 and
    // 5 lots make 11 and raise the question, while exactly 10 does not. A limit below 1 turns the
    // check off.
    for (int i = 0; i < list->itemCount; ++i) total += ViewOfItem(list->items[i]).volume;
    const int limit = GetVolumeLimitSetting();
    if (limit >= 1 && total > limit && !AskRisk("OIP_OVERLIMITQTY")) {
        DeleteOrderList(list);
        return 0;
    }
    // 5. Price deviation.
    PlatformStru_DepthMarketData quote;
    const bool haveQuote = ReadQuote(record.contract, quote);
    const int differ = GetDifferPriceSetting();
    if (differ != 0) {
        for (int i = 0; i < list->itemCount; ++i) {
            const OrderItemView v = ViewOfItem(list->items[i]);
            // Only limit orders have a price that can be compared.
            if (v.priceType != '2') continue;
            const double R = GetQuoteRefPrice(quote, PlatformCfg::IsMarketMakeSys, v.direction == '0');
            // Example: differ 5 and tick 2 give a span of 10, so around a reference of 3500 the
            // prices 3490 to 3510 pass and 3512 asks.
            const double span = differ * m_priceTick;
            if (v.price > R + span || v.price < R - span) {
                if (!AskRisk("OIP_OVERLIMITPRICE")) {
                    DeleteOrderList(list);
                    return 0;
                }
                // One Yes covers the whole list; the remaining items are not asked about.
                break;
            }
        }
    }
    // 6. Limit band.
    if (haveQuote && !IsInvalidDouble(quote.UpperLimitPrice) && !IsInvalidDouble(quote.LowerLimitPrice) &&
        !record.market) {
        const double P = record.price;
        // The equality test keeps a price on the limit itself from counting as outside through
        // rounding. With an upper limit of 3850, 3850 passes and 3851 asks.
        const bool above = !IsDoubleEqual(P, quote.UpperLimitPrice) && quote.UpperLimitPrice < P;
        const bool below = !IsDoubleEqual(P, quote.LowerLimitPrice) && quote.LowerLimitPrice > P;
        if ((above || below) && !AskRisk("OIP_OVERLIMITPRICE_UL")) {
            DeleteOrderList(list);
            return 0;
        }
    }
    // 7. Send.
    int failIndex = -1;
    std::string resultText;
    bool pending = false;
    if (record.automatic && list->cancelCount > 0) {
        if (CancelOrderList(list, failIndex, resultText)) {
            // From here the map owns the list, and pending keeps step 10 from deleting it. Only
            // the cancels have gone out so far, though sent still becomes 1.
            m_pendingLists[list] = 3;
            pending = true;
        } else {
            // The earlier cancels stay sent; the list is dropped and the refusal shown.
            ITradeInfoDlg* dlg = GetTradeInfoDlg();
            if (dlg && m_showMessages) {
                dlg->AddMessage(resultText, Txt("OIP_SOF"), true);
                LogMessage log;
                log.Title = "OIP_SOF";
                log.FormatKey = "ORDER_IE_REVOKEMSG";
                log.Params = {MakeNumberItem(failIndex), MakeTextItem(list->cancels[failIndex].error)};
                PostTradeInfo(log);
            }
            // Up to here the index pointed into the cancels. Left as it is, step 9 would read it
            // as an index into the items and report the wrong order.
            failIndex = -1;
        }
    } else {
        SendListHoldingOpens(list, failIndex, resultText);
    }
    // 8. The market-price label follows the re-track setting.
    if (view->IsMarketPrice() && !IsReTrackSet()) view->SetMarketPrice(false);
    sent = 1;
    // 9. Report.
    if (failIndex >= 0 && failIndex < list->itemCount) {
        // Without loaded settings the failure pops up; the setting only silences the popup, not
        // the log entry.
        const OrderCfg* o = LoadedOrderCfg();
        ShowOrderFailMessage(view, list->items[failIndex], "OIP_SOF", o ? o->bOrderFailDlg.value : true);
    }
    // 10. Release.
    if (!pending) DeleteOrderList(list);
    // 11. After-order action.
    const OrderCfg* o = LoadedOrderCfg();
    if (InputPanel()) InputPanel()->ClearAfterOrder(o ? o->ActionAfterOrder.value : 1);
    return 1;
}

int COrderInsertOperations::ShowOrderMessage(const char* titleKey, const char* textKey, bool popup)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg) return 0;
    if (popup) dlg->AddMessage(Txt(textKey), Txt(titleKey), true);
    LogMessage log;
    log.Title = titleKey;
    log.FormatKey = textKey;
    PostTradeInfo(log);
    return 1;
}

void COrderInsertOperations::ShowInputOrderFailMessage(COrderInsertView*, const PlatformStru_InputOrder& o,
                                                       const std::string& error, const char* titleKey, bool popup)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    // m_showMessages off silences the popup and the log entry alike.
    if (!dlg || !m_showMessages) return;
    const std::string contract = Bounded(o.InstrumentID, sizeof o.InstrumentID);
    const std::string direction = CFieldValueTool::Direction2String(o.Direction);
    const std::string offset = CFieldValueTool::OffsetFlag2String(o.CombOffsetFlag[0]);
    const std::string volume = Int2String(o.VolumeTotalOriginal);
    const std::string price = ValueToString<double>(o.LimitPrice, 4);
    const std::string text = FormatText("CDOCQPM_FORMAT", "%s%s%s%s%s%s", contract.c_str(), direction.c_str(),
                                        offset.c_str(), volume.c_str(), price.c_str(), error.c_str());
    if (popup) dlg->AddMessage(text, Txt(titleKey), true);
    LogMessage log;
    log.Title = titleKey;
    log.FormatKey = "CDOCQPM_FORMAT";
    // The log keeps the format key with its parameters, direction and offset as raw characters,
    // where the popup gets finished text. Number and order must match the six placeholders given
    // to FormatText above.
    log.Params = {MakeTextItem(contract), MakeCharFieldItem(o.Direction, kLogDirection),
                  MakeCharFieldItem(o.CombOffsetFlag[0], kLogOffsetFlag), MakeTextItem(volume), MakeTextItem(price),
                  MakeTextItem(error)};
    PostTradeInfo(log);
}

void COrderInsertOperations::ShowOrderFailMessage(COrderInsertView* view, const OrderListItem& item,
                                                  const char* titleKey, bool popup)
{
    PlatformStru_InputOrder o;
    // Only the five fields that the message prints are filled in; the rest stay zero, so this
    // order is for display and not for sending.
    std::memset(&o, 0, sizeof o);
    const OrderItemView v = ViewOfItem(item);
    std::snprintf(o.InstrumentID, sizeof o.InstrumentID, "%s", v.contract.c_str());
    o.Direction = v.direction;
    o.CombOffsetFlag[0] = v.offset;
    o.VolumeTotalOriginal = v.volume;
    o.LimitPrice = v.price;
    ShowInputOrderFailMessage(view, o, Bounded(item.error, sizeof item.error), titleKey, popup);
}

// Finds the settings entry for a contract without regard to case. The first pass looks for the
// whole contract and the second for its product, so an entry for one contract beats the one for
// its product. The result points into the settings' own vector and holds only while that vector is
// unchanged; it is null for an empty contract, for settings not loaded and when nothing matches.
const VarietyInfoItem* FindVarietyItem(const std::string& contract)
{
    auto lower = [](std::string s) {
        for (char& c : s) c = (char)tolower((unsigned char)c);
        return s;
    };
    const std::string id = lower(contract);
    std::string product = id.substr(0, 2);
    // Product codes have one or two letters: "ab2405" gives "ab", while "c2405" first gives "c2"
    // and is cut to "c".
    if (product.size() == 2 && isdigit((unsigned char)product[1])) product.resize(1);
    CfgMgr* cfg = CfgMgr::GetInstance();
    std::vector<VarietyInfoItem>* list = (cfg && cfg->IsLoaded()) ? cfg->GetVarietyInfoList() : nullptr;
    for (int pass = 0; list && !id.empty() && pass < 2; ++pass)
        for (const VarietyInfoItem& v : *list)
            if (lower(Bounded(v.Name, sizeof v.Name)) == (pass == 0 ? id : product)) return &v;
    return nullptr;
}

int COrderInsertOperations::GetDefaultOrderVolume(int& multiplier, const std::string& contract, COrderInsertView*,
                                                  int& base)
{
    base = 1;
    const VarietyInfoItem* match = FindVarietyItem(contract);
    if (match && match->Volume > 0) base = match->Volume;
    multiplier = m_volumeMultiplier;
    // Example: base 5 with multiplier 3 gives 15. A multiplier of 0 or less counts as 1 in the
    // product, but is handed back to the caller unchanged.
    return base * (multiplier > 0 ? multiplier : 1);
}

void COrderInsertOperations::MakeInputOrderFromView(COrderInsertView* view, PlatformStru_InputOrder& out)
{
    std::memset(&out, 0, sizeof out);
    OrderInsertParam p;
    std::memset(&p, 0, sizeof p);
    const std::string contract = view->GetInstrumentID();
    std::snprintf(p.InstrumentID, sizeof p.InstrumentID, "%s", contract.c_str());
    std::snprintf(p.Account, sizeof p.Account, "%s", view->GetAccount().c_str());
    p.Buy = view->IsBuy() ? 1 : 0;
    p.OffsetChoice = view->GetOpenClose();
    p.Volume = view->GetVolume();
    p.HedgeChoice = view->GetHedge();
    p.Swap = view->IsSwap() ? 1 : 0;
    p.MinVolume = 1;
    const wxString priceText = view->GetPriceText();
    int kind = 1;
    // The order-type panel says the type; the standard panel's market word makes a market order.
    switch (view->GetOrderType()) {
    case 0: p.LimitPrice = LeadingNumber(priceText); break;
    case 1: p.Market = 1; break;
    case 2:
        // Kind 4 goes with the two order types that have a trigger price; the others keep kind 1.
        kind = 4;
        p.Market = 1;
        p.TriggerPrice = LeadingNumber(priceText);
        break;
    case 3:
        kind = 4;
        p.LimitPrice = LeadingNumber(view->GetLimitPriceText());
        // With a trigger and a limit, the main price field holds the trigger and the limit comes
        // from its own field.
        p.TriggerPrice = LeadingNumber(priceText);
        break;
    default:
        if (IsMarketPriceText(priceText)) {
            p.Market = 1;
            // When a simulated price is available the order goes as a limit order at that price,
            // so the market flag is taken back.
            if (SimulatedMarketPrice(contract, p.Buy != 0, p.LimitPrice)) p.Market = 0;
        } else {
            p.LimitPrice = LeadingNumber(priceText);
        }
        break;
    }
    BuildInputOrderField(p, out, kind);
}

void COrderInsertOperations::ExecuteKeyOrder(const std::string& contract, COrderInsertView* view,
                                             const KeyOrderItem& key)
{
    // Action doubles as the mode of InsertOrder below, but 0 means that the key does nothing, so a
    // key never reaches mode 0.
    if (key.Action == 0) return;
    if (!view) view = this;
    if (GetOrderMode() == 3) view->DetachStopPL();
    IPlatformSingleSvr* svr = OrderEntrySvr();
    std::set<std::string> all;
    if (svr) svr->GetInstrumentList(all, "");
    // Checked before the contract is written into the view. With no service the set is empty, so
    // every key order is refused here.
    if (!all.count(contract)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_CONTRERR", true);
        return;
    }
    WriteContract(view, contract);
    int multiplier = 1, base = 1;
    const int defaultVolume = GetDefaultOrderVolume(multiplier, contract, view, base);
    view->SetOrderType(0);
    PlatformStru_DepthMarketData quote;
    ReadQuote(contract, quote);
    const bool buy = key.BuySell == 0;
    // 1 takes the best bid, 2 the best ask and any other value the last price.
    double price = key.Price == 1 ? quote.BidPrice1 : key.Price == 2 ? quote.AskPrice1 : quote.LastPrice;
    // An empty book side has no price to send.
    if (IsInvalidDouble(price)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_NO_QUOTE_PRICE", true);
        return;
    }
    // The extra ticks make the price more willing to trade. From 3500 with OverPrice 2 and a tick
    // of 1, a buy goes to 3502 and a sell to 3498.
    price += (buy ? 1 : -1) * key.OverPrice * m_priceTick;
    view->SetPrice(price);
    view->SetDirection(buy);
    int position = 0, today = 0;
    QueryPositionVolumes(contract, buy ? 0 : 1, view->GetHedge(), view->GetAccount(), position, today);
    int closeMode = 1;
    // Called only for closeMode, which stays 1 when the settings are not loaded; the returned
    // value plays no part.
    const int autoSetting = GetAutoOpenCloseSetting(closeMode);
    (void)autoSetting;
    OrderInputRecord r;
    std::memset(&r, 0, sizeof r);
    r.automatic = 1;
    int choice = 0;
    // An opposite position makes the key close first. With position 5, of which 2 are from today,
    // the choice is 1; with none from today it is 2. r.volume then holds the position, while
    // requestedVolume keeps the default volume.
    if (position > 0) {
        r.volume = position;
        choice = today >= 1 ? 1 : 2;
        view->SetVolume(closeMode == 1 ? position : defaultVolume);
    } else {
        r.volume = defaultVolume;
        view->SetVolume(defaultVolume);
        // With nothing to close this is a plain opening order, so the automatic split is turned
        // off.
        r.automatic = 0;
    }
    SetCommandOffset(view, choice);
    r.kind = 0;
    SetRecordContract(r, contract);
    SetRecordAccount(r, view->GetAccount());
    r.price = price;
    r.buy = buy ? 1 : 0;
    r.openClose = choice;
    r.requestedVolume = defaultVolume;
    r.hedge = view->GetHedge();
    r.swap = view->IsSwap() ? 1 : 0;
    r.simulateMarket = IsSimulateMarketSet();
    r.closeMode = closeMode;
    int sent = 0;
    ConfirmContext ctx;
    ctx.source = 6;
    // The length is bounded because a short key may fill its array without a terminating zero.
    ctx.text = std::string(key.ShortKey, strnlen(key.ShortKey, sizeof key.ShortKey));
    InsertOrder(r, sent, view, key.Action, ctx);
    const OrderCfg* o = LoadedOrderCfg();
    // Only keys that really send return to the quote table; those that just fill the view leave
    // the focus where InsertOrder put it.
    if (sent && (key.Action == 1 || key.Action == 2) && (!o || o->bReturnQuotTable.value)) {
        if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
            wxQueueEvent(top, new wxCommandEvent(wxEVT_FOCUS_QUOTE, GetId()));
    }
}

void COrderInsertOperations::ReversePosition(COrderInsertView* view, const std::string& account,
                                             const std::string& contract, char posiDirection, char hedgeFlag,
                                             int volume, int lock)
{
    if (!view) view = this;
    if (GetOrderMode() == 3) view->DetachStopPL();
    WriteContract(view, contract);
    view->SetAccount(account);
    view->SetOrderType(1);
    // '3' is a short position, which is reversed by buying; any other direction is treated as long
    // and sold.
    const bool buy = posiDirection == '3';
    view->SetDirection(buy);
    view->SetVolume(volume);
    view->SetPriceText(WxTxt("OLS_MARKET"));
    OrderInputRecord r;
    std::memset(&r, 0, sizeof r);
    SetRecordContract(r, contract);
    SetRecordAccount(r, account);
    r.buy = buy ? 1 : 0;
    r.market = 1;
    r.simulateMarket = IsSimulateMarketSet();
    r.volume = volume;
    // Turns the flag character into the zero-based choice of the view: '1' becomes 0 and '3'
    // becomes 2.
    r.hedge = hedgeFlag - '1';
    if (lock) {
        // A lock leaves the position alone and opens the same volume on the other side, so it
        // needs neither the split nor the held opens.
        r.openClose = 0;
    } else {
        r.openClose = 2;
        r.automatic = 1;
        r.closeMode = 3;
        // Twice the volume covers both halves: reversing 3 lots asks for 6, 3 to close and 3 to
        // open.
        r.requestedVolume = volume * 2;
        // Lots the front holds for closes that stay (a stop order waiting) cannot be closed
        // here: the reverse then closes what it can and opens nothing.
        int position = 0, today = 0, held = 0, heldToday = 0;
        QueryPositionVolumes(contract, buy ? 0 : 1, r.hedge, account, position, today);
        QueryHeldCloseVolumes(contract, buy ? 0 : 1, r.hedge, account, position, today, held, heldToday);
        // Example: volume 5, position 5 and 2 lots held leave 3 to close and nothing to open. With
        // all 5 held the result is 0, and only the message below appears.
        if (held > 0) r.requestedVolume = std::max(0, std::min(volume, position) - held);
        if (r.requestedVolume <= 0) {
            if (held > 0) ShowHeldCloseMessage(contract, held, 0, true);
            return;
        }
        int sent = 0;
        // InsertOrder reads this flag to mark the list and to choose the message wording, so it is
        // set just around the call; the lock path below runs without it.
        m_reversing = true;
        InsertOrder(r, sent, view, 0, ConfirmContext());
        m_reversing = false;
        if (sent && held > 0) ShowHeldCloseMessage(contract, held, std::max(0, position - held), true);
        return;
    }
    int sent = 0;
    InsertOrder(r, sent, view, 0, ConfirmContext());
}

void COrderInsertOperations::ShowHeldCloseMessage(const std::string& contract, int held, int closable, bool reverse)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg || !m_showMessages) return;
    // A reverse also says that it opens nothing.
    const char* key = reverse ? "OIP_CLOSE_HELD_F" : "OIP_CLOSE_HELD_Q";
    const OrderCfg* o = LoadedOrderCfg();
    // The setting decides about the popup only; the log entry is written either way.
    if (o ? o->bOrderFailDlg.value : true) {
        const std::string text = FormatText(key, "%s%d%d", contract.c_str(), held, closable);
        dlg->AddMessage(text, Txt("OIP_SOF"), true);
    }
    LogMessage log;
    log.Title = "OIP_SOF";
    log.FormatKey = key;
    log.Params = {MakeTextItem(contract), MakeNumberItem(held), MakeNumberItem(closable)};
    PostTradeInfo(log);
}

int COrderInsertOperations::SendListHoldingOpens(OrderList* list, int& failIndex, std::string& resultText)
{
    // Lists that are not from a reversal go out whole, in one call.
    if (!list || !list->holdOpens) return SendOrderList(list, failIndex, resultText);
    OrderList* opens = new OrderList;
    opens->automatic = list->automatic;
    int closes = 0;
    for (int i = 0; i < list->itemCount; ++i) {
        // Splits the list in place: opens, offset '0', move to the new list and closes move up.
        // closes never runs ahead of i, so no unread item is overwritten. One close and one open
        // end up as one item in each list.
        if (ViewOfItem(list->items[i]).offset == '0') opens->items[opens->itemCount++] = list->items[i];
        else list->items[closes++] = list->items[i];
    }
    list->itemCount = closes;
    // failIndex counts in the shortened list, the same one InsertOrder uses when it reports the
    // failure.
    const int sentAll = SendOrderList(list, failIndex, resultText);
    // A close that could not be sent: its reverse opens nothing.
    if (!sentAll || opens->itemCount == 0 || closes == 0) {
        // With no close to wait for, the opens go at once. In the other cases, a failed close or
        // no opens at all, the split-off list is freed here.
        if (sentAll && closes == 0) SendReleasedOpens(opens);
        else DeleteOrderList(opens);
        return sentAll;
    }
    HeldOpens held;
    held.opens = opens;
    held.ticks = kHeldOpenTicks;
    for (int i = 0; i < closes; ++i) {
        const PlatformStru_InputOrder& o = list->items[i].order.input;
        // The references are copied, because InsertOrder deletes the list of closes soon after
        // this returns, while the notices come later.
        held.closeRefs.push_back(std::string(o.OrderRef, strnlen(o.OrderRef, sizeof o.OrderRef)));
    }
    held.taken.assign(held.closeRefs.size(), false);
    // From here m_heldOpens owns the opens; they leave it through SendReleasedOpens, DropHeldOpens
    // or the destructor.
    m_heldOpens.push_back(held);
    return sentAll;
}

// Takes over the list and deletes it in every case, so the caller must not touch it afterwards.
void COrderInsertOperations::SendReleasedOpens(OrderList* opens)
{
    int failIndex = -1;
    std::string text;
    SendOrderList(opens, failIndex, text);
    if (failIndex >= 0) {
        const OrderCfg* o = LoadedOrderCfg();
        ShowOrderFailMessage(this, opens->items[failIndex], "OLS_SEND_ORDER_FAIL", o ? o->bOrderFailDlg.value : true);
    }
    DeleteOrderList(opens);
}

void COrderInsertOperations::DropHeldOpens(size_t index, const std::string& error)
{
    OrderList* opens = m_heldOpens[index].opens;
    // Taken out before any message is shown, so nothing reached from there can find and drop the
    // same list again. The pointer was copied first, as erase removes the entry that held it.
    m_heldOpens.erase(m_heldOpens.begin() + (long)index);
    const OrderCfg* o = LoadedOrderCfg();
    for (int i = 0; i < opens->itemCount; ++i) {
        // Every open of the list is reported with the same reason, cut to the size of the error
        // field if it is longer.
        std::snprintf(opens->items[i].error, sizeof opens->items[i].error, "%s", error.c_str());
        ShowOrderFailMessage(this, opens->items[i], "OLS_SEND_ORDER_FAIL", o ? o->bOrderFailDlg.value : true);
    }
    DeleteOrderList(opens);
}

void COrderInsertOperations::OnHeldCloseNotice(const PlatformStru_OrderInfo& order)
{
    const std::string ref(order.OrderRef, strnlen(order.OrderRef, sizeof order.OrderRef));
    for (size_t h = 0; h < m_heldOpens.size(); ++h) {
        HeldOpens& held = m_heldOpens[h];
        for (size_t i = 0; i < held.closeRefs.size(); ++i) {
            if (held.closeRefs[i] != ref) continue;
            // The exchange refused the close: the open does not go.
            if (order.OrderStatus == '5' && order.OrderSubmitStatus == '4') {
                DropHeldOpens(h, std::string(order.StatusMsg, strnlen(order.StatusMsg, sizeof order.StatusMsg)));
                return;
            }
            // Any notice other than the refusal above counts as taken; the close need not be
            // filled. With two closes the first notice gives true and false and the wait goes on,
            // and the second one releases the opens.
            held.taken[i] = true;
            if (std::find(held.taken.begin(), held.taken.end(), false) != held.taken.end()) return;
            // Copied before the erase, which leaves the reference held without its entry.
            OrderList* opens = held.opens;
            m_heldOpens.erase(m_heldOpens.begin() + (long)h);
            SendReleasedOpens(opens);
            return;
        }
    }
}

void COrderInsertOperations::OnHeldCloseRefused(const CThostFtdcInputOrderField& order, const std::string& error)
{
    const std::string ref(order.OrderRef, strnlen(order.OrderRef, sizeof order.OrderRef));
    for (size_t h = 0; h < m_heldOpens.size(); ++h)
        for (const std::string& r : m_heldOpens[h].closeRefs)
            if (r == ref) {
                DropHeldOpens(h, error);
                // Must return at once: the drop has erased the entry whose references this loop is
                // walking through.
                return;
            }
}

void COrderInsertOperations::TickHeldOpens()
{
    for (size_t h = 0; h < m_heldOpens.size();) {
        // Counts down one per call. An entry with 3 ticks survives two calls and is dropped on the
        // third.
        if (--m_heldOpens[h].ticks > 0) {
            ++h;
            continue;
        }
        // The erase moves the next entry to position h, so h stays as it is; raising it here would
        // skip that entry's tick.
        DropHeldOpens(h, "");
    }
}
