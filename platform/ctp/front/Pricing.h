// Option prices for the simulated day: Black-76 on the underlying futures price,
// with a volatility smile in log-moneyness.
#pragma once

namespace qm::ctpfront {

struct Smile {
    double atmVol = 0.2;  // volatility at the money
    double skew = 0;      // slope in ln(K/F)
    double curvature = 0; // convexity in ln(K/F)
};

// Volatility of strike k on futures price f: atmVol * (1 + skew x + curvature x^2), x = ln(k/f),
// kept at a tenth of atmVol or more.
double SmileVol(const Smile& s, double f, double k);

// Black-76 price of a European call (call) or put on a futures price f, strike k, years to expiry t,
// rate r and volatility vol. With t or vol at 0 the price is the discounted intrinsic value.
double Black76(bool call, double f, double k, double t, double r, double vol);

} // namespace qm::ctpfront
