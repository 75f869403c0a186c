// Which window wants which instrument's quotes, and the instruments subscribed at the
// market-data library: each instrument is subscribed once, when its first window wants it,
// and unsubscribed when its last window goes. Also the quote-request subscriptions of option
// market makers and the fixed trading periods of the exchanges.
//
// An instrument counts as subscribed only once the library accepted it. OnQuotLogin, called
// at every market-data login, subscribes every instrument that has windows, so one wanted
// while the market-data side was down is not lost.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/CritSec.h"

class CThostFtdcMdApi;
class CWriteLog;

// What the bookkeeping needs of the account's bridge.
class IQuotSubscriptionHost {
public:
    virtual ~IQuotSubscriptionHost() = default;
    // Null while the market-data side is logged out.
    virtual CThostFtdcMdApi* GetQuotApi() = 0;
    // The quote state (6: ready).
    virtual int32_t GetQuotStatus() = 0;
    // The trader API exists and the trade state is 6.
    virtual bool IsTradeReady() = 0;
    // Every option instrument (the quote-request subscriptions of an empty list).
    virtual void GetAllOptions(std::vector<std::string>& out) = 0;
    // The bridge's trace log; null writes nothing.
    virtual CWriteLog* GetLogWriter() = 0;
};

class CQuotSubscriptions {
public:
    static constexpr int32_t kQuotReady = 6;
    static constexpr int32_t kNotReady = -999;

    explicit CQuotSubscriptions(IQuotSubscriptionHost& host) : m_Host(host) {}
    CQuotSubscriptions(const CQuotSubscriptions&) = delete;
    CQuotSubscriptions& operator=(const CQuotSubscriptions&) = delete;

    // action 0 subscribes the window, 1 unsubscribes it, anything else changes nothing.
    void SetSubscribeStatus(const std::string& InstrumentID, int GID, int action);
    // Drops every instrument of the window.
    void UnSubscribeQuotByGID(int GID);
    bool GetSubscribeStatus(const std::string& InstrumentID, int GID);
    // Forgets the windows of the instrument without any library call (new instrument record).
    void DropSubscribers(const std::string& InstrumentID);

    // One instrument at the library: its code, or -999 when the side is not ready, the text
    // is empty or nothing was to be sent.
    int SubscribeMarketData(const std::string& InstrumentID);
    int UnSubscribeMarketData(const std::string& InstrumentID);
    // A copy of the instruments the library accepted.
    void GetMarketDataSubscriptions(std::set<std::string>& out);
    // After a successful market-data login: subscribes every instrument that has windows, one
    // per library call in ascending order. Returns how many the library accepted.
    int OnQuotLogin();

    int SubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs);
    int UnSubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs);
    void GetForQuoteSubscriptions(std::set<std::string>& out);

    // Fixed trading periods; exact, upper-case exchange ids.
    static TradingTimespans GetTradingTimespan(const std::string& ExchangeID);

private:
    bool QuotReady();
    bool HasSubscribersLocked(const std::string& InstrumentID) const;
    int CallLibrary(int (CThostFtdcMdApi::*fn)(char*[], int), const std::vector<std::string>& ids);

    IQuotSubscriptionHost& m_Host;
    CCritSec m_Lock;  // never held during a library call
    std::multimap<std::string, int32_t> m_QuotSubscribers;
    std::set<std::string> m_MarketDataSubscriptions;
    std::set<std::string> m_Sending;  // handed to the library, answer not back yet
    std::set<std::string> m_ForQuoteSubscriptions;  // changed from the GUI thread only
};
