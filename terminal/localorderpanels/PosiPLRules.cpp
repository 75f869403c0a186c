/*
 * Works out and checks the stop-loss and take-profit legs of a position. A dialog gets its
 * triggers from TriggersFromBasis and passes them with its Legs and the latest quote to CheckLegs,
 * which returns the key of the first rule broken; ReportRefusal turns such a key into a shown
 * message. StepField and LegsLogText stand apart, serving the price fields and the operation log.
 * No state is kept here, so results depend on the arguments and, for shown texts, on the
 * configuration.
 */
#include "terminal/localorderpanels/PosiPLRules.h"

#include <cmath>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/localorderpanels/EditOrderDialogs.h"
#include "terminal/trading/PlatformStru.h"
#include "terminal/util/Tools.h"
#include "terminal/views/OrderTradeInfo.h"

namespace posipl {

namespace {

// A price of the quote that holds a value: neither the no-value marker nor the 0 of a missing quote.
bool Has(double price) { return !IsInvalidDouble(price) && price > 0; }

} // namespace

void TriggersFromBasis(bool isLong, double basis, double loseDistance, double gainDistance, double& lose, double& gain)
{
    // With basis 100, lose distance 5 and gain distance 8, a long position gets 95 and 108, a
    // short one 105 and 92.
    lose = isLong ? basis - loseDistance : basis + loseDistance;
    gain = isLong ? basis + gainDistance : basis - gainDistance;
}

double WatchedPrice(const PlatformStru_DepthMarketData& quote, int triggerType, bool isLong)
{
    if (triggerType == 2) return isLong ? quote.BidPrice1 : quote.AskPrice1;
    return quote.LastPrice;
}

// The order of the tests decides which message the trader sees when several rules are broken:
// empty choice, sign, tick grid, price limits, then triggers already reached.
const char* CheckLegs(const Legs& l, double lose, double gain, double tick, const PlatformStru_DepthMarketData& quote)
{
    if (!l.doLose && !l.doGain) return "OIP_SOPPO";
    if (l.doLose && l.loseValue <= 0) return "OIP_STEOPPRCBIGZERO";
    if (l.doGain && l.gainValue <= 0) return "OIP_PRCDELTABIGZERO";
    double v = l.loseValue;
    if (!CEditOrderDialogFrame::OnTick(tick, v)) return "CHECKSUM_PRICE_LOSE";
    v = l.gainValue;
    if (!CEditOrderDialogFrame::OnTick(tick, v)) return "CHECKSUM_PRICE_GAIN";
    v = l.priceOffset;
    if (!CEditOrderDialogFrame::OnTick(tick, v)) return "CHECKSUM_PRICE_CLOSEREVERSE";
    const double up = quote.UpperLimitPrice, down = quote.LowerLimitPrice;
    if (l.doLose) {
        // A stop exactly on the limit price is refused too. When the quote has no such limit, Has
        // is false and the test is skipped, so a missing limit never blocks a leg.
        const bool over = l.isLong ? Has(down) && IsDoubleGreaterEqual(down, lose)
                                   : Has(up) && IsDoubleGreaterEqual(lose, up);
        if (over) return "PosiPLADD_HasLoseOverMsg";
    }
    if (l.doGain) {
        const bool over = l.isLong ? Has(up) && IsDoubleGreaterEqual(gain, up)
                                   : Has(down) && IsDoubleGreaterEqual(down, gain);
        if (over) return "PosiPLADD_HasGainOverMsg";
    }
    const double p = WatchedPrice(quote, l.triggerType, l.isLong);
    if (Has(p)) {
        // A leg whose condition the watched price already meets would fire at once. For a long
        // position at 100, a stop of 101 or a gain of 99 is refused; equality counts as reached.
        const bool loseFired = l.doLose && (l.isLong ? IsDoubleGreaterEqual(lose, p) : IsDoubleGreaterEqual(p, lose));
        const bool gainFired = l.doGain && (l.isLong ? IsDoubleGreaterEqual(p, gain) : IsDoubleGreaterEqual(gain, p));
        if (loseFired || gainFired) return "PosiPLADD_HasTriggerMsg";
    }
    return nullptr;
}

// Without a configuration the raw keys are shown; without the information window the message is
// dropped.
void ReportRefusal(const char* messageKey, const char* captionKey)
{
    ITradeInfoDlg* dlg = GetTradeInfoDlg();
    if (!dlg) return;
    CfgMgr* cfg = CfgMgr::GetInstance();
    dlg->AddMessage(cfg ? cfg->GetText(messageKey) : messageKey, cfg ? cfg->GetText(captionKey) : captionKey, true);
}

// With tick 0.5, 10.3 steps up to 10.5 and down to 10.0, while 10.5, already on the grid, moves a
// full tick to 11.0 or 10.0. A tick below 1e-6 skips the stepping and only clamps.
double StepField(double v, double t, bool up, double upper, double lower)
{
    if (t >= 1e-6) {
        // The small push away from zero keeps trunc from losing a tick to rounding: 0.3 / 0.1
        // comes out just under 3 and would otherwise become 2.
        const double q = v > 0 ? v / t + 9e-10 : v / t - 9e-10;
        const double g = std::trunc(q) * t;
        const bool onGrid = std::fabs(v - g) < 9e-10;
        // trunc cuts towards zero, so for a negative value off the grid g already lies above it:
        // -10.3 gives g = -10.0, which is the step up, and g - t = -10.5 is the step down.
        if (up) v = (onGrid || v > 0) ? g + t : g;
        else v = (onGrid || v < 0) ? g - t : g;
    }
    return LimitPriceToBand(v, upper, lower);
}

std::string LegsLogText(const LogTexts& t)
{
    std::string text = "止盈止损参数：\n";
    text += t.doLose ? "选择止损，止损偏移=[" + t.loseText + "],\t " : std::string("未选择止损,\t ");
    text += t.doGain ? "选择止盈，止盈偏移=[" + t.gainText + "],\t " : std::string("未选择止盈,\t ");
    text += "价格类型=[" + t.triggerTypeText + "],\t ";
    if (!t.closeModeText.empty()) text += "平仓方式=[" + t.closeModeText + "],\t ";
    text += "反向加减=[" + t.offsetText + "],\t ";
    if (t.runInServer >= 0) text += std::string("是否在服务器上运行=[") + (t.runInServer ? "是" : "否") + "],\t ";
    text += "\r\n";
    return text;
}

} // namespace posipl
