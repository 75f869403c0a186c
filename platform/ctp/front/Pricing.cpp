/*
 * Computes option values from plain numbers and keeps no state; the volatility SmileVol gives for
 * a strike is in the form Black76 takes.
 */
#include "platform/ctp/front/Pricing.h"

#include <algorithm>
#include <cmath>

namespace qm::ctpfront {

namespace {

double NormCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

} // namespace

double SmileVol(const Smile& s, double f, double k)
{
    double x = std::log(k / f);
    return std::max(s.atmVol * (1 + s.skew * x + s.curvature * x * x), s.atmVol / 10);
}

double Black76(bool call, double f, double k, double t, double r, double vol)
{
    double discount = std::exp(-r * std::max(t, 0.0));
    double sd = vol * std::sqrt(std::max(t, 0.0));
    // Returning here also avoids dividing by a zero sd in d1.
    if (sd <= 0)
        return discount * std::max(call ? f - k : k - f, 0.0);
    double d1 = (std::log(f / k) + 0.5 * sd * sd) / sd;
    double d2 = d1 - sd;
    // The put uses the mirrored terms, so put-call parity holds.
    return call ? discount * (f * NormCdf(d1) - k * NormCdf(d2)) : discount * (k * NormCdf(-d2) - f * NormCdf(-d1));
}

} // namespace qm::ctpfront
