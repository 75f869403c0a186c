// Inside the simulated front: the server loop, the sessions and the request
// dispatch table. Everything here runs on the server thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ctp/CtpFields.h"
#include "platform/ctp/front/Desk.h"
#include "platform/ctp/front/Engine.h"
#include "platform/ctp/net/Kinds.h"
#include "platform/ctp/net/Socket.h"
#include "platform/ctp/net/Wire.h"

namespace qm::ctpfront {

// The response information as the records carry it (88 bytes).
#pragma pack(push, 4)
struct WireRspInfo {
    int32_t ErrorID;
    char ErrorMsg[81];
    char reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(WireRspInfo) == 88, "response information is 88 bytes");

WireRspInfo MakeRspInfo(int errorId);

// A copy of the record a request frame carries.
template <class T>
T Copy(const ctpnet::Frame& f)
{
    T t;
    std::memcpy(&t, f.Record(), sizeof t);
    return t;
}

// An empty filter matches everything.
inline bool Match(const std::string& filter, const std::string& value) { return filter.empty() || filter == value; }

struct Session {
    int fd = -1;
    uint64_t id = 0;  // connection number, for logs
    ctpnet::FrameReader reader;
    std::string out;
    bool helloed = false;
    ctpnet::Side side = ctpnet::Side::Trader;
    ctpnet::WireHello hello{};
    int sessionId = 0;
    int account = -1;          // logged-in account, -1 before login
    int authAccount = -1;      // account whose authentication passed
    bool closing = false;
    std::set<std::string> subscriptions;
    std::set<std::string> forQuoteSubscriptions;
    int requests = 0;  // requests served, for the drop-after switch
    std::deque<std::pair<int64_t, std::string>> delayed;  // answers held back: (due steady ms, frame)
    std::deque<int64_t> queryTimes;  // steady ms of the queries run in the last second
};

class FrontCore;
class DayKeeper;
using RequestFn = void (*)(FrontCore& core, Session& s, const ctpnet::Frame& f);

struct RequestHandler {
    uint32_t kind;
    const char* name;      // the API's request name, e.g. "ReqOrderInsert"
    size_t recordSize;     // the request record's size; other sizes close the connection
    ctpnet::Side side;
    bool needsLogin;       // refused with "not logged in" before a login
    RequestFn fn;
};

// Each group of requests lives in its own file and hands its table here.
std::vector<RequestHandler> TraderHandlers();
std::vector<RequestHandler> MdHandlers();
// Install the converters from engine records to the API's notices.
void InstallTraderPublisher(FrontCore& core);
void InstallMdPublisher(FrontCore& core);
std::vector<RequestHandler> AccountHandlers();   // passwords, bank-futures transfers
std::vector<RequestHandler> ParkedHandlers();    // parked orders and their actions
std::vector<RequestHandler> OptionHandlers();    // exercise, quote requests, option rates
std::vector<RequestHandler> NoticeHandlers();    // notices, bulletins, rates, limits, token
// Sends parked orders and parked actions of instruments that just opened.
void ReleaseParked(FrontCore& core, const std::set<std::string>& opened);
// Sends a quote request to the market-data sessions that subscribed to its instrument's.
void PublishForQuote(FrontCore& core, const CThostFtdcForQuoteRspField& rsp);
// Sends a trading notice to one investor of a broker, or to all of them (empty investor).
bool PushTradingNotice(FrontCore& core, const std::string& broker, const std::string& investor, const std::string& text);
// The quote record of an instrument as the market-data front sends it.
CThostFtdcDepthMarketDataField QuoteRecord(FrontCore& core, const Instrument& ins);

class FrontCore {
public:
    FrontCore();
    ~FrontCore();

    bool Start(int port, const std::string& dataDir, const std::string& host, std::string& err);
    void Stop();
    int Port() const { return m_port; }

    // Runs fn on the server thread and waits for it (runs inline when not started).
    void Call(const std::function<void()>& fn);

    // Used by the handlers (server thread).
    Engine& GetEngine() { return *m_engine; }
    Desk& GetDesk() { return m_desk; }
    void Send(Session& s, uint32_t kind, int32_t requestId, bool last, const void* record, size_t size,
              const WireRspInfo* rsp);
    template <class T>
    void Answer(Session& s, uint32_t requestKind, int32_t requestId, bool last, const T* record, int errorId)
    {
        WireRspInfo info = MakeRspInfo(errorId);
        Send(s, ctpnet::Rsp(requestKind), requestId, last, record, record ? sizeof(T) : 0, &info);
    }
    // Sends every record as one answer each, bIsLast on the last; an empty list gives the
    // "no record" answer (no record, no response information, bIsLast).
    template <class T>
    void AnswerList(Session& s, uint32_t requestKind, int32_t requestId, const std::vector<T>& records)
    {
        if (records.empty()) {
            Send(s, ctpnet::Rsp(requestKind), requestId, true, nullptr, 0, nullptr);
            return;
        }
        for (size_t i = 0; i < records.size(); ++i)
            Send(s, ctpnet::Rsp(requestKind), requestId, i + 1 == records.size(), &records[i], sizeof(T), nullptr);
    }
    // A private notice of an account: kept for replay and sent to its logged-in trader sessions.
    void SendPrivate(int account, uint32_t kind, const void* record, size_t size, const WireRspInfo* rsp);
    // Publishes what the engine changed (order and trade notices).
    void Publish(const std::vector<EngineEvent>& events);
    // Replays the account's private notices after a login, as the session's resume type asks.
    void ReplayPrivate(Session& s);
    void SendQuote(const Instrument& ins);
    // Sends the quote of an instrument and of every combination it is a leg of.
    void SendQuoteWithCombos(Instrument& ins);
    // Sends a notice to every logged-in trader session (public flow).
    void SendPublic(uint32_t kind, const void* record, size_t size);
    // Sets the trading state of an instrument, a product or an exchange and tells the
    // trader sessions; parked orders of what opens go to the market. False when nothing matches.
    bool SetInstrumentStatus(const std::string& key, char status, const std::string& enterTime = "");
    // The state notices of every product, as a login receives them.
    void SendAllStatuses(Session& s);
    // Enters an order for the account as its session would (answers, notices); requestId is the id
    // the refusal answers. Returns the error id.
    int EnterOrder(Session* s, int account, const OrderInput& in, const CThostFtdcInputOrderField& req,
                   int requestId);
    // Cancels an order of the account; the error notice goes to the account when refused.
    int CancelOrder(Session* s, int account, const CThostFtdcInputOrderActionField& req, int requestKind, int requestId);
    // Runs the pending exercise orders of an option (after its close).
    void RunExercises(const std::string& option);
    void SendExerciseTrade(const ExecOrder& x);
    void ForEachSession(const std::function<void(Session&)>& fn);
    int NextSessionId() { return m_nextSessionId++; }
    int PeekSessionId() const { return m_nextSessionId; }
    void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // Switches (server thread).
    std::atomic<bool> verbose{false};
    std::atomic<double> quoteRate{2.0};
    // As a broker's front: the library lets one query be unanswered, the front runs one
    // query a second per session and answers faster ones with error 90.
    ctpnet::WireFlowControl flow{1, 0};
    int queriesPerSecond = 1;  // 0: no limit
    std::map<uint32_t, int> errorAnswers;
    std::map<std::string, uint32_t> kindByName;
    std::map<uint32_t, int> refusals;     // request kind -> -2 or -3, enforced by the libraries
    std::map<uint32_t, int> busyAnswers;  // request kind -> answers with error 90 still to give
    std::set<uint32_t> unanswered;        // request kinds read and never answered
    int answerDelayMs = 0;                // answers held back this long
    bool noticesPassHeldAnswers = false;  // notices do not wait behind held answers
    int dropAfterRequests = 0;            // a connection drops after serving this many requests
    int64_t dropAtWallMs = 0;             // every connection drops at this wall time
    std::atomic<bool> quotesStopped{false};
    void SendRefusals(Session& s);
    int DelayedCount();

    // The day on the clock: sessions, settlement, kept statements, saved state.
    std::unique_ptr<DayKeeper> day;
    // A new trading day: the private flows start again and every client is disconnected
    // (it logs in again and learns the day from the login answer).
    void NewTradingDay();
    // Closes every client connection (logged with the reason); the clients reconnect.
    void DropSessions(const char* why);

    // Turns engine records into the API's records; set by the trader handlers.
    std::function<void(FrontCore&, const EngineEvent&)> publishEvent;
    std::function<void(FrontCore&, const Instrument&)> publishQuote;

private:
    void Run();
    void Accept();
    void ReadFrom(Session& s);
    void FlushOut(Session& s);
    bool Dispatch(Session& s, const ctpnet::Frame& f);
    // Counts a query against the session's rate; false when it is over it.
    bool QueryAllowed(Session& s);
    void QuoteRound();
    void CloseSession(Session& s, const char* why);
    void ReleaseDelayed(int64_t now);
    int64_t NextDelayedDue() const;

    std::unique_ptr<Engine> m_engine;
    Desk m_desk;
    std::map<uint32_t, RequestHandler> m_handlers;
    std::vector<std::unique_ptr<Session>> m_sessions;
    std::map<int, std::vector<std::string>> m_privateFlow;  // per account: encoded notices
    int m_listen = -1;
    int m_port = 0;
    int m_nextSessionId = 0;
    uint64_t m_nextConn = 1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    ctpnet::WakePipe m_wake;
    std::mutex m_callMutex;
    std::vector<std::function<void()>> m_calls;
    int64_t m_nextQuoteMs = 0;
};

// Bounded copy into a char array field.
template <size_t N>
void Put(char (&dst)[N], const std::string& src)
{
    size_t n = src.size() < N - 1 ? src.size() : N - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// A char array field as text (stops at NUL or at the field's end).
template <size_t N>
std::string Get(const char (&src)[N])
{
    return std::string(src, strnlen(src, N));
}

} // namespace qm::ctpfront
