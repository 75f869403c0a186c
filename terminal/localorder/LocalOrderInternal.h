// Helpers shared by the parts of the local order engine (LocalOrder*.cpp); not for other code.
#pragma once
#include <algorithm>
#include <array>
#include <climits>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <wx/event.h>

#include "platform/win/Clock.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/localorder/LocalOrderRecords.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/LogSupport.h"
#include "terminal/util/NextId.h"
#include "terminal/util/Tools.h"

namespace localorder {

// Lines of one pass over the tables, written in order with as few appends as whole lines allow.
class LogBatch {
public:
    LogBatch() : m_Outer(t_pBatch) { t_pBatch = this; }
    ~LogBatch() {
        Flush();
        t_pBatch = m_Outer;
    }
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

    // The batch of the running pass on this thread, or null.
    static LogBatch* Current() { return t_pBatch; }

    void Add(const char* line, size_t len) {
        if (!m_Text.empty() && m_Text.size() + len + 32 >= static_cast<size_t>(CFileOpr::kTextSize))
            Flush();
        if (!m_Text.empty()) {
            if (!m_Stamp[0]) {
                const qm_log::LocalStamp t = qm_log::LocalStampOf(qm::Clock().WallMs());
                std::snprintf(m_Stamp, sizeof m_Stamp, "\r\n%02d:%02d:%02d.%03d , ", t.hour, t.minute, t.second,
                              t.millisecond);
            }
            m_Text += m_Stamp;
        }
        m_Text.append(line, len);
    }
    void Flush() {
        if (m_Text.empty())
            return;
        if (CFileOpr* log = CFileOpr::GetInstance())
            log->FormatDailyLog("CondOrder", "ConditionOrder", "%s", m_Text.c_str());
        m_Text.clear();
    }

private:
    static inline thread_local LogBatch* t_pBatch = nullptr;
    LogBatch* m_Outer;
    std::string m_Text;
    char m_Stamp[32] = {};
};

inline std::atomic<bool> g_LogLines{true};

// A line of the "CondOrder" daily log, into the running pass's batch when there is one.
void LogLine(const char* format, ...) QM_PRINTF_LIKE(1, 2);

template <size_t N>
void CopyText(char (&dst)[N], const char* src, size_t srcSize) {
    const size_t n = std::min(N, srcSize);
    size_t len = strnlen(src, n);
    if (len >= N)
        len = N - 1;
    std::memcpy(dst, src, len);
    std::memset(dst + len, 0, N - len);
}

inline bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Whether a record's request id names the order a return or an answer is about. 0 names none:
// every record that has sent nothing holds 0, and an order of the terminal's own sessions that
// was sent with request id 0 would otherwise move all of them on.
inline bool SameRequest(int32_t tracked, int32_t returned) { return tracked != 0 && tracked == returned; }

inline int32_t PackageBID(const char* pkg) {
    int32_t v;
    std::memcpy(&v, pkg, 4);
    return v;
}

inline int32_t PackageSize(const char* pkg) {
    int32_t v;
    std::memcpy(&v, pkg + 8, 4);
    return v;
}

// Takes the package copy out of the event; it is freed when the holder goes.
inline std::unique_ptr<char[]> TakeCopy(wxCommandEvent& evt) {
    std::unique_ptr<char[]> copy(static_cast<char*>(evt.GetClientData()));
    evt.SetClientData(nullptr);
    return copy;
}

inline int32_t NowSeconds() { return static_cast<int32_t>(qm::WallSeconds()); }

// The result text of a send: "SENT_SERVER_SUCCESS" or the text of the service's code.
template <size_t N>
void SetSendResult(char (&result)[N], int code) {
    std::string text;
    if (code == 0) {
        CfgMgr* cfg = CfgMgr::GetInstance();
        text = cfg ? cfg->GetText("SENT_SERVER_SUCCESS") : "SENT_SERVER_SUCCESS";
    } else {
        text = CFieldValueTool::ErrorCode2String(code);
    }
    CopyText(result, text.c_str(), text.size() + 1);
}

inline bool UsablePrice(double p) { return std::isfinite(p) && !IsInvalidDouble(p); }

// A limit price that an order can carry.
inline bool UsableLimit(double p) { return UsablePrice(p) && p > 0; }

template <size_t N, size_t M>
bool SameText(const char (&a)[N], const char (&b)[M]) {
    return std::strncmp(a, b, std::min(N, M)) == 0;
}

// No day of orders takes a counter this far: the data file keeps counters up to here, and a
// header counter beyond it (or below 0) is damaged.
constexpr int32_t kMaxFileCounter = 1 << 30;

// The next id of a table's counter; once the counter reaches what the file keeps, one after the
// table's cursor that the table does not hold.
template <typename Rec>
int32_t NextId(int32_t& counter, int32_t& cursor, const std::map<int, Rec>& table) {
    return qm::NextId(counter, cursor, [&table](int32_t id) { return table.count(id) != 0; }, kMaxFileCounter);
}

// Stores a new record under the next id of its counter, for the given trading day.
template <typename Rec>
int StoreNew(std::map<int, Rec>& table, int32_t& counter, int32_t& cursor, Rec& rec, int32_t day) {
    ++rec.nChangeCount;
    rec.QMID = NextId(counter, cursor, table);
    rec.nTradingDay = day;
    table[rec.QMID] = rec;
    return rec.QMID;
}

// Replaces (or inserts) the record under id, one change past the stored one.
template <typename Rec>
void StoreModified(std::map<int, Rec>& table, int id, Rec& rec) {
    auto it = table.find(id);
    rec.nChangeCount = (it != table.end() ? it->second.nChangeCount : rec.nChangeCount) + 1;
    table[id] = rec;
}

// The two legs of a PL detail: take-profit, then stop-loss.
struct PLLeg {
    LocalOrderRef& ref;
    int32_t& state;
    int32_t serv;
    bool lose;
};
inline std::array<PLLeg, 2> LegsOf(LocalPLDetail& d) {
    return {{{d.refGain, d.nGainLegState, d.bGainIsServ, false}, {d.refLose, d.nLoseLegState, d.bLoseIsServ, true}}};
}

// The key under which the trading service keeps the server order of a reference.
inline OrderKey RefOrderKey(const LocalOrderRef& ref, const char* instrument, size_t instrumentSize) {
    PlatformStru_OrderInfo o;
    CopyText(o.Account, ref.Account, sizeof ref.Account);
    CopyText(o.InstrumentID, instrument, instrumentSize);
    o.FrontID = ref.FrontID;
    o.SessionID = ref.SessionID;
    CopyText(o.OrderRef, ref.OrderRef, sizeof ref.OrderRef);
    return OrderKey(o);
}

} // namespace localorder
