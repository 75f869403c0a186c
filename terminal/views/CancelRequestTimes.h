// The program-wide table of cancel requests sent from the order lists: key text -> the steady
// clock's milliseconds at the last request. Written when a cancel goes out, read and erased by
// the first accepted-or-traded return of the order. GUI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct PlatformStru_OrderInfo;

class CancelRequestTimes {
public:
    // An order's answer within this many milliseconds of its cancel request gives no notice.
    static constexpr int64_t kQuietMs = 2000;

    static CancelRequestTimes& Instance();

    // "ExchangeID,OrderSysID"; an order without a system id is named by its front, session and
    // order reference instead, so that such orders never share one entry.
    static std::string KeyOf(const char* exchangeId, const char* orderSysId, int32_t frontId, int32_t sessionId,
                             const char* orderRef);
    static std::string KeyOf(const PlatformStru_OrderInfo& order);

    // Stamps the key with the clock's present time.
    void Stamp(const std::string& key);
    // Erases the key's entry; true when there was one and it is younger than kQuietMs.
    bool TakeQuiet(const std::string& key);
    bool Has(const std::string& key) const { return m_times.count(key) != 0; }
    size_t Size() const { return m_times.size(); }
    void Clear() { m_times.clear(); }

private:
    std::map<std::string, int64_t> m_times;
};
