// The quick orders that other windows hand to the order entry: clicks in the quotation lists,
// clicks on positions and configured keys. Each goes through the pipeline with its action.
#include <cstring>
#include <set>

#include <wx/utils.h>

#include "shared/RecordFill.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/orderentry/OrderEntryText.h"
#include "terminal/orderentry/OrderInsertPanel.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/CarrierEvent.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ViewSupport.h"

namespace {

// The log text of a quick-order action: the text of its language key; none for action 0.
std::string ActionText(int action)
{
    // Actions count from 1 but the key table from 0, so action 1 reads entry 0 and action 9 reads
    // entry 8. A number outside 1 to 9 gives an empty text instead of reading past the table.
    return action >= 1 && action <= 9 ? Txt(kOrderActionKeys[action - 1]) : std::string();
}

// Without a service the set stays empty, so each contract counts as unknown. The whole instrument
// list is fetched on every call.
bool KnownContract(const std::string& contract)
{
    IPlatformSingleSvr* svr = OrderEntrySvr();
    std::set<std::string> all;
    if (svr) svr->GetInstrumentList(all, "");
    return all.count(contract) > 0;
}

// A failed read hands back an all-zero quote: the second fill discards whatever the call may have
// written before it failed.
bool ReadQuote(const std::string& contract, PlatformStru_DepthMarketData& quote)
{
    qm::stru::ZeroFill(quote);
    IPlatformSingleSvr* svr = OrderEntrySvr();
    if (svr && svr->GetQuotInfo(contract, quote) == 0) return true;
    qm::stru::ZeroFill(quote);
    return false;
}

} // namespace

std::string OrderInsertPanel::FormatMouseOrderLog(const std::string& contract, char side, int defaultVolume, int action)
{
    char log[512];
    // The arguments must keep the order of the placeholders, the volume being the one integer. A
    // text longer than the buffer is cut and still terminated.
    std::snprintf(log, sizeof log, Gbk("鼠标快速下单，合约[%s]，买卖方向[%s]，默认手数[%d]，%s[%s]\n").c_str(),
                  contract.c_str(), CFieldValueTool::Direction2String(side).c_str(), defaultVolume,
                  Txt("ACTIONZONE").c_str(), ActionText(action).c_str());
    return log;
}

void OrderInsertPanel::TakeContract(const std::string& contract)
{
    // A contract already in the panel is reloaded when its tick is not above 0, because the
    // callers multiply m_priceTick into their price offsets.
    if (GetInstrumentID() == contract && m_priceTick > 0) return;
    WriteContract(this, contract);
    ApplyContract(contract, false);
}

void OrderInsertPanel::OnCMDMouseOrder(wxCommandEvent& event)
{
    std::string contract;
    int32_t value = 0;
    if (!GetShareData(event.GetInt(), &contract, nullptr, nullptr, 0, &value)) return;
    RemoveShareData(event.GetInt());
    OrderCfg* o = LoadedOrderCfg();
    if (value != 1 && value != 2) {
        event.Skip();
        return;
    }
    if (!o) return;
    // The shared value tells a click (1) from a double click (2), each with its own configured
    // action; the event's extra long carries the side as a character.
    const int action = value == 1 ? o->ClickQuotTableAction.value : o->DoubleClickQuotTableAction.value;
    const char side = (char)event.GetExtraLong();
    int multiplier = 1, base = 1;
    const int defaultVolume = GetDefaultOrderVolume(multiplier, contract, this, base);
    // Logged before the checks below, so a click with action 0 or an unknown contract still leaves
    // a line in the log.
    views::LogUserOperation(FormatMouseOrderLog(contract, side, defaultVolume, action));
    if (action == 0) return;
    if (GetOrderMode() == 3) DetachStopPL();
    if (!KnownContract(contract)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_CONTRERR", true);
        return;
    }
    // Must come before the price is worked out, which uses the tick of this contract and not that
    // of the previous one.
    TakeContract(contract);
    PlatformStru_DepthMarketData quote;
    ReadQuote(contract, quote);
    bool buy = IsBuy();
    double price = 0;
    if (side == '0' || side == '1') {
        const double base = side == '0' ? quote.BidPrice1 : quote.AskPrice1;
        // With MouseFastOrderDirection 0, side '0' (bid) sells and side '1' (ask) buys; any other
        // setting swaps the two. Ctrl then turns the result round if bCtrlReverse is set, and the
        // price offset below uses that final direction.
        buy = side == '0' ? o->MouseFastOrderDirection.value != 0 : o->MouseFastOrderDirection.value == 0;
        if (wxGetKeyState(WXK_CONTROL) && o->bCtrlReverse.value) buy = !buy;
        SetDirection(buy);
        price = base;
        // The offset makes the price more aggressive: with a bid of 3000, PositionVolume 2 and a
        // tick of 1, a sale goes out at 2998 and a purchase at 3002. A base without a value stays
        // unchanged, for the test below to catch.
        if (!IsInvalidDouble(base)) price = base + (buy ? 1 : -1) * o->PositionVolume.value * m_priceTick;
    } else {
        // A click outside the two book sides keeps the panel's direction and takes the opposite
        // best price with no offset.
        price = buy ? quote.AskPrice1 : quote.BidPrice1;
    }
    // An empty book side has no price to send.
    if (IsInvalidDouble(price)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_NO_QUOTE_PRICE", true);
        return;
    }
    SetOrderType(0);
    SetPrice(price);
    int position = 0, today = 0;
    // The side argument is 1 for long and 0 for short, so a purchase looks up the short position
    // it could close.
    QueryPositionVolumes(contract, buy ? 0 : 1, GetHedge(), GetAccount(), position, today);
    OrderInputRecord r;
    std::memset(&r, 0, sizeof r);
    // With 5 lots held on the opposite side the record asks for 5 and is marked automatic; without
    // such a position, or with bAlwaysOpen, it carries the default volume and automatic stays 0
    // from the memset.
    if (!o->bAlwaysOpen.value && position != 0) {
        r.volume = position;
        r.automatic = 1;
    } else {
        r.volume = defaultVolume;
    }
    r.kind = 1;
    SetRecordContract(r, contract);
    SetRecordAccount(r, GetAccount());
    r.buy = buy ? 1 : 0;
    r.price = price;
    // The panel's hedge, under which the opposite position was looked up.
    r.hedge = GetHedge();
    r.simulateMarket = IsSimulateMarketSet();
    int closeMode = 1;
    GetAutoOpenCloseSetting(closeMode);
    r.closeMode = closeMode;
    // Close modes 2 and 3 work with the default volume, not the position's.
    r.requestedVolume = defaultVolume;
    int sent = 0;
    ConfirmContext ctx;
    ctx.source = value == 1 ? 2 : 3;
    InsertOrder(r, sent, this, action, ctx);
    m_refreshRealMsg = 1;
}

void OrderInsertPanel::OnPositionClickOrder(wxCommandEvent& event)
{
    // The carried copy goes with the event on every path.
    PlatformStru_Position* p = CarriedCopy<PlatformStru_Position>(event);
    OrderCfg* o = LoadedOrderCfg();
    if (!p || !o) return;
    int action = 0;
    switch (event.GetInt()) {
    case 1: action = o->ClickPositionAction.value; break;
    case 2: action = o->DoubleClickPositionAction.value; break;
    // Event value 3 has no configured action of its own: it takes action 1 when order confirmation
    // is on and 2 when it is off.
    case 3: action = o->bOrderConfirm.value ? 1 : 2; break;
    default: return;
    }
    if (action == 0) return;
    if (GetOrderMode() == 3) DetachStopPL();
    // The fields have a fixed width and may be full without a terminator, so strnlen bounds the
    // read.
    const std::string contract(p->InstrumentID, strnlen(p->InstrumentID, sizeof p->InstrumentID));
    const std::string account(p->Account, strnlen(p->Account, sizeof p->Account));
    if (!KnownContract(contract)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_CONTRERR", true);
        return;
    }
    const bool isLong = p->PosiDirection == '2';
    // Flags '1' to '3' become 0 to 2, the numbering of the panel's hedge; any other flag counts as
    // 0.
    const int hedge = p->HedgeFlag >= '1' && p->HedgeFlag <= '3' ? p->HedgeFlag - '1' : 0;
    int position = 0, today = 0;
    QueryPositionVolumes(contract, isLong ? 1 : 0, hedge, account, position, today);
    // Gives 1 when the whole position is from today, else 2: 5 lots with 5 of today give 1, with 2
    // of today 2.
    const int choice = today >= position ? 1 : 2;
    int multiplier = 1, base = 1;
    const int defaultVolume = GetDefaultOrderVolume(multiplier, contract, this, base);
    TakeContract(contract);
    SetAccount(account);
    PlatformStru_DepthMarketData quote;
    ReadQuote(contract, quote);
    const double offset = o->PositionVolume.value * m_priceTick;
    double price;
    // A long position is sold below the bid and a short one bought back above the ask, with the
    // last price standing in for an empty side. The test that follows looks at the raw quote,
    // since the price here already contains the offset.
    if (isLong) price = !IsInvalidDouble(quote.BidPrice1) ? quote.BidPrice1 - offset : quote.LastPrice - offset;
    else price = !IsInvalidDouble(quote.AskPrice1) ? quote.AskPrice1 + offset : quote.LastPrice + offset;
    // Neither the book side nor the last price has a value: nothing to send.
    if (IsInvalidDouble(isLong ? quote.BidPrice1 : quote.AskPrice1) && IsInvalidDouble(quote.LastPrice)) {
        if (m_showMessages) ShowOrderMessage("OIP_ERROR", "OIP_NO_QUOTE_PRICE", true);
        return;
    }
    SetOrderType(0);
    SetPrice(price);
    OrderInputRecord r;
    std::memset(&r, 0, sizeof r);
    r.kind = 1;
    SetRecordContract(r, contract);
    SetRecordAccount(r, account);
    r.buy = isLong ? 0 : 1;
    r.openClose = choice;
    r.price = price;
    r.volume = position;
    r.hedge = hedge;
    r.simulateMarket = IsSimulateMarketSet();
    // Automatic: the split closes yesterday's and today's lots each with its own offset.
    r.automatic = 1;
    const bool quickClose = event.GetInt() == 3;
    int closeMode = 1;
    GetAutoOpenCloseSetting(closeMode);
    // Event value 3 closes the full position under close mode 1 whatever is configured; the clicks
    // follow the configured mode and request the default volume.
    r.closeMode = quickClose ? 1 : closeMode;
    r.requestedVolume = quickClose ? position : defaultVolume;
    int sent = 0;
    ConfirmContext ctx;
    ctx.source = event.GetInt() == 1 ? 4 : event.GetInt() == 2 ? 5 : 1;
    InsertOrder(r, sent, this, action, ctx);
    m_refreshRealMsg = 1;
}

void OrderInsertPanel::OnKeyboardOrder(wxCommandEvent& event)
{
    std::string contract;
    KeyOrderItem key;
    int32_t length = 0;
    // Exactly one 52-byte item, else nothing happens.
    if (!GetShareData(event.GetInt(), &contract, &key, &length, (int32_t)sizeof key, nullptr) ||
        length != (int32_t)sizeof key)
        return;
    RemoveShareData(event.GetInt());
    // The length test above compares with sizeof, so a change to the layout of KeyOrderItem stops
    // the build here instead of silently changing which items are accepted.
    static_assert(sizeof(KeyOrderItem) == 52, "");
    const std::string shortKey(key.ShortKey, strnlen(key.ShortKey, sizeof key.ShortKey));
    // A number outside the known ones leaves the key null, and the log then shows empty brackets.
    const char* priceKey = key.Price == 0 ? "OIP_LASTPRICE" : key.Price == 1 ? "OIP_BIDPRICE" : key.Price == 2 ? "OIP_ASKPRICE" : nullptr;
    const char* areaKey = key.ActionArea == 0 ? "GLOBAL" : key.ActionArea == 1 ? "IDT_QUOTETABLE" : nullptr;
    char log[768];
    std::snprintf(log, sizeof log, Gbk("快捷键快速下单，合约[%s]，%s[%s]，%s[%s]，%s[%s]，%s[%d]，%s[%s]，%s[%s]\n").c_str(),
                  contract.c_str(), Txt("ACCELERATOR").c_str(), shortKey.c_str(), Txt("OLS_DIRECTION").c_str(),
                  Txt(key.BuySell == 0 ? "OLS_BUY" : "OLS_SELL").c_str(), Txt("OLS_PRICE").c_str(),
                  priceKey ? Txt(priceKey).c_str() : "", Txt("OVER_PRICE").c_str(), key.OverPrice,
                  Txt("ACTION").c_str(), ActionText(key.Action).c_str(), Txt("ACTIONZONE").c_str(),
                  areaKey ? Txt(areaKey).c_str() : "");
    views::LogUserOperation(log);
    // The panel switches contract just for a real action on a known contract, but ExecuteKeyOrder
    // runs in either case and so also receives action 0 and unknown contracts.
    if (key.Action != 0 && KnownContract(contract)) TakeContract(contract);
    ExecuteKeyOrder(contract, this, key);
    m_refreshRealMsg = 1;
}
