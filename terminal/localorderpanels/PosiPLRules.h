// The leg rules of the position stop-profit/stop-loss dialogs, written once for the add and the
// edit dialog: trigger prices from a basis and distances, the quote price a leg watches, the
// OK checks in their order, the tick stepping of the price fields and the legs' log text.
#pragma once
#include <string>

struct PlatformStru_DepthMarketData;

namespace posipl {

// The legs as the dialog's controls hold them.
struct Legs {
    bool isLong = true;       // a long position: its legs sell
    bool doLose = false;      // stop-loss wanted
    bool doGain = false;      // take-profit wanted
    double loseValue = 0;     // distance (add dialog) or trigger price (edit dialog)
    double gainValue = 0;
    double priceOffset = 0;   // order price offset
    int triggerType = 1;      // 1 last price, 2 the opposite best price
};

// The triggers from a basis and the two distances: long L = B - dL, G = B + dG; short mirrored.
void TriggersFromBasis(bool isLong, double basis, double loseDistance, double gainDistance, double& lose, double& gain);
// The quote price a leg watches: the last price for type 1; for type 2 the bid of a long
// position's legs, the ask of a short one's.
double WatchedPrice(const PlatformStru_DepthMarketData& quote, int triggerType, bool isLong);
// The first refusal of the legs (message key; caption "OIP_ERROR"), null when they pass. lose and
// gain are the trigger prices; the quote is the latest.
const char* CheckLegs(const Legs& legs, double lose, double gain, double tick, const PlatformStru_DepthMarketData& quote);
// The refusal to the trade-information window, shown at once.
void ReportRefusal(const char* messageKey, const char* captionKey = "OIP_ERROR");
// A price field's spin: the next multiple of the tick above (or below) the value, clamped to the
// band ([lower, upper]; both 0 or an unset bound leave it unclamped).
double StepField(double value, double tick, bool up, double upper, double lower);

// The user-operation text of the legs; runInServer -1 leaves its part out (edit dialog).
struct LogTexts {
    std::string loseText, gainText, triggerTypeText, closeModeText, offsetText;  // UTF-8
    bool doLose = false, doGain = false;
    int runInServer = -1;
};
std::string LegsLogText(const LogTexts& texts);

} // namespace posipl
