/*
 * Holds the decisions behind an exercise or abandonment request as plain functions without shared
 * state. ExecFormFor gives the defaults for an exchange, CheckExecOrder and MoneynessQuestion
 * judge the input, and BuildExecOrder makes the request from it. Action '1' is exercise and '2'
 * abandonment throughout.
 */
#include "terminal/options/ExecOrderRules.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace options {

namespace {

template <size_t N>
std::string Field(const char (&f)[N])
{
    return std::string(f, strnlen(f, N));
}

template <size_t N, size_t M>
void CopyField(char (&to)[N], const char (&from)[M], size_t max)
{
    std::memset(to, 0, N);
    std::memcpy(to, from, std::min({N - 1, max, strnlen(from, M)}));
}

// DBL_MAX is CTP's mark for a price without a value; infinities and NaN are sorted out as well.
bool HasValue(double v) { return std::isfinite(v) && std::fabs(v) != DBL_MAX; }

} // namespace

// An exchange not named here keeps the defaults of the struct, the same as CFFEX, but with known
// left false.
ExecFormLayout ExecFormFor(const std::string& exchange)
{
    ExecFormLayout l;
    if (exchange == "CFFEX") {
        l.known = true;
    } else if (exchange == "DCE" || exchange == "CZCE") {
        l.known = true;
        l.reserve = '0';
        l.close = '1';
    } else if (exchange == "SHFE") {
        l.known = true;
        l.choices = true;
        l.offsetClose = false;
        l.offset = '3';
        l.reserve = '0';
        l.close = '0';
    }
    return l;
}

ExecStop CheckExecOrder(char action, int volume, bool dce, const std::string& instrument,
                        const std::vector<PlatformStru_ExecOrderField>& accepted)
{
    if (action == '1' && volume <= 0) return ExecStop::VolumeNotPositive;
    if (!dce) return ExecStop::None;
    for (const PlatformStru_ExecOrderField& x : accepted) {
        // Only orders still pending ('n') count. A pending volume of 0 is an abandonment, the form
        // BuildExecOrder gives it on DCE, and stops either action; a pending exercise stops only
        // an abandonment.
        if (Field(x.InstrumentID) != instrument || x.ExecResult != 'n') continue;
        if (x.Volume == 0) return ExecStop::AbandonPending;
        if (x.Volume > 0 && action == '2') return ExecStop::ExercisePending;
    }
    return ExecStop::None;
}

// A call ('1') with strike 3000 and settlement 2900 is out of the money, so exercising it raises
// the question and abandoning it does not; a put ('2') is the reverse. Equal prices raise none.
ExecQuestion MoneynessQuestion(char action, char optionsType, double strike, double underlyingPreSettle)
{
    if (!HasValue(strike) || !HasValue(underlyingPreSettle)) return ExecQuestion::None;
    if (action == '1') {
        if ((optionsType == '1' && strike > underlyingPreSettle) || (optionsType == '2' && strike < underlyingPreSettle))
            return ExecQuestion::OutOfTheMoneyExercise;
    } else if (action == '2') {
        if ((optionsType == '1' && strike < underlyingPreSettle) || (optionsType == '2' && strike > underlyingPreSettle))
            return ExecQuestion::InTheMoneyAbandon;
    }
    return ExecQuestion::None;
}

// "12abc" gives 12. Too large values are held at plus or minus 0x7FFFFFFF, whatever the width of
// long.
int ParseVolume(const std::string& text)
{
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > 0x7FFFFFFFL) return 0x7FFFFFFF;
    if (v < -0x7FFFFFFFL) return -0x7FFFFFFF;
    return static_cast<int>(v);
}

CThostFtdcInputExecOrderField BuildExecOrder(const PlatformStru_Position& position, int volume, char action,
                                             char offset, char posiDirection, char reserve, char close)
{
    CThostFtdcInputExecOrderField f;
    std::memset(&f, 0, sizeof f);
    CopyField(f.InstrumentID, position.InstrumentID, 30);
    f.HedgeFlag = position.HedgeFlag;
    f.Volume = volume;
    f.ActionType = action;
    f.OffsetFlag = offset;
    f.PosiDirection = posiDirection;
    f.ReservePositionFlag = reserve;
    f.CloseFlag = close;
    CopyField(f.ExchangeID, position.ExchangeID, 8);
    // Must follow the general assignments, since it replaces the action and volume they set.
    if (Field(position.ExchangeID) == "DCE" && action == '2') {
        f.ActionType = '1';
        f.Volume = 0;
    }
    return f;
}

} // namespace options
