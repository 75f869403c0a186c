/*
 * Remembers when a cancel was sent for an order, so that a later return can tell whether it comes
 * soon enough to stay quiet; stamping and taking must both use a key from KeyOf.
 */
#include "terminal/views/CancelRequestTimes.h"

#include <cstring>

#include "platform/win/Clock.h"
#include "terminal/trading/PlatformStru.h"

namespace {

std::string Text(const char* s, size_t n) { return std::string(s, strnlen(s, n)); }

} // namespace

CancelRequestTimes& CancelRequestTimes::Instance()
{
    static CancelRequestTimes table;
    return table;
}

std::string CancelRequestTimes::KeyOf(const char* exchangeId, const char* orderSysId, int32_t frontId,
                                      int32_t sessionId, const char* orderRef)
{
    std::string key = Text(exchangeId, 9) + ",";
    const std::string sysId = Text(orderSysId, 21);
    // Exchange A with system id 12 gives "A,12"; with no system id, front 1, session 2 and
    // reference 3 give "A,#1,2,3".
    if (!sysId.empty()) return key + sysId;
    return key + "#" + std::to_string(frontId) + "," + std::to_string(sessionId) + "," + Text(orderRef, 13);
}

std::string CancelRequestTimes::KeyOf(const PlatformStru_OrderInfo& o)
{
    return KeyOf(o.ExchangeID, o.OrderSysID, o.FrontID, o.SessionID, o.OrderRef);
}

void CancelRequestTimes::Stamp(const std::string& key) { m_times[key] = qm::SteadyMs(); }

bool CancelRequestTimes::TakeQuiet(const std::string& key)
{
    auto it = m_times.find(key);
    if (it == m_times.end()) return false;
    const int64_t elapsed = qm::SteadyMs() - it->second;
    // Erased whatever its age, so one request quiets at most one return.
    m_times.erase(it);
    return elapsed < kQuietMs;
}
