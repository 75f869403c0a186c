/*
 * Turns the interest of single windows, kept as pairs of InstrumentID and GID, into one
 * market-data subscription per instrument at the library. A change of the pairs reaches the
 * library only when an instrument gains its first subscriber or loses its last, and after a login
 * the pairs are the source from which the subscriptions are rebuilt. m_Lock guards the pairs, the
 * accepted ids and the ids being sent, and it is released before each library call. Subscriptions
 * to quote-request notices are a separate set, handled in batches and without GIDs.
 */
#include "terminal/trading/QuotSubscriptions.h"

#include <memory>

#include "platform/ctp/CtpMdApi.h"
#include "terminal/util/WriteLog.h"

#define QS_LOG(fmt, ...)                                                                                   \
    CWriteLog::WriteLog(m_Host.GetLogWriter(), "CPlatFormService", 2, "[%s][%d]:" fmt, __FILE_NAME__, __LINE__, \
                        ##__VA_ARGS__)

namespace {
// Longest id list whose pointer array CallLibrary keeps on the stack.
constexpr size_t kStackIds = 2560;
// Log texts in GBK: "行情API还未准备就绪, 可能登入未成功或正在重连" and the same for the trade side;
// the request glosses below are "定制指定合约行情", "取消指定合约行情", "订阅询价通知", "退订询价通知".
const char kQuotNotReady[] = "\xD0\xD0\xC7\xE9" "API\xBB\xB9\xCE\xB4\xD7\xBC\xB1\xB8\xBE\xCD\xD0\xF7, \xBF\xC9\xC4\xDC\xB5\xC7\xC8\xEB\xCE\xB4\xB3\xC9\xB9\xA6\xBB\xF2\xD5\xFD\xD4\xDA\xD6\xD8\xC1\xAC";
const char kTradeNotReady[] = "\xBD\xBB\xD2\xD7" "API\xBB\xB9\xCE\xB4\xD7\xBC\xB1\xB8\xBE\xCD\xD0\xF7, \xBF\xC9\xC4\xDC\xB5\xC7\xC8\xEB\xCE\xB4\xB3\xC9\xB9\xA6\xBB\xF2\xD5\xFD\xD4\xDA\xD6\xD8\xC1\xAC";
}

// The caller must hold m_Lock; the function does not take it.
bool CQuotSubscriptions::HasSubscribersLocked(const std::string& InstrumentID) const {
    return m_QuotSubscribers.find(InstrumentID) != m_QuotSubscribers.end();
}

// Action 0 adds the GID, 1 removes it, and other values are ignored. With GIDs 5 and 7 on one
// instrument, adding 5 subscribes, adding 7 changes only the table, removing 5 does the same, and
// removing 7 unsubscribes.
void CQuotSubscriptions::SetSubscribeStatus(const std::string& InstrumentID, int GID, int action) {
    if (action != 0 && action != 1) return;
    bool had, has;
    {
        CCritSecGuard guard(m_Lock);
        // had and has are read under the same hold of the lock as the change between them, so two
        // threads cannot both see themselves as the first or the last subscriber.
        had = HasSubscribersLocked(InstrumentID);
        auto range = m_QuotSubscribers.equal_range(InstrumentID);
        if (action == 0) {
            bool present = false;
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == GID) present = true;
            // The table accepts equal pairs, so a repeated add has to be filtered out here.
            if (!present) m_QuotSubscribers.emplace(InstrumentID, GID);
        } else {
            for (auto it = range.first; it != range.second;)
                it = (it->second == GID) ? m_QuotSubscribers.erase(it) : std::next(it);
        }
        has = HasSubscribersLocked(InstrumentID);
    }
    // Runs after the guard's scope because both calls take m_Lock themselves. Their results are
    // dropped: if the quote side is not ready, the new pair stays in the table and OnQuotLogin
    // sends it later.
    if (had && !has)
        UnSubscribeMarketData(InstrumentID);
    else if (!had && has)
        SubscribeMarketData(InstrumentID);
}

void CQuotSubscriptions::UnSubscribeQuotByGID(int GID) {
    // The ids are collected first because SetSubscribeStatus erases from the table, which would
    // invalidate an iterator still walking it.
    std::vector<std::string> ids;
    {
        CCritSecGuard guard(m_Lock);
        // Entries are sorted by instrument, so comparing with the last collected id is enough to
        // skip repeats.
        for (const auto& entry : m_QuotSubscribers)
            if (entry.second == GID && (ids.empty() || ids.back() != entry.first)) ids.push_back(entry.first);
    }
    for (const auto& id : ids) SetSubscribeStatus(id, GID, 1);
}

bool CQuotSubscriptions::GetSubscribeStatus(const std::string& InstrumentID, int GID) {
    CCritSecGuard guard(m_Lock);
    auto range = m_QuotSubscribers.equal_range(InstrumentID);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == GID) return true;
    return false;
}

// Removes the pairs without a library call; the instrument stays in m_MarketDataSubscriptions, but
// the next OnQuotLogin does not send it again unless a window has been added.
void CQuotSubscriptions::DropSubscribers(const std::string& InstrumentID) {
    CCritSecGuard guard(m_Lock);
    m_QuotSubscribers.erase(InstrumentID);
}

bool CQuotSubscriptions::QuotReady() {
    return m_Host.GetQuotApi() != nullptr && m_Host.GetQuotStatus() == kQuotReady;
}

// Returns the library's result, or kNotReady if no call was made, which includes an id that is
// already subscribed or being sent by another thread.
int CQuotSubscriptions::SubscribeMarketData(const std::string& InstrumentID) {
    CThostFtdcMdApi* api = m_Host.GetQuotApi();
    if (InstrumentID.empty() || !api || m_Host.GetQuotStatus() != kQuotReady) {
        QS_LOG("%s", kQuotNotReady);
        return kNotReady;
    }
    bool wanted;
    {
        CCritSecGuard guard(m_Lock);
        // The insert into m_Sending reserves the id while the lock is released for the call. The
        // count test comes first so that an id already subscribed is not left reserved.
        if (m_MarketDataSubscriptions.count(InstrumentID) || !m_Sending.insert(InstrumentID).second) return kNotReady;
        // Remembers whether a window stood behind this call; a direct call for an instrument
        // without subscribers must not be undone below.
        wanted = HasSubscribersLocked(InstrumentID);
    }
    // The library takes non-const char pointers, hence the private copy.
    std::string id = InstrumentID;
    char* ids[1] = {&id[0]};
    int ret = api->SubscribeMarketData(ids, 1);
    bool unwanted = false;
    {
        CCritSecGuard guard(m_Lock);
        m_Sending.erase(InstrumentID);
        // The last window may have left while the call ran; its unsubscribe found nothing to undo.
        unwanted = ret == 0 && wanted && !HasSubscribersLocked(InstrumentID);
        if (ret == 0 && !unwanted) m_MarketDataSubscriptions.insert(InstrumentID);
    }
    QS_LOG("SubscribeMarketData(\xB6\xA8\xD6\xC6\xD6\xB8\xB6\xA8\xBA\xCF\xD4\xBC\xD0\xD0\xC7\xE9):ret=[%d],InstrumentID=[%s]", ret, InstrumentID.c_str());
    if (unwanted) {
        const int undo = api->UnSubscribeMarketData(ids, 1);
        QS_LOG("UnSubscribeMarketData(\xC8\xA1\xCF\xFB\xD6\xB8\xB6\xA8\xBA\xCF\xD4\xBC\xD0\xD0\xC7\xE9):ret=[%d],InstrumentID=[%s]", undo, InstrumentID.c_str());
    }
    return ret;
}

int CQuotSubscriptions::UnSubscribeMarketData(const std::string& InstrumentID) {
    if (InstrumentID.empty()) return kNotReady;
    CThostFtdcMdApi* api = m_Host.GetQuotApi();
    if (!api || m_Host.GetQuotStatus() != kQuotReady) {
        QS_LOG("%s", kQuotNotReady);
        return kNotReady;
    }
    {
        CCritSecGuard guard(m_Lock);
        // The erase is both test and claim: of two concurrent calls, only one finds the id and
        // goes on to the library.
        if (m_MarketDataSubscriptions.erase(InstrumentID) == 0) return kNotReady;
    }
    std::string id = InstrumentID;
    char* ids[1] = {&id[0]};
    int ret = api->UnSubscribeMarketData(ids, 1);
    QS_LOG("UnSubscribeMarketData(\xC8\xA1\xCF\xFB\xD6\xB8\xB6\xA8\xBA\xCF\xD4\xBC\xD0\xD0\xC7\xE9):ret=[%d],InstrumentID=[%s]", ret, InstrumentID.c_str());
    return ret;
}

void CQuotSubscriptions::GetMarketDataSubscriptions(std::set<std::string>& out) {
    CCritSecGuard guard(m_Lock);
    if (&out != &m_MarketDataSubscriptions) out = m_MarketDataSubscriptions;
}

int CQuotSubscriptions::OnQuotLogin() {
    std::vector<std::string> wanted;
    {
        // The library forgot every subscription with the old connection; what has windows is
        // sent again, in ascending order.
        CCritSecGuard guard(m_Lock);
        // Old ids must go, since SubscribeMarketData turns away those still listed. Ids in
        // m_Sending are left to the call that is sending them. With pairs (a,1), (a,2), (b,1) and
        // b in m_Sending, wanted becomes just a.
        for (auto it = m_MarketDataSubscriptions.begin(); it != m_MarketDataSubscriptions.end();)
            it = m_Sending.count(*it) ? std::next(it) : m_MarketDataSubscriptions.erase(it);
        for (const auto& entry : m_QuotSubscribers)
            if ((wanted.empty() || wanted.back() != entry.first) && !m_Sending.count(entry.first))
                wanted.push_back(entry.first);
    }
    int accepted = 0;
    // The quote status must already be kQuotReady here, otherwise each call returns kNotReady and
    // nothing is counted.
    for (const auto& id : wanted)
        if (SubscribeMarketData(id) == 0) ++accepted;
    return accepted;
}

int CQuotSubscriptions::CallLibrary(int (CThostFtdcMdApi::*fn)(char*[], int), const std::vector<std::string>& ids) {
    CThostFtdcMdApi* api = m_Host.GetQuotApi();
    if (!api) return kNotReady;
    std::vector<std::string> copies(ids);
    char* stackArray[kStackIds];
    std::unique_ptr<char*[]> heapArray;
    char** array = stackArray;
    // 2560 ids still fit the stack array; 2561 use the heap array, which heapArray frees on
    // return.
    if (copies.size() > kStackIds) {
        heapArray.reset(new char*[copies.size()]);
        array = heapArray.get();
    }
    for (size_t i = 0; i < copies.size(); ++i) array[i] = &copies[i][0];
    return (api->*fn)(array, static_cast<int>(copies.size()));
}

// An empty list stands for all options the host knows. Ids already subscribed are left out, and
// the library is called even if none remain, with a count of 0.
int CQuotSubscriptions::SubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs) {
    if (!m_Host.IsTradeReady()) {
        QS_LOG("%s", kTradeNotReady);
        return kNotReady;
    }
    std::vector<std::string> ids;
    if (InstrumentIDs.empty())
        m_Host.GetAllOptions(ids);
    else
        ids = InstrumentIDs;
    std::vector<std::string> todo;
    for (auto& id : ids)
        if (!m_ForQuoteSubscriptions.count(id)) todo.push_back(id);
    int ret = CallLibrary(&CThostFtdcMdApi::SubscribeForQuoteRsp, todo);
    // The batch is recorded as a whole, and only on result 0, so a refused batch can be sent
    // again.
    if (ret == 0) m_ForQuoteSubscriptions.insert(todo.begin(), todo.end());
    QS_LOG("SubscribeForQuoteRsp(\xB6\xA9\xD4\xC4\xD1\xAF\xBC\xDB\xCD\xA8\xD6\xAA):ret=[%d],cnt=[%d]", ret, static_cast<int>(todo.size()));
    return ret;
}

// An empty list means everything currently subscribed; ids that are not subscribed are skipped.
// The set shrinks only after the library returns 0.
int CQuotSubscriptions::UnSubscribeForQuoteRsp(const std::vector<std::string>& InstrumentIDs) {
    if (!m_Host.IsTradeReady()) {
        QS_LOG("%s", kTradeNotReady);
        return kNotReady;
    }
    std::vector<std::string> todo;
    if (InstrumentIDs.empty())
        todo.assign(m_ForQuoteSubscriptions.begin(), m_ForQuoteSubscriptions.end());
    else
        for (const auto& id : InstrumentIDs)
            if (m_ForQuoteSubscriptions.count(id)) todo.push_back(id);
    int ret = CallLibrary(&CThostFtdcMdApi::UnSubscribeForQuoteRsp, todo);
    if (ret == 0)
        for (const auto& id : todo) m_ForQuoteSubscriptions.erase(id);
    QS_LOG("UnSubscribeForQuoteRsp(\xCD\xCB\xB6\xA9\xD1\xAF\xBC\xDB\xCD\xA8\xD6\xAA):ret=[%d],cnt=[%d]", ret, static_cast<int>(todo.size()));
    return ret;
}

void CQuotSubscriptions::GetForQuoteSubscriptions(std::set<std::string>& out) {
    out = m_ForQuoteSubscriptions;
}

// Each pair is the start and end of a session as HHMM text, so SHFE pauses from 1015 to 1030. The
// id must match exactly; any other exchange gets an empty list.
TradingTimespans CQuotSubscriptions::GetTradingTimespan(const std::string& ExchangeID) {
    if (ExchangeID == "CFFEX") return {{"0915", "1130"}, {"1300", "1515"}};
    if (ExchangeID == "SHFE" || ExchangeID == "DCE" || ExchangeID == "CZCE")
        return {{"0900", "1015"}, {"1030", "1130"}, {"1300", "1500"}};
    return {};
}
