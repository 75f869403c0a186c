#include "terminal/views/InstrumentListText.h"

#include <cstdint>
#include <cstring>

#include "terminal/config/FieldValueTool.h"
#include "terminal/config/PriceHelpers.h"
#include "terminal/util/Tools.h"
#include "terminal/util/gui/GbkText.h"

namespace InstrumentList {

namespace {

std::string Field(const char* f, size_t n) { return std::string(f, strnlen(f, n)); }

bool Unset(double v) { return IsInvalidDouble(v) || IsDoubleEqual(v, 0.0); }

std::string IntText(int32_t v) { return v == 0 ? std::string() : std::to_string(v); }

} // namespace

bool IsMarginColumn(int c) { return c == 8 || c == 9 || c == 16 || c == 17 || c == 23 || c == 24; }
bool IsCommissionColumn(int c) { return (c >= 10 && c <= 15) || c == 21 || c == 22; }
bool IsRateColumn(int c) { return IsMarginColumn(c) || IsCommissionColumn(c); }

std::string RatePercent(double v) { return Unset(v) ? std::string() : Double2String(v * 100) + "%"; }
std::string RateNumber(double v) { return Unset(v) ? std::string() : Double2String(v); }

std::string CellText(int c, const PlatformStru_InstrumentInfo* in, const PlatformStru_InstrumentCommissionRate* cm,
                     const PlatformStru_InstrumentMarginRate* mg, const std::string& exchangeName)
{
    if (c <= 7 || (c >= 18 && c <= 20)) {
        if (!in) return std::string();
        switch (c) {
        case 0: return Field(in->ProductID, sizeof in->ProductID);
        case 1: return Field(in->InstrumentID, sizeof in->InstrumentID);
        case 2: return Field(in->InstrumentName, sizeof in->InstrumentName);
        case 3: return exchangeName;
        case 4: return IntText(in->VolumeMultiple);
        case 5: return Double2String(in->PriceTick);
        case 6: return CFieldValueTool::ProductClass2String(in->ProductClass);
        case 7: return Field(in->ExpireDate, sizeof in->ExpireDate);
        case 18: return Field(in->reserved424, 12);
        case 19: {
            int32_t v = 0;
            std::memcpy(&v, in->reserved424 + 12, sizeof v);
            return IntText(v);
        }
        case 20: return Field(in->reserved440, sizeof in->reserved440);
        }
        return std::string();
    }
    if (IsCommissionColumn(c)) {
        if (!cm) return std::string();
        switch (c) {
        case 10: return RateNumber(cm->OpenRatioByVolume);
        case 11: return RateNumber(cm->CloseRatioByVolume);
        case 12: return RateNumber(cm->CloseTodayRatioByVolume);
        case 13: return RatePercent(cm->OpenRatioByMoney);
        case 14: return RatePercent(cm->CloseRatioByMoney);
        case 15: return RatePercent(cm->CloseTodayRatioByMoney);
        case 21: return RateNumber(cm->StrikeRatioByMoney);
        case 22: return RateNumber(cm->StrikeRatioByVolume);
        }
    }
    if (IsMarginColumn(c)) {
        if (!mg) return std::string();
        switch (c) {
        case 8: return RatePercent(mg->LongMarginRatioByMoney);
        case 9: return RatePercent(mg->ShortMarginRatioByMoney);
        case 16: return Unset(mg->LongMarginRatioByVolume) ? std::string() : FormatThousands(mg->LongMarginRatioByVolume, -1);
        case 17:
            return Unset(mg->ShortMarginRatioByVolume) ? std::string() : FormatThousands(mg->ShortMarginRatioByVolume, -1);
        case 23: return RateNumber(mg->FixedMargin);
        case 24:
            // "0" when only the fixed margin is set.
            if (IsInvalidDouble(mg->MiniMargin)) return std::string();
            if (IsDoubleEqual(mg->MiniMargin, 0.0) && (IsDoubleEqual(mg->FixedMargin, 0.0) || IsInvalidDouble(mg->FixedMargin)))
                return std::string();
            return Double2String(mg->MiniMargin);
        }
    }
    return std::string();
}

std::vector<ButtonPlan> PlanButtons(const std::vector<std::string>& ids, const std::vector<std::string>& names,
                                    bool cffexHasCombination)
{
    std::vector<ButtonPlan> out;
    bool czce = false, dce = false, cffex = false;
    for (size_t i = 0; i < ids.size(); ++i) {
        ButtonPlan b;
        b.exchangeId = ids[i];
        b.label = i < names.size() ? names[i] : ids[i];
        out.push_back(b);
        czce |= ids[i] == "CZCE";
        dce |= ids[i] == "DCE";
        cffex |= ids[i] == "CFFEX";
    }
    auto comb = [&](const char* id, const char* utf8) {
        ButtonPlan b;
        b.exchangeId = id;
        b.label = qm::WxToGbk(wxString::FromUTF8(utf8));
        b.combination = true;
        out.push_back(b);
    };
    if (czce) comb("CZCE", "郑商组合");
    if (dce) comb("DCE", "大商组合");
    if (cffex && cffexHasCombination) comb("CFFEX", "中金组合");
    return out;
}

bool ListedUnder(const std::string& exchangeId, bool combinationButton, char productClass)
{
    if (exchangeId != "CZCE" && exchangeId != "DCE" && exchangeId != "CFFEX") return true;
    return combinationButton ? productClass == '3' : productClass != '3';
}

} // namespace InstrumentList
