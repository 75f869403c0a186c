// Cell texts of the instrument list (8106) and the plan of its exchange buttons.
#pragma once
#include <string>
#include <vector>

#include "terminal/trading/PlatformStru.h"

namespace InstrumentList {

// The rate columns: empty for a missing rate or a value that is 0 or unset.
bool IsRateColumn(int columnId);
bool IsMarginColumn(int columnId);
bool IsCommissionColumn(int columnId);

// The cell text (GBK) of column id; a null record is a missing one. exchangeName is the
// exchange's display name.
std::string CellText(int columnId, const PlatformStru_InstrumentInfo* instrument,
                     const PlatformStru_InstrumentCommissionRate* commission,
                     const PlatformStru_InstrumentMarginRate* margin, const std::string& exchangeName);

// A value as a percent: 0.0002 gives "0.02%"; empty for 0 or unset.
std::string RatePercent(double value);
// A rate value with trailing zeros removed; empty for 0 or unset.
std::string RateNumber(double value);

struct ButtonPlan {
    std::string exchangeId;
    std::string label;   // GBK
    bool combination = false;
};
// One button per exchange (label by the given names, in the same order), then "郑商组合" for CZCE,
// "大商组合" for DCE and, when cffexHasCombination, "中金组合" for CFFEX.
std::vector<ButtonPlan> PlanButtons(const std::vector<std::string>& exchangeIds, const std::vector<std::string>& names,
                                    bool cffexHasCombination);

// Whether an instrument of the product class is listed under the button.
bool ListedUnder(const std::string& exchangeId, bool combinationButton, char productClass);

} // namespace InstrumentList
