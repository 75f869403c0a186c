// The input order of a server condition order refused for its band: sell open 2 lots at 3100,
// held until the stop price 3105.
#pragma once
#include <cstring>

#include "platform/ctp/CtpFields.h"

namespace lopanels {

inline CThostFtdcInputOrderField RefusedOrder(char contingent)
{
    CThostFtdcInputOrderField f;
    std::memset(&f, 0, sizeof f);
    std::strcpy(f.InvestorID, "880001");
    std::strcpy(f.InstrumentID, "rb2510");
    f.OrderPriceType = '2';
    f.Direction = '1';
    f.CombOffsetFlag[0] = '0';
    f.CombHedgeFlag[0] = '1';
    f.LimitPrice = 3100;
    f.VolumeTotalOriginal = 2;
    f.ContingentCondition = contingent;
    f.StopPrice = 3105;
    return f;
}

} // namespace lopanels
