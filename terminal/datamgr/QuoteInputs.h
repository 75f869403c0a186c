#pragma once
// What updating the held records by a quote needs besides the quote: the quote's instrument and
// the broker's trading parameters. Each is fetched on first use and once per quote; most quotes
// are of instruments that nothing holds, and need neither.

#include <optional>
#include <string>

#include "terminal/trading/PlatformStru.h"

class CQuoteInputs {
public:
    CQuoteInputs() = default;
    virtual ~CQuoteInputs() = default;
    CQuoteInputs(const CQuoteInputs&) = delete;
    CQuoteInputs& operator=(const CQuoteInputs&) = delete;

    // The instrument, or null when it is not listed.
    const PlatformStru_InstrumentInfo* Instrument() {
        if (!m_InstrumentAsked) {
            m_InstrumentAsked = true;
            m_Instrument.emplace();
            if (!FetchInstrument(*m_Instrument)) m_Instrument.reset();
        }
        return m_Instrument ? &*m_Instrument : nullptr;
    }
    const PlatformStru_BrokerTradingParams& Params() {
        if (!m_Params) {
            m_Params.emplace();
            FetchParams(*m_Params);
        }
        return *m_Params;
    }

protected:
    virtual bool FetchInstrument(PlatformStru_InstrumentInfo& out) = 0;
    virtual void FetchParams(PlatformStru_BrokerTradingParams& out) = 0;

private:
    bool m_InstrumentAsked = false;
    std::optional<PlatformStru_InstrumentInfo> m_Instrument;
    std::optional<PlatformStru_BrokerTradingParams> m_Params;
};
